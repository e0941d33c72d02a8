// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/SoundingExport.h"

#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayFamily.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace tesk {

namespace {

// Every line these writers produce ends in CR LF, including the last line of each file.
const char* const kEol = "\r\n";

// A real as every field of these files carries it: the 23-character form and a blank.
std::string real(double v)
{
    // The trailing blank separates fields, so each line built from reals ends in a blank just
    // before its CR LF.
    return ScientificNumber(v) + ' ';
}

// The electrode of column c: its cable index, -1 when absent, -2 when the
// reference names no electrode of the cable set.
int electrodeOf(const Document& doc, const MeasurementRow& r, int c)
{
    // r.electrode(c) gives -1 for an absent electrode; any other negative value, or an index past
    // the cable set, becomes -2 so callers can tell an electrode left out on purpose from a
    // reference they must reject.
    const int e = r.electrode(c);
    if (e == -1)
        return -1;
    if (e < 0 || e >= static_cast<int>(doc.cableSet.size()))
        return -2;
    return e;
}

// Distinct points of N members: a point is new unless a stored one differs
// by less than 0.01 in the sum of the absolute differences. Stored points are
// indexed by their first member, so a test looks only at the few stored points
// that can be that close instead of at every one.
template <size_t N> class NearPoints {
public:
    using Point = std::array<double, N>;

    // Returns false and stores nothing when p lies near a stored point; otherwise p is stored and
    // true returned. A point whose first member is NaN is always stored but never indexed, so no
    // later point is ever matched against it.
    bool add(const Point& p)
    {
        if (!std::isnan(p[0])) {
            // Any point that close differs by less than 0.01 in its first member.
            const auto last = m_byFirst.upper_bound(p[0] + 0.02);
            for (auto it = m_byFirst.lower_bound(p[0] - 0.02); it != last; ++it)
                if (close(m_points[it->second], p))
                    return false;
            // The index keeps the point's position in m_points, which stays valid because m_points
            // only grows.
            m_byFirst.emplace(p[0], m_points.size());
        }
        m_points.push_back(p);
        return true;
    }
    // Insertion order is kept, so of a group of near points the first one added is the one that
    // remains.
    const std::vector<Point>& points() const { return m_points; }

private:
    // E.g. (1.000, 2.000) and (1.004, 2.004) sum to 0.008 and count as one point, while (1.006,
    // 2.006) sums to 0.012 and is new. A NaN member makes the sum NaN, which never compares less,
    // so such points are never merged.
    static bool close(const Point& a, const Point& b)
    {
        double sum = 0.0;
        for (size_t k = 0; k < N; ++k)
            sum += std::fabs(a[k] - b[k]);
        return sum < 0.01;
    }
    std::vector<Point> m_points;
    std::multimap<double, size_t> m_byFirst;
};

// The family column holds a real: it is rounded to the nearest integer and compared with the
// enum's value; non-finite entries (rows without a family) are skipped.
bool familyPresent(const Document& doc, ArrayFamily family)
{
    for (const MeasurementRow& r : doc.measurements) {
        const double f = r[col::Family];
        if (std::isfinite(f) && std::lround(f) == static_cast<long>(family))
            return true;
    }
    return false;
}

// The mean of two readings of one point; a reading without a value leaves the other.
double meanKeepingValue(double old, double add)
{
    if (isNoValue(old))
        return add;
    if (isNoValue(add))
        return old;
    return (old + add) / 2.0;
}

// The geometric mean, used for resistivities: 10 and 40 give exp((ln 10 + ln 40) / 2) = 20.
// Missing values are handled as in meanKeepingValue.
double geometricMeanKeepingValue(double old, double add)
{
    if (isNoValue(old))
        return add;
    if (isNoValue(add))
        return old;
    return std::exp((std::log(old) + std::log(add)) / 2.0);
}

// What a row gives its sounding: the sounding point and the point on its curve.
struct RowPoint {
    double position = 0.0;
    double spacing = 0.0, mnLength = 0.0, abLength = 0.0;
    double altitude = 0.0;
};

// The row's point on the options' page, or nothing when the page does not take the row.
std::optional<RowPoint> rowPoint(const Document& doc, const MeasurementRow& r, const SoundingOptions& o)
{
    const int a = electrodeOf(doc, r, col::A), b = electrodeOf(doc, r, col::B);
    const int m = electrodeOf(doc, r, col::M), n = electrodeOf(doc, r, col::N);
    if (a == -2 || b == -2 || m == -2 || n == -2)
        return std::nullopt;
    auto x = [&](int e) { return doc.cableSet[static_cast<size_t>(e)].x; };
    RowPoint p;
    switch (o.page) {
    case SoundingPage::Symmetric: {
        // All four electrodes are needed, and the AB and MN centres must be exactly equal. E.g.
        // A=0, B=20, M=8, N=12: both centres are 10, spacing AB/2 = 10, MN = 4. With swapAbMn the
        // spacing becomes MN/2 = 2 and the MN length becomes AB = 20.
        if (a < 0 || b < 0 || m < 0 || n < 0 || (x(a) + x(b)) / 2.0 != (x(m) + x(n)) / 2.0)
            return std::nullopt;
        p.position = (x(m) + x(n)) / 2.0;
        const double ab = std::fabs(x(b) - x(a)), mn = std::fabs(x(n) - x(m));
        p.spacing = o.swapAbMn ? mn / 2.0 : ab / 2.0;
        p.mnLength = o.swapAbMn ? ab : mn;
        return p;
    }
    case SoundingPage::PoleDipole: {
        // Exactly one current electrode is allowed: the comparison rejects rows with both A and B
        // and rows with neither. M and N must both be present.
        if ((a < 0) == (b < 0) || m < 0 || n < 0)
            return std::nullopt;
        const int s = a >= 0 ? a : b;
        p.position = (x(m) + x(n)) / 2.0;
        // With forward and reverse kept apart, a receiver left of the source shifts its sounding
        // point by 0.1. collectSoundings groups by exact position, so the two directions at one MN
        // centre become separate soundings.
        if (o.forwardAndReverse && x(m) < x(s))
            p.position -= 0.1;
        // The mean distance of M and N from the source: source at 0, M at 10 and N at 12 give (10
        // + 12) / 2 = 11 with an MN length of 2.
        p.spacing = (std::fabs(x(m) - x(s)) + std::fabs(x(n) - x(s))) / 2.0;
        p.mnLength = std::fabs(x(n) - x(m));
        // The mean elevation of M and N; collectSoundings keeps it only when transforming to
        // symmetric.
        p.altitude = (doc.cableSet[static_cast<size_t>(m)].elev + doc.cableSet[static_cast<size_t>(n)].elev) / 2.0;
        return p;
    }
    case SoundingPage::DipoleDipole: {
        if (a < 0 || b < 0 || m < 0 || n < 0)
            return std::nullopt;
        // MN must lie wholly to one side of AB, so overlapping or nested dipoles are rejected.
        // When an AB length is chosen, only rows with exactly that length are taken.
        const bool apart = std::min(x(m), x(n)) > std::max(x(a), x(b)) || std::max(x(m), x(n)) < std::min(x(a), x(b));
        if (!apart || (o.abLength && std::fabs(x(b) - x(a)) != *o.abLength))
            return std::nullopt;
        p.position = o.point == SoundingPoint::AbMnCentre ? (x(a) + x(b) + x(m) + x(n)) / 4.0 : (x(a) + x(b)) / 2.0;
        // Readings whose M lies left of the electrode with the smaller cable index of A and B are
        // shifted by 0.01, so they form a sounding of their own.
        if (o.separateDirections && x(m) < x(std::min(a, b)))
            p.position -= 0.01;
        // Half the distance between the AB and MN centres: A=0, B=10 (centre 5) and M=25, N=35
        // (centre 30) give 12.5.
        p.spacing = std::fabs((x(a) + x(b)) / 2.0 - (x(m) + x(n)) / 2.0) / 2.0;
        p.mnLength = std::fabs(x(n) - x(m));
        p.abLength = std::fabs(x(b) - x(a));
        return p;
    }
    case SoundingPage::PolePole: {
        // The bools add up to the count of present electrodes, so exactly one of A, B and exactly
        // one of M, N must be present.
        if ((a >= 0) + (b >= 0) != 1 || (m >= 0) + (n >= 0) != 1)
            return std::nullopt;
        const int s = a >= 0 ? a : b, rcv = m >= 0 ? m : n;
        // The point lies midway between source and receiver, and the spacing is their full
        // distance. mnLength is fixed at 1, so every pole-pole point has the same MN length.
        p.position = (x(s) + x(rcv)) / 2.0;
        p.spacing = std::fabs(x(rcv) - x(s));
        p.mnLength = 1.0;
        return p;
    }
    }
    // Reached only for a page value outside the four cases above.
    return std::nullopt;
}

// Soundings sorted by position as repeated exchanges of neighbours leave them:
// equal positions keep their order, and a position that compares with nothing
// (NaN) never moves, so the runs between such positions sort on their own.
void sortByPosition(std::vector<sound>& sndgs)
{
    auto byPosition = [](const sound& l, const sound& r) { return l.position < r.position; };
    auto begin = sndgs.begin();
    while (begin != sndgs.end()) {
        // Each NaN position ends a run: the run before it is sorted, and the NaN element keeps its
        // index.
        auto end = std::find_if(begin, sndgs.end(), [](const sound& s) { return std::isnan(s.position); });
        std::stable_sort(begin, end, byPosition);
        // The scan restarts just past the NaN, or stops at the end of the vector.
        begin = end == sndgs.end() ? end : end + 1;
    }
}

// Less-than on one member with NaN after every number, so the sort stays well defined.
bool lessWithNanLast(double l, double r)
{
    // NaN is never less, and every number is less than NaN. Two NaNs are each not less than the
    // other, so they count as equivalent.
    if (std::isnan(l))
        return false;
    return std::isnan(r) || l < r;
}

// Puts each point of every sounding on the first common point that lies within
// 1e-5 in all three members; common points are searched by spacing.
void alignOnCommonPoints(SoundingSet& set)
{
    constexpr double within = 1e-5;
    std::multimap<double, size_t> bySpacing;
    for (size_t j = 0; j < set.commonPoints.size(); ++j)
        if (!std::isnan(set.commonPoints[j].spacing))
            bySpacing.emplace(set.commonPoints[j].spacing, j);
    auto near = [](double a, double b) { return std::fabs(a - b) <= within; };
    for (sound& s : set.sndgs) {
        // Each aligned vector has one slot per common point, and a slot stays NoValue when the
        // sounding has no reading there.
        s.alignedValues.assign(set.commonPoints.size(), NoValue);
        s.alignedEtas.assign(set.commonPoints.size(), NoValue);
        for (size_t i = 0; i < s.spacings.size(); ++i) {
            const double sp = s.spacings[i], mn = s.mnLengths[i], ab = s.abLengths[i];
            if (std::isnan(sp))
                continue;
            // One past the last index means no common point has matched yet.
            size_t best = set.commonPoints.size();
            const auto last = bySpacing.upper_bound(sp + 2 * within);
            for (auto it = bySpacing.lower_bound(sp - 2 * within); it != last; ++it) {
                const CommonPoint& c = set.commonPoints[it->second];
                // Among all matches the smallest index wins, that is the first matching common
                // point in the sorted order.
                if (it->second < best && near(c.spacing, sp) && near(c.mnLength, mn) && near(c.abLength, ab))
                    best = it->second;
            }
            // Two readings of one sounding that fall on the same common point leave the later
            // one's value.
            if (best < set.commonPoints.size()) {
                s.alignedValues[best] = s.values[i];
                s.alignedEtas[best] = s.etas[i];
            }
        }
    }
}

// Builds one line: the prefix, then the chosen member of every common point as a real. The
// captureless lambdas passed in convert to the function pointer.
std::string realLine(const std::string& prefix, const std::vector<CommonPoint>& points,
                     double (*member)(const CommonPoint&))
{
    std::string line = prefix;
    for (const CommonPoint& c : points)
        line += real(member(c));
    return line + kEol;
}

// Builds one line: the prefix, then every value in CompactNumber form, each followed by a blank.
std::string compactLine(const std::string& prefix, const std::vector<double>& values)
{
    std::string line = prefix;
    for (double v : values)
        line += CompactNumber(v, 2, true) + ' ';
    return line + kEol;
}

// The options the window opens with: its first page, "Transform to symmetric"
// as it is enabled, every other control at its default.
} // namespace

std::string exportIp2(const Document& doc)
{
    // At most IpWindowCount windows are written, however many the document lists.
    const int windows = std::min(static_cast<int>(doc.ipWindows.size()), col::IpWindowCount);
    std::string out = "times ";
    for (int k = 0; k < windows; ++k)
        out += real(doc.ipWindows[static_cast<size_t>(k)].centre);
    out += kEol;
    out += "C1  C2  P1  P2  res weight eta_a ";
    for (int k = 1; k <= windows; ++k)
        out += "wm" + std::to_string(k) + ' ';
    out += kEol;
    // Each measurement row gives one line, in document order.
    for (const MeasurementRow& r : doc.measurements) {
        for (int c : {col::A, col::B, col::M, col::N}) {
            // An absent electrode and one naming nothing in the cable set are both written as "*
            // ".
            const int e = electrodeOf(doc, r, c);
            out += e >= 0 ? real(doc.cableSet[static_cast<size_t>(e)].x) : std::string("* ");
        }
        out += real(r[col::ObservedUI]);
        // A row without a weight is written with weight 1.
        out += hasValue(r[col::Weight]) ? real(r[col::Weight]) : std::string("1 ");
        out += real(r[col::Chargeability]);
        for (int k = 1; k <= windows; ++k) {
            const double w = r[col::ipWindow(k)];
            // Window values are scaled by U/I: window 5 and U/I 2 give 0.1. A row without
            // chargeability writes "* " for every window.
            out += hasValue(r[col::Chargeability]) && hasValue(w) ? real(w * r[col::ObservedUI] / 100.0)
                                                                  : std::string("* ");
        }
        out += kEol;
    }

    // The distinct (x, elevation) pairs, merged within 0.01 in summed difference and kept in
    // cable-set order.
    NearPoints<2> relief;
    for (const elecrec& e : doc.cableSet)
        relief.add({e.x, e.elev});
    const auto& pairs = relief.points();
    // The relief counts as sloping only with at least two distinct pairs and an elevation
    // differing from the first one's; a flat line writes no topography block.
    const bool sloping = pairs.size() >= 2 &&
                         std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p[1] != pairs[0][1]; });
    if (sloping) {
        // The document's own topography header is used unless it is empty or "n", in which case
        // "topo^" is written.
        out += (doc.topoHeader.empty() || doc.topoHeader == "n" ? std::string("topo^") : doc.topoHeader) + kEol;
        for (const auto& p : pairs)
            out += real(p[0]) + real(p[1]) + kEol;
    }
    return out;
}

Format ip2Format()
{
    Format f;
    f.name = "ip2";
    f.longName = "TeskIP2D files";
    f.extensions = {".ip2"};
    f.dialogNameRu = "Файлы TeskIP2D";
    // The writer ignores the write options and the path.
    f.write = [](const Document& doc, const WriteOptions&, std::string_view) { return exportIp2(doc); };
    return f;
}

SoundingOptions soundingWindowDefaults(const Document& doc)
{
    const SoundingExportWindow window = openSoundingExport(doc);
    SoundingOptions o;
    o.page = window.firstPage;
    o.transformToSymmetric = window.transformEnabled;
    return o;
}

SoundingExportWindow openSoundingExport(const Document& doc)
{
    SoundingExportWindow w;
    // The box is enabled only when rows of both AMN and MNA exist.
    const bool amn = familyPresent(doc, ArrayFamily::AMN), mna = familyPresent(doc, ArrayFamily::MNA);
    w.transformEnabled = amn && mna;
    // The order of the tests sets the precedence: pole-dipole before dipole-dipole, then
    // pole-pole, then symmetric.
    if (amn || mna)
        w.firstPage = SoundingPage::PoleDipole;
    else if (familyPresent(doc, ArrayFamily::ABMN) || familyPresent(doc, ArrayFamily::MNAB))
        w.firstPage = SoundingPage::DipoleDipole;
    else if (familyPresent(doc, ArrayFamily::AM) || familyPresent(doc, ArrayFamily::MA))
        w.firstPage = SoundingPage::PolePole;
    else
        w.firstPage = SoundingPage::Symmetric;
    return w;
}

std::vector<double> abLengths(const Document& doc)
{
    std::vector<double> lengths;
    for (const MeasurementRow& r : doc.measurements) {
        const int a = electrodeOf(doc, r, col::A), b = electrodeOf(doc, r, col::B);
        // Only rows whose four electrodes all name cable-set entries give an AB length.
        if (a < 0 || b < 0 || electrodeOf(doc, r, col::M) < 0 || electrodeOf(doc, r, col::N) < 0)
            continue;
        const double ab = std::fabs(doc.cableSet[static_cast<size_t>(b)].x - doc.cableSet[static_cast<size_t>(a)].x);
        // The distinct lengths are few: a plain search over them is enough.
        const bool known = std::any_of(lengths.begin(), lengths.end(), [ab](double v) {
            // The relative difference must stay under 1%: 100 and 100.5 differ by 0.5/100.5 ≈
            // 0.005 and merge, and the first length seen is kept. The 1e-12 floor keeps two zero
            // lengths from dividing by zero.
            return std::fabs(v - ab) / std::max({std::fabs(ab), std::fabs(v), 1e-12}) < 0.01;
        });
        if (!known)
            lengths.push_back(ab);
    }
    // The list is sorted ascending, with NaN lengths last.
    std::sort(lengths.begin(), lengths.end(), lessWithNanLast);
    return lengths;
}

std::vector<std::string> fillAbLengths(const Document& doc)
{
    std::vector<std::string> items;
    for (double ab : abLengths(doc))
        items.push_back(CompactNumber(ab, 0, true));
    // "ALL" is always the last item, even when no length was found.
    items.push_back("ALL");
    return items;
}

SoundingSet collectSoundings(const Document& doc, const SoundingOptions& options)
{
    SoundingSet set;
    auto& sndgs = set.sndgs;
    // Transforming to symmetric applies only on the pole-dipole page.
    const bool transform = options.page == SoundingPage::PoleDipole && options.transformToSymmetric;
    // In the bottom system the transform writes U/I rather than apparent resistivity.
    const int valueColumn = transform && options.bottomSystem ? col::ObservedUI : col::AppRes;
    // Exact matches of a sounding by position and of a point by (s, m, a); NaN
    // equals nothing, so it is never looked up nor stored.
    std::map<double, size_t> byPosition;
    std::vector<std::map<std::tuple<double, double, double>, size_t>> pointsOf;

    for (const MeasurementRow& r : doc.measurements) {
        const std::optional<RowPoint> p = rowPoint(doc, r, options);
        if (!p)
            continue;
        // By default the row starts a new sounding at the next index.
        size_t si = sndgs.size();
        const bool comparablePosition = !std::isnan(p->position);
        // A NaN position is never looked up, so each such row starts a sounding of its own.
        const auto it = comparablePosition ? byPosition.find(p->position) : byPosition.end();
        if (it != byPosition.end()) {
            si = it->second;
        } else {
            sound fresh;
            fresh.position = p->position;
            if (transform)
                fresh.altitude = p->altitude;
            sndgs.push_back(std::move(fresh));
            // pointsOf runs parallel to sndgs; each sounding has its own point map.
            pointsOf.emplace_back();
            if (comparablePosition)
                byPosition.emplace(p->position, si);
        }
        sound& s = sndgs[si];
        const double value = r[valueColumn], eta = r[col::Chargeability];
        const std::tuple<double, double, double> key{p->spacing, p->mnLength, p->abLength};
        const bool comparable = !std::isnan(p->spacing) && !std::isnan(p->mnLength) && !std::isnan(p->abLength);
        // A point with any NaN member is never looked up, so it is always appended.
        auto found = comparable ? pointsOf[si].find(key) : pointsOf[si].end();
        if (found == pointsOf[si].end()) {
            if (comparable)
                pointsOf[si].emplace(key, s.spacings.size());
            s.spacings.push_back(p->spacing);
            s.mnLengths.push_back(p->mnLength);
            // AB lengths are gathered only on the dipole-dipole page; the other pages get them
            // from the MN lengths after sorting.
            if (options.page == SoundingPage::DipoleDipole)
                s.abLengths.push_back(p->abLength);
            s.values.push_back(value);
            s.etas.push_back(eta);
            // Readings per point are counted only when transforming; the counts drive the
            // one-sided check below.
            if (transform)
                s.counts.push_back(1.0);
            continue;
        }
        const size_t i = found->second;
        switch (options.page) {
        case SoundingPage::Symmetric:
        case SoundingPage::PolePole:
            break; // the first reading of a point stands
        case SoundingPage::PoleDipole:
            if (transform) {
                s.values[i] = meanKeepingValue(s.values[i], value);
                // The transform's chargeability averages only when both readings have one;
                // otherwise the point loses it. The value still keeps whichever reading has one.
                s.etas[i] = hasValue(s.etas[i]) && hasValue(eta) ? (s.etas[i] + eta) / 2.0 : NoValue;
                s.counts[i] += 1.0;
            } else {
                s.values[i] = geometricMeanKeepingValue(s.values[i], value);
                s.etas[i] = meanKeepingValue(s.etas[i], eta);
            }
            break;
        case SoundingPage::DipoleDipole:
            s.values[i] = geometricMeanKeepingValue(s.values[i], value);
            s.etas[i] = meanKeepingValue(s.etas[i], eta);
            break;
        }
    }

    // A transformed point seen from one side only is no symmetric reading.
    if (transform && !options.forwardAndReverse)
        for (sound& s : sndgs)
            for (size_t i = 0; i < s.counts.size(); ++i)
                if (s.counts[i] == 1.0) {
                    // Only the values are cleared; the point keeps its place, so it still becomes
                    // a common point.
                    s.values[i] = NoValue;
                    s.etas[i] = NoValue;
                }

    // Sorting waits until merging is over, because byPosition holds indices into sndgs.
    sortByPosition(sndgs);
    // Off the dipole-dipole page abLengths stays empty and is filled with the MN lengths, so the
    // third member of every point repeats its MN length.
    for (sound& s : sndgs)
        if (s.abLengths.size() != s.mnLengths.size())
            s.abLengths = s.mnLengths;

    // The common points are the union of all soundings' points, with near points merged by
    // NearPoints' 0.01 rule.
    NearPoints<3> distinct;
    for (const sound& s : sndgs)
        for (size_t i = 0; i < s.spacings.size(); ++i)
            distinct.add({s.spacings[i], s.mnLengths[i], s.abLengths[i]});
    for (const auto& t : distinct.points())
        set.commonPoints.push_back({t[0], t[1], t[2]});
    // The order is by MN length, then by spacing, with NaN last. The sort is stable, so ties keep
    // the order in which they were first met.
    std::stable_sort(set.commonPoints.begin(), set.commonPoints.end(), [](const CommonPoint& l, const CommonPoint& r) {
        if (lessWithNanLast(l.mnLength, r.mnLength))
            return true;
        if (lessWithNanLast(r.mnLength, l.mnLength))
            return false;
        return lessWithNanLast(l.spacing, r.spacing);
    });
    // Alignment comes after sorting, so the aligned slots follow the column order the file is
    // written in.
    alignOnCommonPoints(set);
    return set;
}

bool soundingWritten(const sound& s, int minPoints)
{
    // Counts the aligned slots that hold a value; NoValue slots do not count.
    return std::count_if(s.alignedValues.begin(), s.alignedValues.end(), hasValue) >= minPoints;
}

std::string soundingFileText(const Document& doc, const SoundingSet& set, const SoundingOptions& options)
{
    // Without soundings the text is empty, header included.
    if (set.sndgs.empty())
        return {};
    const auto& cp = set.commonPoints;
    auto spacing = [](const CommonPoint& c) { return c.spacing; };
    std::string out;
    switch (options.page) {
    case SoundingPage::Symmetric:
    case SoundingPage::PoleDipole:
        // Symmetric and pole-dipole share the header: "8 0" and "water 20" in the bottom system,
        // else "0 0". Then come a line of spacings and a line of MN lengths.
        out += options.bottomSystem ? std::string("8 0") + kEol + "water 20" + kEol : std::string("0 0") + kEol;
        out += realLine("", cp, spacing);
        out += realLine("", cp, [](const CommonPoint& c) { return c.mnLength; });
        break;
    case SoundingPage::DipoleDipole:
        out += std::string("0 5 ") + kEol;
        out += realLine("", cp, spacing);
        // Electrode positions of each point relative to its sounding point.
        out += realLine("ax ", cp, [](const CommonPoint& c) { return -c.spacing - c.abLength / 2.0; });
        out += realLine("bx ", cp, [](const CommonPoint& c) { return c.abLength / 2.0 - c.spacing; });
        out += realLine("mx ", cp, [](const CommonPoint& c) { return c.spacing - c.mnLength / 2.0; });
        out += realLine("nx ", cp, [](const CommonPoint& c) { return c.spacing + c.mnLength / 2.0; });
        break;
    case SoundingPage::PolePole:
        // Pole-pole writes its header and the spacings only.
        out += std::string("0 2 ") + kEol;
        out += realLine("", cp, spacing);
        break;
    }
    // When any row of the document has a chargeability, every written sounding gets an eta_a line,
    // even one without values.
    const bool withEtas = anyValue(doc, col::Chargeability);
    for (size_t i = 0; i < set.sndgs.size(); ++i) {
        const sound& s = set.sndgs[i];
        // Skipped soundings keep their numbers: the numbering may have gaps.
        if (!soundingWritten(s, options.minPoints))
            continue;
        out += std::string("{") + kEol;
        // The number is the sounding's 1-based place in the position-sorted set.
        out += std::to_string(i + 1) + kEol;
        // The sounding point and its altitude; the altitude is 0 unless the pole-dipole transform
        // set it.
        out += real(s.position) + real(s.altitude) + kEol;
        out += compactLine("ro_a ", s.alignedValues);
        if (withEtas)
            out += compactLine("eta_a ", s.alignedEtas);
        out += std::string("}") + kEol;
    }
    return out;
}

std::string exportSoundings(const Document& doc, const SoundingOptions& options)
{
    return soundingFileText(doc, collectSoundings(doc, options), options);
}

std::string soundingFilePath(const std::string& chosen)
{
    // A name that extensionOf reports as ending in ".tlf" is kept; any other gets ".tlf" appended.
    return extensionOf(chosen) == ".tlf" ? chosen : chosen + ".tlf";
}

Format soundingFormat()
{
    Format f;
    f.name = "tlf";
    f.longName = "TeskIP1d files";
    f.extensions = {".tlf"};
    f.dialogNameRu = "Файлы TeskIP1d";
    f.targetPath = [](const Document&, const std::string& chosen) { return soundingFilePath(chosen); };
    f.write = [](const Document& doc, const WriteOptions& options, std::string_view) {
        // A monostate means no sounding options were supplied, so the window's opening state is
        // used.
        const SoundingOptions o = std::holds_alternative<std::monostate>(options.format)
                                      ? soundingWindowDefaults(doc)
                                      : optionsOf<SoundingOptions>(options);
        const SoundingSet set = collectSoundings(doc, o);
        // Thrown before anything is written: a data set without soundings leaves no file.
        if (set.sndgs.empty())
            throw FormatError("", "the data hold no sounding of the export's array type");
        return soundingFileText(doc, set, o);
    };
    return f;
}

} // namespace tesk
