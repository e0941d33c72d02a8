// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/Settings.h"

#include "core/model/SwitchingTypes.h"
#include "core/app/Workbench.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tesk;

namespace {

// A workbench as the window has it before the settings are read.
Workbench startedWorkbench()
{
    // The tests compare against the state left by this call, so defaults and clamping are judged
    // from the switching type the window starts with.
    Workbench wb;
    applySwitchingType(wb.document, StartSwitchingType, Edition::Standard);
    return wb;
}

// Turns the key/value pairs produced by settingsToWrite into the form readSettings takes, so
// written output can be read straight back.
SettingValues asValues(const std::vector<std::pair<std::string, std::string>>& written)
{
    return SettingValues(written.begin(), written.end());
}

} // namespace

TEST(Settings, WrittenValuesAreReadBack)
{
    Workbench wb = startedWorkbench();
    wb.language = Language::Russian;
    wb.document.defaultCurrentIndex = 12;
    wb.document.frequencyIndex = 10;
    wb.display.parameter = parameterAt(2);
    Settings& s = wb.settings;
    s.receiverPort = 6;
    s.resistivity = "750";
    // Numbers are kept as text, so the decimal comma survives the round trip unchanged.
    s.minVoltage = "0,5";
    s.maxVoltage = "2500";
    s.rhoMin = "1";
    s.rhoMax = "5000";
    s.voltageMin = "0.2";
    s.weightMin = "0.7";
    s.voltageMax = "2800";
    s.arrayType = 4;
    s.arraySubtype = 2;
    s.updateAddress = "http://127.0.0.1:1/pkg.tar.gz";
    s.receiverDevice = "/dev/ttyUSB1";
    s.receiverTimeout = "2.5";
    s.receiverAnswer = "a5c3";
    s.loaderProgram = "/opt/kel/loader";
    s.readLimitMb = "64";

    Workbench next = startedWorkbench();
    readSettings(next, asValues(settingsToWrite(wb)));
    EXPECT_EQ(next.language, Language::Russian);
    EXPECT_EQ(next.document.defaultCurrentIndex, 12);
    EXPECT_EQ(next.document.frequencyIndex, 10);
    EXPECT_EQ(indexOf(next.display.parameter), 2);
    Settings expected = s;
    expected.protocolName = "in"; // the protocol name is not kept
    EXPECT_EQ(next.settings, expected);
}

TEST(Settings, CableSetKeysAreReadButNeverWritten)
{
    Workbench wb = startedWorkbench();
    // common35, common36 and common37 set the electrode count, the non-cable sources per side and
    // the spacing.
    readSettings(wb, {{"common35", "48"}, {"common36", "2"}, {"common37", "2.5"}});
    EXPECT_EQ(wb.document.electrodeCount, 48);
    EXPECT_EQ(wb.document.nonCableSourcesPerSide, 2);
    EXPECT_EQ(wb.document.spacing, "2.5");
    // These three keys are read into the document but must never appear among the written keys.
    for (const auto& [key, value] : settingsToWrite(wb))
        EXPECT_TRUE(key != "common35" && key != "common36" && key != "common37") << key;
    // Every written key is one that is read back.
    for (const auto& [key, value] : settingsToWrite(wb))
        EXPECT_NE(std::find(settingKeys().begin(), settingKeys().end(), key), settingKeys().end()) << key;
}

TEST(Settings, MissingFileKeepsTheDefaults)
{
    Workbench wb = startedWorkbench();
    // With no values at all, each field keeps what startedWorkbench gave it.
    readSettings(wb, {});
    EXPECT_EQ(wb.language, Language::English);
    EXPECT_EQ(wb.document.defaultCurrentIndex, 1);
    EXPECT_EQ(wb.document.frequencyIndex, 7);
    EXPECT_EQ(indexOf(wb.display.parameter), 8);
    EXPECT_EQ(wb.document.electrodeCount, 24);
    EXPECT_EQ(wb.settings, Settings{});
    EXPECT_EQ(wb.settings.resistivity, "500");
    EXPECT_EQ(wb.settings.voltageMax, "3000");
}

TEST(Settings, OutOfRangeValuesAreClamped)
{
    Workbench wb = startedWorkbench();
    // Language 7 gives English and -5 gives Russian, so values above the range pin to English and
    // values below pin to Russian.
    readSettings(wb, {{"lang", "7"},
                      {"common2", "40"},
                      {"common3", "-3"},
                      {"common4", "99"},
                      {"common9", "12"},
                      {"common35", "1000"},
                      {"common36", "-1"},
                      {"common141", "9"},
                      {"common142", "-4"}});
    EXPECT_EQ(wb.language, Language::English);
    // 40 is clamped to 16, -3 to index 0 and port 99 to the last port.
    EXPECT_EQ(wb.document.defaultCurrentIndex, 16); // last of the 17 KELx64 currents
    EXPECT_EQ(wb.document.frequencyIndex, 0);
    EXPECT_EQ(wb.settings.receiverPort, ReceiverPortCount - 1);
    EXPECT_EQ(indexOf(wb.display.parameter), 8);
    // The electrode count of 1000 is cut to 256, and the negative side-source count and subtype
    // are raised to 0.
    EXPECT_EQ(wb.document.electrodeCount, 256);
    EXPECT_EQ(wb.document.nonCableSourcesPerSide, 0);
    // The array type of 9 is lowered to 5.
    EXPECT_EQ(wb.settings.arrayType, 5);
    EXPECT_EQ(wb.settings.arraySubtype, 0);

    readSettings(wb, {{"lang", "-5"}});
    EXPECT_EQ(wb.language, Language::Russian);
}

TEST(Settings, DamagedValuesKeepTheValueInForce)
{
    Workbench wb = startedWorkbench();
    // Each damaged value leaves the earlier value in place: "3.5" is not a whole number, "1e" has
    // no exponent digits, and "", "COM3", "abc" and "five" are not numbers.
    readSettings(wb, {{"lang", "English"},
                      {"common2", "3.5"},
                      {"common3", ""},
                      {"common4", "COM3"},
                      {"common5", "abc"},
                      {"common10", "1e"},
                      {"common37", "five"},
                      {"common9", " 4 "},
                      {"common13", " 0,6 "},
                      {"receiverTimeout", "0"},
                      {"receiverAnswer", "56521"},
                      {"readLimitMB", "0"}});
    EXPECT_EQ(wb.language, Language::English);
    EXPECT_EQ(wb.document.defaultCurrentIndex, 1);
    EXPECT_EQ(wb.document.frequencyIndex, 7);
    EXPECT_EQ(wb.settings.receiverPort, 0);
    EXPECT_EQ(wb.settings.resistivity, "500");
    EXPECT_EQ(wb.settings.rhoMin, "0.1");
    EXPECT_EQ(wb.document.spacing, "5");
    EXPECT_EQ(wb.settings.receiverTimeout, "5") << "a time-out of 0 would fail every exchange";
    // The five-character answer is cut to its first four characters rather than refused.
    EXPECT_EQ(wb.settings.receiverAnswer, "5652");
    // The fallback 2048 << 20 is 2147483648 bytes, that is 2048 MiB.
    EXPECT_EQ(readLimitBytes(wb.settings), std::uint64_t{2048} << 20) << "a limit of 0 would refuse every file";
    // Blanks around a good value are no damage.
    EXPECT_EQ(indexOf(wb.display.parameter), 4);
    // " 0,6 " is stored trimmed with its comma, and settingNumber reads the comma as a decimal
    // point, giving 0.6.
    EXPECT_EQ(wb.settings.weightMin, "0,6");
    EXPECT_DOUBLE_EQ(settingNumber(wb.settings.weightMin), 0.6);
}
