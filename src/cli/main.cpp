// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
// tesk: the command-line face of the core, no window.
#include "cli/Verbs.h"

#include "core/app/FileDispatch.h"
#include "core/numeric/FileIo.h"

#include <iostream>

#ifndef TESK_VERSION
// Fallback when the build passes no version, so --version then prints "tesk 0.0.0".
#define TESK_VERSION "0.0.0"
#endif

int main(int argc, char** argv)
{
    using namespace tesk::cli;
    CLI::App app{"tesk - plan, check and convert resistivity and IP surveys"};
    app.set_version_flag("--version", std::string("tesk ") + TESK_VERSION);
    // Zero or one verb: a bare "tesk" still parses and gets the help text below.
    app.require_subcommand(0, 1);
    // Shared by every verb added below; it stays empty when no verb was chosen and runs only after
    // parsing succeeds.
    VerbAction action;
    addInfoVerbs(app, action);
    addPlanVerb(app, action);
    addArraysVerb(app, action);
    addCurrentsVerb(app, action);
    addMergeVerb(app, action);
    addReceiverVerb(app, action);
    addContourVerb(app, action);
    addDecayVerb(app, action);
    addQcVerb(app, action);
    addEditVerbs(app, action);
    addTopoVerb(app, action);
    addImportTableVerb(app, action);
    addSoundingsVerb(app, action);
    addMeasureVerb(app, action);
    addRenderVerb(app, action);
    addCompareVerb(app, action);
    addSequenceVerb(app, action);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11's exit prints the help, version or error and returns its code; zero (as for
        // --help) maps to Ok, any other to UsageError.
        int code = app.exit(e);
        return code == 0 ? Ok : UsageError;
    }
    if (!action) {
        std::cout << app.help();
        return Ok;
    }
    try {
        return action();
    } catch (const UsageFailure& e) {
        std::cerr << "tesk: " << e.what() << '\n';
        return UsageError;
    } catch (const tesk::IoError& e) {
        std::cerr << "tesk: " << e.what() << '\n';
    } catch (const tesk::FormatError& e) {
        std::cerr << "tesk: " << e.what() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "tesk: " << e.what() << '\n';
    }
    return DataError;
}
