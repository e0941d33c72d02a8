// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/formats/Spreadsheet.h"

#include "core/numeric/Codepage.h"
#include "core/numeric/Errors.h"
#include "core/numeric/FileIo.h"

#include <freexl.h>
#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace tesk {

namespace {

// The leading bytes of an OLE compound file and of a zip local header, which readXlsx and
// readSpreadsheet compare against a file's start.
constexpr std::string_view kOleMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kZipMagic = "PK\x03\x04";
// Both the .xlsx and the .xls paths report encryption in these same words.
const std::string kEncrypted = "password-protected or encrypted workbook";

// readXlsx knows no path; readSpreadsheet puts the file's path in.
[[noreturn]] void fail(const std::string& reason)
{
    // The empty path is filled in when readSpreadsheet catches and rethrows the error.
    throw FormatError(std::string(), reason);
}

std::string lowerExtension(std::string_view path)
{
    // Only ASCII letters are lowered, so ".XLSX" compares equal to ".xlsx"; other bytes pass
    // unchanged.
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return ext;
}

// Encodes a code point below 0x10000 in one to three bytes, e.g. 0x0D as one byte, 0x416 as 0xD0
// 0x96. The only caller passes four hex digits, so nothing larger arrives.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Workbook texts escape characters XML cannot hold as "_xHHHH_" (a carriage return is "_x000D_").
std::string unescapeXstring(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        // An escape needs all seven characters "_xHHHH_" and exactly four hex digits. "a_x000D_b"
        // becomes 'a', CR, 'b', while "_x00G1_" stays as written.
        if (text[i] == '_' && i + 7 <= text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            const char* first = text.data() + i + 2;
            const auto [end, ec] = std::from_chars(first, first + 4, cp, 16);
            if (ec == std::errc() && end == first + 4) {
                appendUtf8(out, cp);
                i += 7;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::string toCp1251(std::string_view utf8)
{
    // Texts without "_x" skip the unescaping pass.
    if (utf8.find("_x") == std::string_view::npos)
        return utf8ToCp1251(utf8);
    return utf8ToCp1251(unescapeXstring(utf8));
}

std::string numberText(double value)
{
    if (value == 0)
        return "0"; // also for -0
    std::array<char, 32> buf{};
    // to_chars writes the shortest text that reads back to the same double (0.1 gives "0.1"). On
    // failure the text is empty, which SheetBuilder::place treats as no cell.
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return ec == std::errc() ? std::string(buf.data(), end) : std::string();
}

std::string_view trim(std::string_view s)
{
    // Blanks, tabs, CR and LF count as white space at both ends.
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A number cell's text normalised to the shortest round trip; anything that is no
// finite number is kept as it stands, so a damaged cell still shows what it holds.
std::string numberCellText(std::string_view raw)
{
    const std::string_view t = trim(raw);
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole trimmed text must parse and be finite. " 1.50 " becomes "1.5", while "inf", "nan"
    // or text with a trailing unit are kept raw. from_chars takes no leading '+', so "+5" stays
    // text.
    if (ec == std::errc() && end == t.data() + t.size() && !t.empty() && std::isfinite(value))
        return numberText(value);
    return toCp1251(raw);
}

// Days from 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // Shifting the year to start in March puts February 29 at a year's end. Days are then counted
    // in 400-year eras of 146097 days. daysFromCivil(1970, 1, 1) traces to era 4, yoe 369, doy
    // 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The spreadsheet serial number of "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" (or with "T"),
// or "HH:MM:SS"; nullopt for anything else. The 1900 system counts the phantom
// 1900-02-29, so dates before March 1900 are one day nearer its start.
std::optional<double> serialOfDateText(std::string_view text, bool date1904)
{
    text = trim(text);
    auto number = [&text](size_t pos, size_t len, int& out) {
        if (pos + len > text.size())
            return false;
        const char* first = text.data() + pos;
        const auto [end, ec] = std::from_chars(first, first + len, out);
        return ec == std::errc() && end == first + len;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    double days = 0;
    size_t timeAt = 0;
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        if (!number(0, 4, y) || !number(5, 2, mo) || !number(8, 2, d) || mo < 1 || mo > 12 || d < 1 || d > 31)
            return std::nullopt;
        const long long day = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
        // In the 1904 system day 0 is 1904-01-01. In the 1900 system dates from 1900-03-01 on
        // count from 1899-12-30, so 1900-03-01 is 61; earlier ones count from 1899-12-31, so
        // 1900-01-01 is 1.
        if (date1904)
            days = static_cast<double>(day - daysFromCivil(1904, 1, 1));
        else if (day < daysFromCivil(1900, 3, 1))
            days = static_cast<double>(day - daysFromCivil(1899, 12, 31));
        else
            days = static_cast<double>(day - daysFromCivil(1899, 12, 30));
        if (text.size() == 10)
            return days;
        if (text[10] != ' ' && text[10] != 'T')
            return std::nullopt;
        timeAt = 11;
    }
    // The time must be HH:MM:SS at timeAt, which is 0 for a bare time. "12:00:00" alone gives 0.5;
    // seconds up to 60 are accepted.
    if (text.size() < timeAt + 8 || text[timeAt + 2] != ':' || text[timeAt + 5] != ':' || !number(timeAt, 2, h) ||
        !number(timeAt + 3, 2, mi) || !number(timeAt + 6, 2, s) || h > 23 || mi > 59 || s > 60)
        return std::nullopt;
    double seconds = h * 3600.0 + mi * 60.0 + s;
    std::string_view rest = text.substr(timeAt + 8);
    if (!rest.empty() && rest.front() == '.') {
        double fraction = 0;
        // The digits after '.' get a leading "0", so ".5" parses as 0.5 seconds; remove_prefix
        // then drops the '.' and the digits.
        const std::string digits = "0" + std::string(rest.substr(0, rest.find_first_not_of("0123456789", 1)));
        std::from_chars(digits.data(), digits.data() + digits.size(), fraction);
        seconds += fraction;
        rest.remove_prefix(digits.size() - 1);
    }
    // Only a trailing "Z" may follow; any other suffix, such as a zone offset, rejects the text.
    if (!rest.empty() && rest != "Z")
        return std::nullopt;
    return days + seconds / 86400.0;
}

// ---- zip ----

struct ZipCloser {
    // zip_discard closes the archive without writing anything back.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

ZipHandle openZip(std::string_view bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 libzip does not free the bytes, so the caller's buffer has to outlive the
    // archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        fail("cannot open the workbook's zip archive");
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        // When opening from a source fails, the source still belongs to the caller and is freed
        // here.
        zip_source_free(source);
        const int code = zip_error_code_zip(&error);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        // Without a directory, a file that begins with the zip signature counts as truncated; any
        // other file counts as no zip at all.
        if (code == ZIP_ER_NOZIP)
            fail(bytes.substr(0, kZipMagic.size()) == kZipMagic
                     ? "damaged or truncated workbook: the zip archive has no directory"
                     : "not an .xlsx workbook: the file is no zip archive");
        fail("damaged workbook: " + why);
    }
    zip_error_fini(&error);
    return ZipHandle(archive);
}

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The unpacked bytes of one member, nullopt when the archive lacks it. The size the
// zip directory states is checked before anything is inflated and the inflation
// stops there, so a member claiming little cannot unpack to more.
std::optional<std::string> readMember(zip_t* zip, const std::string& name, const SpreadsheetLimits& limits)
{
    // Member names are matched ignoring case.
    const zip_int64_t index = zip_name_locate(zip, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0)
        return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        fail("damaged workbook: cannot read the zip entry of " + name);
    // Encrypted members are rejected before anything is inflated.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        fail(kEncrypted);
    if (!(st.valid & ZIP_STAT_SIZE))
        fail("damaged workbook: the zip entry of " + name + " states no size");
    if (st.size > limits.maxUnpackedBytes)
        fail("the part " + name + " unpacks to " + std::to_string(st.size) + " bytes, more than the limit of " +
             std::to_string(limits.maxUnpackedBytes));
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0));
    if (!file)
        fail("damaged workbook: cannot unpack " + name + " (" + zip_strerror(zip) + ")");
    const size_t size = static_cast<size_t>(st.size);
    std::string out;
    // The reservation is capped at 64 MiB, so a large stated size does not allocate up front.
    out.reserve(std::min<size_t>(size, size_t{64} << 20));
    std::array<char, 65536> chunk;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), chunk.data(), chunk.size());
        if (got < 0)
            fail("damaged workbook: cannot unpack " + name + " (" + zip_file_strerror(file.get()) + ")");
        if (got == 0)
            break;
        // Each chunk is checked against the room left under the stated size before it is appended.
        if (static_cast<size_t>(got) > size - out.size())
            fail("damaged workbook: " + name + " unpacks to more than its zip entry states");
        out.append(chunk.data(), static_cast<size_t>(got));
    }
    // A member that unpacks to less than stated also fails, so a returned member always has
    // exactly the stated size.
    if (out.size() != size)
        fail("damaged workbook: " + name + " unpacks to less than its zip entry states");
    return out;
}

// ---- XML ----

// One parsed part; the document points into text.
struct XmlPart {
    // load_buffer_inplace parses inside this buffer, so the document points into text. parsePart
    // keeps the part behind a unique_ptr, so text never moves after parsing.
    std::string text;
    pugi::xml_document doc;
};

std::unique_ptr<XmlPart> parsePart(zip_t* zip, const std::string& name, const SpreadsheetLimits& limits)
{
    std::optional<std::string> bytes = readMember(zip, name, limits);
    if (!bytes)
        return nullptr;
    auto part = std::make_unique<XmlPart>();
    part->text = std::move(*bytes);
    // A text of blanks only (<t xml:space="preserve"> </t>) is a value, so it is kept. A
    // value held in its element rather than a node of its own saves a third of a sheet's nodes.
    const pugi::xml_parse_result r =
        part->doc.load_buffer_inplace(part->text.data(), part->text.size(),
                                      pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata);
    if (!r)
        fail("damaged workbook: " + name + " is no well-formed XML (" + r.description() + " at byte " +
             std::to_string(r.offset) + ")");
    return part;
}

// Writers differ in namespace prefixes ("x:sheet"), so elements and attributes are
// matched by their local name.
bool isLocal(const char* name, std::string_view local)
{
    // The name after the last colon is compared, so "x:sheet" and "sheet" both match "sheet".
    const std::string_view n(name);
    const size_t colon = n.rfind(':');
    return (colon == std::string_view::npos ? n : n.substr(colon + 1)) == local;
}

pugi::xml_node child(pugi::xml_node node, std::string_view local)
{
    // Returns an empty node when nothing matches. pugixml's empty nodes give empty values and
    // children, so chained calls such as child(child(root, ...), ...) need no checks.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && isLocal(c.name(), local))
            return c;
    return {};
}

pugi::xml_attribute attribute(pugi::xml_node node, std::string_view local)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (isLocal(a.name(), local))
            return a;
    return {};
}

pugi::xml_node rootElement(const XmlPart& part)
{
    return part.doc.document_element();
}

// The text of a shared string or inline string: its <t>, or the <t> of its rich-text
// runs <r>; phonetic runs <rPh> are no part of the value.
std::string stringItemText(pugi::xml_node item)
{
    std::string text;
    // Only direct <t> children and the <t> of each <r> run count; every other element is skipped.
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (isLocal(c.name(), "t"))
            text += c.child_value();
        else if (isLocal(c.name(), "r"))
            text += child(c, "t").child_value();
    }
    // The pieces are joined first and converted to CP1251 once.
    return toCp1251(text);
}

struct Relationship {
    std::string type;
    std::string target; ///< member name, resolved against the source part
};

std::string directoryOf(const std::string& part)
{
    // The directory keeps its trailing slash; a part at the archive's root gives "".
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target as a member name: relative to the source's folder, or from
// the archive's root when it starts with "/"; "." and ".." resolved.
std::string resolveTarget(const std::string& sourceDir, std::string_view target)
{
    // From "xl/worksheets/", "../media/a.png" resolves to "xl/media/a.png". A ".." at the root is
    // dropped, and so are empty segments from doubled slashes.
    std::string path =
        !target.empty() && target.front() == '/' ? std::string(target.substr(1)) : sourceDir + std::string(target);
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, slash - start);
        if (segment == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!segment.empty() && segment != ".") {
            parts.push_back(segment);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

std::map<std::string, Relationship> readRelationships(zip_t* zip, const std::string& sourcePart,
                                                      const SpreadsheetLimits& limits)
{
    std::map<std::string, Relationship> rels;
    const std::string dir = directoryOf(sourcePart);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the root part "" gives "_rels/.rels".
    const std::string name = dir + "_rels/" + sourcePart.substr(dir.size()) + ".rels";
    const std::unique_ptr<XmlPart> part = parsePart(zip, name, limits);
    // A part without relationships yields an empty map, not an error.
    if (!part)
        return rels;
    for (pugi::xml_node r = rootElement(*part).first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || !isLocal(r.name(), "Relationship"))
            continue;
        // External targets name no archive member and are skipped.
        if (std::string_view(attribute(r, "TargetMode").value()) == "External")
            continue;
        // A repeated Id keeps the last relationship read.
        rels[attribute(r, "Id").value()] = {attribute(r, "Type").value(),
                                            resolveTarget(dir, attribute(r, "Target").value())};
    }
    return rels;
}

// The type's last path segment must equal last exactly: ".../officeDocument" matches
// "officeDocument", but ".../xofficeDocument" does not, because a '/' must precede it.
bool typeIs(const Relationship& rel, std::string_view last)
{
    const std::string_view type = rel.type;
    return type.size() > last.size() && type.substr(type.size() - last.size()) == last &&
           type[type.size() - last.size() - 1] == '/';
}

// Converts to letters counting from 1: 0 gives "A", 25 "Z", 26 "AA", 701 "ZZ".
std::string columnName(size_t column)
{
    std::string name;
    for (size_t c = column + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), char('A' + (c - 1) % 26));
    return name;
}

[[noreturn]] void failOutside(std::string_view cell, const SpreadsheetLimits& limits)
{
    // The message names the last cell allowed; a maxColumns of 0 names column A so the index
    // cannot wrap below zero.
    fail("cell " + std::string(cell) + " lies outside the " + std::to_string(limits.maxRows) + " rows and " +
         std::to_string(limits.maxColumns) + " columns a sheet may have (last cell " +
         columnName(limits.maxColumns == 0 ? 0 : limits.maxColumns - 1) + std::to_string(limits.maxRows) + ")");
}

// "B7" as 0-based row 6, column 1; out-of-limit references fail before any number
// can overflow.
std::pair<size_t, size_t> parseCellReference(std::string_view ref, const SpreadsheetLimits& limits)
{
    size_t i = 0, column = 0, row = 0;
    // Letters are read case-insensitively through | 0x20. The limit is checked after each letter,
    // so the column cannot overflow.
    for (; i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z')); ++i) {
        column = column * 26 + static_cast<size_t>((ref[i] | 0x20) - 'a' + 1);
        if (column > limits.maxColumns)
            failOutside(ref, limits);
    }
    const size_t digits = i;
    for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9'; ++i) {
        row = row * 10 + static_cast<size_t>(ref[i] - '0');
        if (row > limits.maxRows)
            failOutside(ref, limits);
    }
    // Letters, then digits, then the end are required, and row 0 is invalid. "AA10" gives row 9,
    // column 26; "$A$1" fails.
    if (digits == 0 || i == digits || i != ref.size() || row == 0)
        fail("damaged workbook: \"" + std::string(ref) + "\" is no cell reference");
    return {row - 1, column - 1};
}

struct SheetEntry {
    std::string name; ///< UTF-8, as the workbook holds it
    std::string relId;
};

class SheetBuilder {
public:
    // The builder keeps references, so rows and limits must outlive it.
    SheetBuilder(std::vector<std::vector<std::string>>& rows, const SpreadsheetLimits& limits)
        : m_rows(rows), m_limits(limits)
    {
    }
    void place(size_t row, size_t column, std::string text)
    {
        // Empty text places nothing, so empty cells neither lengthen a row nor count.
        if (text.empty())
            return;
        if (row >= m_rows.size())
            m_rows.resize(row + 1);
        std::vector<std::string>& cells = m_rows[row];
        // Rows of a table are mostly as long as the one before.
        if (cells.empty() && row > 0)
            cells.reserve(std::max(m_rows[row - 1].size(), column + 1));
        if (column >= cells.size()) {
            // The count includes the gap slots a row grows by: a first cell at column 9 of an
            // empty row counts 10.
            m_cells += column + 1 - cells.size();
            if (m_cells > m_limits.maxCells)
                fail("the sheet holds more than " + std::to_string(m_limits.maxCells) + " cells");
            cells.resize(column + 1);
        }
        // A cell placed twice keeps the later text and does not count again.
        cells[column] = std::move(text);
    }

private:
    std::vector<std::vector<std::string>>& m_rows;
    const SpreadsheetLimits& m_limits;
    size_t m_cells = 0;
};

std::string cellText(pugi::xml_node cell, const std::vector<std::string>& shared, bool date1904, std::string_view where)
{
    // The t attribute selects how the value is read; a cell without t is a number.
    const std::string_view type = attribute(cell, "t").value();
    const char* value = child(cell, "v").child_value();
    if (type == "inlineStr")
        return stringItemText(child(cell, "is"));
    if (type == "s") {
        const std::string_view t = trim(value);
        // An empty shared-string index gives an empty cell.
        if (t.empty())
            return {};
        size_t index = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), index);
        // The index must be a whole number within the shared table.
        if (ec != std::errc() || end != t.data() + t.size() || index >= shared.size())
            fail("damaged workbook: cell " + std::string(where) + " refers to shared string \"" + std::string(t) +
                 "\" of " + std::to_string(shared.size()));
        return shared[index];
    }
    if (type == "b") {
        const std::string_view t = trim(value);
        // "1" and "true" give "1"; any other non-empty value gives "0".
        return t.empty() ? std::string() : (t == "1" || t == "true") ? "1" : "0";
    }
    if (type == "str" || type == "e")
        return toCp1251(value);
    if (type == "d") {
        // Date cells become their serial number when serialOfDateText reads them, else their raw
        // text.
        if (const std::optional<double> serial = serialOfDateText(value, date1904))
            return numberText(*serial);
        return toCp1251(value);
    }
    return numberCellText(value);
}

std::vector<std::vector<std::string>> readSheetData(const XmlPart& part, const std::vector<std::string>& shared,
                                                    bool date1904, const SpreadsheetLimits& limits)
{
    std::vector<std::vector<std::string>> rows;
    SheetBuilder builder(rows, limits);
    // Without sheetData the node is empty, the loop runs zero times and the sheet has no rows.
    const pugi::xml_node data = child(rootElement(part), "sheetData");
    size_t nextRow = 0;
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || !isLocal(row.name(), "row"))
            continue;
        // A row without r follows the previous row.
        size_t rowIndex = nextRow;
        if (const pugi::xml_attribute r = attribute(row, "r")) {
            const std::string_view t = trim(r.value());
            size_t number = 0;
            const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), number);
            if (ec != std::errc() || end != t.data() + t.size() || t.empty() || number == 0)
                fail("damaged workbook: \"" + std::string(t) + "\" is no row number");
            if (number > limits.maxRows)
                failOutside("A" + std::string(t), limits);
            rowIndex = number - 1;
        } else if (rowIndex >= limits.maxRows) {
            failOutside("A" + std::to_string(rowIndex + 1), limits);
        }
        size_t nextColumn = 0;
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
            if (cell.type() != pugi::node_element || !isLocal(cell.name(), "c"))
                continue;
            // A cell without r takes the next column of its row. A reference may name another row,
            // and then the cell is placed there.
            size_t cellRow = rowIndex, column = nextColumn;
            std::string where;
            if (const pugi::xml_attribute r = attribute(cell, "r")) {
                where = r.value();
                std::tie(cellRow, column) = parseCellReference(where, limits);
            } else {
                where = columnName(column) + std::to_string(cellRow + 1);
                if (column >= limits.maxColumns)
                    failOutside(where, limits);
            }
            builder.place(cellRow, column, cellText(cell, shared, date1904, where));
            // The next cell without r continues after this one's column, even when that column
            // came from a reference.
            nextColumn = column + 1;
        }
        nextRow = rowIndex + 1;
    }
    return rows;
}

} // namespace

// Only the extension, in any case, is tested.
bool isSpreadsheetPath(std::string_view path)
{
    const std::string ext = lowerExtension(path);
    return ext == ".xlsx" || ext == ".xlsm" || ext == ".xls";
}

SheetCells readXlsx(std::string_view bytes, const std::string& sheet, const SpreadsheetLimits& limits)
{
    // An encrypted workbook is an OLE compound file holding the encrypted package.
    if (bytes.substr(0, kOleMagic.size()) == kOleMagic)
        fail(kEncrypted);
    const ZipHandle zip = openZip(bytes);

    // The default part is used when the root relationships name no office document; several
    // matches leave the last one in Id order.
    std::string workbookPart = "xl/workbook.xml";
    for (const auto& [id, rel] : readRelationships(zip.get(), "", limits))
        if (typeIs(rel, "officeDocument"))
            workbookPart = rel.target;
    const std::unique_ptr<XmlPart> workbook = parsePart(zip.get(), workbookPart, limits);
    if (!workbook)
        fail("not an .xlsx workbook: the archive holds no workbook part");
    const pugi::xml_node root = rootElement(*workbook);
    if (!isLocal(root.name(), "workbook"))
        fail("not an .xlsx workbook: " + workbookPart + " holds no workbook");

    std::vector<SheetEntry> sheets;
    for (pugi::xml_node s = child(root, "sheets").first_child(); s; s = s.next_sibling())
        if (s.type() == pugi::node_element && isLocal(s.name(), "sheet"))
            sheets.push_back({attribute(s, "name").value(), attribute(s, "id").value()});
    if (sheets.empty())
        fail("the workbook holds no sheet");

    size_t chosen = 0;
    if (!sheet.empty()) {
        const auto it = std::find_if(sheets.begin(), sheets.end(),
                                     [&sheet](const SheetEntry& e) { return utf8ToCp1251(e.name) == sheet; });
        if (it == sheets.end())
            fail("the workbook has no sheet named \"" + sheet + "\"");
        chosen = static_cast<size_t>(it - sheets.begin());
    } else {
        // Without a name the workbook's active tab is read, and the first sheet when that index is
        // out of range.
        const unsigned active = attribute(child(child(root, "bookViews"), "workbookView"), "activeTab").as_uint(0);
        chosen = active < sheets.size() ? active : 0;
    }
    const bool date1904 = attribute(child(root, "workbookPr"), "date1904").as_bool(false);

    SheetCells result;
    result.sheetName = utf8ToCp1251(sheets[chosen].name);
    const std::map<std::string, Relationship> rels = readRelationships(zip.get(), workbookPart, limits);
    const auto rel = rels.find(sheets[chosen].relId);
    if (rel == rels.end())
        fail("damaged workbook: the sheet \"" + result.sheetName + "\" has no part");
    if (typeIs(rel->second, "chartsheet"))
        fail("the sheet \"" + result.sheetName + "\" is a chart and holds no cells");

    std::vector<std::string> shared;
    // Only the first sharedStrings relationship in Id order is read, and the loop stops there
    // whether or not its part exists.
    for (const auto& [id, r] : rels) {
        if (!typeIs(r, "sharedStrings"))
            continue;
        // A missing strings part leaves the table empty, and any cell that refers to it then fails
        // in cellText.
        if (const std::unique_ptr<XmlPart> part = parsePart(zip.get(), r.target, limits))
            for (pugi::xml_node si = rootElement(*part).first_child(); si; si = si.next_sibling())
                if (si.type() == pugi::node_element && isLocal(si.name(), "si"))
                    shared.push_back(stringItemText(si));
        break;
    }

    const std::unique_ptr<XmlPart> sheetPart = parsePart(zip.get(), rel->second.target, limits);
    if (!sheetPart)
        fail("damaged workbook: the part " + rel->second.target + " of sheet \"" + result.sheetName + "\" is missing");
    result.rows = readSheetData(*sheetPart, shared, date1904, limits);
    return result;
}

namespace {

struct FreexlCloser {
    void operator()(const void* handle) const { freexl_close(handle); }
};

std::string freexlReason(int code)
{
    switch (code) {
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return "not an .xls workbook: the file is no OLE compound file";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return "not an .xls workbook: the file holds no workbook stream";
    case FREEXL_INSUFFICIENT_MEMORY:
        return "not enough memory to read the workbook";
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return "the workbook's texts are in a code page that cannot be read";
    default:
        return "damaged workbook (FreeXL error " + std::to_string(code) + ")";
    }
}

} // namespace

SheetCells readXls(const std::string& path, const std::string& sheet, const SpreadsheetLimits& limits)
{
    {
        // Opening the file first reports a missing or unreadable file as IoError with the system's
        // reason.
        std::ifstream probe(path, std::ios::binary);
        if (!probe)
            throw IoError(path, std::strerror(errno));
    }
    const void* raw = nullptr;
    const int opened = freexl_open(path.c_str(), &raw);
    // FreeXL releases what it built when opening fails; only an open handle is closed.
    if (opened != FREEXL_OK)
        throw FormatError(path, freexlReason(opened));
    const std::unique_ptr<const void, FreexlCloser> handle(raw);

    unsigned info = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw FormatError(path, kEncrypted);
    unsigned sheetCount = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0)
        throw FormatError(path, "the workbook holds no sheet");
    unsigned dateMode = FREEXL_BIFF_DATEMODE_1900;
    // If the query fails, dateMode stays at the 1900 system.
    freexl_get_info(handle.get(), FREEXL_BIFF_DATEMODE, &dateMode);

    // FreeXL does not report which tab the workbook shows, so without a name the
    // first sheet is read.
    std::optional<unsigned short> chosen;
    std::string chosenName;
    // The loop stops at the first sheet whose name matches, or at the first sheet when no name is
    // given; chosenName then holds that sheet's name.
    for (unsigned short i = 0; i < sheetCount && !chosen; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle.get(), i, &name) != FREEXL_OK)
            throw FormatError(path, "damaged workbook: sheet " + std::to_string(i + 1) + " has no name");
        chosenName = utf8ToCp1251(name ? name : "");
        if (sheet.empty() || chosenName == sheet)
            chosen = i;
    }
    if (!chosen)
        throw FormatError(path, "the workbook has no sheet named \"" + sheet + "\"");
    if (int rc = freexl_select_active_worksheet(handle.get(), *chosen); rc != FREEXL_OK)
        throw FormatError(path, freexlReason(rc));
    unsigned rowCount = 0;
    unsigned short columnCount = 0;
    if (int rc = freexl_worksheet_dimensions(handle.get(), &rowCount, &columnCount); rc != FREEXL_OK)
        throw FormatError(path, freexlReason(rc));
    // The dimensions are checked against the limits before any cell is read.
    if (rowCount > limits.maxRows || columnCount > limits.maxColumns)
        throw FormatError(path, "the sheet spans " + std::to_string(rowCount) + " rows and " +
                                    std::to_string(columnCount) + " columns, more than the limit of " +
                                    std::to_string(limits.maxRows) + " rows and " + std::to_string(limits.maxColumns) +
                                    " columns");
    // The product is taken in 64 bits so it cannot wrap.
    if (std::uint64_t{rowCount} * columnCount > limits.maxCells)
        throw FormatError(path, "the sheet holds more than " + std::to_string(limits.maxCells) + " cells");

    SheetCells result;
    result.sheetName = chosenName;
    SheetBuilder builder(result.rows, limits);
    const bool date1904 = dateMode == FREEXL_BIFF_DATEMODE_1904;
    for (unsigned r = 0; r < rowCount; ++r) {
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue cell;
            if (int rc = freexl_get_cell_value(handle.get(), r, c, &cell); rc != FREEXL_OK)
                throw FormatError(path, "damaged workbook: cell " + columnName(c) + std::to_string(r + 1) + " (" +
                                            freexlReason(rc) + ")");
            std::string text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                // Integers are written as plain decimal text.
                text = std::to_string(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                text = utf8ToCp1251(cell.value.text_value ? cell.value.text_value : "");
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                // FreeXL hands dates over as text; the sheet's serial number is what the
                // cell holds (to the second).
                const std::string_view t = cell.value.text_value ? cell.value.text_value : "";
                const std::optional<double> serial = serialOfDateText(t, date1904);
                text = serial ? numberText(*serial) : utf8ToCp1251(t);
                break;
            }
            default:
                // Other cell types, such as blanks, leave the text empty, so nothing is placed.
                break;
            }
            builder.place(r, c, std::move(text));
        }
    }
    return result;
}

SheetCells readSpreadsheet(const std::string& path, const std::string& sheet)
{
    const std::string bytes = readFileBytes(path);
    // compare on a file shorter than the signature simply reports a mismatch.
    const bool zip = bytes.compare(0, kZipMagic.size(), kZipMagic) == 0;
    // An OLE file holding the encrypted package's UTF-16 name is an encrypted .xlsx; any other OLE
    // file is read as .xls.
    if (!zip && bytes.compare(0, kOleMagic.size(), kOleMagic) == 0) {
        // An encrypted .xlsx is an OLE file too; its directory names the encrypted package in UTF-16.
        constexpr std::string_view kEncryptedPackage{"E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32};
        if (bytes.find(kEncryptedPackage) != std::string::npos)
            throw FormatError(path, kEncrypted);
        return readXls(path, sheet);
    }
    // A non-zip file named .xls goes to FreeXL, which reports its own error.
    if (!zip && lowerExtension(path) == ".xls")
        return readXls(path, sheet);
    // Everything else is read as .xlsx, and format errors are rethrown with the file's path,
    // keeping their line and reason.
    try {
        return readXlsx(bytes, sheet);
    } catch (const FormatError& e) {
        throw FormatError(path, e.line(), e.reason());
    }
}

} // namespace tesk
