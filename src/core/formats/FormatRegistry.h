// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/ColumnText.h"
#include "core/formats/WriteOptions.h"
#include "core/model/Document.h"
#include "core/model/Progress.h"
#include "core/numeric/Errors.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// What a reader takes from the program as it stands when a file is opened.
struct ReadContext {
    std::string path;            ///< the file, for messages and extension rules
    ColumnTextContext live;      ///< switching type and tables in force, survey type, error criteria
    std::map<std::string, std::string> answers; ///< answers to the reader's questions, by key
    Progress* progress = nullptr; ///< where a long read reports; may be null
    Progress& progressOrNone() const { return progress ? *progress : noProgress(); }
    /// Set when the caller owns the file's bytes: a reader calls it once it reads
    /// its text no more, so the rows it builds next can take that memory. The
    /// bytes passed to the reader dangle after the call. May be empty.
    std::function<void()> releaseText;
};

/// A document read from a file, and what the reader noticed but passed over.
struct ReadResult {
    Document document;
    std::vector<std::string> warnings;
    /// The reader already placed, classified and checked every row against the
    /// context's error criteria (as column text must before it sorts), so the
    /// dispatcher need not do it again.
    bool rowsFinished = false;
};

/// A question a reader asks before it reads (the prepare half of prepare/apply).
struct ReadQuestion {
    std::string key;           ///< key of the answer in ReadContext::answers
    std::string text;          ///< the question, English
    std::string defaultAnswer;
};

/// What merging a file into the loaded protocol did.
struct MergeResult {
    int records = 0;      ///< records of the chosen part of the file
    int rowsFilled = 0;   ///< protocol rows that took values
    bool stopped = false; ///< an answer stopped the merge: the protocol is unchanged
    std::vector<std::string> warnings;
};

/// One file format: how to recognise it, read it and write it.
struct Format {
    std::string name;                    ///< "--reader" name, e.g. "project"
    std::string longName;                ///< e.g. "Project file"; also the label of its file-dialog filter
    std::vector<std::string> extensions; ///< lower-case, with the dot; the first is the one written
    /// How the file dialogs name the format where that differs from longName
    /// (" Tesk file"); empty: longName.
    std::string dialogName;
    /// How the Russian window's file dialogs name it; empty: as the English one.
    std::string dialogNameRu;
    /// The extensions the open dialog lists for the format, where they differ
    /// from extensions (in order, or by one its files often carry); empty: extensions.
    std::vector<std::string> openExtensions;
    /// A sequence format: the instrument the export's filter names ("ABEM").
    std::string instrument;
    /// Content test on the first bytes (at most identifyBytes) of a file.
    std::function<bool(std::string_view head)> identify;
    /// Questions to ask before read; empty when the reader asks nothing.
    std::function<std::vector<ReadQuestion>(std::string_view bytes, const ReadContext&)> prepare;
    /// Bytes to a new document; throws FormatError. Empty for a format that is
    /// not readable yet (a dialog filter may still name it).
    std::function<ReadResult(std::string_view bytes, const ReadContext&)> read;
    /// Merges the file's values into the loaded protocol (with rows), answers
    /// as for read; throws FormatError. Empty for a format that only reads.
    std::function<MergeResult(Document& protocol, std::string_view bytes, const ReadContext&)> merge;
    /// The path a document is written to when the user chose `chosen`.
    std::function<std::string(const Document&, const std::string& chosen)> targetPath;
    /// Document to bytes; `existing` holds the file's bytes when appending. Empty
    /// for a format that is only read. A writer that needs more than the document
    /// takes its own struct of WriteOptions::format (optionsOf).
    std::function<std::string(const Document&, const WriteOptions&, std::string_view existing)> write;

    /// An instrument sequence: saved as two files when the cable is shifted (saveSequence).
    bool sequence = false;

    bool canRead() const { return static_cast<bool>(read); }
    bool canWrite() const { return static_cast<bool>(write); }
};

/// Bytes at the start of a file that identification looks at.
inline constexpr size_t identifyBytes = 4096;

/// Every format, in the fixed order identification tries them.
const std::vector<Format>& formats();
/// The format of a name, nullptr when there is none.
const Format* findFormat(std::string_view name);
/// The format that claims an extension (lower-case, with the dot) for reading
/// or writing, nullptr when none does.
const Format* formatForExtension(std::string_view extension, bool forWriting);
/// The reader for a file: with reader "auto" the first reader of its extension's
/// try order (".dat": result table, tqip, Res2dInv; ".txt": ABEM, Syscal ...)
/// whose content test passes, else the format of its extension when its content
/// test agrees, else the first whose content test passes, else the format of its extension; otherwise the named one. Throws FormatError when no
/// format reads the file or the name is unknown.
const Format& chooseReader(const std::string& path, std::string_view bytes, std::string_view reader = "auto");

/// Reads bytes with a format. Throws FormatError (also for a format that cannot
/// be read yet, naming it) and never returns a half-read document.
ReadResult readWith(const Format& format, std::string_view bytes, const ReadContext& context);

/// Writes a document to the format's target path for `chosen`, atomically (a
/// failed write leaves the previous file). Returns the path written; a sequence
/// format goes through saveSequence (its warnings to options.warnings) and gives
/// its first file. Throws IoError, or FormatError when the format cannot be written.
std::string saveDocument(const Format& format, const Document& doc, const std::string& chosen,
                         const WriteOptions& options = {});

/// Writes with a format whose writer takes only its options, not a document (the
/// pseudo-section's XYZ nodes, the array generator's protocol); as saveDocument.
std::string saveFile(const Format& format, const std::string& chosen, const WriteOptions& options);

/// The files a sequence export wrote and what its writers passed over.
struct SequenceFiles {
    std::vector<std::string> paths;    ///< the first cable position, then its "_2_n" file when written
    std::vector<std::string> warnings; ///< rows left out, one text per file that left any out, naming the file
};

/// Writes a sequence format: the first-position file at the format's target
/// path for `chosen` (its own extension) and, when doc.cableShift >= 1, the
/// second-position file beside it (secondPositionPath), each atomically. An
/// empty protocol gives files with their header lines only. options.secondPosition
/// (of its SequenceOptions) and options.warnings are set per file. Throws IoError (a file already written
/// stays), or FormatError when the format writes no sequence.
SequenceFiles saveSequence(const Format& format, const Document& doc, const std::string& chosen,
                           const WriteOptions& options = {});
/// The second cable position's file of a sequence file: "_2_n" before the
/// extension (line.txt gives line_2_n.txt).
std::string secondPositionPath(const std::string& path);

/// The lower-case extension of a path, with the dot ("" when none).
std::string extensionOf(const std::string& path);

} // namespace tesk
