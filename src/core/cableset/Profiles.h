// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/cableset/CableSet.h"
#include "core/model/Document.h"

namespace tesk {

/// "Set profile": one profile of the electrodes marked onProfile, in cable order,
/// with its geometry, made active. Messages: CloseProject while measured data are
/// present, FirstCreateCableSet for an empty cable, CreateProfile when no electrode
/// is marked (the profile list is then emptied).
CableOutcome setProfile(Document& doc);

/// Document part of choosing the active profile: marks the display dirty, sets
/// activeProfile and makes every electrode's onProfile mirror membership in it.
/// Returns false (and changes nothing) when there is no such profile.
bool selectActiveProfile(Document& doc, int index);

/// True when no row's profile column (rounded) names the profile; the profile
/// selector is then coloured blue.
bool profileWithoutRows(const Document& doc, int index);

/// Land 2D only: when the x values look like horizontal positions of a cable laid
/// with a regular spacing along the slope (fewer distinct slant steps than
/// horizontal ones), replaces them by positions along the cable. Electrodes that
/// share a position share its new x, whatever their order in the cable. Returns
/// true when the positions were replaced.
bool landReliefCheck(Document& doc);

} // namespace tesk
