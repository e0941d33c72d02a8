// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/FileTypeRegistration.h"

#include "core/numeric/FileIo.h"

#include <gtest/gtest.h>

#include <string>

using namespace tesk;

namespace {

// Returns the whole "key=value" line for the first key that follows a newline, or an empty string
// when there is none. A key on the very first line is never found. For example, with "[Desktop
// Entry]\nType=Application\n" and the key "Type", at is 15 and end is 32, so substr(16, 16) gives
// "Type=Application".
std::string keyLine(const std::string& text, const std::string& key)
{
    size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos)
        return {};
    // With no newline after the key, end is npos and the length wraps to a huge value, so substr
    // takes the rest of the text.
    size_t end = text.find('\n', at + 1);
    return text.substr(at + 1, end - at - 1);
}

} // namespace

TEST(FileTypeRegistration, ExecQuotesAndEscapesThePath)
{
    struct Case {
        const char* path;
        const char* exec;
    };
    // The expected lines are raw literals, so each backslash shown must appear as written in the
    // generated entry.
    const Case cases[] = {
        {"/opt/tesk/teskprotocol", R"(Exec="/opt/tesk/teskprotocol" %f)"},
        {"/home/a b/teskprotocol", R"(Exec="/home/a b/teskprotocol" %f)"},
        // '$' and '"' get one backslash, doubled again as the value is a string.
        {"/home/$x\"y/tesk", R"(Exec="/home/\\$x\\"y/tesk" %f)"},
        {"/home/a\\b/tesk", R"(Exec="/home/a\\\\b/tesk" %f)"},
        // A line break cannot cut the entry.
        {"/tmp/a\nType=Link", R"(Exec="/tmp/a Type=Link" %f)"},
    };
    for (const Case& c : cases) {
        std::string text = desktopEntryText(c.path, "TeskProtocol");
        EXPECT_EQ(keyLine(text, "Exec"), c.exec) << c.path;
        // keyLine finds only keys that start a line, so this check per case confirms that the
        // injected "Type=Link" did not become a line of its own.
        EXPECT_EQ(keyLine(text, "Type"), "Type=Application");
    }
    std::string text = desktopEntryText("/x", "TeskProtocol");
    // rfind from position 0 can only match at the start, so this passes only when the text begins
    // with the group header.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(keyLine(text, "MimeType"), "MimeType=application/x-teskprotocol-project;");
    EXPECT_EQ(keyLine(text, "Name"), "Name=TeskProtocol");
}

TEST(FileTypeRegistration, InstalledFilesMatchTheGeneratedOnes)
{
    // The installed MIME package must match the generated text byte for byte.
    std::string installedMime = readFileBytes(TESK_SOURCE_DIR "/src/app/packaging/teskprotocol.xml");
    EXPECT_EQ(installedMime, mimePackageText());
    EXPECT_NE(installedMime.find("<glob pattern=\"*.qpx\"/>"), std::string::npos);

    std::string installed = readFileBytes(TESK_SOURCE_DIR "/src/app/packaging/teskprotocol.desktop");
    // Exec is left out of the loop because the generated entry quotes the given path, while the
    // installed one names the bare program.
    std::string generated = desktopEntryText("teskprotocol", "TeskProtocol");
    for (const char* key : {"Type", "Name", "MimeType", "Categories", "Terminal", "Comment"})
        EXPECT_EQ(keyLine(installed, key), keyLine(generated, key)) << key;
    // The installed entry finds the program on the PATH.
    EXPECT_EQ(keyLine(installed, "Exec"), "Exec=teskprotocol %f");
}
