// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <string>
#include <string_view>

namespace tesk {

/// Windows-1251 text to UTF-8 (every byte maps; 0x98 maps to U+0098).
std::string cp1251ToUtf8(std::string_view text);
/// UTF-8 text to Windows-1251; characters outside the code page become "?".
/// Invalid UTF-8 bytes are taken as 1251 bytes unchanged.
std::string utf8ToCp1251(std::string_view text);
/// True when text is valid UTF-8 that holds at least one non-ASCII character.
bool isUtf8WithNonAscii(std::string_view text);
/// File bytes as the system reads them: a UTF-8 BOM is dropped and valid UTF-8
/// with non-ASCII characters is transcoded to 1251; anything else is kept as 1251.
std::string fileTextToCp1251(std::string_view bytes);
/// fileTextToCp1251 without a copy of bytes that need no change: the result
/// views bytes, or storage when the text was transcoded.
std::string_view fileTextView(std::string_view bytes, std::string& storage);

/// Upper case of a 1251 character (Latin and Cyrillic letters).
char upper1251(char c);
/// Lower case of a 1251 character.
char lower1251(char c);
/// Upper case of 1251 text.
std::string upper1251(std::string_view text);
/// Lower case of 1251 text.
std::string lower1251(std::string_view text);

} // namespace tesk
