// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once
#include "core/formats/WriteOptions.h"
#include "core/model/Document.h"
#include "core/numeric/NoValue.h"
#include "core/protocol/ErrorCriteria.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// Raw columns of a column-text line (electrode coordinates and values).
namespace rawcol {
inline constexpr int C1x = 0, C1y = 1, C1z = 2, C2x = 3, C2y = 4, C2z = 5;
inline constexpr int P1x = 6, P1y = 7, P1z = 8, P2x = 9, P2y = 10, P2z = 11;
inline constexpr int Res = 12, RoA = 13, Weight = 14, Profile = 15, Eta = 16;
inline constexpr int IpFirst = 17; ///< raw column of IP window k is 16 + k
inline constexpr int IpMaxWindow = 48;
inline constexpr int Sp = 65, Current = 66;
/// Named by translations and by column text that carries them: the measured
/// voltage (mV), the relative error of the resistance (%), the absolute error
/// of the chargeability (%), and the numbers the instrument gives C1, C2, P1
/// and P2 (takeouts on the cable).
inline constexpr int Voltage = 67, Error = 68, IpError = 69;
inline constexpr int C1n = 70, C2n = 71, P1n = 72, P2n = 73, Count = 74;
/// Raw column of IP window k (1 ... IpMaxWindow).
constexpr int ipWindow(int k)
{
    return 16 + k;
}
/// The number column of C1, C2, P1 or P2 (e = 0 ... 3).
constexpr int takeout(int e)
{
    return C1n + e;
}
} // namespace rawcol

/// IP windows a row holds (columns 40 ... 69): windows past these are left out.
inline constexpr int kRowIpWindows = col::IpWindowCount;

/// Raw column of each header field (-1 when unnamed); later fields win.
struct ColumnMap {
    std::array<int, rawcol::Count> fieldOf;
    int mapped = 0; ///< number of raw columns that got a field
};
/// Maps a lower-case header line to raw columns.
ColumnMap mapColumnHeader(std::string_view lowerHeader);

/// What a column-text load keeps from the document it replaces.
struct ColumnTextContext {
    SwitchingType switchingType = SwitchingType::Kelx64;
    SurveyType surveyType = SurveyType::Land2D;
    int defaultCurrentIndex = 1;
    std::string spacing = "5";          ///< used by temporary protocols
    std::vector<IpWindow> ipWindows;    ///< kept when not empty
    std::vector<double> currentsTable;
    std::vector<double> frequencyTable;
    int defaultFrequencyIndex = 7;
    ErrorCriteria criteria;             ///< the "Errors" bounds that set column 22
    /// The cable set in force, for readers whose files name electrodes by number.
    std::vector<elecrec> cableSet;
    /// The settings a load keeps from the current document.
    static ColumnTextContext of(const Document& doc);
};

/// Values of the named raw columns of each data line, row after row. An
/// electrode with an x has a y and z (0 when unnamed or absent).
class RawRows {
public:
    explicit RawRows(const ColumnMap& map);
    size_t size() const { return m_count; }
    /// Whether rows hold values of the raw column.
    bool holds(int rawColumn) const { return m_slot[static_cast<size_t>(rawColumn)] >= 0; }
    /// Value of a raw column of a row; NoValue when not held, except that an
    /// unnamed y or z of an electrode with an x is 0.
    double at(size_t row, int rawColumn) const
    {
        const int s = m_slot[static_cast<size_t>(rawColumn)];
        if (s >= 0)
            return m_values[row * static_cast<size_t>(m_width) + static_cast<size_t>(s)];
        const int x = m_xOf[static_cast<size_t>(rawColumn)];
        return x >= 0 && hasValue(at(row, x)) ? 0.0 : NoValue;
    }
    /// Asks the cache for a row's values ahead of a read in another order than the rows'.
    void prefetch(size_t row) const
    {
        const double* first = m_values.data() + row * static_cast<size_t>(m_width);
        for (int c = 0; c < m_width; c += 8)
            __builtin_prefetch(first + c);
    }
    /// Appends a row of NoValue.
    void addRow();
    /// Sets a raw column of the last row (ignored when not held).
    void set(int rawColumn, double value)
    {
        if (const int s = m_slot[static_cast<size_t>(rawColumn)]; s >= 0)
            m_values[(m_count - 1) * static_cast<size_t>(m_width) + static_cast<size_t>(s)] = value;
    }
    /// Gives the electrodes of the last row that have an x a y and z of 0 where absent.
    void completeCoordinates();
    void reserve(size_t rows);

private:
    std::array<int, rawcol::Count> m_slot;
    std::array<int, rawcol::Count> m_xOf; ///< x column of an electrode's y or z, else -1
    int m_width = 0;
    size_t m_count = 0;
    std::vector<double> m_values;
};

/// Column text read into values: the header's map, raw rows and the topography block.
struct RawColumnText {
    ColumnMap map;
    RawRows rows;
    std::vector<double> topoX, topoZ;
    std::string waterHeader;        ///< the topography line when it names water ("w"), else empty
    std::string topoSubHeader = "n"; ///< the line after a topography line with "#"
    /// Positions (x, y, z) of remote electrodes: off the cable, as non-cable sources are.
    std::vector<std::array<double, 3>> remote;
    explicit RawColumnText(const ColumnMap& m) : map(m), rows(m) {}
};

/// Electrodes of raw rows: distinct exact positions (x, y, z) and numbers,
/// sorted by z, y, x then number, and the electrode of C1, C2, P1 and P2 of each
/// row (-1 when absent). Electrodes the file numbers are told apart by their
/// numbers, so two of them at one place stay two.
struct RawElectrodes {
    std::vector<std::array<double, 3>> positions;
    std::vector<double> numbers; ///< the file's number of each electrode, NoValue when it gives none
    std::vector<std::array<int, 4>> ofRow;
};

/// Header map, raw rows and topography of column text (1251).
RawColumnText readRawColumnText(std::string_view text);
/// Electrodes from raw rows: one per distinct exact position.
RawElectrodes electrodesFromRawRows(const RawRows& rows);
/// Cable set of the electrodes: spacing from the median neighbour step (unless
/// temporaryProtocol), non-cable flags of single current electrodes, counts.
void cableSetFromElectrodes(Document& doc, const RawElectrodes& electrodes, bool temporaryProtocol);
/// Flags the electrodes at the raw text's remote positions as non-cable and counts again.
void markRemoteElectrodes(Document& doc, const RawColumnText& raw);
/// Electrode numbers and elevations from the topography points, then the land
/// relief check. An electrode the file numbers keeps that number; the others
/// are numbered in order from the switching type's base (from x / spacing for
/// temporary protocols), after the file's highest number when it gives some.
void numberElectrodes(Document& doc, const RawColumnText& raw, const RawElectrodes& electrodes, bool temporaryProtocol);
/// Raw columns of the IP windows a row takes, in order of k: the first
/// kRowIpWindows windows the map names.
std::vector<int> rowWindowColumns(const ColumnMap& map);
/// The warning for a file that names more IP windows than a row holds; empty when it names no more.
std::string windowsLeftOut(const ColumnMap& map);
std::string windowsLeftOut(int windows);
/// Measurement rows of the raw rows, built in the source order the protocol sort
/// gives, and profiles: distinct numbers ascending, renumbered 0, 1, ...
void rowsAndProfiles(Document& doc, const RawColumnText& raw, const RawElectrodes& electrodes);
/// Chargeability from windows, placement, families, error flags, protocol sort and classification.
void finishColumnTextRows(Document& doc, const ErrorCriteria& criteria);
/// A document holding only the settings a load keeps, before any data.
Document documentWithKeptSettings(const ColumnTextContext& context);
/// All phases: a new document from column text read into values.
Document documentFromRawColumnText(const RawColumnText& raw, const ColumnTextContext& context, bool temporaryProtocol);

/// Builds a new document from column text (1251): cable set, electrode numbers,
/// elevations, rows, profiles, then chargeability, placement and classification.
/// temporaryProtocol selects the rules of translated instrument protocols
/// (numbers from x / spacing, spacing kept). Never throws on bad content.
/// textRead, when given, is called once the text is read no more (before the rows are built).
Document parseColumnText(std::string_view text, const ColumnTextContext& context, bool temporaryProtocol = false,
                         const std::function<void()>& textRead = {});
/// Reads a column-text file (".t2d", ".t3d", ".cht" or plain text). Throws IoError.
Document LoadColumnTextFile(const std::string& path, const ColumnTextContext& context, bool temporaryProtocol = false);

/// Interpolates y at x in the polyline (xs, ys), extending the end segments.
double interpolateExtended(const std::vector<double>& xs, const std::vector<double>& ys, double x);

} // namespace tesk

namespace tesk {

/// Extension of the inversion data file of a survey type: ".t2d" (2-D land and
/// water), ".t3d" (3-D land and water) or ".cht" (cross-borehole).
std::string columnTextExtension(SurveyType surveyType);

/// What the column-text export must ask before it writes (prepare step).
struct ColumnTextExportPlan {
    std::string path;           ///< the chosen name with the survey type's extension
    bool askOverwrite = false;  ///< the file exists: ask "Add to" or "Replace"
};
/// The path the export writes and whether the overwrite question is needed
/// (never for a file named "out.t2d", which is rewritten silently).
ColumnTextExportPlan prepareColumnTextExport(const std::string& path, SurveyType surveyType);

/// Start coordinate typed by the user; nullopt when the answer is not a number.
std::optional<double> parseStartCoordinate(std::string_view answer);

// ColumnTextOptions, the answers of the export dialogs (apply step), live with
// the other writers' options in core/formats/WriteOptions.h.

/// The header keyword naming the value column: " tres " for a protocol without
/// observed U/I, " sres+ " when the first row's family code is 10, else " res ".
std::string columnTextValueKeyword(const Document& doc);

/// The column-text data of a document (1251, CR LF): header unless appending,
/// one line per row, then the topography block when the relief is not flat.
std::string columnTextExport(const Document& doc, const ColumnTextOptions& options);

/// The bytes of the file to write: the whole export, or with options.append the
/// existing file's bytes with the new lines added as exportColumnText says.
std::string columnTextFileBytes(const Document& doc, const ColumnTextOptions& options, std::string_view existing);

/// Writes columnTextExport to the planned path. With options.append and an
/// existing file the new lines follow its measurement lines, before its
/// topography block (kept; the new one is written only when it has none).
/// Returns the path written. Throws IoError.
std::string exportColumnText(const Document& doc, const std::string& path, const ColumnTextOptions& options);

/// Survey type named by a column-text extension (".cht" cross-borehole, ".t3d"
/// Land 3D, ".t2d" Land 2D); `otherwise` for any other extension.
SurveyType surveyTypeOfExtension(std::string_view extension, SurveyType otherwise);

/// The registry entry of column text (".t2d", ".t3d", ".cht"): content test, reader and writer.
struct Format;
Format columnTextFormat();

} // namespace tesk
