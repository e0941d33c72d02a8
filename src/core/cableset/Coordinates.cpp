// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/cableset/Coordinates.h"

#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tesk {

namespace {

// Absolute tolerance for two x values to count as the same position.
constexpr double kSameX = 1e-5;

bool sameX(double a, double b)
{
    return std::fabs(a - b) <= kSameX;
}

// Column of a role, the rightmost one counting; -1 when no column carries it.
int roleColumn(const CoordinateTable& table, CoordinateRole a, CoordinateRole b)
{
    // Only columns that have both a count and a role are searched.
    const int n = std::min(table.columns, static_cast<int>(table.roles.size()));
    for (int c = n - 1; c >= 0; --c)
        if (table.roles[c] == a || table.roles[c] == b)
            return c;
    return -1;
}

// Column indices of the match key (oX or X), the new x (nX) and the elevation (Alt); -1 when
// absent.
struct RoleColumns {
    int match = -1;
    int newX = -1;
    int alt = -1;
};

RoleColumns roleColumns(const CoordinateTable& table)
{
    // "X" serves only as a match key, like "oX"; it never supplies a new x. When both appear, the
    // rightmost one is used.
    return {roleColumn(table, CoordinateRole::OldX, CoordinateRole::X),
            roleColumn(table, CoordinateRole::NewX, CoordinateRole::NewX),
            roleColumn(table, CoordinateRole::Alt, CoordinateRole::Alt)};
}

std::optional<double> cellNumber(const std::vector<std::string>& row, int column)
{
    double v = 0.0;
    // A column outside the row or a cell that does not parse gives no value, and that field is
    // left alone.
    if (column < 0 || column >= static_cast<int>(row.size()) || !TryParseNumber(row[column], v))
        return std::nullopt;
    return v;
}

// Takes "nX" then "Alt" of a row; true when the electrode's x or elev changed.
bool applyRow(elecrec& e, const std::vector<std::string>& row, const RoleColumns& cols)
{
    const double oldX = e.x;
    const double oldElev = e.elev;
    if (const auto x = cellNumber(row, cols.newX))
        e.x = *x;
    if (const auto elev = cellNumber(row, cols.alt))
        e.elev = *elev;
    // Exact comparison: writing the same value back does not count as a change.
    return e.x != oldX || e.elev != oldElev;
}

} // namespace

const std::vector<std::string>& coordinateRoleNames()
{
    // The index of each name is its CoordinateRole value, as coordinateRoleOf casts it.
    static const std::vector<std::string> names = {"None", "oX", "nX", "X", "Alt"};
    return names;
}

CoordinateRole coordinateRoleOf(std::string_view text)
{
    const auto& names = coordinateRoleNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == text)
            return static_cast<CoordinateRole>(i);
    return CoordinateRole::None;
}

bool readlnf(std::string_view bytes, CoordinateTable& table)
{
    std::string storage;
    TextLines lines(fileTextView(bytes, storage));
    std::vector<std::vector<std::string>> tokens;
    size_t total = 0;
    while (!lines.atEnd()) {
        const std::string_view line = lines.next();
        std::string text(line);
        std::vector<double> numbers = SplitNumbers(text);
        // Commas become separators only for a line that has no numbers as it stands; the words are
        // then split from the rewritten text.
        if (numbers.empty()) {
            std::replace(text.begin(), text.end(), ',', ' ');
            numbers = SplitNumbers(text);
        }
        // A line with fewer than two numbers, such as a header or a blank line, is skipped.
        if (numbers.size() < 2)
            continue;
        tokens.push_back(SplitWords(text));
        total += tokens.back().size();
    }
    if (tokens.empty())
        return false;

    // The column count is the mean word count rounded up. Example: 3, 3 and 4 words give ceil(10 /
    // 3) = 4. Shorter rows are padded with "*", and longer ones are cut by the resize.
    const size_t columns = (total + tokens.size() - 1) / tokens.size();
    table.columns = static_cast<int>(columns);
    table.rows.clear();
    table.rows.reserve(tokens.size());
    for (auto& words : tokens) {
        words.resize(columns, "*");
        table.rows.push_back(std::move(words));
    }
    table.roles.assign(columns, CoordinateRole::None);
    table.matched.assign(table.rows.size(), false);
    return true;
}

bool readlnfFile(const std::string& path, CoordinateTable& table)
{
    return readlnf(readFileBytes(path), table);
}

std::vector<double> distinctElectrodeX(const Document& doc)
{
    std::vector<double> xs;
    for (const elecrec& e : doc.cableSet) {
        // Distinct within the tolerance, first value kept. Example: 0, 0.8e-5 and 1.6e-5 keep 0
        // and 1.6e-5, since each is tested only against the kept values.
        if (e.x == NoValue)
            continue;
        if (std::none_of(xs.begin(), xs.end(), [&](double v) { return sameX(v, e.x); }))
            xs.push_back(e.x);
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

void checkCoordinates(const Document& doc, CoordinateTable& table)
{
    const std::vector<double> xs = distinctElectrodeX(doc);
    const int match = roleColumns(table).match;
    // Without a match column, all rows are matched only when their count equals the number of
    // distinct x; otherwise the previous marks stay.
    if (match < 0) {
        if (table.rows.size() == xs.size())
            table.matched.assign(table.rows.size(), true);
        return;
    }
    table.matched.assign(table.rows.size(), false);
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const auto v = cellNumber(table.rows[r], match);
        table.matched[r] = v && std::any_of(xs.begin(), xs.end(), [&](double x) { return sameX(x, *v); });
    }
}

int applyCoordinates(Document& doc, const CoordinateTable& table)
{
    const std::vector<double> xs = distinctElectrodeX(doc);
    const RoleColumns cols = roleColumns(table);
    int changed = 0;
    if (cols.match >= 0) {
        std::vector<std::optional<double>> keys;
        keys.reserve(table.rows.size());
        for (const auto& row : table.rows)
            keys.push_back(cellNumber(row, cols.match));
        for (elecrec& e : doc.cableSet) {
            // The key must equal e.x exactly, not within the tolerance that checkCoordinates uses,
            // and the first row with that key is the one taken.
            const auto hit = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k && *k == e.x; });
            if (hit != keys.end() && applyRow(e, table.rows[hit - keys.begin()], cols))
                ++changed;
        }
        return changed;
    }
    // Without a match column, the k-th row goes to the k-th smallest distinct x. Example:
    // electrodes at x 10, 0 and 5 give the electrode at 10 row 2. Every electrode at the same x
    // gets the same row.
    if (table.rows.size() != xs.size())
        return 0;
    for (elecrec& e : doc.cableSet) {
        if (e.x == NoValue)
            continue;
        const auto k = std::find_if(xs.begin(), xs.end(), [&](double x) { return sameX(x, e.x); });
        if (k != xs.end() && applyRow(e, table.rows[k - xs.begin()], cols))
            ++changed;
    }
    return changed;
}

} // namespace tesk
