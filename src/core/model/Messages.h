// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <string_view>

namespace tesk {

/// Interface language: the "lang" setting.
enum class Language : int { Russian = 0, English = 1 };

/// Messages of the bilingual message table. Add new ids at the end of their group.
enum class MsgId : int {
    CloseProject,       ///< shown untranslated in both languages
    StatusElectrodes,   ///< "electrodes : "
    StatusMeasurements, ///< " measurements : "
    TitleScheme,        ///< title of the array-scheme view
    TitlePseudoFirst,   ///< pseudo-section title of parameter 0; parameters 1..8 follow
    TitlePseudoLast = TitlePseudoFirst + 8,
    TitleGraphFirst, ///< graph title of parameter 0; parameters 1..8 follow
    TitleGraphLast = TitleGraphFirst + 8,
    RestartApplication,          ///< after a language change
    ChangeDestroysProtocol,      ///< switching-type change with data present (Yes/No)
    CreateProfile,               ///< "Set profile" without marked electrodes
    NodesExceeded,               ///< the pseudo-section node limit was reached
    NonSwitchingReceivers,       ///< an "ext" box set while the protocol has rows
    IncrementNextRows,           ///< fill-down question
    LastVersion,                 ///< "Last version : "
    FileNotFound,                ///< "File not found - "
    HintLoadProtocol,            ///< start-button hint of the receiver switching types
    HintStartMeasurements,       ///< start-button hint of "Universal"
    UpdateAddressMissing,        ///< "Check for updates" without an update address
    UpdateCheckFailed,           ///< the update server could not be reached; the reason follows
    UpdateDateMissing,           ///< the update server gave no package date
    FirstCreateCableSet,         ///< "Set profile" on an empty cable set
    StartCoordinatePrompt,       ///< start-of-line coordinate asked by the column-text export
    FileExistAddOrReplace,       ///< column-text export over an existing file (untranslated)
    ShiftDataSetPrompt,          ///< horizontal shift asked by "Add to project"
    SaveChangesQuestion,         ///< close or open with unsaved changes
    RowsBeyondCable,             ///< a new cable set lacks electrodes that rows use; the count follows
    StartFileNotProject,         ///< a command-line file that is not a project
    MeasurementSetCaption,       ///< "Сет измерений" caption: "Data file - " + file name
    MeasurementSetProtocolRows,  ///< listing, line 1: "Current protocol - " + rows
    MeasurementSetRowCount,      ///< MERY-24, line 1: "Measurements number - " + rows
    MeasurementSetRepeats,       ///< lines 2 and 3: "Remeasurements number - " + count
    MeasurementSetElectrodes,    ///< listing, line 4: "Electrodes number prot/file " + p/f
    MeasurementSetLine,          ///< list entry: "Line " + key
    MeasurementSetRange,         ///< list entry: " measurements " + first-last + count
    MeasurementSetCountQuestion, ///< set count differs from the protocol rows (Yes/No)
    AverageError,                ///< "Average error,% " + mean relative difference of averaged pairs
    NoReciprocals,               ///< no reciprocal pair to average (untranslated)
    NoRepeats,                   ///< no repeated pair to average (untranslated)
    PairsSkipped,                ///< pairs left unaveraged for a zero or values of opposite sign; the count follows
    Removed,                     ///< "Removed " + count of removed rows
    CurrentsReplaced,            ///< switching-type change: currents the new type lacks; "old → new mA" pairs follow
    Count_
};

/// The text of a message in a language, UTF-8.
std::string_view message(MsgId id, Language lang);

} // namespace tesk
