// hershey2fnd: turns one Hershey font in the .jhf text form into a Vorlan single-line font (.fnd).
//
//   hershey2fnd [--extra-code N] input.jhf output.fnd
//
// A .jhf file holds one glyph per record: columns 1-5 a glyph number, 6-8 the number of coordinate
// pairs (the margin pair included), then the left and right margins and the strokes as pairs of
// letters, each letter's value being its code minus 'R'; the pair " R" lifts the pen. Y grows downwards.
// A record longer than a line continues on the next lines. The records stand for the character codes
// 32, 33, ... in file order; the 96th, past '~', is a small extra symbol that --extra-code places at a
// Latin-1 code (the degree sign, 176, in the roman faces), and is left out without it.
//
// The glyphs are scaled so that a capital is 1 unit high (measured on 'E'), with the baseline at y = 0
// and the ink of each glyph starting at x = 0; glyphs without strokes (the space) are left out, so the
// text layout gives the space its own width.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/VectFont.h"

namespace {

using vorlan::TPoint2D;

struct THersheyGlyph {
  std::vector<std::vector<std::pair<int, int>>> Strokes;  // font units, Y down
};

int Coordinate(char c) {
  return int(static_cast<unsigned char>(c)) - int('R');
}

// Reads every glyph record of a .jhf file, joining records that run over several lines.
std::vector<THersheyGlyph> ReadJhf(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + fileName);
  std::vector<THersheyGlyph> glyphs;
  std::string line;
  std::string record;
  std::size_t expected = 0;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (record.empty()) {
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      if (line.size() < 10) throw std::runtime_error(fileName + ":" + std::to_string(lineNumber) + ": short record");
      const int pairs = std::stoi(line.substr(5, 3));
      if (pairs < 1) throw std::runtime_error(fileName + ":" + std::to_string(lineNumber) + ": bad pair count");
      expected = 8 + 2 * std::size_t(pairs);
    }
    record += line;
    if (record.size() < expected) continue;
    if (record.size() > expected)
      throw std::runtime_error(fileName + ":" + std::to_string(lineNumber) + ": record longer than its pair count");
    THersheyGlyph glyph;
    std::vector<std::pair<int, int>> stroke;
    for (std::size_t i = 10; i + 1 < record.size(); i += 2) {
      if (record[i] == ' ' && record[i + 1] == 'R') {
        if (!stroke.empty()) glyph.Strokes.push_back(std::move(stroke));
        stroke.clear();
        continue;
      }
      stroke.emplace_back(Coordinate(record[i]), Coordinate(record[i + 1]));
    }
    if (!stroke.empty()) glyph.Strokes.push_back(std::move(stroke));
    glyphs.push_back(std::move(glyph));
    record.clear();
  }
  if (!record.empty()) throw std::runtime_error(fileName + ": the last record is cut short");
  return glyphs;
}

std::unique_ptr<vorlan::TVectChar> Convert(const THersheyGlyph& glyph, int baseline, double scale) {
  int minX = 1 << 20;
  for (const auto& stroke : glyph.Strokes)
    for (const auto& [x, y] : stroke) minX = std::min(minX, x);
  auto result = std::make_unique<vorlan::TVectChar>();
  for (const auto& stroke : glyph.Strokes) {
    std::vector<TPoint2D> points;
    points.reserve(stroke.size());
    for (const auto& [x, y] : stroke) points.push_back(vorlan::MakePoint2D((x - minX) * scale, (baseline - y) * scale));
    result->AddStroke(points);
  }
  return result;
}

int Run(int argc, char** argv) {
  std::optional<int> extraCode;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--extra-code" && i + 1 < argc) {
      extraCode = std::stoi(argv[++i]);
      if (*extraCode < 128 || *extraCode > 255) throw std::runtime_error("--extra-code must be 128-255");
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    std::cerr << "usage: hershey2fnd [--extra-code N] input.jhf output.fnd\n";
    return 2;
  }
  const std::vector<THersheyGlyph> glyphs = ReadJhf(files[0]);
  constexpr std::size_t FirstCode = 32;
  constexpr std::size_t AsciiGlyphs = 127 - FirstCode;  // ' ' to '~'
  if (glyphs.size() < AsciiGlyphs) throw std::runtime_error(files[0] + ": fewer glyphs than the printable ASCII set");

  // A capital's height: the vertical extent of 'E', which has neither descender nor overshoot.
  const THersheyGlyph& capital = glyphs['E' - FirstCode];
  int top = 1 << 20, baseline = -(1 << 20);
  for (const auto& stroke : capital.Strokes)
    for (const auto& [x, y] : stroke) {
      top = std::min(top, y);
      baseline = std::max(baseline, y);
    }
  if (baseline <= top) throw std::runtime_error(files[0] + ": 'E' has no height to scale by");
  const double scale = 1.0 / (baseline - top);

  vorlan::TVectFont font;
  for (std::size_t i = 0; i < AsciiGlyphs; ++i)
    if (!glyphs[i].Strokes.empty()) font.SetChar(std::int32_t(FirstCode + i), Convert(glyphs[i], baseline, scale));
  if (extraCode && glyphs.size() > AsciiGlyphs && !glyphs[AsciiGlyphs].Strokes.empty())
    font.SetChar(*extraCode, Convert(glyphs[AsciiGlyphs], baseline, scale));
  font.SaveToFile(files[1]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "hershey2fnd: " << e.what() << "\n";
    return 1;
  }
}
