/*
 * Converts a whole number text between bases. It trims spaces, checks the base, accumulates digits
 * with an overflow guard and renders the value in bases 10, 2 and 16.
 */
#include "nc/BaseConvert.h"

#include <limits>

namespace vorlan {

namespace {

std::string InBase(std::uint64_t value, unsigned base) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string out;
  do {
    // Remainders are prepended. 10 in base 2 gives 0, 1, 0, 1, read as "1010". The do-while yields
    // "0" for zero.
    out.insert(out.begin(), Digits[value % base]);
    value /= base;
  } while (value != 0);
  return out;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // The value 99 exceeds every allowed base, so signs and other characters are rejected.
  return 99;
}

}  // namespace

std::optional<TBaseNumbers> ConvertBase(std::string_view text, int base) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || (base != 2 && base != 10 && base != 16)) return std::nullopt;
  const auto b = static_cast<std::uint64_t>(base);
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = DigitValue(c);
    if (digit >= base) return std::nullopt;
    // This refuses exactly when value*b+digit would exceed 2^64-1. "18446744073709551616" fails at
    // its last digit.
    if (value > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(digit)) / b)
      return std::nullopt;
    value = value * b + static_cast<std::uint64_t>(digit);
  }
  return TBaseNumbers{InBase(value, 10), InBase(value, 2), InBase(value, 16)};
}

}  // namespace vorlan
