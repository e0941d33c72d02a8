// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// Broken and hostile files through the dispatcher: each is refused with a short,
// printable message (with its line where there is one) or read as what it holds.
#include "core/app/FileDispatch.h"
#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <sys/stat.h>

using namespace tesk;

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder under the system temp directory, named by process id. TearDown
// removes the folder with everything in it, so tests in one run can reuse the same name one after
// another.
class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("tesk-hostile-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes in binary so that "\r\n", NUL and high bytes reach the disk unchanged. The temporary
    // stream is flushed and closed before the path is returned.
    std::string file(const std::string& name, const std::string& bytes) const
    {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path m_dir;
};

// Widens ASCII to little-endian UTF-16 with no byte-order mark by putting a zero after each byte,
// so "C1" becomes 'C', 0, '1', 0.
std::string utf16le(std::string_view ascii)
{
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The fixed seed 7 gives the same bytes on every run, and & 0xFF keeps the low byte of each 32-bit
// draw.
std::string randomBytes(size_t n)
{
    std::mt19937 gen(7);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(gen() & 0xFF);
    return out;
}

// What a refusal may look like: a few hundred printable characters at most.
void expectShortAndPrintable(const std::string& message)
{
    // Only bytes below 0x20 and 0x7F fail, so bytes of 0x80 and above pass. ASSERT stops at the
    // first bad byte.
    EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
    for (const char c : message) {
        const auto b = static_cast<unsigned char>(c);
        ASSERT_TRUE(b >= 0x20 && b != 0x7F) << "control byte " << int(b) << " in: " << message.substr(0, 200);
    }
}

enum class Outcome { Opens, IoRefused, FormatRefused };

struct Case {
    const char* what;
    std::string name;
    std::string bytes;
    Outcome outcome;
    const char* says; ///< part of the message
    int line;         ///< FormatError line, 0 when none is expected
};

TEST_F(HostileFiles, EachIsRefusedWithAShortMessageOrRead)
{
    const std::string res2dInvHead = "line\r\n1.0\r\n1\r\n";
    // 10 << 20 is 10485760. Together with the leading "1 " the count line is 10485762 bytes, the
    // size the message gives after its ellipsis.
    const std::string tenMegabytes(10 << 20, '7');
    // The third line ends in a 10 MB number, and the case expects the file to open, so a long data
    // line alone is not grounds for refusal.
    const std::string longColumnLine = "C1 C2 P1 P2 RES\r\n0 15 5 10 2.5\r\n5 20 10 15 2.6 " + std::string(10 << 20, '1') + "\r\n";
    // Strings holding NUL are built with an explicit length: the escape case is 7 + 5 + 2 + 2 = 16
    // bytes. Its message must show ESC and NUL as \x1B and \x00.
    const Case cases[] = {
        {"empty column text", "a.t2d", "", Outcome::FormatRefused, "no data found in a.t2d (format", 0},
        {"blank Res2dInv", "b.dat", "\r\n  \r\n", Outcome::FormatRefused, "no data found in b.dat (format", 0},
        {"random bytes", "c.t2d", randomBytes(1 << 20), Outcome::FormatRefused, "no data found in c.t2d", 0},
        {"UTF-16 without a mark", "d.t2d", utf16le("C1 C2 P1 P2 RES\r\n0 15 5 10 2.5\r\n"), Outcome::FormatRefused,
         "UTF-16 (little-endian)", 0},
        {"UTF-16 with a mark", "e.dat", "\xFE\xFF" + std::string("\0t\0\r\0\n", 6), Outcome::FormatRefused,
         "UTF-16 (big-endian)", 0},
        {"negative Res2dInv count", "f.dat", res2dInvHead + "-5\r\n0\r\n0\r\n0 1 10\r\n", Outcome::FormatRefused,
         "data count \"-5\" is negative", 4},
        {"huge Res2dInv count", "g.dat", res2dInvHead + "99999999\r\n0\r\n0\r\n0 1 10\r\n", Outcome::FormatRefused,
         "is more than the file holds", 4},
        {"negative project count", "h.qpx", "2 0 0\r\n-3\r\n", Outcome::FormatRefused, "count \"-3\" is negative", 2},
        {"huge project count", "i.qpx", "2 0 0\r\n4000000000\r\n0 0 0\r\n", Outcome::FormatRefused,
         "exceeds the lines in the file", 2},
        {"10 MB count line", "j.qpx", "2 0 0\r\n1 " + tenMegabytes + "\r\n", Outcome::FormatRefused,
         "... (10485762 bytes)", 2},
        {"escape and NUL in a count line", "k.qpx", std::string("2 0 0\r\n\x1B[31m\0x\r\n", 16),
         Outcome::FormatRefused, "\"\\x1B[31m\\x00x\"", 2},
        {"10 MB data line", "l.t2d", longColumnLine, Outcome::Opens, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = file(c.name, c.bytes);
        try {
            // Every file here is a readable regular file, so only FormatError or a successful open
            // is acceptable, and IoError counts as a failure.
            const OpenedFile opened = dispatchFile(path, DispatchContext{});
            EXPECT_EQ(c.outcome, Outcome::Opens) << "opened with " << opened.document.measurements.size() << " rows";
            EXPECT_FALSE(opened.document.measurements.empty());
        } catch (const FormatError& e) {
            EXPECT_EQ(c.outcome, Outcome::FormatRefused) << e.what();
            expectShortAndPrintable(e.what());
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            // line() must equal the case's line, which is 0 for refusals not tied to any line.
            EXPECT_EQ(e.line(), c.line) << e.what();
        } catch (const IoError& e) {
            ADD_FAILURE() << "IoError " << e.what();
        }
    }
}

TEST_F(HostileFiles, OnlyRegularFilesWithinTheLimitAreRead)
{
    const std::string fifo = (m_dir / "pipe.t2d").string();
    // The pipe has no writer, so opening it for reading could block. The refusal has to come from
    // the file's type before any read.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(m_dir / "folder.t2d");
    struct Refusal {
        std::string path;
        std::uint64_t limit;
        const char* says;
    };
    // The two cases with a limit of 100 use a known and an unknown extension. Both expect the size
    // refusal, not "no reader", so the size is checked before a reader is chosen.
    const Refusal cases[] = {
        {(m_dir / "folder.t2d").string(), DefaultReadLimit, "it is a directory"},
        {fifo, DefaultReadLimit, "it is a pipe"}, // no writer: must not wait for one
        {"/dev/zero", DefaultReadLimit, "it is a device"},
        {file("big.t2d", "C1 C2 P1 P2 RES\r\n" + std::string(1000, ' ')), 100, "more than the limit of 100 bytes"},
        {file("big.zzz", std::string(1000, 'x')), 100, "more than the limit of 100 bytes"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.path);
        DispatchContext context;
        context.readLimit = c.limit;
        try {
            dispatchFile(c.path, context);
            ADD_FAILURE() << "read";
        } catch (const IoError& e) {
            expectShortAndPrintable(e.what());
            // The error must carry the exact path it was given.
            EXPECT_EQ(e.path(), c.path);
            EXPECT_NE(e.reason().find(c.says), std::string::npos) << e.what();
        }
    }
    // Within the limit the same file is read, and one no reader takes is refused by its type.
    DispatchContext context;
    // The small file is 17 + 15 = 32 bytes, which fits within the 40-byte limit.
    context.readLimit = 40;
    EXPECT_EQ(dispatchFile(file("small.t2d", "C1 C2 P1 P2 RES\r\n0 15 5 10 2.5\r\n"), context).document.measurements.size(), 1u);
    try {
        // This file is small enough, so the refusal comes only from its extension having no
        // reader.
        dispatchFile(file("odd.zzz", "hello\r\n"), DispatchContext{});
        ADD_FAILURE() << "read";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("no reader for files of type \".zzz\""), std::string::npos) << e.what();
    }
}

TEST_F(HostileFiles, RowsOnNoElectrodeAreNoData)
{
    // A project whose rows name electrodes beyond its empty cable set.
    const std::string path = file("rows.qpx", "2 0 0\r\n0\r\n0\r\n1\r\n0 7 8 9 10\r\n");
    try {
        dispatchFile(path, DispatchContext{});
        ADD_FAILURE() << "opened";
    } catch (const FormatError& e) {
        // The message names the file and, in parentheses, the format it was read as.
        EXPECT_NE(std::string(e.what()).find("no data found in rows.qpx (format Project file)"), std::string::npos)
            << e.what();
    }
}

} // namespace
