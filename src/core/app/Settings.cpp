// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/Settings.h"

#include "core/model/SwitchingTypes.h"
#include "core/app/Workbench.h"
#include "core/model/DisplayState.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace tesk {

namespace {

// Leading blanks and tabs are dropped. At the end, carriage returns and newlines go as well, so a
// value from a CRLF file loses its "\r".
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// nullopt for a missing key or for a text that is not one whole decimal integer once trimmed. One
// leading '+' is removed first because std::from_chars does not accept it. "12abc", "1.5", "" and
// values beyond long long all give nullopt.
std::optional<long long> integerOf(const SettingValues& values, std::string_view key)
{
    auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    std::string_view t = trimmed(it->second);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // end must reach the end of t, so trailing letters or a fraction refuse the whole value
    // instead of reading its prefix.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return v;
}

// target stays as it is when the value is missing or unreadable. Otherwise the value is clamped in
// long long before the cast, so with lo 0 and hi 1, "7" gives 1, "-3" gives 0, and a huge value
// cannot overflow int.
void readInteger(const SettingValues& values, std::string_view key, int& target, long long lo, long long hi)
{
    if (auto v = integerOf(values, key))
        target = static_cast<int>(std::clamp(*v, lo, hi));
}

// Numeric texts are kept as the user typed them; only a text that is no number is refused.
void readNumberText(const SettingValues& values, std::string_view key, std::string& target)
{
    // settingNumber only decides whether the text is a number; the trimmed text itself is stored,
    // so "1.50" keeps its spelling. A text with no value leaves target unchanged.
    auto it = values.find(key);
    if (it != values.end() && !isNoValue(settingNumber(it->second)))
        target = std::string(trimmed(it->second));
}

} // namespace

// Built once on first use. It includes "common35" to "common37", which settingsToWrite does not
// write back.
const std::vector<std::string_view>& settingKeys()
{
    static const std::vector<std::string_view> kKeys{
        "lang",     "common2",  "common3",  "common4",  "common5",  "common6",   "common7",
        "common9",  "common10", "common11", "common12", "common13", "common14",  "common35",
        "common36", "common37", "common141", "common142", "updateAddress", "editor", "inversionProgram",
        "receiverDevice", "receiverTimeout", "receiverAnswer", "loader", "readLimitMB",
    };
    return kKeys;
}



void readSettings(Workbench& wb, const SettingValues& values)
{
    Document& doc = wb.document;
    Settings& s = wb.settings;

    // Goes through int because readInteger works on int; the range 0 ... 1 keeps the cast back to
    // Language within those two values.
    int lang = static_cast<int>(wb.language);
    readInteger(values, "lang", lang, 0, 1);
    wb.language = static_cast<Language>(lang);

    // Clamped against the size of the current and frequency tables held by the document at the
    // time of the call, so an index past the table is brought into range.
    if (auto v = integerOf(values, "common2"))
        doc.defaultCurrentIndex = clampIndex(*v, doc.currentsTable.size());
    if (auto v = integerOf(values, "common3"))
        doc.frequencyIndex = clampIndex(*v, doc.frequencyTable.size());
    // Port index 0 ... ReceiverPortCount - 1 is the list position, where index n-1 is "COMn".
    readInteger(values, "common4", s.receiverPort, 0, ReceiverPortCount - 1);
    readNumberText(values, "common5", s.resistivity);
    readNumberText(values, "common6", s.minVoltage);
    readNumberText(values, "common7", s.maxVoltage);
    // Starts from the index of the parameter in force, so a missing or unreadable key leaves the
    // display parameter unchanged.
    int parameter = indexOf(wb.display.parameter);
    readInteger(values, "common9", parameter, 0, ParameterCount - 1);
    wb.display.parameter = parameterAt(parameter);
    readNumberText(values, "common10", s.rhoMin);
    readNumberText(values, "common11", s.rhoMax);
    readNumberText(values, "common12", s.voltageMin);
    readNumberText(values, "common13", s.weightMin);
    readNumberText(values, "common14", s.voltageMax);
    // The cable keys change the document itself; they are read here but are not among the keys
    // settingsToWrite returns.
    readInteger(values, "common35", doc.electrodeCount, 4, 256);
    readInteger(values, "common36", doc.nonCableSourcesPerSide, 0, 10);
    readNumberText(values, "common37", doc.spacing);
    readInteger(values, "common141", s.arrayType, 0, 5);
    readInteger(values, "common142", s.arraySubtype, 0, 2);
    if (auto it = values.find("updateAddress"); it != values.end())
        s.updateAddress = std::string(trimmed(it->second));
    if (auto it = values.find("editor"); it != values.end())
        s.editor = std::string(trimmed(it->second));
    if (auto it = values.find("inversionProgram"); it != values.end())
        s.inversionProgram = std::string(trimmed(it->second));
    if (auto it = values.find("receiverDevice"); it != values.end())
        s.receiverDevice = std::string(trimmed(it->second));
    // The same 0.05 ... 3600 second range as receiverLinkSettings, so a stored time-out is one the
    // link accepts; any other text keeps the previous value.
    if (auto it = values.find("receiverTimeout"); it != values.end()) {
        const double seconds = settingNumber(it->second);
        if (!isNoValue(seconds) && seconds >= 0.05 && seconds <= 3600)
            s.receiverTimeout = std::string(trimmed(it->second));
    }
    // The same four-hex-digit rule as receiverLinkSettings, applied after trimming.
    if (auto it = values.find("receiverAnswer"); it != values.end()) {
        const std::string answer(trimmed(it->second));
        if (answer.size() == 4 && answer.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
            s.receiverAnswer = answer;
    }
    if (auto it = values.find("loader"); it != values.end())
        s.loaderProgram = std::string(trimmed(it->second));
    // A limit that is no number or lies outside 1 ... 65536 keeps the previous text.
    if (auto it = values.find("readLimitMB"); it != values.end()) {
        const double mb = settingNumber(it->second);
        if (!isNoValue(mb) && mb >= 1 && mb <= 65536)
            s.readLimitMb = std::string(trimmed(it->second));
    }
}

// Integers are written in decimal and text fields as held, both in forms readSettings reads back.
// "common35" to "common37" are left out.
std::vector<std::pair<std::string, std::string>> settingsToWrite(const Workbench& wb)
{
    const Document& doc = wb.document;
    const Settings& s = wb.settings;
    return {
        {"lang", std::to_string(static_cast<int>(wb.language))},
        {"common2", std::to_string(doc.defaultCurrentIndex)},
        {"common3", std::to_string(doc.frequencyIndex)},
        {"common4", std::to_string(s.receiverPort)},
        {"common5", s.resistivity},
        {"common6", s.minVoltage},
        {"common7", s.maxVoltage},
        {"common9", std::to_string(indexOf(wb.display.parameter))},
        {"common10", s.rhoMin},
        {"common11", s.rhoMax},
        {"common12", s.voltageMin},
        {"common13", s.weightMin},
        {"common14", s.voltageMax},
        {"common141", std::to_string(s.arrayType)},
        {"common142", std::to_string(s.arraySubtype)},
        {"updateAddress", s.updateAddress},
        {"editor", s.editor},
        {"inversionProgram", s.inversionProgram},
        {"receiverDevice", s.receiverDevice},
        {"receiverTimeout", s.receiverTimeout},
        {"receiverAnswer", s.receiverAnswer},
        {"loader", s.loaderProgram},
        {"readLimitMB", s.readLimitMb},
    };
}

// Scans line by line, noting whether the last header matched; pairs are kept only inside a
// matching section. A second header of the same name enters it again, and a repeated key
// overwrites the earlier value.
SettingValues readIniSection(std::string_view text, std::string_view section)
{
    SettingValues values;
    bool inSection = false;
    size_t start = 0;
    // Using <= lets a last line without '\n' be read. After a final '\n' the extra pass sees an
    // empty line and skips it; start then passes the size and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // A header without ']' or with another name ends the section. The bracketed name is
            // trimmed, so "[ params ]" matches "params", and the comparison is case-sensitive.
            inSection = close != std::string_view::npos && trimmed(line.substr(1, close - 1)) == section;
            continue;
        }
        size_t eq = line.find('=');
        // Lines without '=' are ignored. Only the first '=' splits the line, so a value may itself
        // contain '='.
        if (inSection && eq != std::string_view::npos)
            values[std::string(trimmed(line.substr(0, eq)))] = std::string(trimmed(line.substr(eq + 1)));
    }
    return values;
}

} // namespace tesk
