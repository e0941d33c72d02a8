// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/protocol/ErrorCriteria.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tesk::cli {

/// Exit codes of tesk.
enum Exit : int { Ok = 0, DataError = 1, UsageError = 2 };

/// A usage error found after the arguments were parsed (exit 2, its text on stderr).
class UsageFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What a verb runs once the arguments are parsed; returns the exit code.
using VerbAction = std::function<int()>;

/// How a verb reads its file: reader, the program's settings file and the
/// answers to the questions the reader asks (the window's dialogs).
struct ReadOptions {
    std::string reader = "auto";      ///< format name, or "auto"
    std::string settings;             ///< the program's INI; empty: the defaults
    std::vector<std::string> answers; ///< "KEY=VALUE", as given to --answer
};

/// The error criteria of a settings file (the program's INI); the defaults for
/// an empty path. Throws IoError when the file cannot be read.
ErrorCriteria criteriaFromSettingsFile(const std::string& path);
/// Reads a file through the dispatcher. Every question the reader's prepare asks
/// of the file needs an answer: a missing one throws FormatError naming the
/// question, its key and its default; an answer to a question the reader does
/// not ask, or a key given twice, throws UsageFailure naming the reader's keys.
Document readDocument(const std::string& path, const ReadOptions& read);

/// The file of a picture verb with its profile (1-based) made active. Checks the picture's
/// output path first; returns the exit code when the output or the profile is refused
/// (one line on stderr), Ok otherwise. Throws as readDocument.
int readProfileForPicture(const std::string& path, const ReadOptions& read, int profile, const std::string& output,
                          Document& doc);

/// The "--reader", "--settings" and "--answer" options every verb that reads a file offers.
void addReadOptions(CLI::App* verb, ReadOptions& read,
                    const std::string& settingsHelp = "The program's settings file (INI): error criteria and read "
                                                      "limit for the load");
/// The repeatable "--answer KEY=VALUE" option alone; a text without "=" or
/// without a key is a usage error.
void addAnswerOption(CLI::App* verb, std::vector<std::string>& answers);
/// The "--parameter" option (a displayed parameter 0 ... 8) of the picture and histogram verbs.
void addParameterOption(CLI::App* verb, int& parameter);

/// Each verb adds its sub-command and sets the action that runs it.
/// "info", "dump", "convert" and "formats": reading and writing through the registry.
void addInfoVerbs(CLI::App& app, VerbAction& action);
/// "plan": the automatic cable set and its profile.
void addPlanVerb(CLI::App& app, VerbAction& action);
/// "arrays": the array generator's levels, cells and quadruples.
void addArraysVerb(CLI::App& app, VerbAction& action);
/// "currents": set the current of a source pair or step the currents, written as a project.
void addCurrentsVerb(CLI::App& app, VerbAction& action);
/// "merge": a receiver file's measurement set merged into a protocol, written as a project.
void addMergeVerb(CLI::App& app, VerbAction& action);
/// "receiver upload" and "receiver download": the serial link to the receiver.
void addReceiverVerb(CLI::App& app, VerbAction& action);
/// "contour": a filled contour section of scattered points as SVG or PNG.
void addContourVerb(CLI::App& app, VerbAction& action);
/// "decay": a row's IP decay, and the removal of the decays' constant offset.
void addDecayVerb(CLI::App& app, VerbAction& action);
/// "qc": averaging of reciprocal and repeated rows, optionally written as a project.
void addQcVerb(CLI::App& app, VerbAction& action);

/// "edit" and "histogram": removal, selection and shift reduction of rows, and the
/// histogram of a displayed parameter.
void addEditVerbs(CLI::App& app, VerbAction& action);
/// "import-table": values of a text table or spreadsheet merged into a protocol.
void addImportTableVerb(CLI::App& app, VerbAction& action);
/// "soundings": the 1-D sounding file (.tlf) of one array type.
void addSoundingsVerb(CLI::App& app, VerbAction& action);
/// "measure": a protocol run on the simulated generator and meter, written as a project.
void addMeasureVerb(CLI::App& app, VerbAction& action);
/// "topo": electrode elevations (and positions) from a topography text file.
void addTopoVerb(CLI::App& app, VerbAction& action);

/// "compare": two pseudo-sections of a line and their difference, stacked in one picture.
void addCompareVerb(CLI::App& app, VerbAction& action);
/// "render": a file's measurements drawn as a pseudo-section.
void addRenderVerb(CLI::App& app, VerbAction& action);
/// "sequence": a file's protocol written as an instrument sequence.
void addSequenceVerb(CLI::App& app, VerbAction& action);

} // namespace tesk::cli
