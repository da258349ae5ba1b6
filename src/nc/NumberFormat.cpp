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

}  // namespace vorlan
