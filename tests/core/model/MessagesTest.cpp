// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/Messages.h"

#include <gtest/gtest.h>

using namespace tesk;

// Checks message lookup in both languages: CloseProject has only its Russian text, which the
// English lookup returns as well, titles are reached by offset from TitlePseudoFirst, and the
// Count_ end marker yields an empty string.
TEST(Messages, BothLanguagesAndUntranslatedEntry)
{
    EXPECT_EQ(message(MsgId::CloseProject, Language::English), "Закройте текущий проект!");
    EXPECT_EQ(message(MsgId::CloseProject, Language::Russian), "Закройте текущий проект!");
    EXPECT_EQ(message(MsgId::RestartApplication, Language::Russian), "Перезапустите приложение");
    EXPECT_EQ(message(MsgId::RestartApplication, Language::English), "ReLoad application");
    auto title = static_cast<MsgId>(static_cast<int>(MsgId::TitlePseudoFirst) + 8);
    EXPECT_EQ(message(title, Language::English), "U/MN pseudosection");
    EXPECT_TRUE(message(MsgId::Count_, Language::English).empty());
}
