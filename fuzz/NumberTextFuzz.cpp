// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// ParseNumber, SplitNumbers and friends on arbitrary bytes: no crash, no throw.
#include "core/numeric/Codepage.h"
#include "core/numeric/NumberText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    double v = tesk::ParseNumber(text, size % 2 == 0, 500, 0.1);
    (void)tesk::CompactNumber(v, static_cast<int>(size % 5), size % 3 == 0);
    (void)tesk::ScientificNumber(v);
    (void)tesk::SplitNumbers(text, static_cast<int>(size % 4));
    (void)tesk::SplitIntegers(text, 0);
    (void)tesk::SplitWords(text, 1);
    (void)tesk::fileTextToCp1251(text);
    return 0;
}
