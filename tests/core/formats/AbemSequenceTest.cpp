// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/AbemSequence.h"

#include "../../support/DocumentFixtures.h"
#include "../../support/PlannedCable.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayGenerator.h"
#include "core/protocol/ProtocolAssembly.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <random>
#include <sstream>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace {

// A measure as the file gives it back: the Tx pair and each Rx pair with its focus.
struct Receiver {
    std::pair<int, int> pair;
    double x = 0.0, z = 0.0;
};
struct Measure {
    std::pair<int, int> tx;
    std::vector<Receiver> rx;
};

std::pair<int, int> pairOf(const char* text)
{
    std::istringstream in(text);
    std::pair<int, int> p{-100, -100};
    in >> p.first >> p.second;
    return p;
}

std::string trimmed(const char* text)
{
    std::string s(text);
    const size_t first = s.find_first_not_of(" \r\n");
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(" \r\n") - first + 1);
}

// Parses the protocol with an XML parser; fails the test when it is not well formed.
std::vector<Measure> parseMeasures(const std::string& text, std::string* name = nullptr, std::string* code = nullptr)
{
    pugi::xml_document xml;
    const pugi::xml_parse_result parsed = xml.load_string(text.c_str());
    EXPECT_TRUE(parsed) << parsed.description();
    const pugi::xml_node protocol = xml.child("Protocol");
    if (name)
        *name = trimmed(protocol.child_value("Name"));
    if (code)
        *code = trimmed(protocol.child_value("Arraycode"));
    std::vector<Measure> out;
    for (pugi::xml_node m : protocol.child("Sequence").children("Measure")) {
        Measure measure;
        measure.tx = pairOf(m.child_value("Tx"));
        for (pugi::xml_node rx : m.children("Rx")) {
            Receiver r;
            r.pair = pairOf(rx.child_value()); // the pair is the Rx element's own text
            r.x = ParseScientificNumber(trimmed(rx.child("Focus").child_value("X")));
            r.z = ParseScientificNumber(trimmed(rx.child("Focus").child_value("Z")));
            measure.rx.push_back(r);
        }
        out.push_back(measure);
    }
    return out;
}

// The grouping loop as stated: for the first row not yet grouped, the rows after
// it with its current pair and side, cut to the channel count. Gives row indices.
std::vector<std::vector<size_t>> groupingReference(const std::vector<ExportRow>& rows, int channels)
{
    auto side = [](const ExportRow& r) {
        const int s = std::max(r.A, r.B), m = std::max(r.M, r.N);
        return m > s ? 1 : m < s ? -1 : 0;
    };
    std::vector<bool> grouped(rows.size(), false);
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (grouped[i])
            continue;
        std::vector<size_t> g{i};
        for (size_t j = i + 1; j < rows.size() && g.size() < static_cast<size_t>(channels); ++j)
            if (!grouped[j] && rows[j].A == rows[i].A && rows[j].B == rows[i].B && side(rows[j]) == side(rows[i]))
                g.push_back(j);
        for (size_t k : g)
            grouped[k] = true;
        groups.push_back(g);
    }
    return groups;
}

std::pair<int, int> numbered(int p, int q)
{
    return {std::max(p, q) + 1, std::min(p, q) + 1};
}

} // namespace

TEST(AbemSequence, ChannelAnswersAreWholeNumbersClampedToOneToTwenty)
{
    const std::pair<const char*, int> whole[] = {{"8", 8},     {"0", 1}, {"50", 20}, {"-3", 1},
                                                 {" 12 ", 12}, {"1", 1}, {"20", 20}};
    for (const auto& [answer, channels] : whole)
        EXPECT_EQ(abemChannelCount(answer), channels) << '"' << answer << '"';
    for (const char* answer : {"", "abc", "4.5", "4x", "99999999999999999999"})
        EXPECT_EQ(abemChannelCount(answer), std::nullopt) << '"' << answer << '"';
}

TEST(AbemSequence, MeasuresTakeOneCurrentPairAndSideUpToTheChannelCount)
{
    Document doc = lineDocument(20);
    // Six receivers right of the pair (0, 1), interleaved with receivers left of (10, 11) and right of it.
    for (int k = 0; k < 6; ++k) {
        doc.measurements.push_back(row(0, 1, 2 + k, 3 + k));
        doc.measurements.push_back(row(10, 11, 8 - k % 3, 9 - k % 3));
        if (k % 2 == 0)
            doc.measurements.push_back(row(10, 11, 12 + k, 13 + k));
    }
    const std::vector<ExportRow> rows = BuildExportRows(doc, col::A, true);
    const std::vector<Measure> measures = parseMeasures(abemSequence(rows, doc.cableSet.size(), 4, 2, nullptr));
    std::vector<std::pair<std::pair<int, int>, size_t>> shape;
    for (const Measure& m : measures)
        shape.push_back({m.tx, m.rx.size()});
    const std::vector<std::pair<std::pair<int, int>, size_t>> expected{
        {{2, 1}, 4}, {{12, 11}, 4}, {{12, 11}, 3}, {{2, 1}, 2}, {{12, 11}, 2}};
    EXPECT_EQ(shape, expected) << "(0,1): 4 + 2 receivers; (10,11): 6 left in 4 + 2, 3 right in one measure";
    for (const Measure& m : measures)
        for (const Receiver& r : m.rx)
            EXPECT_EQ(r.pair.first > m.tx.first, m.rx.front().pair.first > m.tx.first) << "sides never share a measure";

    // The clamp of the channel count: 0 gives one receiver per measure, 50 at most 20.
    EXPECT_EQ(parseMeasures(abemSequence(rows, doc.cableSet.size(), 0, 2, nullptr)).size(), rows.size());
    Document wide = lineDocument(60);
    for (int k = 0; k < 30; ++k)
        wide.measurements.push_back(row(0, 1, 2 + k, 3 + k));
    const std::vector<Measure> clamped =
        parseMeasures(abemSequence(BuildExportRows(wide, col::A, true), wide.cableSet.size(), 50, 2, nullptr));
    ASSERT_EQ(clamped.size(), 2u);
    EXPECT_EQ(clamped[0].rx.size(), 20u);
    EXPECT_EQ(clamped[1].rx.size(), 10u);
}

TEST(AbemSequence, GroupingAgreesWithTheRuleOnRandomProtocols)
{
    std::mt19937 rng(3);
    for (int trial = 0; trial < 100; ++trial) {
        Document doc = lineDocument(10);
        std::uniform_int_distribution<int> source(-1, 3), receiver(-1, 9), count(0, 60);
        for (int k = count(rng); k > 0; --k)
            doc.measurements.push_back(row(source(rng), source(rng), receiver(rng), receiver(rng)));
        const int channels = 1 + trial % 5;
        const std::vector<ExportRow> rows = BuildExportRows(doc, col::A, true);
        const std::vector<Measure> measures = parseMeasures(abemSequence(rows, 10, channels, 2, nullptr));
        const std::vector<std::vector<size_t>> reference = groupingReference(rows, channels);
        ASSERT_EQ(measures.size(), reference.size()) << "trial " << trial;
        for (size_t g = 0; g < reference.size(); ++g) {
            const ExportRow& first = rows[reference[g].front()];
            EXPECT_EQ(measures[g].tx, numbered(first.A, first.B)) << "trial " << trial;
            ASSERT_EQ(measures[g].rx.size(), reference[g].size()) << "trial " << trial;
            for (size_t k = 0; k < reference[g].size(); ++k) {
                const ExportRow& r = rows[reference[g][k]];
                EXPECT_EQ(measures[g].rx[k].pair, numbered(r.M, r.N)) << "trial " << trial;
            }
        }
    }
}

TEST(AbemSequence, HeaderNumbersAndEmptyProtocol)
{
    const std::string opening =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Protocol>\r\n<Name> DipoleDipole </Name>\r\n"
        "<Description> A description of the protocol can be written here </Description>\r\n"
        "<Arraycode> 3 </Arraycode>\r\n<SpreadFile> ????.xml </SpreadFile>\r\n<Sequence>\r\n\r\n";
    EXPECT_EQ(abemSequence({}, 0, 8, 2, nullptr), opening + "</Sequence>\r\n</Protocol>\r\n");

    Document doc = lineDocument(8);
    doc.measurements = {row(0, 1, 5, 6), row(-1, 2, 4, 3)};
    doc.measurements[0][col::Family] = 3; // ABMN: centre 3, spacing 5
    doc.measurements[1][col::Family] = 1; // AMN: centre 3.5, spacing 1.5
    EXPECT_EQ(abemSequence(BuildExportRows(doc, col::A, true), 8, 8, 2, nullptr),
              opening + "<Measure>\r\n<Tx> 2 1</Tx>\r\n<Rx>\r\n7 6\r\n<Focus>\r\n<X>  3.00000000000000E+0000 </X>\r\n"
                        "<Z>  5.00000000000000E+0000 </Z>\r\n</Focus>\r\n</Rx>\r\n</Measure>\r\n"
                        "<Measure>\r\n<Tx> 3 0</Tx>\r\n<Rx>\r\n5 4\r\n<Focus>\r\n<X>  3.50000000000000E+0000 </X>\r\n"
                        "<Z>  1.50000000000000E+0000 </Z>\r\n</Focus>\r\n</Rx>\r\n</Measure>\r\n"
                        "</Sequence>\r\n</Protocol>\r\n");

    const std::pair<const char*, const char*> lines[] = {{"PolePole", "2"},     {"PoleDipole", "6"},
                                                         {"DipoleDipole", "3"}, {"Wenner", "1"},
                                                         {"Schlumberger", "7"}, {"Gradient", "15"}};
    for (int type = 0; type < ArrayTypeCount; ++type) {
        std::string name, code;
        parseMeasures(abemSequence({}, 0, 8, type, nullptr), &name, &code);
        EXPECT_EQ(name, lines[type].first) << arrayTypeCaption(type);
        EXPECT_EQ(code, lines[type].second) << arrayTypeCaption(type);
    }
}

TEST(AbemSequence, PlannedProtocolReadsBackFromTheXml)
{
    Workbench wb;
    tesk::test::makeCable(wb, 32);
    ArrayGenerator g;
    g.restoreSelection(static_cast<int>(ArrayType::DipoleDipole), 0);
    ASSERT_FALSE(AddArrays(wb.document, wb.settings, g, true).message);
    const Document& doc = wb.document;
    ASSERT_GT(doc.measurements.size(), 100u);

    const std::vector<ExportRow> rows = BuildExportRows(doc, col::A, true);
    std::vector<std::string> warnings;
    const std::vector<Measure> measures = parseMeasures(abemSequence(rows, doc.cableSet.size(), 8, 2, &warnings));
    EXPECT_TRUE(warnings.empty());
    std::multimap<std::pair<std::pair<int, int>, std::pair<int, int>>, std::pair<double, double>> written, planned;
    for (const Measure& m : measures) {
        EXPECT_LE(m.rx.size(), 8u);
        for (const Receiver& r : m.rx)
            written.insert({{m.tx, r.pair}, {r.x, r.z}});
    }
    for (const ExportRow& r : rows)
        planned.insert({{numbered(r.A, r.B), numbered(r.M, r.N)}, {r.centre, r.spacing}});
    EXPECT_EQ(written, planned) << "every row once, its electrodes, centre and spacing as planned";
}

TEST(AbemSequence, GeneratorSetUsesIdealPositionsAndSchemeFocus)
{
    ArrayGenerator g;
    GeneratorInputs in;
    in.electrodeCount = 12;
    in.spacing = 2.0;
    g.restoreSelection(static_cast<int>(ArrayType::DipoleDipole), 0);
    g.pageShown(in, false);
    ASSERT_GT(g.generatedCount(), 4);
    std::string name;
    const std::vector<Measure> measures = parseMeasures(generatorAbemSequence(g, 4, nullptr), &name);
    EXPECT_EQ(name, "DipoleDipole");
    std::multimap<std::pair<std::pair<int, int>, std::pair<int, int>>, std::pair<double, double>> written, generated;
    for (const Measure& m : measures)
        for (const Receiver& r : m.rx)
            written.insert({{m.tx, r.pair}, {r.x, r.z}});
    for (const Quadruple& q : g.generatedSet()) {
        const int A = static_cast<int>(q.A), B = static_cast<int>(q.B), M = static_cast<int>(q.M), N = static_cast<int>(q.N);
        // Dipole-dipole on the scheme: X the mean of the four, Z the distance between the dipole centres.
        generated.insert({{numbered(A, B), numbered(M, N)},
                          {(q.A + q.B + q.M + q.N) / 4, std::fabs((q.A + q.B) / 2 - (q.M + q.N) / 2)}});
    }
    EXPECT_EQ(written, generated);
}
