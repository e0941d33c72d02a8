// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/FormatRegistry.h"

#include "../../support/DocumentFixtures.h"
#include "core/display/XyzFile.h"
#include "core/formats/AbemSequence.h"
#include "core/formats/ColumnText.h"
#include "core/formats/ExportRows.h"
#include "core/formats/ProjectFile.h"
#include "core/numeric/FileIo.h"
#include "core/protocol/ArrayGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

using namespace tesk;

namespace {

// Res2dInv content, which the read further down turns into three rows on six electrodes.
const char* kRes2dInv = "Line 1\r\n1.0\r\n1\r\n3\r\n1\r\n0\r\n0 1 10\r\n1 1 12\r\n2 1 14\r\n0\r\n0\r\n0\r\n0\r\n";
// Column text with two Wenner rows of a = 5: C1, C2 = 0, 15 with P1, P2 = 5, 10, then 5, 20 with
// 10, 15.
const char* kColumn = "C1 C2 P1 P2 RES\r\n0 15 5 10 2.5\r\n5 20 10 15 2.6\r\n";
// Project content, recognised as such whether the path ends in .txt or .qpx.
const char* kProject = "2 7 0 @ n\r\n2\r\n";

// Every registered format must have a unique name, a long name and extensions that start with '.',
// and every readable format must have an identify test on content.
TEST(FormatRegistry, EveryFormatDescribesItselfOnce)
{
    std::set<std::string> names;
    for (const Format& f : formats()) {
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_FALSE(f.longName.empty()) << f.name;
        EXPECT_FALSE(f.extensions.empty()) << f.name;
        for (const std::string& e : f.extensions)
            EXPECT_EQ(e.front(), '.') << f.name;
        if (f.canRead()) {
            EXPECT_TRUE(f.identify) << f.name << ": a reader needs a content test";
        }
    }
    for (const char* readable : {"project", "column", "res2dinv"})
        ASSERT_TRUE(findFormat(readable) && findFormat(readable)->canRead()) << readable;
    // Extension lookup: .t3d resolves to column and .qpx to project, and each of the four sequence
    // extensions resolves to a sequence writer.
    EXPECT_EQ(formatForExtension(".t3d", true)->name, "column");
    EXPECT_EQ(formatForExtension(".qpx", true)->name, "project");
    for (auto [extension, name] : {std::pair{".swi", "kelx64"}, std::pair{".txt", "vyr-sequence"},
                                   std::pair{".xml", "abem-sequence"}, std::pair{".tmg", "volar"}}) {
        ASSERT_NE(formatForExtension(extension, true), nullptr) << extension;
        EXPECT_EQ(formatForExtension(extension, true)->name, name);
        EXPECT_TRUE(formatForExtension(extension, true)->sequence) << name;
    }
}

TEST(FormatRegistry, ContentPicksTheReaderWhateverTheExtension)
{
    struct Case {
        const char* path;
        const char* bytes;
        const char* reader;
    };
    const Case cases[] = {
        {"line.dat", kRes2dInv, "res2dinv"},      // extension and content agree
        {"line.txt", kRes2dInv, "res2dinv"},      // a text extension another reader claims
        {"line.abc", kRes2dInv, "res2dinv"},      // an extension nobody claims
        {"data.dat", kColumn, "column"},          // Res2dInv's extension, column-text content
        {"survey.txt", kProject, "project"},
        {"survey.qpx", kProject, "project"},
        {"logger.txt", "free text\r\n", "vyr-listing"}, // no content matches: the extension decides
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseReader(c.path, c.bytes).name, c.reader) << c.path;
    // A reader named as the third argument is used even when the content matches another reader.
    // An unknown name throws FormatError, as does content no reader matches under an extension no
    // reader claims.
    EXPECT_EQ(chooseReader("line.dat", kRes2dInv, "column").name, "column") << "a named reader wins";
    EXPECT_THROW(chooseReader("x.dat", kRes2dInv, "nonsense"), FormatError);
    EXPECT_THROW(chooseReader("x.abc", "free text"), FormatError);
}

TEST(FormatRegistry, ReadersGiveDocumentsOrFormatErrors)
{
    ReadContext context;
    context.path = "line.txt";
    // chooseReader picks res2dinv by content despite the .txt path, and readWith runs it with the
    // context.
    ReadResult r = readWith(chooseReader(context.path, kRes2dInv), kRes2dInv, context);
    EXPECT_EQ(r.document.measurements.size(), 3u);
    EXPECT_EQ(r.document.cableSet.size(), 6u) << "three Wenner spreads of a = 1 from x = 0, 1, 2";

    // A sequence without its blocks says what it misses.
    context.path = "seq.swi";
    try {
        // A line of numbers without a KELx64 sequence's blocks is refused, and the error carries
        // the context's path.
        readWith(*findFormat("kelx64"), "1 2 3 4\r\n", context);
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.path(), "seq.swi");
        EXPECT_NE(std::string(e.what()).find("not a KELx64 sequence"), std::string::npos) << e.what();
    }

    // A damaged project reports the line.
    context.path = "bad.qpx";
    try {
        readWith(*findFormat("project"), "2 7 0 @ n\r\nmany\r\n", context);
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_NE(std::string(e.what()).find("bad.qpx:2: "), std::string::npos) << e.what();
    }
}

TEST(FormatRegistry, ColumnExtensionNamesTheSurveyType)
{
    ReadContext context;
    context.live.surveyType = SurveyType::Land2D;
    // The live survey type is Land2D, yet the survey type read from kColumn follows the extension:
    // .t3d gives index 1, .cht gives 2 and .t2d gives 0.
    for (auto [path, survey] : {std::pair{"x.t3d", 1}, std::pair{"x.cht", 2}, std::pair{"x.t2d", 0}}) {
        context.path = path;
        EXPECT_EQ(indexOf(readWith(*findFormat("column"), kColumn, context).document.surveyType), survey) << path;
    }
}

TEST(FormatRegistry, SavesThroughTheWritersWithTheirExtensions)
{
    namespace fs = std::filesystem;
    // The test works in its own directory under the temporary path and clears it before and after.
    const fs::path dir = fs::temp_directory_path() / "tesk_format_registry";
    fs::remove_all(dir);
    fs::create_directories(dir);
    Document doc = test::lineDocument(6, 2.0);
    doc.measurements.push_back(test::row(0, 1, 2, 3));
    doc.measurements[0][col::ObservedUI] = 0.123456789;
    doc.surveyType = SurveyType::Land3D;

    // saveDocument replaces the chosen extension with the writer's and returns the path it wrote:
    // project writes .qpx, and column writes .t3d for this Land3D document although .t2d was
    // chosen.
    EXPECT_EQ(saveDocument(*findFormat("project"), doc, (dir / "a.txt").string()), (dir / "a.qpx").string());
    EXPECT_EQ(saveDocument(*findFormat("column"), doc, (dir / "a.t2d").string()), (dir / "a.t3d").string());
    // A 2-D Res2dInv file cannot hold a 3-D layout: refused with the file it would have written.
    try {
        // A path without an extension gets .dat; the refusal names that path and leaves no file
        // behind.
        saveDocument(*findFormat("res2dinv"), doc, (dir / "a").string());
        ADD_FAILURE() << "a 3-D layout written as 2-D Res2dInv data";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.path(), (dir / "a.dat").string());
        EXPECT_NE(e.reason().find("3-D"), std::string::npos) << e.reason();
    }
    EXPECT_FALSE(fs::exists(dir / "a.dat"));
    doc.surveyType = SurveyType::Land2D;
    EXPECT_EQ(saveDocument(*findFormat("res2dinv"), doc, (dir / "a").string()), (dir / "a.dat").string());
    // The project file written first is read back with its one row and the same number of
    // electrodes.
    const Document back = parseProject(readFileBytes((dir / "a.qpx").string()));
    ASSERT_EQ(back.measurements.size(), 1u);
    EXPECT_EQ(back.cableSet.size(), doc.cableSet.size());

    // A write that fails leaves what stood there before.
    fs::create_directories(dir / "b.qpx" / "inside");
    EXPECT_THROW(saveDocument(*findFormat("project"), doc, (dir / "b.qpx").string()), IoError);
    EXPECT_TRUE(fs::is_directory(dir / "b.qpx" / "inside"));
    // vyr-listing cannot write a document, so saving through it throws FormatError.
    EXPECT_THROW(saveDocument(*findFormat("vyr-listing"), doc, (dir / "c.txt").string()), FormatError);
    fs::remove_all(dir);
}

TEST(FormatRegistry, SequencesWriteASecondFileForAShiftedCable)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "tesk_format_registry_sequences";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Five rows (a, a + 1, a + 2, a + 3) for a = 0 to 4 on eight electrodes, plus one row with B
    // absent, all selected.
    Document doc = test::lineDocument(8);
    for (int a = 0; a + 3 < 8; ++a)
        doc.measurements.push_back(test::row(a, a + 1, a + 2, a + 3));
    doc.measurements.push_back(test::row(0, -1, 2, 3)); // no code for an absent B in KELx64
    for (MeasurementRow& r : doc.measurements)
        r[col::Selected] = 1;
    const std::string chosen = (dir / "line.txt").string();
    auto rowLines = [](const std::string& path) {
        const std::string text = readFileBytes(path);
        return std::count(text.begin(), text.end(), '\n') - 2 - 8; // less "# ..." lines and coordinates
    };

    // With no cable shift, only the first file is written; it holds 5 of the 6 rows, and one
    // warning names the row left out.
    SequenceFiles one = saveSequence(*findFormat("kelx64"), doc, chosen);
    EXPECT_EQ(one.paths, std::vector<std::string>{(dir / "line.swi").string()}) << "no shift: one file";
    EXPECT_EQ(rowLines(one.paths[0]), 5);
    EXPECT_EQ(one.warnings, std::vector<std::string>{"line.swi: 1 row was left out: the KELx64 sequence has no code "
                                                     "for an absent B, M or N electrode."});
    EXPECT_FALSE(fs::exists(dir / "line_2_n.swi"));

    doc.cableShift = 2;
    std::vector<std::string> warnings;
    WriteOptions options;
    options.warnings = &warnings;
    EXPECT_EQ(saveDocument(*findFormat("kelx64"), doc, chosen, options), (dir / "line.swi").string());
    ASSERT_TRUE(fs::exists(dir / "line_2_n.swi"));
    // With shift 2, the rows starting at 2, 3 and 4 are rows 0, 1 and 2 shifted, so the second
    // file keeps only those starting at 0 and 1. The B-less row shifted becomes (2, -1, 4, 5),
    // which matches no row, so it is taken again and left out again.
    EXPECT_EQ(rowLines((dir / "line_2_n.swi").string()), 2) << "the rows starting at 0 and 1";
    EXPECT_EQ(warnings.size(), 2u) << "the row without B is in both files";

    doc.cableShift = 9;
    // Shift 9 is beyond the 8 electrodes, so no row is reproduced and the second file equals the
    // first; vyr-sequence writes .txt although .dat was chosen.
    SequenceFiles beyond = saveSequence(*findFormat("vyr-sequence"), doc, (dir / "line.dat").string());
    EXPECT_EQ(beyond.paths, (std::vector<std::string>{(dir / "line.txt").string(), (dir / "line_2_n.txt").string()}));
    EXPECT_EQ(readFileBytes(beyond.paths[1]), readFileBytes(beyond.paths[0])) << "shift beyond the cable: every row";
    EXPECT_EQ(std::ranges::count(readFileBytes(beyond.paths[1]), '\n'), 6);

    doc.measurements.clear();
    // Even with no rows, and the shift still at 9, both files are written, the second equal to
    // abemSequence given no rows.
    SequenceFiles empty = saveSequence(*findFormat("abem-sequence"), doc, chosen);
    ASSERT_EQ(empty.paths.size(), 2u);
    EXPECT_EQ(readFileBytes(empty.paths[1]), abemSequence({}, 0, 8, 1, nullptr)) << "header lines only";
    // _2_n goes before the extension of the file name only; the dot in the directory b.c is
    // ignored.
    EXPECT_EQ(secondPositionPath("/a/b.c/line.xml"), "/a/b.c/line_2_n.xml");
    // project is not a sequence format, so saveSequence refuses it.
    EXPECT_THROW(saveSequence(*findFormat("project"), doc, chosen), FormatError);
    fs::remove_all(dir);
}

} // namespace

TEST(FormatRegistry, WritersTakeTheirOwnOptions)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "tesk_format_options";
    fs::remove_all(dir);
    fs::create_directories(dir);
    Document doc = test::lineDocument(6, 2.0);
    doc.measurements = {test::row(0, 1, 2, 3), test::row(1, 2, 3, 4), test::row(0, 1, 3, 4)};
    for (MeasurementRow& r : doc.measurements)
        r[col::ObservedUI] = 0.5;

    // Each writer reads its own struct...
    const std::string column =
        saveDocument(*findFormat("column"), doc, (dir / "a.t2d").string(), ColumnTextOptions{100.0, false});
    // The column file must equal columnTextExport of the same document with the same options.
    EXPECT_EQ(readFileBytes(column), columnTextExport(doc, {100.0, false}));
    SequenceOptions abem;
    abem.channels = 2;
    abem.arrayType = 3;
    const std::string xml = saveDocument(*findFormat("abem-sequence"), doc, (dir / "a").string(), abem);
    const std::vector<ExportRow> rows = BuildExportRows(doc, col::A, true);
    // The ABEM file must equal abemSequence built from every row BuildExportRows returns, the
    // electrode numbers for those rows, 2 channels and array type 3.
    EXPECT_EQ(readFileBytes(xml), abemSequence(rows, abemElectrodeNumbers(doc, rows), 2, 3, nullptr));

    // ... and refuses another format's, naming the file it would have written, which stays unwritten.
    try {
        saveDocument(*findFormat("column"), doc, (dir / "b.t2d").string(), SequenceOptions{});
        ADD_FAILURE() << "column text written with a sequence's options";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.path(), (dir / "b.t2d").string());
        EXPECT_EQ(e.reason(), "the writer was given the options of another format");
    }
    EXPECT_FALSE(fs::exists(dir / "b.t2d"));
    try {
        saveSequence(*findFormat("kelx64"), doc, (dir / "b.swi").string(), ColumnTextOptions{});
        ADD_FAILURE() << "a sequence written with column-text options";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.path(), (dir / "b.swi").string());
    }
    EXPECT_FALSE(fs::exists(dir / "b.swi"));
    fs::remove_all(dir);
}

TEST(FormatRegistry, TheWindowsOtherExportsAreWriteOnlyFormats)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "tesk_format_exports";
    fs::remove_all(dir);
    fs::create_directories(dir);

    ArrayGenerator g;
    GeneratorInputs in;
    in.electrodeCount = 12;
    in.spacing = 2.0;
    // restoreSelection picks the dipole-dipole type, and pageShown with 12 electrodes at spacing 2
    // fills the generated set, which must hold at least five arrays.
    g.restoreSelection(static_cast<int>(ArrayType::DipoleDipole), 0);
    g.pageShown(in, false);
    ASSERT_GT(g.generatedCount(), 4);
    std::vector<std::string> warnings;
    // The path returned has 1 before the extension: prot.txt gives prot1.txt, and the
    // generator-abem writer gives prot1.xml.
    EXPECT_EQ(saveFile(*findFormat("generator-protocol"), (dir / "prot.txt").string(), GeneratorProtocolOptions{&g}),
              (dir / "prot1.txt").string());
    EXPECT_EQ(readFileBytes((dir / "prot1.txt").string()), generatorProtocolText(g.generatedSet()));
    EXPECT_EQ(saveFile(*findFormat("generator-abem"), (dir / "prot.txt").string(),
                       WriteOptions(GeneratorProtocolOptions{&g, 4}, &warnings)),
              (dir / "prot1.xml").string());
    EXPECT_EQ(readFileBytes((dir / "prot1.xml").string()), generatorAbemSequence(g, 4, nullptr));
    // With no generator in the options, the protocol writer throws and creates no file.
    EXPECT_THROW(saveFile(*findFormat("generator-protocol"), (dir / "none.txt").string(), {}), FormatError);
    EXPECT_FALSE(fs::exists(dir / "none1.txt"));

    const std::vector<XyzPoint> nodes{{0.0, -1.0, 10.0}, {2.0, -1.5, 12.5}};
    // xyz replaces .txt with .dat but keeps n.DAT exactly as given.
    EXPECT_EQ(saveFile(*findFormat("xyz"), (dir / "nodes.txt").string(), XyzOptions{nodes}),
              (dir / "nodes.dat").string());
    EXPECT_EQ(readFileBytes((dir / "nodes.dat").string()), writeXyzFile(nodes));
    EXPECT_EQ(saveFile(*findFormat("xyz"), (dir / "n.DAT").string(), XyzOptions{nodes}), (dir / "n.DAT").string());

    // Registered last and unreadable, they take no file from a reader or a writer.
    for (const char* name : {"generator-protocol", "generator-abem", "xyz", "tlf", "ip2"}) {
        ASSERT_NE(findFormat(name), nullptr) << name;
        EXPECT_FALSE(findFormat(name)->canRead()) << name;
        EXPECT_TRUE(findFormat(name)->canWrite()) << name;
    }
    // Registering them does not change what these extensions resolve to, and content still picks
    // res2dinv for nodes.dat.
    for (auto [extension, name] :
         {std::pair{".txt", "vyr-sequence"}, std::pair{".xml", "abem-sequence"}, std::pair{".dat", "res2dinv"}})
        EXPECT_EQ(formatForExtension(extension, true)->name, name) << extension;
    EXPECT_EQ(chooseReader("nodes.dat", kRes2dInv).name, "res2dinv");
    fs::remove_all(dir);
}
