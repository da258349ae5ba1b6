#pragma once
// INI files as the configuration, the language files and the post-processor definitions use them: a
// file of [Section] headers and Key=Value lines, held whole in memory.
//
// Sections and keys keep the order they have in the file and new ones are appended in the order they
// are written; comments and lines the class does not understand are written back as they were. Lookups
// of sections and keys ignore ASCII case, as the INI files the program has always read did. A line
// whose first non-blank character is ";" is a comment; a ";" anywhere else belongs to the value. Keys
// and values are trimmed of blanks. Numbers are read and written with "." whatever the user's locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

class TIniFile {
 public:
  TIniFile() = default;

  // Parses INI text; never fails (lines that are neither headers, comments nor Key=Value are kept as
  // they are so that writing the file back loses nothing).
  static TIniFile Parse(std::string_view text);
  // Reads a file; raises EStreamError when it exists but cannot be read. A missing file gives an empty
  // INI file, which reads every key as its default.
  static TIniFile LoadFromFile(const std::string& fileName);

  std::string ToString() const;
  // Writes through a temporary file and a rename: a failed save leaves the previous file whole. Raises
  // EStreamError on failure.
  void SaveToFile(const std::string& fileName) const;

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // The value as it stands in the file, or none when the key is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  // Integers, reals and Booleans fall back to the default when the key is missing or its value is not a
  // number of that kind. Booleans are integers: any value other than 0 is true.
  std::int64_t ReadInteger(std::string_view section, std::string_view key, std::int64_t defaultValue) const;
  double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int64_t value);
  void WriteFloat(std::string_view section, std::string_view key, double value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

 private:
  struct TLine {
    std::string Key;    // empty for a kept line (comment, blank or unreadable)
    std::string Value;  // the value, or the whole kept line
    bool IsEntry = false;
  };
  struct TSection {
    std::string Name;
    std::vector<TLine> Lines;
  };

  const TSection* FindSection(std::string_view name) const;
  TSection* FindSection(std::string_view name);
  static const TLine* FindEntry(const TSection& section, std::string_view key);

  std::vector<TLine> Preamble;  // comments before the first section
  std::vector<TSection> SectionList;
};

// Numbers as the INI files, the language files and the JSON output write them: "." as decimal
// separator, never the locale's, and the shortest text that reads back to the same value.
std::string FormatFloat(double value);
// Strict readers: the whole trimmed text must be the number; otherwise none.
std::optional<double> ParseFloat(std::string_view text);
std::optional<std::int64_t> ParseInteger(std::string_view text);

}  // namespace vorlan
