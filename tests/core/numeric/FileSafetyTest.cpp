// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/FileIo.h"
#include "core/numeric/InputText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <limits>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tesk;

namespace {

namespace fs = std::filesystem;

// Each text is put in double quotes, and control bytes, the quote and the backslash become
// escapes. Bytes of 0x80 and above stay raw. Texts longer than 80 bytes are cut to 80 and followed
// by their full size.
TEST(QuoteInput, ShortEscapedAndCut)
{
    struct Case {
        std::string text;
        std::string quoted;
    };
    // The last two cases bracket the limit: exactly 80 bytes are kept whole, while 200 are cut to
    // 80.
    const Case cases[] = {
        {"12 x", "\"12 x\""},
        {std::string("a\0b", 3), "\"a\\x00b\""},
        {"\x1B[2J\t\"\\\r\n", "\"\\x1B[2J\\t\\\"\\\\\\r\\n\""},
        {"\x7F", "\"\\x7F\""},
        {"\xC0\xFF", "\"\xC0\xFF\""}, // text in 1251 or UTF-8 stays as it is
        {std::string(200, 'z'), "\"" + std::string(80, 'z') + "\"... (200 bytes)"},
        {std::string(80, 'z'), "\"" + std::string(80, 'z') + "\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quoteInput(c.text), c.quoted);
    // A second argument replaces the 80-byte limit, so only two bytes are shown, with the full
    // size of 6 after them.
    EXPECT_EQ(quoteInput("abcdef", 2), "\"ab\"... (6 bytes)");
}

// integerIn gives nullopt for NaN, an infinity or a value outside the bounds, and it rounds halves
// away from zero unless its fourth argument, false, demands an integer. clampedInt instead clamps
// finite values to the nearer bound and gives its last argument for NaN and infinities.
TEST(QuoteInput, IntegersFromFileValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 2e19 lies past the upper bound and also past the range of a 64-bit signed integer, and the
    // result must still be nullopt.
    EXPECT_EQ(integerIn(2e19, 0, 0xFFFFFF), std::nullopt);
    EXPECT_EQ(integerIn(-1, 0, 0xFFFFFF), std::nullopt);
    EXPECT_EQ(integerIn(std::nan(""), 0, 10), std::nullopt);
    EXPECT_EQ(integerIn(inf, 0, 10), std::nullopt);
    EXPECT_EQ(integerIn(2.5, 0, 10), 3);
    EXPECT_EQ(integerIn(2.5, 0, 10, false), std::nullopt);
    EXPECT_EQ(integerIn(16777215, 0, 0xFFFFFF), 16777215);
    EXPECT_EQ(clampedInt(1e300, -5, 5, 0), 5);
    EXPECT_EQ(clampedInt(-1e300, -5, 5, 0), -5);
    EXPECT_EQ(clampedInt(-inf, -5, 5, 1), 1);
    EXPECT_EQ(clampedInt(std::nan(""), -5, 5, 2), 2);
    EXPECT_EQ(clampedInt(-2.5, -5, 5, 0), -3);
}

// Each run works in a folder under the temp directory named after the process id. TearDown adds
// the owner bits back to the file, ignoring any error through ec because the file may be gone, and
// only then removes the folder.
class SaveRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("tesk-save-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_path = (m_dir / "a.qpx").string();
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir);
    }
    mode_t modeOf() const
    {
        struct stat st {};
        EXPECT_EQ(::stat(m_path.c_str(), &st), 0);
        // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type
        // bits.
        return st.st_mode & 07777;
    }
    // Only the target is left beside it: a failed save leaves no temporary file.
    size_t filesInFolder() const { return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), {})); }

    fs::path m_dir;
    std::string m_path;
};

// Root could write a 0444 file, so the refusal must come from writeFileAtomically itself. The old
// content and mode stay, and no temporary file is left beside it.
TEST_F(SaveRules, ReadOnlyTargetIsRefusedEvenForRoot)
{
    writeFileAtomically(m_path, "old");
    ASSERT_EQ(::chmod(m_path.c_str(), 0444), 0);
    try {
        writeFileAtomically(m_path, "new");
        FAIL() << "overwritten";
    } catch (const IoError& e) {
        EXPECT_EQ(e.path(), m_path);
        EXPECT_EQ(e.reason(), "the file is read-only");
    }
    EXPECT_EQ(readFileBytes(m_path), "old");
    EXPECT_EQ(modeOf(), 0444u);
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(SaveRules, PermissionBitsAreKept)
{
    // 0200 is write-only for the owner, so after each check the file is made 0600 again before
    // readFileBytes opens it.
    for (const mode_t mode : {0600u, 0640u, 0664u, 0200u}) {
        writeFileAtomically(m_path, "old");
        ASSERT_EQ(::chmod(m_path.c_str(), mode), 0);
        writeFileAtomically(m_path, "new");
        EXPECT_EQ(modeOf(), mode);
        ::chmod(m_path.c_str(), 0600);
        EXPECT_EQ(readFileBytes(m_path), "new");
    }
    // A new file takes the usual mode of the umask, not the temporary file's.
    fs::remove(m_path);
    // With umask 022 a newly made file is expected at 0644. The previous mask is put back right
    // after the write.
    const mode_t mask = ::umask(022);
    writeFileAtomically(m_path, "x");
    ::umask(mask);
    EXPECT_EQ(modeOf(), 0644u);
}

TEST_F(SaveRules, FullDiskIsReportedWithTheSystemsReasonAndKeepsTheOldFile)
{
    writeFileAtomically(m_path, "old");
    // A file size limit in a child stands in for a full disk: the write fails the
    // same way, with the system's reason, midway through the file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Passing the size limit raises SIGXFSZ, which would kill the child. With the signal
        // ignored, the write fails with EFBIG instead, and that failure reaches IoError.
        std::signal(SIGXFSZ, SIG_IGN);
        // A 4096-byte limit against a write of 1 MiB makes the failure come partway through the
        // data.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            writeFileAtomically(m_path, std::string(1 << 20, 'x'));
        } catch (const IoError& e) {
            // _exit leaves the forked copy without running the test framework's teardown or atexit
            // handlers. The exit code carries the outcome: 0 for the EFBIG reason, 2 for another
            // reason, 1 for no exception.
            _exit(e.reason() == std::strerror(EFBIG) ? 0 : 2);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have ended through _exit, not through a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: another reason";
    // The parent then checks that the failed save kept the old content and left no temporary file.
    EXPECT_EQ(readFileBytes(m_path), "old");
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(SaveRules, ReadsStopAtTheLimitAndTheHeadIsTheStart)
{
    writeFileAtomically(m_path, "0123456789");
    EXPECT_EQ(readFileBytes(m_path, 10), "0123456789");
    // The limit is inclusive: 10 bytes may be read with a limit of 10, while a limit of 9 throws
    // rather than returning a cut read.
    EXPECT_THROW(readFileBytes(m_path, 9), IoError);
    // readFileHead does not throw on size. It returns at most the given count of bytes, or the
    // whole file when the file is shorter.
    EXPECT_EQ(readFileHead(m_path, 4), "0123");
    EXPECT_EQ(readFileHead(m_path, 40), "0123456789");
    // A file that reports no size (as /proc does) is still held to the limit.
    EXPECT_NO_THROW(readFileBytes("/proc/self/status"));
    EXPECT_THROW(readFileBytes("/proc/self/status", 8), IoError);
    // The unfilled buffer the loads use: the same bytes, limit and growth.
    EXPECT_EQ(readFileBuffer(m_path, 10).view(), "0123456789");
    EXPECT_THROW(readFileBuffer(m_path, 9), IoError);
    // Without a limit, the buffer holds the same whole-file bytes that readFileBytes returns.
    EXPECT_EQ(readFileBuffer("/proc/self/cmdline").view(), readFileBytes("/proc/self/cmdline"));
    EXPECT_THROW(readFileBuffer("/proc/self/status", 8), IoError);
}

} // namespace
