// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/SwitchingTypes.h"

#include "core/model/MeasurementRow.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace tesk {

namespace {

// Currents in amperes. A row's current column holds a position in the table in force, which
// changeSwitchingType writes, so the order of entries is part of the stored data.
const std::vector<double> kVyrCurrents{0.0005, 0.001, 0.0015, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2};
// The table is not sorted: the last two entries come after 1.0. Reordering it would change what
// existing row positions mean.
const std::vector<double> kKelCurrents{0.0005, 0.001, 0.005, 0.01,  0.02,  0.0316, 0.05,   0.0707, 0.1,
                                       0.141,  0.2,   0.316, 0.5,   0.704, 1.0,    0.0141, 0.002};
// An empty table, returned for every type without a current table of its own.
const std::vector<double> kNoCurrents;

// 625 / 2^k for k = 0 ... count-1.
std::vector<double> binaryFrequencies(int count)
{
    std::vector<double> f;
    for (int k = 0; k < count; ++k)
        f.push_back(std::ldexp(625.0, -k));
    return f;
}

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Edition parseEditionName(std::string_view name)
{
    // The match ignores case, so "PLW" and "Standard" are accepted. Any other name throws
    // invalid_argument.
    std::string n = lowerAscii(name);
    if (n == "plw")
        return Edition::Plw;
    if (n == "standard")
        return Edition::Standard;
    throw std::invalid_argument("unknown edition \"" + std::string(name) + "\" (use plw or standard)");
}

} // namespace

Edition editionFromProgramName(std::string_view programPath)
{
    size_t slash = programPath.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    // Only the file name after the last slash or backslash is searched, for "plw" in any case. For
    // example, "C:\tools\TeskPLW.exe" gives Plw, while a "plw" directory does not.
    return lowerAscii(file).find("plw") != std::string::npos ? Edition::Plw : Edition::Standard;
}

std::optional<Edition> editionFromArguments(const std::vector<std::string>& args)
{
    std::optional<Edition> found;
    // args[0] is skipped as the program path. Both "--edition name" and "--edition=name" are read,
    // and the last one wins.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--edition") {
            if (i + 1 >= args.size())
                throw std::invalid_argument("--edition needs a name (plw or standard)");
            found = parseEditionName(args[++i]);
        } else if (a.rfind("--edition=", 0) == 0) {
            // The offset 10 is the length of "--edition=".
            found = parseEditionName(std::string_view(a).substr(10));
        }
    }
    return found;
}

Edition resolveEdition(std::string_view programPath, const std::vector<std::string>& args)
{
    // An edition given in the arguments takes precedence over the program name.
    if (auto e = editionFromArguments(args))
        return *e;
    return editionFromProgramName(programPath);
}

const SwitchingTraits& switchingTraits(SwitchingType type)
{
    static const SwitchingTraits kTraits[SwitchingTypeCount] = {
        {SwitchingType::VyrMN, true, 0, true, true, 0.0, false, "Orbivane-TESK", "Orbivane-TESK", 3},
        {SwitchingType::VyrABMN, true, 0, false, false, 0.0, false, "Orbivane-TESK", "Orbivane-TESK", 3},
        {SwitchingType::Kelx64, false, 1, true, true, 1.0, true, "KELx64", "KEL-TESK", 7},
        {SwitchingType::Universal, false, 1, false, false, 0.0, false, "TeskProtocol", "TeskProtocol", 7},
    };
    // Rows are picked by indexOf(type), so their order must follow the SwitchingType values. An
    // out-of-range index falls to the nearest end of the table.
    return kTraits[std::clamp(indexOf(type), 0, SwitchingTypeCount - 1)];
}

std::vector<std::string> switchingTypeItems(Edition edition)
{
    // The fourth entry reads "PLW-NIX" in the PLW edition.
    return {"Switching MN  VYR", "Switching ABMN  VYR", "KELx64", edition == Edition::Plw ? "PLW-NIX" : "Universal"};
}

bool switchingTypeBoxVisible(Edition edition) { return edition != Edition::Plw; }

const std::vector<double>& switchingCurrentTable(SwitchingType type)
{
    switch (type) {
    case SwitchingType::VyrMN:
    case SwitchingType::VyrABMN:
        return kVyrCurrents;
    case SwitchingType::Kelx64:
        return kKelCurrents;
    default:
        return kNoCurrents;
    }
}

std::vector<double> switchingFrequencyTable(SwitchingType type)
{
    switch (type) {
    case SwitchingType::VyrMN:
    case SwitchingType::VyrABMN:
        // VYR uses six fixed frequencies. KELx64 uses 625/2^k down to 625/4096 ≈ 0.1526, and every
        // other type uses sixteen such values.
        return {625.0, 19.53125, 9.765625, 4.8828125, 2.44140625, 1.220703125};
    case SwitchingType::Kelx64:
        return binaryFrequencies(13);
    default:
        return binaryFrequencies(16);
    }
}

std::vector<std::string> currentTexts(const std::vector<double>& amperes, int extra)
{
    std::vector<std::string> texts;
    texts.reserve(amperes.size());
    for (double a : amperes)
        texts.push_back(CompactNumber(a * 1000.0, extra, false));
    return texts;
}

int clampIndex(long long index, size_t count)
{
    // An empty table or a negative index gives 0. An index past the end gives the last one, so 9
    // with 6 entries gives 5.
    if (count == 0 || index < 0)
        return 0;
    return static_cast<int>(std::min<long long>(index, static_cast<long long>(count) - 1));
}

// Reads the document only; the clamped indices go into the view and the document keeps its own.
SwitchingTypeView switchingTypeView(const Document& doc, Edition edition)
{
    const SwitchingType type = doc.switchingType;
    const SwitchingTraits& traits = switchingTraits(type);
    const bool plw = edition == Edition::Plw;
    const bool receiver = traits.receiver;
    SwitchingTypeView v;
    v.type = type;
    // "Universal" is captioned "PLW-TESK" in the PLW edition.
    v.caption = type == SwitchingType::Universal && plw ? "PLW-TESK" : traits.windowCaption;
    v.startButtonHint = type == SwitchingType::Universal ? MsgId::HintStartMeasurements : MsgId::HintLoadProtocol;
    v.plwPageVisible = type == SwitchingType::Universal && plw;
    v.portFieldVisible = type != SwitchingType::Universal;
    v.protocolNameVisible = receiver;
    v.receiverGroupVisible = receiver;
    v.uploadCommandVisible = type != SwitchingType::Universal;
    v.downloadCommandVisible = receiver;
    v.nonCableSourcesReset = !traits.keepsNonCableSources;
    for (double f : doc.frequencyTable)
        v.frequencyItems.push_back(CompactNumber(f, 2, true));
    v.currentItems = currentTexts(doc.currentsTable, 1);
    v.gridCurrentItems = currentTexts(doc.currentsTable, 2);
    v.frequencyIndex = clampIndex(doc.frequencyIndex, doc.frequencyTable.size());
    v.currentIndex = clampIndex(doc.defaultCurrentIndex, doc.currentsTable.size());
    return v;
}

SwitchingTypeView applySwitchingType(Document& doc, SwitchingType type, Edition edition)
{
    if (type == SwitchingType::Universal) {
        // "Universal" has no current table of its own and keeps the one in force.
        if (doc.currentsTable.empty())
            doc.currentsTable = switchingCurrentTable(StartSwitchingType);
        // "Universal" keeps its current index and takes frequency 7 of its sixteen, 625/128 =
        // 4.8828125 Hz. Every other type resets the current index to 1.
        doc.defaultFrequencyIndex = 7;
    } else {
        doc.currentsTable = switchingCurrentTable(type);
        doc.defaultCurrentIndex = 1;
        doc.defaultFrequencyIndex = switchingTraits(type).defaultFrequencyIndex;
    }
    doc.frequencyTable = switchingFrequencyTable(type);
    doc.switchingType = type;
    if (!switchingTraits(type).keepsNonCableSources)
        doc.nonCableSourcesPerSide = 0;
    // The kept index of "Universal" may point past a shorter table.
    doc.defaultCurrentIndex = clampIndex(doc.defaultCurrentIndex, doc.currentsTable.size());
    doc.frequencyIndex = doc.defaultFrequencyIndex;
    // The frequency index is always reset to the type's default, after the tables and the type are
    // set.
    return switchingTypeView(doc, edition);
}

SwitchingTypeChange changeSwitchingType(Document& doc, SwitchingType type, Edition edition)
{
    // Each row's current in amperes before the table changes.
    std::vector<double> amperes(doc.measurements.size(), NoValue);
    // Rows hold positions into the old table, so their amperes are captured before
    // applySwitchingType replaces it.
    for (size_t i = 0; i < doc.measurements.size(); ++i)
        if (hasValue(doc.measurements[i][col::Current]))
            amperes[i] = doc.currentOf(doc.measurements[i][col::Current]);
    SwitchingTypeChange change;
    change.view = applySwitchingType(doc, type, edition);
    const std::vector<double>& table = doc.currentsTable;
    // Without a table, rows keep their old positions and no replacement is reported.
    if (table.empty())
        return change;
    for (size_t i = 0; i < amperes.size(); ++i) {
        const double a = amperes[i];
        if (isNoValue(a))
            continue;
        size_t best = 0;
        // The nearest current wins, and on an equal distance the strict comparison keeps the
        // earlier position. Moving 0.0316 A to the VYR table picks 0.02, the closest entry.
        for (size_t k = 1; k < table.size(); ++k)
            if (std::fabs(table[k] - a) < std::fabs(table[best] - a))
                best = k;
        doc.measurements[i][col::Current] = static_cast<double>(best);
        // The tolerance is relative, with a floor of 1 A. rowsReplaced counts rows, while replaced
        // keeps each distinct old and new mA pair once.
        if (std::fabs(table[best] - a) > 1e-9 * std::max(1.0, std::fabs(a))) {
            ++change.rowsReplaced;
            const std::pair<double, double> pair{a * 1000, table[best] * 1000};
            if (std::find(change.replaced.begin(), change.replaced.end(), pair) == change.replaced.end())
                change.replaced.push_back(pair);
        }
    }
    // Sorted by old current, then new, so the listing does not depend on row order.
    std::sort(change.replaced.begin(), change.replaced.end());
    return change;
}

std::string replacedCurrentsText(const SwitchingTypeChange& change)
{
    std::string out;
    for (const auto& [from, to] : change.replaced) {
        if (!out.empty())
            out += ", ";
        // Pairs are joined by a comma and a space, each shown as the old mA, an arrow, then the
        // new mA.
        out += CompactNumber(from, 1, true) + " \u2192 " + CompactNumber(to, 1, true);
    }
    return out;
}

} // namespace tesk
