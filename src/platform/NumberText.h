#pragma once
// Numbers typed by the user: a plain decimal number with "." as the decimal point, whatever the locale
// of the desktop, so that a value means the same in every language the program runs in.

#include <optional>
#include <string_view>

namespace vorlan {

// The number the text holds (blanks around it allowed; an exponent allowed), or none for anything
// else: an empty text, other characters, hexadecimal, infinity, NaN or a value out of range.
std::optional<double> ParseNumberText(std::string_view text);

}  // namespace vorlan
