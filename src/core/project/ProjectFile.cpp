// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/project/ProjectFile.h"

#include "core/display/Placement.h"
#include "core/model/Classification.h"
#include "core/model/Geometry.h"
#include "core/numeric/Codepage.h"
#include "core/numeric/FileIo.h"
#include "core/numeric/NumberText.h"
#include "core/numeric/Statistics.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace tesk {

// Spaces become '@', and each '&' or '@' gets an '&' in front of it. A header therefore stays one
// word in the space-separated settings line. Example: "a b&c" becomes "a@b&&c".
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

// This reverses escapeHeader. '&' followed by '&' or '@' yields that second character, and a lone
// '&' or '@' yields a space. Example: "a@b&&c" becomes "a b&c"; "x&y" becomes "x y".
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

// Lines end with CRLF. The order is: the optional tconf line, the settings line, then three
// counted sections. Cable electrodes take one line each, profiles take two lines each, and
// measurement rows take one line each. parseProject reads them back in this order with the same
// lines per entry.
std::string projectText(const Document& doc)
{
    const std::string eol = "\r\n";
    std::string s;
    if (!doc.ipWindows.empty()) {
        s += "tconf ";
        for (const IpWindow& w : doc.ipWindows)
            s += ScientificNumber(w.width) + " " + ScientificNumber(w.centre) + " ";
        s += eol;
    }
    s += std::to_string(doc.switchingType) + " " + std::to_string(doc.frequencyIndex) + " " +
         std::to_string(doc.surveyType) + " " + escapeHeader(doc.topoHeader) + " " + escapeHeader(doc.topoSubHeader) +
         eol;
    s += std::to_string(doc.cableSet.size()) + eol;
    for (const elecrec& e : doc.cableSet) {
        for (double v : {e.x, e.y, e.z, e.zImage, std::round(e.ind), e.groundRes})
            s += ScientificNumber(v) + " ";
        s += std::to_string(e.ext ? 1 : 0) + " ";
        s += ScientificNumber(e.elev) + " ";
        for (size_t k = 0; k < e.aux.size(); ++k)
            s += ScientificNumber(e.aux[k]) + (k + 1 < e.aux.size() ? " " : "");
        // The reader takes numbers only from before the first '#' and the comment from after it. A
        // comment containing '#' therefore reads back whole, but no number may follow it.
        s += " #" + e.comment + eol;
    }
    s += std::to_string(doc.profiles.size()) + eol;
    for (const apr& p : doc.profiles) {
        s += ScientificNumber(p.x0) + " " + ScientificNumber(p.y0) + " " + ScientificNumber(p.z0) + " " +
             ScientificNumber(p.startDist) + " " + ScientificNumber(p.length) + eol;
        s += JoinIntegers(p.electrodes) + eol;
    }
    s += std::to_string(doc.measurements.size()) + eol;
    for (const MeasurementRow& r : doc.measurements)
        s += JoinNumbers(std::vector<double>(r.v.begin(), r.v.end()), 3, true) + eol;
    return s;
}

std::string saveProject(const Document& doc, const std::string& path)
{
    std::filesystem::path target(path);
    // The extension is always replaced by .qpx, so the returned path can differ from the one
    // given.
    target.replace_extension(".qpx");
    writeFileAtomically(target.string(), projectText(doc));
    return target.string();
}

namespace {

// The lines are views into the caller's text, so that text must outlive the reader. next()
// advances one line and throws IoError past the end, while peek() returns an empty view there.
class LineReader {
public:
    LineReader(std::string_view text, std::string path) : m_lines(splitLines(text)), m_path(std::move(path)) {}
    bool atEnd() const { return m_next >= m_lines.size(); }
    size_t remaining() const { return m_lines.size() - m_next; }
    std::string_view next()
    {
        if (atEnd())
            throw IoError(m_path, "Read beyond end of file");
        return m_lines[m_next++];
    }
    std::string_view peek() const { return atEnd() ? std::string_view{} : m_lines[m_next]; }
    // A count line: a whole number, and no more entries than the lines left
    // could hold (linesPerEntry each), so a damaged count never allocates.
    size_t count(size_t linesPerEntry)
    {
        std::string_view line = next();
        double v = ParseNumber(line);
        if (isNoValue(v) || v < 0 || v != std::floor(v))
            throw IoError(m_path, "Invalid numeric format in count line \"" + std::string(line) + "\"");
        // Example: a count of 5 with 2 lines per entry needs 10 lines left. With only 7 left, it
        // throws before any resize.
        if (v * static_cast<double>(linesPerEntry) > static_cast<double>(remaining()))
            throw IoError(m_path, "Count " + std::string(line) + " exceeds the lines in the file");
        return static_cast<size_t>(v);
    }

private:
    std::vector<std::string_view> m_lines;
    size_t m_next = 0;
    std::string m_path;
};

// A field missing from a line reads as 0.
double at(const std::vector<double>& v, size_t i) { return i < v.size() ? v[i] : 0.0; }

} // namespace

Document parseProject(std::string_view text, const std::string& path)
{
    Document doc;
    LineReader in(text, path);
    std::string_view line = in.next();
    // A first line containing "tconf" anywhere is the IP window line. Its numbers pair up as width
    // and centre, and an odd trailing number is ignored.
    if (line.find("tconf") != std::string_view::npos) {
        std::vector<double> v = SplitNumbers(line);
        for (size_t i = 0; i + 1 < v.size(); i += 2)
            doc.ipWindows.push_back({v[i], v[i + 1]});
        line = in.next();
    }
    std::vector<double> settings = SplitNumbers(line);
    // A setting that is missing, not a number, not finite or larger than 1e6 in magnitude takes
    // the fallback. Any other value is rounded, so "2.6" gives 3.
    auto intSetting = [&](size_t i, int fallback) {
        double v = i < settings.size() ? settings[i] : NoValue;
        return (isNoValue(v) || !std::isfinite(v) || std::fabs(v) > 1e6) ? fallback : static_cast<int>(std::lround(v));
    };
    doc.switchingType = std::clamp(intSetting(0, 2), 0, 3);
    doc.frequencyIndex = std::max(0, intSetting(1, 0));
    doc.surveyType = std::clamp(intSetting(2, 0), 0, SurveyTypeCount - 1);
    std::vector<std::string> words = SplitWords(line);
    // The two headers are the 4th and 5th words, after the three numeric settings; each is
    // unescaped back to its spaces.
    doc.topoHeader = words.size() >= 4 ? unescapeHeader(words[3]) : "";
    doc.topoSubHeader = words.size() >= 5 ? unescapeHeader(words[4]) : "";

    const size_t n = in.count(1);
    doc.cableSet.resize(n);
    int extCount = 0;
    for (elecrec& e : doc.cableSet) {
        std::string_view l = in.next();
        // Numbers are parsed only from the part before the '#', so digits in the comment never
        // become fields.
        std::string_view values = l.substr(0, l.find('#'));
        std::vector<double> v = SplitNumbers(values);
        e.x = at(v, 0);
        e.y = at(v, 1);
        e.z = at(v, 2);
        e.zImage = at(v, 3);
        e.ind = std::round(at(v, 4));
        e.groundRes = at(v, 5);
        // Only a field that rounds to 1 marks an ext electrode; every other value, including a
        // missing one, gives 0.
        e.ext = std::lround(at(v, 6)) == 1 ? 1 : 0;
        // elev needs at least 8 fields, and aux is replaced only when all 14 are present.
        // Otherwise the values already in the record stay.
        if (v.size() >= 8)
            e.elev = v[7];
        if (v.size() >= 14)
            for (size_t k = 0; k < 6; ++k)
                e.aux[k] = v[8 + k];
        if (auto hash = l.find('#'); hash != std::string_view::npos)
            e.comment = std::string(l.substr(hash + 1));
        extCount += e.ext;
    }
    // Steps are distances in x and elevation between neighbouring non-ext electrodes. Example: x =
    // 0, 5, 10 at equal elevation gives steps 5, 5, and medianOf returns values[1] = 5.
    std::vector<double> steps;
    for (size_t i = 1; i < doc.cableSet.size(); ++i) {
        const elecrec &a = doc.cableSet[i - 1], &b = doc.cableSet[i];
        if (a.ext == 0 && b.ext == 0)
            steps.push_back(std::hypot(b.x - a.x, b.elev - a.elev));
    }
    if (!steps.empty()) {
        // medianOf returns NoValue for fewer than 2 values, which is why the single-step case
        // needs its own branch.
        double median = medianOf(steps);
        // A single step is too few for the median; it is then the spacing itself.
        doc.spacing = CompactNumber(hasValue(median) ? median : steps.front(), 0, true);
    }
    // electrodeCount excludes ext electrodes. Half of them count per side, so an odd number rounds
    // down: 3 ext gives 1.
    doc.electrodeCount = static_cast<int>(n) - extCount;
    doc.nonCableSourcesPerSide = extCount / 2;

    const size_t profiles = in.count(2);
    doc.profiles.resize(profiles);
    for (apr& p : doc.profiles) {
        std::vector<double> v = SplitNumbers(in.next());
        p.x0 = at(v, 0);
        p.y0 = at(v, 1);
        p.z0 = at(v, 2);
        p.startDist = at(v, 3);
        p.length = at(v, 4);
        // Indices outside the cable set are dropped. This keeps the cableSet indexing near the end
        // of this function in range.
        for (long long e : SplitIntegers(in.next()))
            if (e >= 0 && e < static_cast<long long>(n))
                p.electrodes.push_back(static_cast<int>(e));
    }

    const size_t rows = in.count(1);
    doc.measurements.resize(rows);
    for (MeasurementRow& r : doc.measurements) {
        std::vector<std::string> w = SplitWords(in.next());
        // Columns beyond col::Count are ignored, and columns missing from a row keep the row's
        // defaults.
        for (size_t c = 0; c < w.size() && c < static_cast<size_t>(col::Count); ++c)
            r[static_cast<int>(c)] = ParseNumber(w[c]);
        // Both second columns are reset to NoValue whatever the file holds.
        r[col::SecondUI] = NoValue;
        r[col::SecondChargeability] = NoValue;
    }

    // Derived data is rebuilt only after every section has been read, because each of these calls
    // works on the whole document.
    recomputeProfiles(doc);
    for (int i = 0; i < static_cast<int>(doc.measurements.size()); ++i)
        PlaceMeasurement(doc, i);
    classifyMeasurements(doc);
    doc.activeProfile = 0;
    // The first profile becomes active, and only its electrodes are flagged as on the profile.
    if (!doc.profiles.empty()) {
        for (elecrec& e : doc.cableSet)
            e.onProfile = 0;
        for (int e : doc.profiles[0].electrodes)
            doc.cableSet[static_cast<size_t>(e)].onProfile = 1;
    }
    return doc;
}

// The file bytes are converted to CP1251 text before parsing; the path is used only in error
// messages.
Document loadProject(const std::string& path) { return parseProject(fileTextToCp1251(readFileBytes(path)), path); }

} // namespace tesk
