// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Settings.h"
#include "core/cableset/CableSet.h"
#include "core/model/ChangeStep.h"
#include "core/model/DisplayState.h"
#include "core/model/Document.h"
#include "core/model/Messages.h"
#include "core/model/UndoRing.h"
#include "core/protocol/ArrayGenerator.h"
#include "core/protocol/ErrorCriteria.h"

#include <cstdint>

namespace tesk {

/// Everything the main window works on: the document, the display state, the
/// settings, the undo ring and the array generator. The Qt main window owns
/// exactly one; nothing else keeps document state.
struct Workbench {
    Document document;
    DisplayState display;
    Language language = Language::English;
    Settings settings;        ///< the settings-page values that live nowhere else
    UndoRing undoRing;        ///< snapshots of the document for "UnDo"
    ArrayGenerator generator; ///< the "Arrays" page's levels, cells and quadruples
    /// Document revision at the last open or save; a later one has unsaved changes.
    std::uint64_t savedRevision = 0;

    /// Replaces the document by a freshly loaded one. Spacing classes survive,
    /// as they keep their indices for the whole run of the program.
    void replaceDocument(Document loaded)
    {
        std::vector<double> classes = std::move(document.spacingClasses);
        const std::uint64_t revision = document.revision;
        document = std::move(loaded);
        if (document.spacingClasses.empty())
            document.spacingClasses = std::move(classes);
        // Revisions keep counting up, so no view mistakes the new document for the old.
        document.revision = revision + 1;
        savedRevision = document.revision;
        display.dirty = true;
    }

    /// After "Create automatically" or an "ext" change: the receiver's protocol
    /// name follows the new electrode counts.
    void followProtocolName() { settings.protocolName = protocolName(document) + ".txt"; }

    /// The "Errors" bounds of the settings, read now.
    ErrorCriteria errorCriteria() const { return ErrorCriteria::of(settings); }

    /// True when the document changed since it was last opened or saved.
    bool hasUnsavedChanges() const { return document.revision != savedRevision; }
    /// Remembers the current revision as saved.
    void markSaved() { savedRevision = document.revision; }
};

} // namespace tesk
