// The streamed JSON of vorlan-cli against the JSON library's own dump: numbers and whole documents,
// written in one go or in parts formatted apart and joined.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "JsonStream.h"

namespace vorlan::cli {
namespace {

std::string Library(double value) {
  char text[64];
  return {text, nlohmann::detail::to_chars(text, text + sizeof text, value)};
}

std::string Ours(double value) {
  char text[64];
  return {text, FormatJsonDouble(text, value)};
}

double Parse(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Numbers read from decimals (as a drawing's coordinates are), their neighbours one step away either
// side (the values whose short form lies near the edge of the rounding interval), and doubles of any
// bits: each written as the library writes it.
TEST(JsonStream, NumbersAreWrittenAsTheLibraryWritesThem) {
  std::mt19937_64 random(20261214);
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.1,
                                0.001,
                                0.00099999999,
                                1e-4,
                                1e-5,
                                0.5,
                                1e9,
                                999999999.5,
                                1e15,
                                1e16,
                                123456789.1234567,
                                0x1p52,
                                0x1p-20,
                                5e-324,
                                1.7976931348623157e308};
  for (int e = -12; e <= 40; ++e) {
    values.push_back(std::ldexp(1.0, e));
    values.push_back(std::pow(10.0, e));
  }
  for (int i = 0; i < 300000; ++i) {
    // Up to nine decimals on up to ten whole digits.
    const int decimals = static_cast<int>(random() % 10);
    const int whole = static_cast<int>(random() % 11);
    std::string text = std::to_string(whole ? random() % static_cast<std::uint64_t>(std::pow(10.0, whole)) : 0);
    if (decimals) {
      std::string fraction = std::to_string(random() % static_cast<std::uint64_t>(std::pow(10.0, decimals)));
      text += "." + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    const double value = (random() & 1 ? -1 : 1) * Parse(text);
    values.push_back(value);
    values.push_back(std::nextafter(value, HUGE_VAL));
    values.push_back(std::nextafter(value, -HUGE_VAL));
    std::uint64_t bits = random();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) values.push_back(any);
  }
  int mismatches = 0;
  for (const double value : values) {
    const std::string expected = Library(value);
    const std::string written = Ours(value);
    if (written != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "value " << std::hexfloat << value << ": the library writes " << expected << ", we write "
                    << written;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// A document of every kind of value, streamed to a file in one go and again in parts formatted apart
// (joined in order, one part after nothing and one after values it does not see): the library's dump.
TEST(JsonStream, PartsJoinedInOrderGiveTheLibrarysDump) {
  // Keys in the order given, as the stream writes them.
  using TDocument = nlohmann::ordered_json;
  TDocument items = TDocument::array();
  for (int i = 0; i < 400; ++i) {
    items.push_back({{"id", i},
                     {"name", i % 7 ? "plain" : "n\xC3\xA4me \"quoted\"\n"},
                     {"on", i % 2 == 0},
                     {"none", nullptr},
                     {"x", i * 0.125 - 3.3},
                     {"list", TDocument::array()},
                     {"nested", {{"y", 1e-7 * i}, {"z", TDocument::object()}}}});
  }
  const TDocument document = {{"first", 1}, {"items", items}, {"last", "end"}};
  const std::string expected = document.dump(2, ' ', false, TDocument::error_handler_t::replace) + "\n";

  auto writeItem = [](TJsonStream& out, const TDocument& item) {
    out.BeginObject();
    out.Key("id");
    out.Int(item["id"].get<int>());
    out.Key("name");
    out.String(item["name"].get<std::string>());
    out.Key("on");
    out.Bool(item["on"].get<bool>());
    out.Key("none");
    out.Null();
    out.Key("x");
    out.Double(item["x"].get<double>());
    out.Key("list");
    out.BeginArray();
    out.EndArray();
    out.Key("nested");
    out.BeginObject();
    out.Key("y");
    out.Double(item["nested"]["y"].get<double>());
    out.Key("z");
    out.BeginObject();
    out.EndObject();
    out.EndObject();
    out.EndObject();
  };
  for (const std::size_t partSize : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{400}}) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
      TJsonStream out(file);
      out.BeginObject();
      out.Key("first");
      out.Int(1);
      out.Key("items");
      out.BeginArray();
      if (partSize == 0) {
        for (const auto& item : items) writeItem(out, item);
      } else {
        std::vector<TJsonStream> parts;
        for (std::size_t begin = 0; begin < items.size(); begin += partSize) {
          parts.clear();
          const std::size_t end = std::min(items.size(), begin + partSize);
          // Formatted last to first: each part only knows where it starts.
          for (std::size_t i = begin; i < end; ++i) parts.push_back(out.Fork(i > begin));
          for (std::size_t i = end; i-- > begin;) writeItem(parts[i - begin], items[i]);
          for (TJsonStream& part : parts) out.Join(part);
        }
      }
      out.EndArray();
      out.Key("last");
      out.String("end");
      out.EndObject();
      ASSERT_TRUE(out.Finish());
    }
    std::rewind(file);
    std::string written;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) written.append(buffer, n);
    std::fclose(file);
    const auto differ = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    EXPECT_TRUE(written == expected) << "parts of " << partSize << ": from byte " << (differ.first - written.begin())
                                     << " we write \""
                                     << std::string(differ.first, std::min(differ.first + 40, written.end()))
                                     << "\", the library \""
                                     << std::string(differ.second, std::min(differ.second + 40, expected.end()))
                                     << "\"";
  }
}

}  // namespace
}  // namespace vorlan::cli
