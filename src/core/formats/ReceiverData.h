// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/ColumnText.h"
#include "core/formats/FormatRegistry.h"
#include "core/model/Document.h"
#include "core/model/Messages.h"
#include "core/numeric/NoValue.h"
#include "core/protocol/ErrorCriteria.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// Electrode number of the receiver files for an absent electrode.
inline constexpr int AbsentElectrode = 255;

/// The receiver file a record comes from.
enum class ReceiverFile { VyrListing, Mery24 };

/// One accepted measurement line, kept only while a file is imported.
struct ReceiverRecord {
    double setKey = NoValue;    ///< listing: File; MERY-24: n2
    double secondKey = NoValue; ///< listing: Line; MERY-24: the 1-based measurement number
    double voltage = NoValue;   ///< mV
    double current = NoValue;   ///< A (listing only)
    double quality = NoValue;   ///< weight, NoValue when the line gives none
    double station = NoValue;   ///< listing only
    std::array<int, 4> electrodes{AbsentElectrode, AbsentElectrode, AbsentElectrode, AbsentElectrode}; ///< A B M N numbers
    std::array<double, 4> harmonics{NoValue, NoValue, NoValue, NoValue}; ///< U1 ... U4, four-channel listings
    double polarization = NoValue; ///< polarization effect, %
};

/// A run of consecutive records sharing the set key (listing: File and Line).
struct MeasurementSet {
    double key = NoValue;
    int first = 0; ///< 1-based position of the first record in the file's records
    int last = 0;  ///< ... and of the last
    int count() const { return last - first + 1; }
};

/// A receiver file read into records and sets.
struct ReceiverData {
    ReceiverFile kind = ReceiverFile::VyrListing;
    std::vector<ReceiverRecord> records;
    std::vector<MeasurementSet> sets;
    int fileElectrodes = 0; ///< distinct electrode numbers other than 255 (listing)
    bool poleData = false;  ///< some record has an absent electrode (listing)
    int repeats = 0;        ///< MERY-24 lines that replaced an earlier line
};

/// Groups records into runs of equal set key (listing: File and Line).
std::vector<MeasurementSet> groupMeasurementSets(const std::vector<ReceiverRecord>& records, ReceiverFile kind);

/// What the "Сет измерений" window shows before the user picks (prepare).
/// Texts are UTF-8 from the message table; the check-box and button captions
/// are the window's own ("Задать ток, mА", "Это переизмерения", "Ok").
struct MeasurementSetWindow {
    std::string caption;                ///< "Файл измерений - " + file name
    std::array<std::string, 4> info;    ///< information lines 1 ... 4; an empty line is not shown
    std::vector<std::string> sets;      ///< one entry per measurement set
    int selectedSet = 0;                ///< 0-based entry selected at start
    std::vector<std::string> currents;  ///< "Задать ток, mА" list: the current table in mA
    int currentIndex = 0;               ///< entry of that list selected at start
    bool setCurrent = false;            ///< "Задать ток, mА" checked at start (the list is enabled only then)
    bool remeasurementsVisible = false; ///< "Это переизмерения" shown (MERY-24 only)
    bool startPositionVisible = true;   ///< the start-position controls shown (hidden for the listing)
};

/// The user's answers to the window (apply).
struct MeasurementSetAnswers {
    int set = 0;                 ///< 0-based entry of MeasurementSetWindow::sets
    bool setCurrent = false;     ///< "Задать ток, mА" checked
    int currentIndex = 0;        ///< index into the current table used when setCurrent
    bool remeasurements = false; ///< "Это переизмерения" checked (MERY-24)
    bool continueOnMismatch = true; ///< the answer to the count question, when it is asked
    /// The answers the window gives when the user only presses "Ok".
    static MeasurementSetAnswers defaults(const MeasurementSetWindow& window);
};

/// The window's content for a file read into data, merged into protocol
/// (possibly empty); fileName is shown in the caption.
MeasurementSetWindow measurementSetWindow(const Document& protocol, const ReceiverData& data,
                                          const std::string& fileName, Language lang);

/// The entry of a set in the window's list.
std::string measurementSetEntry(const MeasurementSet& set, ReceiverFile kind, Language lang);

/// True when the count question must be asked before the merge: the chosen
/// set's count differs from the rows that take part (all rows, or with
/// remeasurements for MERY-24 the selected ones). False for an invalid set.
bool countQuestionNeeded(const Document& protocol, const ReceiverData& data, const MeasurementSetAnswers& answers);
/// Text of the count question.
std::string_view countQuestion(Language lang);

/// What a merge did: the records of the chosen set, the protocol rows that took
/// a record's values, and whether the count question's "no" stopped it.
using ReceiverMerge = MergeResult;

/// Merges the chosen set into the loaded protocol. Listing: each record fills
/// the first row with the same electrode numbers (pairs ordered, 255 for an
/// absent electrode); MERY-24: record k fills the k-th row taking part. The
/// filled rows get voltage, weight, chargeability (listing), current index and
/// a cleared U/I, are placed, classified and checked against criteria, and
/// lose their selection flag. Unmatched records are dropped. An invalid set
/// index or an empty protocol changes nothing. Ends in one change step.
ReceiverMerge mergeReceiverData(Document& protocol, const ReceiverData& data, const MeasurementSetAnswers& answers,
                                const ErrorCriteria& criteria);

/// A new data set from the chosen set of a listing: electrodes at number x
/// spacing, read as a temporary column-text protocol, then each row filled as
/// a merge fills it. Throws FormatError (path) for an invalid set index.
Document newDataSetFromListing(const ReceiverData& data, const MeasurementSetAnswers& answers,
                               const ColumnTextContext& context, const std::string& path);

/// The answers carried in a read context (keys "set" 1-based, "set-current"
/// 0/1, "current" table index, "remeasurements" 0/1, "continue" yes/no); a key
/// that is absent takes the window's default. Throws FormatError (path) for an
/// answer that is no valid choice.
MeasurementSetAnswers measurementSetAnswers(const std::map<std::string, std::string>& answers,
                                            const MeasurementSetWindow& window, const std::string& path);

} // namespace tesk
