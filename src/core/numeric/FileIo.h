// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/numeric/Errors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// Largest file the program reads unless told otherwise: 2 GiB.
inline constexpr std::uint64_t DefaultReadLimit = std::uint64_t{2} << 30;

/// The whole file as bytes. Only a regular file is read (a directory, device,
/// pipe or socket is refused), and one larger than limit bytes is refused before
/// it is read. Throws IoError.
std::string readFileBytes(const std::string& path, std::uint64_t limit = DefaultReadLimit);
/// The bytes of a file in storage that is not filled before the read, which for
/// a large file saves a pass over memory the read overwrites anyway.
class FileBytes {
public:
    std::string_view view() const { return {m_data.get(), m_size}; }
    std::size_t size() const { return m_size; }
    /// Gives the memory back; views taken before dangle.
    void release()
    {
        m_data.reset();
        m_size = 0;
    }

private:
    friend FileBytes readFileBuffer(const std::string& path, std::uint64_t limit);
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
};
/// readFileBytes into a FileBytes: the same checks, limit and errors.
FileBytes readFileBuffer(const std::string& path, std::uint64_t limit = DefaultReadLimit);
/// The first count bytes of a file (fewer when it is shorter), with the same
/// checks as readFileBytes, so a file can be told apart before it is read.
std::string readFileHead(const std::string& path, std::size_t count, std::uint64_t limit = DefaultReadLimit);
/// Writes bytes to a temporary file beside path, flushes it to disk and renames
/// it over path, so a failed write never destroys the previous file. A target
/// without write permission is refused (also for root); an existing target keeps
/// its permission bits. Throws IoError with the system's reason ("No space left
/// on device").
void writeFileAtomically(const std::string& path, std::string_view bytes);
/// Splits text into lines at LF, CR LF or a lone CR; the line ends are dropped.
std::vector<std::string_view> splitLines(std::string_view text);

} // namespace tesk
