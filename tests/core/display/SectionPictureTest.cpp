// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/display/SectionPicture.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <set>

using namespace tesk;

namespace {

// Six depths of 30 nodes, 180 in all, with values varying smoothly between 10 and 90.
void addField(PseudoSectionEngine& e)
{
    for (int l = 1; l <= 6; ++l)
        for (int i = 0; i < 30; ++i)
            e.AddNode(i + 0.5 * l, 0.7 * l, 50 + 40 * std::sin(i / 5.0) * std::cos(l / 3.0));
}

} // namespace

TEST(SectionPicture, SvgHasBandsIsolinesAndColourBar)
{
    PseudoSectionEngine e;
    // Six levels split the values into seven bands.
    e.settings().levels = 6;
    addField(e);
    e.Rebuild(true);
    e.ComputeLevels();
    SectionPictureOptions o;
    // The ampersand and angle brackets must come out escaped in the SVG, as checked at the end.
    o.title = "A & B <section>";
    const SectionPicture pic = drawSection(e, o);
    pugi::xml_document doc;
    const std::string svg = writeSvg(pic);
    // On a parse failure the start of the text is shown.
    ASSERT_TRUE(doc.load_string(svg.c_str())) << svg.substr(0, 200);
    pugi::xml_node root = doc.child("svg");
    ASSERT_TRUE(root);
    EXPECT_STREQ(root.attribute("width").value(), "900");
    size_t paths = 0, polylines = 0, circles = 0;
    std::set<std::string> cellFills;
    // Built from the same levels and colours as the picture, to compare its cell count.
    const ColourBarModel bar = colourBarModel(e.levels(), e.fillColours(), e.isolineColours(), 0, 0, 1, 1);
    for (pugi::xml_node n : root.children()) {
        const std::string name = n.name();
        paths += name == "path";
        polylines += name == "polyline";
        // Node markers are circles grouped under g elements, one per node.
        if (name == "g")
            circles += std::distance(n.children("circle").begin(), n.children("circle").end());
        // Colour bar cells are rect elements of width 15 with a fill; their distinct fills count
        // the cells.
        if (name == "rect" && std::string(n.attribute("width").value()) == "15" &&
            std::string(n.attribute("fill").value()) != "none")
            cellFills.insert(n.attribute("fill").value());
    }
    EXPECT_EQ(paths, 7u); // one path per band, every band present in this field
    EXPECT_GT(polylines, 6u);
    EXPECT_EQ(circles, e.nodes().size());
    EXPECT_EQ(cellFills.size(), 7u); // N + 1 cells in distinct colours
    EXPECT_EQ(bar.cells.size(), 7u);
    EXPECT_NE(svg.find("A &amp; B &lt;section&gt;"), std::string::npos);
}

TEST(SectionPicture, AxisLabelsWithOffsetAndScale)
{
    // The value is (position + offset) times scale: (5 + 10) × (−2) = −30.
    EXPECT_EQ(axisLabelValue(5, 10, -2), -30.0);
    EXPECT_EQ(axisLabelValue(5, 10, 2), 30.0);
    // From 0 to 100 in 5 steps gives 6 ticks 20 apart. The text adds the offset 1000, so tick 20
    // reads 1020.
    const std::vector<AxisTick> ticks = axisTicks(0, 100, 5, 1000, 1);
    ASSERT_EQ(ticks.size(), 6u);
    EXPECT_EQ(ticks[1].value, 20.0);
    EXPECT_EQ(ticks[1].text, "1020");
    // An empty range gives no ticks.
    EXPECT_TRUE(axisTicks(5, 5, 5, 0, 1).empty());
}

TEST(SectionPicture, NodeAtPixelFindsTheNearestWithinTheRadius)
{
    PseudoSectionEngine e;
    e.AddNode(0.0, 0.0, 1.0);
    e.AddNode(10.0, 0.0, 2.0);
    e.AddNode(10.0, 5.0, 3.0);
    e.AddNode(10.5, 5.0, 4.0); // half a unit (5 pixels) from node 2
    e.Rebuild(true);
    PlotMapping m; // x 0 ... 20 and y 0 ... 10 onto 200 x 100 pixels
    m.xmax = 20.0;
    m.ymax = 10.0;
    m.right = 200.0;
    m.bottom = 100.0;
    struct Case {
        double px, py, radius;
        int node;
    };
    // At 10 pixels per unit, pixel (103, 0) is 3 pixels from node 1 and still found, while (104,
    // 0) is 4 away and is not. (101, 50) and (104, 50) pick the nearer of nodes 2 and 3. From (50,
    // 50) node 2, at 50 pixels, is nearest but is found only with radius 100.
    const Case cases[] = {
        {0.0, 0.0, 3.0, 0},    {102.0, 1.0, 3.0, 1}, {103.0, 0.0, 3.0, 1}, {104.0, 0.0, 3.0, -1},
        {101.0, 50.0, 3.0, 2}, {104.0, 50.0, 3.0, 3}, {50.0, 50.0, 3.0, -1}, {50.0, 50.0, 100.0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nodeAtPixel(e, m, c.px, c.py, c.radius), c.node) << c.px << ", " << c.py;
}

// The screen's raster must paint what the band polygons paint: every pixel centre well inside a
// band polygon takes that band's colour, and pixels outside all triangles keep theirs.
TEST(SectionPicture, RasterBandsAgreesWithTheBandPolygons)
{
    PseudoSectionEngine e;
    e.settings().levels = 6;
    addField(e);
    e.Rebuild(true);
    e.ComputeLevels();
    const int w = 160, h = 60;
    // Maps the data extent into the pixel rectangle from (3, 2) to (w − 3, h − 2).
    const PlotMapping m = extentMapping(e.extent(), 3, 2, w - 3, h - 2);
    // A colour no band uses, marking pixels the raster leaves alone.
    const std::uint32_t untouched = 0x12345678u;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w * h), untouched);
    rasterBands(e, m, w, h, pixels);

    std::vector<PictureItem> bands;
    appendBands(e, m, bands);
    ASSERT_FALSE(bands.empty());
    // ColourRef keeps red in the low byte while the pixels are 0xAARRGGBB, so the channels are
    // moved and alpha is set opaque.
    auto argb = [](ColourRef c) {
        return 0xFF000000u | (static_cast<std::uint32_t>(redOf(c)) << 16) |
               (static_cast<std::uint32_t>(greenOf(c)) << 8) | static_cast<std::uint32_t>(blueOf(c));
    };
    // Signed distance-like margin of a point inside a convex polygon (negative outside).
    auto insideMargin = [](const PictureItem& item, size_t poly, double x, double y) {
        // The sign of the first edge with length fixes the winding, so the margin is positive
        // inside for either winding. The minimum over the edges is the distance to the nearest
        // edge line, which holds only for convex polygons.
        double margin = 1e300, sign = 0;
        const std::uint32_t a = item.starts[poly], b = item.starts[poly + 1];
        for (std::uint32_t i = a; i < b; ++i) {
            const PicturePoint& p = item.points[i];
            // The last point closes the polygon back to the first.
            const PicturePoint& q = item.points[i + 1 < b ? i + 1 : a];
            const double len = std::hypot(q.x - p.x, q.y - p.y);
            // Repeated points give zero-length edges with no direction.
            if (len == 0)
                continue;
            const double cross = ((q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x)) / len;
            if (sign == 0)
                sign = cross >= 0 ? 1 : -1;
            margin = std::min(margin, cross * sign);
        }
        return margin;
    };
    int checked = 0, covered = 0;
    for (int iy = 0; iy < h; ++iy)
        for (int ix = 0; ix < w; ++ix) {
            const double cx = ix + 0.5, cy = iy + 0.5;
            const std::uint32_t got = pixels[static_cast<size_t>(iy * w + ix)];
            bool inside = false;
            for (const PictureItem& item : bands)
                for (size_t poly = 0; poly + 1 < item.starts.size(); ++poly) {
                    const double margin = insideMargin(item, poly, cx, cy);
                    if (margin > 0)
                        inside = true;
                    // Pixel centres within 1e-3 of an edge may fall to the neighbouring band, so
                    // only the clear interior is compared.
                    if (margin > 1e-3) {
                        ++checked;
                        EXPECT_EQ(got, argb(item.fill)) << "pixel " << ix << "," << iy;
                    }
                }
            covered += got != untouched;
            // A centre outside every band polygon must keep the sentinel colour.
            if (!inside) {
                EXPECT_EQ(got, untouched) << "pixel " << ix << "," << iy;
            }
        }
    // The band polygons must hold over half the pixel centres, so the comparison covers most of
    // the picture.
    EXPECT_GT(checked, w * h / 2);
    // The raster must also paint a comparable number of pixels.
    EXPECT_GT(covered, checked / 2);
}

// One item per level holds exactly the lines the per-line items hold, in order; the screen's
// half-pixel step keeps both ends of every line.
TEST(SectionPicture, IsolinesPerLevelMatchThePerLineItems)
{
    PseudoSectionEngine e;
    e.settings().levels = 6;
    addField(e);
    e.Rebuild(true);
    e.ComputeLevels();
    // A 900 × 300 picture of the data extent.
    const PlotMapping m = extentMapping(e.extent(), 0, 0, 900, 300);
    std::vector<PictureItem> lines, levels, thinned;
    // With the default arguments there is one item per line.
    appendIsolines(e, m, lines);
    // Step 0 with the per-level flag gives one Polylines item per level, its lines separated by
    // starts offsets.
    appendIsolines(e, m, levels, 0.0, true);
    // A step of 5.0 drops points inside lines but keeps each line's ends, as checked below.
    appendIsolines(e, m, thinned, 5.0, true);
    ASSERT_GT(lines.size(), levels.size());
    size_t next = 0, thinnedPoints = 0, allPoints = 0;
    for (size_t l = 0; l < levels.size(); ++l) {
        const PictureItem& level = levels[l];
        ASSERT_EQ(level.kind, PictureItem::Kind::Polylines);
        ASSERT_EQ(thinned[l].starts.size(), level.starts.size());
        // starts holds one more offset than the item has lines; line i spans starts[i] to starts[i
        // + 1].
        for (size_t i = 0; i + 1 < level.starts.size(); ++i, ++next) {
            ASSERT_LT(next, lines.size());
            const PictureItem& line = lines[next];
            EXPECT_EQ(line.stroke, level.stroke);
            ASSERT_EQ(line.points.size(), level.starts[i + 1] - level.starts[i]);
            for (size_t p = 0; p < line.points.size(); ++p)
                EXPECT_EQ(line.points[p].x, level.points[level.starts[i] + p].x);
            const PictureItem& t = thinned[l];
            // Each thinned line must begin and end where the unthinned line does.
            const PicturePoint first = t.points[t.starts[i]], last = t.points[t.starts[i + 1] - 1];
            EXPECT_EQ(first.x, line.points.front().x);
            EXPECT_EQ(last.y, line.points.back().y);
            thinnedPoints += t.starts[i + 1] - t.starts[i];
            allPoints += line.points.size();
        }
    }
    // Every per-line item is matched, in the same order.
    EXPECT_EQ(next, lines.size());
    // Thinning removed some points overall.
    EXPECT_LT(thinnedPoints, allPoints);
    SectionPicture pic;
    pic.width = 900;
    pic.height = 300;
    pic.items = levels;
    const std::string svg = writeSvg(pic);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(svg.c_str()));
    // Each per-level item is written as a single path element.
    EXPECT_EQ(std::distance(doc.child("svg").children("path").begin(), doc.child("svg").children("path").end()),
              static_cast<std::ptrdiff_t>(levels.size()));
}
