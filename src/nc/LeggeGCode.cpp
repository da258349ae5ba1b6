#include "nc/LeggeGCode.h"

#include <array>
#include <charconv>
#include <cmath>

namespace vorlan {

namespace {

constexpr std::size_t npos = std::string_view::npos;
// An unknown-word text never grows past this: a line of megabytes of garbage is reported by its start.
constexpr std::size_t MaxUnknownText = 200;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLetter(char c) {
  return IsUpper(c) || (c >= 'a' && c <= 'z');
}
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
char UpperOf(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperOf(a[i]) != UpperOf(b[i])) return false;
  return true;
}

// The common case of a program's numbers, "-12.345": at most 15 digits, so the digits make an integer
// that a double holds exactly, divided by an exact power of ten; that one division rounds correctly, so
// the value is the one the general conversion gives. False for anything else, which goes the general
// way.
bool ConvertShortDecimal(std::string_view run, double& value) {
  static constexpr double Pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !run.empty() && run[0] == '-';
  if (negative) ++i;
  std::uint64_t mantissa = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; i < run.size(); ++i) {
    const char c = run[i];
    if (c >= '0' && c <= '9') {
      if (++digits > 15) return false;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  const double v = static_cast<double>(mantissa) / Pow10[decimals];
  value = negative ? -v : v;
  return true;
}

// Converts the whole text as one real number; none for anything else.
bool ConvertWhole(std::string_view run, double& value) {
  if (run.empty()) return false;
  if (ConvertShortDecimal(run, value)) return true;
  double v = 0;
  const auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), v);
  if (ec != std::errc() || end != run.data() + run.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Blanks n characters of line from pos, so that a consumed word is not found again while every other
// word keeps its place.
void Blank(std::string& line, std::size_t pos, std::size_t n) {
  for (std::size_t i = pos; i < pos + n && i < line.size(); ++i) line[i] = ' ';
}

// The length of the number run at the start of text (the characters ReadNumberRun looks at).
std::size_t RunLength(std::string_view text, bool plus) {
  std::size_t i = 0;
  if (plus && i < text.size() && text[i] == '+') ++i;
  while (i < text.size() && (IsDigit(text[i]) || text[i] == '-' || text[i] == '.')) ++i;
  return i;
}

// A word standing alone: no letter or digit right before it, and none right after it.
std::size_t FindWord(std::string_view line, std::string_view word, std::size_t from = 0) {
  if (word.empty()) return npos;
  for (std::size_t pos = line.find(word, from); pos != npos; pos = line.find(word, pos + 1)) {
    const bool before = pos == 0 || !(IsLetter(line[pos - 1]) || IsDigit(line[pos - 1]));
    const std::size_t end = pos + word.size();
    const bool after = end >= line.size() || !(IsLetter(line[end]) || IsDigit(line[end]));
    if (before && after) return pos;
  }
  return npos;
}

// The letters of ISO words a control understands that the reader does not need: block and program
// numbers, other G and M codes, spindle, tool, offsets, cycle parameters, the third arc word and the
// rotary axes. Reading skips them silently; anything else is reported.
constexpr std::string_view KnownIsoLetters = "ABCDFGHIJKLMNOPQRSTUXYZ";
constexpr std::array<bool, 26> KnownIsoLetter = [] {
  std::array<bool, 26> known{};
  for (char c : KnownIsoLetters) known[c - 'A'] = true;
  return known;
}();

}  // namespace

bool ReadNumberRun(std::string_view text, bool plus, double& value, std::size_t* used) {
  std::size_t start = 0;
  if (plus && !text.empty() && text[0] == '+') start = 1;
  const std::size_t end = RunLength(text, plus);
  if (used) *used = end;
  if (end <= start) return false;
  return ConvertWhole(text.substr(start, end - start), value);
}

std::size_t FindAddress(std::string_view line, std::string_view word, std::size_t from) {
  if (word.empty()) return npos;
  for (std::size_t pos = line.find(word, from); pos != npos; pos = line.find(word, pos + 1))
    if (pos == 0 || !IsLetter(line[pos - 1])) return pos;
  return npos;
}

std::size_t TLeggeGCode::Address(std::string_view line, std::string_view word) const {
  if (LettersIndexed && word.size() == 1 && IsUpper(word[0])) return FirstLetter[word[0] - 'A'];
  return FindAddress(line, word);
}

void TLeggeGCode::ResetState() {
  Motion = 0;
  ModalMotion = 0;
  ResultKind = ReadResult::Nothing;
  X = Y = Z = I = J = R = CycleR = 0;
  Feed = 0;
  SpindleSpeed = 0;
  FeedPerTurn = false;
  RetractToStart = false;
  Inch = false;
  Peck = 0;
  Unknown.clear();
}

bool TLeggeGCode::SignedNumbers() const {
  // A definition whose formats sign every value writes "X+5.000"; its programs are read with the sign.
  return XFormat.Plus || YFormat.Plus || ZFormat.Plus || ArcFormat.Plus;
}

void TLeggeGCode::AddUnknown(std::string_view word) {
  if (Unknown.size() >= MaxUnknownText) return;
  if (!Unknown.empty()) Unknown += ' ';
  Unknown.append(word.substr(0, MaxUnknownText - std::min(Unknown.size(), MaxUnknownText)));
}

bool TLeggeGCode::SetAxis(double& axis, std::string_view line, const std::string& prefix, bool absolute) {
  const std::size_t pos = Address(line, prefix);
  if (pos == npos) return false;
  double v = 0;
  if (!ReadNumberRun(line.substr(pos + prefix.size()), SignedNumbers(), v)) return false;
  axis = IncrementalMode && !absolute ? axis + v : v;
  return true;
}

bool TLeggeGCode::ParseLine(std::string_view text) {
  ResultKind = ReadResult::Nothing;
  Unknown.clear();
  bool read = false;
  bool shifted = false;  // Work no longer has the characters of text at their places
  Work.assign(text);

  // Comments: a tool-information comment gives the diameter; the line ends where a comment begins.
  if (!StartComment.empty() && Work.find(StartComment) != npos) {
    const std::size_t info = Work.find("TLDIA=");
    if (info != npos) {
      Work.erase(info, 6);
      shifted = true;
      std::size_t end = info;
      while (end < Work.size() && (IsDigit(Work[end]) || Work[end] == '.')) ++end;
      double d = 0;
      if (ConvertWhole(std::string_view(Work).substr(info, end - info), d)) {
        ToolDiameter = d;
        ResultKind = ReadResult::ToolInfo;
        read = true;
      }
    }
    const std::size_t comment = Work.find(StartComment);
    if (comment != npos) Work.resize(comment);
    shifted = shifted && info < Work.size();
  }
  // A return to the reference point: nothing after it is a target. ISO words may come in either case.
  const bool iso =
      DialectCode != PostDialect::Heidenhain && DialectCode != PostDialect::Xil && DialectCode != PostDialect::ShopBot;
  LettersIndexed = iso;
  if (!iso) {
    const std::size_t home = Work.find("G28");
    if (home != npos) Work.resize(home);
  }

  switch (DialectCode) {
    case PostDialect::Heidenhain:
      CheckFirstWord(Work);
      ReadHeidenhain(Work);
      break;
    case PostDialect::Xil:
      CheckFirstWord(Work);
      ReadXil(Work, read);
      break;
    case PostDialect::ShopBot:
      ReadShopBot(Work, read);
      return read;
    default:  // ISO, and an unknown dialect, which the writer writes as ISO
      ScanIso(Work, shifted ? std::string_view() : text.substr(0, Work.size()));
      ReadIso(Work, read);
      break;
  }
  ApplyRapidWord(Work);
  ReadTarget(Work, read);
  return read;
}

void TLeggeGCode::ApplyRapidWord(std::string_view line) {
  if (RapidWord.empty() || (Motion != Motion::Rapid && Motion != Motion::Linear)) return;
  if (line.find(RapidWord) == npos) return;
  Motion = Motion::Rapid;
  ModalMotion = Motion::Rapid;
}

void TLeggeGCode::ReadTarget(std::string_view line, bool& read) {
  bool any = SetAxis(X, line, XPrefix);
  any = SetAxis(Y, line, YPrefix) || any;
  // The depth of a drilling cycle is a cycle word: written as it is, also in incremental mode.
  const bool cycle = Motion >= ReadMotion::FirstCycle && Motion <= ReadMotion::LastCycle;
  any = SetAxis(Z, line, ZPrefix, cycle) || any;
  if (any) {
    ResultKind = ReadResult::Values;
    read = true;
  }
}

void TLeggeGCode::ReadArcWords(std::string_view line, bool& read) {
  const bool plus = SignedNumbers();
  auto word = [&](const std::string& prefix, double& value) {
    const std::size_t pos = Address(line, prefix);
    if (pos == npos) return false;
    return ReadNumberRun(line.substr(pos + prefix.size()), plus, value);
  };
  // A centre word the line leaves out is 0, as controls take it.
  double i = 0, j = 0, r = 0;
  bool any = word(IPref, i);
  any = word(JPref, j) || any;
  bool radius = word(RPref, r);
  if (!radius && Address(line, RPref) == npos) radius = word("U", r);
  any = radius || any;
  I = i;
  J = j;
  R = radius ? r : 0;
  if (any) {
    ResultKind = ReadResult::Values;
    read = true;
  }
}

void TLeggeGCode::ReadIso(std::string& line, bool& read) {
  const std::string_view view(line);
  if (const std::size_t f = Address(view, FeedPrefix); f != npos) {
    double feed = 0;
    if (ReadNumberRun(view.substr(f + FeedPrefix.size()), SignedNumbers(), feed)) Feed = feed;
  }
  if (const std::size_t speed = Address(view, "S"); speed != npos) {
    double value = 0;
    if (ReadNumberRun(view.substr(speed + 1), SignedNumbers(), value)) SpindleSpeed = value;
  }
  Motion = ModalMotion;
  for (std::size_t g = Address(view, "G"); g != npos; g = FindAddress(view, "G", g + 1)) {
    std::size_t end = g + 1;
    std::int64_t code = 0;
    while (end < line.size() && IsDigit(line[end])) {
      if (code < 100000) code = code * 10 + (line[end] - '0');
      ++end;
    }
    const bool hasNumber = end > g + 1;
    Blank(line, g, end - g);
    if (!hasNumber) continue;
    if (code < 4 || (code >= ReadMotion::CycleCancel && code <= ReadMotion::LastCycle)) {
      Motion = static_cast<std::int32_t>(code);
      ModalMotion = Motion;
      continue;
    }
    // The modes of the time estimate; "G94.1" is no G94.
    if (end < line.size() && line[end] == '.') continue;
    if (code == 20 || code == 21) {
      Inch = code == 20;
    } else if (code == 94 || code == 95) {
      FeedPerTurn = code == 95;
    } else if (code == 98 || code == 99) {
      RetractToStart = code == 98;
    }
  }
  if (Motion == Motion::ClockwiseArc || Motion == Motion::CounterClockwiseArc) {
    ReadArcWords(view, read);
  } else if (Motion >= ReadMotion::FirstCycle && Motion <= ReadMotion::LastCycle) {
    const std::size_t pos = Address(view, RefHeightPrefix);
    double r = 0;
    if (pos != npos && ReadNumberRun(view.substr(pos + RefHeightPrefix.size()), SignedNumbers(), r)) {
      CycleR = r;
      ResultKind = ReadResult::Values;
      read = true;
    }
    if (const std::size_t q = Address(view, PeckPrefix); q != npos) {
      double peck = 0;
      if (ReadNumberRun(view.substr(q + PeckPrefix.size()), SignedNumbers(), peck)) Peck = peck;
    }
  }
}

void TLeggeGCode::ReadXil(std::string& line, bool& read) {
  const std::string_view view(line);
  if (const std::size_t f = Address(view, FeedPrefix); f != npos) {
    double feed = 0;
    if (ReadNumberRun(view.substr(f + FeedPrefix.size()), SignedNumbers(), feed)) Feed = feed;
  }
  Motion = ModalMotion;
  std::array<bool, 4> found{};
  for (int k = 0; k < 4; ++k) found[k] = FindWord(view, MotionCodes[k]) != npos;
  int motion = -1;
  if (found[Motion::Rapid]) {
    motion = Motion::Rapid;
  } else if (found[Motion::Linear]) {
    motion = Motion::Linear;
  } else if (found[Motion::ClockwiseArc] || found[Motion::CounterClockwiseArc]) {
    // One code for both directions: the suffix after the arc words tells them apart.
    if (found[Motion::ClockwiseArc] && found[Motion::CounterClockwiseArc]) {
      const bool ccw = !XILSuffixCCW.empty() && view.find(XILSuffixCCW) != npos;
      const bool cw = !XILSuffixCW.empty() && view.find(XILSuffixCW) != npos;
      motion = ccw && !cw ? Motion::CounterClockwiseArc : Motion::ClockwiseArc;
    } else {
      motion = found[Motion::ClockwiseArc] ? Motion::ClockwiseArc : Motion::CounterClockwiseArc;
    }
  }
  if (motion >= 0) {
    Motion = motion;
    ModalMotion = motion;
    // The motion code is no address: "XG0" must not be read as an X.
    const std::size_t pos = FindWord(view, MotionCodes[motion]);
    Blank(line, pos, MotionCodes[motion].size());
  }
  if (Motion == Motion::ClockwiseArc || Motion == Motion::CounterClockwiseArc) ReadArcWords(view, read);
}

void TLeggeGCode::ReadHeidenhain(std::string& line) {
  const std::string_view view(line);
  R = 0;
  // The feed of the block; FMAX holds no number and is the rapid word.
  if (const std::size_t f = FindAddress(view, FeedPrefix); f != npos) {
    double feed = 0;
    if (ReadNumberRun(view.substr(f + FeedPrefix.size()), SignedNumbers(), feed)) Feed = feed;
  }
  Motion = ModalMotion;
  // A word of its own: "L" of a line, not the L of "LBL" or "TOOL CALL".
  auto standalone = [&](std::string_view word) {
    for (std::size_t pos = FindAddress(view, word); pos != npos; pos = FindAddress(view, word, pos + 1)) {
      const std::size_t end = pos + word.size();
      if (end >= view.size() || !IsLetter(view[end])) return pos;
    }
    return npos;
  };
  if (const std::size_t l = standalone("L"); l != npos) {
    Motion = Motion::Linear;
    ModalMotion = Motion::Linear;
    Blank(line, l, 1);
  }
  if (const std::size_t cc = standalone("CC"); cc != npos) {
    // The circle centre: its X and Y are the centre, never a target of the line.
    Blank(line, cc, 2);
    const bool plus = SignedNumbers();
    auto centre = [&](const std::string& prefix, double& value) {
      const std::size_t pos = FindAddress(view, prefix);
      if (pos == npos) return;
      std::size_t used = 0;
      double v = 0;
      if (ReadNumberRun(view.substr(pos + prefix.size()), plus, v, &used)) value = v;
      Blank(line, pos, prefix.size() + used);
    };
    centre(XPrefix, I);
    centre(YPrefix, J);
  }
  if (const std::size_t c = standalone("C"); c != npos) {
    Blank(line, c, 1);
    if (const std::size_t dr = view.find("DR+"); dr != npos) {
      Blank(line, dr, 3);
      Motion = Motion::CounterClockwiseArc;
      ModalMotion = Motion;
    } else if (const std::size_t drm = view.find("DR-"); drm != npos) {
      Blank(line, drm, 3);
      Motion = Motion::ClockwiseArc;
      ModalMotion = Motion;
    }
  }
}

void TLeggeGCode::ReadShopBot(std::string_view line, bool& read) {
  line = Trim(line);
  if (line.empty()) return;
  // The command, then its arguments after a comma or a blank, separated by commas.
  std::array<std::string_view, 10> field{};
  std::size_t count = 1;
  const std::size_t commandEnd = line.find_first_of(", \t");
  field[0] = line.substr(0, commandEnd);
  if (commandEnd != npos) {
    const std::string_view rest = line.substr(commandEnd + 1);
    for (std::size_t start = 0; count < field.size();) {
      const std::size_t comma = rest.find(',', start);
      field[count++] = Trim(rest.substr(start, comma == npos ? npos : comma - start));
      if (comma == npos) break;
      start = comma + 1;
    }
  }
  const std::string_view command = field[0];
  const bool plus = SignedNumbers();
  auto number = [&](std::size_t index, double& value) {
    if (index >= count || field[index].empty()) return false;
    double v = 0;
    if (!ReadNumberRun(field[index], plus, v) || RunLength(field[index], plus) != field[index].size()) {
      AddUnknown(field[index]);
      return false;
    }
    value = v;
    return true;
  };
  auto axis = [&](std::size_t index, double& target) {
    double v = 0;
    if (!number(index, v)) return false;
    target = IncrementalMode ? target + v : v;
    return true;
  };

  static constexpr std::array<std::string_view, 12> Quiet{"SA", "SR", "SO",    "SF",  "TR", "MS",
                                                          "JS", "VS", "PAUSE", "END", "SK", "ST"};
  for (std::string_view q : Quiet)
    if (EqualsNoCase(command, q)) return;
  // The spindle and other custom cuts: C followed by their number.
  if (command.size() > 1 && UpperOf(command[0]) == 'C' && RunLength(command.substr(1), false) == command.size() - 1)
    return;
  if (command.size() == 2 && (UpperOf(command[0]) == 'J' || UpperOf(command[0]) == 'M')) {
    const std::int32_t motion = UpperOf(command[0]) == 'J' ? Motion::Rapid : Motion::Linear;
    const char axes = UpperOf(command[1]);
    bool any = false;
    switch (axes) {
      case '2':
      case '3':
      case '4':
      case '5':
        any = axis(1, X);
        any = axis(2, Y) || any;
        if (axes != '2') any = axis(3, Z) || any;
        break;
      case 'X':
        any = axis(1, X);
        break;
      case 'Y':
        any = axis(1, Y);
        break;
      case 'Z':
        any = axis(1, Z);
        break;
      case 'H':  // jog home: back to the origin of X and Y
        if (motion == Motion::Rapid) {
          X = 0;
          Y = 0;
          any = true;
          break;
        }
        [[fallthrough]];
      default:
        AddUnknown(command);
        return;
    }
    Motion = motion;
    ModalMotion = motion;
    if (any) {
      ResultKind = ReadResult::Values;
      read = true;
    }
    return;
  }
  if (EqualsNoCase(command, "CG")) {
    // CG, diameter, X, Y, centre offset X, centre offset Y, T/I/O, direction (1 clockwise, -1 counter-clockwise)
    bool any = axis(2, X);
    any = axis(3, Y) || any;
    double i = 0, j = 0;
    any = number(4, i) || any;
    any = number(5, j) || any;
    I = i;
    J = j;
    R = 0;
    Motion = count > 7 && Trim(field[7]) == "-1" ? Motion::CounterClockwiseArc : Motion::ClockwiseArc;
    ModalMotion = Motion;
    if (any) {
      ResultKind = ReadResult::Values;
      read = true;
    }
    return;
  }
  AddUnknown(command);
}

void TLeggeGCode::ScanIso(std::string& line, std::string_view spelled) {
  FirstLetter.fill(npos);
  const bool plus = SignedNumbers();
  const std::size_t n = line.size();
  bool afterLetter = false;
  // Every character is looked at once: made upper case, and a letter with no letter before it noted as
  // the first place of its address when it is the first such.
  // A return to the reference point ("G28", in either case) ends the line: nothing after it is read.
  std::size_t home = npos;
  auto visit = [&](std::size_t k) {
    const char c = UpperOf(line[k]);
    line[k] = c;
    const bool letter = IsUpper(c);
    if (letter && !afterLetter && FirstLetter[c - 'A'] == npos) FirstLetter[c - 'A'] = k;
    afterLetter = letter;
    if (c == 'G' && k + 2 < n && line[k + 1] == '2' && line[k + 2] == '8') home = k;
    return c;
  };
  std::size_t i = 0;
  while (i < n && home == npos) {
    const char c = visit(i);
    if (IsBlank(c) || c == '%') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    bool known = false;
    if (IsUpper(c) && KnownIsoLetter[c - 'A']) {
      // The number run: an optional sign, then digits with at most one point.
      ++i;
      if (i < n && (line[i] == '-' || (plus && line[i] == '+'))) ++i;
      bool digit = false, point = false, wellFormed = true;
      for (; i < n; ++i) {
        const char d = line[i];
        if (IsDigit(d)) {
          digit = true;
        } else if (d == '.') {
          wellFormed = wellFormed && !point;
          point = true;
        } else if (d == '-' || (plus && d == '+')) {
          wellFormed = false;
        } else {
          break;
        }
      }
      if (i > start + 1) afterLetter = false;
      known = digit && wellFormed;
      // A number must end the word: "X1#2" and "G1X[2]" are not words of this reader.
      if (known && i < n) {
        const char next = UpperOf(line[i]);
        if (!IsBlank(next) && !IsUpper(next) && next != '%') known = false;
      }
    }
    if (known) continue;
    while (i < n && !IsBlank(line[i]) && home == npos) visit(i++);
    if (home != npos) i = std::min(i, home);
    if (i > start)
      AddUnknown(spelled.empty() ? std::string_view(line).substr(start, i - start) : spelled.substr(start, i - start));
  }
  if (home != npos) {
    line.resize(home);
    for (std::size_t& first : FirstLetter)
      if (first != npos && first >= home) first = npos;
  }
}

void TLeggeGCode::CheckFirstWord(std::string_view line) {
  line = Trim(line);
  if (DialectCode == PostDialect::Heidenhain) {
    // The block number, then the kind of block.
    std::size_t i = 0;
    while (i < line.size() && IsDigit(line[i])) ++i;
    line = Trim(line.substr(i));
  }
  if (line.empty()) return;
  const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
  const std::string_view first = line.substr(0, end);
  if (DialectCode == PostDialect::Heidenhain) {
    static constexpr std::array<std::string_view, 8> Known{"L", "C", "CC", "TOOL", "BEGIN", "END", "STOP", "M"};
    for (std::string_view k : Known)
      if (first == k) return;
    if (first.size() > 1 && first[0] == 'M' && RunLength(first.substr(1), false) == first.size() - 1) return;
  } else {
    if (first == "H") return;
    for (const std::string& code : MotionCodes)
      if (first == code) return;
  }
  AddUnknown(line);
}

}  // namespace vorlan
