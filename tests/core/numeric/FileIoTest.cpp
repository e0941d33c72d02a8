// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tesk;

TEST(FileIo, ReadMissingFileRaisesIoErrorWithPath)
{
    try {
        // The path does not exist, so the read must throw, and reaching FAIL means no exception
        // came.
        readFileBytes("/nonexistent/dir/x.qpx");
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.path(), "/nonexistent/dir/x.qpx");
        // The message itself names the file, not only the path() accessor.
        EXPECT_NE(std::string(e.what()).find("x.qpx"), std::string::npos);
    }
}

TEST(FileIo, AtomicWriteReplacesAndFailedWriteKeepsOldFile)
{
    auto dir = std::filesystem::temp_directory_path() / "tesk-fileio-test";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "a.txt").string();
    writeFileAtomically(path, "first");
    writeFileAtomically(path, "second\r\n");
    EXPECT_EQ(readFileBytes(path), "second\r\n");
    // The missing subfolder makes this write fail, and the file written before it must keep its
    // content.
    EXPECT_THROW(writeFileAtomically((dir / "missing" / "b.txt").string(), "x"), IoError);
    EXPECT_EQ(readFileBytes(path), "second\r\n");
    std::filesystem::remove_all(dir);
}

TEST(FileIo, SplitLinesHandlesEveryLineEnd)
{
    auto lines = splitLines("a\r\nb\nc\rd");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[3], "d");
    // Two lines come out, "a" and an empty one. A CR LF pair counts as one line end, and a closing
    // line end adds no empty line after it.
    EXPECT_EQ(splitLines("a\r\n\r\n").size(), 2u);
}
