/*
 * Parses the filter text that TUserServices file dialogs take into TFileFilter entries. The text
 * is split on '|' into alternating names and pattern lists, and each list is split on ';' with
 * surrounding spaces trimmed. A name left with no usable pattern receives "*".
 */
#include "platform/UserServices.h"

#include <string_view>

namespace vorlan {

namespace {

// Keeps empty pieces, so "a||b" gives three parts and "Name|" gives "Name" and an empty list.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return parts;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::vector<TFileFilter> ParseFileFilter(const std::string& filter) {
  std::vector<TFileFilter> filters;
  if (filter.empty()) return filters;
  const auto parts = Split(filter, '|');
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    TFileFilter entry{parts[i], {}};
    if (i + 1 < parts.size()) {
      for (const auto& pattern : Split(parts[i + 1], ';')) {
        auto clean = Trimmed(pattern);
        if (!clean.empty()) entry.Patterns.push_back(std::move(clean));
      }
    }
    // Reached for a trailing name with no '|' after it, or for a list such as " ; " that trims to
    // nothing.
    if (entry.Patterns.empty()) entry.Patterns.push_back("*");
    filters.push_back(std::move(entry));
  }
  return filters;
}

}  // namespace vorlan
