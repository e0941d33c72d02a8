// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once
#include "core/formats/ColumnText.h"
#include "core/model/Document.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"

#include <limits>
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
    /// Makes room for as many rows as text has lines, the most it can give.
    void reserveFor(std::string_view text);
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

/// The fields of one row, split and read as numbers only as far as a reader
/// asks: rows are told apart by a count of numbers and then a few of the same
/// fields are read, so each field is split once and parsed once at most.
class RowFields {
public:
    /// Tabs: split at each tab, as splitTabs (an empty line is one empty field).
    /// Words: split at runs of blanks, tabs, CR and LF, as ForEachWord.
    enum class Split { Tabs, Words };
    explicit RowFields(Split split) : m_split(split) {}

    /// Starts a row; the line must outlive the calls until the next start().
    void start(std::string_view line)
    {
        m_line = line;
        m_next = 0;
        m_ended = false;
        m_fields.clear();
        m_values.clear();
    }
    /// Whether the row has a field i.
    bool has(size_t i)
    {
        while (m_fields.size() <= i && !m_ended)
            splitOne();
        return i < m_fields.size();
    }
    /// The number of fields in the row.
    size_t count()
    {
        while (!m_ended)
            splitOne();
        return m_fields.size();
    }
    std::string_view text(size_t i) { return has(i) ? m_fields[i] : std::string_view(); }
    /// ParseNumber of field i; NoValue when there is no such field (or i < 0).
    double number(int i)
    {
        if (i < 0 || !has(static_cast<size_t>(i)))
            return NoValue;
        double& v = m_values[static_cast<size_t>(i)];
        if (v != v) // not read yet: ParseNumber never gives NaN
            v = ParseNumber(m_fields[static_cast<size_t>(i)]);
        return v;
    }
    /// Whether more than limit fields hold numbers (NoValue is not one), reading
    /// fields only until the answer is known. The fields in wanted (ascending,
    /// negative ones ignored) are counted first: a reader reads them anyway, and
    /// on a data line they settle the answer without parsing any other field.
    bool moreNumbersThan(int limit, const std::vector<int>& wanted = {})
    {
        int n = 0;
        for (int i : wanted)
            if (i >= 0 && hasValue(number(i)) && ++n > limit)
                return true;
        auto next = wanted.begin();
        for (size_t i = 0; has(i); ++i) {
            while (next != wanted.end() && *next < static_cast<int>(i))
                ++next;
            if (next != wanted.end() && *next == static_cast<int>(i))
                continue; // counted above
            if (hasValue(number(static_cast<int>(i))) && ++n > limit)
                return true;
        }
        return false;
    }

private:
    void splitOne()
    {
        size_t at = m_next;
        const size_t size = m_line.size();
        if (m_split == Split::Tabs) {
            // A byte loop: fields are a few bytes, shorter than a memchr call costs.
            size_t end = at;
            while (end < size && m_line[end] != '\t')
                ++end;
            push(m_line.substr(at, end - at));
            m_ended = end >= size;
            m_next = end + 1;
            return;
        }
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (at < size && blank(m_line[at]))
            ++at;
        if (at >= size) {
            m_ended = true;
            return;
        }
        const size_t begin = at;
        while (at < size && !blank(m_line[at]))
            ++at;
        push(m_line.substr(begin, at - begin));
        m_next = at;
    }
    void push(std::string_view field)
    {
        m_fields.push_back(field);
        m_values.push_back(std::numeric_limits<double>::quiet_NaN());
    }

    Split m_split;
    std::string_view m_line;
    size_t m_next = 0;
    bool m_ended = false;
    std::vector<std::string_view> m_fields;
    std::vector<double> m_values;
};

/// Whether a lower-case text holds word.
inline bool holds(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

} // namespace tesk
