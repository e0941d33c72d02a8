// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace tesk::gui {

/// A UTF-8 text of the core (messages, names, item texts) as a Qt string.
inline QString toQt(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

/// UTF-8 item texts as a string list, for combo boxes and drop-downs.
inline QStringList toQt(const std::vector<std::string>& items)
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(items.size()));
    for (const std::string& s : items)
        out << toQt(s);
    return out;
}

} // namespace tesk::gui
