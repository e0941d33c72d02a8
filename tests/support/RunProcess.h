// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace tesk::test {

/// Output and exit code of a command run through the shell.
struct ProcessResult {
    std::string out;
    int code = -1;
};

/// Runs command (stdout captured, stderr merged when mergeErr) and waits for it.
inline ProcessResult runProcess(const std::string& command, bool mergeErr = false)
{
    ProcessResult r;
    std::string cmd = command + (mergeErr ? " 2>&1" : " 2>/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace tesk::test
