// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/FileDispatch.h"

#include "core/formats/ProjectFile.h"
#include "core/numeric/FileIo.h"
#include "core/model/Classification.h"
#include "core/model/Placement.h"
#include "core/protocol/ArrayFamily.h"
#include "../../support/DocumentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

using namespace tesk;

namespace {

// Tests dispatchFile. It chooses a reader from a file's name, content and DispatchContext, runs
// it, then applies common steps (classification, placement, family codes, the context's rejection
// criteria, the displayed parameter) and returns an OpenedFile with captions and flags. Further
// tests cover the open and save dialog filter lists and their agreement with the format registry.
// They also cover the questions a reader asks before reading, the recent-file list, and start-up
// arguments. Inputs are short inline column texts and files under the test data folders; the
// real-data checks run only when that folder exists.
const char* kProtocol = "C1 C2 P1 P2\r\n0 15 5 10\r\n5 20 10 15\r\n";
const char* kData = "C1 C2 P1 P2 RES\r\n0 15 5 10 2.5\r\n5 20 10 15 2.6\r\n";
const char* kDataWithEta = "C1 C2 P1 P2 RES ETA\r\n0 15 5 10 2.5 1\r\n5 20 10 15 2.6 2\r\n";

TEST(FileDispatch, DisplayedParameterFollowsTheData)
{
    struct Case {
        const char* text;
        int before, after;
    };
    const Case cases[] = {
        {kProtocol, 1, 0}, {kProtocol, 7, 0},       // a protocol shows its synthetic U/I
        {kData, 0, 1},     {kData, 3, 1},           // data: resistivity instead of nothing or QF
        {kData, 4, 1},     {kData, 5, 1},           // no chargeability: no polarizability
        {kDataWithEta, 4, 4}, {kDataWithEta, 2, 2}, // what the data hold stays
    };
    for (const Case& c : cases) {
        DispatchContext context;
        context.parameter = parameterAt(c.before);
        // Text is passed directly, so only the ".t2d" name and the content choose the reader; the
        // check compares the displayed parameter's index before and after.
        EXPECT_EQ(indexOf(dispatchFile("x.t2d", c.text, context).parameter), c.after) << c.text << " from " << c.before;
    }
}

TEST(FileDispatch, CommonStepsRunAfterEveryReader)
{
    DispatchContext context;
    // Both resistivities, 2.5 and 2.6, exceed rhoMax 1.0, so both rows must come out rejected.
    context.criteria.rhoMax = 1.0; // every apparent resistivity is too high
    const OpenedFile opened = dispatchFile("/data/line 1.t3d", kData, context);
    const Document& doc = opened.document;
    EXPECT_EQ(indexOf(doc.surveyType), 1) << "\".t3d\" is Land 3D before the reader runs";
    ASSERT_EQ(doc.measurements.size(), 2u);
    for (const MeasurementRow& r : doc.measurements) {
        EXPECT_EQ(r[col::Rejected], 1) << "error criteria of the context";
        EXPECT_TRUE(hasValue(r[col::K])) << "placed";
        EXPECT_EQ(r[col::Family], 5) << "family code: Wenner";
    }
    // With a default context, the caption prefix and the application title come from the context,
    // and both end in the file's base name without its folder.
    EXPECT_EQ(opened.caption, "KEL-TESK - line 1.t3d");
    EXPECT_EQ(opened.applicationTitle, "TeskProtocol -line 1.t3d");
    EXPECT_TRUE(opened.observedHeader);
    EXPECT_FALSE(opened.voltageHeader);
    EXPECT_FALSE(opened.project);
    EXPECT_TRUE(opened.protocolName.empty()) << "only receiver types name their protocol after the file";
    EXPECT_TRUE(opened.document.ipWindows.empty());

    Document receiver;
    receiver.switchingType = SwitchingType::VyrMN;
    // A live cable-set context with a receiver switching type changes the caption prefix and makes
    // protocolName the file's base name with ".txt".
    context.live = ColumnTextContext::of(receiver);
    const OpenedFile vyr = dispatchFile("/data/line 1.t2d", kData, context);
    EXPECT_EQ(vyr.caption, "Orbivane-TESK - line 1.t2d");
    EXPECT_EQ(vyr.protocolName, "line 1.txt");
}

TEST(FileDispatch, ProjectsKeepTheirSwitchingTypeAndNameTheProtocol)
{
    Document doc = test::lineDocument(4, 5.0);
    doc.switchingType = SwitchingType::Universal;
    doc.measurements.push_back(test::row(0, 1, 2, 3));
    doc.measurements[0][col::ObservedUI] = 1.0;
    DispatchContext context;
    context.edition = Edition::Plw;
    context.criteria.rhoMax = 1.0;
    // projectText serialises the document and dispatch reads it back as a project.
    const OpenedFile opened = dispatchFile("p.qpx", projectText(doc), context);
    EXPECT_TRUE(opened.project);
    // The project's own switching type (index 3) survives loading, whatever the context holds.
    EXPECT_EQ(indexOf(opened.document.switchingType), 3);
    EXPECT_EQ(opened.caption, "PLW-TESK - p.qpx");
    // The protocol name here does not come from "p.qpx" but from the project's own content.
    EXPECT_EQ(opened.protocolName, "4_0_4.txt");
    // The project reader leaves the common steps to the dispatcher.
    const MeasurementRow& r = opened.document.measurements.at(0);
    EXPECT_EQ(r[col::Family], 3);
    // The row is rejected by rhoMax 1.0, just as the column rows above are, which shows dispatch
    // applies criteria to projects too.
    EXPECT_EQ(r[col::Rejected], 1);
    EXPECT_TRUE(hasValue(r[col::AppRes]));
}

TEST(FileDispatch, OpenDialogFiltersPerSwitchingType)
{
    // Collects the reader name of each open filter for one switching type, in dialog order.
    auto readers = [](int type) {
        std::vector<std::string> r;
        for (const OpenFilter& f : openFilters(switchingTypeAt(type), Language::English))
            r.push_back(f.reader);
        return r;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(readers(0),
              (V{"project", "vyr-listing", "vyr-sequence", "vyr-listing", "auto", "bert", "abem-sequence"}));
    EXPECT_EQ(readers(2), (V{"project", "kelx64", "mery24", "auto", "medusa", "bert", "abem-sequence"}));
    EXPECT_EQ(readers(3), (V{"project", "auto", "bert", "abem-sequence"}));
    // Entries 1 and 3 both read with vyr-listing; only newDataSet tells them apart.
    EXPECT_TRUE(openFilters(SwitchingType::VyrMN, Language::English)[3].newDataSet);
    EXPECT_FALSE(openFilters(SwitchingType::VyrMN, Language::English)[1].newDataSet);
    EXPECT_EQ(openFilters(SwitchingType::Universal, Language::English)[1].label, "Tesk,Res2dInv,Omega,Syscal,ABEM");
    EXPECT_EQ(saveFilters()[1].label, " Tesk file");
    // Under every switching type the instrument entry offers the Syscal Pro binary files.
    for (int type = 0; type < SwitchingTypeCount; ++type)
        for (const OpenFilter& f : openFilters(switchingTypeAt(type), Language::English))
            if (f.reader == "auto") {
                EXPECT_NE(std::find(f.patterns.begin(), f.patterns.end(), "*.bin"), f.patterns.end()) << type;
            }
}

TEST(FileDispatch, DialogFiltersAreTheRegistrysNamesAndExtensions)
{
    // Whatever the switching type and language, an entry reads with a registered reader, and
    // each pattern is an extension a readable format takes.
    auto readable = [](const std::string& pattern) {
        // A pattern such as "*.qpx" loses its "*" to give ".qpx", which is looked up in
        // openExtensions, or in extensions when openExtensions is empty, of any format that can
        // read.
        return std::any_of(formats().begin(), formats().end(), [&](const Format& f) {
            const std::vector<std::string>& open = f.openExtensions.empty() ? f.extensions : f.openExtensions;
            return f.canRead() && std::find(open.begin(), open.end(), pattern.substr(1)) != open.end();
        });
    };
    for (int type = 0; type < SwitchingTypeCount; ++type)
        for (Language lang : {Language::English, Language::Russian})
            for (const OpenFilter& f : openFilters(switchingTypeAt(type), lang)) {
                // "auto" is not a registered format; every other reader name must resolve to a
                // format that can read.
                EXPECT_TRUE(f.reader == "auto" || (findFormat(f.reader) && findFormat(f.reader)->canRead()))
                    << f.reader;
                for (const std::string& p : f.patterns)
                    EXPECT_TRUE(readable(p)) << f.label << ": " << p;
            }

    using V = std::vector<std::string>;
    // filterTexts joins each label with its patterns in parentheses, separated by blanks.
    EXPECT_EQ(filterTexts(openFilters(SwitchingType::VyrMN, Language::English)),
              (V{"Project file (*.qpx)", "VYRORBIVANE (*.txt)", "VYRORBIVANE protocol (*.txt)",
                 "VYRORBIVANE protocol with data (*.txt)",
                 "Tesk,Res2dInv,Omega,Syscal,ABEM (*.t2d *.cht *.t3d *.dat *.txt *.csv *.2dm *.tx0 *.bin)",
                 "BERT data (*.ohm *.data *.dat)", "ABEM protocol (*.xml)"}));
    std::vector<std::string> russian;
    for (const OpenFilter& f : openFilters(SwitchingType::Universal, Language::Russian))
        russian.push_back(f.label);
    // Only labels are compared here; the Russian labels are the localised ones, while reader names
    // stay the same.
    EXPECT_EQ(russian, (V{"Файл проекта", "Tesk,Res2dInv,Omega,Syscal,ABEM", "Данные BERT", "Протокол ABEM"}));
    EXPECT_EQ(filterTexts(saveFilters()),
              (V{"Project file (*.qpx)", " Tesk file (*.t2d *.t3d *.cht)", "File Res2dInv (*.dat)"}));

    // The exports' dialogs, as the window showed them in both languages.
    struct Export {
        const char* format;
        const char* english;
        const char* russian;
    };
    for (const Export& e : {Export{"ip2", "TeskIP2D files (*.ip2)", "Файлы TeskIP2D (*.ip2)"},
                            Export{"tlf", "TeskIP1d files (*.tlf)", "Файлы TeskIP1d (*.tlf)"},
                            Export{"xyz", "XYZ files (*.dat)", "Файлы XYZ (*.dat)"},
                            Export{"generator-protocol", "protocol files (*.txt)", "файлы протоколов (*.txt)"},
                            Export{"generator-abem", "ABEM protocol (*.xml)", "Протокол ABEM (*.xml)"},
                            Export{"project", "Project file (*.qpx)", "Файл проекта (*.qpx)"}}) {
        EXPECT_EQ(filterText(saveFilterOf(e.format)), e.english);
        EXPECT_EQ(filterText(saveFilterOf(e.format, Language::Russian)), e.russian);
        // An export's filter carries the format name in its reader field, so the choice made in
        // the dialog maps straight back to the writer.
        EXPECT_EQ(saveFilterOf(e.format).reader, e.format);
    }
    // A sequence export names the instrument it is written for.
    std::vector<std::string> sequences;
    for (const char* name : {"abem-sequence", "kelx64", "vyr-sequence", "volar"})
        sequences.push_back(filterText(sequenceFilter(name)));
    EXPECT_EQ(sequences, (V{"ABEM (*.xml)", "KELx64 (*.swi)", "VYR-ORBIVANE (*.txt)", "VOLAR (*.tmg)"}));
    // Unknown names throw; "project" is a known format, but sequenceFilter rejects it because it
    // is not a sequence export.
    EXPECT_THROW(openFilterOf("nonsense"), std::invalid_argument);
    EXPECT_THROW(sequenceFilter("project"), std::invalid_argument);
}

TEST(FileDispatch, TheReadersQuestionsAreHeardBeforeItReads)
{
    const std::string ohmPi = TESK_TESTDATA_DIR "/ohmpi/dipole_dipole_12.csv";
    std::vector<std::string> heard;
    DispatchContext context;
    // The hook receives the format and all of its questions before the reader runs. Each entry
    // records "name: key=default", so an answered question is still heard with its default.
    context.checkAnswers = [&](const Format& format, const std::vector<ReadQuestion>& questions) {
        std::string keys;
        for (const ReadQuestion& q : questions)
            keys += " " + q.key + "=" + q.defaultAnswer;
        heard.push_back(format.name + ":" + keys);
    };
    // Answering spacing 2 places electrode 12 at 11 × 2 = 22 m instead of the default 1 m.
    context.answers["spacing"] = "2";
    const OpenedFile spaced = dispatchFile(ohmPi, context);
    EXPECT_EQ(heard, std::vector<std::string>{"ohmpi: spacing=1"});
    ASSERT_EQ(spaced.document.cableSet.size(), 12u);
    EXPECT_DOUBLE_EQ(spaced.document.cableSet[11].x, 22.0) << "electrode 12 at 11 spacings of 2 m";

    // With a cable set in force the meter's numbers go to its electrodes: nothing is asked.
    heard.clear();
    context.answers.clear();
    // Builds the live context from the document just loaded, which gives the meter's numbers a
    // cable set to go to.
    context.live = ColumnTextContext::of(spaced.document);
    dispatchFile(ohmPi, context);
    EXPECT_EQ(heard, std::vector<std::string>{"ohmpi:"});

    // A reader without questions is heard too, and a refusal stops the load before the reader runs.
    heard.clear();
    // Resets live so the plain column read below runs without a cable set.
    context.live.reset();
    EXPECT_EQ(dispatchFile("line.t2d", kData, context).format, "column");
    EXPECT_EQ(heard, std::vector<std::string>{"column:"});
    // An exception from the hook propagates out of dispatchFile unchanged.
    context.checkAnswers = [](const Format&, const std::vector<ReadQuestion>&) { throw std::domain_error("stop"); };
    EXPECT_THROW(dispatchFile(ohmPi, context), std::domain_error);

    // A receiver listing merged into a protocol asks which set to take.
    heard.clear();
    // Records keys only, since the listing's defaults are not needed here.
    context.checkAnswers = [&](const Format& format, const std::vector<ReadQuestion>& questions) {
        std::string keys;
        for (const ReadQuestion& q : questions)
            keys += " " + q.key;
        heard.push_back(format.name + ":" + keys);
    };
    const Document protocol = openDocument(TESK_TESTDATA_DIR "/receiver/pole-dipole-12.qpx");
    // Both a protocol pointer and a live context are set; with them, the listing is merged into
    // the protocol, as merged reports.
    context.protocol = &protocol;
    context.live = ColumnTextContext::of(protocol);
    const OpenedFile merged = dispatchFile(TESK_TESTDATA_DIR "/receiver/listing.txt", context);
    EXPECT_TRUE(merged.merged);
    EXPECT_EQ(heard, std::vector<std::string>{"vyr-listing: set set-current current"});
}

TEST(FileDispatch, TheWindowHearsTheQuestionsItHasNotAnswered)
{
    const std::string ohmPi = TESK_TESTDATA_DIR "/ohmpi/dipole_dipole_12.csv";
    const std::string mery = TESK_TESTDATA_DIR "/receiver/mery24.txt";
    auto keys = [](const std::vector<ReadQuestion>& questions) {
        std::vector<std::string> out;
        for (const ReadQuestion& q : questions)
            out.push_back(q.key + "=" + q.defaultAnswer);
        return out;
    };
    using V = std::vector<std::string>;
    DispatchContext context;
    // readerQuestions lists only what is still unanswered, each with its default.
    EXPECT_EQ(keys(readerQuestions(ohmPi, context)), V{"spacing=1"});
    EXPECT_EQ(keys(readerQuestions(TESK_TESTDATA_DIR "/abem/dipole_dipole_12.xml", context)), V{"spacing=5"})
        << "the start document's spacing";
    // The test project asks no questions.
    EXPECT_TRUE(readerQuestions(TESK_TESTDATA_DIR "/receiver/pole-dipole-12.qpx", context).empty());
    context.answers["spacing"] = "3";
    EXPECT_TRUE(readerQuestions(ohmPi, context).empty()) << "answered already";

    // MERY-24 data ask their set only when there are rows to merge them into.
    context.answers.clear();
    // Forces the reader; without a protocol it has no rows to merge into, so it asks nothing.
    context.reader = "mery24";
    EXPECT_TRUE(readerQuestions(mery, context).empty());
    const Document protocol = openDocument(TESK_TESTDATA_DIR "/receiver/pole-dipole-12.qpx");
    context.protocol = &protocol;
    EXPECT_EQ(readerQuestions(mery, context).size(), 4u);
    // Even listing the questions requires the file, so a missing file throws IoError.
    EXPECT_THROW(readerQuestions(TESK_TESTDATA_DIR "/receiver/missing.txt", context), IoError);
}

TEST(RecentFiles, NewestFirstFiveAtMostKnownPathsStay)
{
    std::vector<std::string> recent{"a.qpx", "b.qpx", "c.qpx"};
    // An existing path returns false and does not move to the front.
    EXPECT_FALSE(addRecentFile(recent, "b.qpx"));
    EXPECT_EQ(recent[1], "b.qpx") << "a path at position 2 stays there";
    EXPECT_TRUE(addRecentFile(recent, "B.qpx")) << "compared with case";
    for (const char* p : {"d.qpx", "e.qpx", "f.qpx"})
        addRecentFile(recent, p);
    // Trace: B is added in front of a, b, c; then d, e and f each push in at the front, and the
    // list is cut to five, dropping c and then b.
    EXPECT_EQ(recent, (std::vector<std::string>{"f.qpx", "e.qpx", "d.qpx", "B.qpx", "a.qpx"}));
}

TEST(StartFile, OnlyProjectsOpenAtStart)
{
    EXPECT_FALSE(startFile({"line.t2d"}).opens);
    // The ".QPX" check ignores case, and only a project opens at start.
    EXPECT_TRUE(startFile({"survey.QPX"}).opens);
    const StartFile split = startFile({"/home/me/my", "survey.qpx"});
    // Two arguments are joined with one blank before the extension test.
    EXPECT_EQ(split.path, "/home/me/my survey.qpx") << "a path the shell split at a blank";
    EXPECT_TRUE(split.opens);
    EXPECT_FALSE(startFile({}).opens);
}

TEST(FileDispatch, AFilterThatDoesNotFitTheContentGivesWayToOneThatDoes)
{
    DispatchContext context;
    context.reader = "project";
    // With readerFromFilter unset, an explicit reader is used even when the content does not fit
    // it, so the project reader fails on column text.
    EXPECT_THROW(dispatchFile("line.t2d", kData, context), FormatError) << "a reader named on purpose is used";
    context.readerFromFilter = true;
    // With readerFromFilter set, detection by content takes over and the column reader is chosen.
    EXPECT_EQ(dispatchFile("line.t2d", kData, context).format, "column");
    try {
        dispatchFile("bad.t2d", "2 7 0 @ n\r\nmany\r\n", context);
        FAIL() << "no error";
    } catch (const FormatError& e) {
        // When no format recognises the content, the error comes from the filter's reader and
        // keeps the line where it failed.
        EXPECT_EQ(e.line(), 2) << "content no format recognises: the filter's reader reports it";
    }
    context.reader = "kelx64"; // its content test fails: the column-text reader recognises the file
    // The filter's reader fails its content test on this text, so the column reader is chosen
    // despite the ".swi" name.
    EXPECT_EQ(dispatchFile("seq.swi", kData, context).format, "column");
}

TEST(FileDispatch, FailuresNameTheFile)
{
    // A missing file gives IoError, while unreadable project content gives FormatError.
    EXPECT_THROW(dispatchFile("/nonexistent/x.qpx", DispatchContext{}), IoError);
    EXPECT_THROW(dispatchFile("x.qpx", "2 7 0\r\nnot a count\r\n", DispatchContext{}), FormatError);
}

TEST(FileDispatch, ReadersThatFinishTheirRowsLeaveNothingForTheCommonSteps)
{
    std::vector<std::string> files{TESK_TESTDATA_DIR "/column/wenner_water.t2d"};
    const std::filesystem::path real = std::filesystem::path(TESK_REALDATA_DIR) / "res2dinv";
    if (std::filesystem::exists(real))
        for (const auto& e : std::filesystem::directory_iterator(real))
            files.push_back(e.path().string());
    DispatchContext context;
    // rhoMax 50 rejects some rows and keeps others, so both outcomes are compared.
    context.criteria.rhoMax = 50.0; // some rows rejected, some not
    for (const std::string& file : files) {
        const Document loaded = dispatchFile(file, context).document;
        Document again = loaded;
        // Classification runs once on the whole document. Then each row is placed, given its
        // family and passed through the criteria, in that order; the comparison below expects this
        // to reproduce what dispatch stored.
        classifyMeasurements(again);
        for (int r = 0; r < static_cast<int>(again.measurements.size()); ++r) {
            PlaceMeasurement(again, r);
            MeasurementRow& m = again.measurements[static_cast<size_t>(r)];
            m[col::Family] = ClassifyArrayFamily(again, m);
            GetNewIzmer(again, r, context.criteria);
        }
        ASSERT_EQ(again.measurements.size(), loaded.measurements.size()) << file;
        for (size_t r = 0; r < loaded.measurements.size(); ++r)
            for (int c = 0; c < col::Count; ++c) {
                const double a = loaded.measurements[r][c], b = again.measurements[r][c];
                // Missing values are NaN, and NaN never equals itself, so two NaNs count as equal
                // here.
                ASSERT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << file << " row " << r << " column " << c;
            }
        EXPECT_EQ(again.levels, loaded.levels) << file;
        EXPECT_EQ(again.sourcePairs, loaded.sourcePairs) << file;
    }
}

} // namespace

namespace {

// Every real instrument file opens by its name and content alone, with the reader
// its kind calls for and the row count its source states.
TEST(FileDispatch, EveryRealFileOpensByNameAndContent)
{
    // Absent real data skips the test instead of failing it.
    const std::filesystem::path dir(TESK_REALDATA_DIR);
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "real data folder absent: " << dir;
    struct Expect {
        const char* file;
        const char* reader;
        size_t rows;
    };
    const Expect expected[] = {
        {"res2dinv/resipy_res2dinv-wenner32.dat", "res2dinv", 1648},
        {"res2dinv/geoelectrics_p2_Wenner_SSW-NNE.dat", "res2dinv", 459},
        {"res2dinv/resipy_res2dinv_PolePole.DAT", "res2dinv", 295},
        {"res2dinv/resipy_res2dinv-dd.dat", "res2dinv", 591},
        {"res2dinv/geoelectrics_p1_DipolDipol_SW-NE.dat", "res2dinv", 2233},
        {"res2dinv/geoelectrics_p3_DipolDipol_S-N.dat", "res2dinv", 308},
        {"res2dinv/DCMatLab_profil01k-rel.dat", "res2dinv", 790},
        {"res2dinv/resipy_res2dinv_PoleDipole.DAT", "res2dinv", 162},
        {"res2dinv/DCMatLab_pole-dipole.dat", "res2dinv", 304},
        {"res2dinv/DCMatLab_ground_fall.dat", "res2dinv", 1113},
        {"res2dinv/DCMatLab_wo_sl000+1.dat", "res2dinv", 266},
        {"res2dinv/resipy_res2dinv-ga.dat", "res2dinv", 540},
        {"res2dinv/resipy_res2dinv-multigradient.dat", "res2dinv", 742},
        {"res2dinv/resipy_res2dinv-ipgeneral.dat", "res2dinv", 228},
        {"res2dinv/Wenner_1-2024-07-30-142945.dat", "res2dinv", 360},
        {"res2dinv/PROSPGEOP_B52_Gradient7.dat", "res2dinv", 294},
        {"res2dinv/reda_thinned_data.Dat", "res2dinv", 16},
        {"res2dinv/resipy_res2dinv-forward-error.dat", "res2dinv", 739},
        {"syscal/resipy_dc-2d_syscal.csv", "syscal", 344},
        {"syscal/resipy_QuayMeadowIP.csv", "syscal", 2384},
        {"syscal/resipy_dc-2d-pole-dipole_syscal.csv", "syscal", 1151},
        {"syscal/resipy_syscal_ProsysIII_IP.csv", "syscal", 926},
        {"syscal/resipy_syscal-bin.csv", "syscal", 68},
        {"syscal/resipy_syscal-new-format.csv", "syscal", 142},
        {"syscal/reda_tdip_data_normal.txt", "syscal", 990},
        {"syscal/reda_thinned_data.txt", "syscal", 16},
        {"syscal/resipy_syscal-bin.bin", "syscal-bin", 68},
        {"syscal/reda_thinned_data.bin", "syscal-bin", 16},
        {"abem_ls/Project2_DDN6_1.txt", "abem-text", 1296},
        {"abem_ls/Project2_G7_RECIP_1.txt", "abem-text", 196},
        {"abem_ls/ERTUtilities_Test1.txt", "abem-text", 1862},
        {"bert/gimli_slagdump.ohm", "bert", 222},
        {"bert/gimli_lake.ohm", "bert", 658},
        {"bert/gimli_schleizTDIP.dat", "bert", 835},
        {"bert/gimli_reciprocal.ohm", "bert", 16476},
        {"bert/NCHC_24100806_m_E1.ohm", "bert", 68362},
        {"csv/resipy_ohmpi.csv", "ohmpi", 128},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.file);
        const std::string path = (dir / e.file).string();
        const std::string bytes = readFileBytes(path);
        // The reader is chosen from the path and bytes alone, with no context.
        EXPECT_EQ(chooseReader(path, bytes).name, e.reader);
        // A default context supplies no answers or cable set, so each file must open with its own
        // electrodes and with exactly the row count listed.
        const OpenedFile opened = dispatchFile(path, bytes, DispatchContext{});
        EXPECT_EQ(opened.document.measurements.size(), e.rows);
        EXPECT_FALSE(opened.document.cableSet.empty());
    }
}

} // namespace
