// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Receiver records on arbitrary bytes: decoding is a fixed point of encoding,
// and the listing a download writes of them reads back with the same values.
// The bytes also go to the listing reader itself, where only FormatError may leave.
#include "core/formats/VyrListing.h"
#include "core/instruments/ReceiverLink.h"
#include "core/instruments/ReceiverWire.h"
#include "core/numeric/Errors.h"
#include "core/numeric/NoValue.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Undefined behaviour stops the run like a crash, so it is saved as a finding.
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

namespace {

using namespace tesk;

[[noreturn]] void finding(const char* what, std::string_view bytes)
{
    std::fprintf(stderr, "fuzz target: %s (record %s)\n", what, bytesToHex(bytes).c_str());
    std::abort();
}

// The listing writes voltages so that they read back exactly ("*" for none).
bool sameVoltage(double written, double read)
{
    return written == read;
}

// The current field loses its last two characters on reading (".5" of "20.5"),
// so it comes back in whole mA.
bool sameCurrent(double milliamperes, double amperes)
{
    if (isNoValue(milliamperes) || isNoValue(amperes))
        return isNoValue(milliamperes) == isNoValue(amperes);
    return std::fabs(amperes * 1000 - std::trunc(milliamperes)) < 1e-6;
}

void checkRecords(std::string_view input, bool fourChannel, int harmonic)
{
    const size_t size = fourChannel ? FourChannelRecordSize : SingleChannelRecordSize;
    ReceiverDownload download;
    download.identification = fourChannel ? "VYR ver-M4 fuzz " : "VYR ver-1 fuzz  ";
    download.fourChannel = fourChannel;
    download.harmonic = harmonic;
    std::vector<std::string_view> chunks;
    for (size_t at = 0; at + size <= input.size(); at += size) {
        const std::string_view bytes = input.substr(at, size);
        const RawMeasurementRecord r = fourChannel ? decodeFourChannelRecord(bytes) : decodeSingleChannelRecord(bytes);
        const std::string again = fourChannel ? encodeFourChannelRecord(r) : encodeSingleChannelRecord(r);
        if (again.size() != size)
            finding("encoded record of the wrong size", bytes);
        // The unused bits and the second spelling of some signed values may
        // differ, the fields may not.
        const RawMeasurementRecord back =
            fourChannel ? decodeFourChannelRecord(again) : decodeSingleChannelRecord(again);
        if (!(back == r))
            finding("decode(encode(decode(x))) differs from decode(x)", bytes);
        download.records.push_back(decodeMeasurement(r, fourChannel));
        chunks.push_back(bytes);
    }
    download.stored = static_cast<int>(download.records.size());

    const std::string listing = vyrListingText(download, "13.12.2026 17:05");
    ReceiverData data;
    try {
        data = parseVyrListing(listing, "download.txt");
    } catch (const FormatError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        finding("the listing of a download does not read back", chunks.empty() ? "" : chunks.front());
    }
    const bool listed = !fourChannel || (harmonic >= 1 && harmonic <= 4);
    size_t k = 0;
    for (size_t i = 0; i < download.records.size(); ++i) {
        const ReceiverMeasurement& m = download.records[i];
        if (!listed || (m.method != 3 && m.method != 4))
            continue;
        if (k >= data.records.size())
            finding("a method 3/4 record is missing from the listing read back", chunks[i]);
        const ReceiverRecord& r = data.records[k++];
        const double u = fourChannel ? m.channels[static_cast<size_t>(harmonic - 1)] : m.voltage;
        if (r.setKey != m.file || r.secondKey != m.line || r.station != m.station)
            finding("File, Line or Station read back differs", chunks[i]);
        if (r.electrodes[0] != m.a || r.electrodes[1] != m.b || r.electrodes[2] != m.m || r.electrodes[3] != m.n)
            finding("electrodes read back differ", chunks[i]);
        if (!sameVoltage(u, r.voltage) || !sameCurrent(m.current, r.current))
            finding("voltage or current read back differs", chunks[i]);
        for (size_t c = 0; fourChannel && c < 4; ++c)
            if (!sameVoltage(m.channels[c], r.harmonics[c]))
                finding("a harmonic read back differs", chunks[i]);
    }
    if (k != data.records.size())
        finding("the listing read back holds records that were not listed", "");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        (void)parseVyrListing(input, "fuzz.txt");
    } catch (const FormatError&) {
    }
    // The first byte picks the harmonic, so 0 and 5 (no record lines) come up too.
    const int harmonic = size > 0 ? data[0] % 6 : 1;
    const std::string_view records = size > 0 ? input.substr(1) : input;
    checkRecords(records, false, 1);
    checkRecords(records, true, harmonic);
    return 0;
}
