// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/Bands.h"
#include "core/display/ColourTable.h"
#include "core/display/ContourGeometry.h"
#include "core/display/ContourSettings.h"
#include "core/display/Isolines.h"
#include "core/display/Levels.h"
#include "core/display/Triangulation.h"
#include "core/display/XyzFile.h"

#include <string>
#include <vector>

namespace tesk {

/// What AddNode did with a node.
enum class AddNodeResult {
    Stored,       ///< held
    LimitReached, ///< held, and the store is now full: show MsgId::NodesExceeded
    Dropped,      ///< the store was full: ignored
};

/// Scale of a plot axis: node coordinates are transformed to its logarithm when logarithmic.
struct AxisScale {
    bool logarithmic = false;
    double base = 10.0;
};

/// The extent of the nodes' x and y.
struct NodeExtent {
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
};

/// The isolines of one level, smoothed for drawing.
struct LevelIsolines {
    int level = 0;
    std::vector<std::vector<PlanePoint>> lines;
};

/// The pseudo-section engine: node store, value range, triangulation, levels and colours, and
/// the bands and isolines drawn from them. It knows nothing of measurements: its owner clears
/// it, adds nodes, then calls Rebuild, ComputeLevels and draws.
class PseudoSectionEngine {
public:
    PseudoSectionEngine();

    /// The settings; ComputeLevels must follow a change of range flags, limits or N.
    ContourSettings& settings() { return m_settings; }
    const ContourSettings& settings() const { return m_settings; }

    /// Sets the colour table ("attrib.ini"); found tells whether the file existed, which is what
    /// makes level files usable.
    void setColourTable(ColourTable table, bool found);
    const ColourTable& colourTable() const { return m_colourTable; }
    bool colourTableFound() const { return m_attribFound; }

    /// Removes every node.
    void ClearNodes();
    /// Stores a node (x = xOrig, y = yOrig, label = compact text of the value). The node that
    /// fills the store to the node limit is held and reported; later nodes are dropped.
    AddNodeResult AddNode(double x, double y, double value, bool masked = false);
    /// The nodes held, in the order added.
    const std::vector<dVertex3d>& nodes() const { return m_nodes; }
    /// Overwrites a node's value (and label); Rebuild(false) and ComputeLevels must follow.
    void setNodeValue(size_t i, double value);

    /// Sets the axis scales; node x and y become the logarithms of xOrig, yOrig on a log axis.
    void setAxisScales(AxisScale horizontal, AxisScale vertical);
    /// Recomputes node x and y from xOrig and yOrig for the current axis scales.
    void applyAxisTransform();

    /// With at least 3 nodes: computes the value range; with retriangulate also the node extent,
    /// the triangles and their neighbour table.
    void Rebuild(bool retriangulate);

    /// Levels and colours: from the level file when one is set, exists and "attrib.ini" was found,
    /// else computed from the range; then nodes lying on a level are nudged. Does nothing when
    /// N = 0, fewer than 3 triangles or fewer than 2 nodes. A level file that cannot be read falls
    /// back to computed levels and leaves its reason in levelFileError().
    void ComputeLevels();

    /// Asks for log data scale; it is forced off when the effective or the user minimum is <= 0.
    /// Returns the value taken.
    bool setLogScale(bool on);

    /// Data minimum and maximum of the node values.
    double dataMin() const { return m_dataMin; }
    double dataMax() const { return m_dataMax; }
    /// The effective contour range.
    ValueRange range() const { return m_range; }
    const std::vector<Triangle>& triangles() const { return m_triangles; }
    const NodeExtent& extent() const { return m_extent; }
    /// The N levels, ascending.
    const std::vector<double>& levels() const { return m_levels; }
    /// N + 1 fill colours, band 0 first.
    const std::vector<ColourRef>& fillColours() const { return m_fillColours; }
    /// N isoline colours.
    const std::vector<ColourRef>& isolineColours() const { return m_isolineColours; }
    /// N isoline flags (0 hides the isoline); all 1 unless a level file sets them.
    const std::vector<int>& isolineFlags() const { return m_isolineFlags; }
    /// True when the levels came from a level file.
    bool usingLevelFile() const { return m_usingLevelFile; }
    /// Why the level file was not used, empty when it was or none is set.
    const std::string& levelFileError() const { return m_levelFileError; }

    /// True when there is a picture to draw: levels and more than 2 triangles.
    bool canDraw() const { return !m_levels.empty() && m_triangles.size() > 2; }
    /// The band polygons in the plane of node x and y.
    BandPolygons bands() const;
    /// The smoothed isolines of every level drawn (visible, and not switched off by a level file).
    std::vector<LevelIsolines> isolines() const;

    /// The nodes as the XYZ file writes them.
    std::vector<XyzPoint> xyzPoints() const;
    /// The XYZ file text of the nodes.
    std::string xyzText() const;

private:
    ContourSettings m_settings;
    ColourTable m_colourTable;
    bool m_attribFound = false;
    std::vector<dVertex3d> m_nodes;
    AxisScale m_hScale, m_vScale;
    double m_dataMin = 0.0, m_dataMax = 0.0;
    ValueRange m_range;
    std::vector<Triangle> m_triangles;
    NodeExtent m_extent;
    std::vector<double> m_levels;
    std::vector<ColourRef> m_fillColours;
    std::vector<ColourRef> m_isolineColours;
    std::vector<int> m_isolineFlags;
    bool m_usingLevelFile = false;
    std::string m_levelFileError;
};

} // namespace tesk
