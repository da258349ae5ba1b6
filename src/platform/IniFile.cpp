/*
 * Reads, edits and writes INI text while keeping every line that is not an entry (comments,
 * blanks, malformed lines), so saved text matches what was read except where values changed. Parse
 * splits the text into a preamble and sections of TLine, each either a key/value entry or a kept
 * raw line, and ToString writes them back in the same order. Lookups match section and key names
 * ignoring ASCII case and take the first matching key. The Read functions fall back to a default
 * when a key is missing or does not parse; the Write functions edit the line vectors in place.
 * ParseInteger, ParseFloat and FormatFloat convert numbers both ways.
 */
#include "platform/IniFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/Stream.h"

namespace vorlan {

namespace {

// Only ASCII whitespace is removed. The result is a view into the argument's characters, so it
// must not outlive them.
std::string_view Trim(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Only A to Z are folded; other bytes, such as those of UTF-8 letters, must match exactly.
char FoldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folding maps each byte to one byte, so names of different lengths can never match and the size
// test settles them at once.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsBlankLine(const std::string& line) {
  return Trim(line).empty();
}

}  // namespace

// The sign comes before the hex prefix: "-$10" gives -16, but "$-10" is refused because from_chars
// into an unsigned type takes no minus sign.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Colours and flags may have been written in hexadecimal by hand ("$FF00" or "0xFF00").
  int base = 10;
  if (text.starts_with('$')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  // The magnitude is parsed unsigned so the most negative value still fits; anything beyond 64
  // bits makes from_chars report an error and is refused.
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr auto maxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > maxPositive + 1) return std::nullopt;
    // The most negative int64 has no positive counterpart to negate, so it is built directly:
    // "-0x8000000000000000" gives it, and "-0x8000000000000001" is refused.
    return magnitude == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > maxPositive) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

// from_chars for double takes no leading '+', hence the strip. "inf", "nan" and overflowing text
// such as "1e999" are refused by the checks below.
std::optional<double> ParseFloat(std::string_view text) {
  text = Trim(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FormatFloat(double value) {
  if (!std::isfinite(value)) return fmt::format("{}", value);
  if (value == 0) return "0";
  char buffer[128];
  // Plain decimals for the magnitudes that settings and coordinates have; the exponent form only where
  // the plain one would be unreadably long.
  const double magnitude = std::fabs(value);
  // Without a precision, to_chars writes the shortest text that reads back to the same double: 0.1
  // gives "0.1" and 2.5e-7 gives "2.5e-07" in the general form.
  const auto format = (magnitude >= 1e-6 && magnitude < 1e16) ? std::chars_format::fixed : std::chars_format::general;
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  if (ec != std::errc()) return fmt::format("{}", value);
  return std::string(buffer, end);
}

TIniFile TIniFile::Parse(std::string_view text) {
  TIniFile ini;
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(3);  // left by an editor
  // Points at the vector that takes the next line: the preamble until the first header, then the
  // lines of the section last named.
  std::vector<TLine>* lines = &ini.Preamble;
  while (!text.empty()) {
    const auto eol = text.find('\n');
    std::string_view raw = text.substr(0, eol);
    // A last line without a line feed is taken whole, and text ending in "\n" yields no extra
    // empty line.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    // Only one carriage return is dropped, so "x\r\r\n" keeps one in the line, which ToString
    // restores.
    if (raw.ends_with('\r')) raw.remove_suffix(1);

    const std::string_view line = Trim(raw);
    if (line.starts_with('[')) {
      const auto close = line.find(']');
      // A line such as "[broken" with no ']' falls through to the entry test below instead of
      // opening a section.
      if (close != std::string_view::npos) {
        // Text after ']' is ignored: "[Main] ; note" names Main. The header line itself is not
        // stored; ToString writes it as "[Main]".
        const std::string_view name = Trim(line.substr(1, close - 1));
        // A section that appears twice is one section, as the lookups always treated it.
        TSection* section = ini.FindSection(name);
        if (!section) {
          ini.SectionList.push_back(TSection{std::string(name), {}});
          section = &ini.SectionList.back();
        }
        lines = &section->Lines;
        continue;
      }
    }
    const auto equals = line.find('=');
    // Comments, lines without '=' and lines such as "=x" with an empty key are stored raw and
    // untrimmed, so their indentation comes back unchanged.
    if (line.starts_with(';') || equals == std::string_view::npos || Trim(line.substr(0, equals)).empty()) {
      lines->push_back(TLine{{}, std::string(raw), false});
      continue;
    }
    // Only the first '=' splits: "a = b=c " gives key "a" and value "b=c", written back as
    // "a=b=c".
    lines->push_back(
        TLine{std::string(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1))), true});
  }
  return ini;
}

TIniFile TIniFile::LoadFromFile(const std::string& fileName) {
  std::error_code ec;
  const auto status = std::filesystem::status(fileName, ec);
  // A missing file gives an empty file, so every read falls to its default; a path whose status
  // cannot be read counts as missing too.
  if (!std::filesystem::exists(status)) return TIniFile();
  if (!std::filesystem::is_regular_file(status)) throw EStreamError("\"" + fileName + "\" is not a file");
  return Parse(ReadWholeFile(fileName));
}

std::string TIniFile::ToString() const {
  std::string text;
  const auto writeLines = [&text](const std::vector<TLine>& lines) {
    for (const auto& line : lines) {
      if (line.IsEntry) {
        text += line.Key;
        text += '=';
      }
      text += line.Value;
      // Reading takes one carriage return before the line feed as part of the line end, so a kept
      // line that ends in one gets another to come back as it was.
      if (!line.IsEntry && line.Value.ends_with('\r')) text += '\r';
      text += '\n';
    }
  };
  writeLines(Preamble);
  for (const auto& section : SectionList) {
    text += '[';
    text += section.Name;
    text += "]\n";
    writeLines(section.Lines);
  }
  // Reading drops a byte order mark at the start of the file; a first line that begins with one more
  // (a file that had two) gets one in front to drop.
  if (text.starts_with(ByteOrderMark)) text.insert(0, ByteOrderMark);
  return text;
}

void TIniFile::SaveToFile(const std::string& fileName) const {
  WriteFileAtomically(fileName, ToString());
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
  for (const auto& section : SectionList)
    if (SameName(section.Name, name)) return &section;
  return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(std::string_view name) {
  // The object is not const in this overload, so removing the const that the shared lookup added
  // is allowed.
  return const_cast<TSection*>(std::as_const(*this).FindSection(name));
}

const TIniFile::TLine* TIniFile::FindEntry(const TSection& section, std::string_view key) {
  // The first of duplicate keys wins, as it always did.
  for (const auto& line : section.Lines)
    if (line.IsEntry && SameName(line.Key, key)) return &line;
  return nullptr;
}

bool TIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Find(section, key).has_value();
}

std::vector<std::string> TIniFile::Sections() const {
  std::vector<std::string> names;
  for (const auto& section : SectionList) names.push_back(section.Name);
  return names;
}

std::vector<std::string> TIniFile::Keys(std::string_view sectionName) const {
  std::vector<std::string> keys;
  if (const TSection* section = FindSection(sectionName)) {
    for (const auto& line : section->Lines)
      if (line.IsEntry && FindEntry(*section, line.Key) == &line) keys.push_back(line.Key);
  }
  return keys;
}

std::optional<std::string> TIniFile::Find(std::string_view sectionName, std::string_view key) const {
  const TSection* section = FindSection(sectionName);
  if (!section) return std::nullopt;
  const TLine* line = FindEntry(*section, key);
  if (!line) return std::nullopt;
  return line->Value;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  auto value = Find(section, key);
  return value ? std::move(*value) : std::string(defaultValue);
}

std::int64_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int64_t defaultValue) const {
  const auto value = Find(section, key);
  if (!value) return defaultValue;
  // Text that does not parse gives the default: "12abc" and an empty value both do, while "0x1F"
  // gives 31.
  return ParseInteger(*value).value_or(defaultValue);
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double defaultValue) const {
  const auto value = Find(section, key);
  if (!value) return defaultValue;
  return ParseFloat(*value).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // Any nonzero integer reads as true, "-1" included; words such as "true" do not parse and give
  // the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view sectionName, std::string_view key, std::string_view value) {
  // A value is one line; a line break would turn the rest into a key of its own.
  std::string clean(Trim(value));
  std::replace_if(
      clean.begin(), clean.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');

  TSection* section = FindSection(sectionName);
  if (!section) {
    // A new section is set apart by one blank line, unless the last section or preamble is empty
    // or already ends in a blank line.
    std::vector<TLine>& previous = SectionList.empty() ? Preamble : SectionList.back().Lines;
    if (!previous.empty() && !(!previous.back().IsEntry && IsBlankLine(previous.back().Value)))
      previous.push_back(TLine{{}, {}, false});
    SectionList.push_back(TSection{std::string(Trim(sectionName)), {}});
    section = &SectionList.back();
  }
  if (const TLine* found = FindEntry(*section, key)) {
    // Only the first of duplicate keys is updated; its key spelling and position stay as they
    // were.
    const_cast<TLine*>(found)->Value = std::move(clean);
    return;
  }
  // A new key goes after the last key of its section, before the blank lines and comments that lead
  // to the next section.
  auto at = section->Lines.end();
  while (at != section->Lines.begin() && !std::prev(at)->IsEntry) --at;
  // Walks back over trailing comments and blanks: for lines [a=1, b=2, "", ";x"] the new key goes
  // in at index 2. A section without any entry has it appended at the end.
  if (at == section->Lines.begin()) at = section->Lines.end();
  section->Lines.insert(at, TLine{std::string(Trim(key)), std::move(clean), true});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int64_t value) {
  WriteString(section, key, fmt::format("{}", value));
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, FormatFloat(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(std::string_view sectionName, std::string_view key) {
  TSection* section = FindSection(sectionName);
  if (!section) return;
  // Every entry with the key is removed, duplicates included; comments and blank lines stay.
  std::erase_if(section->Lines, [key](const TLine& line) { return line.IsEntry && SameName(line.Key, key); });
}

void TIniFile::EraseSection(std::string_view sectionName) {
  // Every section whose name matches is removed along with all its lines.
  std::erase_if(SectionList, [sectionName](const TSection& section) { return SameName(section.Name, sectionName); });
}

}  // namespace vorlan
