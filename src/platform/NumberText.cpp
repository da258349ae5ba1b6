/*
 * Turns typed text into a double the same way in every locale: blanks are trimmed, any character
 * but a digit, sign, point or exponent letter rejects it, and the rest must parse whole to a
 * finite value.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <cmath>

namespace vorlan {

std::optional<double> ParseNumberText(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of(" \t");
  std::string_view body = text.substr(first, last - first + 1);
  for (char c : body)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
  // from_chars takes no leading plus.
  if (body.front() == '+') {
    body.remove_prefix(1);
    if (body.empty() || body.front() == '-' || body.front() == '+') return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  // "1.5.2" parses only up to its second point, so the end check rejects it.
  if (error != std::errc() || end != body.data() + body.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace vorlan
