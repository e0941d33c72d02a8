// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "../support/RunProcess.h"
#include "sim/ReceiverEmulator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using tesk::test::runProcess;

namespace {

const std::string kTesk = TESK_CLI;
const std::string kProtocol = TESK_TESTDATA_DIR "/receiver/pole-dipole-12.qpx";

std::string temp(const std::string& name)
{
    // The running test's name keeps the files of the two tests apart.
    return ::testing::TempDir() + "receiver_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "_" + name;
}

} // namespace

TEST(ReceiverVerb, UploadDownloadAndMergeGiveTheProtocolItsVoltages)
{
    // The emulator is started before the commands that are given its device path through --port.
    tesk::sim::ReceiverEmulator receiver({});
    receiver.start();
    const std::string port = " --port " + receiver.devicePath() + " --timeout 2";
    const auto up = runProcess(kTesk + " receiver upload " + kProtocol + " --name line7" + port, true);
    ASSERT_EQ(up.code, 0) << up.out;
    // The name line7 is sent padded with spaces to eight characters, and the protocol holds 54
    // measurements.
    EXPECT_NE(up.out.find("sent protocol \"line7   \": 54 measurements"), std::string::npos) << up.out;
    // The emulator records exactly one upload.
    ASSERT_EQ(receiver.uploads().size(), 1u);

    const std::string listing = temp("listing.txt");
    const auto down = runProcess(kTesk + " receiver download -o " + listing + port, true);
    ASSERT_EQ(down.code, 0) << down.out;
    // The download message is in Russian and counts the same 54 measurements.
    EXPECT_NE(down.out.find("Успешно выгружено 54 измерений"), std::string::npos) << down.out;

    const std::string merged = temp("merged.qpx");
    // Merging the downloaded listing into the protocol must match every one of its rows.
    const auto merge = runProcess(kTesk + " merge " + kProtocol + " " + listing + " -o " + merged, true);
    ASSERT_EQ(merge.code, 0) << merge.out;
    EXPECT_NE(merge.out.find("rows merged: 54 of 54"), std::string::npos) << merge.out;
    const auto dump = runProcess(kTesk + " dump --json " + merged);
    ASSERT_EQ(dump.code, 0);
    // Column 9 must be positive in every merged row.
    for (const auto& row : nlohmann::json::parse(dump.out)["rows"])
        EXPECT_GT(row[9].get<double>(), 0.0) << "every row has its measured voltage";
}

TEST(ReceiverVerb, FailuresGiveOneLineAndExitCodes)
{
    tesk::sim::ReceiverEmulatorConfig config;
    // A silent emulator never answers, so the download runs into its timeout.
    config.silent = true;
    tesk::sim::ReceiverEmulator silent(config);
    silent.start();
    // A silent port with a short timeout and a missing port fail with 1; a non-hexadecimal
    // --answer and an upload without --port are usage errors, exit 2.
    const struct {
        std::string args;
        int code;
        std::string text;
    } cases[] = {
        {"download -o " + temp("x.txt") + " --port " + silent.devicePath() + " --timeout 0.2", 1,
         "waited for the answer to the connection request"},
        {"download -o " + temp("x.txt") + " --port /dev/no-such-port", 1, "Неправильные параметры COM-порта"},
        {"download -o " + temp("x.txt") + " --port " + silent.devicePath() + " --answer 12", 2, "hexadecimal"},
        {"upload " + kProtocol, 2, "--port"},
    };
    for (const auto& c : cases) {
        const auto run = runProcess(kTesk + " receiver " + c.args, true);
        EXPECT_EQ(run.code, c.code) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.text), std::string::npos) << c.args << "\n" << run.out;
    }
}
