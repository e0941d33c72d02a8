// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// The questions a reader asks before it reads, answered on the command line with --answer.
#include "../support/RunProcess.h"

#include "cli/JsonOutput.h"
#include "core/app/FileDispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

using tesk::test::runProcess;

namespace {

namespace fs = std::filesystem;

const std::string kTesk = TESK_CLI;
const std::string kOhmPi = TESK_TESTDATA_DIR "/ohmpi/dipole_dipole_12.csv";
const std::string kAbem = TESK_TESTDATA_DIR "/abem/dipole_dipole_12.xml";
// The project reader asks no question, which makes it the contrast case for an answer nobody asked
// for.
const std::string kProject = TESK_TESTDATA_DIR "/project/three_electrodes.qpx";
const std::string kListing = TESK_TESTDATA_DIR "/receiver/listing.txt";

// What a run wrote to stderr alone, and its exit code.
tesk::test::ProcessResult stderrOf(const std::string& args)
{
    // Redirections apply left to right: stderr is first joined to the captured stream, then stdout
    // goes to /dev/null, so only what was written to stderr is collected.
    return runProcess("( " + kTesk + " " + args + " 2>&1 >/dev/null )", true);
}

nlohmann::json dumped(const std::string& args)
{
    const auto run = runProcess(kTesk + " dump --json " + args);
    EXPECT_EQ(run.code, 0) << args;
    // On failure an empty object is returned instead of parsing, so the comparison fails rather
    // than the parse throwing.
    return run.code == 0 ? nlohmann::json::parse(run.out) : nlohmann::json::object();
}

// The document the core reads when the reader's questions take their defaults.
nlohmann::json readInProcess(const std::string& path)
{
    // The core's document goes out as text and is parsed back, so both sides of a comparison with
    // dump's output are parsed from JSON text.
    return nlohmann::json::parse(tesk::cli::documentToJson(tesk::openDocument(path)).dump());
}

std::string spacingQuestion(const std::string& path, const std::string& reader, const std::string& defaultAnswer)
{
    // The exact line the CLI writes for the spacing question, ending in a single newline; callers
    // compare the whole of stderr against it.
    return "tesk: " + path + ": the reader " + reader +
           " asks 'Electrode spacing, m' (answer with --answer spacing=VALUE, default " + defaultAnswer + ")\n";
}

} // namespace

TEST(ReadAnswers, AnUnansweredQuestionStopsTheCommandAndNamesItsKeyAndDefault)
{
    struct Case {
        std::string path, reader, defaultAnswer;
    };
    // The protocol's default is the spacing in force: the start document's 5 m.
    for (const Case& c : {Case{kOhmPi, "ohmpi", "1"}, Case{kAbem, "abem-sequence", "5"}}) {
        const auto run = stderrOf("dump " + c.path);
        // An unanswered question gives exit code 1, and stderr holds that line alone.
        EXPECT_EQ(run.code, 1) << c.path;
        EXPECT_EQ(run.out, spacingQuestion(c.path, c.reader, c.defaultAnswer)) << "one line";
    }
    // Several questions: every one on the same line.
    const auto listing = stderrOf("info " + kListing);
    EXPECT_EQ(listing.code, 1);
    // A single newline in all shows that the questions share one line.
    EXPECT_EQ(std::count(listing.out.begin(), listing.out.end(), '\n'), 1) << listing.out;
    for (const char* key : {"--answer set=VALUE", "--answer set-current=VALUE", "--answer current=VALUE"})
        EXPECT_NE(listing.out.find(key), std::string::npos) << key << " in " << listing.out;
}

TEST(ReadAnswers, TheAnswerIsTheReadersAnswer)
{
    // Answered with the default, the document is the one the core reads without asking.
    EXPECT_EQ(dumped(kOhmPi + " --answer spacing=1"), readInProcess(kOhmPi));
    EXPECT_EQ(dumped(kAbem + " --answer spacing=5"), readInProcess(kAbem));

    // Another spacing stretches the line and keeps every row.
    for (const std::string& path : {kOhmPi, kAbem}) {
        const nlohmann::json one = dumped(path + " --answer spacing=1");
        // The answer may come before the file as well as after it.
        const nlohmann::json wide = dumped("--answer spacing=2.5 " + path);
        ASSERT_EQ(one["electrodes"].size(), 12u) << path;
        ASSERT_EQ(wide["electrodes"].size(), one["electrodes"].size());
        // Each electrode's x is 2.5 times its x at 1 m.
        for (size_t e = 0; e < one["electrodes"].size(); ++e)
            EXPECT_NEAR(wide["electrodes"][e]["x"].get<double>(), 2.5 * one["electrodes"][e]["x"].get<double>(), 1e-12)
                << path << " electrode " << e;
        // All 30 rows stay, and columns 1 to 4 hold the same electrode numbers as at 1 m.
        ASSERT_EQ(wide["rows"].size(), 30u) << path;
        for (size_t r = 0; r < one["rows"].size(); ++r)
            for (size_t c = 1; c <= 4; ++c)
                EXPECT_EQ(wide["rows"][r][c], one["rows"][r][c]) << path << " row " << r << " column " << c;
    }
}

TEST(ReadAnswers, TheFieldFileOfTheOpenHardwareMeterNeedsItsSpacing)
{
    const std::string path = TESK_REALDATA_DIR "/csv/resipy_ohmpi.csv";
    // The real field file is optional; without it the test is skipped, not failed.
    if (!fs::exists(path))
        GTEST_SKIP() << "no real data file " << path;
    const auto asked = stderrOf("dump " + path);
    EXPECT_EQ(asked.code, 1);
    EXPECT_EQ(asked.out, spacingQuestion(path, "ohmpi", "1"));
    EXPECT_EQ(dumped(path + " --answer spacing=1"), readInProcess(path));
}

TEST(ReadAnswers, MalformedRepeatedAndUnknownAnswersAreUsageErrors)
{
    struct Case {
        std::string args;
        int code;
        std::string said;
    };
    // A malformed, repeated or unknown key is a usage error, exit 2; the message for an unknown
    // key lists the reader's keys or says it asks none.
    const Case cases[] = {
        {"info " + kOhmPi + " --answer spacing", 2, "\"spacing\" is not KEY=VALUE"},
        {"info " + kOhmPi + " --answer =2", 2, "\"=2\" is not KEY=VALUE"},
        {"info " + kOhmPi + " --answer spacing=1 --answer spacing=2", 2, "the key \"spacing\" is given twice"},
        {"info " + kOhmPi + " --answer spacing=1 --answer colour=red", 2,
         "--answer colour: the reader ohmpi asks no such question of " + kOhmPi + " (its keys: spacing)"},
        {"info " + kProject + " --answer spacing=1", 2,
         "the reader project asks no such question of " + kProject + " (it asks none)"},
        // A well-formed answer the reader cannot take is the file's error.
        {"info " + kOhmPi + " --answer spacing=-1", 1, "the electrode spacing \"-1\" is not a positive number"},
    };
    for (const Case& c : cases) {
        const auto run = stderrOf(c.args);
        EXPECT_EQ(run.code, c.code) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << c.args << "\n" << run.out;
    }
}

TEST(ReadAnswers, EveryVerbThatReadsAFileAsksAndTakesTheAnswer)
{
    const fs::path dir = fs::path(testing::TempDir()) / "read_answers";
    // Clearing first means files left from an earlier run cannot satisfy the checks.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string out = dir.string() + "/";
    // The relief and table inputs are written with CRLF line ends.
    std::ofstream(dir / "relief.txt") << "x alt\r\n0 100\r\n5 101\r\n11 102\r\n";
    std::ofstream(dir / "table.txt") << "1 0.5\r\n2 0.6\r\n";

    struct Case {
        std::string verb;
        std::string args; ///< after the file
        int answered;     ///< exit code once the spacing is given
    };
    // Each verb gets the ohmpi file followed by its own arguments, so every verb has to read it
    // and meet the question.
    const Case cases[] = {
        {"info", "", 0},
        {"dump", "", 0},
        {"convert", out + "c.qpx", 0},
        {"render", "--parameter 1 -o " + out + "r.svg", 0},
        {"compare", "--pair abmn-mnab -o " + out + "cmp.svg", 0},
        {"sequence", "--format kelx64 -o " + out + "s.swi", 0},
        {"qc", "--average-reciprocals", 0},
        {"edit", "--select-electrode 3 --role source --remove-selected -o " + out + "e.qpx", 0},
        {"histogram", "--parameter 1", 0},
        {"topo", out + "relief.txt --match 1 --alt 2 -o " + out + "t.qpx", 0},
        {"soundings", "-o " + out + "s.tlf", 0},
        {"currents", "--step 1 -o " + out + "cu.qpx", 0},
        {"decay", "--row 1", 0},
        {"import-table", out + "table.txt --column 1=Ind --column 2=V/I -o " + out + "i.qpx", 0},
        {"measure", "--simulate -o " + out + "m.qpx", 0},
        {"merge", kListing + " -o " + out + "mg.qpx", 0},
        // Read, then refused: the receiver link serves the receiver's switching types only.
        {"receiver upload", "--port " + out + "no-port", 1},
    };
    for (const Case& c : cases) {
        const std::string command = c.verb + " " + kOhmPi + " " + c.args;
        // Without --answer each verb must stop with exit 1 and print nothing but the spacing
        // question.
        const auto asked = stderrOf(command);
        EXPECT_EQ(asked.code, 1) << command << "\n" << asked.out;
        EXPECT_EQ(asked.out, spacingQuestion(kOhmPi, "ohmpi", "1")) << command;

        // Appended last, the answer lets the verb go on: its exit code must be the case's, and no
        // question may remain on stderr.
        const auto answered = stderrOf(command + " --answer spacing=1");
        EXPECT_EQ(answered.code, c.answered) << command << "\n" << answered.out;
        EXPECT_EQ(answered.out.find("asks"), std::string::npos) << command << "\n" << answered.out;
    }
    fs::remove_all(dir);
}
