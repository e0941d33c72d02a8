// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/app/UpdateCheck.h"

namespace tesk {

std::string lastVersionText(CalendarDate package, Language lang)
{
    std::string s(message(MsgId::LastVersion, lang));
    s += std::to_string(package.year) + " " + std::to_string(package.month) + " " + std::to_string(package.day);
    return s;
}

} // namespace tesk
