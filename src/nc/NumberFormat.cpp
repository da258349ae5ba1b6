#include "nc/NumberFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorlan {

namespace {

// Reads a run of digits (possibly none) at pos; false when the number grows beyond limit.
bool ReadCount(std::string_view text, std::size_t& pos, int limit, int& result) {
  result = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    result = result * 10 + (text[pos] - '0');
    if (result > limit) return false;
    ++pos;
  }
  return true;
}

// Sign and padding around the digits, as printf places them.
std::string Pad(const TNumberFormat& format, bool negative, std::string digits, bool zeroPadAllowed) {
  std::string sign;
  if (negative)
    sign = "-";
  else if (format.Plus)
    sign = "+";
  else if (format.Space)
    sign = " ";
  const std::size_t length = sign.size() + digits.size();
  if (format.Width <= 0 || length >= static_cast<std::size_t>(format.Width)) return sign + digits;
  const std::size_t fill = static_cast<std::size_t>(format.Width) - length;
  if (format.LeftAlign) return sign + digits + std::string(fill, ' ');
  if (format.ZeroPad && zeroPadAllowed) return sign + std::string(fill, '0') + digits;
  return std::string(fill, ' ') + sign + digits;
}

}  // namespace

std::optional<TNumberFormat> ParseNumberFormat(std::string_view text) {
  TNumberFormat format;
  std::size_t pos = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '-')
      format.LeftAlign = true;
    else if (c == '+')
      format.Plus = true;
    else if (c == ' ')
      format.Space = true;
    else if (c == '0')
      format.ZeroPad = true;
    else
      break;
  }
  const std::size_t widthStart = pos;
  if (!ReadCount(text, pos, MaxFormatWidth, format.Width)) return std::nullopt;
  bool any = pos > widthStart || format.ZeroPad;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    int precision = 0;
    if (!ReadCount(text, pos, MaxIntegerPrecision, precision)) return std::nullopt;
    format.Precision = precision;
    any = true;
  }
  if (pos != text.size() || !any) return std::nullopt;
  return format;
}

std::string FormatReal(const TNumberFormat& format, double value) {
  const int precision = format.Precision < 0 ? 6 : std::min(format.Precision, MaxRealPrecision);
  std::string digits = fmt::format("{:.{}f}", std::fabs(value), precision);
  bool negative = std::signbit(value);
  if (negative && digits.find_first_not_of("0.") == std::string::npos) negative = false;
  return Pad(format, negative, std::move(digits), true);
}

std::string FormatInteger(const TNumberFormat& format, std::int64_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
  std::string digits = fmt::format("{}", magnitude);
  if (format.Precision == 0 && magnitude == 0) digits.clear();
  if (format.Precision > 0 && digits.size() < static_cast<std::size_t>(format.Precision))
    digits.insert(0, static_cast<std::size_t>(format.Precision) - digits.size(), '0');
  // printf ignores the zero flag of an integer conversion that has a precision.
  return Pad(format, negative, std::move(digits), format.Precision < 0);
}

std::string DeleteTrailingZeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  return text;
}

namespace {

// Writes a plain "%.<precision>f" of value into out (at least 32 characters); 0 when the value is one
// the fast path cannot be sure of (too large, or so near half a unit that only the exact binary value
// can say which way it rounds): FormatReal then writes it.
std::size_t PlainFixed(char* out, int precision, double value) {
  static constexpr double Powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  static constexpr std::int64_t IntPowers[] = {1,      10,      100,      1000,      10000,
                                               100000, 1000000, 10000000, 100000000, 1000000000};
  if (precision < 0 || precision > 9) return 0;
  const double scaled = value * Powers[precision];
  if (!(std::fabs(scaled) < 1e13)) return 0;  // NaN too
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 1e-6 + std::fabs(scaled) * 4e-16) return 0;
  std::int64_t units = static_cast<std::int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  const bool negative = units < 0;
  if (negative) units = -units;
  const std::int64_t integer = units / IntPowers[precision];
  std::int64_t decimals = units % IntPowers[precision];
  char digits[24];
  int n = 0;
  std::int64_t rest = integer;
  do {
    digits[n++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest > 0);
  std::size_t length = 0;
  if (negative) out[length++] = '-';  // units == 0 never keeps a minus sign
  while (n > 0) out[length++] = digits[--n];
  if (precision > 0) {
    out[length++] = '.';
    for (int i = precision - 1; i >= 0; --i) {
      out[length + static_cast<std::size_t>(i)] = static_cast<char>('0' + decimals % 10);
      decimals /= 10;
    }
    length += static_cast<std::size_t>(precision);
  }
  return length;
}

}  // namespace

void AppendReal(std::string& out, const TNumberFormat& format, double value, bool deleteTrailingZeros) {
  // A width of one pads nothing: every number has a digit.
  const bool plain = !format.LeftAlign && !format.Plus && !format.Space && !format.ZeroPad && format.Width <= 1;
  char buffer[40];
  std::size_t length = plain ? PlainFixed(buffer, format.Precision < 0 ? 6 : format.Precision, value) : 0;
  if (length == 0) {
    std::string text = FormatReal(format, value);
    out += deleteTrailingZeros ? DeleteTrailingZeros(std::move(text)) : text;
    return;
  }
  if (deleteTrailingZeros && std::find(buffer, buffer + length, '.') != buffer + length)
    while (buffer[length - 1] == '0') --length;
  out.append(buffer, length);
}

}  // namespace vorlan
