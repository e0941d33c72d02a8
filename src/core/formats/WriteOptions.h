// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

// What a writer of the registry takes besides the document: one small struct per
// format, so a call site names the format it writes for.

#include "core/display/XyzFile.h"
#include "core/numeric/Errors.h"

#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace tesk {

class ArrayGenerator;

/// Column text (".t2d", ".t3d", ".cht"): the answers of the export dialogs.
struct ColumnTextOptions {
    double startX = 0.0; ///< added to every electrode x
    bool append = false; ///< "Add to": no header, appended to the existing file
};

/// Instrument sequences (ABEM, KELx64, VYR-ORBIVANE, VOLAR).
struct SequenceOptions {
    int channels = 8;  ///< ABEM: receiver channels per measure, clamped to 1 ... 20
    int arrayType = 1; ///< ABEM: the generator's array type 0 ... 5 (name and code lines)
    /// The rows of the second cable position instead of every row; saveSequence
    /// sets it for each file it writes.
    bool secondPosition = false;
};

/// The four pages of "Export to TeskIP1d".
enum class SoundingPage : int { Symmetric = 0, PoleDipole = 1, DipoleDipole = 2, PolePole = 3 };
/// Where a dipole-dipole sounding stands.
enum class SoundingPoint : int { AbPosition = 0, AbMnCentre = 1 };

/// The 1-D sounding file (".tlf"): the controls of the export window, as the user sets them.
struct SoundingOptions {
    SoundingPage page = SoundingPage::Symmetric;
    bool swapAbMn = false;                           ///< page 0 "Swap AB<=>MN"
    bool transformToSymmetric = true;                ///< page 1 "Transform to symmetric"
    bool forwardAndReverse = false;                  ///< page 1 "Forward and reverse array"
    bool bottomSystem = false;                       ///< page 1 "Bottom system"
    std::optional<double> abLength;                  ///< page 2: the chosen AB length; nullopt for "ALL"
    bool separateDirections = false;                 ///< page 2 "Separate forward and reverse array"
    SoundingPoint point = SoundingPoint::AbMnCentre; ///< page 2 "Point of sounding"
    int minPoints = 5;                               ///< "Min points"
};

/// The array generator's protocol ("Save protocol" of the Arrays page): the
/// generator whose set is written, viewed for the call only.
struct GeneratorProtocolOptions {
    const ArrayGenerator* generator = nullptr;
    int channels = 8; ///< ABEM protocol: receiver channels per measure, clamped to 1 ... 20
};

/// The pseudo-section's XYZ file: its nodes, viewed for the call only.
struct XyzOptions {
    std::span<const XyzPoint> points;
};

/// The options of one format's writer; std::monostate: that writer's defaults.
using FormatOptions = std::variant<std::monostate, ColumnTextOptions, SequenceOptions, SoundingOptions,
                                   GeneratorProtocolOptions, XyzOptions>;

/// How a writer writes: its format's options and where it tells what it passed over.
struct WriteOptions {
    FormatOptions format;
    /// Where a writer tells what it passed over (rows it cannot express); may be null.
    std::vector<std::string>* warnings = nullptr;

    WriteOptions() = default;
    template <class T>
    requires std::is_constructible_v<FormatOptions, T>
    WriteOptions(T options, std::vector<std::string>* warnings = nullptr) // NOLINT: implicit on purpose
        : format(std::move(options)), warnings(warnings)
    {
    }
};

/// The options a writer of T-options was given: T's defaults when none were,
/// FormatError (no path; the registry adds it) when another format's were.
template <class T> T optionsOf(const WriteOptions& options)
{
    if (std::holds_alternative<std::monostate>(options.format))
        return T{};
    if (const T* own = std::get_if<T>(&options.format))
        return *own;
    throw FormatError("", "the writer was given the options of another format");
}

} // namespace tesk
