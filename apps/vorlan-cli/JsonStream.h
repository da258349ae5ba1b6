// A JSON writer that streams: each value goes to the output as it is given, so printing a drawing's
// millions of vertices needs no document of them in memory. The text is the same, byte for byte, as
// nlohmann's dump with an indent of two spaces (numbers by its own shortest form, non-finite numbers as
// null), so what vorlan-cli printed before keeps its form.
//
// A part of a document can be formatted on another thread: Fork gives a stream into memory that stands
// where this one stands, and Join puts its text in, in the order the parts are joined.

#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlan::cli {

// A finite double as nlohmann's dump writes it (its shortest form: "120.183", "0.0", "1e-05"), at `at`;
// gives the end. Most numbers of a drawing were read from a few decimals, and for those the decimals are
// found straight away: the value times 10^d (d up to 7) is a whole number r, r / 10^d reads back to the
// value, and it lies well inside the value's rounding interval (3/8 of a step from it at most), where the
// library's search finds it too as the only number of that length. Anything else goes to the library.
inline char* FormatJsonDouble(char* at, double value) {
  static_assert(std::numeric_limits<long double>::digits >= 64, "the distance below needs extended precision");
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-3 && magnitude < 1e9) {
    // The rounding interval's narrower half: below a power of two the step down is half the step up.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const bool powerOfTwo = (bits & ((std::uint64_t{1} << 52) - 1)) == 0;
    const double step = std::ldexp(1.0, static_cast<int>(bits >> 52) - 1075 - (powerOfTwo ? 1 : 0));
    double scale = 1;
    for (int d = 0; d <= 7; ++d, scale *= 10) {
      const double scaled = magnitude * scale;
      if (scaled >= 0x1p52) break;
      const double whole = std::nearbyint(scaled);
      const double margin = 0.375 * step * scale;
      // Far off already in plain doubles (the exact product is within scaled * 2^-53 of `scaled`).
      if (std::fabs(scaled - whole) > margin + scaled * 0x1p-52) continue;
      // In extended precision the product is within 2^-64 of itself, far below the margin.
      const long double off = static_cast<long double>(magnitude) * scale - static_cast<long double>(whole);
      if (std::fabs(off) > static_cast<long double>(margin)) continue;
      // The digits of r, then the point put in where its decimals say.
      char digits[24];
      const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(whole));
      int count = static_cast<int>(written.ptr - digits);
      // The same number may pass only with one decimal more (the distance is measured to 2^-64, and at
      // the margin that tells): its zero goes.
      int decimals = d;
      while (decimals > 0 && digits[count - 1] == '0') {
        --count;
        --decimals;
      }
      if (value < 0) *at++ = '-';
      if (count > decimals) {
        std::memcpy(at, digits, static_cast<std::size_t>(count - decimals));
        at += count - decimals;
        *at++ = '.';
        if (decimals == 0) {
          *at++ = '0';
        } else {
          std::memcpy(at, digits + count - decimals, static_cast<std::size_t>(decimals));
          at += decimals;
        }
      } else {
        *at++ = '0';
        *at++ = '.';
        std::memset(at, '0', static_cast<std::size_t>(decimals - count));
        at += decimals - count;
        std::memcpy(at, digits, static_cast<std::size_t>(count));
        at += count;
      }
      return at;
    }
  }
  if (value == 0) {
    // As the library writes zero, with the sign of a negative one.
    if (std::signbit(value)) *at++ = '-';
    std::memcpy(at, "0.0", 3);
    return at + 3;
  }
  return nlohmann::detail::to_chars(at, at + 64, value);
}

class TJsonStream {
 public:
  explicit TJsonStream(std::FILE* out) : Out(out) { Grow(out ? BufferSize : 256); }
  ~TJsonStream() {
    if (Out) Flush();
  }
  TJsonStream(TJsonStream&& other) noexcept
      : Out(std::exchange(other.Out, nullptr)),
        Data(std::move(other.Data)),
        Size(std::exchange(other.Size, 0)),
        Capacity(std::exchange(other.Capacity, 0)),
        Levels(std::move(other.Levels)) {}
  TJsonStream& operator=(TJsonStream&&) = delete;
  TJsonStream(const TJsonStream&) = delete;
  TJsonStream& operator=(const TJsonStream&) = delete;

  void BeginObject() { Open('{', false); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('[', true); }
  void EndArray() { Close(']'); }

  // The key of the next value in an object.
  void Key(std::string_view key) {
    Separate();
    AppendString(key);
    Append(": ", 2);
  }

  void Null() { Scalar("null", 4); }
  void Bool(bool value) { value ? Scalar("true", 4) : Scalar("false", 5); }
  void Int(std::int64_t value) {
    BeforeValue();
    char* at = Room(24);
    Size += static_cast<std::size_t>(std::to_chars(at, at + 24, value).ptr - at);
    AfterValue();
  }
  void Double(double value) {
    BeforeValue();
    if (!std::isfinite(value)) {
      Append("null", 4);
    } else {
      // The shortest form that reads back to the same double, as the library's own dump writes it.
      char* at = Room(64);
      Size += static_cast<std::size_t>(FormatJsonDouble(at, value) - at);
    }
    AfterValue();
  }
  // A text; bytes that are not UTF-8 become U+FFFD, as the library's dump with its replace handler does.
  void String(std::string_view value) {
    BeforeValue();
    AppendString(value);
    AfterValue();
  }

  // A stream into memory that goes on from where this one stands; `afterValue` says that the array or
  // object it stands in holds a value by then (one that another part, joined before it, writes).
  [[nodiscard]] TJsonStream Fork(bool afterValue) const {
    TJsonStream part(nullptr);
    ForkInto(part, afterValue);
    return part;
  }
  // The same into a part already made (joined before): its memory serves again.
  void ForkInto(TJsonStream& part, bool afterValue) const {
    part.Size = 0;
    part.Levels = Levels;
    if (afterValue && !part.Levels.empty()) part.Levels.back().Empty = false;
  }
  // Puts in the text of a part forked from this stream at the place it stands now, and goes on from
  // where the part ended.
  void Join(TJsonStream& part) {
    if (Out && Size + part.Size > Capacity) {
      Flush();
      if (part.Size >= Capacity) {
        std::fwrite(part.Data.get(), 1, part.Size, Out);
        part.Size = 0;
      }
    }
    Append(part.Data.get(), part.Size);
    part.Size = 0;
    Levels = std::move(part.Levels);
    AfterValue();
  }

  // The memory the stream holds for its text.
  [[nodiscard]] std::size_t Reserved() const { return Capacity; }

  // Ends the document with a new line and writes what is left; false when the output failed.
  bool Finish() {
    Append("\n", 1);
    Flush();
    return std::fflush(Out) == 0 && !std::ferror(Out);
  }

 private:
  static constexpr std::size_t BufferSize = 1 << 16;

  struct TLevel {
    bool Array = false;
    bool Empty = true;
  };

  // Room for n more bytes at the end of the text: a stream into a file writes what it holds first, one
  // into memory grows.
  char* Room(std::size_t n) {
    if (Size + n > Capacity) {
      if (Out) Flush();
      if (Size + n > Capacity) Grow(std::max(Capacity * 2, Size + n));
    }
    return Data.get() + Size;
  }
  void Grow(std::size_t capacity) {
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (Size) std::memcpy(bigger.get(), Data.get(), Size);
    Data = std::move(bigger);
    Capacity = capacity;
  }
  void Append(const char* text, std::size_t n) {
    std::memcpy(Room(n), text, n);
    Size += n;
  }

  void Indent(std::size_t depth) {
    std::memset(Room(depth * 2), ' ', depth * 2);
    Size += depth * 2;
  }

  // Before a key in an object or a value in an array: the comma, the new line and the indent.
  void Separate() {
    if (Levels.empty()) return;
    TLevel& level = Levels.back();
    const std::size_t indent = Levels.size() * 2;
    char* at = Room(indent + 2);
    if (!level.Empty) *at++ = ',';
    *at++ = '\n';
    std::memset(at, ' ', indent);
    Size = static_cast<std::size_t>(at + indent - Data.get());
    level.Empty = false;
  }
  void BeforeValue() {
    if (!Levels.empty() && Levels.back().Array) Separate();
  }
  void AfterValue() {
    if (Out && Size >= BufferSize) Flush();
  }
  void Scalar(const char* text, std::size_t n) {
    BeforeValue();
    Append(text, n);
    AfterValue();
  }
  void Open(char bracket, bool array) {
    BeforeValue();
    Append(&bracket, 1);
    Levels.push_back({array, true});
  }
  void Close(char bracket) {
    const bool empty = Levels.back().Empty;
    Levels.pop_back();
    if (!empty) {
      Append("\n", 1);
      Indent(Levels.size());
    }
    Append(&bracket, 1);
    AfterValue();
  }
  void AppendString(std::string_view value) {
    bool plain = true;
    for (const char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\') {
        plain = false;
        break;
      }
    }
    if (plain) {
      char* at = Room(value.size() + 2);
      *at++ = '"';
      std::memcpy(at, value.data(), value.size());
      at[value.size()] = '"';
      Size += value.size() + 2;
    } else {
      const std::string text =
          nlohmann::json(std::string(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      Append(text.data(), text.size());
    }
  }
  void Flush() {
    if (Size) std::fwrite(Data.get(), 1, Size, Out);
    Size = 0;
  }

  std::FILE* Out;
  std::unique_ptr<char[]> Data;
  std::size_t Size = 0;
  std::size_t Capacity = 0;
  std::vector<TLevel> Levels;
};

}  // namespace vorlan::cli
