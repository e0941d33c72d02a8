// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/quality/ShiftReduction.h"

#include "core/model/Placement.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

namespace tesk {

namespace {

// ReduceShifts runs this many Gauss-Newton steps. Each step keeps the best of the damped trials
// below.
constexpr int OuterIterations = 11;
// Trial j uses lambda = 10^(-4 + j/2), so the 11 trials go from 1e-4 (j = 0) through about 3.2e-4
// and 1e-3, up to 10 (j = 10).
constexpr int DampingTrials = 11;
// In each step, an eigen-direction is left out when its damped eigenvalue, in magnitude, is below
// this fraction of the largest one.
constexpr double SvdCutoff = 1e-7;
// Every trial factor is clamped to [FactorMin, FactorMax], and the start value 1 lies inside, so
// fitted factors never leave this range.
constexpr double FactorMin = 0.7;
constexpr double FactorMax = 5.0;
// Link values below this are raised to it before the logarithm, so a zero difference of two U/I
// gives ln 1e-7 instead of minus infinity.
constexpr double ValueFloor = 1e-7;
// This is where the best misfit of a step starts. A trial must fall below it to be kept; if none
// does, the factors stay as they were.
constexpr double NoTrial = 1e10;

// What the link rules read from a row.
struct RowView {
    // Electrode indices as the row gives them: -1 means absent, and -2 keeps the row out of every
    // link.
    int a, b, m, n;
    double ui, k;
    bool usable; ///< has an observed U/I and only valid electrode references
    // For a pole row (one source is -1) this is the present source. For a row with two sources it
    // is the larger index.
    int pole() const { return std::max(a, b); }
    bool poleSource() const { return std::min(a, b) == -1; }
};

std::vector<RowView> viewRows(const Document& doc)
{
    std::vector<RowView> rows;
    rows.reserve(doc.measurements.size());
    for (const MeasurementRow& r : doc.measurements) {
        RowView v{r.electrode(col::A),
                  r.electrode(col::B),
                  r.electrode(col::M),
                  r.electrode(col::N),
                  r[col::ObservedUI],
                  r[col::K],
                  false};
        v.usable = hasValue(v.ui) && v.a != -2 && v.b != -2 && v.m != -2 && v.n != -2;
        rows.push_back(v);
    }
    return rows;
}

// An unordered electrode pair as one key.
std::uint64_t pairKey(int a, int b)
{
    // Swapping first gives (3, 7) and (7, 3) one key, with the smaller index in the high 32 bits.
    if (a > b)
        std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

std::uint64_t electrodeKey(int e)
{
    return static_cast<std::uint32_t>(e);
}

// Exact comparison as a key: -0 equals 0, so both get the bits of 0.
std::uint64_t factorKey(double k)
{
    return std::bit_cast<std::uint64_t>(k == 0.0 ? 0.0 : k);
}

// Rows under a two-part key; sorted, the rows of one key follow each other in row order.
struct Keyed {
    std::uint64_t a, b;
    int row;
    // Ordering by key and then by row puts the rows of each key in one run, in row order, which
    // after() finds by binary search.
    bool operator<(const Keyed& o) const { return a != o.a ? a < o.a : b != o.b ? b < o.b : row < o.row; }
};

class RowIndex {
public:
    // add() only appends; sort() must run before after() or firstAfter(), whose binary searches
    // need sorted items.
    void add(std::uint64_t a, std::uint64_t b, int row) { m_items.push_back({a, b, row}); }
    void sort() { std::sort(m_items.begin(), m_items.end()); }
    /// The rows under (a, b) after row i, in row order.
    std::pair<const Keyed*, const Keyed*> after(std::uint64_t a, std::uint64_t b, int i) const
    {
        // Searching from row i + 1 up to the largest int bounds exactly the rows of key (a, b)
        // that come after row i. The range is empty when there are none.
        auto from = std::lower_bound(m_items.begin(), m_items.end(), Keyed{a, b, i + 1});
        auto to = std::upper_bound(from, m_items.end(), Keyed{a, b, std::numeric_limits<int>::max()});
        return {m_items.data() + (from - m_items.begin()), m_items.data() + (to - m_items.begin())};
    }
    /// First row under (a, b) after row i; -1 when none.
    int firstAfter(std::uint64_t a, std::uint64_t b, int i) const
    {
        auto [from, to] = after(a, b, i);
        return from != to ? from->row : -1;
    }

private:
    std::vector<Keyed> m_items;
};

// The magnitude: U/I carries the sign of K, and a mirror pair has K and -K.
LinkEntry entryOf(const RowView& r, int sign)
{
    return {r.a, r.b, r.m, r.n, std::fabs(r.ui), sign};
}

// A receiver pair and a pole as one hash key.
struct PairAndPole {
    std::uint64_t pair;
    int pole;
    bool operator==(const PairAndPole&) const = default;
};
struct PairAndPoleHash {
    size_t operator()(const PairAndPole& k) const
    {
        return std::hash<std::uint64_t>{}(k.pair * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.pole));
    }
};

// Partners are pole rows too: the entries carry only the poles as sources, and a quartet with a
// dipole row is no reciprocal pair, so it would pull clean data apart.
void reciprocalQuartets(const std::vector<RowView>& rows, std::vector<ShiftLink>& links)
{
    // Indexes the usable pole rows by their receiver pair; the second key part is unused (0).
    RowIndex byReceiver;
    // The last row of each receiver pair and pole: the one taken when several qualify.
    std::unordered_map<PairAndPole, int, PairAndPoleHash> lastRow;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const RowView& r = rows[static_cast<size_t>(i)];
        if (!r.usable || !r.poleSource())
            continue;
        byReceiver.add(pairKey(r.m, r.n), 0, i);
        // Later rows overwrite earlier ones, so the map ends with the last row of each (receiver
        // pair, pole).
        lastRow[{pairKey(r.m, r.n), r.pole()}] = i;
    }
    byReceiver.sort();
    auto lastAfter = [&](std::uint64_t pair, int pole, int i) {
        auto it = lastRow.find({pair, pole});
        // Only that last row counts, and only when it lies after row i.
        return it != lastRow.end() && it->second > i ? it->second : -1;
    };
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const RowView& ri = rows[static_cast<size_t>(i)];
        if (!ri.usable || !ri.poleSource())
            continue;
        // The candidate partners J are later pole rows with the same receiver pair, tried in row
        // order.
        auto [from, to] = byReceiver.after(pairKey(ri.m, ri.n), 0, i);
        for (const Keyed* p = from; p != to; ++p) {
            const RowView& rj = rows[static_cast<size_t>(p->row)];
            const std::uint64_t poles = pairKey(ri.pole(), rj.pole());
            const int kN = lastAfter(poles, ri.n, i);
            const int kM = lastAfter(poles, ri.m, i);
            if (kN < 0 || kM < 0)
                continue;
            const RowView& rN = rows[static_cast<size_t>(kN)];
            const RowView& rM = rows[static_cast<size_t>(kM)];
            ShiftLink link;
            link.kind = 1;
            // The first entry has the two poles as sources and I's receivers, valued |U/I_I -
            // U/I_J|. The second swaps roles: sources n and m, receivers the two poles, valued
            // |U/I_N - U/I_M|.
            link.first = {std::min(ri.pole(), rj.pole()),
                          std::max(ri.pole(), rj.pole()),
                          ri.m,
                          ri.n,
                          std::fabs(ri.ui - rj.ui),
                          1};
            link.second = {std::min(rN.pole(), rM.pole()),
                           std::max(rN.pole(), rM.pole()),
                           ri.pole(),
                           rj.pole(),
                           std::fabs(rN.ui - rM.ui),
                           1};
            (link.first.value >= link.second.value ? link.second : link.first).sign = -1;
            // The entry with the smaller value got sign -1 (the second one on a tie), so the
            // link's constant ln(larger) - ln(smaller) starts non-negative.
            links.push_back(link);
            // Only the first J that completes a quartet is linked for row I.
            break;
        }
    }
}

void mirrorPairs(const std::vector<RowView>& rows, std::vector<ShiftLink>& links)
{
    // The key is the unordered source pair plus the exact bits of K.
    RowIndex index;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const RowView& r = rows[static_cast<size_t>(i)];
        if (r.usable)
            index.add(pairKey(r.a, r.b), factorKey(r.k), i);
    }
    index.sort();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const RowView& r = rows[static_cast<size_t>(i)];
        // |K_j| = |K_i| with K_j != K_i leaves only K_j = -K_i, and nothing for 0 or NaN.
        if (!r.usable || r.k == 0.0 || std::isnan(r.k))
            continue;
        // Example: rows 4 and 9 have sources (2, 6) and K = 12.5 and -12.5, so row 4 links to row
        // 9. Row 9 then searches only rows after it for K = 12.5.
        const int j = index.firstAfter(pairKey(r.a, r.b), factorKey(-r.k), i);
        if (j >= 0)
            links.push_back({entryOf(r, 1), entryOf(rows[static_cast<size_t>(j)], -1), 2});
    }
}

void shiftedPairs(const std::vector<RowView>& rows, std::vector<ShiftLink>& links)
{
    // Every usable row is indexed here, not only pole rows, keyed by pole() and the exact bits of
    // K.
    RowIndex index;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const RowView& r = rows[static_cast<size_t>(i)];
        if (r.usable)
            index.add(electrodeKey(r.pole()), factorKey(r.k), i);
    }
    index.sort();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const RowView& r = rows[static_cast<size_t>(i)];
        // Unlike mirror pairs, K = 0 is allowed here; only NaN is skipped.
        if (!r.usable || std::isnan(r.k))
            continue;
        const int below = index.firstAfter(electrodeKey(r.pole() - 1), factorKey(r.k), i);
        const int above = index.firstAfter(electrodeKey(r.pole() + 1), factorKey(r.k), i);
        // The earlier neighbour wins: with below = 12 and above = 8, row 8 is linked. A -1 from
        // one side simply leaves the other.
        const int j = below < 0 ? above : above < 0 ? below : std::min(below, above);
        if (j >= 0)
            links.push_back({entryOf(r, 1), entryOf(rows[static_cast<size_t>(j)], -1), 3});
    }
}

// A link in the fit: r = constant + sum of coeff * ln x over its terms.
struct Term {
    int variable;
    double coeff;
};
struct FitLink {
    // The sum of sign * ln(value) over both entries of the link.
    double constant = 0.0;
    // The link's terms are terms[first] up to terms[first + count - 1].
    int first = 0, count = 0;
};

struct FitProblem {
    std::vector<FitLink> links;
    std::vector<Term> terms;
    // Per variable, in order of first use: its electrode, and whether it acts as receiver.
    std::vector<int> electrode;
    std::vector<bool> receiver;
    std::unordered_map<std::uint64_t, int> variableOf;

    static std::uint64_t key(int e, bool receiverRole)
    {
        // The role sits in the lowest bit, so one electrode used as source and as receiver gives
        // two variables.
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(e)) << 1) | (receiverRole ? 1u : 0u);
    }
    int variable(int e, bool receiverRole)
    {
        // A new key gets the next free index, electrode.size(), and the parallel vectors grow with
        // it.
        auto [it, added] = variableOf.try_emplace(key(e, receiverRole), static_cast<int>(electrode.size()));
        if (added) {
            electrode.push_back(e);
            receiver.push_back(receiverRole);
        }
        return it->second;
    }
    /// The factor of (e, role); 1 when it is no fit variable.
    double factor(const std::vector<double>& x, int e, bool receiverRole) const
    {
        if (e == -1)
            return 1.0;
        auto it = variableOf.find(key(e, receiverRole));
        return it == variableOf.end() ? 1.0 : x[static_cast<size_t>(it->second)];
    }
};

FitProblem fitProblem(const std::vector<ShiftLink>& links)
{
    FitProblem p;
    p.links.reserve(links.size());
    p.terms.reserve(links.size() * 8);
    for (const ShiftLink& l : links) {
        FitLink f;
        f.first = static_cast<int>(p.terms.size());
        // Holds up to eight distinct variables: two entries of four electrodes each.
        std::array<Term, 8> local{};
        int used = 0;
        for (const LinkEntry* e : {&l.first, &l.second}) {
            // The corrected value is the value times the factors of its electrodes. In logs, the
            // residual is the signed sum of ln value and ln factor over both entries.
            f.constant += e->sign * std::log(std::max(ValueFloor, e->value));
            const std::array<std::pair<int, bool>, 4> electrodes{
                {{e->a, false}, {e->b, false}, {e->m, true}, {e->n, true}}};
            for (auto [electrode, receiverRole] : electrodes) {
                if (electrode == -1)
                    continue;
                const int v = p.variable(electrode, receiverRole);
                int t = 0;
                while (t < used && local[static_cast<size_t>(t)].variable != v)
                    ++t;
                if (t == used)
                    local[static_cast<size_t>(used++)] = {v, 0.0};
                // Each appearance adds the entry's sign. Example: a mirror pair whose rows both
                // have sources (3, 5) gets +1 - 1 = 0 for electrodes 3 and 5, so only receiver
                // terms remain.
                local[static_cast<size_t>(t)].coeff += e->sign;
            }
        }
        // A factor on both sides with opposite signs cancels and adds nothing to the derivative.
        for (int t = 0; t < used; ++t)
            if (local[static_cast<size_t>(t)].coeff != 0.0)
                p.terms.push_back(local[static_cast<size_t>(t)]);
        f.count = static_cast<int>(p.terms.size()) - f.first;
        p.links.push_back(f);
    }
    return p;
}

void residuals(const FitProblem& p, const std::vector<double>& x, std::vector<double>& logX, std::vector<double>& r)
{
    // logX is scratch filled from x on every call, so r always matches the x passed in.
    for (size_t k = 0; k < x.size(); ++k)
        logX[k] = std::log(x[k]);
    for (size_t l = 0; l < p.links.size(); ++l) {
        const FitLink& f = p.links[l];
        double s = f.constant;
        for (int t = f.first; t < f.first + f.count; ++t)
            s += p.terms[static_cast<size_t>(t)].coeff *
                 logX[static_cast<size_t>(p.terms[static_cast<size_t>(t)].variable)];
        r[l] = s;
    }
}

double weightedMisfit(const std::vector<double>& r, const std::vector<double>& w)
{
    double s = 0.0;
    for (size_t l = 0; l < r.size(); ++l)
        s += (w[l] * r[l]) * (w[l] * r[l]);
    return s;
}

// Weights only ever decrease: a link far off the typical residual loses influence.
void reweight(const std::vector<double>& r, std::vector<double>& w)
{
    double num = 0.0, den = 0.0;
    for (size_t l = 0; l < r.size(); ++l) {
        // c = sum sqrt(w)|r| / sum w^(1/4) sqrt|r|, a scale of the typical residual.
        const double a = std::fabs(r[l]);
        num += std::sqrt(w[l]) * a;
        den += std::sqrt(std::sqrt(w[l])) * std::sqrt(a);
    }
    // Returns early when every residual is zero or the sums are not finite numbers.
    if (!(den > 0.0))
        return;
    const double c = num / den;
    for (size_t l = 0; l < r.size(); ++l) {
        const double a = std::fabs(r[l]);
        // A zero residual would divide by zero, so its weight stays.
        if (a == 0.0)
            continue;
        // Example with unit weights and |r| = 0.01, 0.01, 1: c = 1.02 / 1.2 = 0.85. The third
        // weight drops to 0.85; the small residuals give 85 and keep 1.
        const double o = std::sqrt(w[l]) / a * c;
        if (o < w[l])
            w[l] = o;
    }
}

} // namespace

std::vector<ShiftLink> buildShiftLinks(const Document& doc)
{
    const std::vector<RowView> rows = viewRows(doc);
    std::vector<ShiftLink> links;
    reciprocalQuartets(rows, links);
    mirrorPairs(rows, links);
    shiftedPairs(rows, links);
    return links;
}

ShiftReductionResult ReduceShifts(Document& doc, Progress& progress)
{
    ShiftReductionResult result;
    const std::vector<ShiftLink> links = buildShiftLinks(doc);
    result.links = static_cast<int>(links.size());
    // With no links there is no fit and the document is untouched; factors stay empty and both
    // misfits 0.
    if (links.empty())
        return result;

    const FitProblem p = fitProblem(links);
    // n counts the (electrode, role) variables met in the links. Any other electrode and role gets
    // factor 1 later.
    const int n = static_cast<int>(p.electrode.size());
    const size_t L = p.links.size();
    result.variables = n;
    result.electrode = p.electrode;
    result.receiver = p.receiver;

    std::vector<double> x(static_cast<size_t>(n), 1.0), w(L, 1.0), r(L), logX(static_cast<size_t>(n));
    residuals(p, x, logX, r);
    // Unit weights here and in misfitAfter keep the two misfits comparable, although w changes
    // during the fit.
    result.misfitBefore = weightedMisfit(r, std::vector<double>(L, 1.0));

    std::vector<double> trialX(x.size()), bestX(x.size());
    for (int t = 0; t < OuterIterations; ++t) {
        progress.report(static_cast<double>(t) / OuterIterations, {});
        // Cancelling discards the fit: all factors are 1, and the document is left untouched.
        if (progress.cancelled()) {
            result.factors.assign(static_cast<size_t>(n), 1.0);
            result.misfitAfter = result.misfitBefore;
            result.cancelled = true;
            return result;
        }
        // r is recomputed at x here because the damping trials of the previous step left it
        // holding their last trial's residuals.
        residuals(p, x, logX, r);
        // The first two steps use unit weights; from the third step on, reweight() can only lower
        // them.
        if (t >= 2)
            reweight(r, w);

        // Each link touches at most eight variables, so the normal equations are summed link by link
        // instead of through the dense Jacobian.
        Eigen::MatrixXd N = Eigen::MatrixXd::Zero(n, n);
        Eigen::VectorXd g = Eigen::VectorXd::Zero(n);
        std::array<double, 8> J{};
        for (size_t l = 0; l < L; ++l) {
            const FitLink& f = p.links[l];
            const Term* terms = p.terms.data() + f.first;
            for (int s = 0; s < f.count; ++s)
                J[static_cast<size_t>(s)] = terms[s].coeff / x[static_cast<size_t>(terms[s].variable)];
            // Each link adds only to the rows and columns of its own variables: N gets w^2 J_s J_u
            // and g gets w r J_s.
            const double w2 = w[l] * w[l];
            for (int s = 0; s < f.count; ++s) {
                g(terms[s].variable) += w[l] * r[l] * J[static_cast<size_t>(s)];
                for (int u = 0; u < f.count; ++u)
                    N(terms[s].variable, terms[u].variable) +=
                        w2 * J[static_cast<size_t>(s)] * J[static_cast<size_t>(u)];
            }
        }
        // A step whose N or g holds an infinite or NaN entry is skipped; x stays as it is for the
        // next outer iteration.
        if (!N.allFinite() || !g.allFinite())
            continue;

        // N + lambda I shares N's eigenvectors, and for a symmetric matrix the singular values are the
        // absolute eigenvalues: one decomposition serves every damping trial with the same cut-off.
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(N);
        const Eigen::VectorXd& e = eigen.eigenvalues();
        const Eigen::MatrixXd& V = eigen.eigenvectors();
        // Projecting g onto the eigenvectors lets each trial solve (N + lambda I) delta = g one
        // component at a time: z_k = projected_k / (e_k + lambda).
        const Eigen::VectorXd projected = V.transpose() * g;
        const std::vector<double> x0 = x;
        bestX = x0;
        double best = NoTrial;
        for (int j = 0; j < DampingTrials; ++j) {
            const double lambda = std::pow(10.0, -4.0 + j / 2.0);
            const Eigen::ArrayXd mu = e.array() + lambda;
            const double largest = mu.abs().maxCoeff();
            Eigen::VectorXd z(n);
            for (int k = 0; k < n; ++k)
                z(k) = largest > 0.0 && std::fabs(mu(k)) >= SvdCutoff * largest ? projected(k) / mu(k) : 0.0;
            const Eigen::VectorXd delta = V * z;
            for (int k = 0; k < n; ++k)
                trialX[static_cast<size_t>(k)] =
                    std::clamp(x0[static_cast<size_t>(k)] - delta(k), FactorMin, FactorMax);
            // This overwrites r, but the weights w stay those of this step for all trials.
            residuals(p, trialX, logX, r);
            const double phi = weightedMisfit(r, w);
            // Only a strictly smaller misfit is kept, so on a tie the earlier, less damped trial
            // stays.
            if (phi < best) {
                best = phi;
                bestX = trialX;
            }
        }
        x = bestX;
    }
    progress.report(1.0, {});

    residuals(p, x, logX, r);
    result.misfitAfter = weightedMisfit(r, std::vector<double>(L, 1.0));
    result.factors = x;

    // Every row is corrected, including rows in no link, whenever its electrodes have fitted
    // factors in those roles.
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i) {
        MeasurementRow& row = doc.measurements[static_cast<size_t>(i)];
        if (hasValue(row[col::ObservedUI]))
            row[col::ObservedUI] *= p.factor(x, row.electrode(col::A), false) *
                                    p.factor(x, row.electrode(col::B), false) *
                                    p.factor(x, row.electrode(col::M), true) * p.factor(x, row.electrode(col::N), true);
        // Voltage and apparent resistivity are cleared on every row, with or without U/I, and
        // PlaceMeasurement runs for each row index.
        row[col::Voltage] = NoValue;
        row[col::AppRes] = NoValue;
        PlaceMeasurement(doc, i);
    }
    return result;
}

} // namespace tesk
