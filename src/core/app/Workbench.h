// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Messages.h"
#include "core/app/Settings.h"
#include "core/display/DisplayState.h"
#include "core/model/Document.h"
#include "core/model/UndoRing.h"

namespace tesk {

/// Everything the main window works on: the document, the display state and
/// the interface language. The Qt main window owns exactly one.
struct Workbench {
    Document document;
    DisplayState display;
    Language language = Language::English;
    Settings settings; ///< the settings-page values that live nowhere else
    UndoRing undoRing; ///< snapshots of the document for "UnDo"

    /// Replaces the document by a freshly loaded one. Spacing classes survive,
    /// as they keep their indices for the whole run of the program.
    void replaceDocument(Document loaded)
    {
        std::vector<double> classes = std::move(document.spacingClasses);
        document = std::move(loaded);
        if (document.spacingClasses.empty())
            document.spacingClasses = std::move(classes);
        display.dirty = true;
    }
};

} // namespace tesk
