// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/ProjectFile.h"

#include "core/formats/FormatRegistry.h"
#include "core/model/SwitchingTypes.h"
#include "core/model/Placement.h"
#include "core/model/Classification.h"
#include "core/protocol/ArrayFamily.h"
#include "core/model/Geometry.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/InputText.h"
#include "core/numeric/NumberText.h"
#include "core/numeric/Statistics.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_map>

namespace tesk {

std::string escapeHeader(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == ' ')
            out += '@';
        else if (c == '&' || c == '@')
            out += '&', out += c;
        else
            out += c;
    }
    return out;
}

std::string unescapeHeader(std::string_view word)
{
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c == '&' && i + 1 < word.size() && (word[i + 1] == '&' || word[i + 1] == '@'))
            out += word[++i];
        else if (c == '&' || c == '@')
            out += ' ';
        else
            out += c;
    }
    return out;
}

namespace {

bool isMeasuredColumn(int c)
{
    switch (c) {
    case col::Voltage:
    case col::ObservedUI:
    case col::Chargeability:
    case col::SP:
    case col::SecondUI:
    case col::SecondChargeability:
    case col::MeasuredCurrent:
    case col::Weight:
    case col::DataError:
    case col::IpError:
        return true;
    default:
        return c >= col::IpFirst && c < col::IpFirst + col::IpWindowCount;
    }
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The values of a row line, column by column; columns beyond the line keep NoValue.
void readRowLine(std::string_view line, MeasurementRow& r)
{
    const char* p = line.data();
    const char* const end = p + line.size();
    for (int c = 0; c < col::Count; ++c) {
        while (p != end && isBlank(*p))
            ++p;
        if (p == end)
            break;
        const char* word = p;
        while (p != end && !isBlank(*p))
            ++p;
        // "*", an absent value, is most words of a protocol's rows.
        r[c] = p - word == 1 && *word == '*' ? NoValue : ParseNumber(std::string_view(word, static_cast<size_t>(p - word)));
    }
}

} // namespace

std::string projectText(const Document& doc)
{
    const std::string eol = "\r\n";
    std::string s;
    if (!doc.ipWindows.empty()) {
        s += "tconf ";
        for (const IpWindow& w : doc.ipWindows)
            s += ExactScientificNumber(w.width) + " " + ExactScientificNumber(w.centre) + " ";
        s += eol;
    }
    s += std::to_string(indexOf(doc.switchingType)) + " " + std::to_string(doc.frequencyIndex) + " " +
         std::to_string(indexOf(doc.surveyType)) + " " + escapeHeader(doc.topoHeader) + " " + escapeHeader(doc.topoSubHeader) +
         eol;
    s += std::to_string(doc.cableSet.size()) + eol;
    for (const elecrec& e : doc.cableSet) {
        // The fixed form wherever it reads back exactly, so files stay as they were.
        for (double v : {e.x, e.y, e.z, e.zImage, std::round(e.ind), e.groundRes})
            s += ExactScientificNumber(v) + " ";
        s += std::to_string(e.ext ? 1 : 0) + " ";
        s += ExactScientificNumber(e.elev) + " ";
        for (size_t k = 0; k < e.aux.size(); ++k)
            s += ExactScientificNumber(e.aux[k]) + (k + 1 < e.aux.size() ? " " : "");
        s += " #" + e.comment + eol;
    }
    s += std::to_string(doc.profiles.size()) + eol;
    for (const apr& p : doc.profiles) {
        s += ScientificNumber(p.x0) + " " + ScientificNumber(p.y0) + " " + ScientificNumber(p.z0) + " " +
             ScientificNumber(p.startDist) + " " + ScientificNumber(p.length) + eol;
        s += JoinIntegers(p.electrodes) + eol;
    }
    s += std::to_string(doc.measurements.size()) + eol;
    s.reserve(s.size() + doc.measurements.size() * 256);
    // Each line is put together in one buffer and appended once: a string per
    // number was most of the cost of saving a large protocol.
    std::array<bool, col::Count> measured{};
    for (int c = 0; c < col::Count; ++c)
        measured[static_cast<size_t>(c)] = isMeasuredColumn(c);
    std::vector<char> line(col::Count * (NumberTextRoom + 1) + 2);
    for (const MeasurementRow& r : doc.measurements) {
        char* p = line.data();
        for (int c = 0; c < col::Count; ++c) {
            if (c)
                *p++ = ' ';
            // Measured values are written so they read back exactly; the rest as before.
            p = measured[static_cast<size_t>(c)] ? putExactNumber(p, r[c], 3, true) : putCompactNumber(p, r[c], 3, true);
        }
        *p++ = '\r';
        *p++ = '\n';
        s.append(line.data(), static_cast<size_t>(p - line.data()));
    }
    return s;
}

std::string saveProject(const Document& doc, const std::string& path)
{
    return saveDocument(projectFormat(), doc, path);
}

namespace {

// Lines one at a time: a view of the text and a position, so a file of many
// lines or one long line costs no memory beyond the text itself.
class LineReader {
public:
    LineReader(std::string_view text, std::string path) : m_lines(text), m_total(lineCount(text)), m_path(std::move(path)) {}
    bool atEnd() const { return m_next >= m_total; }
    size_t remaining() const { return m_total - m_next; }
    std::string_view next()
    {
        if (atEnd())
            throw FormatError(m_path, lineNumber(m_next + 1), "the file ends early");
        ++m_next;
        return m_lines.next();
    }
    std::string_view peek() const
    {
        TextLines ahead = m_lines;
        return atEnd() ? std::string_view{} : ahead.next();
    }
    // A count line: a whole number, and no more entries than the lines left
    // could hold (linesPerEntry each), so a damaged count never allocates.
    size_t count(size_t linesPerEntry)
    {
        std::string_view line = next();
        const double v = ParseNumber(line);
        const int at = lineNumber(m_next);
        if (isNoValue(v) || v != std::floor(v))
            throw FormatError(m_path, at, "count line " + quoteInput(line) + " is not a whole number");
        if (v < 0)
            throw FormatError(m_path, at, "count " + quoteInput(line) + " is negative");
        if (v * static_cast<double>(linesPerEntry) > static_cast<double>(remaining()))
            throw FormatError(m_path, at, "count " + quoteInput(line) + " exceeds the lines in the file");
        return static_cast<size_t>(v);
    }

private:
    // Every LF and every CR not followed by LF ends a line; counted by a
    // vectorised count and memchr rather than a byte loop.
    static size_t lineCount(std::string_view text)
    {
        size_t n = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        const char* p = text.data();
        const char* end = p + text.size();
        while (const void* cr = std::memchr(p, '\r', static_cast<size_t>(end - p))) {
            p = static_cast<const char*>(cr) + 1;
            n += p == end || *p != '\n';
        }
        const bool open = !text.empty() && text.back() != '\n' && text.back() != '\r';
        return n + (open ? 1 : 0);
    }
    static int lineNumber(size_t n) { return static_cast<int>(std::min<size_t>(n, INT_MAX)); }

    TextLines m_lines;
    size_t m_total = 0;
    size_t m_next = 0;
    std::string m_path;
};

// The first count words of a line, as views: a long line costs nothing more.
std::vector<std::string_view> firstWords(std::string_view line, size_t count)
{
    std::vector<std::string_view> words;
    ForEachWord(line, [&](std::string_view w) {
        if (words.size() < count)
            words.push_back(w);
    });
    return words;
}

double at(const std::vector<double>& v, size_t i) { return i < v.size() ? v[i] : 0.0; }

// Spacing text from the median step between neighbouring cable electrodes, and
// the electrode counts of the cable-set page.
void deriveSpacingAndCounts(Document& doc)
{
    std::vector<double> steps;
    int extCount = 0;
    for (size_t i = 0; i < doc.cableSet.size(); ++i) {
        extCount += doc.cableSet[i].ext;
        if (i == 0)
            continue;
        const elecrec &a = doc.cableSet[i - 1], &b = doc.cableSet[i];
        if (a.ext == 0 && b.ext == 0)
            steps.push_back(std::hypot(b.x - a.x, b.elev - a.elev));
    }
    if (!steps.empty()) {
        double median = medianOf(steps);
        // A single step is too few for the median; it is then the spacing itself.
        doc.spacing = CompactNumber(hasValue(median) ? median : steps.front(), 0, true);
    }
    doc.electrodeCount = static_cast<int>(doc.cableSet.size()) - extCount;
    doc.nonCableSourcesPerSide = extCount / 2;
}

// Skips the time-window and settings lines.
void skipHeader(LineReader& in)
{
    if (in.next().find("tconf") != std::string_view::npos)
        in.next();
}

// Values of an electrode line, without its comment.
// At most the 14 values a line stores, however long the line is.
std::vector<double> electrodeValues(std::string_view line)
{
    std::vector<double> v(14);
    v.resize(std::min(v.size(), SplitNumbersInto(line.substr(0, line.find('#')), v.data(), v.size())));
    return v;
}

// The stored fields of an electrode line; elev only when the line holds it.
elecrec electrodeFrom(const std::vector<double>& v)
{
    elecrec e;
    e.x = at(v, 0);
    e.y = at(v, 1);
    e.z = at(v, 2);
    e.zImage = at(v, 3);
    e.ind = std::round(at(v, 4));
    e.groundRes = at(v, 5);
    e.ext = at(v, 6) >= 0.5 && at(v, 6) < 1.5 ? 1 : 0; // what rounds to 1, compared without a cast
    if (v.size() >= 8)
        e.elev = v[7];
    return e;
}

// The electrode count and lines: stored fields, auxiliary values and comment.
void readCableSet(LineReader& in, Document& doc)
{
    doc.cableSet.resize(in.count(1));
    for (elecrec& e : doc.cableSet) {
        std::string_view l = in.next();
        std::vector<double> v = electrodeValues(l);
        e = electrodeFrom(v);
        if (v.size() >= 14)
            for (size_t k = 0; k < 6; ++k)
                e.aux[k] = v[8 + k];
        if (auto hash = l.find('#'); hash != std::string_view::npos)
            e.comment = std::string(l.substr(hash + 1));
    }
}

// The profile count, then per profile its geometry line and electrode line.
void readProfiles(LineReader& in, Document& doc)
{
    const long long n = static_cast<long long>(doc.cableSet.size());
    doc.profiles.resize(in.count(2));
    for (apr& p : doc.profiles) {
        std::vector<double> v(5);
        v.resize(std::min(v.size(), SplitNumbersInto(in.next(), v.data(), v.size())));
        p.x0 = at(v, 0);
        p.y0 = at(v, 1);
        p.z0 = at(v, 2);
        p.startDist = at(v, 3);
        p.length = at(v, 4);
        // Word by word: a long line of numbers keeps only the electrodes it names.
        ForEachWord(in.next(), [&](std::string_view w) {
            const double e = std::round(ParseNumber(w));
            if (!isNoValue(e) && e >= 0 && e < static_cast<double>(n))
                p.electrodes.push_back(static_cast<int>(e));
        });
    }
}

void skipProfiles(LineReader& in)
{
    size_t profiles = in.count(2);
    for (size_t i = 0; i < 2 * profiles; ++i)
        in.next();
}

} // namespace

Document parseProject(std::string_view text, const std::string& path)
{
    Document doc;
    LineReader in(text, path);
    std::string_view line = in.next();
    if (line.find("tconf") != std::string_view::npos) {
        // More windows than a row has columns for cannot be stored, and a long
        // line then costs no more than that.
        std::vector<double> v(2 * col::Count);
        v.resize(std::min(v.size(), SplitNumbersInto(line, v.data(), v.size())));
        for (size_t i = 0; i + 1 < v.size(); i += 2)
            doc.ipWindows.push_back({v[i], v[i + 1]});
        line = in.next();
    }
    std::vector<double> settings(3);
    settings.resize(std::min(settings.size(), SplitNumbersInto(line, settings.data(), settings.size())));
    auto intSetting = [&](size_t i, int fallback) {
        double v = i < settings.size() ? settings[i] : NoValue;
        return (isNoValue(v) || !std::isfinite(v) || std::fabs(v) > 1e6) ? fallback : static_cast<int>(std::lround(v));
    };
    // The switching type brings its current and frequency tables; the stored
    // generator frequency then replaces the type's default.
    applySwitchingType(doc, switchingTypeAt(intSetting(0, 2)), Edition::Standard);
    doc.frequencyIndex = std::max(0, intSetting(1, 0));
    doc.surveyType = surveyTypeAt(intSetting(2, 0));
    const std::vector<std::string_view> words = firstWords(line, 5);
    doc.topoHeader = words.size() >= 4 ? unescapeHeader(words[3]) : "";
    doc.topoSubHeader = words.size() >= 5 ? unescapeHeader(words[4]) : "";

    readCableSet(in, doc);
    deriveSpacingAndCounts(doc);
    readProfiles(in, doc);

    const size_t rows = in.count(1);
    doc.measurements.resize(rows);
    for (MeasurementRow& r : doc.measurements) {
        readRowLine(in.next(), r);
        r[col::SecondUI] = NoValue;
        r[col::SecondChargeability] = NoValue;
    }

    recomputeProfiles(doc);
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
        PlaceMeasurement(doc, i);
    classifyMeasurements(doc);
    doc.activeProfile = 0;
    if (!doc.profiles.empty()) {
        for (elecrec& e : doc.cableSet)
            e.onProfile = 0;
        for (int e : doc.profiles[0].electrodes)
            doc.cableSet[static_cast<size_t>(e)].onProfile = 1;
    }
    return doc;
}

void addToProject(Document& doc, std::string_view text, double shift, const std::string& path,
                  const ErrorCriteria& criteria)
{
    Document merged = doc;
    LineReader in(text, path);
    skipHeader(in);
    const size_t n = in.count(1);
    std::vector<int> map(n);
    for (size_t i = 0; i < n; ++i) {
        std::vector<double> v = electrodeValues(in.next());
        const double x = at(v, 0) + shift;
        auto found = std::find_if(merged.cableSet.begin(), merged.cableSet.end(), [&](const elecrec& e) { return e.x == x; });
        if (found != merged.cableSet.end()) {
            map[i] = static_cast<int>(found - merged.cableSet.begin());
            continue;
        }
        elecrec e = electrodeFrom(v);
        e.x = x;
        e.onProfile = 1;
        merged.cableSet.push_back(e);
        map[i] = static_cast<int>(merged.cableSet.size() - 1);
    }
    deriveSpacingAndCounts(merged);
    skipProfiles(in);
    const size_t rows = in.count(1);
    for (size_t i = 0; i < rows; ++i) {
        MeasurementRow r;
        readRowLine(in.next(), r);
        for (int c : {col::A, col::B, col::M, col::N}) {
            int e = r.electrode(c);
            // References outside the added file's cable cannot be mapped; they stay
            // invalid rather than pointing at some unrelated electrode.
            if (e >= 0)
                r[c] = e < static_cast<int>(n) ? map[static_cast<size_t>(e)] : -2;
        }
        merged.measurements.push_back(r);
    }
    if (merged.profiles.empty())
        merged.profiles.emplace_back();
    apr& last = merged.profiles.back();
    last.electrodes.clear();
    for (size_t e = 0; e < merged.cableSet.size(); ++e)
        if (merged.cableSet[e].onProfile == 1)
            last.electrodes.push_back(static_cast<int>(e));
    refreshAllMeasurements(merged);
    classifyMeasurements(merged);
    for (int i = 0; i < static_cast<int>(merged.measurements.size()); ++i) {
        MeasurementRow& r = merged.measurements[static_cast<std::size_t>(i)];
        r[col::Family] = ClassifyArrayFamily(merged, r);
        GetNewIzmer(merged, i, criteria);
    }
    doc = std::move(merged);
}

int loadSecondDataSet(Document& doc, std::string_view text, const std::string& path)
{
    LineReader in(text, path);
    skipHeader(in);
    const size_t n = in.count(1);
    std::vector<double> fileX(n);
    for (size_t i = 0; i < n; ++i)
        fileX[i] = at(electrodeValues(in.next()), 0);
    skipProfiles(in);
    auto fileXOf = [&](double ref) {
        double r = std::round(ref);
        return (isNoValue(ref) || r < 0 || r >= static_cast<double>(n)) ? NoValue : fileX[static_cast<size_t>(r)];
    };
    auto docXOf = [&](const MeasurementRow& row, int c) {
        int e = row.electrode(c);
        return (e < 0 || e >= static_cast<int>(doc.cableSet.size())) ? NoValue : doc.cableSet[static_cast<size_t>(e)].x;
    };
    // Exact positions, as both surveys carry the same electrode coordinates; the
    // first current row of each position set answers.
    using Key = std::array<double, 4>;
    auto key = [](double a, double b, double m, double nn) {
        // + 0.0 turns -0 into +0 so equal positions hash alike.
        return Key{std::min(a, b) + 0.0, std::max(a, b) + 0.0, std::min(m, nn) + 0.0, std::max(m, nn) + 0.0};
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            size_t h = 0;
            for (double v : k)
                h = h * 1000003u ^ std::hash<double>{}(v);
            return h;
        }
    };
    std::unordered_map<Key, size_t, KeyHash> firstRow;
    for (size_t i = 0; i < doc.measurements.size(); ++i) {
        const MeasurementRow& r = doc.measurements[i];
        firstRow.emplace(key(docXOf(r, col::A), docXOf(r, col::B), docXOf(r, col::M), docXOf(r, col::N)), i);
    }
    const size_t rows = in.count(1);
    int filled = 0;
    for (size_t i = 0; i < rows; ++i) {
        const std::vector<std::string_view> w = firstWords(in.next(), 26);
        auto word = [&](size_t k) { return k < w.size() ? ParseNumber(w[k]) : NoValue; };
        Key k = key(fileXOf(word(1)), fileXOf(word(2)), fileXOf(word(3)), fileXOf(word(4)));
        auto match = firstRow.find(k);
        if (match == firstRow.end())
            continue;
        MeasurementRow& r = doc.measurements[match->second];
        r[col::SecondUI] = word(23);
        r[col::SecondChargeability] = word(25);
        ++filled;
    }
    return filled;
}

Document loadProject(const std::string& path) { return parseProject(fileTextToCp1251(readFileBytes(path)), path); }

} // namespace tesk

namespace tesk {

namespace {

bool isWholeNumber(std::string_view word)
{
    double v = ParseNumber(word);
    return hasValue(v) && v >= 0 && v == std::floor(v);
}

// A project starts with the time-window line or the settings line (switching,
// frequency and survey type), then the electrode count alone on its line.
bool looksLikeProject(std::string_view head)
{
    std::vector<std::string_view> lines = splitLines(head);
    if (lines.empty())
        return false;
    if (lines[0].substr(0, 5) == "tconf")
        return true;
    if (lines.size() < 2)
        return false;
    std::vector<std::string> settings = SplitWords(lines[0]);
    std::vector<std::string> count = SplitWords(lines[1]);
    return settings.size() >= 3 && isWholeNumber(settings[0]) && isWholeNumber(settings[1]) &&
           isWholeNumber(settings[2]) && count.size() == 1 && isWholeNumber(count[0]);
}

} // namespace

Format projectFormat()
{
    Format f;
    f.name = "project";
    f.longName = "Project file";
    f.extensions = {".qpx"};
    f.dialogNameRu = "Файл проекта";
    f.identify = looksLikeProject;
    f.read = [](std::string_view bytes, const ReadContext& context) {
        std::string storage;
        return ReadResult{parseProject(fileTextView(bytes, storage), context.path), {}};
    };
    f.targetPath = [](const Document&, const std::string& chosen) {
        return std::filesystem::path(chosen).replace_extension(".qpx").string();
    };
    f.write = [](const Document& doc, const WriteOptions&, std::string_view) { return projectText(doc); };
    return f;
}

} // namespace tesk
