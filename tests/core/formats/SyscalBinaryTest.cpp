// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/SyscalBinary.h"

#include "core/app/FileDispatch.h"
#include "core/formats/FormatRegistry.h"
#include "core/formats/SyscalText.h"
#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

using namespace tesk;

namespace {

namespace fs = std::filesystem;

const fs::path kDir = fs::path(TESK_REALDATA_DIR) / "syscal";

// A file of n readings whose every byte is 0 but the header's mark and text.
std::string zeroFile(size_t readings, std::string_view description = "SYSCAL Pro test")
{
    std::string bytes(syscalBinaryHeaderBytes + readings * syscalBinaryRecordBytes, '\0');
    bytes.replace(0, 5, std::string_view("\x02\x00\x00\x80\x08", 5));
    bytes.replace(5, description.size(), description);
    return bytes;
}

// Writes a float32 at byte `offset` of reading `reading` (0-based).
void putFloat(std::string& bytes, size_t reading, size_t offset, float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const size_t at = syscalBinaryHeaderBytes + reading * syscalBinaryRecordBytes + offset;
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(bits >> (8 * i) & 0xFF);
}

double xOf(const Document& doc, const MeasurementRow& r, int c)
{
    const int e = r.electrode(c);
    return e < 0 ? NoValue : doc.cableSet[static_cast<size_t>(e)].x;
}

// A reading of an export: positions in file order, then Rho, Dev., M (NoValue:
// not in the export), Sp, Vp, In, each as the export prints it.
struct ExportRow {
    size_t index; // 0-based reading
    double a, b, m, n, rho, dev, chargeability, sp, vp, in;
};

// Half a unit of the last printed decimal of each export column, and a little
// more for the float32 the instrument kept.
struct ExportRounding {
    double position, rho, dev, chargeability, sp, vp, in;
};

struct RealPair {
    const char* bin;
    const char* exported;
    size_t readings;
    ExportRounding rounding;
    std::vector<ExportRow> rows;
};

const std::vector<RealPair>& realPairs()
{
    const double X = NoValue;
    static const std::vector<RealPair> pairs = {
        {"resipy_syscal-bin.bin",
         "resipy_syscal-bin.csv",
         68,
         {0.005, 0.005, 0.005, 0.005, 0.005, 0.0005, 0.0005},
         {{0, 0, 3, 1, 2, 18.43, 5.68, X, 4.75, 122.950, 41.906},
          {9, 9, 12, 10, 11, 10.25, 6.94, X, -102.60, 12.785, 7.837},
          {67, 7, 11, 3, 15, 12.86, 0.83, X, 38.09, 20.493, 40.053}}},
        {"reda_thinned_data.bin",
         "reda_thinned_data.txt",
         16,
         {0.005, 0.005, 0.05, 0.005, 0.05, 0.0005, 0.0005},
         {{0, 0, 1, 3, 4, 294.56, 0.0, 1.52, -59.4, -1270.656, 325.250},
          {9, 40, 41, 46, 47, 138.25, 0.0, 1.02, 21.9, -54.445, 259.810},
          {15, 43, 44, 46, 47, 135.25, 0.0, 0.04, 33.0, -435.811, 242.947}}},
    };
    return pairs;
}

constexpr double kSlack = 1.0001; // the export's rounding of a float32, not of the exact value

} // namespace

// Readings of each binary file against rows copied from the instrument's own
// export of the same file, then every reading against the export as the Syscal
// text reader reads it.
TEST(SyscalBinary, ReadingsEqualTheirInstrumentExport)
{
    if (!fs::exists(kDir))
        GTEST_SKIP() << "real data folder absent: " << kDir;
    for (const RealPair& pair : realPairs()) {
        const SyscalBinaryFile file = decodeSyscalBinary(readFileBytes((kDir / pair.bin).string()), pair.bin);
        ASSERT_EQ(file.records.size(), pair.readings) << pair.bin;
        const ExportRounding& t = pair.rounding;
        for (const ExportRow& row : pair.rows) {
            const SyscalBinaryRecord& r = file.records.at(row.index);
            const std::string where = std::string(pair.bin) + " reading " + std::to_string(row.index + 1);
            const double x[4] = {row.a, row.b, row.m, row.n};
            for (size_t e = 0; e < 4; ++e)
                EXPECT_NEAR(r.x[e], x[e], t.position) << where;
            EXPECT_NEAR(r.rho, row.rho, t.rho * kSlack) << where;
            EXPECT_NEAR(r.deviation, row.dev, t.dev * kSlack) << where;
            if (hasValue(row.chargeability)) {
                EXPECT_NEAR(r.chargeability, row.chargeability, t.chargeability * kSlack) << where;
            }
            EXPECT_NEAR(r.sp, row.sp, t.sp * kSlack) << where;
            EXPECT_NEAR(r.vp, row.vp, t.vp * kSlack) << where;
            EXPECT_NEAR(r.in, row.in, t.in * kSlack) << where;
        }

        const std::optional<SyscalData> text = readSyscalText(readFileBytes((kDir / pair.exported).string()));
        ASSERT_TRUE(text) << pair.exported;
        const RawRows& rows = text->raw.rows;
        ASSERT_EQ(rows.size(), file.records.size()) << pair.exported;
        const int xColumn[4] = {rawcol::C1x, rawcol::C2x, rawcol::P1x, rawcol::P2x};
        for (size_t i = 0; i < rows.size(); ++i) {
            const SyscalBinaryRecord& r = file.records[i];
            const std::string where = std::string(pair.bin) + " reading " + std::to_string(i + 1);
            for (size_t e = 0; e < 4; ++e)
                EXPECT_NEAR(r.x[e], rows.at(i, xColumn[e]), t.position) << where;
            EXPECT_NEAR(r.in, rows.at(i, rawcol::Current), t.in * kSlack) << where;
            // R = Vp / In: the rounding of both carried through the quotient.
            const double res = r.vp / r.in;
            const double resRounding = std::fabs(res) * (t.vp / std::fabs(r.vp) + t.in / std::fabs(r.in)) * kSlack;
            EXPECT_NEAR(res, rows.at(i, rawcol::Res), resRounding) << where;
            EXPECT_NEAR(std::max(0.0, 1 - r.deviation / 100), rows.at(i, rawcol::Weight), t.dev / 100 * kSlack)
                << where;
            if (rows.holds(rawcol::Eta) && hasValue(rows.at(i, rawcol::Eta))) {
                EXPECT_NEAR(r.chargeability / 10, rows.at(i, rawcol::Eta), t.chargeability / 10 * kSlack) << where;
            }
            // Sp oriented by M and N, as the text reader orients it.
            const double sp = r.x[2] > r.x[3] ? r.sp : -r.sp;
            EXPECT_NEAR(sp, rows.at(i, rawcol::Sp), t.sp * kSlack) << where;
        }
    }
}

// The meta the exports show: pulse time, channel, stack, Vab through Rab, the
// batteries, the temperature, Name and the date to the second.
TEST(SyscalBinary, ReadingsMetaEqualsTheExport)
{
    if (!fs::exists(kDir))
        GTEST_SKIP() << "real data folder absent: " << kDir;
    const SyscalBinaryFile dc = decodeSyscalBinary(readFileBytes((kDir / "resipy_syscal-bin.bin").string()), "dc");
    const SyscalBinaryFile ip = decodeSyscalBinary(readFileBytes((kDir / "reda_thinned_data.bin").string()), "ip");
    EXPECT_EQ(dc.description, "export Prosys III");
    EXPECT_EQ(ip.description, "SYSCAL Pro at 8/26/2011 9:43:19 AM");

    // CSV row 10: Time 500, Stack 6, Vab 4 (Rab 0.571 kOhm at IAB 7.837 mA), Tx-Bat 12.10,
    // Rx-Bat 12.41, Rx Temp. 25.5, Name 22080202, Channel 1, 8/2/2022 10:20:04 AM.
    const SyscalBinaryRecord& r = dc.records.at(9);
    EXPECT_EQ(r.injectionTime, 500.0);
    EXPECT_EQ(r.stack, 6.0);
    EXPECT_NEAR(r.vab / r.in, 0.571, 0.0005 * kSlack) << "Rab, kOhm";
    EXPECT_NEAR(r.txBattery, 12.10, 0.005 * kSlack);
    EXPECT_NEAR(r.rxBattery, 12.41, 0.005 * kSlack);
    EXPECT_NEAR(r.temperature, 25.5, 0.05 * kSlack);
    EXPECT_EQ(r.name, "22080202");
    EXPECT_EQ(r.channel, 1);
    EXPECT_EQ(r.channels, 1);
    EXPECT_EQ(r.arrayCode, 10);
    const double dcDate = 44775 + (10 * 3600 + 20 * 60 + 4) / 86400.0; // days since 1899-12-30
    EXPECT_NEAR(r.date, dcDate, 0.5 / 86400);

    // Text row 10: Time 2000, Channel 4 of an injection read on four, 16.08.2011 10:03:59.
    const SyscalBinaryRecord& q = ip.records.at(9);
    EXPECT_EQ(q.injectionTime, 2000.0);
    EXPECT_EQ(q.channel, 4);
    EXPECT_EQ(q.channels, 4) << "A at 40, B at 41: M N from 42-43 ... 46-47 on four channels";
    const double ipDate = 40771 + (10 * 3600 + 3 * 60 + 59) / 86400.0;
    EXPECT_NEAR(q.date, ipDate, 0.5 / 86400);
}

// No export holds the windows, but each reading's M is the mean of its windows
// weighted by their times, and the Res2dInv export of the IP file gives a
// delay of 0.24 s: both hold only where the windows and times are read right.
TEST(SyscalBinary, WindowsAgreeWithTheirChargeability)
{
    if (!fs::exists(kDir))
        GTEST_SKIP() << "real data folder absent: " << kDir;
    const SyscalBinaryFile ip = decodeSyscalBinary(readFileBytes((kDir / "reda_thinned_data.bin").string()), "ip");
    for (size_t i = 0; i < ip.records.size(); ++i) {
        const SyscalBinaryRecord& r = ip.records[i];
        double weighted = 0, time = 0;
        for (size_t k = 0; k < SyscalBinaryRecord::kWindows; ++k) {
            weighted += r.window[k] * r.windowTime[k];
            time += r.windowTime[k];
        }
        ASSERT_GT(time, 0) << "reading " << i + 1;
        EXPECT_NEAR(weighted / time, r.chargeability, 1e-5 * (1 + std::fabs(r.chargeability))) << "reading " << i + 1;
        EXPECT_EQ(r.delay, 240.0) << "reading " << i + 1;
        EXPECT_NE(r.window[0], r.window[19]) << "a decay, not one value repeated";
    }
    // The DC file: no chargeability and no window values, though its readings keep times.
    const SyscalBinaryFile dc = decodeSyscalBinary(readFileBytes((kDir / "resipy_syscal-bin.bin").string()), "dc");
    for (const SyscalBinaryRecord& r : dc.records) {
        EXPECT_EQ(r.chargeability, 0.0);
        EXPECT_EQ(r.window, (std::array<double, SyscalBinaryRecord::kWindows>{}));
    }
}

// Opened as a user opens it (content test, dispatcher), each binary file gives
// the document of its export: the same rows on the same electrodes, the same
// resistances within the export's rounding; the IP file also its 20 windows.
TEST(SyscalBinary, DocumentEqualsTheExportsDocument)
{
    if (!fs::exists(kDir))
        GTEST_SKIP() << "real data folder absent: " << kDir;
    for (const RealPair& pair : realPairs()) {
        const std::string binPath = (kDir / pair.bin).string();
        const std::string bytes = readFileBytes(binPath);
        EXPECT_EQ(chooseReader(binPath, bytes).name, "syscal-bin") << pair.bin;
        EXPECT_EQ(chooseReader("renamed.dat", bytes).name, "syscal-bin") << pair.bin << ": by content";
        const OpenedFile opened = dispatchFile(binPath, DispatchContext{});
        EXPECT_EQ(opened.format, "syscal-bin");
        EXPECT_TRUE(opened.warnings.empty()) << pair.bin << ": " << (opened.warnings.empty() ? "" : opened.warnings[0]);
        const Document& bin = opened.document;
        const Document exported = dispatchFile((kDir / pair.exported).string(), DispatchContext{}).document;

        ASSERT_EQ(bin.measurements.size(), pair.readings) << pair.bin;
        ASSERT_EQ(exported.measurements.size(), pair.readings) << pair.exported;
        ASSERT_EQ(bin.cableSet.size(), exported.cableSet.size()) << pair.bin;
        for (size_t e = 0; e < bin.cableSet.size(); ++e) {
            EXPECT_NEAR(bin.cableSet[e].x, exported.cableSet[e].x, pair.rounding.position) << pair.bin;
            EXPECT_EQ(bin.cableSet[e].y, exported.cableSet[e].y) << pair.bin;
        }
        for (size_t i = 0; i < bin.measurements.size(); ++i) {
            const MeasurementRow& b = bin.measurements[i];
            const MeasurementRow& x = exported.measurements[i];
            for (int c = col::A; c <= col::N; ++c)
                EXPECT_NEAR(xOf(bin, b, c), xOf(exported, x, c), pair.rounding.position) << pair.bin << " row " << i;
            // R = Vp / In, each rounded in the export.
            const double ui = b[col::ObservedUI], in = b[col::MeasuredCurrent];
            const double uiRounding =
                std::fabs(ui) * (pair.rounding.vp / std::fabs(ui * in) + pair.rounding.in / std::fabs(in)) * kSlack;
            EXPECT_NEAR(ui, x[col::ObservedUI], uiRounding) << pair.bin << " row " << i;
            EXPECT_NEAR(b[col::MeasuredCurrent], x[col::MeasuredCurrent], pair.rounding.in * kSlack);
            EXPECT_EQ(b[col::Family], x[col::Family]) << pair.bin << " row " << i;
        }
    }
    const Document ip = dispatchFile((kDir / "reda_thinned_data.bin").string(), DispatchContext{}).document;
    ASSERT_EQ(ip.ipWindows.size(), 20u);
    EXPECT_NEAR(ip.ipWindows[0].width, 0.08, 1e-12);
    EXPECT_NEAR(ip.ipWindows[0].centre, 0.28, 1e-12) << "Mdly 240 ms + half of 80 ms";
    EXPECT_NEAR(ip.ipWindows[19].centre, 0.24 + 19.5 * 0.08, 1e-12);
    const Document dc = dispatchFile((kDir / "resipy_syscal-bin.bin").string(), DispatchContext{}).document;
    EXPECT_TRUE(dc.ipWindows.empty()) << "DC readings give no windows";
}

// The text the readings go through reads back as exactly the decoded values:
// awkward floats, a remote electrode, and only the windows the readings used.
TEST(SyscalBinary, TextReadsBackToTheDecodedValuesExactly)
{
    const double awkward[] = {double(0.1f),       double(-1e-7f),    -0.0,
                              double(3.4e38f),    double(294.5585f), double(1.0f / 3),
                              double(-1270.656f), double(123456.7f)};
    std::vector<SyscalBinaryRecord> records;
    for (size_t i = 0; i < std::size(awkward); ++i) {
        SyscalBinaryRecord r;
        r.x = {double(0.25f * static_cast<float>(i)), 9999999, awkward[i], double(7.3f)};
        r.rho = awkward[(i + 1) % std::size(awkward)];
        r.deviation = double(0.37f);
        r.chargeability = awkward[(i + 2) % std::size(awkward)];
        r.sp = awkward[(i + 3) % std::size(awkward)];
        r.vp = awkward[(i + 4) % std::size(awkward)];
        r.in = double(325.2503f) + static_cast<double>(i);
        r.delay = 20;
        // Three windows in the first reading, two in the others: three are written.
        for (size_t k = 0; k < (i == 0 ? 3u : 2u); ++k) {
            r.windowTime[k] = double(40.1f) * static_cast<double>(k + 1);
            r.window[k] = awkward[(i + k) % std::size(awkward)];
        }
        records.push_back(r);
    }
    const std::string text = syscalBinaryAsText(records);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "Spa.1\tSpa.2\tSpa.3\tSpa.4\tRho\tDev.\tM\tSp\tVp\tIn\tM1\tM2\tM3\tMdly\tTM1\tTM2\tTM3");
    const std::optional<SyscalData> data = readSyscalText(text);
    ASSERT_TRUE(data);
    const RawRows& rows = data->raw.rows;
    ASSERT_EQ(rows.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const SyscalBinaryRecord& r = records[i];
        EXPECT_EQ(rows.at(i, rawcol::C1x), r.x[0]) << i;
        EXPECT_TRUE(isNoValue(rows.at(i, rawcol::C2x))) << i << ": 9999999 is a remote electrode";
        const double p1 = rows.at(i, rawcol::P1x);
        if (std::fabs(r.x[2]) >= 99999) {
            EXPECT_TRUE(isNoValue(p1)) << i;
        } else {
            EXPECT_EQ(p1, r.x[2]) << i;
            EXPECT_EQ(std::signbit(p1), std::signbit(r.x[2])) << i << ": -0 stays -0";
        }
        EXPECT_EQ(rows.at(i, rawcol::P2x), r.x[3]) << i;
        EXPECT_EQ(rows.at(i, rawcol::Current), r.in) << i;
        EXPECT_EQ(rows.at(i, rawcol::Res), r.vp / r.in) << i;
        EXPECT_EQ(rows.at(i, rawcol::Eta), r.chargeability / 10) << i;
        EXPECT_EQ(rows.at(i, rawcol::Weight), 1 - r.deviation / 100) << i;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(rows.at(i, rawcol::IpFirst + static_cast<int>(k)), r.window[k] / 10) << i << " window " << k + 1;
    }
    ASSERT_EQ(data->ipWindows.size(), 3u) << "the first reading's windows";
    EXPECT_EQ(data->ipWindows[0].width, double(40.1f) / 1000);
    EXPECT_EQ(data->ipWindows[0].centre, (20 + double(40.1f) / 2) / 1000);

    // Readings without IP values keep their window times out of the text.
    for (SyscalBinaryRecord& r : records) {
        r.chargeability = 0;
        r.window = {};
    }
    const std::string dc = syscalBinaryAsText(records);
    EXPECT_EQ(dc.substr(0, dc.find('\n')), "Spa.1\tSpa.2\tSpa.3\tSpa.4\tRho\tDev.\tM\tSp\tVp\tIn");
}

// Whatever the bytes, a FormatError that says what is wrong, never a crash or
// an allocation the file cannot back. The file holds no count of its own: a
// reading cut short is the count the bytes cannot hold.
TEST(SyscalBinary, BadInputIsRefusedWithAReason)
{
    std::string random(4096, '\0');
    std::mt19937 generator(7);
    for (char& c : random)
        c = static_cast<char>(generator() & 0xFF);
    std::string notANumber = zeroFile(3);
    putFloat(notANumber, 1, 68, std::numeric_limits<float>::quiet_NaN()); // Vp of reading 2
    std::string infinite = zeroFile(2);
    putFloat(infinite, 1, 88 + 2 * 4, std::numeric_limits<float>::infinity()); // TM3 of reading 2
    std::string position = zeroFile(1);
    putFloat(position, 0, 16 + 3 * 4, -std::numeric_limits<float>::infinity()); // x of N
    std::string randomRecords = zeroFile(0);
    randomRecords += random.substr(0, 3 * syscalBinaryRecordBytes - 1);

    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"zero bytes", "", "not a Syscal Pro binary file: the file is empty"},
        {"random bytes", random, "not a Syscal Pro binary file: it does not start with the bytes 02 00 00 80"},
        {"text", "Spa.1 Spa.2 Spa.3 Spa.4 Vp In\n0 1 2 3 4 5\n", "does not start with the bytes 02 00 00 80"},
        {"header cut short", zeroFile(1).substr(0, 600),
         "the file is cut short: 600 bytes, fewer than its 1029-byte header"},
        {"last reading cut short", zeroFile(2).substr(0, syscalBinaryHeaderBytes + syscalBinaryRecordBytes + 100),
         "the file is cut short: its last reading has 100 of 304 bytes"},
        {"random readings, one byte short", randomRecords, "its last reading has 303 of 304 bytes"},
        {"header only", zeroFile(0), "no readings: the file ends after its header"},
        {"NaN", notANumber, "reading 2 (byte 1333): Vp is not a finite number"},
        {"infinite window time", infinite, "reading 2 (byte 1333): TM3 is not a finite number"},
        {"infinite position", position, "reading 1 (byte 1029): x of N is not a finite number"},
    };
    ReadContext context;
    context.path = "survey.bin";
    for (const Case& c : cases) {
        try {
            readWith(*findFormat("syscal-bin"), c.bytes, context);
            ADD_FAILURE() << c.name << ": read without an error";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.path(), "survey.bin") << c.name;
            EXPECT_EQ(e.line(), 0) << c.name;
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.name << ": " << e.reason();
        }
    }

    // Random bytes behind a valid header decode as readings or fail as above.
    std::string noisy = zeroFile(0) + random.substr(0, 3 * syscalBinaryRecordBytes);
    try {
        EXPECT_EQ(decodeSyscalBinary(noisy, "noisy.bin").records.size(), 3u);
    } catch (const FormatError& e) {
        EXPECT_NE(e.reason().find("is not a finite number"), std::string::npos) << e.reason();
    }
}

// The content test takes the binary files and nothing else of the real data;
// the binary files go to this reader even under another extension.
TEST(SyscalBinary, ContentTestClaimsOnlyItsFiles)
{
    EXPECT_TRUE(looksLikeSyscalBinary(zeroFile(1)));
    EXPECT_TRUE(looksLikeSyscalBinary(zeroFile(0, "")));
    EXPECT_EQ(chooseReader("line.abc", zeroFile(1)).name, "syscal-bin");
    std::string control = zeroFile(1, "SYSCAL\x01");
    EXPECT_FALSE(looksLikeSyscalBinary(control)) << "a control byte in the description";
    std::string unended = zeroFile(0, std::string(syscalBinaryHeaderBytes - 5, 'x'));
    EXPECT_FALSE(looksLikeSyscalBinary(unended)) << "a description not ended within the header";
    EXPECT_FALSE(looksLikeSyscalBinary(std::string_view("\x02\x00\x00\x80", 4)));
    EXPECT_FALSE(looksLikeSyscalBinary("Spa.1\tSpa.2\tSpa.3\tSpa.4\tVp\tIn\n"));

    const fs::path all = fs::path(TESK_REALDATA_DIR);
    if (!fs::exists(all))
        GTEST_SKIP() << "real data folder absent: " << all;
    int binaries = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(all)) {
        if (!entry.is_regular_file())
            continue;
        const std::string path = entry.path().string();
        const std::string head = readFileHead(path, identifyBytes);
        const bool binary = entry.path().extension() == ".bin";
        binaries += binary;
        EXPECT_EQ(looksLikeSyscalBinary(head), binary) << path;
    }
    EXPECT_GE(binaries, 2) << "the two binary files of the real data";
}
