// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The executables' operator new: blocks of 1 MB and more are mapped on their
// own in 2 MB pages, everything else comes from malloc. A 100 000-row file
// fills some 60 MB of rows; in 4 KB pages that costs over ten thousand page
// faults, which took longer than reading the file.
//
// The last freed block stays mapped for the next large allocation it can hold:
// a load frees the file's text just before it fills rows of about that size,
// which then need neither page faults nor the kernel's zeroing of new pages.
#include "alloc/LargePageNew.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include <sys/mman.h>

namespace tesk::alloc {

namespace {

constexpr std::size_t kPage = std::size_t{1} << 21;

std::atomic<std::size_t> g_mapped{0};

struct Block {
    void* data = nullptr;
    std::size_t bytes = 0;
};

// The live mapped blocks. A fixed table, because the allocator cannot allocate;
// when it is full a block comes from malloc instead.
struct Table {
    std::mutex lock;
    std::array<Block, 4096> blocks{};
    std::size_t used = 0; ///< entries [0, used) may be live
    Block kept;           ///< the last freed block, not live
};

Table& table()
{
    // Never destroyed: blocks may be freed after static destruction began.
    alignas(Table) static unsigned char storage[sizeof(Table)];
    static Table* t = new (storage) Table;
    return *t;
}

// Larger freed blocks are unmapped at once.
constexpr std::size_t kKeptMax = std::size_t{256} << 20;

// Puts a block into a free entry of the table; false when the table is full.
bool enter(Table& t, Block b)
{
    for (std::size_t i = 0; i < t.blocks.size(); ++i)
        if (!t.blocks[i].data) {
            t.blocks[i] = b;
            if (i >= t.used)
                t.used = i + 1;
            g_mapped += b.bytes;
            return true;
        }
    return false;
}

// The kept block, trimmed to rounded bytes, when it can hold them.
void* reuseKept(std::size_t rounded)
{
    Table& t = table();
    Block b;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        if (!t.kept.data || t.kept.bytes < rounded || !enter(t, {t.kept.data, rounded}))
            return nullptr;
        b = t.kept;
        t.kept = {};
    }
    if (b.bytes > rounded)
        munmap(static_cast<char*>(b.data) + rounded, b.bytes - rounded);
    return b.data;
}

void* mapBlock(std::size_t bytes)
{
    const std::size_t rounded = (bytes + kPage - 1) & ~(kPage - 1);
    if (rounded < bytes)
        return nullptr;
    if (void* kept = reuseKept(rounded))
        return kept;
    // One page more than needed, so an aligned start lies inside; the rest is given back.
    const std::size_t span = rounded + kPage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (begin + kPage - 1) & ~(kPage - 1);
    if (aligned > begin)
        munmap(raw, aligned - begin);
    if (const std::uintptr_t end = begin + span, used = aligned + rounded; end > used)
        munmap(reinterpret_cast<void*>(used), end - used);
    void* data = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    madvise(data, rounded, MADV_HUGEPAGE);
#endif
    Table& t = table();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        if (enter(t, {data, rounded}))
            return data;
    }
    munmap(data, rounded);
    return nullptr;
}

// Unmaps p when it is a mapped block, or keeps it as the last freed one.
bool unmapBlock(void* p)
{
    // Mapped blocks start on a 2 MB boundary; a malloc block rarely does.
    if ((reinterpret_cast<std::uintptr_t>(p) & (kPage - 1)) != 0)
        return false;
    Table& t = table();
    Block unmapped;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        Block found;
        for (std::size_t i = 0; i < t.used; ++i)
            if (t.blocks[i].data == p) {
                found = t.blocks[i];
                t.blocks[i] = {};
                while (t.used > 0 && !t.blocks[t.used - 1].data)
                    --t.used;
                break;
            }
        if (!found.data)
            return false;
        g_mapped -= found.bytes;
        unmapped = found;
        if (found.bytes <= kKeptMax) {
            // Until it is used again the kernel may take the pages back whenever it
            // needs them. Advised before another thread can take it: the advice
            // would drop what that thread writes.
#if defined(MADV_FREE)
            madvise(found.data, found.bytes, MADV_FREE);
#endif
            std::swap(unmapped, t.kept);
        }
    }
    if (unmapped.data)
        munmap(unmapped.data, unmapped.bytes);
    return true;
}

void* allocate(std::size_t bytes, std::size_t alignment) noexcept
{
    if (bytes >= largeBlockBytes && alignment <= kPage)
        if (void* p = mapBlock(bytes))
            return p;
    if (bytes == 0)
        bytes = 1;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(bytes);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (bytes + alignment - 1) & ~(alignment - 1);
    return rounded < bytes ? nullptr : std::aligned_alloc(alignment, rounded);
}

void* allocateOrThrow(std::size_t bytes, std::size_t alignment)
{
    for (;;) {
        if (void* p = allocate(bytes, alignment))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

std::size_t mappedBytes() { return g_mapped.load(); }

void release(void* p) noexcept
{
    if (p && !unmapBlock(p))
        std::free(p);
}

} // namespace tesk::alloc

using tesk::alloc::allocate;
using tesk::alloc::allocateOrThrow;
using tesk::alloc::release;

void* operator new(std::size_t n) { return allocateOrThrow(n, alignof(std::max_align_t)); }
void* operator new[](std::size_t n) { return allocateOrThrow(n, alignof(std::max_align_t)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, alignof(std::max_align_t)); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, alignof(std::max_align_t)); }
void* operator new(std::size_t n, std::align_val_t a) { return allocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
