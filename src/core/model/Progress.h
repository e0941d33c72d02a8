// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <string_view>

namespace tesk {

/// Progress of a long operation: reports and asks whether to stop.
class Progress {
public:
    virtual ~Progress() = default;
    /// fraction in 0 ... 1; text may be empty.
    virtual void report(double fraction, std::string_view text) { (void)fraction, (void)text; }
    /// True when the user asked to stop; the operation then returns early.
    virtual bool cancelled() const { return false; }
};

/// A progress that reports nowhere and never cancels.
inline Progress& noProgress()
{
    static Progress p;
    return p;
}

} // namespace tesk
