// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Broken files given to the command-line tool: exit 1 and one short, printable line.
#include "../support/RunProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using tesk::test::runProcess;

namespace {

namespace fs = std::filesystem;

// Feeds the dump verb four files it cannot read: one with a 10 MiB line starting with control
// bytes, a device, a directory named like a project, and an empty file. Each must fail with exit 1
// and a single short line on stderr with no control characters. The second test shows that the
// read limit comes from a settings file given with --settings.
TEST(HostileInput, OneShortPrintableLineOnStderr)
{
    // The process id in the name keeps concurrent runs of this test apart.
    const fs::path dir = fs::temp_directory_path() / ("tesk-hostile-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder.qpx");
    const std::string longLine = (dir / "long.qpx").string();
    std::ofstream(longLine, std::ios::binary) << "2 0 0\r\n\x1B]0;owned\x07" << std::string(10 << 20, '9') << "x\r\n";
    const std::string empty = (dir / "empty.dat").string();
    std::ofstream(empty, std::ios::binary) << "";

    struct Case {
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {longLine, ":2: count line \"\\x1B]0;owned\\x07999"},
        {"/dev/zero", "it is a device"},
        {(dir / "folder.qpx").string(), "it is a directory"},
        {empty, "no data found in empty.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The redirections apply left to right: 2>&1 sends stderr into the captured pipe, then
        // >/dev/null discards stdout, so run.out holds stderr alone.
        const auto run = runProcess("( " + std::string(TESK_CLI) + " dump " + c.file + " 2>&1 >/dev/null )");
        EXPECT_EQ(run.code, 1);
        EXPECT_LT(run.out.size(), 400u) << run.out.substr(0, 400);
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out.substr(0, 400);
        // Any byte below 0x20 other than the newline, or 0x7F, fails the check.
        EXPECT_TRUE(std::none_of(run.out.begin(), run.out.end(), [](char ch) {
            return (static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7F;
        })) << run.out.substr(0, 400);
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out.substr(0, 400);
    }
    fs::remove_all(dir);
}

TEST(HostileInput, ReadLimitComesFromTheSettings)
{
    const fs::path dir = fs::temp_directory_path() / ("tesk-limit-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string big = (dir / "big.ohm").string();
    // 3 << 20 = 3145728 spaces is more than the 2 MB limit, which is 2 × 1048576 = 2097152 bytes.
    std::ofstream(big, std::ios::binary) << std::string(3 << 20, ' ');
    const std::string ini = (dir / "teskprotocol.ini").string();
    std::ofstream(ini) << "[params]\nreadLimitMB=2\n";
    const auto limited = runProcess(std::string(TESK_CLI) + " info " + big + " --settings " + ini, true);
    EXPECT_EQ(limited.code, 1);
    EXPECT_NE(limited.out.find("more than the limit of 2097152 bytes"), std::string::npos) << limited.out;
    // Without the setting the same file is read and found empty.
    const auto unlimited = runProcess(std::string(TESK_CLI) + " info " + big, true);
    EXPECT_EQ(unlimited.code, 1);
    EXPECT_NE(unlimited.out.find("no data found"), std::string::npos) << unlimited.out;
    fs::remove_all(dir);
}

} // namespace
