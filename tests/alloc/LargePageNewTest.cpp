// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "alloc/LargePageNew.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

using namespace tesk::alloc;

namespace {

// 1 << 21 is 2 MiB, so the mask keeps the low 21 bits; an address on a 2 MiB boundary has them all
// zero.
bool onHugeBoundary(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & ((1u << 21) - 1)) == 0; }

TEST(LargePageNew, LargeBlocksAreMappedAlignedAndGivenBack)
{
    // Taken as a baseline because allocations made elsewhere may already be counted; each check
    // below compares against it.
    const std::size_t before = mappedBytes();
    struct Case {
        std::size_t bytes;
        bool mapped;
    };
    // The cases straddle the threshold: one byte under largeBlockBytes and 64 bytes stay off the
    // count, while largeBlockBytes and 3 MiB + 5 bytes are mapped.
    for (const Case c : {Case{largeBlockBytes - 1, false}, Case{largeBlockBytes, true}, Case{(3u << 20) + 5, true},
                         Case{64, false}}) {
        SCOPED_TRACE(c.bytes);
        char* p = new char[c.bytes];
        EXPECT_EQ(mappedBytes() > before, c.mapped);
        if (c.mapped) {
            EXPECT_TRUE(onHugeBoundary(p));
            // The mapped size is the request rounded up to a whole 2 MiB: 3 MiB + 5 bytes becomes
            // 4 MiB.
            EXPECT_EQ(mappedBytes() - before, (c.bytes + (2u << 20) - 1) & ~std::size_t((2u << 20) - 1));
        }
        // The whole block is writable and keeps what was written.
        p[0] = 'a';
        p[c.bytes - 1] = 'z';
        EXPECT_EQ(p[0] + p[c.bytes - 1], 'a' + 'z');
        delete[] p;
        // After delete the count returns to the baseline, so mappedBytes counts only live blocks.
        EXPECT_EQ(mappedBytes(), before);
    }
}

TEST(LargePageNew, ContainersGrowAcrossTheThresholdKeepingTheirValues)
{
    std::vector<double> v;
    // 400000 doubles take 3.2 MB, so the vector's reallocations cross the threshold and move the
    // values from ordinary blocks into mapped ones.
    for (int i = 0; i < 400000; ++i)
        v.push_back(i * 0.5);
    EXPECT_GT(mappedBytes(), 0u);
    // The sum of 0.5·i for i below n is 0.5·n(n−1)/2, here with n = 400000.
    EXPECT_DOUBLE_EQ(std::accumulate(v.begin(), v.end(), 0.0), 0.5 * 399999.0 * 400000.0 / 2);
    v.clear();
    // shrink_to_fit gives the mapped buffer back before the string is built.
    v.shrink_to_fit();
    // A 3 MiB string grows past its own size when "end" is appended, so its large buffer is
    // reallocated.
    std::string s(3u << 20, 'x');
    s += "end";
    EXPECT_EQ(s.substr(s.size() - 4), "xend");
}

TEST(LargePageNew, AlignedAndNothrowFormsAndSizedDelete)
{
    struct alignas(4096) Page {
        char bytes[4096];
    };
    auto* small = new Page[2];
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(small) % 4096, 0u);
    delete[] small;
    // 512 pages of 4096 bytes make exactly 2 MiB, and this case checks that an aligned request of
    // that size is placed on a 2 MiB boundary.
    auto* large = new Page[512]; // 2 MB
    EXPECT_TRUE(onHugeBoundary(large));
    ::operator delete[](large, sizeof(Page) * 512, std::align_val_t{alignof(Page)});

    void* q = ::operator new(5u << 20, std::nothrow);
    ASSERT_NE(q, nullptr);
    ::operator delete(q, 5u << 20);
    // A zero-byte request must still return a distinct non-null pointer.
    void* z = ::operator new(0);
    EXPECT_NE(z, nullptr);
    ::operator delete(z);
    // A block malloc gave is freed, never taken for a mapped one.
    void* m = std::malloc(100);
    release(m);
}

// Addresses are compared as numbers: the blocks they named are freed.
bool isMapped(std::uintptr_t at, std::size_t bytes)
{
    // mincore returns 0 only when every page in the range is mapped; the vector holds one byte per
    // 4 KiB page plus one.
    std::vector<unsigned char> pages(bytes / 4096 + 1);
    return mincore(reinterpret_cast<void*>(at), bytes, pages.data()) == 0;
}

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(LargePageNew, TheLastFreedBlockServesTheNextOneItHolds)
{
    const std::size_t before = mappedBytes();
    constexpr std::size_t MB = std::size_t{1} << 20;
    // 9 MiB rounds up to a 10 MiB mapping, which stays mapped after delete but is no longer
    // counted.
    char* text = new char[9 * MB];
    text[0] = 't';
    const std::uintptr_t textAt = address(text);
    delete[] text;
    EXPECT_EQ(mappedBytes(), before) << "a kept block is not live";
    EXPECT_TRUE(isMapped(textAt, 10 * MB));

    // A smaller block takes it, trimmed to its own size; the rest goes back.
    char* rows = new char[5 * MB];
    const std::uintptr_t rowsAt = address(rows);
    EXPECT_EQ(rowsAt, textAt);
    // The 5 MiB request rounds up to 6 MiB and reuses the start of the kept 10 MiB block, and its
    // last 4 MiB are unmapped.
    EXPECT_EQ(mappedBytes() - before, 6 * MB);
    EXPECT_FALSE(isMapped(textAt + 6 * MB, 4 * MB));
    rows[5 * MB - 1] = 'r';

    // A larger one cannot: it is mapped anew.
    char* other = new char[20 * MB];
    const std::uintptr_t otherAt = address(other);
    EXPECT_NE(otherAt, rowsAt);
    other[0] = 'o';

    // Only the last freed block is kept.
    delete[] rows;
    delete[] other;
    // other was freed last, so its block is the one kept; rows' block is unmapped.
    EXPECT_FALSE(isMapped(rowsAt, 6 * MB));
    EXPECT_TRUE(isMapped(otherAt, 20 * MB));
    EXPECT_EQ(mappedBytes(), before);

    // Beyond the limit a block is never kept.
    char* huge = new char[300 * MB];
    huge[0] = 'h';
    const std::uintptr_t hugeAt = address(huge);
    delete[] huge;
    EXPECT_FALSE(isMapped(hugeAt, 300 * MB));
}

TEST(LargePageNew, ImpossibleSizesFailCleanly)
{
    // Read at run time, so the compiler does not refuse the call itself.
    volatile std::size_t huge = SIZE_MAX - 10;
    // Rounding SIZE_MAX − 10 up to a 2 MiB multiple would overflow, so the request must fail: the
    // throwing form raises std::bad_alloc and the nothrow forms return null.
    EXPECT_THROW((void)::operator new(huge), std::bad_alloc);
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new(huge, std::align_val_t{64}, std::nothrow), nullptr);
}

TEST(LargePageNew, ThreadsAllocateAndFreeAtOnce)
{
    const std::size_t before = mappedBytes();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                // 2^18 eight-byte words make 2 MiB, and adding i + t words gives every allocation
                // in every thread a different size above 2 MiB.
                auto block = std::make_unique<std::uint64_t[]>((1u << 18) + static_cast<std::size_t>(i + t));
                block[0] = static_cast<std::uint64_t>(i);
                EXPECT_EQ(block[0], static_cast<std::uint64_t>(i));
            }
        });
    for (auto& th : threads)
        th.join();
    // Checked after join, so every thread's blocks have been freed.
    EXPECT_EQ(mappedBytes(), before);
}

} // namespace
