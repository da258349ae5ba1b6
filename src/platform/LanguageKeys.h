#pragma once
// The manifest of language keys: every section and key the program looks up in a language file. A
// test holds the shipped english.lng against it, so a text the program asks for is never missing from
// the file we ship. A feature that looks up a new key adds it here and to english.lng.

#include <span>
#include <string_view>

namespace vorlan {

struct TLanguageKey {
  std::string_view Section;
  std::string_view Key;
};

std::span<const TLanguageKey> LanguageKeys();

// Keys the shell uses by name.
namespace LangKeys {
inline constexpr std::string_view WarningCaption = "450";  // String: caption of warning boxes
inline constexpr std::string_view ConfigNotSaved = "490";  // String: the settings could not be saved
inline constexpr std::string_view ConfigNotRead = "491";   // String: the settings could not be read
}  // namespace LangKeys

}  // namespace vorlan
