// A JSON writer that streams: each value goes to the output as it is given, so printing a drawing's
// millions of vertices needs no document of them in memory. The text is the same, byte for byte, as
// nlohmann's dump with an indent of two spaces (numbers by its own shortest form, non-finite numbers as
// null), so what vorlan-cli printed before keeps its form.

#pragma once

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan::cli {

class TJsonStream {
 public:
  explicit TJsonStream(std::FILE* out) : Out(out) { Buffer.reserve(BufferSize + 256); }
  ~TJsonStream() { Flush(); }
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
    Buffer += ": ";
  }

  void Null() { Scalar("null"); }
  void Bool(bool value) { Scalar(value ? "true" : "false"); }
  void Int(std::int64_t value) {
    BeforeValue();
    char text[24];
    const auto written = std::to_chars(text, text + sizeof text, value);
    Buffer.append(text, written.ptr);
    AfterValue();
  }
  void Double(double value) {
    BeforeValue();
    if (!std::isfinite(value)) {
      Buffer += "null";
    } else {
      char text[64];
      // The shortest form that reads back to the same double, as the library's own dump writes it.
      char* end = nlohmann::detail::to_chars(text, text + sizeof text, value);
      Buffer.append(text, end);
    }
    AfterValue();
  }
  // A text; bytes that are not UTF-8 become U+FFFD, as the library's dump with its replace handler does.
  void String(std::string_view value) {
    BeforeValue();
    AppendString(value);
    AfterValue();
  }

  // Ends the document with a new line and writes what is left; false when the output failed.
  bool Finish() {
    Buffer += '\n';
    Flush();
    return std::fflush(Out) == 0 && !std::ferror(Out);
  }

 private:
  static constexpr std::size_t BufferSize = 1 << 16;

  struct TLevel {
    bool Array = false;
    bool Empty = true;
  };

  void Indent(std::size_t depth) { Buffer.append(depth * 2, ' '); }

  // Before a key in an object or a value in an array: the comma, the new line and the indent.
  void Separate() {
    if (Levels.empty()) return;
    TLevel& level = Levels.back();
    if (!level.Empty) Buffer += ',';
    Buffer += '\n';
    level.Empty = false;
    Indent(Levels.size());
  }
  void BeforeValue() {
    if (!Levels.empty() && Levels.back().Array) Separate();
  }
  void AfterValue() {
    if (Buffer.size() >= BufferSize) Flush();
  }
  void Scalar(const char* text) {
    BeforeValue();
    Buffer += text;
    AfterValue();
  }
  void Open(char bracket, bool array) {
    BeforeValue();
    Buffer += bracket;
    Levels.push_back({array, true});
  }
  void Close(char bracket) {
    const bool empty = Levels.back().Empty;
    Levels.pop_back();
    if (!empty) {
      Buffer += '\n';
      Indent(Levels.size());
    }
    Buffer += bracket;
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
      Buffer += '"';
      Buffer.append(value);
      Buffer += '"';
    } else {
      Buffer += nlohmann::json(std::string(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  }
  void Flush() {
    if (!Buffer.empty()) std::fwrite(Buffer.data(), 1, Buffer.size(), Out);
    Buffer.clear();
  }

  std::FILE* Out;
  std::string Buffer;
  std::vector<TLevel> Levels;
};

}  // namespace vorlan::cli
