// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/cableset/CableSet.h"

#include "core/cableset/Profiles.h"
#include "core/model/ChangeStep.h"
#include "core/model/Classification.h"
#include "core/model/Placement.h"
#include "core/model/SwitchingTypes.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_set>

namespace tesk {

namespace {

// Indexed by the CableColumn value, so the order must stay that of the enum: Number, X, Y, Z, Ind,
// Ext, Elev.
constexpr const char* kTitles[CableColumnCount] = {"#", "X", "Y", "Z", "ind", "ext", "elev"};
constexpr int kWidths[CableColumnCount] = {30, 50, 50, 50, 50, 36, 50};

// An electrode is a 0-based position in cableSet; any negative value, such as -1 for none, is
// rejected.
bool validElectrode(const Document& doc, int e) { return e >= 0 && e < static_cast<int>(doc.cableSet.size()); }

// Placement first, so that the classification reads fresh geometric factors and
// profile origins.
void redoGeometry(Document& doc)
{
    refreshAllMeasurements(doc);
    ProcessGeom(doc);
}

// Mixes the hashes of x, y and z in turn, so the same values in another order usually hash apart.
// The set still compares positions with exact == on all three values.
struct PositionHash {
    size_t operator()(const std::array<double, 3>& p) const
    {
        std::hash<double> h;
        size_t s = h(p[0]);
        s ^= h(p[1]) + 0x9e3779b97f4a7c15ULL + (s << 6) + (s >> 2);
        s ^= h(p[2]) + 0x9e3779b97f4a7c15ULL + (s << 6) + (s >> 2);
        return s;
    }
};

// Gives 0 for zero and also for NaN, since both comparisons are false then.
double sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

} // namespace

const char* cableColumnTitle(CableColumn c)
{
    int i = static_cast<int>(c);
    // A value outside the enum gets an empty title; cableColumnWidth falls back to 50 in the same
    // case.
    return (i >= 0 && i < CableColumnCount) ? kTitles[i] : "";
}

int cableColumnWidth(CableColumn c)
{
    int i = static_cast<int>(c);
    return (i >= 0 && i < CableColumnCount) ? kWidths[i] : 50;
}

bool cableYShown(const Document& doc) { return isSurvey3D(doc.surveyType); }

bool cableColumnEditable(const Document& doc, CableColumn c)
{
    // "ext" is changed only through setElectrodeExt, and "#" is derived from the position.
    switch (c) {
    case CableColumn::Number:
    case CableColumn::Ext:
        return false;
    case CableColumn::Y:
        return cableYShown(doc);
    default:
        return true;
    }
}

CableColumn cableColumnAtDisplayed(int displayed, bool yShown)
{
    // With Y hidden, the displayed positions from Y onwards move one logical column to the right.
    // Example: displayed 2 gives Z (3), while 0 and 1 stay as they are. The clamp turns displayed
    // 6 with Y hidden (logical 7) into Elev and any negative value into Number.
    int logical = (yShown || displayed < static_cast<int>(CableColumn::Y)) ? displayed : displayed + 1;
    return static_cast<CableColumn>(std::clamp(logical, 0, CableColumnCount - 1));
}

std::string cableCellText(const Document& doc, int electrode, CableColumn c)
{
    if (!validElectrode(doc, electrode))
        return {};
    const elecrec& e = doc.cableSet[static_cast<size_t>(electrode)];
    switch (c) {
    case CableColumn::Number:
        return std::to_string(electrode + 1);
    case CableColumn::X:
        return CompactNumber(e.x, 1, true);
    case CableColumn::Y:
        return CompactNumber(e.y, 1, true);
    case CableColumn::Z:
        return CompactNumber(e.z, 1, true);
    case CableColumn::Ind:
        return CompactNumber(e.ind, 0, true);
    case CableColumn::Ext:
        return e.ext ? "1" : "0";
    case CableColumn::Elev:
        return CompactNumber(e.elev, 1, true);
    }
    // Reached only for a value outside the enum.
    return {};
}

// Only the later occurrences are flagged; the first electrode with a number or a position stays
// black. Example: ind 1, 2, 1 flags only the third. The number test and the position test are
// independent, and either one marks the row.
std::vector<bool> repeatedElectrodes(const Document& doc)
{
    std::vector<bool> red(doc.cableSet.size(), false);
    std::unordered_set<double> numbers;
    std::unordered_set<std::array<double, 3>, PositionHash> positions;
    numbers.reserve(doc.cableSet.size());
    positions.reserve(doc.cableSet.size());
    for (size_t i = 0; i < doc.cableSet.size(); ++i) {
        const elecrec& e = doc.cableSet[i];
        // NaN never equals anything, so it never repeats (and never matches itself here).
        if (!std::isnan(e.ind) && !numbers.insert(e.ind).second)
            red[i] = true;
        std::array<double, 3> p{e.x, e.y, e.z};
        // The position test runs only when no coordinate is NaN; infinite coordinates still take
        // part and can repeat.
        if (!std::isnan(e.x) && !std::isnan(e.y) && !std::isnan(e.z) && !positions.insert(p).second)
            red[i] = true;
    }
    return red;
}

int electrodeNumberBase(SwitchingType switchingType) { return switchingTraits(switchingType).electrodeNumberBase; }

namespace {

// Electrodes "Create automatically" lays out: cable electrodes and non-cable sources on each side.
int automaticCableSize(const Document& doc)
{
    // Uses the same clamps as createCableSet, so both agree on the new cable's size. Example:
    // electrodeCount 300 and 12 sources per side give 256 + 2 * 10 = 276.
    return std::clamp(doc.electrodeCount, 4, 256) + 2 * std::clamp(doc.nonCableSourcesPerSide, 0, 10);
}

// A row is lost when any of A, B, M or N names an index at or past the new size, or is -2. Other
// negative indices, such as -1, keep the row.
bool beyondCable(const MeasurementRow& r, int electrodes)
{
    for (int c : {col::A, col::B, col::M, col::N}) {
        const int e = r.electrode(c);
        if (e >= electrodes || e == -2)
            return true;
    }
    return false;
}

} // namespace

CableOutcome createCableSet(Document& doc, bool removeLostRows)
{
    // isDataPresent yields the refusal message, which is passed back with changed false.
    if (auto m = isDataPresent(doc))
        return {false, m};
    // Rows are dropped before the rebuild, with the same predicate and size that
    // rowsLostByNewCable counts.
    if (removeLostRows) {
        const int electrodes = automaticCableSize(doc);
        std::erase_if(doc.measurements, [electrodes](const MeasurementRow& r) { return beyondCable(r, electrodes); });
    }
    doc.topoHeader.clear();
    doc.topoSubHeader.assign(1, 'n');
    // Parsed without a range, unlike enterSpacing and rescaleSpacing, which read 0.1 ... 500.
    const double s = ParseNumber(doc.spacing);
    const int n = std::clamp(doc.electrodeCount, 4, 256);
    const int k = std::clamp(doc.nonCableSourcesPerSide, 0, 10);
    const int base = electrodeNumberBase(doc.switchingType);
    const bool land2D = doc.surveyType == SurveyType::Land2D;

    // Every electrode starts from a default elecrec, so the fields not set below keep those
    // defaults.
    doc.cableSet.assign(static_cast<size_t>(n + 2 * k), elecrec{});
    for (int j = 0; j < n + 2 * k; ++j) {
        // i runs from -k to n + k - 1, and only 0 ... n - 1 are cable electrodes. Example: n 4, k
        // 1, spacing 2, base 1 gives x -2, 0, 2, 4, 6, 8, ind 0 ... 5 and ext 1, 0, 0, 0, 0, 1.
        const int i = j - k;
        elecrec& e = doc.cableSet[static_cast<size_t>(j)];
        e.x = i * s;
        e.xHoriz = e.x;
        e.zImage = -e.z;
        e.ind = i + base;
        // Only Land 2D puts the new electrodes on the profile.
        e.onProfile = land2D ? 1 : 0;
        e.ext = (i < 0 || i > n - 1) ? 1 : 0;
    }
    ProcessGeom(doc);
    // xHoriz was first set equal to x; here it becomes the projection of x over the elevations.
    computeHorizontalPositions(doc);

    // The message from setProfile is passed on, and changed is forced true whatever it reported.
    CableOutcome out = setProfile(doc);
    out.changed = true;
    // Kept rows must follow the new electrodes at once.
    if (!doc.measurements.empty())
        redoGeometry(doc);
    return out;
}

int rowsLostByNewCable(const Document& doc)
{
    // Returns 0 because createCableSet refuses while measured data are present and so drops
    // nothing.
    if (isDataPresent(doc))
        return 0;
    const int electrodes = automaticCableSize(doc);
    return static_cast<int>(std::count_if(doc.measurements.begin(), doc.measurements.end(),
                                          [electrodes](const MeasurementRow& r) { return beyondCable(r, electrodes); }));
}

void enterSpacing(Document& doc) { doc.savedSpacing = ParseNumber(doc.spacing, true, 500.0, 0.1); }

bool rescaleSpacing(Document& doc, std::string_view text)
{
    // The typed text is stored at once; it is overwritten only when a valid saved spacing can be
    // put back.
    doc.spacing = std::string(text);
    const double v = ParseNumber(text, true, 500.0, 0.1);
    bool changed = false;
    if (hasValue(doc.savedSpacing) && hasValue(v)) {
        // Example: saved spacing 2, new 3, f = 1.5. With x 0, 2, 5, xHoriz holds the old x, so x1
        // = (2 - 0) * 1.5 + 0 = 3 and x2 = (5 - 2) * 1.5 + 3 = 7.5.
        const double f = v / doc.savedSpacing;
        // xHoriz serves as a copy of the old x, so each step is measured on the old positions
        // while x is overwritten in place. It is restored to the projection at
        // computeHorizontalPositions below.
        for (elecrec& e : doc.cableSet)
            e.xHoriz = e.x;
        for (size_t i = 1; i < doc.cableSet.size(); ++i)
            doc.cableSet[i].x = (doc.cableSet[i].xHoriz - doc.cableSet[i - 1].xHoriz) * f + doc.cableSet[i - 1].x;
        computeHorizontalPositions(doc);
        // The next rescale scales relative to this spacing.
        doc.savedSpacing = v;
        changed = true;
    } else if (hasValue(doc.savedSpacing)) {
        doc.spacing = CompactNumber(doc.savedSpacing, 0, true);
    }
    // Only a change of position needs ProcessGeom; the rows are placed again in both cases.
    if (changed)
        redoGeometry(doc);
    else
        refreshAllMeasurements(doc);
    return changed;
}

bool validateCableCell(Document& doc, CableColumn c, int electrode, std::string_view text)
{
    // Rejects "#", "ext" and a hidden "Y", as well as a position outside the cable.
    if (!validElectrode(doc, electrode) || !cableColumnEditable(doc, c))
        return false;
    const double v = ParseNumber(text);
    // NoValue, infinities and NaN are refused, so no cell can hold them after an edit.
    if (isNoValue(v) || !std::isfinite(v))
        return false;
    elecrec& e = doc.cableSet[static_cast<size_t>(electrode)];
    switch (c) {
    case CableColumn::X: {
        e.x = v;
        e.xHoriz = v;
        const double s = ParseNumber(doc.spacing);
        // A non-cable source is numbered by its position; without a usable spacing
        // the number is left alone rather than made infinite.
        const SwitchingTraits& traits = switchingTraits(doc.switchingType);
        // Example: spacing 2 and x 6 give ind = 3 + the type's source offset. A spacing of 0 or
        // one without a value leaves ind unchanged.
        if (e.ext == 1 && traits.numbersSourcesByPosition && hasValue(s) && s != 0.0)
            e.ind = v / s + traits.sourceNumberOffset;
        break;
    }
    case CableColumn::Y:
        e.y = v;
        break;
    case CableColumn::Elev:
        e.elev = v;
        break;
    case CableColumn::Z:
        // A depth is never negative, and zImage mirrors it.
        e.z = std::max(v, 0.0);
        e.zImage = -e.z;
        break;
    case CableColumn::Ind:
        // Only cable electrodes (ext 0) must have whole numbers, and positive ones unless the type
        // allows any sign. A non-cable number may be any finite value.
        if (e.ext == 0) {
            if (v != std::floor(v))
                return false;
            if (!switchingTraits(doc.switchingType).cableNumbersAnySign && v <= 0)
                return false;
        }
        e.ind = v;
        break;
    default:
        return false;
    }
    // Any accepted edit places the rows again and re-runs ProcessGeom.
    redoGeometry(doc);
    return true;
}

CableOutcome setElectrodeExt(Document& doc, int electrode, bool ext)
{
    // An electrode outside the cable gives changed false and no message.
    if (!validElectrode(doc, electrode))
        return {};
    elecrec& e = doc.cableSet[static_cast<size_t>(electrode)];
    e.ext = ext ? 1 : 0;
    // Reports a change even when the flag already had this value; the geometry is not redone here.
    CableOutcome out{true, std::nullopt};
    if (ext) {
        // Only setting the flag raises the number; clearing it leaves ind as it is.
        e.ind = std::max(e.ind, 1.0);
        if (!doc.measurements.empty())
            out.message = MsgId::NonSwitchingReceivers;
    }
    return out;
}

std::optional<FillDownQuestion> prepareFillDown(const Document& doc, CableColumn c, int electrode)
{
    if (!validElectrode(doc, electrode))
        return std::nullopt;
    switch (c) {
    case CableColumn::X:
        // X is offered the spacing text as its default step.
        return FillDownQuestion{MsgId::IncrementNextRows, doc.spacing};
    case CableColumn::Y:
        if (!cableYShown(doc))
            return std::nullopt;
        return FillDownQuestion{MsgId::IncrementNextRows, "0"};
    case CableColumn::Z:
        return FillDownQuestion{MsgId::IncrementNextRows, "0"};
    case CableColumn::Ind:
        return FillDownQuestion{MsgId::IncrementNextRows, "1"};
    // "#", "ext" and "elev" have no fill-down.
    default:
        return std::nullopt;
    }
}

bool applyFillDown(Document& doc, CableColumn c, int electrode, std::string_view answer)
{
    // Reuses the checks of prepareFillDown, so only a column with a question, and a valid
    // electrode, is filled.
    if (!prepareFillDown(doc, c, electrode))
        return false;
    const double d = ParseNumber(answer);
    if (isNoValue(d) || !std::isfinite(d))
        return false;
    auto& cs = doc.cableSet;
    // Starts at the chosen electrode itself, which is overwritten from its predecessor; electrode
    // 0 has none, so filling from 0 starts at 1. Example: X, step 2, x[2] = 4 gives x[3] = 6, x[4]
    // = 8, and so on.
    for (size_t i = static_cast<size_t>(std::max(electrode, 1)); i < cs.size(); ++i) {
        const elecrec& prev = cs[i - 1];
        elecrec& e = cs[i];
        switch (c) {
        case CableColumn::X:
            e.x = prev.x + d;
            break;
        case CableColumn::Y:
            e.y = prev.y + d;
            break;
        case CableColumn::Z:
            e.z = std::max(0.0, prev.z + d);
            e.zImage = -e.z;
            break;
        case CableColumn::Ind:
            // The step is rounded once; an answer of 0.4 rounds to 0, so every later number copies
            // its predecessor.
            e.ind = prev.ind + std::nearbyint(d);
            if (e.ext == 0)
                e.ind = std::max(e.ind, 1.0);
            break;
        default:
            break;
        }
    }
    computeHorizontalPositions(doc);
    // electrodeCount becomes the whole cable, non-cable sources included.
    doc.electrodeCount = static_cast<int>(cs.size());
    redoGeometry(doc);
    return true;
}

void renumberCableElectrodes(Document& doc)
{
    // Example: base 1 and ext 1, 0, 0, 1 give the numbers unchanged, 1, 2, unchanged.
    int next = electrodeNumberBase(doc.switchingType);
    for (elecrec& e : doc.cableSet)
        if (e.ext == 0)
            e.ind = next++;
    doc.electrodeCount = static_cast<int>(doc.cableSet.size());
}

bool averageElevation(Document& doc, int electrode)
{
    // Rejects the first and last electrode and anything outside the cable, so a cable of fewer
    // than three electrodes never changes.
    if (electrode < 1 || electrode + 1 >= static_cast<int>(doc.cableSet.size()))
        return false;
    auto i = static_cast<size_t>(electrode);
    doc.cableSet[i].elev = (doc.cableSet[i - 1].elev + doc.cableSet[i + 1].elev) / 2.0;
    // The projection depends on elev, so xHoriz is redone. Unlike a cell edit, this does not
    // re-run the geometry.
    computeHorizontalPositions(doc);
    doc.electrodeCount = static_cast<int>(doc.cableSet.size());
    return true;
}

std::string protocolName(const Document& doc)
{
    // Only ext == 1 counts as non-cable. Example: 24 cable, 2 non-cable and type index 1 give
    // "24_2_2".
    auto ext = std::count_if(doc.cableSet.begin(), doc.cableSet.end(), [](const elecrec& e) { return e.ext == 1; });
    auto cable = static_cast<long>(doc.cableSet.size()) - static_cast<long>(ext);
    return std::to_string(cable) + "_" + std::to_string(ext) + "_" + std::to_string(indexOf(doc.switchingType) + 1);
}

std::vector<double> horizontalPositions(const elecarray& cs)
{
    std::vector<double> out(cs.size());
    if (cs.empty())
        return out;
    out[0] = cs[0].x;
    for (size_t i = 1; i < cs.size(); ++i) {
        const double dx = cs[i].x - cs[i - 1].x;
        const double de = cs[i].elev - cs[i - 1].elev;
        // Each step adds the horizontal run of the slant step dx over the rise de, signed like dx.
        // Example: x 0, 5 with elev 0, 3 gives 0, 4. A rise larger than the step is clamped to a
        // zero run, so the electrode shares its neighbour's position.
        out[i] = out[i - 1] + sign(dx) * std::sqrt(std::max(dx * dx - de * de, 0.0));
    }
    return out;
}

std::vector<double> horizontalPositionsForExport(const elecarray& cs)
{
    // An empty or one-electrode cable skips the test and returns its stored xHoriz as it is.
    bool kept = true;
    for (size_t i = 1; i < cs.size() && kept; ++i) {
        const double along = std::fabs(cs[i].x - cs[i - 1].x);
        const double slant = std::hypot(cs[i].xHoriz - cs[i - 1].xHoriz, cs[i].elev - cs[i - 1].elev);
        // A pair fails when the slant from stored xHoriz steps and elev steps differs from |dx| by
        // more than 1 % plus 1e-9, or is not finite. Example: x 0, 5, elev 0, 3, xHoriz 0, 4: the
        // slant is 5 and matches. The first failure ends the loop.
        kept = std::isfinite(slant) && std::fabs(slant - along) <= 0.01 * along + 1e-9;
    }
    if (!kept)
        return horizontalPositions(cs);
    std::vector<double> out;
    out.reserve(cs.size());
    for (const elecrec& e : cs)
        out.push_back(e.xHoriz);
    return out;
}

void computeHorizontalPositions(Document& doc)
{
    const std::vector<double> x = horizontalPositions(doc.cableSet);
    for (size_t i = 0; i < x.size(); ++i)
        doc.cableSet[i].xHoriz = x[i];
}

CableChart drawCableChart(const Document& doc, int highlight, bool highlightShown)
{
    // Worked out afresh rather than read from the stored xHoriz.
    const std::vector<double> horizontal = horizontalPositions(doc.cableSet);
    CableChart chart;
    const auto type = static_cast<SurveyType>(doc.surveyType);
    const bool land2D = type == SurveyType::Land2D;
    chart.yInverted = !land2D;
    chart.points.reserve(doc.cableSet.size());
    // The bounds start at +inf and -inf, so the first drawn point sets them.
    double xLo = std::numeric_limits<double>::infinity(), xHi = -xLo, yLo = xLo, yHi = -xLo;
    for (size_t i = 0; i < doc.cableSet.size(); ++i) {
        const elecrec& e = doc.cableSet[i];
        CablePoint p;
        p.electrode = static_cast<int>(i);
        if (land2D) {
            p.x = horizontal[i];
            p.y = e.elev;
        } else if (type == SurveyType::CrossBorehole2D) {
            p.x = e.x;
            p.y = e.z;
        } else {
            p.x = e.x;
            p.y = e.y;
        }
        // A point with a non-finite coordinate is left out of both the points and the axis ranges.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        // The highlight wins over the profile's blue. An onProfile value other than 1 stays black.
        if (highlightShown && p.electrode == highlight)
            p.colour = CablePointColour::Red;
        else if (e.onProfile == 1)
            p.colour = CablePointColour::Blue;
        // Off the profile, the cross wins over the triangle of a non-cable electrode.
        if (e.onProfile == 0)
            p.shape = CablePointShape::Cross;
        else if (e.ext == 1)
            p.shape = CablePointShape::DownTriangle;
        p.label = CompactNumber(e.ind, 0, true);
        xLo = std::min(xLo, p.x);
        xHi = std::max(xHi, p.x);
        yLo = std::min(yLo, p.y);
        yHi = std::max(yHi, p.y);
        chart.points.push_back(std::move(p));
    }
    if (chart.points.empty())
        return chart;
    const double w = xHi - xLo;
    // 5 % of the width on each side, or 1 when every point has the same x. Example: 0 ... 100
    // gives -5 ... 105.
    const double xPad = w > 0 ? w / 20 : 1.0;
    chart.xMin = xLo - xPad;
    chart.xMax = xHi + xPad;
    // Land 2D pads the elevation axis by the x width, so a single point or a flat line can end
    // with no height; the test below then widens the axis by 1 on each side.
    const double yPad = land2D ? w / 20 : (yHi - yLo) / 20;
    chart.yMin = yLo - yPad;
    chart.yMax = yHi + yPad;
    // A single point or a flat map still needs an axis of some height.
    if (!(chart.yMax > chart.yMin)) {
        chart.yMin = yLo - 1.0;
        chart.yMax = yHi + 1.0;
    }
    return chart;
}

std::string cableCursorText(double x, double y) { return CompactNumber(x, 0, true) + " " + CompactNumber(y, 0, true); }

bool toggleOnProfile(Document& doc, int electrode)
{
    if (!validElectrode(doc, electrode))
        return false;
    auto& flag = doc.cableSet[static_cast<size_t>(electrode)].onProfile;
    // Any value other than 1 becomes 1.
    flag = flag == 1 ? 0 : 1;
    return true;
}

} // namespace tesk
