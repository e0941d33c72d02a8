// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"
#include "core/cableset/CableSet.h"

#include <gtest/gtest.h>

namespace tesk::test {

/// An automatic cable of the given electrode count, spacing 5 m, with a small current table.
inline void makeCable(Workbench& wb, int electrodes)
{
    wb.document.electrodeCount = electrodes;
    wb.document.spacing = "5";
    wb.document.currentsTable = {0.0005, 0.001, 0.005};
    wb.document.defaultCurrentIndex = 1;
    ASSERT_FALSE(createCableSet(wb.document).message);
}

} // namespace tesk::test
