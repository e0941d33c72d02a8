// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/InstrumentText.h"

#include "core/formats/FormatRegistry.h"
#include "core/model/SwitchingTypes.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cstring>

namespace tesk {

ColumnTextContext instrumentContext(const ColumnTextContext& live)
{
    // A throwaway document carries the live tables, so applySwitchingType can apply Universal to
    // them before ColumnTextContext::of reads them back.
    Document doc;
    doc.switchingType = live.switchingType;
    doc.defaultCurrentIndex = live.defaultCurrentIndex;
    doc.spacing = live.spacing;
    doc.currentsTable = live.currentsTable;
    doc.frequencyTable = live.frequencyTable;
    doc.defaultFrequencyIndex = live.defaultFrequencyIndex;
    applySwitchingType(doc, SwitchingType::Universal, Edition::Standard);
    ColumnTextContext c = ColumnTextContext::of(doc);
    // Land 2D is a starting point; translatedDocument raises it to Land 3D when some y is
    // non-zero.
    c.surveyType = SurveyType::Land2D;
    c.ipWindows = live.ipWindows;
    c.criteria = live.criteria;
    return c;
}

std::vector<IpWindow> windowsFromTimes(const std::vector<double>& times)
{
    std::vector<IpWindow> windows;
    if (times.empty())
        return windows;
    double T = times[0];
    for (size_t k = 1; k < times.size(); ++k) {
        // With times {10, 20, 40}, T starts at 10. The first window is 20 wide, centred at 20; T
        // grows to 30. The second is 40 wide, centred at 50.
        windows.push_back({times[k], T + times[k] / 2});
        T += times[k];
    }
    return windows;
}

void joinTextFields(std::vector<std::string>& fields)
{
    auto text = [](const std::string& f) {
        double v = 0;
        return !TryParseNumber(f, v);
    };
    std::vector<std::string> out;
    out.reserve(fields.size());
    for (std::string& f : fields) {
        // The joined field is tested again, so three text fields in a row chain: "north", "bank",
        // "side" give "north-bank-side". Numbers are never joined.
        if (!out.empty() && text(out.back()) && text(f))
            out.back() += "-" + f;
        else
            out.push_back(std::move(f));
    }
    fields = std::move(out);
}

// The header is lower-cased before mapping, so column names match in any case.
Translation::Translation(std::string_view names) : raw(mapColumnHeader(lower1251(names))) {}

void Translation::reserveFor(std::string_view text)
{
    // Rows grown one at a time double their block: every value copied and its
    // pages touched twice. Line feeds are counted by memchr, fast enough beside
    // the parse; text split by CR alone reserves nothing ahead.
    size_t lines = 1;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!p)
            break;
        ++lines;
        ++p;
    }
    // A flood of empty lines reserves no more than rows of 16 bytes would fill.
    raw.rows.reserve(std::min(lines, text.size() / 16 + 1));
}

ReadResult translatedDocument(const Translation& t, ColumnTextContext context, const std::string& path, int line,
                              const std::string& noRows)
{
    const RawRows& rows = t.raw.rows;
    if (rows.size() == 0)
        throw FormatError(path, line, noRows);
    constexpr int kY[] = {rawcol::C1y, rawcol::C2y, rawcol::P1y, rawcol::P2y};
    // The loop condition ends the scan at the first electrode with a present, non-zero y.
    for (size_t r = 0; r < rows.size() && context.surveyType == SurveyType::Land2D; ++r)
        for (int y : kY)
            if (const double v = rows.at(r, y); hasValue(v) && v != 0)
                context.surveyType = SurveyType::Land3D;
    // rowsFinished is true, so the dispatcher does not place, classify or check these rows again.
    return ReadResult{documentFromRawColumnText(t.raw, context, false), {}, true};
}

std::vector<std::string_view> splitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        // "a\t\tb" gives "a", "" and "b"; a trailing tab adds an empty last field. The fields are
        // views into line, which must outlive them.
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

} // namespace tesk
