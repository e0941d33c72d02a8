// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "cli/JsonOutput.h"

#include "core/numeric/Codepage.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tesk::cli {

// Finite values pass through unchanged, so NoValue is written as its number. Only NaN and
// infinities, which JSON cannot hold, become null.
nlohmann::json number(double v)
{
    if (!std::isfinite(v))
        return nullptr;
    return v;
}

nlohmann::json documentToJson(const Document& doc)
{
    using nlohmann::json;
    json j;
    j["surveyType"] = doc.surveyType;
    j["switchingType"] = doc.switchingType;
    // Text fields are stored as cp1251 and converted to UTF-8 for JSON strings.
    j["spacing"] = cp1251ToUtf8(doc.spacing);
    j["topoHeader"] = cp1251ToUtf8(doc.topoHeader);
    j["topoSubHeader"] = cp1251ToUtf8(doc.topoSubHeader);
    json windows = json::array();
    for (const IpWindow& w : doc.ipWindows)
        windows.push_back({number(w.width), number(w.centre)});
    j["ipWindows"] = windows;
    json electrodes = json::array();
    for (const elecrec& e : doc.cableSet) {
        json aux = json::array();
        for (double a : e.aux)
            aux.push_back(number(a));
        electrodes.push_back({{"x", number(e.x)},
                              {"xHoriz", number(e.xHoriz)},
                              {"y", number(e.y)},
                              {"elev", number(e.elev)},
                              {"z", number(e.z)},
                              {"zImage", number(e.zImage)},
                              {"ind", number(e.ind)},
                              {"groundRes", number(e.groundRes)},
                              {"onProfile", e.onProfile},
                              {"ext", e.ext},
                              {"aux", aux},
                              {"comment", cp1251ToUtf8(e.comment)}});
    }
    j["electrodes"] = electrodes;
    json profiles = json::array();
    for (const apr& p : doc.profiles)
        profiles.push_back({{"electrodes", p.electrodes},
                            {"x0", number(p.x0)},
                            {"y0", number(p.y0)},
                            {"z0", number(p.z0)},
                            {"x1", number(p.x1)},
                            {"y1", number(p.y1)},
                            {"z1", number(p.z1)},
                            {"startDist", number(p.startDist)},
                            {"length", number(p.length)},
                            {"refX", number(p.refX)}});
    j["profiles"] = profiles;
    json rows = json::array();
    // Each row is a plain array of values in column order; the "columns" entry gives the indices
    // needed to read it.
    for (const MeasurementRow& r : doc.measurements) {
        json row = json::array();
        for (double v : r.v)
            row.push_back(number(v));
        rows.push_back(std::move(row));
    }
    j["rows"] = rows;
    // Where the values a file states sit in each row.
    j["columns"] = {{"voltage", col::Voltage}, {"observedUI", col::ObservedUI},
                    {"error", col::DataError}, {"chargeability", col::Chargeability},
                    {"ipError", col::IpError}, {"measuredCurrent", col::MeasuredCurrent},
                    {"weight", col::Weight},   {"firstIpWindow", col::IpFirst}};
    return j;
}

nlohmann::json infoToJson(const Document& doc)
{
    // Rows are grouped by their family value rounded with lround, so 2.4 becomes "2" and 2.5
    // becomes "3". A row with no value, or a non-finite one, is counted under "none".
    std::map<std::string, int> families;
    for (const MeasurementRow& r : doc.measurements) {
        double f = r[col::Family];
        std::string key = hasValue(f) && std::isfinite(f) ? std::to_string(std::lround(f)) : "none";
        ++families[key];
    }
    // Counts the rows that have a value in column c.
    auto rowsWith = [&](int c) {
        return std::count_if(doc.measurements.begin(), doc.measurements.end(),
                             [c](const MeasurementRow& r) { return hasValue(r[c]); });
    };
    // Counts electrodes whose ext is nonzero as not on the cable.
    const auto nonCable =
        std::count_if(doc.cableSet.begin(), doc.cableSet.end(), [](const elecrec& e) { return e.ext != 0; });
    return {{"surveyType", doc.surveyType},
            {"switchingType", doc.switchingType},
            {"electrodes", doc.cableSet.size()},
            {"nonCableElectrodes", nonCable},
            {"profiles", doc.profiles.size()},
            {"rows", doc.measurements.size()},
            {"ipWindows", doc.ipWindows.size()},
            {"rowsWithChargeability", rowsWith(col::Chargeability)},
            {"rowsWithVoltage", rowsWith(col::Voltage)},
            {"rowsWithCurrent", rowsWith(col::MeasuredCurrent)},
            {"rowsWithError", rowsWith(col::DataError)},
            {"rowsWithIpError", rowsWith(col::IpError)},
            {"families", families}};
}

} // namespace tesk::cli
