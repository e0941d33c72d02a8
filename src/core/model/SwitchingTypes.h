// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Messages.h"
#include "core/model/Document.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// The switching type selected at start.
inline constexpr SwitchingType StartSwitchingType = SwitchingType::Kelx64;

/// Program edition: the PLW edition also drives the generator and meter.
enum class Edition { Standard, Plw };

/// Edition by the program file's name: PLW when the file name (not its folder)
/// contains "plw" in any letter case.
Edition editionFromProgramName(std::string_view programPath);
/// Edition named by "--edition plw|standard" or "--edition=plw|standard" among the
/// arguments (argument 0 is not looked at); nullopt when absent. Throws
/// std::invalid_argument for a missing or unknown edition name.
std::optional<Edition> editionFromArguments(const std::vector<std::string>& args);
/// The edition of a run: the argument when given, otherwise the program name.
Edition resolveEdition(std::string_view programPath, const std::vector<std::string>& args);

/// Item texts of the switching-type box; item 3 reads "PLW-NIX" in the PLW edition.
std::vector<std::string> switchingTypeItems(Edition edition);
/// The switching-type box is hidden in the PLW edition.
bool switchingTypeBoxVisible(Edition edition);

/// What the window shows after a switching type was applied.
struct SwitchingTypeView {
    SwitchingType type = StartSwitchingType;
    std::string caption;                       ///< main window caption
    MsgId startButtonHint = MsgId::HintLoadProtocol; ///< hint of the start button (`SpeedButton8`)
    bool plwPageVisible = false;               ///< the "PLW-NIX" page
    bool portFieldVisible = true;              ///< receiver port (`ComboBox20`)
    bool protocolNameVisible = false;          ///< protocol name field (`Edit9`)
    bool receiverGroupVisible = false;         ///< the "Vyr-Orbivane" settings group
    bool uploadCommandVisible = true;          ///< "Upload protocol to receiver"
    bool downloadCommandVisible = false;       ///< "Download data from receiver"
    bool nonCableSourcesReset = false;         ///< non-cable sources were set to 0
    std::vector<std::string> frequencyItems;   ///< `ComboBox5`: frequencies, Hz
    std::vector<std::string> currentItems;     ///< `ComboBox4`: currents, mA, one extra decimal
    std::vector<std::string> gridCurrentItems; ///< "I, mA" list of the measurement grid, two extra decimals
    int frequencyIndex = 0;                    ///< item to select in `ComboBox5`
    int currentIndex = 0;                      ///< item to select in `ComboBox4`
};

/// What differs between the switching types, in one place.
struct SwitchingTraits {
    SwitchingType type;
    bool receiver;                ///< the VYR receiver's types (0, 1): protocol name, receiver filters
    int electrodeNumberBase;      ///< first cable-electrode number: 0 (VYR) or 1
    bool keepsNonCableSources;    ///< false: choosing the type sets the non-cable sources to 0
    bool numbersSourcesByPosition; ///< a non-cable source's number follows its x / spacing
    double sourceNumberOffset;    ///< ... plus this
    bool cableNumbersAnySign;     ///< cable electrodes may carry numbers of 0 or below
    const char* windowCaption;    ///< caption before any file ("TeskProtocol": the PLW edition says "PLW-TESK")
    const char* fileCaption;      ///< caption prefix once a file is opened or saved
    int defaultFrequencyIndex;
};
/// The traits of a switching type (clamped to 0 ... 3).
const SwitchingTraits& switchingTraits(SwitchingType type);

/// The current table (A) of a switching type; "Universal" has none of its own (empty).
const std::vector<double>& switchingCurrentTable(SwitchingType type);
/// The frequency table (Hz) of a switching type.
std::vector<double> switchingFrequencyTable(SwitchingType type);

/// Applies switching type `type` (clamped to 0 ... 3) to the document: the current
/// and frequency tables, their default indices, the frequency index, the switching
/// type and, for types 1 and 3, no non-cable sources. "Universal" keeps the current
/// table in force; a document without one gets the start-up type's table.
SwitchingTypeView applySwitchingType(Document& doc, SwitchingType type, Edition edition);

/// What a change of switching type did to the rows' currents.
struct SwitchingTypeChange {
    SwitchingTypeView view;
    /// Currents (mA) the new table lacks, each with the nearest one it offers
    /// that the rows now use; empty when every row kept its current.
    std::vector<std::pair<double, double>> replaced;
    int rowsReplaced = 0; ///< rows whose current is one of those
};

/// The user's change of switching type: applySwitchingType, but every row with a
/// current keeps it in mA (rows hold an index into the type's table): the index
/// of the same current in the new table, else of the nearest one, reported.
SwitchingTypeChange changeSwitchingType(Document& doc, SwitchingType type, Edition edition);

/// The text of a change's replaced currents ("20 → 25, 50 → 40"), empty when none.
std::string replacedCurrentsText(const SwitchingTypeChange& change);

/// The view of the switching type in force in the document, its tables and
/// indices as they stand (a loaded project keeps its own default current).
SwitchingTypeView switchingTypeView(const Document& doc, Edition edition);

/// Texts of the current table in milliamperes with `extra` decimals.
std::vector<std::string> currentTexts(const std::vector<double>& amperes, int extra);

/// An index clamped into 0 ... count-1 (0 when count is 0).
int clampIndex(long long index, size_t count);

} // namespace tesk
