// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/ColumnText.h"

#include "core/formats/FormatRegistry.h"
#include "core/cableset/Profiles.h"
#include "core/model/Placement.h"
#include "core/model/Classification.h"
#include "core/model/Geometry.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/Lookup.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayFamily.h"
#include "core/protocol/ProtocolSort.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>
#include <system_error>
#include <tuple>

namespace tesk {

ColumnMap mapColumnHeader(std::string_view header)
{
    ColumnMap m;
    m.fieldOf.fill(-1);
    std::vector<std::string> fields = SplitWords(header);
    struct Named {
        const char* contains;
        const char* equals;
        int raw;
    };
    static const Named kNames[] = {
        {"c1x", "c1", rawcol::C1x}, {"c1y", nullptr, rawcol::C1y}, {"c1z", nullptr, rawcol::C1z},
        {"c2x", "c2", rawcol::C2x}, {"c2y", nullptr, rawcol::C2y}, {"c2z", nullptr, rawcol::C2z},
        {"p1x", "p1", rawcol::P1x}, {"p1y", nullptr, rawcol::P1y}, {"p1z", nullptr, rawcol::P1z},
        {"p2x", "p2", rawcol::P2x}, {"p2y", nullptr, rawcol::P2y}, {"p2z", nullptr, rawcol::P2z},
        {"res", nullptr, rawcol::Res}, {"ro_a", nullptr, rawcol::RoA}, {"weight", nullptr, rawcol::Weight},
        {"pr", nullptr, rawcol::Profile}, {"eta", nullptr, rawcol::Eta}, {"sp", nullptr, rawcol::Sp},
        {"current", nullptr, rawcol::Current},
    };
    for (size_t f = 0; f < fields.size(); ++f) {
        const std::string& field = fields[f];
        for (const Named& n : kNames)
            if (field.find(n.contains) != std::string::npos || (n.equals && field == n.equals))
                m.fieldOf[static_cast<size_t>(n.raw)] = static_cast<int>(f);
        if (field.find("ipi") != std::string::npos && field.size() > 3) {
            double k = ParseNumber(std::string_view(field).substr(3));
            if (hasValue(k) && k == std::floor(k) && k >= 1 && k <= rawcol::IpMaxWindow)
                m.fieldOf[static_cast<size_t>(16 + static_cast<int>(k))] = static_cast<int>(f);
        }
    }
    m.mapped = static_cast<int>(std::count_if(m.fieldOf.begin(), m.fieldOf.end(), [](int f) { return f >= 0; }));
    return m;
}

ColumnTextContext ColumnTextContext::of(const Document& doc)
{
    ColumnTextContext c;
    c.switchingType = doc.switchingType;
    c.surveyType = doc.surveyType;
    c.defaultCurrentIndex = doc.defaultCurrentIndex;
    c.spacing = doc.spacing;
    c.ipWindows = doc.ipWindows;
    c.currentsTable = doc.currentsTable;
    c.frequencyTable = doc.frequencyTable;
    c.defaultFrequencyIndex = doc.defaultFrequencyIndex;
    return c;
}

double interpolateExtended(const std::vector<double>& xs, const std::vector<double>& ys, double x)
{
    if (xs.empty())
        return NoValue;
    if (xs.size() == 1)
        return ys[0];
    size_t i = 1;
    while (i + 1 < xs.size() && x > xs[i])
        ++i;
    double dx = xs[i] - xs[i - 1];
    if (dx == 0)
        return ys[i];
    return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / dx;
}

namespace {

using RawRow = std::array<double, rawcol::Count>;

struct Position {
    double x, y, z;
    bool operator<(const Position& o) const { return std::tie(x, y, z) < std::tie(o.x, o.y, o.z); }
};

// Interpolation between the topography points, the end values held beyond them.
double interpolateHeld(const std::vector<double>& xs, const std::vector<double>& ys, double x)
{
    if (x <= xs.front())
        return ys.front();
    if (x >= xs.back())
        return ys.back();
    return interpolateExtended(xs, ys, x);
}

constexpr int kElectrodeX[4] = {rawcol::C1x, rawcol::C2x, rawcol::P1x, rawcol::P2x};

} // namespace

Document parseColumnText(std::string_view text, const ColumnTextContext& context, bool temporaryProtocol)
{
    Document doc;
    doc.switchingType = context.switchingType;
    doc.surveyType = context.surveyType;
    doc.defaultCurrentIndex = context.defaultCurrentIndex;
    doc.spacing = context.spacing;
    doc.ipWindows = context.ipWindows;
    doc.currentsTable = context.currentsTable;
    doc.frequencyTable = context.frequencyTable;
    doc.defaultFrequencyIndex = context.defaultFrequencyIndex;
    doc.topoHeader.clear();
    doc.topoSubHeader = "n";

    std::vector<std::string_view> lines = splitLines(text);
    if (lines.empty())
        return doc;
    const ColumnMap map = mapColumnHeader(lower1251(lines[0]));
    if (doc.ipWindows.empty())
        for (int k = 1; k <= 21; ++k)
            if (map.fieldOf[static_cast<size_t>(16 + k)] >= 0)
                doc.ipWindows.push_back({0.1, 0.1 * k + 0.05});

    std::vector<RawRow> raw;
    std::vector<double> topoX, topoZ;
    size_t i = 1;
    for (; i < lines.size(); ++i) {
        std::string line = lower1251(lines[i]);
        if (line.find("model") != std::string::npos)
            break;
        if (line.find("topo") != std::string::npos) {
            if (line.find('w') != std::string::npos) {
                doc.surveyType = 3;
                doc.topoHeader = std::string(lines[i]);
            }
            if (line.find('#') != std::string::npos && i + 1 < lines.size())
                doc.topoSubHeader = std::string(lines[++i]);
            for (++i; i < lines.size(); ++i) {
                std::string point = lower1251(lines[i]);
                if (point.find("model") != std::string::npos)
                    break;
                std::vector<double> v = SplitNumbers(point);
                if (v.size() == 2) {
                    topoX.push_back(v[0]);
                    topoZ.push_back(v[1]);
                }
            }
            break;
        }
        std::vector<std::string> fields = SplitWords(line);
        if (static_cast<int>(fields.size()) < map.mapped || fields.empty())
            continue;
        RawRow r;
        r.fill(NoValue);
        for (size_t c = 0; c < r.size(); ++c) {
            int f = map.fieldOf[c];
            if (f >= 0 && static_cast<size_t>(f) < fields.size())
                r[c] = ParseNumber(fields[static_cast<size_t>(f)]);
        }
        for (int x : kElectrodeX)
            if (hasValue(r[static_cast<size_t>(x)]))
                for (int c : {x + 1, x + 2})
                    if (isNoValue(r[static_cast<size_t>(c)]))
                        r[static_cast<size_t>(c)] = 0;
        raw.push_back(r);
    }

    // Electrodes: one per distinct exact position, sorted by z, then y, then x.
    std::map<std::tuple<double, double, double>, int> seen;
    std::vector<Position> positions;
    for (const RawRow& r : raw)
        for (int x : kElectrodeX) {
            if (isNoValue(r[static_cast<size_t>(x)]))
                continue;
            Position p{r[static_cast<size_t>(x)], r[static_cast<size_t>(x) + 1], r[static_cast<size_t>(x) + 2]};
            if (seen.emplace(std::make_tuple(p.x, p.y, p.z), 0).second)
                positions.push_back(p);
        }
    std::stable_sort(positions.begin(), positions.end(), [](const Position& a, const Position& b) {
        return std::tie(a.z, a.y, a.x) < std::tie(b.z, b.y, b.x);
    });
    for (size_t e = 0; e < positions.size(); ++e) {
        seen[std::make_tuple(positions[e].x, positions[e].y, positions[e].z)] = static_cast<int>(e);
        elecrec el;
        el.x = el.xHoriz = positions[e].x;
        el.y = positions[e].y;
        el.z = positions[e].z;
        el.zImage = -el.z;
        el.onProfile = 1;
        doc.cableSet.push_back(el);
    }
    auto electrodeAt = [&](const RawRow& r, int x) {
        if (isNoValue(r[static_cast<size_t>(x)]))
            return -1;
        return seen[std::make_tuple(r[static_cast<size_t>(x)], r[static_cast<size_t>(x) + 1], r[static_cast<size_t>(x) + 2])];
    };

    // Spacing from the steps between neighbours in sorted order.
    std::vector<double> steps;
    for (size_t e = 1; e < doc.cableSet.size(); ++e)
        steps.push_back(std::hypot(doc.cableSet[e].x - doc.cableSet[e - 1].x, doc.cableSet[e].y - doc.cableSet[e - 1].y));
    double step = steps.empty() ? 0 : steps.size() == 1 ? steps[0] : steps.size() == 2 ? (steps[0] + steps[1]) / 2
                                                                                         : steps[(steps.size() - 1) / 2];
    if (!temporaryProtocol)
        doc.spacing = CompactNumber(std::round(step * 10) / 10, 0, true);

    // Non-cable flags: only single (pole) current electrodes stay non-cable.
    bool poleSources = std::any_of(raw.begin(), raw.end(), [](const RawRow& r) {
        return isNoValue(r[rawcol::C1x]) || isNoValue(r[rawcol::C2x]);
    });
    std::uint8_t startExt = ((doc.switchingType == 0 || doc.switchingType == 2) && poleSources) ? 1 : 0;
    for (elecrec& e : doc.cableSet)
        e.ext = startExt;
    for (const RawRow& r : raw) {
        for (int x : {rawcol::P1x, rawcol::P2x})
            if (int e = electrodeAt(r, x); e >= 0)
                doc.cableSet[static_cast<size_t>(e)].ext = 0;
        int c1 = electrodeAt(r, rawcol::C1x), c2 = electrodeAt(r, rawcol::C2x);
        if (c1 >= 0 && c2 >= 0)
            doc.cableSet[static_cast<size_t>(c1)].ext = doc.cableSet[static_cast<size_t>(c2)].ext = 0;
    }
    int extCount = 0;
    for (const elecrec& e : doc.cableSet)
        extCount += e.ext;
    doc.electrodeCount = static_cast<int>(doc.cableSet.size()) - extCount;
    doc.nonCableSourcesPerSide = extCount / 2;

    // Electrode numbers.
    if (temporaryProtocol) {
        double s = ParseNumber(doc.spacing);
        for (elecrec& e : doc.cableSet)
            e.ind = (hasValue(s) && s != 0) ? e.x / s : NoValue;
    } else {
        double next = (doc.switchingType == 2 || doc.switchingType == 3) ? 1 : 0;
        std::vector<double> cableX, cableInd;
        for (elecrec& e : doc.cableSet)
            if (!e.ext) {
                e.ind = next++;
                cableX.push_back(e.x);
                cableInd.push_back(e.ind);
            }
        for (elecrec& e : doc.cableSet)
            if (e.ext) {
                e.ind = next++;
                if (cableX.size() >= 2)
                    e.ind = interpolateExtended(cableX, cableInd, e.x);
            }
    }

    if (topoX.size() >= 2)
        for (elecrec& e : doc.cableSet)
            e.elev = interpolateHeld(topoX, topoZ, e.x);
    landReliefCheck(doc);

    // Rows.
    for (const RawRow& r : raw) {
        MeasurementRow m;
        m[col::A] = electrodeAt(r, rawcol::C1x);
        m[col::B] = electrodeAt(r, rawcol::C2x);
        m[col::M] = electrodeAt(r, rawcol::P1x);
        m[col::N] = electrodeAt(r, rawcol::P2x);
        m[col::Current] = doc.defaultCurrentIndex;
        m[col::AppRes] = r[rawcol::RoA];
        m[col::ObservedUI] = r[rawcol::Res];
        m[col::Weight] = r[rawcol::Weight];
        m[col::Chargeability] = r[rawcol::Eta];
        m[col::SP] = r[rawcol::Sp];
        m[col::MeasuredCurrent] = r[rawcol::Current];
        m[col::Profile] = hasValue(r[rawcol::Profile]) ? r[rawcol::Profile] : 0;
        m[col::Selected] = (isNoValue(r[rawcol::Res]) && isNoValue(r[rawcol::RoA])) ? 1 : 0;
        int packed = col::IpFirst;
        for (int k = 1; k <= 16; ++k)
            if (map.fieldOf[static_cast<size_t>(16 + k)] >= 0)
                m[packed++] = r[static_cast<size_t>(16 + k)];
        if (m[col::B] == -1)
            std::swap(m[col::A], m[col::B]);
        if (m[col::N] == -1)
            std::swap(m[col::M], m[col::N]);
        doc.measurements.push_back(m);
    }

    // Profiles: distinct numbers, ascending, renumbered 0, 1, ...
    std::vector<double> numbers;
    {
        AbsLookup lookup(numbers, 0.00001);
        for (const MeasurementRow& m : doc.measurements)
            lookup.findOrAdd(m[col::Profile]);
    }
    std::vector<double> sorted = numbers;
    std::stable_sort(sorted.begin(), sorted.end());
    doc.profiles.assign(sorted.size(), apr{});
    std::vector<std::vector<char>> used(sorted.size(), std::vector<char>(doc.cableSet.size(), 0));
    // Every row's number lies within the tolerance of some listed number, so this
    // look-up only finds, never adds.
    AbsLookup sortedLookup(sorted, 0.00001);
    for (MeasurementRow& m : doc.measurements) {
        int p = sortedLookup.findOrAdd(m[col::Profile]);
        if (static_cast<size_t>(p) >= doc.profiles.size()) {
            doc.profiles.resize(static_cast<size_t>(p) + 1);
            used.resize(doc.profiles.size(), std::vector<char>(doc.cableSet.size(), 0));
        }
        m[col::Profile] = p;
        for (int c : {col::A, col::B, col::M, col::N}) {
            int e = m.electrode(c);
            if (e >= 0 && !used[static_cast<size_t>(p)][static_cast<size_t>(e)]) {
                used[static_cast<size_t>(p)][static_cast<size_t>(e)] = 1;
                doc.profiles[static_cast<size_t>(p)].electrodes.push_back(e);
            }
        }
    }
    recomputeProfiles(doc);

    for (MeasurementRow& m : doc.measurements)
        if (!doc.ipWindows.empty() && hasValue(m[col::Chargeability]))
            m[col::Chargeability] = WindowChargeability(doc, m);
    for (int r = 0; r < static_cast<int>(doc.measurements.size()); ++r) {
        PlaceMeasurement(doc, r);
        MeasurementRow& m = doc.measurements[static_cast<size_t>(r)];
        m[col::Family] = ClassifyArrayFamily(doc, m);
        GetNewIzmer(doc, r, context.criteria);
    }
    SortProtocol(doc.measurements, doc.cableSet);
    for (int r = 0; r < static_cast<int>(doc.measurements.size()); ++r)
        PlaceMeasurement(doc, r);
    classifyMeasurements(doc);
    return doc;
}

Document LoadColumnTextFile(const std::string& path, const ColumnTextContext& context, bool temporaryProtocol)
{
    return parseColumnText(fileTextToCp1251(readFileBytes(path)), context, temporaryProtocol);
}

} // namespace tesk

namespace tesk {

namespace {

// Family code of rows measured with the "sres+" convention.
constexpr int SresFamily = 10;

const elecrec* electrodeOf(const Document& doc, const MeasurementRow& r, int c)
{
    int e = r.electrode(c);
    if (e < 0 || static_cast<size_t>(e) >= doc.cableSet.size())
        return nullptr;
    return &doc.cableSet[static_cast<size_t>(e)];
}

bool anyChargeability(const Document& doc)
{
    return std::any_of(doc.measurements.begin(), doc.measurements.end(),
                       [](const MeasurementRow& r) { return hasValue(r[col::Chargeability]); });
}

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

ColumnTextExportPlan prepareColumnTextExport(const std::string& path, int surveyType)
{
    ColumnTextExportPlan plan;
    std::filesystem::path p(path);
    p.replace_extension(columnTextExtension(surveyType));
    plan.path = p.string();
    std::error_code ec;
    plan.askOverwrite = std::filesystem::exists(p, ec) && lower1251(p.filename().string()) != "out.t2d";
    return plan;
}

std::optional<double> parseStartCoordinate(std::string_view answer)
{
    double x0 = ParseNumber(answer);
    if (isNoValue(x0))
        return std::nullopt;
    return x0;
}

std::string columnTextValueKeyword(const Document& doc)
{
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
    const bool synthetic = !options.append && keyword == " tres ";
    const bool is3D = isSurvey3D(doc.surveyType);

    std::string& head = parts.header;
    if (!options.append) {
        head += electrodeHeader(doc.surveyType);
        head += keyword;
        head += " weight";
        if (ip)
            head += " eta_a";
        head += "\r\n";
    }

    std::string& out = parts.lines;

    static constexpr int electrodes[] = {col::A, col::B, col::M, col::N};
    for (const MeasurementRow& r : doc.measurements) {
        const elecrec* e[4];
        for (int k = 0; k < 4; ++k)
            e[k] = electrodeOf(doc, r, electrodes[k]);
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
        out += ScientificNumber(hasValue(r[col::Weight]) ? r[col::Weight] : 1.0) + ' ';
        if (ip)
            out += ScientificNumber(r[col::Chargeability]) + ' ';
        else
            out += ' ';
        out += "\r\n";
    }

    // Relief: distinct (x, elev) pairs; a flat line needs no block.
    std::vector<ValuePair> relief;
    for (const elecrec& el : doc.cableSet)
        findOrAddPair(relief, {el.x, el.elev}, 0.01);
    const bool raised = std::any_of(relief.begin(), relief.end(),
                                    [&](const ValuePair& p) { return p.second != relief.front().second; });
    if (relief.size() >= 2 && raised) {
        // The reader interpolates in file order, so the points go by increasing x,
        // in the same coordinates as the electrodes of the data lines.
        std::stable_sort(relief.begin(), relief.end(),
                         [](const ValuePair& a, const ValuePair& b) { return a.first < b.first; });
        std::string& topo = parts.topography;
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
    size_t pos = text.find('\n');
    while (pos != std::string::npos && pos + 1 < text.size()) {
        size_t start = pos + 1;
        size_t end = text.find('\n', start);
        std::string line = lower1251(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (line.find("topo") != std::string::npos || line.find("model") != std::string::npos)
            return start;
        pos = end;
    }
    return text.size();
}

} // namespace

std::string columnTextExport(const Document& doc, const ColumnTextOptions& options)
{
    ColumnTextParts parts = columnTextParts(doc, options);
    return parts.header + parts.lines + parts.topography;
}

std::string columnTextFileBytes(const Document& doc, const ColumnTextOptions& options, std::string_view existing)
{
    if (!options.append || existing.empty())
        return columnTextExport(doc, {options.startX, false});
    // The new lines go after the existing measurement lines: behind a topography
    // block the reader would take them for relief points. An existing block is kept.
    ColumnTextParts parts = columnTextParts(doc, options);
    const std::string text(existing);
    size_t at = endOfMeasurements(text);
    std::string head = text.substr(0, at), tail = text.substr(at);
    if (!head.empty() && head.back() != '\n')
        head += "\r\n";
    return head + parts.lines + (tail.empty() ? parts.topography : tail);
}

std::string exportColumnText(const Document& doc, const std::string& path, const ColumnTextOptions& options)
{
    const std::string target = prepareColumnTextExport(path, doc.surveyType).path;
    std::error_code ec;
    std::string existing;
    if (options.append && std::filesystem::exists(target, ec))
        existing = readFileBytes(target);
    writeFileAtomically(target, columnTextFileBytes(doc, options, existing));
    return target;
}

} // namespace tesk

namespace tesk {

namespace {

// The header line names at least the first current and potential electrodes.
bool looksLikeColumnText(std::string_view head)
{
    std::vector<std::string_view> lines = splitLines(head);
    if (lines.empty())
        return false;
    std::vector<std::string> words = SplitWords(lower1251(lines[0]));
    auto has = [&](std::initializer_list<const char*> names) {
        return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
            return std::any_of(names.begin(), names.end(), [&](const char* n) { return w == n; });
        });
    };
    return has({"c1", "c1x"}) && has({"p1", "p1x"});
}

} // namespace

int surveyTypeOfExtension(std::string_view extension, int otherwise)
{
    if (extension == ".cht")
        return static_cast<int>(SurveyType::CrossBorehole2D);
    if (extension == ".t3d")
        return static_cast<int>(SurveyType::Land3D);
    if (extension == ".t2d")
        return static_cast<int>(SurveyType::Land2D);
    return otherwise;
}

Format columnTextFormat()
{
    Format f;
    f.name = "column";
    f.longName = "Tesk file";
    f.extensions = {".t2d", ".t3d", ".cht"};
    f.identify = looksLikeColumnText;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        // The extension names the survey type before the reader runs.
        ColumnTextContext live = context.live;
        live.surveyType = surveyTypeOfExtension(extensionOf(context.path), live.surveyType);
        return ReadResult{parseColumnText(fileTextToCp1251(bytes), live), {}};
    };
    f.targetPath = [](const Document& doc, const std::string& chosen) {
        return prepareColumnTextExport(chosen, doc.surveyType).path;
    };
    f.write = [](const Document& doc, const WriteOptions& options, std::string_view existing) {
        return columnTextFileBytes(doc, {options.startX, options.append}, existing);
    };
    return f;
}

} // namespace tesk
