// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/exports/ColumnTextExport.h"

#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/Lookup.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tesk {

namespace {

// Family code of rows measured with the "sres+" convention.
constexpr int SresFamily = 10;

// Returns the cable electrode that row r names in column c. It returns null when the row names
// none there or the index falls outside the cable set; the caller then prints "*" for each of that
// electrode's coordinates.
const elecrec* electrodeOf(const Document& doc, const MeasurementRow& r, int c)
{
    int e = r.electrode(c);
    if (e < 0 || static_cast<size_t>(e) >= doc.cableSet.size())
        return nullptr;
    return &doc.cableSet[static_cast<size_t>(e)];
}

// One row with a chargeability is enough to add the eta_a header column and a chargeability field
// to every line.
bool anyChargeability(const Document& doc)
{
    return std::any_of(doc.measurements.begin(), doc.measurements.end(),
                       [](const MeasurementRow& r) { return hasValue(r[col::Chargeability]); });
}

// 3-D surveys get x, y and z per electrode, and cross-borehole gets x and z. Other types name the
// x columns c1..p2 and end with the z columns.
const char* electrodeHeader(int surveyType)
{
    if (isSurvey3D(surveyType))
        return "c1x c2x p1x p2x c1y c2y p1y p2y c1z c2z p1z p2z ";
    if (surveyType == static_cast<int>(SurveyType::CrossBorehole2D))
        return "c1x c2x p1x p2x c1z c2z p1z p2z ";
    return "c1 c2 p1 p2 c1z c2z p1z p2z ";
}

} // namespace

std::string columnTextExtension(int surveyType)
{
    if (isSurvey3D(surveyType))
        return ".t3d";
    if (surveyType == static_cast<int>(SurveyType::CrossBorehole2D))
        return ".cht";
    return ".t2d";
}

// replace_extension swaps any existing extension. For example, "line1.txt" of a 2-D survey becomes
// "line1.t2d".
ColumnTextExportPlan prepareColumnTextExport(const std::string& path, int surveyType)
{
    ColumnTextExportPlan plan;
    std::filesystem::path p(path);
    p.replace_extension(columnTextExtension(surveyType));
    plan.path = p.string();
    std::error_code ec;
    // The name is lowered with lower1251 before the comparison, so "OUT.T2D" is also rewritten
    // without asking. An error from exists counts as a missing file.
    plan.askOverwrite = std::filesystem::exists(p, ec) && lower1251(p.filename().string()) != "out.t2d";
    return plan;
}

std::optional<double> parseStartCoordinate(std::string_view answer)
{
    // ParseNumber marks an unparsable answer with the no-value, and that is turned into nullopt
    // here.
    double x0 = ParseNumber(answer);
    if (isNoValue(x0))
        return std::nullopt;
    return x0;
}

std::string columnTextValueKeyword(const Document& doc)
{
    // With no observed U/I in any row, the synthetic values are what the file carries. Only the
    // first row's family code can select sres+.
    if (!anyObservedUI(doc))
        return " tres ";
    if (!doc.measurements.empty() && doc.measurements.front()[col::Family] == SresFamily)
        return " sres+ ";
    return " res ";
}

namespace {

struct ColumnTextParts {
    std::string header, lines, topography;
};

ColumnTextParts columnTextParts(const Document& doc, const ColumnTextOptions& options)
{
    ColumnTextParts parts;
    const bool ip = anyChargeability(doc);
    const std::string keyword = columnTextValueKeyword(doc);
    // When appending, the observed U/I column is written even when the keyword would be tres.
    const bool synthetic = !options.append && keyword == " tres ";
    const bool is3D = isSurvey3D(doc.surveyType);

    std::string& head = parts.header;
    // Lines added to an existing file must not repeat its header, so the header is built only for
    // a new file.
    if (!options.append) {
        head += electrodeHeader(doc.surveyType);
        head += keyword;
        head += " weight";
        if (ip)
            head += " eta_a";
        head += "\r\n";
    }

    std::string& out = parts.lines;

    // A, B, M and N fill the c1, c2, p1 and p2 columns in this order.
    static constexpr int electrodes[] = {col::A, col::B, col::M, col::N};
    for (const MeasurementRow& r : doc.measurements) {
        const elecrec* e[4];
        for (int k = 0; k < 4; ++k)
            e[k] = electrodeOf(doc, r, electrodes[k]);
        // Each field is followed by one blank, so every line ends its numbers with a blank before
        // CR LF.
        auto field = [&out](const elecrec* el, double v) {
            out += el ? ScientificNumber(v) : std::string("*");
            out += ' ';
        };
        for (const elecrec* el : e)
            field(el, el ? el->x + options.startX : 0.0);
        if (is3D)
            for (const elecrec* el : e)
                field(el, el ? el->y : 0.0);
        for (const elecrec* el : e)
            field(el, el ? el->z : 0.0);
        out += ScientificNumber(r[synthetic ? col::SyntheticUI : col::ObservedUI]) + ' ';
        // A row without a weight is written with weight 1.
        out += ScientificNumber(hasValue(r[col::Weight]) ? r[col::Weight] : 1.0) + ' ';
        // Without chargeabilities, a second blank stands in the eta_a place.
        if (ip)
            out += ScientificNumber(r[col::Chargeability]) + ' ';
        else
            out += ' ';
        out += "\r\n";
    }

    // Relief: distinct (x, elev) pairs; a flat line needs no block.
    std::vector<ValuePair> relief;
    // Each cable electrode adds its (x, elev) pair unless findOrAddPair, with its 0.01 tolerance,
    // finds it already there.
    for (const elecrec& el : doc.cableSet)
        findOrAddPair(relief, {el.x, el.elev}, 0.01);
    // The relief counts as raised when some elevation differs from the first pair's. A single pair
    // or equal elevations everywhere writes no block.
    const bool raised = std::any_of(relief.begin(), relief.end(),
                                    [&](const ValuePair& p) { return p.second != relief.front().second; });
    if (relief.size() >= 2 && raised) {
        // The reader interpolates in file order, so the points go by increasing x,
        // in the same coordinates as the electrodes of the data lines.
        std::stable_sort(relief.begin(), relief.end(),
                         [](const ValuePair& a, const ValuePair& b) { return a.first < b.first; });
        std::string& topo = parts.topography;
        // An empty header or "n" gets "topo^". A subheader of "n" is left out, while an empty
        // subheader writes an empty line.
        topo += (doc.topoHeader.empty() || doc.topoHeader == "n") ? std::string("topo^") : doc.topoHeader;
        topo += "\r\n";
        if (doc.topoSubHeader != "n")
            topo += doc.topoSubHeader + "\r\n";
        for (const ValuePair& p : relief)
            topo += ScientificNumber(p.first + options.startX) + ' ' + ScientificNumber(p.second) + "\r\n";
    }
    return parts;
}

// Offset of the line ending an existing file's measurement lines (its first
// "topo" or "model" line after the header), or its size.
size_t endOfMeasurements(const std::string& text)
{
    // The search starts after the first line, so the header itself never ends the measurement
    // lines.
    size_t pos = text.find('\n');
    while (pos != std::string::npos && pos + 1 < text.size()) {
        size_t start = pos + 1;
        size_t end = text.find('\n', start);
        std::string line = lower1251(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // The match is a substring of the lowered line, so "Topography" or "MODEL" also counts.
        // The offset returned is where that line starts.
        if (line.find("topo") != std::string::npos || line.find("model") != std::string::npos)
            return start;
        pos = end;
    }
    // Without such a line the whole file is head, and the new lines go at its end.
    return text.size();
}

} // namespace

std::string columnTextExport(const Document& doc, const ColumnTextOptions& options)
{
    ColumnTextParts parts = columnTextParts(doc, options);
    return parts.header + parts.lines + parts.topography;
}

std::string exportColumnText(const Document& doc, const std::string& path, const ColumnTextOptions& options)
{
    const std::string target = prepareColumnTextExport(path, doc.surveyType).path;
    std::error_code ec;
    // Appending to a file that does not exist writes a whole new file, with append forced off so
    // the header is included.
    if (!options.append || !std::filesystem::exists(target, ec)) {
        // Nothing to add to: a whole file, header included.
        writeFileAtomically(target, columnTextExport(doc, {options.startX, false}));
        return target;
    }
    // The new lines go after the existing measurement lines: behind a topography
    // block the reader would take them for relief points. An existing block is kept.
    ColumnTextParts parts = columnTextParts(doc, options);
    std::string text = readFileBytes(target);
    size_t at = endOfMeasurements(text);
    // head holds the header and measurement lines; tail holds the topography or model line and
    // everything after it.
    std::string head = text.substr(0, at), tail = text.substr(at);
    // Without this, the first new line would be joined onto the existing last line.
    if (!head.empty() && head.back() != '\n')
        head += "\r\n";
    // The new topography block is written only when the file had no such tail of its own.
    writeFileAtomically(target, head + parts.lines + (tail.empty() ? parts.topography : tail));
    return target;
}

} // namespace tesk
