// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/AbemSequence.h"

#include "core/formats/ColumnText.h"
#include "core/formats/SequenceProtocol.h"
#include "core/numeric/InputText.h"
#include "core/numeric/NumberText.h"
#include "core/protocol/ArrayGenerator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <unordered_map>

#include <pugixml.hpp>

namespace tesk {

namespace {

// Name and code of each generator array type, in the order of ArrayType.
constexpr std::array<std::pair<std::string_view, std::string_view>, ArrayTypeCount> kArrayLines{{
    {"PolePole", "2"},
    {"PoleDipole", "6"},
    {"DipoleDipole", "3"},
    {"Wenner", "1"},
    {"Schlumberger", "7"},
    {"Gradient", "15"},
}};

// Every line of the sequence text ends in CR LF.
void appendLine(std::string& out, std::string_view line)
{
    out += line;
    out += "\r\n";
}

// A pair of electrodes as "p q": the larger number, then the smaller (an absent one is 0).
void appendPair(std::string& out, const std::vector<int>& numbers, int first, int second)
{
    // A negative index is an absent electrode and writes 0. Any other index must be below
    // numbers.size(), because it indexes numbers directly.
    auto number = [&](int e) { return e < 0 ? 0 : numbers[static_cast<size_t>(e)]; };
    const int p = number(first), q = number(second);
    // The larger number comes first: numbers 3 and 7 give "7 3", and a pole at 5 gives "5 0".
    out += std::to_string(std::max(p, q));
    out += ' ';
    out += std::to_string(std::min(p, q));
}

// Receivers right of the current pair, left of it, or neither.
int sideOf(const ExportRow& r)
{
    // Compares the larger receiver index with the larger source index. For example, A=2, B=5, M=7,
    // N=8 gives 8 > 5, so the result is 1.
    const int source = std::max(r.A, r.B), receiver = std::max(r.M, r.N);
    return receiver > source ? 1 : receiver < source ? -1 : 0;
}

// Key of a bucket: the current pair as written (A, B order counts) and the receiver side.
struct SourceSide {
    int a, b, side;
    bool operator==(const SourceSide&) const = default;
};

struct SourceSideHash {
    size_t operator()(const SourceSide& k) const
    {
        // Each field is folded in by a multiply and an xor. side + 1 maps -1..1 to 0..2, and the
        // final shift mixes high bits into the low ones.
        std::uint64_t h = static_cast<std::uint32_t>(k.a);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.b);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.side + 1);
        return static_cast<size_t>(h ^ (h >> 31));
    }
};

} // namespace

// Only blanks are trimmed, one leading '+' is allowed and the rest must all be digits. The value
// is clamped to 1..20, so " +32 " gives 20, "0" and "-3" give 1, and "4x" or "" give nullopt.
std::optional<int> abemChannelCount(std::string_view answer)
{
    const size_t first = answer.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    // find_last_not_of cannot be npos here, since a non-blank was found.
    answer = answer.substr(first, answer.find_last_not_of(' ') - first + 1);
    if (!answer.empty() && answer.front() == '+')
        answer.remove_prefix(1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), value);
    // A value beyond long long fails from_chars with an error code and gives nullopt.
    if (ec != std::errc() || end != answer.data() + answer.size() || answer.empty())
        return std::nullopt;
    return static_cast<int>(std::clamp(value, 1LL, 20LL));
}

// The cable's ind values become ABEM numbers when every electrode used by a row inside the cable
// has a whole ind in 1..kAbemLargestElectrode and no two share one. Unused electrodes then get 0.
// Otherwise the plain positions 1..size are returned.
std::vector<int> abemElectrodeNumbers(const Document& doc, const std::vector<ExportRow>& rows)
{
    const size_t size = doc.cableSet.size();
    std::vector<int> positions(size);
    std::iota(positions.begin(), positions.end(), 1);
    std::vector<char> used(size, 0);
    for (const ExportRow& r : rows)
        if (refersToCable(r, size))
            for (int e : {r.A, r.B, r.M, r.N})
                if (e >= 0)
                    used[static_cast<size_t>(e)] = 1;
    std::vector<int> takeouts(size, 0);
    std::vector<char> taken(static_cast<size_t>(kAbemLargestElectrode) + 1, 0);
    for (size_t e = 0; e < size; ++e) {
        if (!used[e])
            continue;
        const double ind = doc.cableSet[e].ind;
        // Written as a negated test so that a NaN ind also falls back to positions.
        if (!(ind >= 1 && ind <= kAbemLargestElectrode && ind == std::floor(ind)))
            return positions;
        const int n = static_cast<int>(ind);
        if (taken[static_cast<size_t>(n)])
            return positions;
        taken[static_cast<size_t>(n)] = 1;
        takeouts[e] = n;
    }
    return takeouts;
}

std::string abemSequence(const std::vector<ExportRow>& rows, size_t cableSize, int channels, int arrayType,
                         std::vector<std::string>* warnings)
{
    // Cable index i becomes electrode number i + 1.
    std::vector<int> positions(cableSize);
    std::iota(positions.begin(), positions.end(), 1);
    return abemSequence(rows, positions, channels, arrayType, warnings);
}

std::string abemSequence(const std::vector<ExportRow>& rows, const std::vector<int>& numbers, int channels,
                         int arrayType, std::vector<std::string>* warnings)
{
    const size_t cableSize = numbers.size();
    // Each bucket is cut into measures of perMeasure rows: with 4 channels, a bucket of 10 rows
    // gives measures of 4, 4 and 2 receivers.
    const size_t perMeasure = static_cast<size_t>(std::clamp(channels, 1, 20));
    // An array type out of range is clamped to the first or last entry.
    const auto& [name, code] = kArrayLines[static_cast<size_t>(std::clamp(arrayType, 0, ArrayTypeCount - 1))];

    // A measure takes the next receivers of its current pair and side that no
    // earlier measure took, so the measures are the consecutive chunks of each
    // (pair, side) bucket, ordered by their first row.
    constexpr size_t none = SIZE_MAX;
    std::vector<size_t> measureOf(rows.size(), none);
    std::vector<size_t> measureSize;
    std::unordered_map<SourceSide, std::pair<size_t, size_t>, SourceSideHash> bucket; // rows so far, open measure
    size_t notInCable = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ExportRow& r = rows[i];
        // Rows outside the cable are only counted, for the warning at the end.
        if (!refersToCable(r, cableSize)) {
            ++notInCable;
            continue;
        }
        // operator[] creates a bucket with zero count and measure 0 the first time a key is seen.
        auto& [count, open] = bucket[SourceSide{r.A, r.B, sideOf(r)}];
        // With the post-increment, the 1st, (perMeasure+1)th, ... row of a bucket opens a new
        // measure. Measures are therefore numbered in the order of their first rows.
        if (count++ % perMeasure == 0) {
            open = measureSize.size();
            measureSize.push_back(0);
        }
        measureOf[i] = open;
        ++measureSize[open];
    }
    // Members of each measure in row order, measure after measure.
    std::vector<size_t> start(measureSize.size() + 1, 0);
    for (size_t m = 0; m < measureSize.size(); ++m)
        start[m + 1] = start[m] + measureSize[m];
    std::vector<size_t> members(start.back());
    // fill[m] is the next free slot of measure m. Scanning rows in order keeps each measure's
    // members in row order.
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < rows.size(); ++i)
        if (measureOf[i] != none)
            members[fill[measureOf[i]]++] = i;

    std::string out;
    out.reserve(400 + rows.size() * 110);
    appendLine(out, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    appendLine(out, "<Protocol>");
    appendLine(out, "<Name> " + std::string(name) + " </Name>");
    appendLine(out, "<Description> A description of the protocol can be written here </Description>");
    appendLine(out, "<Arraycode> " + std::string(code) + " </Arraycode>");
    appendLine(out, "<SpreadFile> ????.xml </SpreadFile>");
    appendLine(out, "<Sequence>");
    appendLine(out, "");
    for (size_t m = 0; m < measureSize.size(); ++m) {
        appendLine(out, "<Measure>");
        // All members of a measure share A and B through the bucket key, so the first row gives
        // the Tx.
        const ExportRow& first = rows[members[start[m]]];
        out += "<Tx> ";
        appendPair(out, numbers, first.A, first.B);
        appendLine(out, "</Tx>");
        for (size_t k = start[m]; k < start[m + 1]; ++k) {
            const ExportRow& r = rows[members[k]];
            appendLine(out, "<Rx>");
            appendPair(out, numbers, r.M, r.N);
            out += "\r\n";
            appendLine(out, "<Focus>");
            // X and Z of the focus are the row's centre and spacing, written in the 23-character
            // scientific form.
            appendLine(out, "<X> " + ScientificNumber(r.centre) + " </X>");
            appendLine(out, "<Z> " + ScientificNumber(r.spacing) + " </Z>");
            appendLine(out, "</Focus>");
            appendLine(out, "</Rx>");
        }
        appendLine(out, "</Measure>");
    }
    appendLine(out, "</Sequence>");
    appendLine(out, "</Protocol>");
    // The skipped-row warning is added only after the whole text is built.
    noteRowsLeftOut(warnings, notInCable, kNotInCableReason);
    return out;
}

std::string generatorAbemSequence(const ArrayGenerator& generator, int channels, std::vector<std::string>* warnings)
{
    const Scheme scheme = generator.DrawScheme(generator.type(), generator.subtype());
    // A spacing that is not finite or not positive falls back to 1. Centre and depth are given in
    // electrode spacings: x = 15 with a = 5 gives 3.
    const double a = std::isfinite(generator.spacing()) && generator.spacing() > 0 ? generator.spacing() : 1.0;
    // A negative position becomes -1, an absent electrode; others are rounded to the nearest
    // index.
    auto position = [](double p) { return p < 0 ? -1 : static_cast<int>(std::lround(p)); };
    std::vector<ExportRow> rows;
    rows.reserve(static_cast<size_t>(generator.generatedCount()));
    // Only scheme points at position 0 make rows; each one takes its electrodes from the quadruple
    // it names.
    for (const SchemePoint& point : scheme.points) {
        if (point.position != 0)
            continue;
        const Quadruple& q = generator.generatedSet()[static_cast<size_t>(point.quadruple)];
        ExportRow r;
        r.A = position(q.A);
        r.B = position(q.B);
        r.M = position(q.M);
        r.N = position(q.N);
        r.centre = point.x / a;
        r.spacing = point.z / a;
        r.selected = true;
        rows.push_back(r);
    }
    // A negative electrode count is treated as 0.
    return abemSequence(rows, static_cast<size_t>(std::max(generator.electrodeCount(), 0)), channels, generator.type(),
                        warnings);
}

SequenceFiles WriteAbemSequence(const Document& doc, const std::string& path, const WriteOptions& options)
{
    // The ABEM text itself comes from the writer that abemSequenceFormat gives the format.
    return saveSequence(abemSequenceFormat(), doc, path, options);
}

namespace {

// Whether text holds the start tag of an element named name (not one whose name only begins so).
bool holdsStartTag(std::string_view text, std::string_view name)
{
    // Every occurrence of name is tried. "<Protocol>" matches, while "<ProtocolX" and
    // "</Protocol>" do not, because the next character is not a blank, '/' or '>', or the one
    // before is not '<'.
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        if (at > 0 && text[at - 1] == '<' &&
            (end == text.size() || std::string_view(" \t\r\n/>").find(text[end]) != std::string_view::npos))
            return true;
    }
    return false;
}

// A spacing that places every electrode number at a finite position.
bool usableSpacing(double spacing)
{
    // spacing times the largest number must stay finite, so every position (n - 1) * spacing is
    // finite.
    return hasValue(spacing) && spacing > 0 && std::isfinite(spacing * kAbemLargestElectrode);
}

// The spacing the question proposes: the one in force when it is usable, else 1 m.
double defaultSpacing(const ReadContext& context)
{
    // The live document keeps its spacing as text; unparsable or unusable text gives 1.
    const double inForce = ParseNumber(context.live.spacing);
    return usableSpacing(inForce) ? inForce : 1.0;
}

// Start tags in the bytes: at least the elements pugixml would make of them.
size_t startTags(std::string_view bytes)
{
    size_t count = 0;
    // Counts '<' not followed by '/', '!' or '?' and not last in the bytes. A '<' inside text also
    // counts, so the count can only be too high.
    for (size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at + 1))
        count += at + 1 < bytes.size() && bytes[at + 1] != '/' && bytes[at + 1] != '!' && bytes[at + 1] != '?';
    return count;
}

// The protocol's elements as the reader walks them, with the lines of its faults.
class ProtocolXml {
public:
    // Only a view of bytes and a reference to path are kept, so both must outlive the object.
    ProtocolXml(std::string_view bytes, const std::string& path) : m_bytes(bytes), m_path(path)
    {
        // Checked before parsing, so an oversized file is refused without building its tree.
        if (startTags(bytes) > kAbemMostElements)
            throw FormatError(path, "the file holds more than " + std::to_string(kAbemMostElements) +
                                        " elements: too many for a protocol");
        // load_buffer_inplace parses inside the buffer it is given and changes it. The private
        // copy lives as long as the document, whose names and values point into it.
        m_buffer.assign(bytes.data(), bytes.size());
        // Text held in its element rather than in a node of its own saves a node per Tx and Rx.
        const pugi::xml_parse_result parsed = m_xml.load_buffer_inplace(
            m_buffer.data(), m_buffer.size(), pugi::parse_default | pugi::parse_embed_pcdata, pugi::encoding_utf8);
        // A negative offset is clamped to 0 before it becomes a line number.
        if (!parsed)
            throw FormatError(path, lineAt(static_cast<size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0))),
                              std::string("not well-formed XML: ") + parsed.description());
    }

    pugi::xml_node root() const { return m_xml; }

    // 1-based line of a place in the parsed buffer (of the original bytes: the places agree).
    int lineOf(const char* place) const
    {
        const char* begin = m_buffer.data();
        return place >= begin && place <= begin + m_buffer.size() ? lineAt(static_cast<size_t>(place - begin)) : 0;
    }
    // The name lies just after the tag's '<', which gives the line of the start tag.
    int lineOf(pugi::xml_node node) const { return lineOf(node.name()); }

    [[noreturn]] void fail(int line, std::string reason) const { throw FormatError(m_path, line, std::move(reason)); }

    // The two electrode numbers of a Tx or Rx: its own text, around any child element.
    std::array<int, 2> pairOf(pugi::xml_node node) const
    {
        std::array<int, 2> pair{};
        size_t count = 0;
        std::string text;
        auto take = [&](const char* piece) {
            const std::string_view all(piece);
            if (!text.empty())
                text += ' ';
            // Only the first 80 characters of each piece go into the fault message.
            text.append(all.substr(0, std::min<size_t>(all.size(), 80)));
            for (size_t at = all.find_first_not_of(" \t\r\n"); at != std::string_view::npos;) {
                const size_t end = std::min(all.find_first_of(" \t\r\n", at), all.size());
                const std::string_view token = all.substr(at, end - at);
                int n = -1;
                const auto [stop, ec] = std::from_chars(token.data(), token.data() + token.size(), n);
                // from_chars accepts a leading '-', so one is refused here. A '+' or trailing
                // letters leave stop short of the end and fail as not whole.
                const bool whole = token.front() != '-' && stop == token.data() + token.size();
                // A whole token that overflows int or exceeds the largest number is reported as
                // too large rather than malformed.
                if (whole && (ec == std::errc::result_out_of_range || (ec == std::errc() && n > kAbemLargestElectrode)))
                    fail(lineOf(token.data()), "electrode number " + quoteInput(token) + " is larger than " +
                                                   std::to_string(kAbemLargestElectrode));
                if (!whole || ec != std::errc())
                    fail(lineOf(token.data()), std::string(node.name()) + " electrode " + quoteInput(token) +
                                                   " is not a whole number from 0");
                // Tokens beyond two are still checked and counted, so the count test below reports
                // them.
                if (count < 2)
                    pair[count] = n;
                ++count;
                at = all.find_first_not_of(" \t\r\n", end);
            }
        };
        // With embedded text the first piece is the element's value; later pieces are nodes.
        if (*node.value())
            take(node.value());
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
                take(c.value());
        // The line is counted from the file's start, so only for a fault.
        if (count != 2)
            fail(lineOf(node),
                 std::string(node.name()) + " " + quoteInput(text) + " does not hold two electrode numbers");
        // 0 stands for an absent electrode, so two zeros name none.
        if (pair[0] == 0 && pair[1] == 0)
            fail(lineOf(node), std::string(node.name()) + " names no electrode");
        if (pair[0] == pair[1])
            fail(lineOf(node), std::string(node.name()) + " names electrode " + std::to_string(pair[0]) + " twice");
        return pair;
    }

private:
    int lineAt(size_t offset) const
    {
        const std::string_view before = m_bytes.substr(0, std::min(offset, m_bytes.size()));
        // Lines are counted by the '\n' bytes before the offset, starting from 1.
        return 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    }

    std::string_view m_bytes;
    const std::string& m_path;
    std::string m_buffer;
    pugi::xml_document m_xml;
};

bool isElement(pugi::xml_node node, std::string_view name)
{
    // Text and comment nodes are excluded by the type test before the name is compared.
    return node.type() == pugi::node_element && name == node.name();
}

} // namespace

bool looksLikeAbemSequence(std::string_view head)
{
    // The protocol is recognised by a Protocol start tag together with a Sequence or Measure start
    // tag.
    return holdsStartTag(head, "Protocol") && (holdsStartTag(head, "Sequence") || holdsStartTag(head, "Measure"));
}

std::vector<ReadQuestion> prepareAbemSequence(std::string_view, const ReadContext& context)
{
    // The single question proposes the spacing in force, or 1 m.
    return {{kAbemSpacingKey, "Electrode spacing, m", ExactNumber(defaultSpacing(context), 0, true)}};
}

ReadResult readAbemSequence(std::string_view bytes, const ReadContext& context)
{
    const std::string& path = context.path;
    double spacing = defaultSpacing(context);
    // An answer replaces the proposed spacing. Without one, the default is used as it stands.
    if (const auto answer = context.answers.find(kAbemSpacingKey); answer != context.answers.end()) {
        spacing = ParseNumber(answer->second);
        if (!usableSpacing(spacing))
            throw FormatError(path,
                              "the electrode spacing " + quoteInput(answer->second) + " is not a positive number");
    }

    // Electrode numbers of each row (0 absent), in file order.
    std::vector<SequenceQuadruple> numbered;
    std::vector<std::string> warnings;
    {
        const ProtocolXml xml(bytes, path);
        const pugi::xml_node protocol = xml.root().child("Protocol");
        if (!protocol)
            xml.fail(0, "no <Protocol> element: not an ABEM protocol");
        const pugi::xml_node sequence = protocol.child("Sequence");
        if (!sequence)
            xml.fail(xml.lineOf(protocol), "the protocol holds no <Sequence> element");
        size_t silent = 0;
        for (pugi::xml_node measure = sequence.child("Measure"); measure; measure = measure.next_sibling("Measure")) {
            pugi::xml_node tx;
            // All children are walked so that a second Tx is caught; child("Tx") would return only
            // the first.
            for (pugi::xml_node c = measure.first_child(); c; c = c.next_sibling())
                if (isElement(c, "Tx")) {
                    if (tx)
                        xml.fail(xml.lineOf(c), "the measure holds a second Tx");
                    tx = c;
                }
            if (!tx)
                xml.fail(xml.lineOf(measure), "the measure holds no Tx");
            const std::array<int, 2> source = xml.pairOf(tx);
            bool any = false;
            // Each Rx makes one row with the measure's Tx. Elements other than Tx and Rx are
            // ignored.
            for (pugi::xml_node rx = measure.child("Rx"); rx; rx = rx.next_sibling("Rx")) {
                const std::array<int, 2> receiver = xml.pairOf(rx);
                numbered.push_back({source[0], source[1], receiver[0], receiver[1]});
                any = true;
            }
            // A measure without any Rx gives no row and is only counted for the warning.
            silent += !any;
        }
        if (silent > 0)
            warnings.push_back(std::to_string(silent) + (silent == 1 ? " measure names" : " measures name") +
                               " no receiver and gave no row.");
    }
    if (context.releaseText)
        context.releaseText();

    // One cable electrode per number used, in the order of the numbers.
    std::vector<int> indexOf(static_cast<size_t>(kAbemLargestElectrode) + 1, -1);
    // Marks every number used, 0 included. Number 0 never gets an electrode, because the loop
    // below starts at 1.
    for (const SequenceQuadruple& q : numbered)
        for (int n : q)
            indexOf[static_cast<size_t>(n)] = 0;
    Document doc = documentWithKeptSettings(context.live);
    // Electrodes are created in increasing number order: numbers 3, 7 and 20 give cable indices 0,
    // 1 and 2.
    for (int n = 1; n <= kAbemLargestElectrode; ++n) {
        if (indexOf[static_cast<size_t>(n)] < 0)
            continue;
        indexOf[static_cast<size_t>(n)] = static_cast<int>(doc.cableSet.size());
        elecrec e;
        // The position follows the number, not the cable index: with spacing 5, number 3 lies at x
        // = 10.
        e.x = e.xHoriz = (n - 1) * spacing;
        e.ind = n;
        e.onProfile = 1;
        doc.cableSet.push_back(e);
    }
    doc.electrodeCount = static_cast<int>(doc.cableSet.size());
    doc.spacing = ExactNumber(spacing, 0, true);
    // Numbers become cable indices, and 0 becomes -1, an absent electrode.
    for (SequenceQuadruple& q : numbered)
        for (int& n : q)
            n = n == 0 ? -1 : indexOf[static_cast<size_t>(n)];
    finishSequenceProtocol(doc, numbered, context.live.criteria);
    return ReadResult{std::move(doc), std::move(warnings), true};
}

Format abemSequenceFormat()
{
    Format f = sequenceFormat("abem-sequence", "ABEM protocol", "ABEM", ".xml",
                              [](const Document& doc, const std::vector<ExportRow>& rows, const SequenceOptions& o,
                                 std::vector<std::string>* warnings) {
                                  // Electrodes are numbered by abemElectrodeNumbers, so cable ind
                                  // values are written when they all fit; otherwise cable
                                  // positions are used.
                                  return abemSequence(rows, abemElectrodeNumbers(doc, rows), o.channels, o.arrayType,
                                                      warnings);
                              });
    f.dialogNameRu = "Протокол ABEM";
    f.identify = looksLikeAbemSequence;
    f.prepare = prepareAbemSequence;
    f.read = readAbemSequence;
    return f;
}

} // namespace tesk
