// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/Document.h"
#include "core/model/WindowChargeability.h"

#include <algorithm>
#include <cmath>

namespace tesk {

const char* surveyTypeName(SurveyType type)
{
    // Indexed by the enum value, so the names must stay in the order of SurveyType; an index
    // outside 0 ... 4 gives an empty string.
    static const char* const kNames[SurveyTypeCount] = {"Land 2D", "Land 3D", "Cross-borehole 2D", "Water 2D ",
                                                        "Water 3D"};
    const int i = indexOf(type);
    return (i >= 0 && i < SurveyTypeCount) ? kNames[i] : "";
}

std::vector<int> Document::defaultComparedColumns()
{
    // Twelve fixed columns followed by the 30 IP window columns 40 ... 69, 42 in all; the undo
    // snapshots compare rows on these columns in this order.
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
    // After rounding, 2.4 reads entry 2; negative indices and indices past the table give NoValue.
    if (i < 0 || i >= static_cast<long long>(currentsTable.size()))
        return NoValue;
    return currentsTable[static_cast<size_t>(i)];
}

bool anyValue(const Document& doc, int c)
{
    // Stops at the first row with a value; a document without rows gives false.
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
    // Only electrodes whose onProfile flag is exactly 1 count, and only rows whose Selected column
    // is exactly 1.0.
    auto onProfile = std::count_if(doc.cableSet.begin(), doc.cableSet.end(),
                                   [](const elecrec& e) { return e.onProfile == 1; });
    auto selected = std::count_if(doc.measurements.begin(), doc.measurements.end(),
                                  [](const MeasurementRow& r) { return r[col::Selected] == 1.0; });
    std::string s(message(MsgId::StatusElectrodes, lang));
    // Gives, for example, "electrodes : 12/24 measurements : 5/100" in English.
    s += std::to_string(onProfile) + "/" + std::to_string(doc.cableSet.size());
    s += message(MsgId::StatusMeasurements, lang);
    s += std::to_string(selected) + "/" + std::to_string(doc.measurements.size());
    return s;
}

namespace {

// Width of a window on a log-time axis, ln((c + w/2) / (c - w/2)); centre 10 and width 4 give
// ln(12/8) ≈ 0.405.
double logSpan(const IpWindow& w) { return std::fabs(std::log(w.centre - w.width / 2) - std::log(w.centre + w.width / 2)); }

// The chargeability of the row's windows, with logSpan(k) the span of window k (1-based).
template <class LogSpan> double chargeabilityOfWindows(const Document& doc, const MeasurementRow& row, LogSpan logSpanOf)
{
    // No windows gives 0, which differs from the NoValue of a row with empty windows.
    if (doc.ipWindows.empty())
        return 0.0;
    double S = 0.0, T = 0.0;
    // Windows past the 30th have no row column and are ignored.
    size_t windows = std::min<size_t>(doc.ipWindows.size(), col::IpWindowCount);
    for (size_t k = 1; k <= windows; ++k) {
        double v = row[col::ipWindow(static_cast<int>(k))];
        // An empty window adds to neither sum, so it does not dilute the mean.
        if (isNoValue(v))
            continue;
        const IpWindow& w = doc.ipWindows[k - 1];
        S += logSpanOf(k);
        T += v * w.width / w.centre;
    }
    // NoValue when every window is empty or every value is zero.
    if (S != 0.0 && T != 0.0)
        return T / S;
    return NoValue;
}

} // namespace

double WindowChargeability(const Document& doc, const MeasurementRow& row)
{
    // Recomputes each span on every call; WindowChargeabilityOfRows avoids that for many rows.
    return chargeabilityOfWindows(doc, row, [&](size_t k) { return logSpan(doc.ipWindows[k - 1]); });
}

WindowChargeabilityOfRows::WindowChargeabilityOfRows(const Document& doc) : m_doc(doc)
{
    // The spans are taken once here, so later changes to the window list are not seen by this
    // object.
    for (const IpWindow& w : doc.ipWindows)
        m_logSpan.push_back(logSpan(w));
}

double WindowChargeabilityOfRows::operator()(const MeasurementRow& row) const
{
    return chargeabilityOfWindows(m_doc, row, [&](size_t k) { return m_logSpan[k - 1]; });
}

} // namespace tesk
