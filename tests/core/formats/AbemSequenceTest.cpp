// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/AbemSequence.h"

#include "../../support/DocumentFixtures.h"
#include "../../support/PlannedCable.h"
#include "core/app/FileDispatch.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayGenerator.h"
#include "core/protocol/ProtocolAssembly.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <sstream>

using namespace tesk;
using tesk::test::lineDocument;
using tesk::test::row;

namespace {

// A measure as the file gives it back: the Tx pair and each Rx pair with its focus.
struct Receiver {
    // The Rx element's two electrode numbers, as written, with the larger first.
    std::pair<int, int> pair;
    // The Focus X and Z under the Rx, which the writer fills from the row's centre and spacing.
    double x = 0.0, z = 0.0;
};
struct Measure {
    std::pair<int, int> tx;
    std::vector<Receiver> rx;
};

// Reads the first two whitespace-separated integers of the text and ignores anything after them,
// so "1 2 3" gives (1, 2).
std::pair<int, int> pairOf(const char* text)
{
    std::istringstream in(text);
    std::pair<int, int> p{-100, -100};
    in >> p.first >> p.second;
    return p;
}

// Strips spaces, CR and LF from both ends but not tabs, so " 3 \r\n" gives "3"; text of only these
// characters gives "".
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
    // EXPECT rather than ASSERT records the failure and still returns. On a failed parse
    // child("Protocol") is an empty pugixml node, so the lookups below give empty text and the
    // result has no measures.
    EXPECT_TRUE(parsed) << parsed.description();
    const pugi::xml_node protocol = xml.child("Protocol");
    if (name)
        *name = trimmed(protocol.child_value("Name"));
    if (code)
        *code = trimmed(protocol.child_value("Arraycode"));
    std::vector<Measure> out;
    // Measures are returned in document order, which the grouping tests compare index by index.
    for (pugi::xml_node m : protocol.child("Sequence").children("Measure")) {
        Measure measure;
        measure.tx = pairOf(m.child_value("Tx"));
        for (pugi::xml_node rx : m.children("Rx")) {
            Receiver r;
            r.pair = pairOf(rx.child_value()); // the pair is the Rx element's own text
            // A Focus X or Z that is missing reads as empty text, so only protocols that write a
            // focus give meaningful x and z here.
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
    // The side of the receiver pair against the current pair, from their larger indices: 1 right,
    // -1 left, 0 level. For A=10, B=11, M=8, N=9 it compares 9 with 11 and gives -1.
    auto side = [](const ExportRow& r) {
        const int s = std::max(r.A, r.B), m = std::max(r.M, r.N);
        return m > s ? 1 : m < s ? -1 : 0;
    };
    // A row taken into an earlier group is never the start or member of another, so each row lands
    // in exactly one group.
    std::vector<bool> grouped(rows.size(), false);
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (grouped[i])
            continue;
        std::vector<size_t> g{i};
        // Only rows after i are scanned, and the scan stops at the channel count. With 4 channels
        // and six matching rows, the first four fill this group and the other two start a later
        // one when the outer loop reaches them.
        for (size_t j = i + 1; j < rows.size() && g.size() < static_cast<size_t>(channels); ++j)
            if (!grouped[j] && rows[j].A == rows[i].A && rows[j].B == rows[i].B && side(rows[j]) == side(rows[i]))
                g.push_back(j);
        for (size_t k : g)
            grouped[k] = true;
        groups.push_back(g);
    }
    return groups;
}

// Turns 0-based electrode indices into the file's numbering: 1-based with the larger first, and an
// absent electrode -1 as 0. Example: (0, 1) gives (2, 1) and (-1, 2) gives (3, 0).
std::pair<int, int> numbered(int p, int q)
{
    return {std::max(p, q) + 1, std::min(p, q) + 1};
}

} // namespace

TEST(AbemSequence, ChannelAnswersAreWholeNumbersClampedToOneToTwenty)
{
    // Whole answers are clamped: 0 and -3 go up to 1, 50 down to 20, and surrounding spaces are
    // accepted.
    const std::pair<const char*, int> whole[] = {{"8", 8},     {"0", 1}, {"50", 20}, {"-3", 1},
                                                 {" 12 ", 12}, {"1", 1}, {"20", 20}};
    for (const auto& [answer, channels] : whole)
        EXPECT_EQ(abemChannelCount(answer), channels) << '"' << answer << '"';
    // Empty, non-numeric, fractional, trailing text and numbers too large for an int all give no
    // answer rather than a clamped one.
    for (const char* answer : {"", "abc", "4.5", "4x", "99999999999999999999"})
        EXPECT_EQ(abemChannelCount(answer), std::nullopt) << '"' << answer << '"';
}

TEST(AbemSequence, MeasuresTakeOneCurrentPairAndSideUpToTheChannelCount)
{
    Document doc = lineDocument(20);
    // Six receivers right of the pair (0, 1), interleaved with receivers left of (10, 11) and right of it.
    for (int k = 0; k < 6; ++k) {
        // Rows on (0, 1) with receivers (2, 3) to (7, 8), all right of the pair.
        doc.measurements.push_back(row(0, 1, 2 + k, 3 + k));
        // k % 3 cycles receivers (8, 9), (7, 8), (6, 7) twice: six rows left of (10, 11).
        doc.measurements.push_back(row(10, 11, 8 - k % 3, 9 - k % 3));
        // Only for k = 0, 2, 4: receivers (12, 13), (14, 15), (16, 17), three rows right of (10,
        // 11).
        if (k % 2 == 0)
            doc.measurements.push_back(row(10, 11, 12 + k, 13 + k));
    }
    const std::vector<ExportRow> rows = BuildExportRows(doc, col::A, true);
    // 4 channels and array type 2, which the header test shows is DipoleDipole. A null warning
    // list is accepted.
    const std::vector<Measure> measures = parseMeasures(abemSequence(rows, doc.cableSet.size(), 4, 2, nullptr));
    std::vector<std::pair<std::pair<int, int>, size_t>> shape;
    for (const Measure& m : measures)
        shape.push_back({m.tx, m.rx.size()});
    // Traced through the row order: the first (0, 1) row takes four of its six; the first (10, 11)
    // row, a left one, takes four of its six left rows; the first right row takes all three; then
    // the leftover two of (0, 1) and two left rows of (10, 11) follow.
    const std::vector<std::pair<std::pair<int, int>, size_t>> expected{
        {{2, 1}, 4}, {{12, 11}, 4}, {{12, 11}, 3}, {{2, 1}, 2}, {{12, 11}, 2}};
    EXPECT_EQ(shape, expected) << "(0,1): 4 + 2 receivers; (10,11): 6 left in 4 + 2, 3 right in one measure";
    // Tx first and Rx first are each the larger number plus one, so comparing them tells the side;
    // every Rx in a measure must agree with the first Rx.
    for (const Measure& m : measures)
        for (const Receiver& r : m.rx)
            EXPECT_EQ(r.pair.first > m.tx.first, m.rx.front().pair.first > m.tx.first) << "sides never share a measure";

    // The clamp of the channel count: 0 gives one receiver per measure, 50 at most 20.
    EXPECT_EQ(parseMeasures(abemSequence(rows, doc.cableSet.size(), 0, 2, nullptr)).size(), rows.size());
    // Thirty rows on one pair and side with 50 channels clamped to 20 must split 20 + 10.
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
    // A fixed seed makes each trial reproducible.
    std::mt19937 rng(3);
    for (int trial = 0; trial < 100; ++trial) {
        Document doc = lineDocument(10);
        // -1 draws an absent electrode, so poles occur. Count 0 also tests an empty protocol.
        // Degenerate draws go through BuildExportRows, and only the rows it returns are compared.
        std::uniform_int_distribution<int> source(-1, 3), receiver(-1, 9), count(0, 60);
        for (int k = count(rng); k > 0; --k)
            doc.measurements.push_back(row(source(rng), source(rng), receiver(rng), receiver(rng)));
        // Channel counts 1 to 5 in turn over the trials.
        const int channels = 1 + trial % 5;
        const std::vector<ExportRow> rows = BuildExportRows(doc, col::A, true);
        const std::vector<Measure> measures = parseMeasures(abemSequence(rows, 10, channels, 2, nullptr));
        const std::vector<std::vector<size_t>> reference = groupingReference(rows, channels);
        ASSERT_EQ(measures.size(), reference.size()) << "trial " << trial;
        for (size_t g = 0; g < reference.size(); ++g) {
            const ExportRow& first = rows[reference[g].front()];
            // A measure's Tx is the pair of its group's first row.
            EXPECT_EQ(measures[g].tx, numbered(first.A, first.B)) << "trial " << trial;
            ASSERT_EQ(measures[g].rx.size(), reference[g].size()) << "trial " << trial;
            for (size_t k = 0; k < reference[g].size(); ++k) {
                const ExportRow& r = rows[reference[g][k]];
                // Receivers keep the order of their rows within the group.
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
    // Even with no rows the full header and an empty Sequence are written, every line ended by
    // CRLF.
    EXPECT_EQ(abemSequence({}, 0, 8, 2, nullptr), opening + "</Sequence>\r\n</Protocol>\r\n");

    Document doc = lineDocument(8);
    doc.measurements = {row(0, 1, 5, 6), row(-1, 2, 4, 3)};
    doc.measurements[0][col::Family] = 3; // ABMN: centre 3, spacing 5
    doc.measurements[1][col::Family] = 1; // AMN: centre 3.5, spacing 1.5
    // The second row shows the pole: A = -1 and B = 2 become Tx "3 0", and M = 4, N = 3 become Rx
    // "5 4", larger first. Focus numbers use 14 decimals and a four-digit exponent.
    EXPECT_EQ(abemSequence(BuildExportRows(doc, col::A, true), 8, 8, 2, nullptr),
              opening + "<Measure>\r\n<Tx> 2 1</Tx>\r\n<Rx>\r\n7 6\r\n<Focus>\r\n<X>  3.00000000000000E+0000 </X>\r\n"
                        "<Z>  5.00000000000000E+0000 </Z>\r\n</Focus>\r\n</Rx>\r\n</Measure>\r\n"
                        "<Measure>\r\n<Tx> 3 0</Tx>\r\n<Rx>\r\n5 4\r\n<Focus>\r\n<X>  3.50000000000000E+0000 </X>\r\n"
                        "<Z>  1.50000000000000E+0000 </Z>\r\n</Focus>\r\n</Rx>\r\n</Measure>\r\n"
                        "</Sequence>\r\n</Protocol>\r\n");

    // Indexed by the array type passed to abemSequence: the protocol Name and its Arraycode.
    const std::pair<const char*, const char*> lines[] = {{"PolePole", "2"},     {"PoleDipole", "6"},
                                                         {"DipoleDipole", "3"}, {"Wenner", "1"},
                                                         {"Schlumberger", "7"}, {"Gradient", "15"}};
    for (int type = 0; type < ArrayTypeCount; ++type) {
        std::string name, code;
        // An empty protocol suffices, since only the header depends on the type.
        parseMeasures(abemSequence({}, 0, 8, type, nullptr), &name, &code);
        EXPECT_EQ(name, lines[type].first) << arrayTypeCaption(type);
        EXPECT_EQ(code, lines[type].second) << arrayTypeCaption(type);
    }
}

TEST(AbemSequence, PlannedProtocolReadsBackFromTheXml)
{
    Workbench wb;
    // A 32-electrode cable for the generator to plan on.
    tesk::test::makeCable(wb, 32);
    ArrayGenerator g;
    g.restoreSelection(static_cast<int>(ArrayType::DipoleDipole), 0);
    // A false message means the arrays were added.
    ASSERT_FALSE(AddArrays(wb.document, wb.settings, g, true).message);
    const Document& doc = wb.document;
    ASSERT_GT(doc.measurements.size(), 100u);

    const std::vector<ExportRow> rows = BuildExportRows(doc, col::A, true);
    std::vector<std::string> warnings;
    // Through the warnings pointer the writer can report problems; a planned set must give none.
    const std::vector<Measure> measures = parseMeasures(abemSequence(rows, doc.cableSet.size(), 8, 2, &warnings));
    EXPECT_TRUE(warnings.empty());
    // Multimaps keep duplicates, so equality demands each (Tx, Rx) with its focus as often as
    // planned, whatever the measure order.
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
    // Showing the page makes the generator build its set from the inputs, which generatedCount and
    // generatedSet then expose.
    g.pageShown(in, false);
    ASSERT_GT(g.generatedCount(), 4);
    std::string name;
    // The set is written straight from the generator with 4 channels, with no document or cable.
    const std::vector<Measure> measures = parseMeasures(generatorAbemSequence(g, 4, nullptr), &name);
    EXPECT_EQ(name, "DipoleDipole");
    std::multimap<std::pair<std::pair<int, int>, std::pair<int, int>>, std::pair<double, double>> written, generated;
    for (const Measure& m : measures)
        for (const Receiver& r : m.rx)
            written.insert({{m.tx, r.pair}, {r.x, r.z}});
    for (const Quadruple& q : g.generatedSet()) {
        // The quadruple fields serve both as electrode indices, truncated to int, and as scheme
        // coordinates for the focus. For A=0, B=1, M=3, N=4 the focus is X 2, Z |0.5 - 3.5| = 3,
        // with the spacing of 2.0 not applied.
        const int A = static_cast<int>(q.A), B = static_cast<int>(q.B), M = static_cast<int>(q.M), N = static_cast<int>(q.N);
        // Dipole-dipole on the scheme: X the mean of the four, Z the distance between the dipole centres.
        generated.insert({{numbered(A, B), numbered(M, N)},
                          {(q.A + q.B + q.M + q.N) / 4, std::fabs((q.A + q.B) / 2 - (q.M + q.N) / 2)}});
    }
    EXPECT_EQ(written, generated);
}

namespace {

// A row's electrodes as takeout numbers (`ind`, 0 absent), each pair in ascending order.
using Takeouts = std::array<int, 4>;

// Orders each pair ascending, so rows compare equal whichever electrode of a pair is written
// first.
Takeouts ascendingPairs(int a, int b, int m, int n)
{
    return {std::min(a, b), std::max(a, b), std::min(m, n), std::max(m, n)};
}

std::vector<Takeouts> takeoutRows(const Document& doc)
{
    // Maps a column's electrode index to its takeout number from the cable; an absent electrode
    // (-1) becomes 0, as in the file.
    auto ind = [&](const MeasurementRow& r, int c) {
        const int e = r.electrode(c);
        return e < 0 ? 0 : static_cast<int>(doc.cableSet.at(static_cast<size_t>(e)).ind);
    };
    std::vector<Takeouts> out;
    for (const MeasurementRow& r : doc.measurements)
        out.push_back(ascendingPairs(ind(r, col::A), ind(r, col::B), ind(r, col::M), ind(r, col::N)));
    // Sorting makes the comparison ignore row order, which reading and writing need not keep.
    std::sort(out.begin(), out.end());
    return out;
}

// The rows of a protocol text as its measures hold them (parsed here with pugixml).
std::vector<Takeouts> fileRows(const std::string& text)
{
    std::vector<Takeouts> out;
    for (const Measure& m : parseMeasures(text))
        for (const Receiver& r : m.rx)
            out.push_back(ascendingPairs(m.tx.first, m.tx.second, r.pair.first, r.pair.second));
    std::sort(out.begin(), out.end());
    return out;
}

// By default the spacing question is answered "2". The path is what FormatError reports back in
// the damaged-protocol test.
ReadContext xmlContext(std::map<std::string, std::string> answers = {{kAbemSpacingKey, "2"}})
{
    ReadContext c;
    c.path = "line.xml";
    c.answers = std::move(answers);
    return c;
}

// A cable of the given takeouts along a line, electrode k at (k - 1) x a.
Document takeoutCable(const std::vector<int>& takeouts, double a)
{
    Document doc = lineDocument(static_cast<int>(takeouts.size()), a);
    for (size_t e = 0; e < takeouts.size(); ++e) {
        // A gap in the takeouts leaves a gap in x: takeout 17 after 15 sits at 16 × a, not 15 × a.
        doc.cableSet[e].ind = takeouts[e];
        doc.cableSet[e].x = doc.cableSet[e].xHoriz = (takeouts[e] - 1) * a;
    }
    // Profiles are rebuilt after the electrodes move so the document stays consistent for writing.
    recomputeProfiles(doc);
    return doc;
}

std::string writtenXml(const Document& doc)
{
    // Writes through the registered format with default options, which the takeout test matches to
    // 8 channels and the default array type.
    return abemSequenceFormat().write(doc, WriteOptions{}, {});
}

} // namespace

// The instrument's protocols: one row per Rx, on cable electrodes numbered as the file numbers them.
TEST(AbemSequenceRead, RealProtocolsGiveARowPerReceiver)
{
    struct Case {
        const char* file;
        size_t rows;
        Takeouts first, last; // the file's first and last Tx / Rx
    };
    // Row counts and the first and last Tx/Rx of each file, as ascending takeout pairs.
    const Case cases[] = {
        {"Gd32.xml", 288, {1, 11, 2, 3}, {22, 32, 30, 31}},
        {"Gd32_Sr.xml", 42, {2, 3, 1, 11}, {29, 30, 22, 32}},
    };
    for (const Case& c : cases) {
        const std::filesystem::path p = std::filesystem::path(TESK_REALDATA_DIR) / "abem_ls" / c.file;
        // Without the real data folder the test is skipped rather than failed.
        if (!std::filesystem::exists(p))
            GTEST_SKIP() << "real data folder absent: " << p;
        const std::string bytes = readFileBytes(p.string());
        // The reader is chosen from the path and the content, as when opening from disk.
        const Format& f = chooseReader(p.string(), bytes);
        ASSERT_EQ(f.name, "abem-sequence") << c.file;
        ReadContext context = xmlContext();
        context.path = p.string();
        // Checked below: each read row takes this current index.
        context.live.defaultCurrentIndex = 3;
        const ReadResult read = readWith(f, bytes, context);
        ASSERT_TRUE(read.rowsFinished);
        const Document& doc = read.document;
        ASSERT_EQ(doc.measurements.size(), c.rows) << c.file;
        ASSERT_EQ(doc.cableSet.size(), 32u) << c.file << ": electrodes 1 ... 32 all used";
        for (size_t e = 0; e < 32; ++e) {
            EXPECT_EQ(doc.cableSet[e].ind, static_cast<double>(e + 1)) << c.file;
            // With the spacing answer "2", takeout n lies at (n - 1) × 2.
            EXPECT_EQ(doc.cableSet[e].x, 2.0 * static_cast<double>(e)) << c.file << ": (number - 1) x 2 m";
            EXPECT_FALSE(doc.cableSet[e].ext) << c.file;
        }
        EXPECT_EQ(doc.spacing, "2");
        const std::vector<Takeouts> rows = takeoutRows(doc);
        // The rows read equal the file's own Tx/Rx pairs, counted with repeats.
        EXPECT_EQ(rows, fileRows(bytes)) << c.file;
        EXPECT_TRUE(std::binary_search(rows.begin(), rows.end(), c.first)) << c.file;
        EXPECT_TRUE(std::binary_search(rows.begin(), rows.end(), c.last)) << c.file;
        ASSERT_EQ(doc.profiles.size(), 1u);
        EXPECT_EQ(doc.profiles[0].electrodes.size(), 32u);
        for (const MeasurementRow& r : doc.measurements) {
            EXPECT_EQ(r[col::Selected], 1);
            EXPECT_EQ(r[col::Current], 3) << "the default current index in force";
            EXPECT_EQ(r[col::Profile], 0);
            EXPECT_TRUE(isNoValue(r[col::ObservedUI])) << "a planned row has no measured value";
            EXPECT_TRUE(hasValue(r[col::K])) << "placed";
            EXPECT_TRUE(hasValue(r[col::Family])) << "classified";
        }
    }
}

TEST(AbemSequenceRead, SpacingIsAskedWithTheOneInForceAsDefault)
{
    ReadContext context = xmlContext({});
    const std::string text = "<Protocol><Sequence><Measure><Tx>1 4</Tx><Rx>2 3</Rx></Measure></Sequence></Protocol>";
    // The spacing in force is proposed only when it is a usable positive number. 0, empty,
    // negative and 1e306 fall back to "1".
    const std::pair<const char*, const char*> defaults[] = {{"2.5", "2.5"}, {"0.3", "0.3"}, {"0", "1"},
                                                            {"", "1"},      {"-3", "1"},    {"1e306", "1"}};
    for (const auto& [inForce, proposed] : defaults) {
        context.live.spacing = inForce;
        const std::vector<ReadQuestion> q = prepareAbemSequence(text, context);
        // The spacing is the only question asked before reading.
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].key, kAbemSpacingKey);
        EXPECT_EQ(q[0].defaultAnswer, proposed) << "spacing in force \"" << inForce << '"';
        // Without an answer the reader takes the default.
        const Document doc = readAbemSequence(text, context).document;
        ASSERT_EQ(doc.cableSet.size(), 4u);
        EXPECT_EQ(doc.cableSet[3].x, 3 * ParseNumber(proposed)) << "electrode 4, spacing in force \"" << inForce << '"';
    }
    context.answers[kAbemSpacingKey] = "0.5";
    EXPECT_EQ(readAbemSequence(text, context).document.cableSet[3].x, 1.5) << "the answer wins";
}

// Both ways of holding the pair: the Rx's text, or a line of its own before a <Focus>.
TEST(AbemSequenceRead, PairFormsPolesAndUnusedNumbers)
{
    // The text mixes a BOM, a comment mentioning <Sequence>, a pair on its own line before Focus,
    // tab separators, CDATA, a pair split around a Focus ("1" before, "2" after), and a measure
    // without any Rx.
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<Protocol>\r\n<Name> PoleDipole </Name>\r\n<!-- <Sequence> in a comment -->\r\n"
        "<Sequence>\r\n<Measure>\r\n<Tx> 9 0</Tx>\r\n"
        "<Rx>\r\n12 11\r\n<Focus>\r\n<X>  1.0E+0000 </X>\r\n<Z> 2.0E+0000 </Z>\r\n</Focus>\r\n</Rx>\r\n"
        "<Rx>\t20\t19 </Rx>\r\n<Rx><![CDATA[30 29]]></Rx>\r\n</Measure>\r\n"
        "<Measure><Tx>3 5</Tx><Rx>1<Focus><X>0</X></Focus> 2</Rx></Measure>\r\n"
        "<Measure><Tx>3 5</Tx></Measure>\r\n"
        "</Sequence>\r\n</Protocol>\r\n";
    const ReadResult read = readAbemSequence(text, xmlContext());
    const Document& doc = read.document;
    // Tx "9 0" is a pole: 0 names no electrode and becomes the absent one.
    const std::vector<Takeouts> expected{{0, 9, 11, 12}, {0, 9, 19, 20}, {0, 9, 29, 30}, {3, 5, 1, 2}};
    std::vector<Takeouts> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(takeoutRows(doc), sorted);
    std::vector<double> numbers, xs;
    for (const elecrec& e : doc.cableSet) {
        numbers.push_back(e.ind);
        xs.push_back(e.x);
    }
    // Only numbers some row uses become electrodes, in ascending order, and 0 never does.
    EXPECT_EQ(numbers, (std::vector<double>{1, 2, 3, 5, 9, 11, 12, 19, 20, 29, 30})) << "numbers used only";
    // From the spacing answer 2: number 1 at 0, 9 at 16, 30 at 58.
    EXPECT_EQ(xs, (std::vector<double>{0, 2, 4, 8, 16, 20, 22, 36, 38, 56, 58}));
    for (const MeasurementRow& r : doc.measurements) {
        // Every row whose B is takeout 9 belongs to the pole measure.
        if (doc.cableSet.at(static_cast<size_t>(r.electrode(col::B))).ind == 9) {
            EXPECT_EQ(r.electrode(col::A), -1) << "the pole's absent current electrode is A";
        }
    }
    // The measure with a Tx but no Rx gives no row and one warning.
    EXPECT_EQ(read.warnings, std::vector<std::string>{"1 measure names no receiver and gave no row."});
}

// What the writer writes the reader takes back: the same quadruples on the same takeouts.
TEST(AbemSequenceRead, WrittenProtocolReadsBack)
{
    Workbench wb;
    tesk::test::makeCable(wb, 24);
    ArrayGenerator g;
    // Adding PoleDipole first, then DipoleDipole, mixes poles and dipoles in one protocol.
    g.restoreSelection(static_cast<int>(ArrayType::PoleDipole), 0);
    ASSERT_FALSE(AddArrays(wb.document, wb.settings, g, true).message);
    g.restoreSelection(static_cast<int>(ArrayType::DipoleDipole), 0);
    ASSERT_FALSE(AddArrays(wb.document, wb.settings, g, true).message);
    const Document& planned = wb.document;
    ASSERT_GT(planned.measurements.size(), 50u);
    ASSERT_TRUE(std::any_of(planned.measurements.begin(), planned.measurements.end(), [](const MeasurementRow& r) {
        return r.electrode(col::A) == -1;
    })) << "the protocol holds poles";

    // The reader is given spacing 5 and is expected to place each takeout at the planned cable's
    // x.
    const Document back = readAbemSequence(writtenXml(planned), xmlContext({{kAbemSpacingKey, "5"}})).document;
    EXPECT_EQ(takeoutRows(back), takeoutRows(planned));
    EXPECT_EQ(back.measurements.size(), planned.measurements.size());
    for (const elecrec& e : back.cableSet) {
        const auto same = std::find_if(planned.cableSet.begin(), planned.cableSet.end(),
                                       [&](const elecrec& p) { return p.ind == e.ind; });
        ASSERT_NE(same, planned.cableSet.end()) << "electrode " << e.ind;
        EXPECT_NEAR(e.x, same->x, 1e-9) << "electrode " << e.ind;
    }
}

// A cable whose takeouts are not its positions + 1 (takeout 16 missing) is written with its takeouts.
TEST(AbemSequenceWrite, ElectrodesAreWrittenByTheirTakeouts)
{
    // Takeouts 1 to 15 and then 17 to 32: 31 electrodes, with position 15 holding takeout 17.
    std::vector<int> takeouts(15);
    std::iota(takeouts.begin(), takeouts.end(), 1);
    for (int k = 17; k <= 32; ++k)
        takeouts.push_back(k);
    Document doc = takeoutCable(takeouts, 2.0);
    // Rows use positions. In the second, positions 20, 28, 30 hold takeouts 22, 30, 32, and the
    // absent A is written as 0.
    doc.measurements = {row(13, 16, 14, 15), row(-1, 20, 28, 30), row(0, 5, 1, 2)};
    const std::string text = writtenXml(doc);
    const std::vector<Measure> measures = parseMeasures(text);
    ASSERT_EQ(measures.size(), 3u);
    EXPECT_EQ(measures[0].tx, (std::pair{18, 14})) << "positions 16 and 13: takeouts 18 and 14";
    EXPECT_EQ(measures[0].rx.at(0).pair, (std::pair{17, 15}));
    EXPECT_EQ(measures[1].tx, (std::pair{22, 0}));
    EXPECT_EQ(measures[1].rx.at(0).pair, (std::pair{32, 30}));
    EXPECT_EQ(measures[2].tx, (std::pair{6, 1}));

    // With spacing 2 the read cable matches takeoutCable: takeout n at (n - 1) × 2.
    const Document back = readAbemSequence(text, xmlContext()).document;
    EXPECT_EQ(takeoutRows(back), takeoutRows(doc));
    for (const elecrec& e : back.cableSet)
        EXPECT_EQ(e.x, (e.ind - 1) * 2.0) << "electrode " << e.ind;

    // A cable the program created (takeout = position + 1) is written as before, byte for byte.
    Document line = lineDocument(32, 2.0);
    line.measurements = doc.measurements;
    // Byte-for-byte equal to writing the export rows with 32 electrodes, 8 channels and the
    // default array type.
    EXPECT_EQ(writtenXml(line),
              abemSequence(BuildExportRows(line, col::A, true), 32, 8, SequenceOptions{}.arrayType, nullptr));
}

TEST(AbemSequenceWrite, PositionsWhenTheUsedTakeoutsAreNoDistinctWholeNumbers)
{
    const std::vector<int> positions{1, 2, 3, 4, 5};
    struct Case {
        const char* what;
        std::vector<double> ind;
        std::vector<int> numbers;
    };
    // Takeouts are written when every used one is a distinct whole number from 1 to 10000, and an
    // unused electrode then gets 0. Any used takeout breaking that rule switches all electrodes to
    // positions 1 to 5. A bad or shared takeout on the unused electrode does not.
    const Case cases[] = {
        {"takeouts", {3, 7, 9, 11, 2}, {3, 7, 9, 11, 0}},
        {"a takeout shared", {3, 7, 9, 3, 2}, positions},
        {"a fractional takeout", {3, 7.5, 9, 11, 2}, positions},
        {"a takeout 0", {3, 0, 9, 11, 2}, positions},
        {"a negative takeout", {3, -7, 9, 11, 2}, positions},
        {"a takeout above the largest", {3, 10001, 9, 11, 2}, positions},
        {"no takeout", {3, NoValue, 9, 11, 2}, positions},
        {"a bad takeout no row uses", {3, 7, 9, 11, 0.5}, {3, 7, 9, 11, 0}},
        {"a shared takeout no row uses", {3, 7, 9, 11, 3}, {3, 7, 9, 11, 0}},
    };
    for (const Case& c : cases) {
        Document doc = lineDocument(5);
        for (size_t e = 0; e < 5; ++e)
            doc.cableSet[e].ind = c.ind[e];
        // Electrode 4 is used by no row; the row on electrode 9 lies outside the cable and is left out.
        doc.measurements = {row(0, 1, 2, 3), row(-1, 0, 3, 2), row(0, 1, 2, 9)};
        EXPECT_EQ(abemElectrodeNumbers(doc, BuildExportRows(doc, col::A, true)), c.numbers) << c.what;
    }
}

TEST(AbemSequenceRead, DamagedProtocolsAreErrorsWithTheirLine)
{
    struct Case {
        std::string text;
        int line;
        std::string reason; // the reason, or its beginning when it ends in "..."
    };
    const std::string open = "<?xml version=\"1.0\" ?>\n<Protocol>\n<Sequence>\n<Measure>\n";
    const std::string close = "</Measure>\n</Sequence>\n</Protocol>\n";
    // One more empty element than kAbemMostElements allows, plus the two enclosing elements.
    std::string elements = "<Protocol><Sequence>";
    for (size_t k = 0; k <= kAbemMostElements; ++k)
        elements += "<a/>";
    const Case cases[] = {
        {"free text, no markup\n", 1, "not well-formed XML: ..."},
        {open + "<Tx>1 2</Tx>\n<Rx>3 4</Tx>\n" + close, 6, "not well-formed XML: ..."},
        {"<?xml version=\"1.0\" ?>\n<Workbook><Sequence/></Workbook>\n", 0,
         "no <Protocol> element: not an ABEM protocol"},
        {"<?xml version=\"1.0\" ?>\n<Protocol>\n<Name>x</Name>\n</Protocol>\n", 2,
         "the protocol holds no <Sequence> element"},
        {open + "<Rx>3 4</Rx>\n" + close, 4, "the measure holds no Tx"},
        {open + "<Tx>1 2</Tx>\n<Tx>5 6</Tx>\n<Rx>3 4</Rx>\n" + close, 6, "the measure holds a second Tx"},
        {open + "<Tx>1 2 3</Tx>\n<Rx>3 4</Rx>\n" + close, 5, "Tx \"1 2 3\" does not hold two electrode numbers"},
        {open + "<Tx>1 2</Tx>\n<Rx>3</Rx>\n" + close, 6, "Rx \"3\" does not hold two electrode numbers"},
        {open + "<Tx>1 2</Tx>\n<Rx></Rx>\n" + close, 6, "Rx \"\" does not hold two electrode numbers"},
        {open + "<Tx>1 2</Tx>\n<Rx>\n3 4.5\n<Focus><X>1</X></Focus>\n</Rx>\n" + close, 7,
         "Rx electrode \"4.5\" is not a whole number from 0"},
        {open + "<Tx>-1 2</Tx>\n<Rx>3 4</Rx>\n" + close, 5, "Tx electrode \"-1\" is not a whole number from 0"},
        {open + "<Tx>1 2</Tx>\n<Rx>3 x4</Rx>\n" + close, 6, "Rx electrode \"x4\" is not a whole number from 0"},
        {open + "<Tx>1 2</Tx>\n<Rx>3 10001</Rx>\n" + close, 6, "electrode number \"10001\" is larger than 10000"},
        {open + "<Tx>99999999999999999999 2</Tx>\n<Rx>3 4</Rx>\n" + close, 5,
         "electrode number \"99999999999999999999\" is larger than 10000"},
        {open + "<Tx>0 0</Tx>\n<Rx>3 4</Rx>\n" + close, 5, "Tx names no electrode"},
        {open + "<Tx>1 2</Tx>\n<Rx>4 4</Rx>\n" + close, 6, "Rx names electrode 4 twice"},
        {elements + "</Sequence></Protocol>", 0, "the file holds more than 2000000 elements: too many for a protocol"},
    };
    for (const Case& c : cases) {
        const std::string shown = c.text.substr(0, 120);
        try {
            readAbemSequence(c.text, xmlContext());
            ADD_FAILURE() << "no error: " << shown;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.path(), "line.xml");
            EXPECT_EQ(e.line(), c.line) << shown;
            // Only the prefix is compared, since the XML parser's own description follows it.
            if (c.reason.ends_with("...")) {
                EXPECT_TRUE(e.reason().starts_with(c.reason.substr(0, c.reason.size() - 3))) << e.reason();
            } else {
                EXPECT_EQ(e.reason(), c.reason) << shown;
            }
        }
    }
    const std::string good = open + "<Tx>1 2</Tx>\n<Rx>3 4</Rx>\n" + close;
    // Spacing answers that are zero, negative, non-numeric, empty or too large are all errors.
    for (const char* spacing : {"0", "-2", "abc", "", "1e306"})
        try {
            readAbemSequence(good, xmlContext({{kAbemSpacingKey, spacing}}));
            ADD_FAILURE() << "spacing \"" << spacing << "\" taken";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.reason(), "the electrode spacing \"" + std::string(spacing) + "\" is not a positive number");
        }
}

// The registry reads the protocol by its content, whatever its name; nothing else claims it.
TEST(AbemSequenceRead, RegistryIdentifiesTheProtocol)
{
    const Format* f = findFormat("abem-sequence");
    ASSERT_NE(f, nullptr);
    // The format must read, write and offer the prepare step that asks the spacing.
    ASSERT_TRUE(f->canRead() && f->canWrite() && f->prepare);
    // Accepted heads have a <Protocol> opening tag, a space before > allowed, followed by a
    // Sequence or Measure tag. Plural names, a Protocol holding only Name, and Sequence without
    // Protocol are rejected.
    const std::pair<const char*, bool> heads[] = {
        {"<?xml version=\"1.0\" ?>\n<Protocol>\n\t<Name>GD32</Name>\n\t<Sequence>\n", true},
        {"<Protocol><Measure><Tx>1 2</Tx>", true},
        {"<Protocol >\n<Sequence/>", true},
        {"<?xml version=\"1.0\" ?>\n<Protocols><Sequences>", false},
        {"<?xml version=\"1.0\" ?>\n<Protocol><Name>x</Name>", false},
        {"<Sequence><Measure>", false},
        {"Protocol Sequence Measure\r\n1 2 3 4\r\n", false},
    };
    for (const auto& [head, is] : heads)
        EXPECT_EQ(f->identify(head), is) << head;

    Document doc = lineDocument(6);
    doc.measurements = {row(0, 1, 2, 3), row(-1, 0, 4, 5)};
    const std::string written = writtenXml(doc);
    // No other format's content test may claim a written protocol.
    for (const Format& other : formats()) {
        if (&other != f && other.identify) {
            EXPECT_FALSE(other.identify(written)) << other.name << " claims the protocol";
        }
    }
    // The content decides the reader whatever the extension, or with none.
    for (const char* path : {"line.xml", "line.txt", "line.dat", "line"})
        EXPECT_EQ(&chooseReader(path, written), f) << path;
    EXPECT_EQ(&chooseReader("other.xml", "<?xml version=\"1.0\" ?><Workbook/>"), f)
        << "an .xml file no content test takes goes to its extension's reader, which says what is wrong";
}

// The window's open dialog offers the protocol, and the dispatcher opens it through that filter.
TEST(AbemSequenceRead, OpenDialogFilterOpensTheProtocol)
{
    const std::filesystem::path p = std::filesystem::path(TESK_REALDATA_DIR) / "abem_ls" / "Gd32_Sr.xml";
    if (!std::filesystem::exists(p))
        GTEST_SKIP() << "real data folder absent: " << p;
    // Each of the first four switching types must offer an *.xml filter.
    for (int type = 0; type < 4; ++type) {
        const std::vector<OpenFilter> filters = openFilters(switchingTypeAt(type), Language::English);
        const auto xml = std::find_if(filters.begin(), filters.end(), [](const OpenFilter& f) {
            return std::find(f.patterns.begin(), f.patterns.end(), "*.xml") != f.patterns.end();
        });
        ASSERT_NE(xml, filters.end()) << "switching type " << type;
        DispatchContext context;
        context.reader = xml->reader;
        // The reader comes from the chosen filter rather than from detection.
        context.readerFromFilter = true;
        const OpenedFile opened = dispatchFile(p.string(), context);
        EXPECT_EQ(opened.format, "abem-sequence");
        EXPECT_EQ(opened.document.measurements.size(), 42u);
        EXPECT_EQ(opened.parameter, Parameter::SyntheticUI) << "a planned protocol shows its synthetic U/I";
    }
}
