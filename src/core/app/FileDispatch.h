// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/FormatRegistry.h"
#include "core/formats/ReceiverData.h"
#include "core/model/DisplayState.h"
#include "core/model/Document.h"
#include "core/model/Messages.h"
#include "core/model/Progress.h"
#include "core/model/SwitchingTypes.h"
#include "core/numeric/FileIo.h"
#include "core/protocol/ErrorCriteria.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// One entry of a file dialog's filter list, built from the format registry.
struct OpenFilter {
    std::string label;                 ///< e.g. "Project file"
    std::vector<std::string> patterns; ///< e.g. "*.qpx"
    std::string reader;                ///< format name, or "auto": by extension and content
    bool newDataSet = false;           ///< a receiver listing read as a new data set, not merged
};

/// The entry of one format in an open dialog: its dialog name (Format::dialogName
/// or longName, Russian where it has one) and its open-dialog extensions.
/// Throws std::invalid_argument for a name the registry lacks.
OpenFilter openFilterOf(std::string_view formatName, Language lang = Language::English);
/// The entry of one format in a save or export dialog: its dialog name and the
/// extensions its writer gives. Throws std::invalid_argument for an unknown name.
OpenFilter saveFilterOf(std::string_view formatName, Language lang = Language::English);
/// The entry of a sequence format in its export dialog: the instrument's name and
/// the format's extension ("ABEM (*.xml)"). Throws std::invalid_argument for a
/// name that is no sequence format.
OpenFilter sequenceFilter(std::string_view formatName);
/// The text a file dialog shows for an entry: "label (*.a *.b)".
std::string filterText(const OpenFilter& filter);
/// filterText of each entry, in order.
std::vector<std::string> filterTexts(const std::vector<OpenFilter>& filters);

/// The open dialog's filters for a switching type, in order; the dialog's
/// filter index f (1-based) is entry f - 1.
std::vector<OpenFilter> openFilters(SwitchingType switchingType, Language lang);
/// The save dialog's filters: project, column text, Res2dInv (first to third).
std::vector<OpenFilter> saveFilters();

/// What a load needs of the program as it stands.
struct DispatchContext {
    /// Switching type, tables and survey type in force, copied from the open
    /// document (a load may run on another thread); nullopt: as at start.
    std::optional<ColumnTextContext> live;
    ErrorCriteria criteria;            ///< the "Errors" bounds, column 22
    Edition edition = Edition::Standard;
    Parameter parameter = Parameter::UMN; ///< displayed parameter in force
    std::string reader = "auto";       ///< format name, or "auto"
    /// The reader is only the open dialog's filter: a file whose content that
    /// reader rejects but another format recognises goes to that format.
    bool readerFromFilter = false;
    std::map<std::string, std::string> answers; ///< answers to the reader's questions
    /// Called with the chosen reader and the questions its prepare asks of this
    /// file in this context (none for a reader without prepare) before it reads
    /// or merges; it may throw to stop the load. Empty: a question without an
    /// answer takes the reader's default.
    std::function<void(const Format&, const std::vector<ReadQuestion>&)> checkAnswers;
    Progress* progress = nullptr;
    /// The open document, for a format that merges into a loaded protocol
    /// (vyr-listing, mery24): with rows, the file's values go into a copy of
    /// it; answers["new-data-set"] = "1" reads the file as a new document
    /// instead. Null or without rows: the format reads a new document.
    const Document* protocol = nullptr;
    /// Largest file a load reads, in bytes; a larger one is refused unread.
    std::uint64_t readLimit = DefaultReadLimit;
};

/// A loaded file with everything the window shows of it.
struct OpenedFile {
    Document document;
    std::vector<std::string> warnings;
    std::string format;           ///< the reader's name
    bool project = false;         ///< a project: the path goes to the recent files
    std::string caption;          ///< window caption: edition prefix + " - " + file name
    std::string applicationTitle; ///< "TeskProtocol -" + file name
    std::string protocolName;     ///< new receiver protocol name; empty: unchanged
    Parameter parameter = Parameter::UMN; ///< displayed parameter after the load
    bool observedHeader = false;  ///< the grid's U/I column reads "U/Io"
    bool voltageHeader = false;   ///< ... and "Uo mV" for the voltage
    /// The file's values were merged into the context's protocol: document is
    /// the merged copy; merge says how many rows took values.
    bool merged = false;
    MergeResult merge;
    /// An answer stopped the merge (merge.stopped): keep the open document.
    bool stopped() const { return merged && merge.stopped; }
};

/// Reads bytes of a file with the chosen (or identified) reader and runs the
/// steps every loaded document needs: classification, placement, family codes,
/// error criteria, active profile, displayed parameter and captions. Throws
/// FormatError, also for UTF-16 text and for a file that yields no data (no
/// measurement and no electrode, or rows on no electrode); the caller's
/// document is never touched. Reports to the
/// context's progress; when it is cancelled the result is incomplete and must
/// be dropped.
OpenedFile dispatchFile(const std::string& path, std::string_view bytes, const DispatchContext& context);

/// The same for a file on disk: only a regular file of at most
/// context.readLimit bytes is read, and its reader is chosen on its first bytes
/// before the rest is read. Throws IoError when it cannot be read.
OpenedFile dispatchFile(const std::string& path, const DispatchContext& context);

/// What a receiver file (VYR-ORBIVANE listing, MERY-24 data) asks before it is
/// read: the "Сет измерений" window, and the file read into records so that
/// the count question can be decided on the answers.
struct ReceiverQuestion {
    MeasurementSetWindow window;
    ReceiverData data;
};
/// The question the file's reader asks, chosen as dispatchFile chooses it;
/// nullopt when that reader asks none (or a MERY-24 file finds no protocol to
/// merge into, which the read then reports). Throws IoError or FormatError.
std::optional<ReceiverQuestion> receiverQuestion(const std::string& path, const DispatchContext& context,
                                                 Language lang);
/// The questions the file's reader, chosen as dispatchFile chooses it, asks of
/// it in this context before it reads (its prepare), less those context.answers
/// answers already; empty for a reader that asks nothing. The window asks them
/// before it opens the file. Throws IoError or FormatError.
std::vector<ReadQuestion> readerQuestions(const std::string& path, const DispatchContext& context);
/// The window's answers as the dispatcher takes them (keys "set", "set-current",
/// "current", "remeasurements", "continue").
void putReceiverAnswers(const MeasurementSetAnswers& answers, std::map<std::string, std::string>& out);

/// A document read from a file as a program just started would read it.
Document openDocument(const std::string& path, const std::string& reader = "auto",
                      const ErrorCriteria& criteria = {}, std::uint64_t readLimit = DefaultReadLimit);

/// Window caption prefix of a switching type after a file was opened or saved:
/// "Orbivane-TESK" (0, 1), "KEL-TESK" (2), "PLW-TESK" or "TeskProtocol" (3).
std::string captionPrefix(SwitchingType switchingType, Edition edition);

/// Adds a path to the recent files (newest first, at most 5): a path already
/// listed stays where it is. Returns true when the list changed.
bool addRecentFile(std::vector<std::string>& recent, const std::string& path);

/// The joined command-line path, and whether it is a project that opens at start.
struct StartFile {
    std::string path;
    bool opens = false;
};
/// Command-line arguments (argument 0 excluded, options removed) joined into
/// one path with blanks, as a shell splits a path with blanks; it opens when its
/// extension is ".qpx".
StartFile startFile(const std::vector<std::string>& arguments);

} // namespace tesk
