// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/CommaTable.h"

#include "core/formats/FormatRegistry.h"
#include "core/formats/InstrumentText.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tesk {

namespace {

struct CommaColumns {
    std::array<int, 4> abmn{-1, -1, -1, -1};
    int i = -1, u = -1, q = -1;
    bool positions() const { return std::any_of(abmn.begin(), abmn.end(), [](int f) { return f >= 0; }); }
};

std::string commasToBlanks(std::string_view line)
{
    std::string s(line);
    std::replace(s.begin(), s.end(), ',', ' ');
    return s;
}

CommaColumns mapCommaHeader(std::string_view line)
{
    CommaColumns c;
    const std::vector<std::string> fields = SplitWords(lower1251(commasToBlanks(line)));
    static const char* kNames[] = {"a", "b", "m", "n"};
    for (size_t k = 0; k < fields.size(); ++k) {
        const int at = static_cast<int>(k);
        for (size_t e = 0; e < 4; ++e)
            if (fields[k] == kNames[e])
                c.abmn[e] = at;
        if (fields[k] == "i")
            c.i = at;
        if (fields[k] == "u")
            c.u = at;
        if (fields[k] == "q")
            c.q = at;
    }
    return c;
}

// A position as the translation writes it (CompactNumber), absent from 9999 on.
double position(double v)
{
    if (isNoValue(v) || !(std::fabs(v) < 9999))
        return NoValue;
    // A whole value below 9999 reads back from its integer text as itself.
    if (v == std::round(v))
        return v + 0.0;
    // CompactNumber(v, 2, true) written on the stack.
    const double a = std::fabs(v);
    const int d = a >= 1.0 ? 1 : static_cast<int>(std::ceil(std::fabs(std::log10(a))));
    char buf[720];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(2 + d, 0, 340));
    if (ec != std::errc())
        return ParseNumber(CompactNumber(v, 2, true)) + 0.0;
    return ParseNumber(std::string_view(buf, static_cast<size_t>(end - buf))) + 0.0;
}

// The fields of a data line as SplitWords and joinTextFields give them after
// commas became blanks, each with its number read once.
class CommaFields {
public:
    void split(std::string_view line)
    {
        m_fields.clear();
        m_joined.clear();
        m_joined.reserve(line.size()); // joined texts are never longer than the line: views stay valid
        auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; };
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && separator(line[i]))
                ++i;
            if (i >= line.size())
                break;
            const size_t start = i;
            while (i < line.size() && !separator(line[i]))
                ++i;
            add(line.substr(start, i - start));
        }
    }
    bool empty() const { return m_fields.empty(); }
    /// ParseNumber of field i; NoValue when there is no such field.
    double number(int i) const
    {
        return i >= 0 && static_cast<size_t>(i) < m_fields.size() ? m_fields[static_cast<size_t>(i)].value : NoValue;
    }

private:
    struct Field {
        std::string_view text;
        bool isNumber;
        double value; // ParseNumber of text
    };
    static Field read(std::string_view text)
    {
        double v = 0;
        const bool isNumber = TryParseNumber(text, v);
        return {text, isNumber, isNumber ? v : NoValue};
    }
    void add(std::string_view token)
    {
        Field f = read(token);
        if (m_fields.empty() || m_fields.back().isNumber || f.isNumber) {
            m_fields.push_back(f);
            return;
        }
        // Two text fields in a row become one, "-" between them. A field joined
        // before ends the joined texts and grows there, so each group takes no
        // more room than its span of the line.
        const std::string_view back = m_fields.back().text;
        const bool grown = !m_joined.empty() && back.data() + back.size() == m_joined.data() + m_joined.size();
        const size_t start = grown ? m_joined.size() - back.size() : m_joined.size();
        if (!grown)
            m_joined.append(back);
        m_joined.append("-").append(token);
        m_fields.back() = read(std::string_view(m_joined).substr(start));
    }

    std::vector<Field> m_fields;
    std::string m_joined;
};

} // namespace

bool looksLikeCommaTable(std::string_view head)
{
    // Other tables with a, b, m, n columns name their values differently.
    TextLines lines(head);
    const CommaColumns c = mapCommaHeader(lines.next());
    return c.positions() && (c.u >= 0 || c.i >= 0);
}

ReadResult ReadCommaTable(std::string_view text, const ColumnTextContext& live, const std::string& path)
{
    TextLines lines(text);
    const CommaColumns c = mapCommaHeader(lines.next());
    if (!c.positions())
        throw FormatError(path, 1, "the header names no column a, b, m or n");
    Translation t("c1 c2 p1 p2 res current weight");
    t.reserveFor(text);
    constexpr int kX[] = {rawcol::C1x, rawcol::C2x, rawcol::P1x, rawcol::P2x};
    CommaFields f;
    while (!lines.atEnd()) {
        f.split(lines.next());
        if (f.empty())
            continue;
        auto at = [&](int field) { return f.number(field); };
        std::array<double, 4> x;
        for (size_t e = 0; e < 4; ++e)
            x[e] = position(at(c.abmn[e]));
        if (std::all_of(x.begin(), x.end(), [](double v) { return isNoValue(v); }))
            continue; // no electrode: not a measurement
        t.addRow();
        for (size_t e = 0; e < 4; ++e)
            t.set(kX[e], x[e]);
        const double u = at(c.u), i = at(c.i), q = at(c.q);
        t.set(rawcol::Res, hasValue(u) && hasValue(i) && i != 0 ? u / i : NoValue);
        t.set(rawcol::Current, i);
        t.set(rawcol::Weight, hasValue(q) && q > 0 ? std::max(0.0, 1 - std::sqrt(q)) : 1.0);
        t.endRow();
    }
    return translatedDocument(t, instrumentContext(live), path, 1, "no data lines under the header");
}

Format commaTableFormat()
{
    Format f;
    f.name = "comma-table";
    f.longName = "Comma table";
    f.extensions = {".csv"};
    f.identify = looksLikeCommaTable;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        std::string storage;
        return ReadCommaTable(fileTextView(bytes, storage), context.live, context.path);
    };
    return f;
}

} // namespace tesk
