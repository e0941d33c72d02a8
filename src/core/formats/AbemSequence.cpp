// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/AbemSequence.h"

#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayGenerator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <unordered_map>

namespace tesk {

namespace {

// Name and code of each generator array type, in the order of ArrayType.
constexpr std::array<std::pair<std::string_view, std::string_view>, ArrayTypeCount> kArrayLines{{
    {"PolePole", "2"},
    {"PoleDipole", "6"},
    {"DipoleDipole", "3"},
    {"Wenner", "1"},
    {"Schlumberger", "7"},
    {"Gradient", "15"},
}};

void appendLine(std::string& out, std::string_view line)
{
    out += line;
    out += "\r\n";
}

// A pair of electrodes as "p q": the larger index + 1, then the smaller + 1 (absent -1 gives 0).
void appendPair(std::string& out, int first, int second)
{
    out += std::to_string(std::max(first, second) + 1);
    out += ' ';
    out += std::to_string(std::min(first, second) + 1);
}

// Receivers right of the current pair, left of it, or neither.
int sideOf(const ExportRow& r)
{
    const int source = std::max(r.A, r.B), receiver = std::max(r.M, r.N);
    return receiver > source ? 1 : receiver < source ? -1 : 0;
}

struct SourceSide {
    int a, b, side;
    bool operator==(const SourceSide&) const = default;
};

struct SourceSideHash {
    size_t operator()(const SourceSide& k) const
    {
        std::uint64_t h = static_cast<std::uint32_t>(k.a);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.b);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.side + 1);
        return static_cast<size_t>(h ^ (h >> 31));
    }
};

} // namespace

std::optional<int> abemChannelCount(std::string_view answer)
{
    const size_t first = answer.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    answer = answer.substr(first, answer.find_last_not_of(' ') - first + 1);
    if (!answer.empty() && answer.front() == '+')
        answer.remove_prefix(1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), value);
    if (ec != std::errc() || end != answer.data() + answer.size() || answer.empty())
        return std::nullopt;
    return static_cast<int>(std::clamp(value, 1LL, 20LL));
}

std::string abemSequence(const std::vector<ExportRow>& rows, size_t cableSize, int channels, int arrayType,
                         std::vector<std::string>* warnings)
{
    const size_t perMeasure = static_cast<size_t>(std::clamp(channels, 1, 20));
    const auto& [name, code] = kArrayLines[static_cast<size_t>(std::clamp(arrayType, 0, ArrayTypeCount - 1))];

    // A measure takes the next receivers of its current pair and side that no
    // earlier measure took, so the measures are the consecutive chunks of each
    // (pair, side) bucket, ordered by their first row.
    constexpr size_t none = SIZE_MAX;
    std::vector<size_t> measureOf(rows.size(), none);
    std::vector<size_t> measureSize;
    std::unordered_map<SourceSide, std::pair<size_t, size_t>, SourceSideHash> bucket; // rows so far, open measure
    size_t notInCable = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ExportRow& r = rows[i];
        if (!refersToCable(r, cableSize)) {
            ++notInCable;
            continue;
        }
        auto& [count, open] = bucket[SourceSide{r.A, r.B, sideOf(r)}];
        if (count++ % perMeasure == 0) {
            open = measureSize.size();
            measureSize.push_back(0);
        }
        measureOf[i] = open;
        ++measureSize[open];
    }
    // Members of each measure in row order, measure after measure.
    std::vector<size_t> start(measureSize.size() + 1, 0);
    for (size_t m = 0; m < measureSize.size(); ++m)
        start[m + 1] = start[m] + measureSize[m];
    std::vector<size_t> members(start.back());
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < rows.size(); ++i)
        if (measureOf[i] != none)
            members[fill[measureOf[i]]++] = i;

    std::string out;
    out.reserve(400 + rows.size() * 110);
    appendLine(out, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    appendLine(out, "<Protocol>");
    appendLine(out, "<Name> " + std::string(name) + " </Name>");
    appendLine(out, "<Description> A description of the protocol can be written here </Description>");
    appendLine(out, "<Arraycode> " + std::string(code) + " </Arraycode>");
    appendLine(out, "<SpreadFile> ????.xml </SpreadFile>");
    appendLine(out, "<Sequence>");
    appendLine(out, "");
    for (size_t m = 0; m < measureSize.size(); ++m) {
        appendLine(out, "<Measure>");
        const ExportRow& first = rows[members[start[m]]];
        out += "<Tx> ";
        appendPair(out, first.A, first.B);
        appendLine(out, "</Tx>");
        for (size_t k = start[m]; k < start[m + 1]; ++k) {
            const ExportRow& r = rows[members[k]];
            appendLine(out, "<Rx>");
            appendPair(out, r.M, r.N);
            out += "\r\n";
            appendLine(out, "<Focus>");
            appendLine(out, "<X> " + ScientificNumber(r.centre) + " </X>");
            appendLine(out, "<Z> " + ScientificNumber(r.spacing) + " </Z>");
            appendLine(out, "</Focus>");
            appendLine(out, "</Rx>");
        }
        appendLine(out, "</Measure>");
    }
    appendLine(out, "</Sequence>");
    appendLine(out, "</Protocol>");
    noteRowsLeftOut(warnings, notInCable, kNotInCableReason);
    return out;
}

std::string generatorAbemSequence(const ArrayGenerator& generator, int channels, std::vector<std::string>* warnings)
{
    const Scheme scheme = generator.DrawScheme(generator.type(), generator.subtype());
    const double a = std::isfinite(generator.spacing()) && generator.spacing() > 0 ? generator.spacing() : 1.0;
    auto position = [](double p) { return p < 0 ? -1 : static_cast<int>(std::lround(p)); };
    std::vector<ExportRow> rows;
    rows.reserve(static_cast<size_t>(generator.generatedCount()));
    for (const SchemePoint& point : scheme.points) {
        if (point.position != 0)
            continue;
        const Quadruple& q = generator.generatedSet()[static_cast<size_t>(point.quadruple)];
        ExportRow r;
        r.A = position(q.A);
        r.B = position(q.B);
        r.M = position(q.M);
        r.N = position(q.N);
        r.centre = point.x / a;
        r.spacing = point.z / a;
        r.selected = true;
        rows.push_back(r);
    }
    return abemSequence(rows, static_cast<size_t>(std::max(generator.electrodeCount(), 0)), channels, generator.type(),
                        warnings);
}

SequenceFiles WriteAbemSequence(const Document& doc, const std::string& path, const WriteOptions& options)
{
    return saveSequence(abemSequenceFormat(), doc, path, options);
}

Format abemSequenceFormat()
{
    return sequenceFormat("abem-sequence", "ABEM", ".xml",
                          [](const Document& doc, const std::vector<ExportRow>& rows, const WriteOptions& o) {
                              return abemSequence(rows, doc.cableSet.size(), o.channels, o.arrayType, o.warnings);
                          });
}

} // namespace tesk
