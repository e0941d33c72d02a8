// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/protocol/ArrayGenerator.h"

#include "core/model/Geometry.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/Currents.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace tesk {

namespace {

// Levels and sizes closer than this, in units of electrode positions, count as the same row or
// column.
constexpr double LevelTolerance = 1e-7;

// Electrode slots of a candidate or a block.
enum Slot { SA = 0, SB = 1, SM = 2, SN = 3 };

// One geometry in electrode-position units. level keys the table row and size keys the column (0
// for types without a dipole size). step is the block's shift, and present marks which of A, B, M
// and N exist; an absent one holds -1.
struct Candidate {
    double level = 0.0;
    double size = 0.0;
    int step = 1;
    std::array<double, 4> pos{};
    std::array<bool, 4> present{};
};

Candidate make(double level, double size, int step, double A, double B, double M, double N)
{
    Candidate c;
    c.level = level;
    c.size = size;
    c.step = step;
    c.pos = {A, B, M, N};
    c.present = {A >= 0, B >= 0, M >= 0, N >= 0};
    return c;
}

// The largest dipole size that fits on n positions.
int sizeLimit(int n) { return n - 1; }

// Every candidate geometry of a type on n positions, in scan order (e outer,
// size inner). firstFreeA is the first position without an ext flag: pole
// arrays need an A there or further right, and K does not depend on where.
template <typename F> void forEachCandidate(int type, int subtype, int n, int firstFreeA, F&& f)
{
    // e is the scan variable of every type: a distance or offset in positions from 1 to n - 1.
    const int last = n - 1;
    for (int e = 1; e <= last; ++e) {
        switch (type) {
        // Pole-pole: A is at firstFreeA and M is e positions to its right, with level AM/2.
        // Example: firstFreeA 1 and e 3 give A 1, M 4, level 1.5.
        case 0:
            if (firstFreeA + e <= last)
                f(make(e / 2.0, 0.0, 1, firstFreeA, -1, firstFreeA + e, -1));
            break;
        // Pole-dipole: a dipole of size p, no larger than e, starts e positions from A. The level
        // e + p/2 is the distance from A to the dipole centre.
        case 1:
            for (int p : allowedSizes) {
                if (p > sizeLimit(n) || p > e || firstFreeA + e + p > last)
                    continue;
                const double w = firstFreeA;
                f(make(e + p / 2.0, p, p, w, -1, w + e, w + e + p));
            }
            break;
        // Dipole-dipole from position 0: AB has length p, a gap of e separates B and M, and the
        // level e + p is the distance between the dipole centres.
        case 2:
            for (int p : allowedSizes) {
                if (p > sizeLimit(n) || p > e || 2 * p + e > last)
                    continue;
                f(make(e + p, p, p, 0, p, p + e, 2 * p + e));
            }
            break;
        // Wenner: there is one candidate per spacing e, all in size column 1, with the level being
        // half the spread of 3e. The subtype only reorders which electrodes sit at 0, e, 2e and
        // 3e.
        case 3:
            if (3 * e <= last) {
                const double level = 3.0 * e / 2.0;
                if (subtype == 1)
                    f(make(level, 1, 1, 0, e, 2 * e, 3 * e));
                else if (subtype == 2)
                    f(make(level, 1, 1, 0, 2 * e, e, 3 * e));
                else
                    f(make(level, 1, 1, 0, 3 * e, e, 2 * e));
            }
            break;
        // Schlumberger: A is at 0, B is at 2e + p, and MN of size p is centred at B/2; p may be at
        // most a third of AB. Example: e = 2, p = 1 gives B 5, M 2, N 3, level 2.5.
        case 4:
            for (int p : allowedSizes) {
                const int B = 2 * e + p;
                if (p > sizeLimit(n) || B > last || p > B / 3.0)
                    continue;
                f(make(B / 2.0, p, p, 0, B, e, e + p));
            }
            break;
        // Gradient: AB is fixed at 10p, and M and N must be on the same side of B, beyond B only
        // for subtype 1. The level is the distance from the dipole centre to the nearer source and
        // must exceed p. Example: p = 1, e = 3 gives B 10, M 3, N 4, level min(6.5, 3.5) = 3.5.
        case 5:
            for (int p : allowedSizes) {
                const int B = 10 * p;
                const int M = e, N = e + p;
                if (p > sizeLimit(n) || B > last || N > last)
                    continue;
                const bool between = M > 0 && M < B;
                const bool beyondB = subtype == 1 && M > B;
                if (!(between || beyondB) || M == B || N == B || M == 0)
                    continue;
                if ((M < B) != (N < B))
                    continue;
                const double mid = (M + N) / 2.0;
                const double level = std::min(std::fabs(B - mid), std::fabs(mid));
                if (!(p < level))
                    continue;
                f(make(level, p, p, 0, B, M, N));
            }
            break;
        // An unknown type yields no candidates.
        default:
            return;
        }
    }
}

// Sorted values without duplicates closer than the tolerance.
void sortUnique(std::vector<double>& v)
{
    // After sorting, a value within the tolerance of the last kept one is dropped, so levels that
    // differ only by rounding share a row.
    std::sort(v.begin(), v.end());
    std::vector<double> out;
    for (double x : v)
        if (out.empty() || std::fabs(x - out.back()) >= LevelTolerance)
            out.push_back(x);
    v = std::move(out);
}

// lower_bound from v - tolerance finds the first entry that could match. If that entry is not
// within the tolerance, the result is -1.
int indexOf(const std::vector<double>& sorted, double v)
{
    auto it = std::lower_bound(sorted.begin(), sorted.end(), v - LevelTolerance);
    if (it != sorted.end() && std::fabs(*it - v) < LevelTolerance)
        return static_cast<int>(it - sorted.begin());
    return -1;
}

// Half-space K of an ideal surface line; terms with an absent electrode are left out.
double cellFactor(const Candidate& c, double a)
{
    // A pair term is 1/(distance x a). A pair with an absent electrode adds 0, which turns the
    // four-electrode formula into the pole forms.
    auto term = [&](Slot s, Slot r) {
        if (!c.present[s] || !c.present[r])
            return 0.0;
        return 1.0 / (std::fabs(c.pos[s] - c.pos[r]) * a);
    };
    // Example, pole-pole with A 0, M 2 and a = 5: only the AM term remains, giving 1/10. K = 2 pi
    // x 10, about 62.8, and abs keeps K positive whatever the electrode order.
    const double sum = term(SA, SM) - term(SA, SN) - term(SB, SM) + term(SB, SN);
    return std::fabs(TwoPi / sum);
}

std::string formatCount(long long v) { return CompactNumber(static_cast<double>(v), 0, false); }

// A valid spacing is finite, not NoValue, and greater than 0.
bool validSpacing(double a) { return std::isfinite(a) && hasValue(a) && a > 0; }

} // namespace

std::string_view arrayTypeCaption(int type)
{
    // Captions are indexed by type; a type out of range gives an empty view.
    static constexpr std::array<std::string_view, ArrayTypeCount> captions{
        "Двухэлектродная A-M",  "Трехэлектродная A-MN", "Дипольная AB-MN",
        "Веннер A-M-N-B",       "Шлюмберже A-MN-B",     "Градиент A-MN-B"};
    if (type < 0 || type >= ArrayTypeCount)
        return {};
    return captions[static_cast<size_t>(type)];
}

// The number of captions a type returns sets the valid subtype range checked in restoreSelection.
std::vector<std::string_view> arraySubtypeCaptions(int type)
{
    switch (type) {
    case 0: return {" A-M", " M-A", "A-M & M-A"};
    case 1: return {" A-MN", " MN-A", "A-MN & MN-A"};
    case 2: return {" AB-MN", " MN-AB", "AB-MN & MN-AB"};
    case 3: return {"Alpha A-M-N-B", "Betta A-B-M-N", "Gamma A-M-B-N"};
    case 4: return {"A-MN-B"};
    case 5: return {"A-MN-B", "MN-A-MN-B-MN"};
    default: return {};
    }
}

std::string_view levelColumnHeader(int type)
{
    switch (type) {
    case 0: return "AM/2";
    case 1:
    case 5: return "A0";
    case 2: return "00";
    case 3:
    case 4: return "AB/2";
    default: return "";
    }
}

// The spacing is parsed from the document's text, and one ext flag is copied per cable electrode.
// The three strings go through syntheticVoltageSettings, which yields the resistivity and voltage
// limits.
GeneratorInputs generatorInputs(const Document& doc, std::string_view resistivity, std::string_view minVoltage,
                                std::string_view maxVoltage)
{
    GeneratorInputs in;
    in.electrodeCount = doc.electrodeCount;
    in.spacing = ParseNumber(doc.spacing);
    in.cableShift = doc.cableShift;
    in.ext.reserve(doc.cableSet.size());
    for (const elecrec& e : doc.cableSet)
        in.ext.push_back(e.ext);
    in.current = doc.currentOf(doc.defaultCurrentIndex);
    const SyntheticVoltageSettings voltage = syntheticVoltageSettings(resistivity, minVoltage, maxVoltage);
    in.resistivity = voltage.resistivity;
    in.minVoltage = voltage.minVoltage;
    in.maxVoltage = voltage.maxVoltage;
    return in;
}

std::string schemeCursorText(double x, double z)
{
    return "X= " + CompactNumber(x, 0, true) + ", PsZ= " + CompactNumber(z, 0, true);
}

std::string schemePointHint(double x, double z) { return CompactNumber(x, 0, true) + " " + CompactNumber(z, 0, true); }

// The number is rounded to two significant digits with %.1e, and then its exponent is read.
// Example: 1234 gives "1.2e+03" and then "1.2E3"; 2000 gives "2E3" after trimming "2.0".
std::string generalNumber2(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    if (value == 0)
        return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1e", value); // rounds to two significant digits first
    std::string s(buf);
    const size_t ePos = s.find('e');
    const int exponent = std::atoi(s.c_str() + ePos + 1);
    auto trim = [](std::string t) {
        if (t.find('.') != std::string::npos) {
            while (!t.empty() && t.back() == '0')
                t.pop_back();
            if (!t.empty() && t.back() == '.')
                t.pop_back();
        }
        return t;
    };
    if (exponent >= 2 || exponent < -4)
        return trim(s.substr(0, ePos)) + "E" + std::to_string(exponent);
    // 1 - exponent decimals keep the two significant digits. Example: 0.0456 gives exponent -2,
    // "%.3f" gives "0.046"; 56.7 gives exponent 1 and "57".
    std::snprintf(buf, sizeof buf, "%.*f", std::max(0, 1 - exponent), value);
    return trim(buf);
}

// An invalid type falls back to DefaultArrayType. The subtype is checked against the caption count
// of the type actually chosen, and falls back to 0.
void ArrayGenerator::restoreSelection(int type, int subtype)
{
    m_type = (type >= 0 && type < ArrayTypeCount) ? type : DefaultArrayType;
    const int subtypes = static_cast<int>(arraySubtypeCaptions(m_type).size());
    m_subtype = (subtype >= 0 && subtype < subtypes) ? subtype : 0;
}

void ArrayGenerator::setInputs(GeneratorInputs inputs) { m_inputs = std::move(inputs); }

// The position is rounded to the nearest index, and a position outside the ext list counts as not
// ext.
bool ArrayGenerator::isExt(double position) const
{
    const long long p = std::llround(position);
    return p >= 0 && p < static_cast<long long>(m_inputs.ext.size()) && m_inputs.ext[static_cast<size_t>(p)] != 0;
}

// This runs two passes over the same candidates: the first collects the distinct levels (rows) and
// sizes (columns), and the second fills the cells. An invalid input spacing keeps the previous
// m_spacing. The old generated set is cleared, and the voltages and shading are rebuilt for the
// new table.
void ArrayGenerator::BuildLevels(int type, int subtype)
{
    m_electrodeCount = std::max(0, m_inputs.electrodeCount);
    if (validSpacing(m_inputs.spacing))
        m_spacing = m_inputs.spacing;
    const int n = m_electrodeCount;
    // If every position is ext, firstFreeA reaches n, and the range checks of the pole types then
    // reject every candidate.
    int firstFreeA = 0;
    while (firstFreeA < n && isExt(firstFreeA))
        ++firstFreeA;

    std::vector<double> levelValues;
    m_sizes.clear();
    forEachCandidate(type, subtype, n, firstFreeA, [&](const Candidate& c) {
        levelValues.push_back(c.level);
        m_sizes.push_back(c.size);
    });
    sortUnique(levelValues);
    sortUnique(m_sizes);

    // Every level gets one cell per size column; cells that no candidate reaches stay not present.
    m_levels.assign(levelValues.size(), alevel{});
    for (size_t i = 0; i < levelValues.size(); ++i) {
        m_levels[i].levelValue = levelValues[i];
        m_levels[i].cells.assign(m_sizes.size(), cellrec{});
    }
    forEachCandidate(type, subtype, n, firstFreeA, [&](const Candidate& c) {
        const int li = indexOf(levelValues, c.level);
        const int ci = indexOf(m_sizes, c.size);
        cellrec& cell = m_levels[static_cast<size_t>(li)].cells[static_cast<size_t>(ci)];
        if (cell.present)
            return; // K comes from the cell's first candidate
        cell.present = true;
        cell.size = c.size;
        cell.step = c.step;
        cell.geometricFactor = cellFactor(c, m_spacing);
    });
    m_generated.clear();
    computeVoltages();
    computeShading();
}

void ArrayGenerator::computeVoltages()
{
    // Every cell, present or not, gets a voltage from the current, the resistivity and 1/|K|.
    for (alevel& level : m_levels)
        for (cellrec& cell : level.cells)
            cell.syntheticVoltage =
                SyntheticVoltage(m_inputs.current, m_inputs.resistivity, 1.0 / std::fabs(cell.geometricFactor));
}

// firstLevel is the first row with a present cell in the column. k shades ramp from White to
// Silver, where k is the allowed size at this column index, or 1 past the list. Example: k = 3
// gives t = 0, 0.5, 1.
void ArrayGenerator::computeShading()
{
    m_shading.assign(m_sizes.size(), spstr{});
    for (size_t c = 0; c < m_sizes.size(); ++c) {
        spstr& s = m_shading[c];
        for (size_t l = 0; l < m_levels.size(); ++l)
            if (m_levels[l].cells[c].present) {
                s.firstLevel = static_cast<int>(l);
                break;
            }
        const int k = c < allowedSizes.size() ? allowedSizes[c] : 1;
        for (int i = 0; i < k; ++i) {
            const double t = k > 1 ? static_cast<double>(i) / (k - 1) : 0.0;
            auto ramp = [t](std::uint8_t from, std::uint8_t to) {
                return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
            };
            s.shades.push_back(Rgb{ramp(White.r, Silver.r), ramp(White.g, Silver.g), ramp(White.b, Silver.b)});
        }
    }
}

void ArrayGenerator::ApplyDefaultSelection(int type)
{
    // Pole-pole, Wenner and gradient tables start fully checked; Generate skips cells that are not
    // present anyway.
    if (type == 0 || type == 3 || type == 5) {
        for (alevel& level : m_levels)
            for (cellrec& cell : level.cells)
                cell.checked = true;
        return;
    }
    for (alevel& level : m_levels)
        for (cellrec& cell : level.cells)
            cell.checked = false;
    double lastLevel = -100.0;
    double lastSize = -1.0; // no size yet
    const size_t columns = m_sizes.size();
    for (size_t c = 0; c < columns; ++c) {
        for (alevel& level : m_levels) {
            cellrec& cell = level.cells[c];
            if (!cell.present)
                continue;
            const double L = level.levelValue, p = cell.size;
            // A cell is checked when L/p < 10 and L has moved at least p since the last check of
            // the same size, or has not gone back when the size changes. Example with p = 2 and
            // levels 3, 4, 5: 3 and 5 are checked, 4 is not.
            if (L / p < 10 && L >= lastLevel + (p == lastSize ? p : 0.0)) {
                cell.checked = true;
                lastLevel = L;
                lastSize = p;
            }
        }
    }
    // A column left with a single check is cleared, so no size contributes only one level.
    for (size_t c = 0; c < columns; ++c) {
        int checked = 0;
        for (const alevel& level : m_levels)
            checked += level.cells[c].checked ? 1 : 0;
        if (checked == 1)
            for (alevel& level : m_levels)
                level.cells[c].checked = false;
    }
}

// The generated set and every cell count are rebuilt from scratch on each call.
void ArrayGenerator::Generate(int type, int subtype)
{
    m_generated.clear();
    const int n = m_electrodeCount;
    const bool poleA = type == 0 || type == 1;

    for (size_t li = 0; li < m_levels.size(); ++li) {
        const double L = m_levels[li].levelValue;
        for (size_t ci = 0; ci < m_levels[li].cells.size(); ++ci) {
            cellrec& cell = m_levels[li].cells[ci];
            cell.count = 0;
            if (!cell.checked || !cell.present)
                continue;
            const double p = cell.size;
            const int step = std::max(cell.step, 1);

            // One block: n attempts from the start positions, moving by dir * step.
            // Presence is kept apart from the positions, which may pass through -1.
            auto block = [&](std::array<double, 4> pos, std::array<bool, 4> present, double dir) {
                // Each block makes exactly n attempts. It records a quadruple when all present
                // electrodes lie in 0..n-1, no potential electrode sits on a current electrode,
                // and, for pole types, A is not on an ext position.
                for (int attempt = 0; attempt < n; ++attempt) {
                    bool inside = true;
                    for (int s = 0; s < 4; ++s)
                        if (present[s] && (pos[s] < 0 || pos[s] > n - 1))
                            inside = false;
                    // A potential electrode on a current electrode is no measurement.
                    bool distinct = true;
                    for (int s : {SA, SB})
                        for (int r : {SM, SN})
                            if (present[s] && present[r] && pos[s] == pos[r])
                                distinct = false;
                    if (inside && distinct && !(poleA && isExt(pos[SA]))) {
                        // Absent electrodes are written as -1. The level and cell indices let
                        // DrawScheme mark the points of the selected cell.
                        m_generated.push_back(Quadruple{present[SA] ? pos[SA] : -1, present[SB] ? pos[SB] : -1,
                                                        present[SM] ? pos[SM] : -1, present[SN] ? pos[SN] : -1,
                                                        static_cast<double>(li), static_cast<double>(ci)});
                        ++cell.count;
                    }
                    for (int s = 0; s < 4; ++s)
                        if (present[s])
                            pos[s] += dir * step;
                }
            };
            const double last = n - 1;
            // Types 3 and above run forward only. For types 0 to 2, subtype 0 runs forward,
            // subtype 1 runs in reverse, and subtype 2 runs both.
            const bool forward = type >= 3 || subtype == 0 || subtype == 2;
            const bool reverse = type <= 2 && (subtype == 1 || subtype == 2);
            constexpr std::array<bool, 4> poleDipole{true, false, true, true};
            constexpr std::array<bool, 4> all{true, true, true, true};
            switch (type) {
            case 0:
                // The level is AM/2, so M starts at 2L; the reverse block mirrors the positions
                // from the last electrode and moves left.
                if (forward)
                    block({0, 0, 2 * L, 0}, {true, false, true, false}, +1);
                if (reverse)
                    block({last, 0, last - 2 * L, 0}, {true, false, true, false}, -1);
                break;
            case 1:
                if (forward)
                    block({0, 0, L - p / 2, L + p / 2}, poleDipole, +1);
                if (reverse)
                    block({last, 0, last - (L - p / 2), last - (L + p / 2)}, poleDipole, -1);
                break;
            case 2:
                // The dipole-dipole level is e + p, which equals M's position, so M starts at L
                // and N at L + p.
                if (forward)
                    block({0, p, L, L + p}, all, +1);
                if (reverse)
                    block({last, last - p, last - L, last - p - L}, all, -1);
                break;
            case 3:
                // The Wenner level is 3e/2, so e = 2L/3 and the electrodes sit at multiples of
                // 2L/3.
                if (subtype == 1)
                    block({0, 2 * L / 3, 4 * L / 3, 2 * L}, all, +1);
                else if (subtype == 2)
                    block({0, 4 * L / 3, 2 * L / 3, 2 * L}, all, +1);
                else
                    block({0, 2 * L, 2 * L / 3, 4 * L / 3}, all, +1);
                break;
            case 4:
                // The level is AB/2, so B is at 2L with the dipole centred at L.
                block({0, 2 * L, L - p / 2, L + p / 2}, all, +1);
                break;
            case 5: {
                const double B = 10 * p;
                // Example: p = 1 and L = 3.5 put M, N at 3, 4 here and at 6, 7 in the mirrored
                // block from B. The mirror is skipped when L = 5p, because both blocks would
                // coincide. Subtype 1 adds blocks left of A and right of B.
                block({0, B, L - p / 2, L + p / 2}, all, +1);
                if (std::fabs(5 * p - L) >= LevelTolerance)
                    block({0, B, B - L - p / 2, B - L + p / 2}, all, +1);
                if (subtype == 1) {
                    block({0, B, -L - p / 2, -L + p / 2}, all, +1);
                    block({0, B, B + L - p / 2, B + L + p / 2}, all, +1);
                }
                break;
            }
            default:
                break;
            }
        }
    }
}

std::string ArrayGenerator::stepCellText(int level, int cell, bool compactK) const
{
    // at() throws std::out_of_range for a level or cell index outside the table.
    const cellrec& c = m_levels.at(static_cast<size_t>(level)).cells.at(static_cast<size_t>(cell));
    const std::string k = compactK ? CompactNumber(c.geometricFactor, 0, true) : generalNumber2(c.geometricFactor);
    return std::to_string(c.step) + " [" + k + "]";
}

bool ArrayGenerator::voltageOutsideLimits(const cellrec& cell) const
{
    return !VoltageWithinLimits(cell.syntheticVoltage, m_inputs.minVoltage, m_inputs.maxVoltage);
}

// There is one header row plus one row per level. The columns are the row number and the level,
// then a checkbox column and a text column for each size.
GeneratorGrid ArrayGenerator::FillGrid(int type) const
{
    GeneratorGrid g;
    const int cellCount = static_cast<int>(m_sizes.size());
    g.rows = static_cast<int>(m_levels.size()) + 1;
    g.columns = 2 + 2 * cellCount;
    g.cells.assign(static_cast<size_t>(g.rows * g.columns), GridCell{});
    auto at = [&](int r, int c) -> GridCell& { return g.cells[static_cast<size_t>(r * g.columns + c)]; };

    for (int c = 0; c < g.columns; ++c)
        at(0, c).centred = true;
    at(0, 0).text = "#";
    at(0, 1).text = std::string(levelColumnHeader(type));
    for (int c = 0; c < cellCount; ++c) {
        std::string head;
        if (type == 0)
            head = "M";
        else if (type == 3)
            head = "1 x a";
        else
            head = CompactNumber(std::round(m_sizes[static_cast<size_t>(c)]), 0, false) + " x a";
        at(0, 2 + 2 * c).text = head;
        at(0, 3 + 2 * c).text = "step [K]";
    }

    for (int r = 1; r < g.rows; ++r) {
        const alevel& level = m_levels[static_cast<size_t>(r - 1)];
        at(r, 0).text = std::to_string(r);
        at(r, 0).centred = true;
        // The level is shown times the spacing, turning position units into distance.
        at(r, 1).text = CompactNumber(level.levelValue * m_spacing, 1, true);
        at(r, 1).centred = true;
        for (int c = 0; c < cellCount; ++c) {
            const cellrec& cell = level.cells[static_cast<size_t>(c)];
            const spstr& shade = m_shading[static_cast<size_t>(c)];
            const int k = static_cast<int>(shade.shades.size());
            Rgb background = White;
            // The shades cycle row by row from the column's first present level, and rows above it
            // stay white. Example: k = 2 and firstLevel 3 give shades 0, 1, 0 on rows 3, 4, 5.
            if (k > 0 && r - 1 >= shade.firstLevel)
                background = shade.shades[static_cast<size_t>((r - 1 - shade.firstLevel) % k)];
            GridCell& box = at(r, 2 + 2 * c);
            GridCell& text = at(r, 3 + 2 * c);
            box.background = text.background = background;
            if (!cell.present)
                continue;
            box.hasCheckBox = true;
            box.checked = cell.checked;
            text.text = stepCellText(r - 1, c, false);
            text.editable = true;
            // The text turns red when the cell's synthetic voltage falls outside the minimum and
            // maximum limits.
            text.red = voltageOutsideLimits(cell);
        }
    }
    return g;
}

Scheme ArrayGenerator::DrawScheme(int type, int subtype) const
{
    (void)subtype;
    Scheme s;
    const double a = m_spacing;
    // A cableShift of at least 1 draws a second copy of every point, shifted by cableShift x a.
    const int positions = m_inputs.cableShift >= 1 ? 2 : 1;
    s.points.reserve(m_generated.size() * static_cast<size_t>(positions));
    for (int position = 0; position < positions; ++position) {
        const double shift = position == 1 ? m_inputs.cableShift * a : 0.0;
        for (size_t i = 0; i < m_generated.size(); ++i) {
            const Quadruple& q = m_generated[i];
            double x = 0.0, z = 0.0;
            switch (type) {
            // x and z are computed in position units per type and scaled by the spacing below.
            case 0: x = (q.A + q.M) / 2; z = std::fabs(q.A - q.M) / 2; break;
            case 1: x = (q.M + q.N) / 2; z = std::fabs(q.A - (q.M + q.N) / 2); break;
            case 2: x = (q.A + q.B + q.M + q.N) / 4; z = std::fabs((q.A + q.B) / 2 - (q.M + q.N) / 2); break;
            case 3: {
                // The outer end of a Wenner spread is whichever of N and B lies further right, so
                // x is the spread's centre and z is half its length.
                const double far = std::max(q.N, q.B);
                x = (q.A + far) / 2;
                z = std::fabs(q.A - far) / 2;
                break;
            }
            case 4: x = (q.A + q.B) / 2; z = std::fabs(q.A - q.B) / 2; break;
            case 5: {
                const double mid = (q.M + q.N) / 2;
                x = mid;
                z = std::min(std::fabs(q.B - mid), std::fabs(q.A - mid));
                break;
            }
            default: break;
            }
            SchemePoint p;
            p.x = x * a + shift;
            p.z = z * a;
            p.position = position;
            p.selected = q.levelIndex == m_selectedLevel && q.cellIndex == m_selectedCell;
            if (type == 1 || type == 2 || type == 4) {
                const double mn = std::fabs(q.M - q.N);
                // The marker size is 2 plus the index of |MN| in allowedSizes, and 1 when |MN| is
                // not an allowed size.
                auto it = std::find(allowedSizes.begin(), allowedSizes.end(), static_cast<int>(std::lround(mn)));
                const int index = it == allowedSizes.end() ? -1 : static_cast<int>(it - allowedSizes.begin());
                p.size = 2 + index;
            }
            p.quadruple = static_cast<int>(i);
            s.points.push_back(p);
        }
    }
    // The first count is the generated set and the second is the drawn points, which double when
    // the shifted copy is shown.
    s.status = "Number set datum " + formatCount(generatedCount()) + ", All data number " +
               formatCount(static_cast<long long>(s.points.size()));
    return s;
}

void ArrayGenerator::changeType(int type)
{
    // The order matters: validate the selection, build the table, set the default checks, then
    // generate.
    restoreSelection(type, 0);
    BuildLevels(m_type, m_subtype);
    ApplyDefaultSelection(m_type);
    Generate(m_type, m_subtype);
}

void ArrayGenerator::changeSubtype(int subtype)
{
    restoreSelection(m_type, subtype);
    // The subtype can change K (Wenner) or the levels themselves (gradient beyond
    // the sources). Same table: keep the user's cells and take the new K and
    // voltages; a different table is built anew.
    ArrayGenerator fresh;
    // The fresh generator gets the current electrode count and spacing, so only the subtype
    // differs from this table.
    fresh.m_inputs = m_inputs;
    fresh.m_inputs.electrodeCount = m_electrodeCount;
    fresh.m_inputs.spacing = m_spacing;
    fresh.BuildLevels(m_type, m_subtype);
    // Tables match only when the sizes, the level values and each cell's presence are exactly
    // equal.
    bool sameTable = fresh.m_sizes == m_sizes && fresh.m_levels.size() == m_levels.size();
    for (size_t l = 0; sameTable && l < m_levels.size(); ++l) {
        sameTable = fresh.m_levels[l].levelValue == m_levels[l].levelValue;
        for (size_t c = 0; sameTable && c < m_sizes.size(); ++c)
            sameTable = fresh.m_levels[l].cells[c].present == m_levels[l].cells[c].present;
    }
    if (sameTable) {
        for (size_t l = 0; l < m_levels.size(); ++l)
            for (size_t c = 0; c < m_sizes.size(); ++c) {
                m_levels[l].cells[c].geometricFactor = fresh.m_levels[l].cells[c].geometricFactor;
                m_levels[l].cells[c].syntheticVoltage = fresh.m_levels[l].cells[c].syntheticVoltage;
            }
    } else {
        BuildLevels(m_type, m_subtype);
        ApplyDefaultSelection(m_type);
    }
    Generate(m_type, m_subtype);
}

bool ArrayGenerator::pageShown(GeneratorInputs inputs, bool cableSetEmpty)
{
    // With an empty cable set nothing changes and the result is false.
    if (cableSetEmpty)
        return false;
    // The table is rebuilt only on the first showing or after the electrode count changes;
    // otherwise the user's checks and steps stay.
    const bool rebuild = m_levels.empty() || inputs.electrodeCount != m_electrodeCount;
    setInputs(std::move(inputs));
    if (rebuild) {
        BuildLevels(m_type, m_subtype);
        ApplyDefaultSelection(m_type);
        Generate(m_type, m_subtype);
        return true;
    }
    // Keep the user's cells, but follow a new spacing, current or resistivity.
    if (validSpacing(m_inputs.spacing) && m_inputs.spacing != m_spacing) {
        // K is proportional to the spacing, so scaling by the ratio matches a rebuild. Example:
        // going from a = 5 to a = 10 turns K = 62.8 into 125.7.
        const double ratio = m_inputs.spacing / m_spacing;
        for (alevel& level : m_levels)
            for (cellrec& cell : level.cells)
                if (cell.present)
                    cell.geometricFactor *= ratio;
        m_spacing = m_inputs.spacing;
    }
    computeVoltages();
    Generate(m_type, m_subtype);
    // true means the table was built anew.
    return false;
}

bool ArrayGenerator::setChecked(int level, int cell, bool checked)
{
    // Out-of-range indices and absent cells give false and leave the set unchanged.
    if (level < 0 || level >= static_cast<int>(m_levels.size()) || cell < 0 ||
        cell >= static_cast<int>(m_levels[static_cast<size_t>(level)].cells.size()))
        return false;
    cellrec& c = m_levels[static_cast<size_t>(level)].cells[static_cast<size_t>(cell)];
    if (!c.present)
        return false;
    c.checked = checked;
    Generate(m_type, m_subtype);
    return true;
}

bool ArrayGenerator::editStep(int level, int cell, std::string_view text)
{
    if (level < 0 || level >= static_cast<int>(m_levels.size()) || cell < 0 ||
        cell >= static_cast<int>(m_levels[static_cast<size_t>(level)].cells.size()))
        return false;
    cellrec& c = m_levels[static_cast<size_t>(level)].cells[static_cast<size_t>(cell)];
    const double v = ParseNumber(text);
    // The step must be a whole number between 1 and INT_MAX: "3" passes, "2.5" and "0" fail. An
    // unchanged step returns true without regenerating.
    if (!c.present || isNoValue(v) || !std::isfinite(v) || v != std::floor(v) || v <= 0 || v > INT_MAX)
        return false;
    const int step = static_cast<int>(v);
    if (step != c.step) {
        c.step = step;
        Generate(m_type, m_subtype);
    }
    return true;
}

void ArrayGenerator::selectGridCell(int row, int column)
{
    // This inverts the FillGrid layout: row 1 is level 0 and columns 2 and 3 are cell 0. Columns 0
    // and 1 give cell -1, which matches no point.
    m_selectedLevel = row - 1;
    m_selectedCell = static_cast<int>(std::floor((column - 2) / 2.0));
}

std::string generatorProtocolText(const std::vector<Quadruple>& set)
{
    // Each line holds the rounded A B M N positions, with -1 for an absent electrode.
    std::string out = "#  A   B   M   N\r\n";
    out.reserve(out.size() + set.size() * 16);
    for (const Quadruple& q : set) {
        out += std::to_string(std::llround(q.A)) + ' ' + std::to_string(std::llround(q.B)) + ' ' +
               std::to_string(std::llround(q.M)) + ' ' + std::to_string(std::llround(q.N)) + "\r\n";
    }
    return out;
}

std::string generatorProtocolFileName(std::string_view chosen, std::string_view extension)
{
    std::string name(chosen);
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.find_last_of('.');
    // Only a dot after the last separator is taken as the extension. Example: "d.v/prot.txt" with
    // "dat" becomes "d.v/prot1.dat".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    std::string ext(extension);
    if (!ext.empty() && ext.front() != '.')
        ext.insert(ext.begin(), '.');
    return name + "1" + ext;
}

void saveGeneratorProtocol(const std::string& path, const std::vector<Quadruple>& set)
{
    // The text goes through writeFileAtomically, the same writer saveProject uses.
    writeFileAtomically(path, generatorProtocolText(set));
}

} // namespace tesk
