// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

using tesk::test::runProcess;

namespace {
const std::string kTesk = TESK_CLI;
}

TEST(CliRun, VersionHelpAndExitCodes)
{
    auto version = runProcess(kTesk + " --version");
    EXPECT_EQ(version.code, 0);
    EXPECT_NE(version.out.find("tesk "), std::string::npos);

    auto help = runProcess(kTesk + " --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("dump"), std::string::npos);
    EXPECT_NE(help.out.find("info"), std::string::npos);

    EXPECT_EQ(runProcess(kTesk + " --no-such-option").code, 2);
    EXPECT_EQ(runProcess(kTesk + " dump").code, 2) << "FILE missing";

    auto missing = runProcess(kTesk + " dump /nonexistent/file.qpx", true);
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("/nonexistent/file.qpx"), std::string::npos);
    EXPECT_EQ(std::count(missing.out.begin(), missing.out.end(), '\n'), 1) << "one line on stderr";
}
