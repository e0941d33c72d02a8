// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once
#include "core/formats/ColumnText.h"
#include "core/model/Document.h"

#include <string>
#include <string_view>
#include <vector>

namespace tesk {

struct ReadResult;

/// The settings an instrument file is read with: switching type "Universal"
/// (its tables applied), survey type Land 2D, the error criteria in force.
ColumnTextContext instrumentContext(const ColumnTextContext& live);

/// IP windows of a time list t0, w1, w2, ...: window k has width wk and centre
/// T + wk / 2, T starting at t0 and growing by each width in turn. Fewer than
/// two times give no windows.
std::vector<IpWindow> windowsFromTimes(const std::vector<double>& times);

/// Joins neighbouring fields that are both not numbers into one, with "-" for
/// the separator, so a text with blanks in it stays one field.
void joinTextFields(std::vector<std::string>& fields);

/// Rows translated from an instrument file into the raw columns of column text.
struct Translation {
    RawColumnText raw;
    /// names: the column-text header naming the translated columns.
    explicit Translation(std::string_view names);
    /// Starts a row; set() then fills it.
    void addRow() { raw.rows.addRow(); }
    void set(int rawColumn, double value) { raw.rows.set(rawColumn, value); }
    /// Ends a row: an electrode with an x gets y and z of 0 where absent.
    void endRow() { raw.rows.completeCoordinates(); }
};

/// The document of translated rows, built as column text builds it; survey type
/// Land 3D when some electrode lies off y = 0. Throws FormatError(path, line,
/// reason) when there is no row.
ReadResult translatedDocument(const Translation& t, ColumnTextContext context, const std::string& path, int line,
                              const std::string& noRows);

/// Fields of a line split at tab characters only (a blank belongs to its field).
std::vector<std::string_view> splitTabs(std::string_view line);

/// Whether a lower-case text holds word.
inline bool holds(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

} // namespace tesk
