// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/exports/Res2dInvExport.h"

#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <filesystem>

namespace tesk {

// Only rows with an observed U/I are written, and the count in the header is the number of those
// rows.
std::string res2dInvExport(const Document& doc)
{
    const auto& rows = doc.measurements;
    const auto measured = [](const MeasurementRow& r) { return hasValue(r[col::ObservedUI]); };
    const bool ip = std::any_of(rows.begin(), rows.end(),
                                [](const MeasurementRow& r) { return hasValue(r[col::Chargeability]); });
    auto compact = [](double v) { return CompactNumber(v, 2, true); };

    // The resistance flag 1 follows its label line, and the measured-row count is computed with
    // the same test the loop uses to skip rows.
    std::string out = "Imported from TeskProtocol\r\n" + doc.spacing + "\r\n11\r\n15\r\n"
                      "Type of measurement (0=app. resistivity,1=resistance)\r\n1\r\n" +
                      std::to_string(std::count_if(rows.begin(), rows.end(), measured)) + "\r\n1\r\n";
    // With any chargeability the header declares it in mV/V; without any, a single 0 line.
    out += ip ? "1\r\nChargeability\r\nmV/V\r\n0.0,1.0\r\n" : "0\r\n";

    for (const MeasurementRow& r : rows) {
        if (!measured(r))
            continue;
        std::string electrodes;
        // n counts only electrodes found in the cable set. A row with a missing electrode is
        // written with fewer pairs; for example, a pole-dipole row starts with 3.
        int n = 0;
        for (int c : {col::A, col::B, col::M, col::N}) {
            int e = r.electrode(c);
            if (e < 0 || static_cast<size_t>(e) >= doc.cableSet.size())
                continue;
            const elecrec& el = doc.cableSet[static_cast<size_t>(e)];
            electrodes += " " + compact(el.x) + " " + compact(el.elev) + " ";
            ++n;
        }
        out += std::to_string(n) + electrodes + " " + compact(r[col::ObservedUI]);
        // The stored chargeability is multiplied by 10. A row without one gets no value even when
        // other rows have one.
        if (ip && hasValue(r[col::Chargeability]))
            out += " " + compact(10 * r[col::Chargeability]);
        out += "\r\n";
    }
    for (int k = 0; k < 5; ++k)
        out += "0\r\n";
    return out;
}

std::string exportRes2dInv(const Document& doc, const std::string& path)
{
    std::filesystem::path p(path);
    // For example, "survey.txt" becomes "survey.dat".
    p.replace_extension(".dat");
    writeFileAtomically(p.string(), res2dInvExport(doc));
    return p.string();
}

} // namespace tesk
