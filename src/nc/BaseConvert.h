#pragma once
// The editor's number converter: a whole number given in decimal, binary or hexadecimal shown in all
// three bases. Hexadecimal comes out in upper case; binary and hexadecimal without leading zeros (at
// least one digit remains).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlan {

struct TBaseNumbers {
  std::string Dec;
  std::string Bin;
  std::string Hex;
};

// The number text in base 10, 2 or 16 in all three bases; none when the text is empty, holds a digit
// the base does not have, or does not fit in 64 bits.
std::optional<TBaseNumbers> ConvertBase(std::string_view text, int base);

}  // namespace vorlan
