// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/Document.h"

#include <algorithm>
#include <cmath>

namespace tesk {

const char* surveyTypeName(SurveyType type)
{
    static const char* const kNames[SurveyTypeCount] = {"Land 2D", "Land 3D", "Cross-borehole 2D", "Water 2D ",
                                                        "Water 3D"};
    const int i = indexOf(type);
    return (i >= 0 && i < SurveyTypeCount) ? kNames[i] : "";
}

std::vector<int> Document::defaultComparedColumns()
{
    std::vector<int> c{1, 2, 3, 4, 9, 11, 23, 24, 25, 37, 39, 35};
    for (int k = col::IpFirst; k <= col::IpLast; ++k)
        c.push_back(k);
    return c;
}

double Document::currentOf(double index) const
{
    if (!std::isfinite(index))
        return NoValue;
    // Rounded first: 10.6 in an eleven-entry table is past its end.
    const long long i = std::llround(index);
    if (i < 0 || i >= static_cast<long long>(currentsTable.size()))
        return NoValue;
    return currentsTable[static_cast<size_t>(i)];
}

bool anyValue(const Document& doc, int c)
{
    return std::any_of(doc.measurements.begin(), doc.measurements.end(),
                       [c](const MeasurementRow& r) { return hasValue(r[c]); });
}

bool anyObservedUI(const Document& doc) { return anyValue(doc, col::ObservedUI); }

std::optional<MsgId> isDataPresent(const Document& doc)
{
    if (anyObservedUI(doc))
        return MsgId::CloseProject;
    return std::nullopt;
}

std::string statusSummary(const Document& doc, Language lang)
{
    auto onProfile = std::count_if(doc.cableSet.begin(), doc.cableSet.end(),
                                   [](const elecrec& e) { return e.onProfile == 1; });
    auto selected = std::count_if(doc.measurements.begin(), doc.measurements.end(),
                                  [](const MeasurementRow& r) { return r[col::Selected] == 1.0; });
    std::string s(message(MsgId::StatusElectrodes, lang));
    s += std::to_string(onProfile) + "/" + std::to_string(doc.cableSet.size());
    s += message(MsgId::StatusMeasurements, lang);
    s += std::to_string(selected) + "/" + std::to_string(doc.measurements.size());
    return s;
}

double WindowChargeability(const Document& doc, const MeasurementRow& row)
{
    if (doc.ipWindows.empty())
        return 0.0;
    double S = 0.0, T = 0.0;
    size_t windows = std::min<size_t>(doc.ipWindows.size(), col::IpWindowCount);
    for (size_t k = 1; k <= windows; ++k) {
        double v = row[col::ipWindow(static_cast<int>(k))];
        if (isNoValue(v))
            continue;
        const IpWindow& w = doc.ipWindows[k - 1];
        S += std::fabs(std::log(w.centre - w.width / 2) - std::log(w.centre + w.width / 2));
        T += v * w.width / w.centre;
    }
    if (S != 0.0 && T != 0.0)
        return T / S;
    return NoValue;
}

} // namespace tesk
