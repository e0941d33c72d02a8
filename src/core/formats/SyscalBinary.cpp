// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
//
// Syscal Pro binary download file (.bin), as worked out from two files and the
// instrument's own exports of the same readings (a Prosys III CSV of 68 DC
// readings, a Prosys text export of 16 IP readings). No public description of
// the layout was found. All numbers little-endian.
//
// Header, 1029 bytes:
//   0    4 bytes  02 00 00 80 in both files (taken as the file's mark)
//   4    uint8    08 in a file the instrument wrote, 09 in one Prosys III wrote
//   5    text     description, zero bytes up to 1029: "export Prosys III", or
//                 "SYSCAL Pro", a zero byte, " at 8/26/2011 9:43:19 AM"
//   The header holds no count: (size - 1029) / 304 readings, and both files
//   are exactly header + n x 304 bytes (21 701 = 1029 + 68 x 304,
//   5 893 = 1029 + 16 x 304).
//
// Reading record, 304 bytes (offsets within the record):
//   0    int16    array code: 10 in every reading; both exports say "Mixed / non conventional"
//   2    int16    3 in every reading (not identified)
//   4    float32  Time, injection pulse, ms (export: 500 and 2000)
//   8    float32  Mdly, ms (240 in the IP file, whose Res2dInv export gives a delay of 0.24 s)
//   12   int16    1 in every reading (not identified); 14: int16 0
//   16   float32  x of A, B, M, N, m (4 values)
//   32   float32  y of A, B, M, N, m (4 values; zero in both files)
//   48   float32  z of A, B, M, N, m (4 values; zero in both files)
//   64   float32  Sp, mV
//   68   float32  Vp, mV
//   72   float32  In, mA
//   76   float32  Rho, ohm m
//   80   float32  M, mV/V
//   84   float32  Dev., %
//   88   float32  TM1 ... TM20, ms (80 each in the IP file; 40, 40, 40 then 0 in the DC file)
//   168  float32  M1 ... M20, mV/V
//   248  uint8    high 4 bits: channels read on the injection; low 4 bits: channel - 1
//   249  uint8    2 or 6 (not identified); 250: uint16, 0 ... 8 then 983 ... 989 in
//                 the IP file, 0 in the DC file (not identified)
//   252  text     Name, 20 bytes, zero-padded ("22080202" in the DC file)
//   272  float32  Stack
//   276  float32  0 in every reading (the export's Rs-Check is 0.000 too; not identified)
//   280  float32  Vab, V (the export's Rab, kOhm, equals Vab / In for every reading)
//   284  float32  Tx-Bat, V
//   288  float32  Rx-Bat, V
//   292  float32  Rx Temp., degrees C
//   296  float64  date and time, days since 1899-12-30 (the export's Date to the second)
//
// How it was checked: every reading of both files against its export row: the
// positions, Rho, Dev., M, Sp, Vp, In, Time, Channel, Stack, Rab, the batteries,
// the temperature, Name and Date within the rounding of the export; M equals
// the mean of M1 ... M20 weighted by TM1 ... TM20 in every IP reading, which
// places the windows and their times. The electrode numbers of the CSV export
// (x / spacing + 1) are stored nowhere in the record: no byte or 16-bit field
// follows them, so the export derives them. The y and z fields are placed by the
// order x, y, z of the export's columns only: both files hold zeros there.
#include "core/formats/SyscalBinary.h"

#include "core/formats/FormatRegistry.h"
#include "core/formats/SyscalText.h"
#include "core/numeric/Errors.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace tesk {

namespace {

constexpr std::string_view kMark("\x02\x00\x00\x80", 4);
constexpr size_t kDescription = 5; // first byte of the header's text

std::uint32_t u32At(const unsigned char* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

double f32At(const unsigned char* p)
{
    return std::bit_cast<float>(u32At(p));
}

double f64At(const unsigned char* p)
{
    return std::bit_cast<double>(std::uint64_t{u32At(p)} | std::uint64_t{u32At(p + 4)} << 32);
}

int i16At(const unsigned char* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

// The text of a zero-padded field: up to its first zero byte.
std::string textAt(const unsigned char* p, size_t size)
{
    const char* c = reinterpret_cast<const char*>(p);
    return std::string(c, std::find(c, c + size, '\0'));
}

std::string notSyscalBinary(const std::string& why)
{
    return "not a Syscal Pro binary file: " + why;
}

SyscalBinaryRecord decodeRecord(const unsigned char* p, size_t index, const std::string& path)
{
    SyscalBinaryRecord r;
    r.arrayCode = i16At(p);
    r.injectionTime = f32At(p + 4);
    r.delay = f32At(p + 8);
    for (size_t e = 0; e < 4; ++e) {
        r.x[e] = f32At(p + 16 + 4 * e);
        r.y[e] = f32At(p + 32 + 4 * e);
        r.z[e] = f32At(p + 48 + 4 * e);
    }
    r.sp = f32At(p + 64);
    r.vp = f32At(p + 68);
    r.in = f32At(p + 72);
    r.rho = f32At(p + 76);
    r.chargeability = f32At(p + 80);
    r.deviation = f32At(p + 84);
    for (size_t k = 0; k < SyscalBinaryRecord::kWindows; ++k) {
        r.windowTime[k] = f32At(p + 88 + 4 * k);
        r.window[k] = f32At(p + 168 + 4 * k);
    }
    r.channels = p[248] >> 4;
    r.channel = (p[248] & 0x0F) + 1;
    r.name = textAt(p + 252, 20);
    r.stack = f32At(p + 272);
    r.vab = f32At(p + 280);
    r.txBattery = f32At(p + 284);
    r.rxBattery = f32At(p + 288);
    r.temperature = f32At(p + 292);
    r.date = f64At(p + 296);

    // What the document takes must be a number: the text it goes through has no NaN.
    // The name is built only for the message (number: the window's, 0 for none).
    auto check = [&](double v, const char* what, size_t number = 0) {
        if (std::isfinite(v))
            return;
        throw FormatError(path, 0,
                          "reading " + std::to_string(index + 1) + " (byte " +
                              std::to_string(syscalBinaryHeaderBytes + index * syscalBinaryRecordBytes) + "): " + what +
                              (number > 0 ? std::to_string(number) : std::string()) + " is not a finite number");
    };
    static constexpr const char* kX[4] = {"x of A", "x of B", "x of M", "x of N"};
    static constexpr const char* kY[4] = {"y of A", "y of B", "y of M", "y of N"};
    static constexpr const char* kZ[4] = {"z of A", "z of B", "z of M", "z of N"};
    for (size_t e = 0; e < 4; ++e) {
        check(r.x[e], kX[e]);
        check(r.y[e], kY[e]);
        check(r.z[e], kZ[e]);
    }
    check(r.rho, "Rho");
    check(r.deviation, "Dev.");
    check(r.chargeability, "M");
    check(r.sp, "Sp");
    check(r.vp, "Vp");
    check(r.in, "In");
    check(r.delay, "Mdly");
    for (size_t k = 0; k < SyscalBinaryRecord::kWindows; ++k) {
        check(r.windowTime[k], "TM", k + 1);
        check(r.window[k], "M", k + 1);
    }
    return r;
}

// Leading windows with a positive time: the windows a reading used.
int usedWindows(const SyscalBinaryRecord& r)
{
    int k = 0;
    while (k < SyscalBinaryRecord::kWindows && r.windowTime[static_cast<size_t>(k)] > 0)
        ++k;
    return k;
}

void putNumber(std::string& out, double v)
{
    char buf[64];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

} // namespace

bool looksLikeSyscalBinary(std::string_view head)
{
    if (head.size() <= kDescription || head.substr(0, kMark.size()) != kMark)
        return false;
    const std::string_view rest = head.substr(kDescription, syscalBinaryHeaderBytes - kDescription);
    const size_t end = rest.find('\0');
    if (end == std::string_view::npos)
        return false;
    return std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(end),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F; });
}

SyscalBinaryFile decodeSyscalBinary(std::string_view bytes, const std::string& path)
{
    if (bytes.empty())
        throw FormatError(path, 0, notSyscalBinary("the file is empty"));
    if (bytes.substr(0, kMark.size()) != kMark)
        throw FormatError(path, 0, notSyscalBinary("it does not start with the bytes 02 00 00 80"));
    if (bytes.size() < syscalBinaryHeaderBytes)
        throw FormatError(path, 0,
                          "the file is cut short: " + std::to_string(bytes.size()) + " bytes, fewer than its " +
                              std::to_string(syscalBinaryHeaderBytes) + "-byte header");
    const size_t body = bytes.size() - syscalBinaryHeaderBytes;
    if (const size_t over = body % syscalBinaryRecordBytes; over != 0)
        throw FormatError(path, 0,
                          "the file is cut short: its last reading has " + std::to_string(over) + " of " +
                              std::to_string(syscalBinaryRecordBytes) + " bytes");
    const size_t count = body / syscalBinaryRecordBytes;
    if (count == 0)
        throw FormatError(path, 0, "no readings: the file ends after its header");

    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    SyscalBinaryFile file;
    // The text may hold zero bytes inside ("SYSCAL Pro", 0, " at 8/26/2011 ..."): they are left out.
    for (size_t i = kDescription; i < syscalBinaryHeaderBytes; ++i)
        if (bytes[i] != '\0')
            file.description += bytes[i];
    file.records.reserve(count); // at most one per 304 bytes the file holds
    for (size_t i = 0; i < count; ++i)
        file.records.push_back(decodeRecord(data + syscalBinaryHeaderBytes + i * syscalBinaryRecordBytes, i, path));
    return file;
}

std::string syscalBinaryAsText(const std::vector<SyscalBinaryRecord>& records)
{
    // A reading without IP (M and every window 0) still stores window times:
    // windows are written only when some reading holds an IP value.
    const bool ip = std::any_of(records.begin(), records.end(), [](const SyscalBinaryRecord& r) {
        return r.chargeability != 0 || std::any_of(r.window.begin(), r.window.end(), [](double w) { return w != 0; });
    });
    int windows = 0;
    if (ip)
        for (const SyscalBinaryRecord& r : records)
            windows = std::max(windows, usedWindows(r));

    std::string out = "Spa.1\tSpa.2\tSpa.3\tSpa.4\tRho\tDev.\tM\tSp\tVp\tIn";
    for (int k = 1; k <= windows; ++k)
        out += "\tM" + std::to_string(k);
    if (windows > 0) {
        out += "\tMdly";
        for (int k = 1; k <= windows; ++k)
            out += "\tTM" + std::to_string(k);
    }
    out += '\n';
    // About 25 bytes a number at most.
    out.reserve(out.size() + records.size() * (11 + 2 * static_cast<size_t>(windows)) * 25);
    for (const SyscalBinaryRecord& r : records) {
        bool first = true;
        auto put = [&](double v) {
            if (!first)
                out += '\t';
            first = false;
            putNumber(out, v);
        };
        for (double x : r.x)
            put(x);
        for (double v : {r.rho, r.deviation, r.chargeability, r.sp, r.vp, r.in})
            put(v);
        for (size_t k = 0; k < static_cast<size_t>(windows); ++k)
            put(r.window[k]);
        if (windows > 0) {
            put(r.delay);
            for (size_t k = 0; k < static_cast<size_t>(windows); ++k)
                put(r.windowTime[k]);
        }
        out += '\n';
    }
    return out;
}

Format syscalBinaryFormat()
{
    Format f;
    f.name = "syscal-bin";
    f.longName = "Syscal Pro binary";
    f.extensions = {".bin"};
    f.identify = looksLikeSyscalBinary;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        const SyscalBinaryFile file = decodeSyscalBinary(bytes, context.path);
        if (context.releaseText)
            context.releaseText();
        ReadResult result;
        std::optional<Document> doc =
            ReadSyscalTextExport(syscalBinaryAsText(file.records), context.live, &result.warnings);
        if (!doc) // the text names every electrode column, so the text reader always takes it
            throw FormatError(context.path, 0, "the readings could not be read as Syscal text");
        result.document = std::move(*doc);
        result.rowsFinished = true;
        return result;
    };
    return f;
}

} // namespace tesk
