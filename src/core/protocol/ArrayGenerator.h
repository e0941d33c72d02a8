// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/numeric/NoValue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

/// Array types of the generator, in the order of its type box.
enum class ArrayType : int { PolePole = 0, PoleDipole = 1, DipoleDipole = 2, Wenner = 3, Schlumberger = 4, Gradient = 5 };
/// Number of array types.
inline constexpr int ArrayTypeCount = 6;
/// The type selected when nothing was saved: pole-dipole.
inline constexpr int DefaultArrayType = 1;

/// Dipole sizes the generator may use, in electrode spacings.
inline constexpr std::array<int, 7> allowedSizes{1, 3, 5, 7, 9, 15, 21};

/// Caption of an array type in the type box (UTF-8); "" outside 0 ... 5.
std::string_view arrayTypeCaption(int type);
/// Captions of the subtypes of a type (UTF-8), index 0 first; empty outside 0 ... 5.
std::vector<std::string_view> arraySubtypeCaptions(int type);
/// Header of the level column of the grid: "AM/2", "A0", "00" or "AB/2".
std::string_view levelColumnHeader(int type);

/// One (level, size) cell of the generator.
struct cellrec {
    int step = 0;                 ///< shift between consecutive quadruples, electrode positions
    int count = 0;                ///< quadruples emitted by the last generation
    bool checked = false;         ///< the user's switch
    bool present = false;         ///< the combination exists for the array type
    double size = 0.0;            ///< dipole size in spacings (0 pole-pole, 1 Wenner)
    double geometricFactor = 1.0; ///< K of the cell's geometry on an ideal surface line, m
    double syntheticVoltage = 0.0; ///< predicted voltage, mV
};

/// One level: its spacing and one cell per size found for the type.
struct alevel {
    std::vector<cellrec> cells; ///< ascending size; every level has as many
    double levelValue = 0.0;    ///< spacing in electrode spacings
};

/// A 24-bit colour.
struct Rgb {
    std::uint8_t r = 255, g = 255, b = 255;
    bool operator==(const Rgb&) const = default;
};
/// Colours of the grid and the scheme.
inline constexpr Rgb White{255, 255, 255};
inline constexpr Rgb Silver{192, 192, 192};

/// Shading of one cell column: the first level where its size is present and
/// a white-to-silver ramp of as many shades as the column's size.
struct spstr {
    int firstLevel = 0;
    std::vector<Rgb> shades;
};

/// A generated quadruple: positions 0 ... n-1 on the ideal cable (-1 absent),
/// then the level and cell it came from.
struct Quadruple {
    double A = -1, B = -1, M = -1, N = -1;
    double levelIndex = 0, cellIndex = 0;
    bool operator==(const Quadruple&) const = default;
};

/// What the generator reads from the main window.
struct GeneratorInputs {
    int electrodeCount = 24;          ///< n, positions 0 ... n-1
    double spacing = 5.0;             ///< a, metres; NoValue or <= 0 keeps the previous spacing
    int cableShift = 0;               ///< s: a second cable position when >= 1
    std::vector<std::uint8_t> ext;    ///< ext flag of the electrode at each position
    double current = NoValue;         ///< amperes
    double resistivity = 500.0;       ///< ohm m
    double minVoltage = 1.0;          ///< mV
    double maxVoltage = 2000.0;       ///< mV
};

/// The inputs from the document (electrode count, spacing text, cable shift,
/// ext flags, current of defaultCurrentIndex) and the texts of the
/// synthetic-voltage settings (resistivity, min and max voltage; NoValue when
/// not numbers).
GeneratorInputs generatorInputs(const Document& doc, std::string_view resistivity, std::string_view minVoltage,
                                std::string_view maxVoltage);

/// One cell of the level grid as the window shows it.
struct GridCell {
    std::string text;
    bool hasCheckBox = false; ///< check-box cell of a present (level, size)
    bool checked = false;
    bool editable = false;    ///< step cells of present cells
    bool centred = false;     ///< header row and columns 0-1; other text left-aligned
    bool red = false;         ///< synthetic voltage outside the limits
    Rgb background = White;
};

/// The level grid: the header row and one row per level; columns "#", the
/// level and two per cell (check box, "step [K]").
struct GeneratorGrid {
    int rows = 1;
    int columns = 2;
    std::vector<GridCell> cells; ///< row-major
    /// The cell at (row, column).
    const GridCell& at(int row, int column) const { return cells[static_cast<size_t>(row * columns + column)]; }
};

/// One point of the scheme, already in metres.
struct SchemePoint {
    double x = 0.0;
    double z = 0.0;
    int position = 0;      ///< 0 first cable position (grey), 1 the shifted one (black)
    bool selected = false; ///< of the selected cell: red outline, otherwise blue
    int size = 2;          ///< marker size
    int quadruple = 0;     ///< index into the generated set
};

/// The scheme: its points and its status text.
struct Scheme {
    std::vector<SchemePoint> points;
    std::string status; ///< "Number set datum N, All data number M"
};

/// "X= x, PsZ= z": the status text of the mouse over the scheme.
std::string schemeCursorText(double x, double z);
/// Hint of a scheme point: its X and Z separated by a blank.
std::string schemePointHint(double x, double z);
/// K in general format with two significant digits (31.4 gives "31", 314 gives "3.1E2").
std::string generalNumber2(double value);

/// The array generator: levels and cells for an array type over an ideal
/// straight cable, the quadruples of the checked cells, the grid and the scheme.
/// Keeps the type and subtype the user chose.
class ArrayGenerator {
public:
    /// Current type (0 ... 5) and subtype.
    int type() const { return m_type; }
    int subtype() const { return m_subtype; }
    /// Restores a saved type and subtype, clamped to the valid ranges.
    void restoreSelection(int type, int subtype);

    /// Inputs read when levels are built (n, a) and at each generation (the rest).
    void setInputs(GeneratorInputs inputs);
    const GeneratorInputs& inputs() const { return m_inputs; }

    /// The level table, the cells' present flags, sizes, default steps and K,
    /// the synthetic voltages and the column shading.
    void BuildLevels(int type, int subtype);
    /// Default checked flags of the type.
    void ApplyDefaultSelection(int type);
    /// Rebuilds the generated set from the checked, present cells; sets each cell's count.
    void Generate(int type, int subtype);
    /// The level grid of the current table.
    GeneratorGrid FillGrid(int type) const;
    /// The scheme points of the generated set (both cable positions) and the status text.
    Scheme DrawScheme(int type, int subtype) const;

    /// Type change: subtype 0, then BuildLevels, ApplyDefaultSelection, Generate.
    void changeType(int type);
    /// Subtype change: regenerates keeping the user's cells; the cells take the
    /// new subtype's K, and a subtype with other levels gets its own table.
    void changeSubtype(int subtype);
    /// Page shown: rebuilds (keeping the subtype) when no levels exist or the
    /// electrode count changed, otherwise refreshes spacing-dependent values and
    /// regenerates. Returns true when the levels were rebuilt. Nothing happens
    /// when cableSetEmpty.
    bool pageShown(GeneratorInputs inputs, bool cableSetEmpty);

    /// Check-box click: sets the flag and regenerates. False for an absent cell.
    bool setChecked(int level, int cell, bool checked);
    /// Step entry: accepted only for a whole number > 0 on a present cell;
    /// regenerates when the step changed. Returns whether it was accepted.
    bool editStep(int level, int cell, std::string_view text);
    /// The text of a present step cell: step, " [", K, "]"; K in two significant
    /// digits, or in compact number text once the step was edited.
    std::string stepCellText(int level, int cell, bool compactK) const;
    /// True when a cell's synthetic voltage lies outside the voltage limits.
    bool voltageOutsideLimits(const cellrec& cell) const;

    /// Grid selection: selectedLevel = row - 1, selectedCell = floor((column - 2) / 2).
    void selectGridCell(int row, int column);
    int selectedLevel() const { return m_selectedLevel; }
    int selectedCell() const { return m_selectedCell; }

    const std::vector<alevel>& levels() const { return m_levels; }
    /// Mutable level table, for callers that set up cells themselves.
    std::vector<alevel>& levels() { return m_levels; }
    /// The sizes found for the type, one per cell column.
    const std::vector<double>& sizes() const { return m_sizes; }
    const std::vector<spstr>& shading() const { return m_shading; }
    const std::vector<Quadruple>& generatedSet() const { return m_generated; }
    int generatedCount() const { return static_cast<int>(m_generated.size()); }
    /// n and a at the last level build.
    int electrodeCount() const { return m_electrodeCount; }
    double spacing() const { return m_spacing; }

private:
    void computeVoltages();
    void computeShading();
    bool isExt(double position) const;

    int m_type = DefaultArrayType;
    int m_subtype = 0;
    GeneratorInputs m_inputs;
    int m_electrodeCount = 48;
    double m_spacing = 1.0;
    std::vector<alevel> m_levels;
    std::vector<double> m_sizes;
    std::vector<spstr> m_shading;
    std::vector<Quadruple> m_generated;
    int m_selectedLevel = -1;
    int m_selectedCell = -1;
};

/// The plain text protocol of a generated set: "#  A   B   M   N", then one
/// line per quadruple with its four whole-number positions; CR LF line ends.
std::string generatorProtocolText(const std::vector<Quadruple>& set);
/// The file name "Save protocol" writes: "1" appended to the chosen name
/// before the new extension ("dir/p.txt" with ".txt" gives "dir/p1.txt").
std::string generatorProtocolFileName(std::string_view chosen, std::string_view extension);
/// Writes the plain text protocol atomically. Throws IoError.
void saveGeneratorProtocol(const std::string& path, const std::vector<Quadruple>& set);

} // namespace tesk
