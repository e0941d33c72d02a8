// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/BertData.h"

#include "core/cableset/CableSet.h"
#include "core/cableset/Profiles.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/NumberText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace tesk {

namespace {

// A line without its "#" comment.
std::string_view beforeComment(std::string_view line)
{
    // Everything before the first "#": "12 # count" gives "12 ".
    const size_t hash = line.find('#');
    return hash == std::string_view::npos ? line : line.substr(0, hash);
}

bool blank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool commentOnly(std::string_view line)
{
    // Only a line whose first non-blank character is "#" counts; a blank line is not a comment.
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '#';
}

// Lower-case names of a "#" column line.
std::vector<std::string> columnNames(std::string_view line)
{
    // "#" becomes a blank, so "#a b" and "# a b" give the same names.
    std::string s = lower1251(line);
    std::replace(s.begin(), s.end(), '#', ' ');
    return SplitWords(s);
}

// This returns the first matching name, or -1 when the name is absent.
int indexOf(const std::vector<std::string>& names, std::string_view name)
{
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k] == name)
            return static_cast<int>(k);
    return -1;
}

// Reader wraps the line source and counts the lines it consumes, so every fail() reports the line
// just read.
class Reader {
public:
    Reader(std::string_view text, std::string path) : m_in(text), m_path(std::move(path)) {}

    int line() const { return m_line; }
    bool atEnd() const { return m_in.atEnd(); }
    size_t remainingBytes() const { return m_in.remainingBytes(); }
    [[noreturn]] void fail(const std::string& reason) const { throw FormatError(m_path, m_line, reason); }

    std::string_view next()
    {
        // The count goes up before the read, so m_line is the 1-based number of the line just
        // returned.
        ++m_line;
        return m_in.next();
    }
    // The next line that is neither blank nor a comment; empty at the end.
    std::string_view nextContent()
    {
        while (!m_in.atEnd()) {
            std::string_view l = next();
            if (!blank(l) && !commentOnly(l))
                return l;
        }
        // A content line is never empty, so an empty result always means the file has ended.
        return {};
    }
    // A count line: a whole number, optionally followed by a comment.
    size_t count(const char* block)
    {
        std::string_view l = nextContent();
        if (l.empty())
            fail(std::string("the file ends before the ") + block + " count");
        double v[2];
        const size_t n = SplitNumbersInto(beforeComment(l), v, 2);
        // A negative count gets its own message. The next test rejects NaN (through !(v >= 0)),
        // fractions, counts above 1e9, and lines holding more than one number.
        if (n == 1 && v[0] < 0)
            fail(std::string("the ") + block + " count " + CompactNumber(v[0], 0, true) + " is negative");
        if (n != 1 || !(v[0] >= 0) || v[0] != std::floor(v[0]) || v[0] > 1e9)
            fail(std::string("the ") + block + " count is not a whole number");
        // A line takes at least two bytes: a larger count cannot be in the file.
        if (v[0] > static_cast<double>(m_in.remainingBytes()) / 2 + 1)
            fail(std::string("the ") + block + " count " + CompactNumber(v[0], 0, false) +
                 " is more than the file holds");
        return static_cast<size_t>(v[0]);
    }
    // The "#" line naming columns, the first one that names `key`; nullopt when
    // a content line comes first (it is left unread).
    std::optional<std::vector<std::string>> columnLine(std::string_view key)
    {
        while (!m_in.atEnd()) {
            TextLines ahead = m_in;
            std::string_view l = ahead.next();
            if (!blank(l) && !commentOnly(l))
                return std::nullopt;
            next();
            if (commentOnly(l)) {
                std::vector<std::string> names = columnNames(l);
                if (indexOf(names, key) >= 0)
                    return names;
            }
        }
        return std::nullopt;
    }
    // The numbers of the next content line, at least `needed` of them.
    size_t numbers(double* out, size_t capacity, size_t needed, const char* what)
    {
        std::string_view l = nextContent();
        if (l.empty())
            fail(std::string("the file ends before the last ") + what);
        // At most `capacity` numbers are stored, so columns past kMaxColumns are never read.
        const size_t n = SplitNumbersInto(beforeComment(l), out, capacity);
        if (n < needed)
            fail("a " + std::string(what) + " line holds " + std::to_string(n) + " numbers, " + std::to_string(needed) +
                 " needed");
        return n;
    }

private:
    TextLines m_in;
    std::string m_path;
    int m_line = 0;
};

struct Sensor {
    double x, y, z;
};

// Columns at index 32 or above cannot be stored, so data columns there are refused below.
constexpr size_t kMaxColumns = 32;

} // namespace

// A BERT file starts with a content line that holds a single whole non-negative number, as "12 #
// Number of electrodes". Its next non-blank line must be a comment naming x.
bool looksLikeBertData(std::string_view head)
{
    TextLines in(head);
    std::string_view l;
    do {
        if (in.atEnd())
            return false;
        l = in.next();
    } while (blank(l) || commentOnly(l));
    double v[2];
    if (SplitNumbersInto(beforeComment(l), v, 2) != 1 || v[0] != std::floor(v[0]) || v[0] < 0)
        return false;
    // The number stands alone before any comment.
    if (SplitWords(beforeComment(l)).size() != 1)
        return false;
    while (!in.atEnd()) {
        l = in.next();
        if (blank(l))
            continue;
        return commentOnly(l) && indexOf(columnNames(l), "x") >= 0;
    }
    return false;
}

ReadResult readBertData(std::string_view text, const ReadContext& context)
{
    Reader in(text, context.path);
    ReadResult result;

    // Sensors: named columns, or x z / x y z by the numbers of the first line.
    const size_t sensorCount = in.count("sensor");
    std::optional<std::vector<std::string>> names = in.columnLine("x");
    // Without a column line the sensors are read as x z; y is absent until the first sensor line
    // shows otherwise.
    int xAt = 0, yAt = -1, zAt = 1;
    if (names) {
        xAt = indexOf(*names, "x"), yAt = indexOf(*names, "y"), zAt = indexOf(*names, "z");
    }
    std::vector<Sensor> sensors;
    sensors.reserve(sensorCount);
    // A named layout needs every column up to the highest one named: "# x y z" needs 3 numbers on
    // each line.
    const size_t sensorNeeded = static_cast<size_t>(std::max({xAt, yAt, zAt})) + 1;
    for (size_t s = 0; s < sensorCount; ++s) {
        double v[kMaxColumns];
        const size_t n = in.numbers(v, kMaxColumns, names ? sensorNeeded : 1, "sensor");
        // Only the first sensor line decides: three or more numbers on it make all sensors x y z.
        if (!names && s == 0 && n >= 3)
            yAt = 1, zAt = 2;
        // A column that is absent, or beyond the numbers on the line, gives 0.
        auto at = [&](int k) { return k >= 0 && static_cast<size_t>(k) < n ? v[k] : 0.0; };
        sensors.push_back({at(xAt), at(yAt), at(zAt)});
    }

    // Data: the named columns.
    const size_t dataCount = in.count("data");
    names = in.columnLine("a");
    if (!names)
        in.fail("no \"# a b m n ...\" line naming the data columns");
    const std::vector<std::string>& cols = *names;
    const int electrodeAt[4] = {indexOf(cols, "a"), indexOf(cols, "b"), indexOf(cols, "m"), indexOf(cols, "n")};
    for (int k = 0; k < 4; ++k)
        if (electrodeAt[k] < 0)
            in.fail(std::string("the data columns name no \"") + "abmn"[k] + "\"");
    const int rAt = indexOf(cols, "r"), rhoaAt = indexOf(cols, "rhoa"), uAt = indexOf(cols, "u"),
              iAt = indexOf(cols, "i"), kAt = indexOf(cols, "k"), errAt = indexOf(cols, "err"),
              uErrAt = indexOf(cols, "uerr"), ipAt = indexOf(cols, "ip"), ipErrAt = indexOf(cols, "iperr");
    // Every data line must hold numbers up to the highest column used, so value(c) never reads
    // past what was parsed.
    int needed = 0;
    for (int c : {electrodeAt[0], electrodeAt[1], electrodeAt[2], electrodeAt[3], rAt, rhoaAt, uAt, iAt, kAt, errAt,
                  uErrAt, ipAt, ipErrAt})
        if (c >= static_cast<int>(kMaxColumns))
            in.fail("a data column beyond the " + std::to_string(kMaxColumns) + "th is not read");
        else
            needed = std::max(needed, c + 1);

    // A single sensor off y = 0 makes the document a Land 3D one.
    const bool is3D = std::any_of(sensors.begin(), sensors.end(), [](const Sensor& s) { return s.y != 0; });
    // Sensor numbers are the electrodes' numbers: two sensors at one place stay two.
    RawColumnText raw(mapColumnHeader(
        "c1x c1y c2x c2y p1x p1y p2x p2y res ro_a weight eta current err% iperr% voltage c1n c2n p1n p2n"));
    RawRows& rows = raw.rows;
    rows.reserve(dataCount);
    constexpr int kX[4] = {rawcol::C1x, rawcol::C2x, rawcol::P1x, rawcol::P2x};
    for (size_t d = 0; d < dataCount; ++d) {
        double v[kMaxColumns];
        const size_t n = in.numbers(v, kMaxColumns, static_cast<size_t>(needed), "data");
        (void)n;
        rows.addRow();
        for (int k = 0; k < 4; ++k) {
            const double s = v[electrodeAt[k]];
            // A sensor number must be a whole number from 0 to the sensor count. 0 marks an absent
            // electrode, and NaN fails this test.
            if (!(s >= 0 && s <= static_cast<double>(sensors.size()) && s == std::floor(s)))
                in.fail("sensor number " + CompactNumber(s, 0, true) + " is not one of the " +
                        std::to_string(sensors.size()) + " sensors");
            if (s == 0)
                continue; // an absent electrode
            const Sensor& p = sensors[static_cast<size_t>(s) - 1];
            rows.set(kX[k], p.x);
            rows.set(kX[k] + 1, p.y);
            // The sensor number is kept as the takeout, so two sensors at one place stay two
            // electrodes.
            rows.set(rawcol::takeout(k), s);
        }
        rows.completeCoordinates();
        auto value = [&](int c) { return c >= 0 ? v[c] : NoValue; };
        const double r = value(rAt), u = value(uAt), i = value(iAt), rhoa = value(rhoaAt), k = value(kAt);
        // The resistance is r when given, else u/i, else rhoa/k. For example u = 0.5 and i = 0.1
        // give 5.
        double ui = r;
        if (isNoValue(ui) && hasValue(u) && hasValue(i) && i != 0)
            ui = u / i;
        if (isNoValue(ui) && hasValue(rhoa) && hasValue(k) && k != 0)
            ui = rhoa / k;
        rows.set(rawcol::Res, ui);
        rows.set(rawcol::RoA, rhoa);
        // A and V become mA and mV: i = 0.02 gives 20.
        if (hasValue(i))
            rows.set(rawcol::Current, i * 1000);
        if (hasValue(u))
            rows.set(rawcol::Voltage, u * 1000);
        // err is relative (a fraction); Uerr, the voltage's, is taken in percent.
        double err = value(errAt);
        if (hasValue(err))
            err *= 100;
        else
            err = value(uErrAt);
        if (hasValue(err)) {
            rows.set(rawcol::Weight, std::max(0.0, 1 - std::fabs(err) / 100));
            rows.set(rawcol::Error, err);
        }
        // ip and iperr are divided by 10 here; the export multiplies them back by 10.
        if (const double ip = value(ipAt); hasValue(ip))
            rows.set(rawcol::Eta, ip / 10);
        if (const double ipErr = value(ipErrAt); hasValue(ipErr))
            rows.set(rawcol::IpError, ipErr / 10);
    }

    // Only copies (the sensors and the raw rows) are used after this, so the text may be released.
    if (context.releaseText)
        context.releaseText();
    // The phases of column text, with each electrode's elevation its sensor's z.
    Document doc = documentWithKeptSettings(context.live);
    doc.surveyType = is3D ? SurveyType::Land3D : SurveyType::Land2D;
    const RawElectrodes electrodes = electrodesFromRawRows(rows);
    cableSetFromElectrodes(doc, electrodes, false);
    // Each cable electrode takes the z of the sensor whose number electrodes.numbers holds at the
    // same index.
    for (size_t e = 0; e < doc.cableSet.size(); ++e)
        doc.cableSet[e].elev = sensors[static_cast<size_t>(electrodes.numbers[e]) - 1].z;
    numberElectrodes(doc, raw, electrodes, false);
    rowsAndProfiles(doc, raw, electrodes);
    finishColumnTextRows(doc, context.live.criteria);
    result.document = std::move(doc);
    result.rowsFinished = true;
    return result;
}

namespace {

// The value v whose forward(v) gives back target exactly, near guess, when there is one.
template <typename F> double exactPreimage(double guess, double target, F forward)
{
    for (double c : {guess, std::nextafter(guess, HUGE_VAL), std::nextafter(guess, -HUGE_VAL)})
        if (forward(c) == target)
            return c;
    return guess;
}

} // namespace

std::string bertDataExport(const Document& doc)
{
    const bool is3D = isSurvey3D(doc.surveyType);
    std::string out = std::to_string(doc.cableSet.size()) + " # Number of electrodes\r\n";
    out += is3D ? "# x y z\r\n" : "# x z\r\n";
    auto number = [](double v) { return ExactNumber(v, 2, true); };
    // Horizontal positions, as BERT gives them, of a cable over the relief; other layouts' x as they stand.
    const bool line = doc.surveyType == SurveyType::Land2D;
    // Only a Land 2D document uses the positions computed over the relief; any other layout writes
    // xHoriz as it stands.
    const std::vector<double> horizontal = line ? horizontalPositionsForExport(doc.cableSet) : std::vector<double>{};
    // A sensor's number is its place in the list: electrodes numbered 1 ... N go
    // to the places of their numbers, which so survive; others in cable order.
    const size_t count = doc.cableSet.size();
    std::vector<size_t> sensorOf(count), electrodeAt(count);
    bool byNumber = true;
    std::vector<bool> taken(count, false);
    // Numbering by ind needs every ind to be a whole number from 1 to count with no repeats. The
    // first failure sends all electrodes to cable order. Inds 3, 1, 2 go to places 2, 0, 1; inds
    // 1, 1 fall back to cable order.
    for (size_t k = 0; k < count && byNumber; ++k) {
        const double n = doc.cableSet[k].ind;
        byNumber =
            n >= 1 && n <= static_cast<double>(count) && n == std::floor(n) && !taken[static_cast<size_t>(n) - 1];
        if (byNumber)
            taken[static_cast<size_t>(n) - 1] = true, sensorOf[k] = static_cast<size_t>(n) - 1;
    }
    for (size_t k = 0; k < count; ++k) {
        if (!byNumber)
            sensorOf[k] = k;
        // electrodeAt is the inverse of sensorOf, so the sensor lines can be written place by
        // place.
        electrodeAt[sensorOf[k]] = k;
    }
    for (size_t place = 0; place < count; ++place) {
        const size_t k = electrodeAt[place];
        const elecrec& e = doc.cableSet[k];
        out += number(line ? horizontal[k] : e.xHoriz);
        if (is3D)
            out += '\t' + number(e.y);
        out += '\t' + number(e.elev - e.z) + "\r\n";
    }
    const auto& rows = doc.measurements;
    auto any = [&](int c) {
        return std::any_of(rows.begin(), rows.end(), [&](const MeasurementRow& r) { return hasValue(r[c]); });
    };
    // The data columns appear only when some row has an observed U/I. Each optional column then
    // appears only when some row has a value for it.
    const bool measured = any(col::ObservedUI);
    const bool ip = measured && any(col::Chargeability), err = measured && (any(col::Weight) || any(col::DataError)),
               ipErr = ip && any(col::IpError), current = measured && any(col::MeasuredCurrent);
    std::string header = "# a b m n";
    if (measured)
        header += " r";
    if (ip)
        header += " ip";
    if (err)
        header += " err";
    if (ipErr)
        header += " iperr";
    if (current)
        header += " i u";
    size_t written = 0;
    std::string lines;
    lines.reserve(rows.size() * 40);
    for (const MeasurementRow& r : rows) {
        // With measured data, a row without U/I is skipped and not counted, which is why the data
        // count is written only after the rows.
        if (measured && isNoValue(r[col::ObservedUI]))
            continue;
        ++written;
        for (int c : {col::A, col::B, col::M, col::N}) {
            const int e = r.electrode(c);
            // An electrode that is absent or not on the cable is written as sensor 0, the absent
            // number the reader accepts.
            lines +=
                std::to_string(e >= 0 && static_cast<size_t>(e) < count ? sensorOf[static_cast<size_t>(e)] + 1 : 0);
            lines += '\t';
        }
        if (measured)
            lines += number(r[col::ObservedUI]) + '\t';
        if (ip) {
            const double p = r[col::Chargeability];
            // p × 10 is adjusted so the reader's division by 10 gives back p exactly. An absent
            // value is written as 0.
            lines += (hasValue(p) ? number(exactPreimage(p * 10, p, [](double v) { return v / 10; })) : "0") + '\t';
        }
        if (err) {
            // The stated error as the relative error it was read from, else the weight's.
            const double e = r[col::DataError], w = r[col::Weight];
            // The reader derives the weight as max(0, 1 - err) with err a fraction, so a weight of
            // 0.97 is written as err 0.03.
            if (hasValue(e))
                lines += number(exactPreimage(e / 100, e, [](double v) { return v * 100; }));
            else
                lines +=
                    hasValue(w) ? number(exactPreimage(1 - w, w, [](double v) { return std::max(0.0, 1 - v); })) : "0";
            lines += '\t';
        }
        if (ipErr) {
            const double e = r[col::IpError];
            lines += (hasValue(e) ? number(exactPreimage(e * 10, e, [](double v) { return v / 10; })) : "0") + '\t';
        }
        if (current) {
            // mA become A. The voltage comes from mV when present; otherwise it is ui × i, chosen
            // so u/i gives back ui. With no current and no voltage, u is written as 0.
            const double mA = r[col::MeasuredCurrent];
            const double i = hasValue(mA) ? exactPreimage(mA / 1000, mA, [](double v) { return v * 1000; }) : 0.0;
            const double ui = r[col::ObservedUI], mV = r[col::Voltage];
            double u = 0.0;
            if (hasValue(mV))
                u = exactPreimage(mV / 1000, mV, [](double v) { return v * 1000; });
            else if (i != 0)
                u = exactPreimage(ui * i, ui, [&](double v) { return v / i; });
            lines += number(i) + '\t' + number(u) + '\t';
        }
        // Every field ends in a tab, so the last tab becomes "\r" to end the line with CR LF.
        lines.back() = '\r';
        lines += '\n';
    }
    // A final count line of 0 follows the data block.
    out += std::to_string(written) + " # Number of data\r\n" + header + "\r\n" + lines + "0\r\n";
    return out;
}

Format bertDataFormat()
{
    Format f;
    f.name = "bert";
    f.longName = "BERT data";
    f.extensions = {".ohm", ".data"};
    f.dialogNameRu = "Данные BERT";
    // Files of the unified data format often end in ".dat", which Res2dInv claims.
    f.openExtensions = {".ohm", ".data", ".dat"};
    f.identify = looksLikeBertData;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        std::string storage;
        return readBertData(fileTextView(bytes, storage), context);
    };
    // A chosen .ohm or .data path is kept; any other extension is replaced, so "survey.txt"
    // becomes "survey.ohm".
    f.targetPath = [](const Document&, const std::string& chosen) {
        const std::string ext = extensionOf(chosen);
        return ext == ".ohm" || ext == ".data" ? chosen
                                               : std::filesystem::path(chosen).replace_extension(".ohm").string();
    };
    // The write options are not used by this writer.
    f.write = [](const Document& doc, const WriteOptions&, std::string_view) { return bertDataExport(doc); };
    return f;
}

} // namespace tesk
