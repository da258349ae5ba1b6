/*
 * Splits one G-code line into coloured spans by scanning it left to right. A ';' makes a comment
 * that runs to the end of the line. A '(' makes a comment up to and including its ')'. A letter
 * followed by number characters makes a word, classed by that letter. Letters with no number, or
 * with no class, are passed over and left as plain text between the spans.
 */
#include "nc/GCodeSyntax.h"

namespace vorlan {

namespace {

bool IsNumberChar(char c) {
  // A blank counts as part of a number, so "X 10" forms one word; blanks left at the end are
  // trimmed by the caller.
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ' ';
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether a G word's number is 0 to 3 (G0, G01, G2.0 ...).
bool IsMotionNumber(std::string_view digits) {
  // Leading blanks and a plus sign are skipped, then the leading zeros: for "01", i is 0, j is 1
  // and rest is "1".
  std::size_t i = 0;
  while (i < digits.size() && (digits[i] == ' ' || digits[i] == '+')) ++i;
  std::size_t j = i;
  while (j < digits.size() && digits[j] == '0') ++j;
  std::string_view rest = digits.substr(j);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  // A number that is empty or only blanks leaves j equal to i, so it is not a motion word.
  if (rest.empty()) return j > i;  // G0, G00
  if (rest[0] < '1' || rest[0] > '3') return false;
  rest.remove_prefix(1);
  // G1.0 is G1; G1.5 is not a motion word.
  if (rest.empty()) return true;
  // G12 fails here: after its 1 comes a 2, not a point.
  if (rest[0] != '.') return false;
  for (std::size_t k = 1; k < rest.size(); ++k)
    if (rest[k] != '0') return false;
  return true;
}

}  // namespace

void ClassifyGCodeLine(std::string_view line, std::vector<TGCodeSpan>& spans) {
  spans.clear();
  const int n = static_cast<int>(line.size());
  int i = 0;
  while (i < n) {
    const char c = line[static_cast<std::size_t>(i)];
    if (c == ';') {
      spans.push_back({i, n - i, TGCodeClass::Comment});
      return;
    }
    if (c == '(') {
      int j = i + 1;
      while (j < n && line[static_cast<std::size_t>(j)] != ')') ++j;
      // A parenthesis that is never closed makes the comment run to the end of the line.
      if (j < n) ++j;
      spans.push_back({i, j - i, TGCodeClass::Comment});
      i = j;
      continue;
    }
    const char letter = Upper(c);
    if (letter >= 'A' && letter <= 'Z') {
      int j = i + 1;
      while (j < n && IsNumberChar(line[static_cast<std::size_t>(j)])) ++j;
      // Trailing blanks belong to the gap, not to the word.
      int k = j;
      while (k > i + 1 && line[static_cast<std::size_t>(k - 1)] == ' ') --k;
      // A letter with no number after it (k == i + 1) makes no word, and the scan moves on one
      // character.
      if (k > i + 1) {
        TGCodeClass cls = TGCodeClass::Text;
        switch (letter) {
          case 'G':
            cls = IsMotionNumber(line.substr(static_cast<std::size_t>(i + 1), static_cast<std::size_t>(k - i - 1)))
                      ? TGCodeClass::Motion
                      : TGCodeClass::Code;
            break;
          case 'M':
            cls = TGCodeClass::Code;
            break;
          case 'X':
          case 'Y':
          case 'Z':
          case 'I':
          case 'J':
          case 'K':
          case 'R':
            cls = TGCodeClass::Coordinate;
            break;
          case 'F':
          case 'S':
            cls = TGCodeClass::FeedSpeed;
            break;
          case 'N':
            cls = TGCodeClass::BlockNumber;
            break;
          default:
            break;
        }
        // A letter with no class still consumes its number, so its digits are not scanned again as
        // a word.
        if (cls != TGCodeClass::Text) spans.push_back({i, k - i, cls});
        i = k;
        continue;
      }
    }
    ++i;
  }
}

}  // namespace vorlan
