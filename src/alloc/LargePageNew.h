// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once
// The replaced operator new and delete of the executables (LargePageNew.cpp).
#include <cstddef>

namespace tesk::alloc {

/// Blocks of this size and more are mapped on their own, in 2 MB pages.
inline constexpr std::size_t largeBlockBytes = std::size_t{1} << 20;
/// Bytes of the mapped blocks now live.
std::size_t mappedBytes();
/// What operator delete does: unmaps a mapped block, frees any other.
void release(void* p) noexcept;

} // namespace tesk::alloc
