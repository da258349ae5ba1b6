/*
 * Turns a language file into display texts: OpenLanguageFile builds the path, reads and parses the
 * file, and TLanguage keeps the result with that path. Lookups go through TLanguageFile::Find,
 * which expands each "*|*" via ExpandLineBreaks; with no file loaded, Lookup and its helpers give
 * empty texts.
 */
#include "platform/Language.h"

#include <filesystem>

#include "platform/Stream.h"

namespace vorlan {

// Counts are used in order; once they run out, or for a "%" not followed by "d", the characters
// are copied unchanged, so "%d of %d" with {3} gives "3 of %d".
std::string FormatCounts(const std::string& format, std::initializer_list<std::uint32_t> counts) {
  std::string text;
  auto next = counts.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' && next != counts.end()) {
      text += std::to_string(*next++);
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

std::string ExpandLineBreaks(std::string text) {
  constexpr std::string_view marker = "*|*";
  auto at = text.find(marker);
  if (at == std::string::npos) return text;
  // Built afresh rather than replaced in place: the text is short and the copy is simple.
  std::string expanded;
  expanded.reserve(text.size() + 8);
  std::size_t from = 0;
  for (; at != std::string::npos; at = text.find(marker, from)) {
    expanded.append(text, from, at - from);
    expanded.append(LanguageLineBreak);
    // The search resumes after the whole marker, so "A*|*B" becomes "A", carriage return, line
    // feed, "B".
    from = at + marker.size();
  }
  expanded.append(text, from, std::string::npos);
  return expanded;
}

std::optional<std::string> TLanguageFile::Find(std::string_view section, std::string_view key) const {
  auto value = Ini.Find(section, key);
  if (!value) return std::nullopt;
  return ExpandLineBreaks(std::move(*value));
}

std::string TLanguageFile::Text(std::string_view section, std::string_view key) const {
  return Find(section, key).value_or(std::string());
}

std::unique_ptr<TLanguageFile> OpenLanguageFile(const std::string& programFolder, const std::string& name,
                                                std::string& path) {
  // The path is set before the existence check so the caller can show it even when nullptr is
  // returned.
  path = (std::filesystem::path(programFolder) / "languages" / (name + ".lng")).string();
  std::error_code ec;
  // With the error_code overload, a failed status query reads as a missing file instead of
  // throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  try {
    return std::make_unique<TLanguageFile>(TIniFile::Parse(ReadWholeFile(path)));
  } catch (const EStreamError&) {
    return nullptr;  // unreadable counts as missing: the user is told the path either way
  }
}

bool TLanguage::Open(const std::string& programFolder, const std::string& name) {
  Loaded.reset();
  Loaded = OpenLanguageFile(programFolder, name, FilePath);
  return Loaded != nullptr;
}

void TLanguage::Reset(std::unique_ptr<TLanguageFile> file, std::string path) {
  Loaded = std::move(file);
  FilePath = std::move(path);
}

std::string TLanguage::Lookup(std::string_view section, std::string_view key) const {
  return Loaded ? Loaded->Text(section, key) : std::string();
}

std::string TLanguage::LangHint(std::string_view name) const {
  return Lookup("frmMain", std::string(name) + ".Hint");
}

}  // namespace vorlan
