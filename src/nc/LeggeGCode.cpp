#include "nc/LeggeGCode.h"

#include <algorithm>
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
constexpr double Pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr int ShortDigits = 15;

// The value of a short decimal from its digits read as an integer and the digits after its point.
double ShortDecimalValue(std::uint64_t mantissa, int decimals, bool negative) {
  // Whole numbers (block numbers, codes) need no division: dividing by 1 changes nothing.
  const double whole = static_cast<double>(mantissa);
  const double v = decimals == 0 ? whole : whole / Pow10[decimals];
  return negative ? -v : v;
}

bool ConvertShortDecimal(std::string_view run, double& value) {
  std::size_t i = 0;
  const bool negative = !run.empty() && run[0] == '-';
  if (negative) ++i;
  std::uint64_t mantissa = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; i < run.size(); ++i) {
    const char c = run[i];
    if (c >= '0' && c <= '9') {
      if (++digits > ShortDigits) return false;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  value = ShortDecimalValue(mantissa, decimals, negative);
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

// The number after key in a tool-information comment (digits and a point), 0 when the comment has
// none: the angle of a V-bit and its flat tip follow the diameter there.
double ToolInfoValue(std::string_view comment, std::string_view key) {
  const std::size_t at = comment.find(key);
  if (at == std::string_view::npos) return 0;
  std::size_t end = at + key.size();
  while (end < comment.size() && (IsDigit(comment[end]) || comment[end] == '.')) ++end;
  double value = 0;
  const std::size_t from = at + key.size();
  return ConvertWhole(comment.substr(from, end - from), value) ? value : 0;
}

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

const TGCodeWord* TGCodeBlock::Word(char letter) const {
  for (const TGCodeWord& word : Words)
    if (word.Letter == letter) return &word;
  return nullptr;
}

bool TLeggeGCode::NumberAt(std::string_view line, std::size_t pos, std::size_t prefixSize, double& value) const {
  // An address of one letter of an ISO line is a word the scan has read already (ScanIso): the same
  // characters, converted once. A word the scan did not take (a number not ending the word, say) is
  // read here as before.
  if (LettersIndexed && prefixSize == 1)
    for (const TGCodeWord& word : Blk.Words)
      if (word.Column == pos) {
        value = word.Value;
        return true;
      }
  return ReadNumberRun(line.substr(pos + prefixSize), SignedNumbers(), value);
}

std::size_t TLeggeGCode::Address(std::string_view line, std::string_view word) const {
  if (LettersIndexed && word.size() == 1 && IsUpper(word[0])) return FirstLetter[word[0] - 'A'];
  return FindAddress(line, word);
}

bool TLeggeGCode::LoadPostFile(const std::string& fileName, double systemTol) {
  TPostProcessor definition;
  const bool found = definition.LoadPostFile(fileName, systemTol);
  Def = std::move(definition);
  return found;
}

void TLeggeGCode::ResetState() {
  Blk.Motion = 0;
  St.ModalMotion = 0;
  Blk.Result = ReadResult::Nothing;
  St.X = St.Y = St.Z = St.I = St.J = St.R = St.CycleR = 0;
  St.Feed = 0;
  St.SpindleSpeed = 0;
  St.FeedPerTurn = false;
  St.RetractToStart = false;
  St.Inch = false;
  St.Peck = 0;
  Blk = {};
}

bool TLeggeGCode::SignedNumbers() const {
  // A definition whose formats sign every value writes "X+5.000"; its programs are read with the sign.
  return Def.XFormat.Plus || Def.YFormat.Plus || Def.ZFormat.Plus || Def.ArcFormat.Plus;
}

void TLeggeGCode::AddUnknown(std::string_view word) {
  if (Blk.Unknown.size() >= MaxUnknownText) return;
  if (!Blk.Unknown.empty()) Blk.Unknown += ' ';
  Blk.Unknown.append(word.substr(0, MaxUnknownText - std::min(Blk.Unknown.size(), MaxUnknownText)));
}

void TLeggeGCode::SetModal(TModalGroup group, std::int32_t code) {
  static constexpr const char* GroupWords[ModalGroupCount] = {"motion words", "unit words", "feed mode words",
                                                              "cycle return words"};
  std::int32_t& set = Blk.Modal[static_cast<std::size_t>(group)];
  // A hostile line of thousands of motion words keeps one error per group.
  const bool recorded = std::any_of(Blk.Errors.begin(), Blk.Errors.end(),
                                    [group](const TGCodeBlockError& e) { return e.Group == group; });
  if (set >= 0 && !recorded)
    Blk.Errors.push_back({group, std::string("two ") + GroupWords[static_cast<std::size_t>(group)] + ": G" +
                                     std::to_string(set) + " and G" + std::to_string(code)});
  set = code;
}

bool TLeggeGCode::SetAxis(double& axis, std::string_view line, const std::string& prefix, bool absolute) {
  const std::size_t pos = Address(line, prefix);
  if (pos == npos) return false;
  double v = 0;
  if (!NumberAt(line, pos, prefix.size(), v)) return false;
  axis = Def.IncrementalMode && !absolute ? axis + v : v;
  return true;
}

bool TLeggeGCode::ParseLine(std::string_view text) {
  Blk.Result = ReadResult::Nothing;
  Blk.Unknown.clear();
  Blk.Words.clear();
  Blk.Modal.fill(-1);
  Blk.Errors.clear();
  // Every dialect sets the block's motion from the modal one before it reads its own words.
  Blk.Motion = St.ModalMotion;
  bool read = false;
  // The common line of a long program is read in one pass; any other goes the general way.
  if (PlainIsoDefinition() && ReadPlainIso(text, read)) return read;
  bool shifted = false;  // Work no longer has the characters of text at their places
  Work.assign(text);

  // Comments: a tool-information comment gives the diameter; the line ends where a comment begins.
  if (!Def.StartComment.empty() && Work.find(Def.StartComment) != npos) {
    const std::size_t info = Work.find("TLDIA=");
    if (info != npos) {
      Work.erase(info, 6);
      shifted = true;
      std::size_t end = info;
      while (end < Work.size() && (IsDigit(Work[end]) || Work[end] == '.')) ++end;
      double d = 0;
      if (ConvertWhole(std::string_view(Work).substr(info, end - info), d)) {
        St.ToolDiameter = d;
        // The rest of the same comment.
        std::string_view comment = text.substr(std::min(text.find("TLDIA="), text.size()));
        if (!Def.EndComment.empty()) comment = comment.substr(0, comment.find(Def.EndComment));
        St.ToolAngle = ToolInfoValue(comment, "TLANG=");
        St.ToolFlatDiameter = ToolInfoValue(comment, "TLFLAT=");
        Blk.Result = ReadResult::ToolInfo;
        read = true;
      }
    }
    const std::size_t comment = Work.find(Def.StartComment);
    if (comment != npos) Work.resize(comment);
    shifted = shifted && info < Work.size();
  }
  // A return to the reference point: nothing after it is a target. ISO words may come in either case.
  const bool iso = Def.DialectCode != PostDialect::Heidenhain && Def.DialectCode != PostDialect::Xil &&
                   Def.DialectCode != PostDialect::ShopBot;
  LettersIndexed = iso;
  EveryWordRead = false;
  if (!iso) {
    const std::size_t home = Work.find("G28");
    if (home != npos) Work.resize(home);
  }

  switch (Def.DialectCode) {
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
  if (Def.RapidWord.empty() || (Blk.Motion != Motion::Rapid && Blk.Motion != Motion::Linear)) return;
  if (line.find(Def.RapidWord) == npos) return;
  Blk.Motion = Motion::Rapid;
  St.ModalMotion = Motion::Rapid;
}

void TLeggeGCode::ReadTarget(std::string_view line, bool& read) {
  bool any = SetAxis(St.X, line, Def.XPrefix);
  any = SetAxis(St.Y, line, Def.YPrefix) || any;
  // The depth of a drilling cycle is a cycle word: written as it is, also in incremental mode.
  const bool cycle = Blk.Motion >= ReadMotion::FirstCycle && Blk.Motion <= ReadMotion::LastCycle;
  any = SetAxis(St.Z, line, Def.ZPrefix, cycle) || any;
  if (any) {
    Blk.Result = ReadResult::Values;
    read = true;
  }
}

void TLeggeGCode::ReadArcWords(std::string_view line, bool& read) {
  auto word = [&](std::string_view prefix, double& value) {
    const std::size_t pos = Address(line, prefix);
    if (pos == npos) return false;
    return NumberAt(line, pos, prefix.size(), value);
  };
  // A centre word the line leaves out is 0, as controls take it.
  double i = 0, j = 0, r = 0;
  bool any = word(Def.IPref, i);
  any = word(Def.JPref, j) || any;
  bool radius = word(Def.RPref, r);
  if (!radius && Address(line, Def.RPref) == npos) radius = word("U", r);
  any = radius || any;
  St.I = i;
  St.J = j;
  St.R = radius ? r : 0;
  if (any) {
    Blk.Result = ReadResult::Values;
    read = true;
  }
}

void TLeggeGCode::ReadIso(std::string& line, bool& read) {
  const std::string_view view(line);
  if (const std::size_t f = Address(view, Def.FeedPrefix); f != npos) {
    double feed = 0;
    if (NumberAt(view, f, Def.FeedPrefix.size(), feed)) St.Feed = feed;
  }
  if (const std::size_t speed = Address(view, "S"); speed != npos) {
    double value = 0;
    if (NumberAt(view, speed, 1, value)) St.SpindleSpeed = value;
  }
  Blk.Motion = St.ModalMotion;
  // A G address, its code read from the digits after it; the word is blanked once read.
  auto readG = [&](std::size_t g) { Blank(line, g, ReadGCode(view, g) - g); };
  if (EveryWordRead) {
    // Every G of the line is one of the words the scan read, in the order of the line.
    for (const TGCodeWord& word : Blk.Words)
      if (word.Letter == 'G') readG(word.Column);
  } else {
    for (std::size_t g = Address(view, "G"); g != npos; g = FindAddress(view, "G", g + 1)) readG(g);
  }
  if (Blk.Motion == Motion::ClockwiseArc || Blk.Motion == Motion::CounterClockwiseArc) {
    ReadArcWords(view, read);
  } else if (Blk.Motion >= ReadMotion::FirstCycle && Blk.Motion <= ReadMotion::LastCycle) {
    const std::size_t pos = Address(view, Def.RefHeightPrefix);
    double r = 0;
    if (pos != npos && NumberAt(view, pos, Def.RefHeightPrefix.size(), r)) {
      St.CycleR = r;
      Blk.Result = ReadResult::Values;
      read = true;
    }
    if (const std::size_t q = Address(view, Def.PeckPrefix); q != npos) {
      double peck = 0;
      if (NumberAt(view, q, Def.PeckPrefix.size(), peck)) St.Peck = peck;
    }
  }
}

std::size_t TLeggeGCode::ReadGCode(std::string_view line, std::size_t g) {
  // The code from the digits after the G (any number of them, capped).
  std::size_t end = g + 1;
  std::int64_t code = 0;
  while (end < line.size() && IsDigit(line[end])) {
    if (code < 100000) code = code * 10 + (line[end] - '0');
    ++end;
  }
  if (end == g + 1) return end;
  if (code < 4 || (code >= ReadMotion::CycleCancel && code <= ReadMotion::LastCycle)) {
    SetModal(TModalGroup::Motion, static_cast<std::int32_t>(code));
    Blk.Motion = static_cast<std::int32_t>(code);
    St.ModalMotion = Blk.Motion;
    return end;
  }
  // The modes of the time estimate; "G94.1" is no G94.
  if (end < line.size() && line[end] == '.') return end;
  const auto gCode = static_cast<std::int32_t>(code);
  if (code == 20 || code == 21) {
    SetModal(TModalGroup::Units, gCode);
    St.Inch = code == 20;
  } else if (code == 94 || code == 95) {
    SetModal(TModalGroup::FeedMode, gCode);
    St.FeedPerTurn = code == 95;
  } else if (code == 98 || code == 99) {
    SetModal(TModalGroup::CycleReturn, gCode);
    St.RetractToStart = code == 98;
  }
  return end;
}

bool TLeggeGCode::PlainIsoDefinition() const {
  if (Def.DialectCode == PostDialect::Heidenhain || Def.DialectCode == PostDialect::Xil ||
      Def.DialectCode == PostDialect::ShopBot || !Def.RapidWord.empty() || SignedNumbers())
    return false;
  auto letter = [](const std::string& prefix) { return prefix.size() == 1 && IsUpper(prefix[0]); };
  if (!letter(Def.XPrefix) || !letter(Def.YPrefix) || !letter(Def.ZPrefix) || !letter(Def.FeedPrefix) ||
      !letter(Def.IPref) || !letter(Def.JPref) || !letter(Def.RPref) || !letter(Def.RefHeightPrefix) ||
      !letter(Def.PeckPrefix))
    return false;
  // A comment must begin with a character that no plain line holds, so that the scan stops at it.
  const std::string& comment = Def.StartComment;
  return comment.empty() || !(IsLetter(comment[0]) || IsDigit(comment[0]) || IsBlank(comment[0]) || comment[0] == '%' ||
                              comment[0] == '-' || comment[0] == '.' || comment[0] == '+');
}

bool TLeggeGCode::ReadPlainIso(std::string_view text, bool& read) {
  // The scan: what ScanIso takes for a line of known words, or false at the first thing it would not.
  std::array<int, 26> first;
  first.fill(-1);
  const std::size_t n = text.size();
  auto refuse = [&] {
    Blk.Words.clear();
    return false;
  };
  for (std::size_t i = 0; i < n;) {
    const char c = text[i];
    if (IsBlank(c) || c == '%') {
      ++i;
      continue;
    }
    if (!IsUpper(c) || !KnownIsoLetter[c - 'A']) return refuse();
    const std::size_t start = i++;
    // A return to the reference point ends the line: the general way reads that.
    if (c == 'G' && i + 1 < n && text[i] == '2' && text[i + 1] == '8') return refuse();
    const bool negative = i < n && text[i] == '-';
    if (negative) ++i;
    std::uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < n; ++i) {
      const char d = text[i];
      if (IsDigit(d)) {
        if (++digits > ShortDigits) return refuse();
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(d - '0');
        if (point) ++decimals;
      } else if (d == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    if (digits == 0) return refuse();
    if (i < n && !IsBlank(text[i]) && !IsUpper(text[i]) && text[i] != '%') return refuse();
    if (first[c - 'A'] < 0) first[c - 'A'] = static_cast<int>(Blk.Words.size());
    Blk.Words.push_back({c, ShortDecimalValue(mantissa, decimals, negative), start});
  }
  LettersIndexed = true;
  EveryWordRead = true;
  auto word = [&](const std::string& prefix) -> const TGCodeWord* {
    const int at = first[prefix[0] - 'A'];
    return at < 0 ? nullptr : &Blk.Words[static_cast<std::size_t>(at)];
  };

  // What ReadIso, ApplyRapidWord (no rapid word) and ReadTarget do with these words.
  if (const TGCodeWord* f = word(Def.FeedPrefix)) St.Feed = f->Value;
  if (const TGCodeWord* speed = word("S")) St.SpindleSpeed = speed->Value;
  Blk.Motion = St.ModalMotion;
  for (const TGCodeWord& w : Blk.Words)
    if (w.Letter == 'G') ReadGCode(text, w.Column);
  if (Blk.Motion == Motion::ClockwiseArc || Blk.Motion == Motion::CounterClockwiseArc) {
    const TGCodeWord* i = word(Def.IPref);
    const TGCodeWord* j = word(Def.JPref);
    const TGCodeWord* r = word(Def.RPref);
    if (!r) r = word("U");
    St.I = i ? i->Value : 0;
    St.J = j ? j->Value : 0;
    St.R = r ? r->Value : 0;
    if (i || j || r) {
      Blk.Result = ReadResult::Values;
      read = true;
    }
  } else if (Blk.Motion >= ReadMotion::FirstCycle && Blk.Motion <= ReadMotion::LastCycle) {
    if (const TGCodeWord* r = word(Def.RefHeightPrefix)) {
      St.CycleR = r->Value;
      Blk.Result = ReadResult::Values;
      read = true;
    }
    if (const TGCodeWord* q = word(Def.PeckPrefix)) St.Peck = q->Value;
  }
  const bool cycle = Blk.Motion >= ReadMotion::FirstCycle && Blk.Motion <= ReadMotion::LastCycle;
  auto axis = [&](double& value, const std::string& prefix, bool absolute) {
    const TGCodeWord* w = word(prefix);
    if (!w) return false;
    value = Def.IncrementalMode && !absolute ? value + w->Value : w->Value;
    return true;
  };
  bool any = axis(St.X, Def.XPrefix, false);
  any = axis(St.Y, Def.YPrefix, false) || any;
  any = axis(St.Z, Def.ZPrefix, cycle) || any;
  if (any) {
    Blk.Result = ReadResult::Values;
    read = true;
  }
  return true;
}

void TLeggeGCode::ReadXil(std::string& line, bool& read) {
  const std::string_view view(line);
  if (const std::size_t f = Address(view, Def.FeedPrefix); f != npos) {
    double feed = 0;
    if (ReadNumberRun(view.substr(f + Def.FeedPrefix.size()), SignedNumbers(), feed)) St.Feed = feed;
  }
  Blk.Motion = St.ModalMotion;
  std::array<bool, 4> found{};
  for (int k = 0; k < 4; ++k) found[k] = FindWord(view, Def.MotionCodes[k]) != npos;
  int motion = -1;
  if (found[Motion::Rapid]) {
    motion = Motion::Rapid;
  } else if (found[Motion::Linear]) {
    motion = Motion::Linear;
  } else if (found[Motion::ClockwiseArc] || found[Motion::CounterClockwiseArc]) {
    // One code for both directions: the suffix after the arc words tells them apart.
    if (found[Motion::ClockwiseArc] && found[Motion::CounterClockwiseArc]) {
      const bool ccw = !Def.XILSuffixCCW.empty() && view.find(Def.XILSuffixCCW) != npos;
      const bool cw = !Def.XILSuffixCW.empty() && view.find(Def.XILSuffixCW) != npos;
      motion = ccw && !cw ? Motion::CounterClockwiseArc : Motion::ClockwiseArc;
    } else {
      motion = found[Motion::ClockwiseArc] ? Motion::ClockwiseArc : Motion::CounterClockwiseArc;
    }
  }
  if (motion >= 0) {
    Blk.Motion = motion;
    St.ModalMotion = motion;
    // The motion code is no address: "XG0" must not be read as an X.
    const std::size_t pos = FindWord(view, Def.MotionCodes[motion]);
    Blank(line, pos, Def.MotionCodes[motion].size());
  }
  if (Blk.Motion == Motion::ClockwiseArc || Blk.Motion == Motion::CounterClockwiseArc) ReadArcWords(view, read);
}

void TLeggeGCode::ReadHeidenhain(std::string& line) {
  const std::string_view view(line);
  St.R = 0;
  // The feed of the block; FMAX holds no number and is the rapid word.
  if (const std::size_t f = FindAddress(view, Def.FeedPrefix); f != npos) {
    double feed = 0;
    if (ReadNumberRun(view.substr(f + Def.FeedPrefix.size()), SignedNumbers(), feed)) St.Feed = feed;
  }
  Blk.Motion = St.ModalMotion;
  // A word of its own: "L" of a line, not the L of "LBL" or "TOOL CALL".
  auto standalone = [&](std::string_view word) {
    for (std::size_t pos = FindAddress(view, word); pos != npos; pos = FindAddress(view, word, pos + 1)) {
      const std::size_t end = pos + word.size();
      if (end >= view.size() || !IsLetter(view[end])) return pos;
    }
    return npos;
  };
  if (const std::size_t l = standalone("L"); l != npos) {
    Blk.Motion = Motion::Linear;
    St.ModalMotion = Motion::Linear;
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
    centre(Def.XPrefix, St.I);
    centre(Def.YPrefix, St.J);
  }
  if (const std::size_t c = standalone("C"); c != npos) {
    Blank(line, c, 1);
    if (const std::size_t dr = view.find("DR+"); dr != npos) {
      Blank(line, dr, 3);
      Blk.Motion = Motion::CounterClockwiseArc;
      St.ModalMotion = Blk.Motion;
    } else if (const std::size_t drm = view.find("DR-"); drm != npos) {
      Blank(line, drm, 3);
      Blk.Motion = Motion::ClockwiseArc;
      St.ModalMotion = Blk.Motion;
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
    target = Def.IncrementalMode ? target + v : v;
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
        any = axis(1, St.X);
        any = axis(2, St.Y) || any;
        if (axes != '2') any = axis(3, St.Z) || any;
        break;
      case 'X':
        any = axis(1, St.X);
        break;
      case 'Y':
        any = axis(1, St.Y);
        break;
      case 'Z':
        any = axis(1, St.Z);
        break;
      case 'H':  // jog home: back to the origin of X and Y
        if (motion == Motion::Rapid) {
          St.X = 0;
          St.Y = 0;
          any = true;
          break;
        }
        [[fallthrough]];
      default:
        AddUnknown(command);
        return;
    }
    Blk.Motion = motion;
    St.ModalMotion = motion;
    if (any) {
      Blk.Result = ReadResult::Values;
      read = true;
    }
    return;
  }
  if (EqualsNoCase(command, "CG")) {
    // CG, diameter, X, Y, centre offset X, centre offset Y, T/I/O, direction (1 clockwise, -1 counter-clockwise)
    bool any = axis(2, St.X);
    any = axis(3, St.Y) || any;
    double i = 0, j = 0;
    any = number(4, i) || any;
    any = number(5, j) || any;
    St.I = i;
    St.J = j;
    St.R = 0;
    Blk.Motion = count > 7 && Trim(field[7]) == "-1" ? Motion::CounterClockwiseArc : Motion::ClockwiseArc;
    St.ModalMotion = Blk.Motion;
    if (any) {
      Blk.Result = ReadResult::Values;
      read = true;
    }
    return;
  }
  AddUnknown(command);
}

void TLeggeGCode::ScanIso(std::string& line, std::string_view spelled) {
  FirstLetter.fill(npos);
  EveryWordRead = true;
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
      // The number run: an optional sign, then digits with at most one point. A short one (the common
      // case) is converted on the way, as ConvertShortDecimal converts it; a long one afterwards.
      ++i;
      bool negative = false, plusSign = false;
      if (i < n && (line[i] == '-' || (plus && line[i] == '+'))) {
        negative = line[i] == '-';
        plusSign = !negative;
        ++i;
      }
      bool point = false, wellFormed = true;
      std::uint64_t mantissa = 0;
      int digits = 0, decimals = 0;
      for (; i < n; ++i) {
        const char d = line[i];
        if (IsDigit(d)) {
          if (++digits <= ShortDigits) mantissa = mantissa * 10 + static_cast<std::uint64_t>(d - '0');
          if (point) ++decimals;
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
      known = digits > 0 && wellFormed;
      // A number must end the word: "X1#2" and "G1X[2]" are not words of this reader.
      if (known && i < n) {
        const char next = UpperOf(line[i]);
        if (!IsBlank(next) && !IsUpper(next) && next != '%') known = false;
      }
      if (known) {
        if (digits <= ShortDigits) {
          Blk.Words.push_back({c, ShortDecimalValue(mantissa, decimals, negative), start});
        } else {
          double value = 0;
          const std::size_t from = start + 1 + (plusSign ? 1 : 0);
          if (ConvertWhole(std::string_view(line).substr(from, i - from), value))
            Blk.Words.push_back({c, value, start});
          else
            EveryWordRead = false;
        }
        continue;
      }
    }
    while (i < n && !IsBlank(line[i]) && home == npos) visit(i++);
    if (home != npos) i = std::min(i, home);
    if (i > start) EveryWordRead = false;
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
  if (Def.DialectCode == PostDialect::Heidenhain) {
    // The block number, then the kind of block.
    std::size_t i = 0;
    while (i < line.size() && IsDigit(line[i])) ++i;
    line = Trim(line.substr(i));
  }
  if (line.empty()) return;
  const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
  const std::string_view first = line.substr(0, end);
  if (Def.DialectCode == PostDialect::Heidenhain) {
    static constexpr std::array<std::string_view, 8> Known{"L", "C", "CC", "TOOL", "BEGIN", "END", "STOP", "M"};
    for (std::string_view k : Known)
      if (first == k) return;
    if (first.size() > 1 && first[0] == 'M' && RunLength(first.substr(1), false) == first.size() - 1) return;
  } else {
    if (first == "H") return;
    for (const std::string& code : Def.MotionCodes)
      if (first == code) return;
  }
  AddUnknown(line);
}

}  // namespace vorlan
