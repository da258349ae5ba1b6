#pragma once
// The language file: every text the user sees (captions, hints, list items, messages, status texts,
// report lines) by section and key. One file is loaded whole at start and can be switched while the
// program runs; when it is missing every lookup gives an empty text and the windows keep the texts
// built into them.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/IniFile.h"
#include "platform/LanguageKeys.h"

namespace vorlan {

// What a "*|*" in a value becomes: carriage return and line feed, as the language files have always
// meant it. Qt lays it out exactly like a lone line feed in labels, buttons, tool tips, message boxes and
// text editors, so the files need not change for this platform.
inline constexpr std::string_view LanguageLineBreak = "\r\n";

class TLanguageFile {
 public:
  explicit TLanguageFile(TIniFile ini) : Ini(std::move(ini)) {}

  // The value with each "*|*" turned into a line break, or none when the key is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  // The same, with an empty text for a missing key.
  std::string Text(std::string_view section, std::string_view key) const;

  const TIniFile& Entries() const { return Ini; }

 private:
  TIniFile Ini;
};

// Loads programFolder/languages/<name>.lng. path receives the full file name, for the message that
// tells the user it is missing. Gives none when the file does not exist or cannot be read.
std::unique_ptr<TLanguageFile> OpenLanguageFile(const std::string& programFolder, const std::string& name,
                                                std::string& path);

// The loaded language file of the program (or none) with the path it was looked for at.
class TLanguage {
 public:
  // Releases the current file and loads the named one; returns whether it was found.
  bool Open(const std::string& programFolder, const std::string& name);
  void Reset(std::unique_ptr<TLanguageFile> file, std::string path);

  const TLanguageFile* File() const { return Loaded.get(); }
  const std::string& Path() const { return FilePath; }

  std::string Lookup(std::string_view section, std::string_view key) const;
  std::string LangString(LangKey key) const { return Lookup("String", LangKeyText(key)); }
  std::string LangMain(std::string_view key) const { return Lookup("frmMain", key); }
  std::string LangToolWin(std::string_view key) const { return Lookup("frmToolWin", key); }
  std::string LangHint(std::string_view name) const;

 private:
  std::unique_ptr<TLanguageFile> Loaded;
  std::string FilePath;
};

// Replaces every "*|*" of text by a line break.
std::string ExpandLineBreaks(std::string text);

// Each "%d" of a language text in turn becomes the next count; the text is never used as a printf format,
// so a translation with more "%d" than counts (or a stray "%s") keeps them as written.
std::string FormatCounts(const std::string& format, std::initializer_list<std::uint32_t> counts);

}  // namespace vorlan
