// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/AbemText.h"

#include "core/formats/FormatRegistry.h"
#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tesk;

namespace {

// A short export: settings with the window list, the table, then the event log.
std::string exportText(const std::string& windowList, const std::string& rows)
{
    // Settings lines come first, then a blank line, the window list under "Acquirement settings",
    // the tab-separated header with three "IP #n" columns, the given rows, and a dashed line with
    // the event log. The log line holds enough numbers to pass for a data row, so the reader has
    // to stop at the dashes. Every line ends in CR LF.
    return "Filename: x.txt\r\nArrayCode: 11\r\nMeasurement mode: IP\r\n\r\n"
           "Acquirement settings\r\n\t- IP_WindowSecList: " + windowList + "\r\n\r\n"
           "Time\tA(x)\tB(x)\tM(x)\tN(x)\tNote\tI(mA)\tU(V)\tR(Ohm)\tVar(%)\tRho-a\tCycles\tIP #1(mV/V)\tIP #2(mV/V)\tIP #3(mV/V)\tIP dV #1(mV)\r\n" +
           rows + "\r\n---------------\r\nMeasurement log:\r\n"
           "2021-12-03 13:04:33\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\r\n";
}

// Returns the first row whose A, B, M and N sit at the given x positions, or nullptr when no row
// does. Exact double comparison is enough because the positions come from short decimal text.
const MeasurementRow* rowAt(const Document& doc, double a, double b, double m, double n)
{
    for (const MeasurementRow& r : doc.measurements) {
        auto x = [&](int c) {
            // A negative electrode index marks an absent electrode, and it reads as NoValue
            // instead of indexing cableSet.
            const int e = r.electrode(c);
            return e < 0 ? NoValue : doc.cableSet[static_cast<size_t>(e)].x;
        };
        if (x(col::A) == a && x(col::B) == b && x(col::M) == m && x(col::N) == n)
            return &r;
    }
    return nullptr;
}

TEST(AbemText, TranslatesTheTableUpToTheEventLog)
{
    // The empty field between N(x) and I(mA) is the Note column, so the fields after it still line
    // up with the header. The third line has no numbers and is dropped without an error.
    const std::string text = exportText("10 20 40 80",
        "2021-12-03 13:50:30\t0\t2\t4\t6\t\t200\t-0.5\t-2.5\t4\t10\t3\t25\t12\t6\t0.3\r\n"
        "2021-12-03 13:50:31\t2\t4\t6\t8\t\t100\t1\t3.25\tbad\t11\t3\t-8.888\t-4\t-2\t0.3\r\n"
        "a line of text\r\n");
    ReadContext context;
    context.path = "line.txt";
    // The reader is chosen from the path and the content, the same way a user's open does it.
    const ReadResult r = readWith(chooseReader(context.path, text), text, context);
    const Document& doc = r.document;
    ASSERT_EQ(doc.measurements.size(), 2u) << "the log line after the dashes is not a measurement";
    EXPECT_EQ(doc.switchingType, SwitchingType::Universal);
    EXPECT_EQ(doc.surveyType, SurveyType::Land2D);
    // The list has four values but the table has three "IP #n" columns, and the test expects one
    // window per column.
    ASSERT_EQ(doc.ipWindows.size(), 3u);
    const IpWindow expected[] = {{20, 20}, {40, 50}, {80, 110}};
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(doc.ipWindows[k], expected[k]) << "window " << k + 1;

    const MeasurementRow* first = rowAt(doc, 0, 2, 4, 6);
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)[col::ObservedUI], -2.5) << "the sign of the resistance stays";
    EXPECT_EQ((*first)[col::MeasuredCurrent], 200);
    // The variance becomes a weight as 1 - Var/100, so Var 4 gives 0.96.
    EXPECT_NEAR((*first)[col::Weight], 0.96, 1e-12);
    // Chargeability arrives in mV/V and is divided by 10, so 25 gives 2.5 and 6 gives 0.6.
    EXPECT_NEAR((*first)[col::ipWindow(1)], 2.5, 1e-12) << "25 mV/V is 2.5 %";
    EXPECT_NEAR((*first)[col::ipWindow(3)], 0.6, 1e-12);

    const MeasurementRow* second = rowAt(doc, 2, 4, 6, 8);
    ASSERT_TRUE(second);
    // The second row's Var field is "bad", so its weight falls back to 1.
    EXPECT_EQ((*second)[col::Weight], 1.0) << "a variance that is not a number weighs 1";
    EXPECT_NEAR((*second)[col::ipWindow(1)], -0.8888, 1e-12) << "windows are not rounded";
}

TEST(AbemText, WithoutWindowColumnsTheListIsNotUsed)
{
    // This header has window columns named 1 to 5 instead of "IP #n", so the window list is
    // ignored even though it is present.
    const std::string text = "Filename: x\r\nArrayCode: 11\r\n\t- IP_WindowSecList: 0.01 0.02 0.02\r\n"
                             "A(x)\tB(x)\tM(x)\tN(x)\tI(mA)\tR(Ohm)\tVar(%)\t1\t2\t3\t4\t5\r\n"
                             "0\t3\t1\t2\t100\t7.5\t0.1\t1\t2\t3\t4\t5\r\n";
    // The reader is called directly, with an empty context and a path.
    const Document doc = ReadAbemTextExport(text, {}, "x.txt").document;
    ASSERT_EQ(doc.measurements.size(), 1u);
    EXPECT_TRUE(doc.ipWindows.empty());
    EXPECT_EQ(doc.measurements[0][col::ObservedUI], 7.5);
}

TEST(AbemText, ErrorsNameTheFault)
{
    try {
        // Without a table header, the reason names the missing "A(x)" column.
        ReadAbemTextExport("Filename: x\r\nArrayCode: 11\r\n", {}, "x.txt");
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_NE(e.reason().find("A(x)"), std::string::npos) << e.what();
    }
    try {
        ReadAbemTextExport("h\r\nA(x)\tB(x)\tM(x)\tN(x)\r\n1\t2\t3\r\n", {}, "x.txt");
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.line(), 2) << "the header's line";
    }
}

TEST(AbemText, ContentTestFindsTheExportWhateverItsExtension)
{
    const std::string text = exportText("10 20", "t\t0\t2\t4\t6\t\t200\t-0.5\t-2.5\t4\t10\t3\t25\t12\t6\t0.3\r\n");
    // The format is recognised by its content alone, so each of these extensions picks the same
    // reader.
    for (const char* path : {"a.txt", "a.dat", "a.abc"})
        EXPECT_EQ(chooseReader(path, text).name, "abem-text") << path;
    // A space-separated "C1 C2 P1 P2" table is not taken for this export.
    EXPECT_FALSE(looksLikeAbemTextExport("C1 C2 P1 P2 RES\r\n0 15 5 10 2.5\r\n"));
}

// Each real export opens as a user's open does, with the rows its source states.
TEST(AbemText, RealFiles)
{
    namespace fs = std::filesystem;
    // TESK_REALDATA_DIR comes from the build, and the test is skipped when the folder is missing.
    const fs::path dir = fs::path(TESK_REALDATA_DIR) / "abem_ls";
    if (!fs::exists(dir))
        GTEST_SKIP() << "real data folder absent: " << dir;
    struct Expect {
        const char* file;
        size_t rows, electrodes;
        SurveyType survey;
        size_t windows;
    };
    // Each entry gives the row count, electrode count, survey type and window count expected from
    // one file; only the first file has IP windows.
    const Expect expected[] = {
        {"Project2_DDN6_1.txt", 1296, 63, SurveyType::Land2D, 20},
        {"Project2_G7_RECIP_1.txt", 196, 57, SurveyType::Land2D, 0},
        {"ERTUtilities_Test1.txt", 1862, 124, SurveyType::Land3D, 0},
    };
    for (const Expect& e : expected) {
        ReadContext context;
        context.path = (dir / e.file).string();
        const std::string bytes = readFileBytes(context.path);
        const Format& format = chooseReader(context.path, bytes);
        ASSERT_EQ(format.name, "abem-text") << e.file;
        const Document doc = readWith(format, bytes, context).document;
        EXPECT_EQ(doc.measurements.size(), e.rows) << e.file;
        EXPECT_EQ(doc.cableSet.size(), e.electrodes) << e.file;
        EXPECT_EQ(doc.surveyType, e.survey) << e.file;
        EXPECT_EQ(doc.ipWindows.size(), e.windows) << e.file;
    }

    // First data lines, as the file text gives them.
    const Document ip = readWith(*findFormat("abem-text"), readFileBytes((dir / "Project2_DDN6_1.txt").string()),
                                 ReadContext{}).document;
    // This row is the first data line of that file, and the values below are copied from its text.
    const MeasurementRow* r = rowAt(ip, 110, 112, 122, 124);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[col::ObservedUI], -0.157404);
    EXPECT_EQ((*r)[col::MeasuredCurrent], 199.57);
    // The weight again follows 1 - Var/100.
    EXPECT_NEAR((*r)[col::Weight], 1 - 0.0447727 / 100, 1e-12);
    // Window values are kept at full precision, not rounded to the file's digits.
    EXPECT_NEAR((*r)[col::ipWindow(1)], 1.36043548039209, 1e-12);
    EXPECT_NEAR((*r)[col::ipWindow(10)], 0.506342815397791, 1e-12);
    EXPECT_EQ(ip.ipWindows[0], (IpWindow{0.01, 0.015}));
    EXPECT_EQ(ip.ipWindows[2], (IpWindow{0.02, 0.04}));

    // This file is 3-D, so an electrode is found by both x and y.
    const Document spread = readWith(*findFormat("abem-text"),
                                     readFileBytes((dir / "ERTUtilities_Test1.txt").string()), ReadContext{}).document;
    bool found = false;
    for (const MeasurementRow& m : spread.measurements) {
        const elecrec& a = spread.cableSet[static_cast<size_t>(m.electrode(col::A))];
        const elecrec& b = spread.cableSet[static_cast<size_t>(m.electrode(col::B))];
        const elecrec& mm = spread.cableSet[static_cast<size_t>(m.electrode(col::M))];
        // The row is identified by A's x, the y of A, B and M, and its resistance; N is not
        // checked.
        if (a.x == 24 && a.y == 19.5 && b.y == 28.5 && mm.y == 25.5 && m[col::ObservedUI] == 0.195333)
            found = true;
    }
    EXPECT_TRUE(found) << "the first line: A (24, 19.5), B (24, 28.5), M (24, 25.5), R 0.195333";
}

} // namespace
