/*
 * Checks lines as GRBL 1.1 reads them. Check first drops comments and blanks, upper-cases what is
 * left and refuses the bytes GRBL acts on by itself. It then splits the block into letter-number
 * words, looks the G and M codes up in the code table, and refuses a modal group or a value letter
 * that appears twice. Next it applies the line's modes to a TState and tests the rules that need
 * them: words a command requires or leaves unused, a feed rate before feed moves, and arc
 * geometry. CheckGrblProgram carries one state from line to line, so a verdict can depend on
 * earlier lines; CheckGrblLine starts from the defaults each time.
 */
#include "nc/GrblWords.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace vorlan {

namespace {

// The modal groups of GRBL 1.1's codes (its gcode.h); M groups are kept apart from the G groups.
enum TGroup : int {
  // Each value indexes TWords::GroupUsed, which has 256 entries, so every value must stay below
  // 256; M groups from 104 up never meet a G group.
  NonModal = 0,
  MotionGroup = 1,
  Plane = 2,
  Distance = 3,
  ArcDistance = 4,
  FeedMode = 5,
  Units = 6,
  CutterComp = 7,
  ToolLength = 8,
  CoordSystem = 12,
  ControlMode = 13,
  ProgramFlow = 104,
  Spindle = 107,
  Coolant = 108,
};

// A code as ten times its number, so that G38.2 is 382 and G1 is 10.
struct TCode {
  char Letter;
  int Tenths;
  TGroup Group;
};

// The codes of the documented list that a default build takes (M7 and M56 need build options).
constexpr TCode Codes[] = {
    {'G', 40, NonModal},     {'G', 100, NonModal},    {'G', 280, NonModal},    {'G', 281, NonModal},
    {'G', 300, NonModal},    {'G', 301, NonModal},    {'G', 530, NonModal},    {'G', 920, NonModal},
    {'G', 921, NonModal},    {'G', 0, MotionGroup},   {'G', 10, MotionGroup},  {'G', 20, MotionGroup},
    {'G', 30, MotionGroup},  {'G', 382, MotionGroup}, {'G', 383, MotionGroup}, {'G', 384, MotionGroup},
    {'G', 385, MotionGroup}, {'G', 800, MotionGroup}, {'G', 170, Plane},       {'G', 180, Plane},
    {'G', 190, Plane},       {'G', 900, Distance},    {'G', 910, Distance},    {'G', 911, ArcDistance},
    {'G', 930, FeedMode},    {'G', 940, FeedMode},    {'G', 200, Units},       {'G', 210, Units},
    {'G', 400, CutterComp},  {'G', 431, ToolLength},  {'G', 490, ToolLength},  {'G', 540, CoordSystem},
    {'G', 550, CoordSystem}, {'G', 560, CoordSystem}, {'G', 570, CoordSystem}, {'G', 580, CoordSystem},
    {'G', 590, CoordSystem}, {'G', 610, ControlMode}, {'M', 0, ProgramFlow},   {'M', 10, ProgramFlow},
    {'M', 20, ProgramFlow},  {'M', 300, ProgramFlow}, {'M', 30, Spindle},      {'M', 40, Spindle},
    {'M', 50, Spindle},      {'M', 80, Coolant},      {'M', 90, Coolant},
};

// The value words; every other letter but G and M is refused.
constexpr std::string_view ValueLetters = "FIJKLNPRSTXYZ";

// Check refuses a raw line of 80 characters or more, so 79 is the longest it passes.
constexpr std::size_t LineBuffer = 80;  // characters, the terminator included
constexpr double MaxLineNumber = 10000000;
constexpr double MaxToolNumber = 255;
// These are tested on the raw line before comments are dropped, so one inside a comment is refused
// too.
constexpr std::string_view RealtimeCommands = "!~?";  // feed hold, cycle start, status report

std::optional<TCode> FindCode(char letter, int tenths) {
  for (const TCode& code : Codes)
    if (code.Letter == letter && code.Tenths == tenths) return code;
  return std::nullopt;
}

std::string CodeText(char letter, int tenths) {
  // Rebuilds a code's text from its tenths: 382 gives "G38.2", and 10 gives "G1" because a zero
  // tenth adds no point.
  return std::string(1, letter) + std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
}

// The machine state a line depends on.
struct TState {
  // Starts as G0; the end of a program sets it to 10 (G1).
  int Motion = 0;  // tenths of the motion code
  bool Inch = false;
  bool Absolute = true;
  bool InverseTime = false;
  bool FeedSet = false;
  // Cleared by G28, G30, G53, G92 and G92.1 and never set again in this file, so no later line
  // gets its arc geometry checked.
  bool PositionKnown = true;
  // Inch words are scaled by 25.4 before they are stored here.
  std::array<double, 3> Position{};  // millimetres
};

struct TWords {
  // Indexed by letter minus 'A'; only upper-case letters reach it, because the block is
  // upper-cased and non-letters are refused before.
  std::array<std::optional<double>, 26> Value{};
  std::array<bool, 256> GroupUsed{};
  std::vector<TCode> Commands;
  bool Has(char c) const { return Value[c - 'A'].has_value(); }
  double Get(char c, double otherwise = 0) const { return Value[c - 'A'].value_or(otherwise); }
};

// The number after a letter as GRBL's read_float takes it: a sign, digits with at most one point.
bool ReadNumber(std::string_view text, std::size_t& at, double& value) {
  // A lone sign or point with no digit returns false, and the caller then refuses the line.
  const std::size_t start = at;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  bool digit = false, point = false;
  while (at < text.size()) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++at;
  }
  if (!digit) return false;
  // The text read is only a sign, digits and at most one point, so stod parses all of it: "-1.5"
  // gives -1.5.
  value = std::stod(std::string(text.substr(start, at - start)));
  return true;
}

std::string Check(std::string_view raw, TState& state) {
  // The length is counted on the raw line, comments included, because this test comes before
  // stripping.
  if (raw.size() >= LineBuffer)
    return "the line is " + std::to_string(raw.size()) + " characters long; GRBL's line buffer takes " +
           std::to_string(LineBuffer - 1);
  // What GRBL's protocol layer keeps: comments and blanks gone, letters in upper case.
  std::string block;
  bool inComment = false;
  for (const char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    // Tab is the only control byte allowed; being below ' ', it is then dropped along with the
    // blanks.
    if (byte >= 128 || (byte < 32 && c != '\t'))
      return "a byte that is not printable ASCII (GRBL takes some as commands)";
    if (RealtimeCommands.find(c) != std::string_view::npos)
      return std::string("\"") + c + "\" is a realtime command of GRBL wherever it stands";
    if (inComment) {
      // A '(' that is never closed swallows the rest of the line without an error.
      if (c == ')') inComment = false;
      continue;
    }
    if (c == '(') {
      inComment = true;
      continue;
    }
    if (c == ';') break;
    // Blanks and tabs are removed, so "G 1" reads as G1.
    if (c <= ' ') continue;
    block += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }

  TWords w;
  for (std::size_t at = 0; at < block.size();) {
    const std::size_t wordStart = at;
    const char letter = block[at++];
    if (letter < 'A' || letter > 'Z') return std::string("\"") + letter + "\" where GRBL expects a letter";
    double value = 0;
    if (!ReadNumber(block, at, value)) return std::string("the letter ") + letter + " has no number";
    if (letter == 'G' || letter == 'M') {
      // G38.2 becomes 382; a finer code such as G1.25 (12.5 tenths) fails the 1e-6 test and is
      // refused.
      const double tenths = value * 10;
      const int code = static_cast<int>(std::lround(tenths));
      const auto found = std::fabs(tenths - code) < 1e-6 ? FindCode(letter, code) : std::nullopt;
      if (!found) return block.substr(wordStart, at - wordStart) + " is not a GRBL code";
      // G0 G1 is refused here because both codes are in the motion group.
      if (w.GroupUsed[found->Group]) return "two codes of one modal group (" + CodeText(letter, code) + ")";
      w.GroupUsed[found->Group] = true;
      w.Commands.push_back(*found);
      continue;
    }
    if (ValueLetters.find(letter) == std::string_view::npos)
      return std::string("the letter ") + letter + " is not a GRBL word";
    if (w.Has(letter)) return std::string("the letter ") + letter + " twice";
    w.Value[letter - 'A'] = value;
  }

  for (const char c : {'F', 'S'})
    if (w.Has(c) && w.Get(c) < 0) return std::string(1, c) + " is negative";
  if (w.Has('N') && (w.Get('N') < 0 || w.Get('N') > MaxLineNumber)) return "N is not a line number GRBL takes";
  if (w.Has('T') && (w.Get('T') < 0 || w.Get('T') > MaxToolNumber)) return "T is above 255";

  // The modes of the line, then its commands.
  int nonModal = -1;
  bool motionGiven = false;
  // Modes are written into state before any rule is checked, so a line that is refused still
  // leaves its modes for the next line.
  for (const TCode& c : w.Commands) {
    switch (c.Group) {
      case NonModal:
        nonModal = c.Tenths;
        break;
      case MotionGroup:
        state.Motion = c.Tenths;
        motionGiven = true;
        break;
      case Units:
        state.Inch = c.Tenths == 200;
        break;
      case Distance:
        state.Absolute = c.Tenths == 900;
        break;
      case FeedMode:
        state.InverseTime = c.Tenths == 930;
        break;
      default:
        break;
    }
  }
  if (w.Has('F')) state.FeedSet = true;
  const bool axes = w.Has('X') || w.Has('Y') || w.Has('Z');
  // G10, G28, G30 and G92 take the axis words for themselves, so on such a line those words make
  // no motion.
  const bool nonModalAxes = nonModal == 100 || nonModal == 280 || nonModal == 300 || nonModal == 920;
  if (nonModal == 40 && !w.Has('P')) return "G4 without its P";
  if (nonModal == 100 && !(w.Has('L') && w.Has('P'))) return "G10 without its L and P";
  if (nonModalAxes && motionGiven && axes && state.Motion != 800)
    return "a motion and a non-modal command both using the axis words";
  // G53 needs G0 or G1 as the motion mode in force, whether given on this line or before.
  if (nonModal == 530 && !(state.Motion == 0 || state.Motion == 10)) return "G53 without G0 or G1";
  const bool arc = state.Motion == 20 || state.Motion == 30;
  const bool motionUsesAxes = axes && !nonModalAxes;
  if (motionUsesAxes && state.Motion == 800) return "axis words with no motion (G80)";
  // The words a command of the line uses; GRBL refuses a block with any other.
  if (!(arc && motionUsesAxes)) {
    // I, J, K and R are taken only by an arc that has axis words, so G1 X1 R2 is refused.
    for (const char c : {'I', 'J', 'K', 'R'})
      if (w.Has(c)) return std::string("the word ") + c + " is used by no command of the line";
  }
  if (w.Has('L') && nonModal != 100) return "the word L is used by no command of the line";
  if (w.Has('P') && nonModal != 40 && nonModal != 100) return "the word P is used by no command of the line";

  // Inch words are scaled to millimetres, so X1 under G20 is 25.4.
  const double scale = state.Inch ? 25.4 : 1;
  std::array<double, 3> target = state.Position;
  const char axisLetter[] = {'X', 'Y', 'Z'};
  // An absolute word replaces the coordinate and an incremental one adds to it: from X10 under
  // G91, X5 gives 15.
  for (int k = 0; k < 3; ++k)
    if (w.Has(axisLetter[k])) target[k] = (state.Absolute ? 0 : state.Position[k]) + w.Get(axisLetter[k]) * scale;

  // In inverse-time mode no F is needed; otherwise G1, G2 and G3 need an F on this line or an
  // earlier one.
  if (motionUsesAxes && (state.Motion == 10 || arc) && !state.InverseTime && !state.FeedSet)
    return "a feed move before any feed rate";
  if (arc && motionUsesAxes) {
    // The arc's plane is taken as XY; the plane codes change nothing in state.
    if (!w.Has('X') && !w.Has('Y')) return "an arc with no axis word in its plane";
    if (w.Has('R')) {
      if (w.Has('I') || w.Has('J') || w.Has('K')) return "an arc with both R and its centre words";
      // Geometry is checked only in absolute mode and while the position is known.
      if (state.PositionKnown && state.Absolute) {
        const double dx = target[0] - state.Position[0], dy = target[1] - state.Position[1];
        const double r = w.Get('R') * scale;
        if (dx == 0 && dy == 0) return "a whole circle in radius mode";
        // The chord must not exceed the diameter: from (0,0) to (10,0) with R4, 64 − 100 is below
        // zero, so the line is refused.
        if (4 * r * r - dx * dx - dy * dy < 0) return "the arc's radius is shorter than half its chord";
      }
    } else {
      if (!w.Has('I') && !w.Has('J')) return "an arc with neither its centre words nor a radius";
      if (state.PositionKnown && state.Absolute) {
        const double cx = state.Position[0] + w.Get('I') * scale, cy = state.Position[1] + w.Get('J') * scale;
        const double r0 = std::hypot(state.Position[0] - cx, state.Position[1] - cy);
        const double r1 = std::hypot(target[0] - cx, target[1] - cy);
        const double delta = std::fabs(r1 - r0);
        // Refused when the radii differ by more than 0.005 and also by more than 0.5 or 0.1 % of
        // the start radius: radii 10 and 10.02 differ by 0.02, which exceeds both 0.005 and 0.01.
        if (delta > 0.005 && (delta > 0.5 || delta > 0.001 * r0))
          return "the arc's end is not on its circle (radius " + std::to_string(r0) + " at the start, " +
                 std::to_string(r1) + " at the end)";
      }
    }
  }

  // Where the tool is afterwards.
  if (nonModal == 280 || nonModal == 300 || nonModal == 530 || nonModal == 920 || nonModal == 921) {
    state.PositionKnown = false;
  } else if (motionUsesAxes) {
    state.Position = target;
  }
  // Only M2 and M30 reset modes here, and the inch mode and the feed flag are left as they are.
  for (const TCode& c : w.Commands)
    if (c.Group == ProgramFlow && (c.Tenths == 20 || c.Tenths == 300)) {
      // The end of a program puts the modes back to their defaults.
      state.Motion = 10;
      state.Absolute = true;
      state.InverseTime = false;
    }
  return {};
}

}  // namespace

std::string CheckGrblLine(std::string_view line) {
  // A fresh state: G0, millimetres, absolute, no feed, and the position known at the origin.
  TState state;
  return Check(line, state);
}

std::vector<TGrblRefusal> CheckGrblProgram(std::string_view program) {
  std::vector<TGrblRefusal> refusals;
  TState state;
  int number = 0;
  for (std::size_t start = 0; start < program.size();) {
    std::size_t end = program.find('\n', start);
    if (end == std::string_view::npos) end = program.size();
    std::string_view line = program.substr(start, end - start);
    // A line ended by CR LF loses its CR, so both endings read alike.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Every line is counted, empty ones too; an empty line makes an empty block and passes.
    ++number;
    if (std::string reason = Check(line, state); !reason.empty()) refusals.push_back({number, std::move(reason)});
    // When the program ends with a newline, start reaches the end and no extra empty line is
    // checked.
    start = end + 1;
  }
  return refusals;
}

}  // namespace vorlan
