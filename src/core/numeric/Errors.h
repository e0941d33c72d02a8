// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <stdexcept>
#include <string>

namespace tesk {

/// A file that cannot be opened, read or written: the path and the reason.
class IoError : public std::runtime_error {
public:
    IoError(std::string path, std::string reason)
        : std::runtime_error(path + ": " + reason), m_path(std::move(path)), m_reason(std::move(reason))
    {
    }
    /// The file concerned.
    const std::string& path() const { return m_path; }
    /// Why it failed, e.g. "No such file or directory".
    const std::string& reason() const { return m_reason; }

private:
    std::string m_path;
    std::string m_reason;
};

/// A file that was read but whose content the system cannot take: the path,
/// the 1-based line (0 when the fault is not on one line) and the reason.
class FormatError : public std::runtime_error {
public:
    FormatError(std::string path, int line, std::string reason)
        : std::runtime_error(path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + reason),
          m_path(std::move(path)), m_line(line), m_reason(std::move(reason))
    {
    }
    FormatError(std::string path, std::string reason) : FormatError(std::move(path), 0, std::move(reason)) {}
    const std::string& path() const { return m_path; }
    int line() const { return m_line; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_path;
    int m_line = 0;
    std::string m_reason;
};

} // namespace tesk
