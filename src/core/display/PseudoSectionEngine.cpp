// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/PseudoSectionEngine.h"

#include "core/display/LevelFile.h"
#include "core/display/Palette.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <thread>

namespace tesk {

PseudoSectionEngine::PseudoSectionEngine() = default;

// The found flag is what lets ComputeLevels read a level file at all.
void PseudoSectionEngine::setColourTable(ColourTable table, bool found)
{
    m_colourTable = std::move(table);
    m_attribFound = found;
}

void PseudoSectionEngine::ClearNodes() { m_nodes.clear(); }

AddNodeResult PseudoSectionEngine::AddNode(double x, double y, double value, bool masked)
{
    // The limit is at least 3 even when nodeLimit is smaller, so enough nodes for a triangle can
    // always be stored.
    const size_t limit = static_cast<size_t>(std::max(3, m_settings.nodeLimit));
    if (m_nodes.size() >= limit)
        return AddNodeResult::Dropped;
    dVertex3d node;
    node.xOrig = x;
    node.yOrig = y;
    // Coordinates are transformed with the scales current at the time of adding. Rebuild(true)
    // reapplies the transform later.
    node.x = m_hScale.logarithmic ? std::log(x) / std::log(m_hScale.base) : x;
    node.y = m_vScale.logarithmic ? std::log(y) / std::log(m_vScale.base) : y;
    node.value = value;
    node.masked = masked ? 1 : 0;
    node.label = CompactNumber(value, 0, true);
    m_nodes.push_back(std::move(node));
    // For example, with limit 3 the first two nodes are Stored, the third is LimitReached and the
    // fourth is Dropped.
    return m_nodes.size() == limit ? AddNodeResult::LimitReached : AddNodeResult::Stored;
}

void PseudoSectionEngine::setNodeValue(size_t i, double value)
{
    if (i >= m_nodes.size())
        return;
    m_nodes[i].value = value;
    m_nodes[i].label = CompactNumber(value, 0, true);
}

void PseudoSectionEngine::setAxisScales(AxisScale horizontal, AxisScale vertical)
{
    m_hScale = horizontal;
    m_vScale = vertical;
    applyAxisTransform();
}

void PseudoSectionEngine::applyAxisTransform()
{
    auto tr = [](double v, const AxisScale& s) {
        if (!s.logarithmic)
            return v;
        // A base of 10 uses log10 directly; any other base uses the change-of-base ratio.
        return s.base == 10.0 ? std::log10(v) : std::log(v) / std::log(s.base);
    };
    for (dVertex3d& node : m_nodes) {
        node.x = tr(node.xOrig, m_hScale);
        node.y = tr(node.yOrig, m_vScale);
    }
}

void PseudoSectionEngine::Rebuild(bool retriangulate)
{
    // With fewer than 3 nodes the range is not recomputed. Triangles are cleared only when
    // retriangulating, so Rebuild(false) keeps the old ones.
    if (m_nodes.size() < 3) {
        if (retriangulate)
            m_triangles.clear();
        return;
    }
    m_dataMin = m_dataMax = m_nodes.front().value;
    for (const dVertex3d& node : m_nodes) {
        m_dataMin = std::min(m_dataMin, node.value);
        m_dataMax = std::max(m_dataMax, node.value);
    }
    // The range is recomputed even without retriangulation, so values changed by setNodeValue
    // reach the levels.
    m_range = valueRange(m_dataMin, m_dataMax, m_settings.useUserLimits, m_settings.userMin, m_settings.userMax,
                         m_settings.logScale);
    if (!retriangulate)
        return;
    // The transform is reapplied so that x and y match the current scales before triangulating.
    // The extent is seeded from node 0 so that min and max start from real values.
    applyAxisTransform();
    m_extent = {m_nodes[0].x, m_nodes[0].x, m_nodes[0].y, m_nodes[0].y};
    std::vector<TriNode> tri(m_nodes.size());
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        const dVertex3d& node = m_nodes[i];
        tri[i] = {node.x, node.y, node.masked != 0};
        m_extent.xmin = std::min(m_extent.xmin, node.x);
        m_extent.xmax = std::max(m_extent.xmax, node.x);
        m_extent.ymin = std::min(m_extent.ymin, node.y);
        m_extent.ymax = std::max(m_extent.ymax, node.y);
    }
    m_triangles = triangulate(tri);
}

void PseudoSectionEngine::ComputeLevels()
{
    const int n = m_settings.levels;
    // On an early return the previous levels, colours and error text stay as they were.
    if (n <= 0 || m_triangles.size() < 3 || m_nodes.size() < 2)
        return;
    // Both fields are reset so that a failure from an earlier call does not linger.
    m_usingLevelFile = false;
    m_levelFileError.clear();
    if (!m_settings.levelFile.empty() && m_attribFound) {
        std::error_code ec;
        // A missing file is no error: levelFileError stays empty and computed levels are used. ec
        // absorbs filesystem failures.
        if (std::filesystem::exists(m_settings.levelFile, ec)) {
            try {
                LevelFileData data = parseLevelFile(readFileBytes(m_settings.levelFile), m_colourTable);
                // The file replaces levels, flags and both colour lists together. The level count
                // comes from the file, not from N.
                if (!data.levels.empty()) {
                    m_levels = std::move(data.levels);
                    m_isolineFlags = std::move(data.flags);
                    m_isolineColours = std::move(data.lineColours);
                    m_fillColours = std::move(data.fillColours);
                    m_usingLevelFile = true;
                } else {
                    m_levelFileError = m_settings.levelFile + ": no levels";
                }
            } catch (const std::exception& e) {
                m_levelFileError = e.what();
            }
        }
    }
    if (!m_usingLevelFile) {
        // Computed fallback: n levels, n + 1 band colours, n isoline colours, and every flag set
        // to 1.
        m_levels = computeLevels(m_range.lo, m_range.hi, n, m_settings.logScale);
        m_fillColours = bandColours(fillPalette(m_settings.minContour, m_settings.thirdContour,
                                                m_settings.twoThirdsContour, m_settings.maxContour),
                                    n);
        m_isolineColours = tesk::isolineColours(isolinePalette(m_settings.minIsoline, m_settings.maxIsoline), n);
        m_isolineFlags.assign(n, 1);
    }
    // nudgeValues works on a copy. Node values are written back only when it reports a positive
    // count.
    std::vector<double> values(m_nodes.size());
    for (size_t i = 0; i < m_nodes.size(); ++i)
        values[i] = m_nodes[i].value;
    if (nudgeValues(values, m_levels) > 0)
        for (size_t i = 0; i < m_nodes.size(); ++i)
            m_nodes[i].value = values[i];
}

bool PseudoSectionEngine::setLogScale(bool on)
{
    // Log scale is refused when logScaleAllowed rejects the current range or userMin. The stored
    // flag is then false.
    if (on && !logScaleAllowed(m_range, m_settings.userMin))
        on = false;
    m_settings.logScale = on;
    return on;
}

BandPolygons PseudoSectionEngine::bands() const
{
    if (!canDraw())
        return {};
    return contourBands(m_nodes, m_triangles, m_levels);
}

std::vector<LevelIsolines> PseudoSectionEngine::isolines() const
{
    std::vector<LevelIsolines> out;
    if (!canDraw() || !m_settings.isolinesVisible)
        return out;
    for (size_t k = 0; k < m_levels.size(); ++k) {
        // Flags count only for a level file. A level beyond the flag list is drawn.
        if (m_usingLevelFile && k < m_isolineFlags.size() && m_isolineFlags[k] == 0)
            continue;
        // out holds one entry per drawn level in ascending order, allocated before any thread
        // starts, so workers only fill existing entries.
        out.emplace_back().level = static_cast<int>(k);
    }
    // Levels are traced independently; a dense section has hundreds of thousands of triangles
    // per level, so the levels are shared among the processor's cores.
    const std::vector<std::vector<std::uint32_t>> candidates = isolineCandidates(m_nodes, m_triangles, m_levels);
    // Workers take entries by stride. For example, with 3 workers and 7 entries, worker 0 takes 0,
    // 3, 6, worker 1 takes 1, 4, and worker 2 takes 2, 5. Each entry is written by exactly one
    // worker.
    auto trace = [&](size_t first, size_t step) {
        for (size_t i = first; i < out.size(); i += step) {
            const size_t k = static_cast<size_t>(out[i].level);
            for (const Polyline& line : traceIsolines(m_nodes, m_triangles, m_levels[k], candidates[k]))
                out[i].lines.push_back(smoothPolyline(line));
        }
    };
    // Below 20000 triangles the work stays on one thread. Otherwise hardware_concurrency is
    // clamped to between 1 and the number of drawn levels, which also covers a reported 0.
    const size_t workers = m_triangles.size() < 20000
                               ? 1
                               : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::max<size_t>(out.size(), 1));
    // One slot per worker carries an exception out of its thread. Slot index equals the worker's
    // first entry.
    std::vector<std::exception_ptr> failures(workers);
    auto guarded = [&](size_t first) {
        try {
            trace(first, workers);
        } catch (...) {
            failures[first] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (size_t t = 1; t < workers; ++t)
        threads.emplace_back(guarded, t);
    // The calling thread does worker 0's share itself.
    guarded(0);
    for (std::thread& t : threads)
        t.join();
    // All threads are joined before rethrowing, so no worker still touches out. The
    // lowest-numbered failure is the one rethrown.
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return out;
}

std::vector<XyzPoint> PseudoSectionEngine::xyzPoints() const
{
    std::vector<XyzPoint> points;
    points.reserve(m_nodes.size());
    for (const dVertex3d& node : m_nodes)
        points.push_back({node.x, node.y, node.value});
    return points;
}

std::string PseudoSectionEngine::xyzText() const
{
    return writeXyzFile(xyzPoints());
}

} // namespace tesk
