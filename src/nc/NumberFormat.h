#pragma once
// The number formats of a post-processor definition. A definition writes a format as the middle of a
// printf conversion ("1.3" for three decimals, "1.1" for a tool number of at least one digit, "+1.3"
// for a sign on every value); the program reads that text into flags, width and precision and formats
// the number itself, so a definition can never hand the C library a conversion of its own choosing, and
// the decimal point is "." whatever the user's locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlan {

struct TNumberFormat {
  bool LeftAlign = false;  // "-"
  bool Plus = false;       // "+": a sign on positive values too
  bool Space = false;      // " ": a blank where a positive value has no sign
  bool ZeroPad = false;    // "0": zeros, not blanks, up to the width
  int Width = 0;
  int Precision = -1;  // none given: 6 decimals for a real, no minimum of digits for an integer

  bool operator==(const TNumberFormat&) const = default;
};

constexpr int MaxFormatWidth = 40;
constexpr int MaxRealPrecision = 15;
constexpr int MaxIntegerPrecision = 20;

// "[flags][width][.precision]" with the flags "-", "+", " " and "0"; none for anything else (a
// conversion letter, "*", a "%", a width or precision beyond the limits above, an empty text).
std::optional<TNumberFormat> ParseNumberFormat(std::string_view text);

// The value as "%<format>f" writes it, except that a value that rounds to zero never keeps a minus
// sign ("-0.000" is "0.000"). The value must be finite.
std::string FormatReal(const TNumberFormat& format, double value);
// The value as "%<format>d" writes it: the precision is the least number of digits.
std::string FormatInteger(const TNumberFormat& format, std::int64_t value);

// Deletes the zeros at the end of a text that holds a decimal point; the point stays ("2.000" gives
// "2.", "2.500" gives "2.5"). A text without a point is returned as it is.
std::string DeleteTrailingZeros(std::string text);

// Appends the value as FormatReal writes it, then without its trailing zeros when deleteTrailingZeros
// (as DeleteTrailingZeros). For the plain formats a program's coordinates use, it formats without the C
// library and without allocating: the streamed programs write tens of millions of numbers.
void AppendReal(std::string& out, const TNumberFormat& format, double value, bool deleteTrailingZeros);

}  // namespace vorlan
