// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/SibgeofData.h"

#include "core/formats/FormatRegistry.h"

#include "core/model/Classification.h"
#include "core/model/Placement.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/Errors.h"
#include "core/numeric/NoValue.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayFamily.h"

#include <cmath>

namespace tesk {

bool looksLikeSibgeofData(std::string_view head)
{
    TextLines lines(head);
    // Only the first line is tested, and the upper-casing makes the match case-insensitive.
    return upper1251(lines.next()).find("SIBGEOF") != std::string::npos;
}

int ReadSibgeofData(Document& protocol, std::string_view text, const ErrorCriteria& criteria, const std::string& path)
{
    if (!looksLikeSibgeofData(text))
        throw FormatError(path, 1, "the first line does not name SIBGEOF");
    if (protocol.measurements.empty())
        throw FormatError(path, "SIBGEOF data go into a loaded protocol, and none is loaded");
    TextLines lines(text);
    // The four skipped lines include the first line, which was already checked.
    for (int k = 0; k < 4 && !lines.atEnd(); ++k)
        lines.next();
    const double rows = static_cast<double>(protocol.measurements.size());
    int filled = 0;
    std::vector<std::string_view> f;
    while (!lines.atEnd()) {
        f.clear();
        ForEachWord(lines.next(), [&f](std::string_view w) { f.push_back(w); });
        // Lines with fewer than 12 words are passed over.
        if (f.size() < 12)
            continue;
        // The eleventh word is a 1-based row number. Non-integer or out-of-range numbers skip the
        // line; a number given twice overwrites the earlier line's values. For example, 3 fills
        // measurements[2].
        const double number = ParseNumber(f[10]);
        if (isNoValue(number) || number != std::floor(number) || number < 1 || number > rows)
            continue;
        const int r = static_cast<int>(number) - 1;
        MeasurementRow& m = protocol.measurements[static_cast<size_t>(r)];
        m[col::Current] = protocol.defaultCurrentIndex;
        // Volts are scaled by 1000, so 0.25 is stored as 250.
        if (const double volts = ParseNumber(f[5]); hasValue(volts))
            m[col::Voltage] = volts * 1000;
        // A zero or unreadable value leaves the row's chargeability as it was; 4 becomes -10.
        if (const double eta = ParseNumber(f[8]); hasValue(eta) && eta != 0)
            m[col::Chargeability] = eta * -2.5;
        // The observed U/I is cleared and the weight reset before placement. Placement comes first
        // because family classification and GetNewIzmer read the placed row.
        m[col::ObservedUI] = NoValue;
        m[col::Weight] = 1;
        PlaceMeasurement(protocol, r);
        m[col::Family] = ClassifyArrayFamily(protocol, m);
        GetNewIzmer(protocol, r, criteria);
        m[col::Selected] = 0;
        ++filled;
    }
    // Classification runs once, after every line is read.
    classifyMeasurements(protocol);
    return filled;
}

Format sibgeofFormat()
{
    Format f;
    f.name = "medusa";
    f.longName = "Medusa data";
    f.extensions = {".txt"};
    f.identify = looksLikeSibgeofData;
    f.read = [](std::string_view bytes, const ReadContext& context) -> ReadResult {
        // ReadSibgeofData throws on an empty document, so its message reports a bad first line
        // before the missing protocol.
        Document none;
        ReadSibgeofData(none, bytes, context.live.criteria, context.path); // says what is missing
        throw FormatError(context.path, "SIBGEOF data go into a loaded protocol, and none is loaded");
    };
    f.merge = [](Document& protocol, std::string_view bytes, const ReadContext& context) {
        MergeResult m;
        // Each filled line counts as one record, so a row filled twice counts twice.
        m.rowsFilled = ReadSibgeofData(protocol, bytes, context.live.criteria, context.path);
        m.records = m.rowsFilled;
        return m;
    };
    return f;
}

} // namespace tesk
