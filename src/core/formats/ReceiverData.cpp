// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/ReceiverData.h"

#include "core/model/ChangeStep.h"
#include "core/model/Placement.h"
#include "core/numeric/InputText.h"
#include "core/numeric/Errors.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayFamily.h"
#include "core/protocol/Currents.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>

namespace tesk {

namespace {

std::string msg(MsgId id, Language lang) { return std::string(message(id, lang)); }

// Rounds to the nearest whole number before writing it with no decimals, so 3.6 is written as 4.
std::string whole(double v) { return CompactNumber(std::round(v), 0, false); }

int selectedCount(const Document& doc)
{
    // Only a Selected value of exactly 1 counts.
    return static_cast<int>(std::count_if(doc.measurements.begin(), doc.measurements.end(),
                                          [](const MeasurementRow& r) { return r[col::Selected] == 1; }));
}

int protocolElectrodes(const Document& doc)
{
    // One flag per cable electrode, so an electrode used by many rows is counted once. References
    // outside the cable set are skipped.
    std::vector<char> used(doc.cableSet.size(), 0);
    for (const MeasurementRow& r : doc.measurements)
        for (int c = col::A; c <= col::N; ++c)
            if (const int e = r.electrode(c); e >= 0 && static_cast<size_t>(e) < used.size())
                used[static_cast<size_t>(e)] = 1;
    return static_cast<int>(std::count(used.begin(), used.end(), 1));
}

bool validSet(const ReceiverData& data, int set) { return set >= 0 && set < static_cast<int>(data.sets.size()); }

// The rows a MERY-24 set fills: every row, or only the selected ones.
std::vector<int> rowsTakingPart(const Document& doc, bool remeasurements)
{
    // Rows stay in protocol order, so the k-th row returned is the row that record number k of a
    // set fills.
    std::vector<int> rows;
    for (size_t r = 0; r < doc.measurements.size(); ++r)
        if (!remeasurements || doc.measurements[r][col::Selected] == 1)
            rows.push_back(static_cast<int>(r));
    return rows;
}

// Electrode pairs as the receiver numbers them, each ordered ascending.
using PairKey = std::array<int, 4>;

PairKey orderedKey(int a, int b, int m, int n)
{
    // Ordering each pair means A/B and M/N swapped within their pair give the same key.
    return {std::min(a, b), std::max(a, b), std::min(m, n), std::max(m, n)};
}

// The first protocol row of each electrode key, in one flat array probed
// linearly: a node per row of a hash map cost more in allocation and cache
// misses than the rest of the lookup.
class FirstRowTable {
public:
    explicit FirstRowTable(size_t rows)
    {
        // The table size is the smallest power of two of at least 2 × rows + 1, and never below
        // 16. For example, 100 rows gives 201 and then 256 slots. The table is therefore never
        // full, and the probe loop in indexOf always reaches an empty slot.
        while ((size_t{1} << m_bits) < 2 * rows + 1)
            ++m_bits;
        m_slots.resize(size_t{1} << m_bits);
    }
    // Keeps the row already stored for the key.
    void addFirst(const PairKey& key, int row)
    {
        // A slot is never cleared. A later row with the same key finds the occupied slot and is
        // ignored, so the first row wins.
        Slot& s = m_slots[indexOf(key)];
        if (s.row < 0)
            s = {key, row};
    }
    /// The row stored for key, -1 when none is.
    int find(const PairKey& key) const { return m_slots[indexOf(key)].row; }

private:
    struct Slot {
        PairKey key{};
        // A row of -1 marks an empty slot; that is also the value find returns when the key is
        // missing.
        int row = -1;
    };
    // The slot holding key, or the empty slot where it goes.
    size_t indexOf(const PairKey& key) const
    {
        // Each of the four numbers is mixed in by XOR and a multiply by an odd 64-bit constant.
        // The top m_bits bits of the result pick the first slot to probe.
        std::uint64_t h = 0;
        for (int v : key)
            h = (h ^ static_cast<std::uint32_t>(v)) * 0x9E3779B97F4A7C15u;
        const size_t mask = m_slots.size() - 1;
        // Because the size is a power of two, masking wraps the linear probe back to slot 0.
        for (size_t i = static_cast<size_t>(h >> (64 - m_bits));; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (s.row < 0 || s.key == key)
                return i;
        }
    }
    int m_bits = 4;
    std::vector<Slot> m_slots;
};

// The receiver number of a row's electrode: its `ind`, 255 when absent, -1
// for a reference no receiver number stands for.
int receiverNumber(const Document& doc, int e)
{
    // Only -1 means absent; other negative references and indices past the cable set map to -1.
    if (e == -1)
        return AbsentElectrode;
    if (e < 0 || static_cast<size_t>(e) >= doc.cableSet.size())
        return -1;
    const double ind = doc.cableSet[static_cast<size_t>(e)].ind;
    // The finite and magnitude test keeps lround and the int cast in range. A NaN or a huge ind
    // becomes -1 rather than an arbitrary number.
    return std::isfinite(ind) && std::fabs(ind) < 1e9 ? static_cast<int>(std::lround(ind)) : -1;
}

PairKey rowKey(const Document& doc, const MeasurementRow& r)
{
    // Each pair is ordered after it becomes receiver numbers, so the order in
    // which the row names its electrodes does not matter.
    return orderedKey(receiverNumber(doc, r.electrode(col::A)), receiverNumber(doc, r.electrode(col::B)),
                      receiverNumber(doc, r.electrode(col::M)), receiverNumber(doc, r.electrode(col::N)));
}

// Index of the last table entry within 0.0001 A of the current, 1 when none is.
int currentIndexOf(const Document& doc, double amperes)
{
    // The loop does not stop at a match, so the last match wins. With the table {0.1, 0.5, 0.5}
    // and 0.5 A, the result is 2.
    int index = 1;
    for (size_t i = 0; i < doc.currentsTable.size(); ++i)
        if (std::fabs(doc.currentsTable[i] - amperes) <= 0.0001)
            index = static_cast<int>(i);
    return index;
}

void finishRow(Document& doc, int row, const ErrorCriteria& criteria)
{
    // Placement comes first because the family classification and the error check work on the
    // placed row. Clearing Selected afterwards stops a filled row from taking part as a
    // remeasurement again.
    PlaceMeasurement(doc, row);
    MeasurementRow& m = doc.measurements[static_cast<size_t>(row)];
    m[col::Family] = ClassifyArrayFamily(doc, m);
    GetNewIzmer(doc, row, criteria);
    m[col::Selected] = 0;
}

void fillFromListing(Document& doc, int row, const ReceiverRecord& rec, const MeasurementSetAnswers& answers,
                     const ErrorCriteria& criteria)
{
    MeasurementRow& m = doc.measurements[static_cast<size_t>(row)];
    m[col::Voltage] = rec.voltage;
    // A record without a quality value gives the row a weight of 1.
    m[col::Weight] = hasValue(rec.quality) ? rec.quality : 1.0;
    m[col::Chargeability] = rec.polarization;
    // The values come from the record alone: a record without a voltage leaves
    // no resistivity behind from the protocol.
    m[col::ObservedUI] = m[col::AppRes] = NoValue;
    // The answered current index applies when the user chose to set the current; otherwise the
    // record's logged current is matched in the table.
    m[col::Current] = answers.setCurrent ? answers.currentIndex : currentIndexOf(doc, rec.current);
    finishRow(doc, row, criteria);
}

} // namespace

std::vector<MeasurementSet> groupMeasurementSets(const std::vector<ReceiverRecord>& records, ReceiverFile kind)
{
    // Consecutive records with the same setKey form one set; for files other than MERY-24 the
    // secondKey must also match. first and last are 1-based record positions. For example, keys 5,
    // 5, 7 give the sets {5, 1..2} and {7, 3..3}. A key that returns after a different one starts
    // a new set.
    std::vector<MeasurementSet> sets;
    for (size_t i = 0; i < records.size(); ++i) {
        const ReceiverRecord& r = records[i];
        const bool same = i > 0 && r.setKey == records[i - 1].setKey &&
                          (kind == ReceiverFile::Mery24 || r.secondKey == records[i - 1].secondKey);
        if (same)
            sets.back().last = static_cast<int>(i) + 1;
        else
            sets.push_back({r.setKey, static_cast<int>(i) + 1, static_cast<int>(i) + 1});
    }
    return sets;
}

std::string measurementSetEntry(const MeasurementSet& set, ReceiverFile kind, Language lang)
{
    // MERY-24 keys are shown with one decimal, other keys rounded to whole numbers.
    const std::string key = kind == ReceiverFile::Mery24 ? CompactNumber(set.key, 1, true) : whole(set.key);
    return msg(MsgId::MeasurementSetLine, lang) + key + msg(MsgId::MeasurementSetRange, lang) +
           std::to_string(set.first) + "-" + std::to_string(set.last) + " " + std::to_string(set.count());
}

MeasurementSetWindow measurementSetWindow(const Document& protocol, const ReceiverData& data,
                                          const std::string& fileName, Language lang)
{
    MeasurementSetWindow w;
    w.caption = msg(MsgId::MeasurementSetCaption, lang) + fileName;
    const std::string rows = std::to_string(protocol.measurements.size());
    w.info[1] = msg(MsgId::MeasurementSetRepeats, lang) + std::to_string(selectedCount(protocol));
    // Listings fill info slots 0, 1 and 3; the other kind fills slots 0, 1 and 2.
    if (data.kind == ReceiverFile::VyrListing) {
        w.info[0] = msg(MsgId::MeasurementSetProtocolRows, lang) + rows;
        w.info[3] = msg(MsgId::MeasurementSetElectrodes, lang) + std::to_string(protocolElectrodes(protocol)) + "/" +
                    std::to_string(data.fileElectrodes);
        // Pole data need the current the receiver did not log for the remote electrode.
        w.setCurrent = data.poleData;
        w.startPositionVisible = false;
    } else {
        w.info[0] = msg(MsgId::MeasurementSetRowCount, lang) + rows;
        w.info[2] = msg(MsgId::MeasurementSetRepeats, lang) + std::to_string(data.repeats);
        w.remeasurementsVisible = true;
    }
    for (const MeasurementSet& s : data.sets)
        w.sets.push_back(measurementSetEntry(s, data.kind, lang));
    w.currents = measurementSetCurrentChoices(protocol);
    w.currentIndex = measurementSetCurrentPreset(protocol);
    return w;
}

MeasurementSetAnswers MeasurementSetAnswers::defaults(const MeasurementSetWindow& window)
{
    MeasurementSetAnswers a;
    a.set = window.selectedSet;
    a.setCurrent = window.setCurrent;
    a.currentIndex = window.currentIndex;
    return a;
}

std::string_view countQuestion(Language lang) { return message(MsgId::MeasurementSetCountQuestion, lang); }

bool countQuestionNeeded(const Document& protocol, const ReceiverData& data, const MeasurementSetAnswers& answers)
{
    // An invalid set asks nothing. Otherwise the question is needed when the set's record count
    // differs from the rows that will take part: all rows for listings, and only selected rows for
    // MERY-24 with remeasurements.
    if (!validSet(data, answers.set))
        return false;
    const int count = data.sets[static_cast<size_t>(answers.set)].count();
    const bool mery = data.kind == ReceiverFile::Mery24;
    return count != static_cast<int>(rowsTakingPart(protocol, mery && answers.remeasurements).size());
}

ReceiverMerge mergeReceiverData(Document& protocol, const ReceiverData& data, const MeasurementSetAnswers& answers,
                                const ErrorCriteria& criteria)
{
    ReceiverMerge result;
    // An invalid set or an empty protocol returns an all-zero result, and nothing is changed.
    if (!validSet(data, answers.set) || protocol.measurements.empty())
        return result;
    const MeasurementSet& set = data.sets[static_cast<size_t>(answers.set)];
    // A count mismatch stops before any row is touched unless the answers say to continue.
    if (countQuestionNeeded(protocol, data, answers) && !answers.continueOnMismatch) {
        result.stopped = true;
        return result;
    }
    if (data.kind == ReceiverFile::VyrListing) {
        // Every record of the set is counted, matched or not.
        result.records = set.count();
        // First row of each electrode key: a hash instead of a scan per record.
        FirstRowTable firstRow(protocol.measurements.size());
        for (size_t r = 0; r < protocol.measurements.size(); ++r)
            firstRow.addFirst(rowKey(protocol, protocol.measurements[r]), static_cast<int>(r));
        for (int i = set.first; i <= set.last; ++i) {
            const ReceiverRecord& rec = data.records[static_cast<size_t>(i - 1)];
            const auto& e = rec.electrodes;
            // A record's electrodes are already receiver numbers, so they are keyed just as the
            // protocol rows were through their ind. Records with no matching row are skipped.
            // Several records with one key overwrite the same row, and the last one stays.
            const int row = firstRow.find(orderedKey(e[0], e[1], e[2], e[3]));
            if (row < 0)
                continue;
            fillFromListing(protocol, row, rec, answers, criteria);
            ++result.rowsFilled;
        }
    } else {
        const std::vector<int> rows = rowsTakingPart(protocol, answers.remeasurements);
        for (const ReceiverRecord& rec : data.records) {
            if (rec.setKey != set.key)
                continue;
            // Here every record carrying the set's key is counted, wherever it stands in the file.
            ++result.records;
            const double k = rec.secondKey;
            // secondKey is the 1-based position among the rows taking part; for example, 3 fills
            // rows[2]. Values outside 1..rows are skipped.
            if (!(k >= 1 && k <= static_cast<double>(rows.size())))
                continue;
            const int row = rows[static_cast<size_t>(k) - 1];
            MeasurementRow& m = protocol.measurements[static_cast<size_t>(row)];
            // Without an answered current, the row gets the protocol's default current index.
            m[col::Current] = answers.setCurrent ? answers.currentIndex : protocol.defaultCurrentIndex;
            m[col::Voltage] = rec.voltage;
            m[col::ObservedUI] = m[col::AppRes] = NoValue;
            m[col::Weight] = rec.quality;
            finishRow(protocol, row, criteria);
            ++result.rowsFilled;
        }
    }
    return result;
}

Document newDataSetFromListing(const ReceiverData& data, const MeasurementSetAnswers& answers,
                               const ColumnTextContext& context, const std::string& path)
{
    // The set index is 0-based here but reported 1-based in the error.
    if (!validSet(data, answers.set))
        throw FormatError(path, "the listing has no measurement set " + std::to_string(answers.set + 1));
    const MeasurementSet& set = data.sets[static_cast<size_t>(answers.set)];
    const double spacing = ParseNumber(context.spacing);
    if (!hasValue(spacing) || !(spacing > 0))
        throw FormatError(path, "the electrode spacing " + quoteInput(context.spacing) + " is not a positive number");
    // The column text a temporary protocol is read from; res holds the record's position.
    std::string text = "c1 c2 p1 p2 res\r\n";
    // Each record becomes one line of electrode positions. Electrode number × spacing gives the
    // position, an absent electrode becomes "*", and the 0-based record index goes in the res
    // column. With spacing 2, electrodes 1 3 5 7 and record 4, the line holds 2, 6, 10, 14 and 3.
    for (int i = set.first; i <= set.last; ++i) {
        for (int e : data.records[static_cast<size_t>(i - 1)].electrodes)
            text += (e == AbsentElectrode ? std::string("*") : ExactNumber(e * spacing, 1, true)) + " ";
        text += std::to_string(i - 1) + "\r\n";
    }
    Document doc = parseColumnText(text, context, true);
    for (size_t r = 0; r < doc.measurements.size(); ++r) {
        // The res column arrives as ObservedUI. The record is looked up from each parsed row's
        // value rather than from the row order, and rows whose value names no record stay
        // unfilled.
        const double position = doc.measurements[r][col::ObservedUI];
        if (!(position >= 0 && position < static_cast<double>(data.records.size())))
            continue;
        fillFromListing(doc, static_cast<int>(r), data.records[static_cast<size_t>(position)], answers, context.criteria);
    }
    return doc;
}

MeasurementSetAnswers measurementSetAnswers(const std::map<std::string, std::string>& answers,
                                            const MeasurementSetWindow& window, const std::string& path)
{
    // Answers start from the window's defaults, and each key present overrides one of them.
    MeasurementSetAnswers a = MeasurementSetAnswers::defaults(window);
    auto flag = [&](const char* key, bool& out) {
        if (const auto it = answers.find(key); it != answers.end()) {
            if (it->second != "0" && it->second != "1")
                throw FormatError(path, std::string("the answer \"") + key + "\" must be 0 or 1, not " + quoteInput(it->second));
            out = it->second == "1";
        }
    };
    auto index = [&](const char* key, int base, int size, int& out) {
        if (const auto it = answers.find(key); it != answers.end()) {
            double v = 0;
            // Parse failures, fractions and values outside base..size + base - 1 are rejected.
            // "set" is 1-based (with 3 sets, 1 to 3 are accepted and "2" stores 1), while
            // "current" is 0-based.
            if (!TryParseNumber(it->second, v) || v != std::floor(v) || v < base || v >= size + base)
                throw FormatError(path, std::string("the answer \"") + key + "\" must be a whole number from " +
                                            std::to_string(base) + " to " + std::to_string(size + base - 1) +
                                            ", not " + quoteInput(it->second));
            out = static_cast<int>(v) - base;
        }
    };
    index("set", 1, static_cast<int>(window.sets.size()), a.set);
    flag("set-current", a.setCurrent);
    index("current", 0, static_cast<int>(window.currents.size()), a.currentIndex);
    flag("remeasurements", a.remeasurements);
    if (const auto it = answers.find("continue"); it != answers.end())
        a.continueOnMismatch = it->second != "no";
    return a;
}

} // namespace tesk
