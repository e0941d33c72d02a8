// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// A download of 10 000 stored measurements without the wire: the records
// decoded to values (single- and four-channel), and the listing written of them.
#include "core/formats/VyrListing.h"
#include "core/instruments/ReceiverLink.h"
#include "core/instruments/ReceiverWire.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace tesk;

namespace {

// Each benchmark below decodes or lists this many records per iteration, and the item counters
// multiply by it.
constexpr int kRecords = 10000;

// Records as a receiver stores them: methods 3 and 4, table currents and
// frequencies, valid exponents, electrodes up to 127 with some A absent.
RawMeasurementRecord storedRecord(std::mt19937& rng, int i)
{
    // Inclusive ranges: electrodes 1 to 127, exponents 0 to 5, mantissas 0 to 32767, current codes
    // 0 to 16, frequency codes 0 to 10.
    std::uniform_int_distribution<int> electrode(1, 127), exponent(0, 5), mantissa(0, 32767), current(0, 16),
        frequency(0, 10);
    RawMeasurementRecord r;
    r.file = 1 + i / 1000;
    r.line = 1 + i / 100 % 10;
    r.station = i;
    // Method codes alternate between 12 and 13 by index parity.
    r.methodCode = 12 + i % 2;
    r.frequencyCode = frequency(rng);
    r.currentCode = current(rng);
    // Every tenth record, starting at i = 0, takes A = 255 instead of a drawn electrode. That is
    // 1000 of the 10 000 records.
    r.a = i % 10 == 0 ? 255 : electrode(rng);
    r.b = electrode(rng);
    r.m = electrode(rng);
    r.n = electrode(rng);
    r.exponent = exponent(rng);
    r.mantissa = mantissa(rng);
    // All four channel values are drawn even for single-channel use. The sequence of draws from
    // rng stays the same in either mode, so both modes store the same values.
    for (size_t k = 0; k < 4; ++k) {
        r.exponents[k] = exponent(rng);
        r.mantissas[k] = mantissa(rng);
    }
    return r;
}

// The bytes a download receives.
std::string wireBytes(bool fourChannel)
{
    // A fixed seed makes the bytes identical on every run. BM_ListingText seeds 7 and calls
    // storedRecord in the same order, so it starts from the same records.
    std::mt19937 rng(7);
    std::string bytes;
    for (int i = 0; i < kRecords; ++i) {
        const RawMeasurementRecord r = storedRecord(rng, i);
        bytes += fourChannel ? encodeFourChannelRecord(r) : encodeSingleChannelRecord(r);
    }
    return bytes;
}

void BM_DecodeRecords(benchmark::State& state)
{
    const bool fourChannel = state.range(0) != 0;
    const std::string bytes = wireBytes(fourChannel);
    // The loop steps by this size and stops once fewer than size bytes remain. A partial trailing
    // record would be skipped.
    const size_t size = fourChannel ? FourChannelRecordSize : SingleChannelRecordSize;
    std::vector<ReceiverMeasurement> out;
    // Capacity is reserved once, and clear() keeps it. Later iterations time decoding, not vector
    // growth.
    out.reserve(kRecords);
    for (auto _ : state) {
        out.clear();
        for (size_t at = 0; at + size <= bytes.size(); at += size) {
            const std::string_view record = std::string_view(bytes).substr(at, size);
            const RawMeasurementRecord r =
                fourChannel ? decodeFourChannelRecord(record) : decodeSingleChannelRecord(record);
            out.push_back(decodeMeasurement(r, fourChannel));
        }
        // This keeps the decoded vector observable, so the decode loop cannot be optimised away.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(fourChannel ? "four-channel, 32 bytes" : "single-channel, 16 bytes");
    state.SetItemsProcessed(state.iterations() * kRecords);
    // Items count records and bytes count the encoded input, so throughput is reported both per
    // record and per byte.
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(bytes.size()));
}
BENCHMARK(BM_DecodeRecords)->Arg(0)->Arg(1)->ArgName("fourChannel")->Unit(benchmark::kMicrosecond);

void BM_ListingText(benchmark::State& state)
{
    ReceiverDownload download;
    download.fourChannel = state.range(0) != 0;
    download.identification = download.fourChannel ? "VYR ver-M4 bench" : "VYR ver-1  bench";
    download.harmonic = 2;
    std::mt19937 rng(7);
    for (int i = 0; i < kRecords; ++i)
        download.records.push_back(decodeMeasurement(storedRecord(rng, i), download.fourChannel));
    // The stored count is set to match the number of records pushed.
    download.stored = kRecords;
    size_t bytes = 0;
    for (auto _ : state) {
        // A fixed stamp string is passed, so every iteration builds the same text.
        const std::string text = vyrListingText(download, "13.12.2026 17:05");
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // Integer division truncates the last iteration's text size to whole KiB.
    state.SetLabel(std::string(download.fourChannel ? "four-channel, " : "single-channel, ") +
                   std::to_string(bytes / 1024) + " KiB");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ListingText)->Arg(0)->Arg(1)->ArgName("fourChannel")->Unit(benchmark::kMillisecond);

} // namespace
