// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Messages.h"
#include "core/model/Electrode.h"
#include "core/model/MeasurementRow.h"
#include "core/model/Profile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tesk {

/// Survey types, in the order of the survey-type box.
enum class SurveyType : int { Land2D = 0, Land3D = 1, CrossBorehole2D = 2, Water2D = 3, Water3D = 4 };
inline constexpr int SurveyTypeCount = 5;
/// The survey type of a box index (clamped to 0 ... 4).
constexpr SurveyType surveyTypeAt(long long index)
{
    return static_cast<SurveyType>(index < 0 ? 0 : index >= SurveyTypeCount ? SurveyTypeCount - 1 : index);
}
/// Item text of a survey type (English, as the system shows it).
const char* surveyTypeName(SurveyType surveyType);
/// True for the survey types whose grid shows the "Y" column.
constexpr bool isSurvey3D(SurveyType t) { return t == SurveyType::Land3D || t == SurveyType::Water3D; }

/// Switching types, in the order of the switching-type box (`ComboBox21`).
enum class SwitchingType : int { VyrMN = 0, VyrABMN = 1, Kelx64 = 2, Universal = 3 };
inline constexpr int SwitchingTypeCount = 4;
/// The switching type of a box index (clamped to 0 ... 3).
constexpr SwitchingType switchingTypeAt(long long index)
{
    return static_cast<SwitchingType>(index < 0 ? 0 : index >= SwitchingTypeCount ? SwitchingTypeCount - 1 : index);
}

/// The box index (and file number) of a survey or switching type.
template <class E> constexpr int indexOf(E e) { return static_cast<int>(e); }

/// An IP time window: width and centre time.
struct IpWindow {
    double width = 0.0;
    double centre = 0.0;
    bool operator==(const IpWindow&) const = default;
};

/// An (A, B) or (M, N) electrode pair.
using ElectrodePair = std::pair<int, int>;

/// The whole survey document: cable set, profiles, rows and derived lists.
struct Document {
    elecarray cableSet;
    std::vector<MeasurementRow> measurements;
    arpr profiles;
    int activeProfile = 0;
    std::vector<IpWindow> ipWindows;
    SurveyType surveyType = SurveyType::Land2D;
    SwitchingType switchingType = SwitchingType::Kelx64;
    std::string spacing = "5";       ///< text of the spacing field, metres
    double savedSpacing = NoValue;   ///< spacing when the field was entered
    std::string topoHeader;
    std::string topoSubHeader = "n";

    // Parameters of the cable-set page.
    int electrodeCount = 24;        ///< cable electrodes (4 ... 256)
    int nonCableSourcesPerSide = 0; ///< 0 ... 10
    int cableShift = 0;             ///< shift of the second cable position, in electrodes
    int frequencyIndex = 0;         ///< generator frequency index

    // Derived classifications.
    std::vector<ElectrodePair> sourcePairs;
    std::vector<ElectrodePair> receiverPairs;
    std::vector<double> spacingClasses;
    std::vector<double> mnClasses;
    std::vector<double> levels;

    /// Counts every change of the document; views and the undo ring compare it
    /// with the count they last saw instead of the data.
    std::uint64_t revision = 0;

    std::vector<int> comparedColumns = defaultComparedColumns();
    std::vector<double> auxStatistics;

    // Current (A) and frequency (Hz) tables selected by the switching type.
    std::vector<double> currentsTable;
    std::vector<double> frequencyTable;
    int defaultCurrentIndex = 1;
    int defaultFrequencyIndex = 7;

    /// The columns compared by the undo snapshots, in their order.
    static std::vector<int> defaultComparedColumns();
    /// Current in amperes of a current-table index, NoValue when out of range.
    double currentOf(double index) const;
};

/// True when any row has a value in column c.
bool anyValue(const Document& doc, int c);
/// True when any row has an observed U/I (column 23).
bool anyObservedUI(const Document& doc);
/// The same test; when data are present returns the message the caller must
/// show (MsgId::CloseProject), otherwise nullopt.
std::optional<MsgId> isDataPresent(const Document& doc);

/// Status-bar summary: electrodes on the profile / electrodes, selected rows / rows.
std::string statusSummary(const Document& doc, Language lang);

/// Window-width-weighted mean chargeability of a row over the IP windows that
/// hold a value; 0 without IP windows, NoValue when the sums vanish.
double WindowChargeability(const Document& doc, const MeasurementRow& row);

} // namespace tesk
