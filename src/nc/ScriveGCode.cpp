/*
 * Turns operations into G-code lines held in ProgramLines, following a TPostProcessor definition
 * (Def) for words, formats and dialect. PostList or PostOne checks laser operations, calls
 * BeginProgram (memory reset, start template), then one writer per operation kind, then EndProgram
 * and FitLinesToControl. ProgramText or SaveProgram then write the lines, each ended by CR LF. The
 * writers share the modal memory (LastX/Y/Z, LastG, LastF, LastS), the tool position LastVertex,
 * the incremental positions, the block counter and the PostingOperation and PostingTool pointers.
 * Template lines expand each "[name]" through Variable, with the current vertex set by
 * ExpandTemplate or CycleHoles.
 */
#include "nc/ScriveGCode.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "machining/OpManager.h"
#include "nc/ToolShape.h"
#include "platform/AppConfig.h"
#include "platform/Progress.h"
#include "platform/Stream.h"

namespace vorlan {

namespace {

// Where the writer believes the tool is when it does not know: no curve starts there, so the next one
// begins with a retract and a rapid move.
constexpr double FarAway = 100000000;

// Only a to z are raised; bytes outside ASCII are left as they are, so a multi-byte character is
// never split or changed.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return text;
}

// Blanks the first character of every occurrence of delimiter in text.
bool BlankOccurrences(std::string& text, const std::string& delimiter) {
  // An empty delimiter would match at every position and blank the whole text; returning false
  // also lets CommentText's loop end.
  if (delimiter.empty()) return false;
  bool changed = false;
  // The search resumes one past each match, so overlapping matches are each found: "((" in "((("
  // matches at 0 and 1. A match already starting with a blank counts as no change, which keeps
  // CommentText's loop from running forever.
  for (std::size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, at + 1)) {
    if (text[at] != ' ') {
      text[at] = ' ';
      changed = true;
    }
  }
  return changed;
}

// A zero-initialised vertex when the operation has no curve or its first curve is empty; it only
// becomes the templates' current vertex.
TAVertice FirstVertex(const TOpManagerField& op) {
  if (!op.NcCurves.Empty() && op.NcCurves[0].Count() > 0) return op.NcCurves[0].Vertices.front();
  return TAVertice{};
}

// Trailing zeros go only when there is a decimal point: "12.500" gives "12.5", "3.000" gives "3",
// "100" stays, and "-0.000" becomes "-0" and then "0".
std::string LengthText(const std::string& format, double value) {
  std::string text = FormatNumber(format, value);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace

// Cycle numbers 1 to 3 have their own name; any other number gets the general word.
const char* CycleName(int cycle) {
  switch (cycle) {
    case 1:
      return "simple drilling";
    case 2:
      return "peck drilling";
    case 3:
      return "tapping";
  }
  return "drilling";
}

// Whether an arc block may carry a Z word; for the two dialects excluded here, WriteMotion drops Z
// from arcs and WriteSegmentWithZ cuts a rising arc into chords.
bool SaysHelix(const TPostProcessor& definition) {
  return definition.DialectCode != PostDialect::Heidenhain && definition.DialectCode != PostDialect::ShopBot;
}

// Any kind other than Straight and ArcCCW is written as a clockwise arc.
int MotionOfVertex(const TAVertice& v) {
  if (v.Kind == VertexKind::Straight) return Motion::Linear;
  if (v.Kind == VertexKind::ArcCCW) return Motion::CounterClockwiseArc;
  return Motion::ClockwiseArc;
}

TScriveGCode::TScriveGCode() {
  // The position starts unknown, so the first curve begins with a retract and a rapid move.
  ForgetPosition();
}

TScriveGCode::TScriveGCode(TPostProcessor definition) : Def(std::move(definition)) {
  // Block numbering starts at the definition's SeqStart.
  SeqCurrent = Def.SeqStart;
  ForgetPosition();
}

// Only the definition and the block counter change; the modal memory and the known position stay
// as they are.
void TScriveGCode::SetDefinition(TPostProcessor definition) {
  Def = std::move(definition);
  SeqCurrent = Def.SeqStart;
}

// The definition is installed whether or not the file was found; the return value only tells the
// caller which it was.
bool TScriveGCode::LoadPostFile(const std::string& fileName, double systemTol) {
  TPostProcessor definition;
  const bool found = definition.LoadPostFile(fileName, systemTol);
  SetDefinition(std::move(definition));
  return found;
}

// LengthFormat is used only for the numbers of the tool_info comment; coordinates use the
// definition's formats.
void TScriveGCode::UseSettings(const TAppConfig& config) {
  SystemTol = config.SystemTol;
  ChainTol = config.ChainTol;
  LengthFormat = config.NumberFormat;
}

// Bundles the X settings of the definition with the X memory fields, so one routine writes any of
// the three axes.
TScriveGCode::TAxis TScriveGCode::AxisX() {
  return {Def.XPrefix, Def.XFormat, Def.XScale, LastX, IncLastX};
}
TScriveGCode::TAxis TScriveGCode::AxisY() {
  return {Def.YPrefix, Def.YFormat, Def.YScale, LastY, IncLastY};
}
TScriveGCode::TAxis TScriveGCode::AxisZ() {
  return {Def.ZPrefix, Def.ZFormat, Def.ZScale, LastZ, IncLastZ};
}

// After this, the next X, Y, Z, motion code, feed and power word are each written even when equal
// to the last. The incremental positions are kept: the tool has not moved.
void TScriveGCode::ResetModalMemory() {
  LastX.reset();
  LastY.reset();
  LastZ.reset();
  LastG.reset();
  LastF.reset();
  LastS.reset();
}

// FarAway is more than SystemTol from any real point, so WritePathCurve and WriteLaserCurve both
// start their next curve with a rapid move.
void TScriveGCode::ForgetPosition() {
  LastVertex = TAVertice{};
  LastVertex.Point = {FarAway, FarAway};
}

// Every message carries the operation number PostList or PostOne set last.
void TScriveGCode::Fail(const std::string& what) const {
  throw ENcWriteError("Operation " + std::to_string(OperationNumber) + ": " + what);
}

// NaN and infinity are refused before formatting; DelZero decides how AppendReal writes leading or
// trailing zeros.
std::string TScriveGCode::Number(const TNumberFormat& format, double value) const {
  if (!std::isfinite(value)) Fail("a coordinate or value is not a finite number; the project data are damaged");
  std::string text;
  AppendReal(text, format, value, Def.DelZero);
  return text;
}

std::string TScriveGCode::AxisText(TAxis axis, double value, bool& zeroMove) {
  zeroMove = false;
  if (Def.IncrementalMode) {
    const double difference = value - axis.IncLast;
    axis.IncLast = value;
    zeroMove = std::fabs(difference) <= SystemTol;
    value = difference;
  }
  if (Def.ScaleActive) value *= axis.Scale;
  return Number(axis.Format, value);
}

// The comparison is on formatted text, so two values that round to the same text count as a
// repeat. The memory changes only when the word is written.
std::string TScriveGCode::AxisWordOf(TAxis axis, const std::string& text, bool zeroMove, bool force) {
  if (Def.XYZModal && !force) {
    if (zeroMove) return {};
    // In incremental mode a text is a distance: the same distance again is another move, never one to
    // leave out.
    if (!Def.IncrementalMode && axis.Last && *axis.Last == text) return {};
  }
  axis.Last = text;
  return axis.Prefix + text;
}

// A forced word is written even when modal rules would leave it out, and then becomes the new
// memory.
std::string TScriveGCode::AxisWord(TAxis axis, double value, bool force) {
  bool zeroMove = false;
  const std::string text = AxisText(axis, value, zeroMove);
  return AxisWordOf(axis, text, zeroMove, force);
}

// With OutputSeq off no word is made and the counter does not move. Example: SeqStart 10, SeqInc 5
// gives the prefix followed by 10, then 15, then 20.
std::string TScriveGCode::NWord() {
  if (!Def.OutputSeq) return {};
  std::string word = Def.SeqPrefix + std::to_string(SeqCurrent);
  SeqCurrent += Def.SeqInc;
  return word;
}

// motion indexes both MotionCodes and ModalFlags; LastG is updated for non-modal codes too, so a
// modal code after them is compared with what was really written last.
std::string TScriveGCode::GWord(int motion) {
  const std::string& code = Def.MotionCodes[static_cast<std::size_t>(motion)];
  if (Def.ModalFlags[static_cast<std::size_t>(motion)] && LastG && *LastG == code) return {};
  LastG = code;
  return code;
}

// Feeds are formatted by FormatReal, not Number, so DelZero does not apply and a non-finite feed
// needs its own check.
std::string TScriveGCode::FWord(double feed) {
  // -2 stands for a rapid feed: the rapid word, which the feed memory does not take.
  if (feed == -2) return Def.RapidWord;
  if (!std::isfinite(feed)) Fail("a feed rate is not a finite number; the project data are damaged");
  const std::string text = FormatReal(Def.FeedFormat, feed);
  if (Def.FModal && LastF && *LastF == text) return {};
  LastF = text;
  return Def.FeedPrefix + text;
}

// The arc's start is LastVertex, so callers must call this before moving LastVertex to the arc's
// end, as WriteMotion and WriteLaserCurve do.
std::vector<std::string> TScriveGCode::ArcWords(const TAVertice& v) {
  const TPointXY s = LastVertex.Point;
  const TPointXY e = v.Point;
  const TPointXY c = v.Centre;
  // Example with start (10,0) and centre (5,0): Absolute gives 5 and 0, FromStart -5 and 0,
  // ToStart 5 and 0, AbsoluteToStart the absolute values 5 and 0.
  if (Def.ArcOutput == ArcOutputMode::CentreWords) {
    TPointXY centre{0, 0};
    switch (Def.ArcCenter) {
      case ArcCentreMode::Absolute:
        centre = c;
        break;
      case ArcCentreMode::FromStart:
        centre = {c.X - s.X, c.Y - s.Y};
        break;
      case ArcCentreMode::ToStart:
        centre = {s.X - c.X, s.Y - c.Y};
        break;
      case ArcCentreMode::AbsoluteToStart:
        centre = {std::fabs(s.X - c.X), std::fabs(s.Y - c.Y)};
        break;
    }
    // Centre words take each axis's own scale; the radius below takes only XScale.
    if (Def.ScaleActive) centre = {centre.X * Def.XScale, centre.Y * Def.YScale};
    return {Def.IPref + Number(Def.ArcFormat, centre.X), Def.JPref + Number(Def.ArcFormat, centre.Y)};
  }
  // The radius is measured from the end point, so an arc whose ends lie at slightly different
  // distances from the centre is written with the end's distance.
  double radius = std::hypot(e.X - c.X, e.Y - c.Y);
  if (Def.ScaleActive) radius *= Def.XScale;
  // The sweep is brought into (0, 2π]; a sweep over half a turn gets a negative radius. Example: a
  // clockwise arc from angle 0 to π/2 gives −π/2, then 3π/2 after the loop, so the radius is
  // written negative.
  if (Def.ArcOutput == ArcOutputMode::SignedRadius) {
    // The sweep in the arc's own direction; a closed arc sweeps a whole turn.
    double sweep = std::atan2(e.Y - c.Y, e.X - c.X) - std::atan2(s.Y - c.Y, s.X - c.X);
    if (v.Kind != VertexKind::ArcCCW) sweep = -sweep;
    while (sweep <= 0) sweep += 2 * std::numbers::pi;
    while (sweep > 2 * std::numbers::pi) sweep -= 2 * std::numbers::pi;
    if (sweep > std::numbers::pi) radius = -radius;
  }
  return {Def.RPref + Number(Def.ArcFormat, radius)};
}

// Cycle values are scaled by ZScale but never turned into distances; in incremental modal mode a
// value within SystemTol is left out.
std::string TScriveGCode::CycleWord(const std::string& prefix, double value) {
  if (Def.IncrementalMode && Def.XYZModal && std::fabs(value) <= SystemTol) return {};
  if (Def.ScaleActive) value *= Def.ZScale;
  return prefix + Number(Def.CycleFormat, value);
}

// Records the number as the tool now loaded, which ToolChangeIfNeeded compares with the next
// operation's tool.
std::string TScriveGCode::ToolWord(std::int32_t number) {
  CurrentToolNumber = number;
  return Def.ToolPrefix + FormatInteger(Def.ToolFormat, number);
}

std::string TScriveGCode::CommentText(std::string text) const {
  // Inside a comment, a delimiter of the definition would end it early and let the rest be read as
  // words; a line break would start a block of its own.
  text = Upper(std::move(text));
  // Control bytes below 32, DEL and every reserved character of the definition become blanks.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127 || Def.ReservedChars.find(c) != std::string::npos) c = ' ';
  if (Def.AsciiOnly) {
    // One blank for each character of another script: a control that reads bytes must not see a
    // lead byte it takes for a command.
    std::string ascii;
    // Continuation bytes (10xxxxxx) are dropped and each lead byte becomes a blank, so a character
    // of several bytes leaves one blank.
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 128)
        ascii += c;
      else if ((byte & 0xC0) != 0x80)
        ascii += ' ';
    }
    text = std::move(ascii);
  }
  // The text is uppercase now, so the uppercase forms of the delimiters are blanked as well as the
  // definition's own. Rounds repeat until one changes nothing, at most the text's length plus one.
  for (std::size_t round = 0; round <= text.size(); ++round) {
    bool changed = BlankOccurrences(text, Def.StartComment);
    changed = BlankOccurrences(text, Def.EndComment) || changed;
    changed = BlankOccurrences(text, Upper(Def.StartComment)) || changed;
    changed = BlankOccurrences(text, Upper(Def.EndComment)) || changed;
    if (!changed) break;
  }
  return Def.StartComment + text + Def.EndComment;
}

// Empty words are skipped, so a word left out by modal rules leaves no doubled separator.
std::string TScriveGCode::Join(const std::vector<std::string>& words) const {
  std::string line;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    if (!line.empty()) line += Def.Separator;
    line += word;
  }
  return line;
}

// A block whose words all came out empty adds no line.
void TScriveGCode::AddBlock(const std::vector<std::string>& words) {
  std::string line = Join(words);
  if (!line.empty()) ProgramLines.push_back(std::move(line));
}

std::string TScriveGCode::Variable(std::string_view name) {
  // The tool is PostingTool, else the operation's own tool, else a default one; params likewise
  // fall back to a default, so every name expands even with no operation set.
  const TDatiUtensile* tool = PostingTool ? PostingTool : PostingOperation ? &PostingOperation->Params.Tool : nullptr;
  const TParametriOperazione* params = PostingOperation ? &PostingOperation->Params : nullptr;
  const TDatiUtensile none;
  const TParametriOperazione noParams;
  if (!tool) tool = &none;
  if (!params) params = &noParams;

  if (name == "tool") return ToolWord(tool->ToolNumber);
  if (name == "toolname") return CommentText(tool->ToolName);
  if (name == "tool_info") {
    // A V-bit also tells its angle (and a flat tip its width): the simulation draws the cut as wide as
    // the V is at its depth.
    std::string info = "TLDIA=" + LengthText(LengthFormat, tool->Diameter);
    // Angle and flat width are added only for a conical tool whose angle ValidConeAngle accepts;
    // every number goes through LengthText.
    if (tool->ToolType == ToolType::Conical && ValidConeAngle(tool->Angle)) {
      info += " TLANG=" + LengthText(LengthFormat, tool->Angle);
      if (tool->FlatDiameter > 0) info += " TLFLAT=" + LengthText(LengthFormat, tool->FlatDiameter);
    }
    return Def.StartComment + info + Def.EndComment;
  }
  // LastS is set to "0" so the first PowerWord(0) adds nothing and the first power above zero is
  // written.
  if (name == "speed" && PostingOperation && IsLaserKind(PostingOperation->OpKind)) {
    // The beam is switched on dark; each move then says its own power.
    LastS = "0";
    return "S0";
  }
  if (name == "speed") {
    // A laser takes the speed as power: above full power the control would clip it without a word.
    if (Def.PowerMax > 0 && (tool->SpindleSpeed < 0 || tool->SpindleSpeed > Def.PowerMax))
      Fail("the tool's power S" + std::to_string(tool->SpindleSpeed) + " (its spindle speed) is outside 0 to " +
           std::to_string(Def.PowerMax) + ", the full power of the post-processor (PowerMax)");
    return "S" + std::to_string(tool->SpindleSpeed);
  }
  // The bare number, with no prefix, also counts as the tool now loaded.
  if (name == "toolnumber") {
    CurrentToolNumber = tool->ToolNumber;
    return std::to_string(tool->ToolNumber);
  }
  // Without FocusZ the word is empty. The rapid code is written whole and LastG set to it, so a
  // following rapid block may leave its motion code out.
  if (name == "focus") {
    if (!Def.FocusZ) return {};
    LastG = Def.MotionCodes[Motion::Rapid];
    return Join({Def.MotionCodes[Motion::Rapid], AxisWord(AxisZ(), *Def.FocusZ, true)});
  }
  if (name == "spindle_on") return Def.SpindleCW;
  if (name == "spindle_off") return Def.SpindleOff;
  if (name == "feed") return FWord(tool->FeedRate);
  if (name == "feedplunge") return FWord(tool->PlungeRate);
  if (name == "offlen") return Def.Tofflen + std::to_string(tool->ToolNumber);
  if (name == "progname") return CommentText(std::filesystem::path(OutputFileName).filename().string());
  if (name == "progn") return "O0001";
  if (name == "coolant_on") return tool->Coolant ? Def.CoolantOn : std::string();
  if (name == "coolant_off") return Def.CoolantOff;
  if (name == "spindle_and_coolant_on") return tool->Coolant ? Def.SpindleCWCoolOn : Def.SpindleCW;
  // zrapid follows modal rules; f_zrapid is forced, like f_xrapid and f_yrapid below.
  if (name == "zrapid") return AxisWord(AxisZ(), params->ZRapid);
  if (name == "f_zrapid") return AxisWord(AxisZ(), params->ZRapid, true);
  // X and Y come from CurrentVertex, which ExpandTemplate and CycleHoles set before expanding.
  if (name == "xrapid" || name == "x") return AxisWord(AxisX(), CurrentVertex.Point.X);
  if (name == "yrapid" || name == "y") return AxisWord(AxisY(), CurrentVertex.Point.Y);
  if (name == "f_xrapid") return AxisWord(AxisX(), CurrentVertex.Point.X, true);
  if (name == "f_yrapid") return AxisWord(AxisY(), CurrentVertex.Point.Y, true);
  // The four cycle values go through CycleWord: ZScale, the cycle format and the incremental
  // leave-out rule.
  if (name == "depth") return CycleWord(Def.DepthPrefix, params->DepthTotal);
  if (name == "ref_height") return CycleWord(Def.RefHeightPrefix, params->ZRapid);
  if (name == "peck_increment") return CycleWord(Def.PeckPrefix, params->DepthIncrement);
  if (name == "pitch") return CycleWord(Def.PitchPrefix, params->StockXY);
  if (name == "n") return NWord();
  // A name not listed here is written as it stands, without its brackets.
  return std::string(name);
}

// Text outside brackets is copied unchanged; a variable's value is joined with the separator only
// when it is not empty, so an empty [coolant_on] leaves nothing behind.
std::string TScriveGCode::ExpandLine(std::string_view line) {
  std::string out;
  std::string_view rest = line;
  for (;;) {
    const std::size_t open = rest.find('[');
    // Without a "[" there is no "]" to look for; close then takes npos from open.
    const std::size_t close = open == std::string_view::npos ? open : rest.find(']', open + 1);
    if (close == std::string_view::npos) {
      // A "[" without its "]" is plain text like the rest.
      out += rest;
      break;
    }
    out += rest.substr(0, open);
    std::string value = Variable(rest.substr(open + 1, close - open - 1));
    if (!value.empty()) {
      if (!out.empty()) {
        // Without block numbers, a value starting with a blank after a line break loses that
        // blank, so the new line starts with its word.
        if (!Def.OutputSeq && out.back() == '\n' && value.front() == ' ') value.erase(0, 1);
        out += Def.Separator;
      }
      out += value;
    }
    rest = rest.substr(close + 1);
  }
  return out;
}

// Only bracketed names count here; text between brackets is dropped and the values are joined with
// the separator. Wherever [n] stands, the block number goes first.
std::string TScriveGCode::ExpandCycleLine(std::string_view line) {
  std::vector<std::string> values;
  bool numbered = false;
  for (std::size_t open = line.find('['); open != std::string_view::npos; open = line.find('[', open + 1)) {
    const std::size_t close = line.find(']', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view name = line.substr(open + 1, close - open - 1);
    if (name == "n")
      numbered = true;
    else
      values.push_back(Variable(name));
    // The next "[" is searched after this pair's "]".
    open = close;
  }
  std::string result = Join(values);
  // A hole whose words are all modal writes no block, and takes no block number.
  if (result.empty()) return result;
  if (numbered && Def.OutputSeq) result = NWord() + Def.Separator + result;
  return result;
}

// The memory is reset first, so every word of the template is written whatever earlier blocks
// said; lines that expand to nothing are dropped.
void TScriveGCode::ExpandTemplate(const std::vector<std::string>& lines, const TAVertice& vertex) {
  CurrentVertex = vertex;
  ResetModalMemory();
  for (const std::string& line : lines) {
    std::string text = ExpandLine(line);
    if (!text.empty()) ProgramLines.push_back(std::move(text));
  }
}

// The feed of the tool being posted; empty when no tool is set.
std::string TScriveGCode::ToolFeedWord() {
  return PostingTool ? FWord(PostingTool->FeedRate) : std::string();
}

// Compares the texts X and Y would be written as, scaled, not the numbers: with a three-decimal
// format 10.0001 and 10.0004 both give the same text and count as the same point. Absolute values
// are compared even in incremental mode.
bool TScriveGCode::EndsWhereItStarts(const TAVertice& v) const {
  auto text = [this](const TNumberFormat& format, double value, double scale) {
    return Number(format, Def.ScaleActive ? value * scale : value);
  };
  return text(Def.XFormat, v.Point.X, Def.XScale) == text(Def.XFormat, LastVertex.Point.X, Def.XScale) &&
         text(Def.YFormat, v.Point.Y, Def.YScale) == text(Def.YFormat, LastVertex.Point.Y, Def.YScale);
}

// Unlike AxisWord this leaves out a repeat even when XYZModal is off: a Z that does not change is
// never written.
std::string TScriveGCode::MovingZWord(double z) {
  bool zeroMove = false;
  const std::string text = AxisText(AxisZ(), z, zeroMove);
  if (Def.IncrementalMode ? zeroMove : (LastZ && *LastZ == text)) return {};
  LastZ = text;
  return Def.ZPrefix + text;
}

void TScriveGCode::WriteSegmentWithZ(const TAVertice& v, double fromZ, double toZ) {
  const int motion = MotionOfVertex(v);
  const bool arc = motion != Motion::Linear;
  // One motion when the vertex is straight, the dialect can write a helix, the height does not
  // change, or the arc would be written as closed.
  if (!arc || SaysHelix(Def) || std::fabs(toZ - fromZ) <= SystemTol || EndsWhereItStarts(v)) {
    WriteMotion(motion, v, toZ);
    return;
  }
  // A helix the definition cannot say: chords whose sagitta stays within ChainTol, Z linear along the
  // sweep (the arc length).
  const TPointXY s = LastVertex.Point;
  const TPointXY c = v.Centre;
  const double radius = std::hypot(s.X - c.X, s.Y - c.Y);
  const double start = std::atan2(s.Y - c.Y, s.X - c.X);
  double sweep = std::atan2(v.Point.Y - c.Y, v.Point.X - c.X) - start;
  // The sweep carries the arc's direction: counter-clockwise in (0, 2π], clockwise in [−2π, 0), so
  // a closed arc makes a whole turn.
  if (motion == Motion::CounterClockwiseArc) {
    while (sweep <= 0) sweep += 2 * std::numbers::pi;
  } else {
    while (sweep >= 0) sweep -= 2 * std::numbers::pi;
  }
  const double tol = std::max(ChainTol, SystemTol);
  // A tolerance as large as the radius gives quarter-turn chords; the step never exceeds a quarter
  // turn, and the count stays within 1 to 100000.
  const double step = tol < radius ? 2 * std::acos(1 - tol / radius) : std::numbers::pi / 2;
  const double pieces = std::clamp(std::ceil(std::fabs(sweep) / std::min(step, std::numbers::pi / 2)), 1.0, 100000.0);
  const int count = static_cast<int>(pieces);
  for (int k = 1; k <= count; ++k) {
    const double t = double(k) / count;
    TAVertice piece = StraightVertex(v.Point);
    // The last chord ends exactly at the vertex, not at a point from cos and sin with its
    // round-off.
    if (k < count) {
      const double a = start + sweep * t;
      piece.Point = {c.X + radius * std::cos(a), c.Y + radius * std::sin(a)};
    }
    WriteMotion(Motion::Linear, piece, fromZ + (toZ - fromZ) * t);
  }
  // LastVertex becomes the arc vertex itself, keeping its kind and centre, not the last chord
  // piece.
  LastVertex = v;
}

// z is given only by moves that change height; without it no Z word is written.
void TScriveGCode::WriteMotion(int motion, const TAVertice& v, std::optional<double> z) {
  // An arc shorter than the last decimal written would end where it starts, which every control takes
  // for a whole circle: it goes as the straight move it is.
  if ((motion == Motion::ClockwiseArc || motion == Motion::CounterClockwiseArc) && EndsWhereItStarts(v))
    motion = Motion::Linear;
  const bool feed = motion != Motion::Rapid;
  const bool arc = motion == Motion::ClockwiseArc || motion == Motion::CounterClockwiseArc;
  if (arc && !SaysHelix(Def)) z.reset();
  // The coordinate words first: when they all come out empty the block is not written, and nothing
  // else (motion code, feed, block number) may have been taken into the memory.
  std::vector<std::string> arcWords;
  // ArcWords reads the start from LastVertex, which is moved to v only below.
  if (arc) arcWords = ArcWords(v);

  // ShopBot blocks join the coordinates with commas in the command's own fields.
  if (Def.DialectCode == PostDialect::ShopBot) {
    bool zeroX = false, zeroY = false;
    const std::string x = AxisText(AxisX(), v.Point.X, zeroX);
    const std::string y = AxisText(AxisY(), v.Point.Y, zeroY);
    std::string coordinates;
    const std::string zWord = z ? MovingZWord(*z) : std::string();
    if (!zWord.empty()) {
      // A move in three axes: the three-axis command, every coordinate written.
      LastX = x;
      LastY = y;
      // The move command's fields are separated by commas whatever the definition says.
      coordinates = (Def.SBOXYZPref.empty() ? std::string(",") : Def.SBOXYZPref) + x + "," + y + "," +
                    zWord.substr(Def.ZPrefix.size());
    } else if (arc) {
      // The end point goes into the arc command whole; the memory learns where the tool now is.
      LastX = x;
      LastY = y;
      coordinates = "CG,," + x + "," + y;
    } else if (x != LastX && y != LastY) {
      // Both differ from the last ones written (or nothing was written yet): the two-axis command.
      LastX = x;
      LastY = y;
      coordinates = Def.SBOXYPref + x + "," + y;
    } else {
      coordinates = Join({AxisWordOf(AxisX(), x, zeroX, false), AxisWordOf(AxisY(), y, zeroY, false)});
    }
    // LastVertex moves even when no block follows: the tool's position is known whatever the
    // memory left out.
    LastVertex = v;
    if (coordinates.empty() && arcWords.empty()) return;
    std::vector<std::string> words{NWord()};
    // An arc block puts the coordinates and arc words before the motion code; every other block
    // puts the code first.
    if (arc) {
      words.push_back(coordinates);
      words.insert(words.end(), arcWords.begin(), arcWords.end());
      words.push_back(GWord(motion));
    } else {
      words.push_back(GWord(motion));
      words.push_back(coordinates);
    }
    AddBlock(words);
    return;
  }

  const std::string x = AxisWord(AxisX(), v.Point.X);
  const std::string y = AxisWord(AxisY(), v.Point.Y);
  const std::string zWord = z ? MovingZWord(*z) : std::string();
  // Set before the early return for the same reason as in the ShopBot branch.
  LastVertex = v;
  if (x.empty() && y.empty() && zWord.empty() &&
      std::all_of(arcWords.begin(), arcWords.end(), [](const auto& w) { return w.empty(); }))
    return;

  // A Heidenhain arc is two blocks: CC with the centre words and the feed, then C with the end
  // point and the direction code. A straight rapid carries RapidWord in place of a feed.
  if (Def.DialectCode == PostDialect::Heidenhain) {
    if (arc) {
      std::vector<std::string> centre{NWord(), "CC"};
      centre.insert(centre.end(), arcWords.begin(), arcWords.end());
      centre.push_back(ToolFeedWord());
      AddBlock(centre);
      const std::string n = NWord();
      AddBlock({n, "C", x, y, GWord(motion)});
    } else {
      const std::string n = NWord();
      const std::string g = GWord(motion);
      AddBlock({n, g, x, y, zWord, feed ? ToolFeedWord() : Def.RapidWord});
    }
    return;
  }

  // The block reads number, motion code, X, Y, Z, arc words, for XIL the direction suffix, and the
  // feed on feed moves only.
  const std::string n = NWord();
  const std::string g = GWord(motion);
  std::vector<std::string> words{n, g, x, y, zWord};
  words.insert(words.end(), arcWords.begin(), arcWords.end());
  if (Def.DialectCode == PostDialect::Xil && arc)
    words.push_back(motion == Motion::ClockwiseArc ? Def.XILSuffixCW : Def.XILSuffixCCW);
  if (feed) words.push_back(ToolFeedWord());
  AddBlock(words);
}

// An unchanged Z under modal rules gives no block, takes no block number and no motion code. Feed
// moves take the plunge rate; a ShopBot block carries no feed word, and a Heidenhain rapid carries
// RapidWord.
void TScriveGCode::WriteZ(double z, bool feed) {
  const std::string zWord = AxisWord(AxisZ(), z);
  if (zWord.empty()) return;
  const std::string n = NWord();
  const std::string g = GWord(feed ? Motion::Linear : Motion::Rapid);
  std::string f;
  if (Def.DialectCode != PostDialect::ShopBot && PostingTool) {
    if (feed)
      f = FWord(PostingTool->PlungeRate);
    else if (Def.DialectCode == PostDialect::Heidenhain)
      f = Def.RapidWord;
  }
  AddBlock({n, g, zWord, f});
}

// The tool a curve is cut with: a V-carving's floor is cleared by its clearing tool.
void TScriveGCode::SetPostingOperation(const TOpManagerField* op) {
  // Points both at the operation's own tool; a null operation clears both.
  PostingOperation = op;
  PostingTool = op ? &op->Params.Tool : nullptr;
}

// Only V-carve curves flagged ClearTool, in an operation that has a clearing tool, take that tool;
// every other curve takes the operation's tool.
static const TDatiUtensile& CurveTool(const TOpManagerField& op, const TCurvaNci& curve) {
  const bool clears = op.OpKind == OpKind::VCarve && op.VCarve.HasClearTool && (curve.Aux & NcCurveAux::ClearTool);
  return clears ? op.VCarve.ClearTool : op.Params.Tool;
}

// Resets every piece of per-program state before anything is written; on false nothing has been
// added. A laser image may start without curves, other kinds need a first curve with a vertex.
bool TScriveGCode::BeginProgram(const TOpManagerField& op) {
  PostingOperation = &op;
  PostingTool = op.NcCurves.Empty() ? &op.Params.Tool : &CurveTool(op, op.NcCurves[0]);
  ProgramLines.clear();
  StreamedLines = 0;
  ImageWritten = {};
  SeqCurrent = Def.SeqStart;
  // Incremental distances are measured from the origin at the start.
  IncLastX = IncLastY = IncLastZ = 0;
  ForgetPosition();
  ResetModalMemory();
  const bool image = op.OpKind == OpKind::LaserImage;
  if (!image && (op.NcCurves.Empty() || op.NcCurves[0].Count() == 0)) return false;
  ExpandTemplate(Def.StartOfFile, FirstVertex(op));
  // The first tool counts as loaded by the start block, so ToolChangeIfNeeded writes no change for
  // the first operation.
  CurrentToolNumber = PostingTool->ToolNumber;
  return true;
}

void TScriveGCode::EndProgram(const TOpManagerField& op) {
  // When op is the one being posted, PostingTool stays on the last curve's tool (a V-carve's
  // clearing tool, say); otherwise it becomes op's tool.
  if (PostingOperation != &op) PostingTool = &op.Params.Tool;
  PostingOperation = &op;
  ExpandTemplate(Def.EndOfFile, FirstVertex(op));
}

// CurrentToolNumber changes only through [tool] or [toolnumber] in the template (ToolWord,
// Variable) or the callers that set it.
void TScriveGCode::ToolChangeIfNeeded(const TOpManagerField& op) {
  if (PostingTool->ToolNumber == CurrentToolNumber) return;
  ExpandTemplate(Def.ToolChange, FirstVertex(op));
  // A tool change may take the machine anywhere (a change position, the machine's home): the next
  // curve must not take the tool to be where the last one ended.
  ForgetPosition();
}

// A first vertex farther than SystemTol from LastVertex in X or Y gets a retract and a rapid move;
// otherwise the curve goes on at the present height and only plunges.
void TScriveGCode::WritePathCurve(const TOpManagerField& op, const TCurvaNci& curve) {
  const TParametriOperazione& p = op.Params;
  const std::size_t n = curve.Count();
  if (n == 0) return;
  const TAVertice& first = curve.Vertices.front();
  if (std::fabs(first.Point.X - LastVertex.Point.X) > SystemTol ||
      std::fabs(first.Point.Y - LastVertex.Point.Y) > SystemTol) {
    // A move that crosses no cut may stay just above the top, never above the feed plane.
    const bool keepDown = KeepDown(p) && (curve.Aux & NcCurveAux::KeepDown) != 0 && &curve != &op.NcCurves[0];
    const double travelZ = keepDown ? std::min(p.ZRapid, p.TopStock + KeepDownHeight(p)) : p.ZRapid;
    if (!Def.OmitZ) WriteZ(travelZ, false);
    WriteMotion(Motion::Rapid, first);
  }
  // A curve that moves in Z starts at its first vertex's height.
  const bool heights = curve.CarriesZ() && curve.VertexZ.size() == n && !Def.OmitZ;
  if (!Def.OmitZ) WriteZ(heights ? curve.VertexZ[0] : curve.Z, true);
  for (std::size_t i = 1; i < n; ++i) {
    const TAVertice& v = curve.Vertices[i];
    // With two vertices the first and last feed move are one move; the blocks then go
    // before-first, before-last, the move, after-first, after-last.
    if (i == 1 && Def.HasBeforeFirstFeedMove) ExpandTemplate(Def.BeforeFirstFeedMove, v);
    if (i == n - 1 && Def.HasBeforeLastFeedMove) ExpandTemplate(Def.BeforeLastFeedMove, v);
    if (heights)
      WriteSegmentWithZ(v, curve.VertexZ[i - 1], curve.VertexZ[i]);
    else
      WriteMotion(MotionOfVertex(v), v);
    if (i == 1 && Def.HasAfterFirstFeedMove) ExpandTemplate(Def.AfterFirstFeedMove, v);
    if (i == n - 1 && Def.HasAfterLastFeedMove) ExpandTemplate(Def.AfterLastFeedMove, v);
  }
}

void TScriveGCode::WritePath(const TOpManagerField& op) {
  PostingOperation = &op;
  // The first curve's tool is set before ToolChangeIfNeeded, so a V-carve whose first curve is a
  // clearing curve changes straight to the clearing tool.
  PostingTool = op.NcCurves.Empty() ? &op.Params.Tool : &CurveTool(op, op.NcCurves[0]);
  // Two tools of one number would leave the floor to be cleared with the V-bit.
  if (op.OpKind == OpKind::VCarve && op.VCarve.HasClearTool &&
      op.VCarve.ClearTool.ToolNumber == op.Params.Tool.ToolNumber)
    Fail("the clearing tool has the V-bit's number " + std::to_string(op.Params.Tool.ToolNumber) +
         ": give it a number of its own");
  ToolChangeIfNeeded(op);
  for (const auto& curve : op.NcCurves) {
    CheckProgress(Progress);
    const TDatiUtensile& tool = CurveTool(op, *curve);
    // Tools are compared by address: each curve whose tool differs from the one in use gets a
    // retract and a tool change.
    if (&tool != PostingTool) {
      // Up out of the work, then the other tool.
      if (!Def.OmitZ) WriteZ(op.Params.ZRapid, false);
      PostingTool = &tool;
      // The tool-change template's current vertex is the curve's first vertex, or the operation's
      // when the curve is empty.
      ExpandTemplate(Def.ToolChange, curve->Vertices.empty() ? FirstVertex(op) : curve->Vertices.front());
      CurrentToolNumber = tool.ToolNumber;
      ForgetPosition();
    }
    WritePathCurve(op, *curve);
  }
  if (!Def.OmitZ) WriteZ(op.Params.ZRapid, false);
}

// A curve without a cycle code that carries heights is milled as a path, not drilled.
bool IsBoredHole(const TCurvaNci& curve) {
  return curve.CycleCode == NcCycle::None && curve.CarriesZ();
}

// The cycle of the first hole curve governs every hole curve of the operation.
void TScriveGCode::WriteDrill(const TOpManagerField& op) {
  PostingOperation = &op;
  PostingTool = &op.Params.Tool;
  ToolChangeIfNeeded(op);
  std::vector<const TCurvaNci*> holes, bored;
  bool canned = false;
  for (const auto& curve : op.NcCurves) (IsBoredHole(*curve) ? bored : holes).push_back(curve.get());
  if (!holes.empty()) {
    const std::int32_t code = holes.front()->CycleCode;
    // A code this version has no cycle for (a later version's, or damage) drills with a plain feed.
    const int cycle = code >= NcCycle::SimpleDrilling && code <= NcCycle::Tapping ? code - NcCycle::CycleBase : 1;
    if (const std::string& refused = Def.CycleRefused[static_cast<std::size_t>(cycle)]; !refused.empty())
      Fail(std::string(CycleName(cycle)) + " is not written by this post-processor: " + refused);
    const bool exploded = Def.Exploded[static_cast<std::size_t>(cycle)];
    canned = !exploded;
    if (!exploded && Def.CycleMove(cycle).empty())
      Fail("the post-processor has no Cycle_move line for cycle " + std::to_string(cycle) +
           ", so the holes of the canned cycle would not be written");
    // The cycle definition's current vertex is the first hole, or a zero vertex when the first
    // curve is empty.
    const TAVertice start = holes.front()->Count() > 0 ? holes.front()->Vertices.front() : TAVertice{};
    if (!exploded) ExpandTemplate(Def.CycleDefinition(cycle), start);
    for (const TCurvaNci* curve : holes) {
      if (exploded)
        ExplodedHoles(*curve, cycle);
      else
        CycleHoles(*curve, cycle);
    }
    if (!exploded) {
      // The cancel template's vertex is the last hole of the last curve that has any.
      TAVertice last;
      for (const TCurvaNci* curve : holes)
        if (curve->Count() > 0) last = curve->Vertices.back();
      ExpandTemplate(Def.CycleCancel(cycle), last);
    }
  }
  if (bored.empty()) return;
  // After the drilled holes, the bored ones, each a path: a canned cycle leaves the tool at a height
  // the writer did not write, so the first retract is written whatever the memory holds.
  if (canned) LastZ.reset();
  for (const TCurvaNci* curve : bored) WritePathCurve(op, *curve);
  if (!Def.OmitZ) WriteZ(op.Params.ZRapid, false);
}

// span runs from the top to the hole's bottom; a DepthIncrement of zero makes the whole span one
// step. Example: top 0, bottom −10, step 3 gives 3 full steps and a remainder of 1, so 4 pecks
// reaching −3, −6, −9 and −10, each re-entered 0.3 above the last depth.
void TScriveGCode::ExplodedHoles(const TCurvaNci& curve, int cycle) {
  const TParametriOperazione& p = PostingOperation->Params;
  const double span = p.TopStock - curve.Z;
  double step = std::fabs(p.DepthIncrement);
  if (step == 0) step = span;
  // A hole that ends at or above the top, or no usable step, is drilled in one feed move.
  const bool peck = cycle == 2 && span > 0 && step > 0;
  std::int64_t pecks = 1;
  if (peck) {
    const double full = std::floor(span / step);
    // The count is checked before it becomes an integer, so a tiny step gives an error, not a huge
    // loop.
    if (full > static_cast<double>(MaxPecksPerHole))
      Fail("the peck increment " + FormatFloat(step) + " would need more than " + std::to_string(MaxPecksPerHole) +
           " pecks per hole");
    const double remainder = span - step * full;
    pecks = static_cast<std::int64_t>(full) + (remainder > SystemTol ? 1 : 0);
    if (pecks < 1) pecks = 1;
  }
  for (const TAVertice& hole : curve.Vertices) {
    CheckProgress(Progress);
    // Each hole starts with a rapid move at the height the last hole left, which is ZRapid after
    // the first.
    WriteMotion(Motion::Rapid, hole);
    if (!peck) {
      WriteZ(curve.Z, true);
      WriteZ(p.ZRapid, false);
      continue;
    }
    double depth = p.TopStock;
    double reentry = depth;
    for (std::int64_t k = 1; k <= pecks; ++k) {
      if (k > 1) WriteZ(reentry, false);
      depth = std::max(depth - step, curve.Z);
      if (k == pecks) depth = curve.Z;  // the last peck reaches the bottom, whatever rounding said
      WriteZ(depth, true);
      WriteZ(p.ZRapid, false);
      reentry = depth + 0.1 * step;
    }
  }
}

// Only the first Cycle_move line is used. The memory is not reset between holes, so an X or Y
// equal to the last hole's may be left out.
void TScriveGCode::CycleHoles(const TCurvaNci& curve, int cycle) {
  const std::string& move = Def.CycleMove(cycle).front();
  for (const TAVertice& hole : curve.Vertices) {
    CurrentVertex = hole;
    std::string line = ExpandCycleLine(move);
    if (!line.empty()) ProgramLines.push_back(std::move(line));
    // LastVertex follows the holes, so a bored hole after them starts with a rapid move from the
    // right place.
    LastVertex = hole;
  }
}

// Each vertex becomes a rotary angle and a radius on X, with no block number and no motion code.
// Example: (0,5) has angle π/2, so a is −π/2, r is 5, and the block is the rotary prefix with −90
// and the X word of 5.
void TScriveGCode::WriteFourAxis(const TOpManagerField& op) {
  PostingOperation = &op;
  PostingTool = &op.Params.Tool;
  for (const auto& curve : op.NcCurves) {
    CheckProgress(Progress);
    for (const TAVertice& v : curve->Vertices) {
      double angle = std::atan2(v.Point.Y, v.Point.X);
      if (angle < 0) angle += 2 * std::numbers::pi;
      const double a = -angle;
      // The point turned by a about the origin lies on the positive X axis.
      const double r = v.Point.X * std::cos(a) - v.Point.Y * std::sin(a);
      std::string rotary = Def.RotaryPrefix + Number(Def.RotaryFormat, a * 180 / std::numbers::pi);
      AddBlock({rotary, AxisWord(AxisX(), r)});
    }
  }
  // After rotary blocks no flat position applies, so the next curve starts with a retract and a
  // rapid move.
  ForgetPosition();
}

TPostResult TScriveGCode::PostList(const TOpManager& operations) {
  // Every laser operation that is not off is checked before any line is written, so a bad one
  // fails the whole list at once.
  if (operations.Empty()) return TPostResult::NoOperations;
  for (std::size_t i = 0; i < operations.Count(); ++i) {
    OperationNumber = static_cast<int>(i) + 1;
    if (!operations.Operation(i).Off) CheckLaser(operations.Operation(i));
  }
  for (std::size_t i = 0; i < operations.Count(); ++i) {
    ReportProgress(Progress, i, operations.Count());
    const TOpManagerField& op = operations.Operation(i);
    OperationNumber = static_cast<int>(i) + 1;
    // The program begins with the first operation even when it is off; a first operation without a
    // toolpath gives NoToolpath for the whole list.
    if (i == 0 && !BeginProgram(op)) return TPostResult::NoToolpath;
    // An operation of a kind this version does not know is kept in the project but never posted.
    if (!op.Off && KnownOpKind(op.OpKind)) {
      if (op.OpKind == OpKind::Drill)
        WriteDrill(op);
      else if (op.OpKind == OpKind::FourAxis)
        WriteFourAxis(op);
      else if (op.OpKind == OpKind::LaserImage)
        WriteLaserImage(op);
      else if (IsLaserKind(op.OpKind))
        WriteLaser(op);
      else
        WritePath(op);
    }
    // The end template follows the last operation, even when it is off.
    if (i + 1 == operations.Count()) EndProgram(op);
  }
  FitLinesToControl();
  return TPostResult::Written;
}

TPostResult TScriveGCode::PostOne(const TOpManagerField& op, int number) {
  OperationNumber = number;
  // The Off flag is not looked at here: a single operation is posted whatever it says.
  if (!KnownOpKind(op.OpKind)) return TPostResult::NoToolpath;
  CheckLaser(op);
  if (!BeginProgram(op)) return TPostResult::NoToolpath;
  if (op.OpKind == OpKind::Drill)
    WriteDrill(op);
  else if (op.OpKind == OpKind::FourAxis)
    WriteFourAxis(op);
  else if (op.OpKind == OpKind::LaserImage)
    WriteLaserImage(op);
  else if (IsLaserKind(op.OpKind))
    WriteLaser(op);
  else
    WritePath(op);
  EndProgram(op);
  FitLinesToControl();
  return TPostResult::Written;
}

// Only laser kinds are checked: a power word, the ISO or Other dialect, and whatever
// LaserSettingsProblem finds.
void TScriveGCode::CheckLaser(const TOpManagerField& op) const {
  if (!IsLaserKind(op.OpKind)) return;
  if (!Def.HasLaserPower())
    Fail(
        "a laser operation needs a post-processor for lasers, one with a laser power word ([Laser] PowerMax); "
        "this one has none. Choose a laser post-processor such as GRBL_laser or LinuxCNC_laser.");
  if (Def.DialectCode != PostDialect::Iso && Def.DialectCode != PostDialect::Other)
    Fail("laser operations are written in ISO words only; this post-processor's dialect is another");
  if (const std::string problem = LaserSettingsProblem(op.OpKind, op.Laser, op.Params.Tool.FeedRate); !problem.empty())
    Fail(problem);
}

std::string TScriveGCode::PowerWord(double percent) {
  // Percent is clamped to 0 to 100 and scaled to PowerMax: 37.5 with PowerMax 1000 gives "S375". A
  // repeat of the last power is left out.
  const double s = std::round(std::clamp(percent, 0.0, 100.0) / 100 * Def.PowerMax);
  const std::string text = std::to_string(static_cast<std::int64_t>(s));
  if (LastS && *LastS == text) return {};
  LastS = text;
  return "S" + text;
}

// Laser curves carry no Z. The start is reached by a rapid move, with the power set to zero when
// LaserRapidOff; every cut block carries feed and power.
void TScriveGCode::WriteLaserCurve(const TOpManagerField& op, const TCurvaNci& curve) {
  const std::size_t n = curve.Count();
  if (n == 0) return;
  const TAVertice& first = curve.Vertices.front();
  if (std::fabs(first.Point.X - LastVertex.Point.X) > SystemTol ||
      std::fabs(first.Point.Y - LastVertex.Point.Y) > SystemTol) {
    const std::string x = AxisWord(AxisX(), first.Point.X);
    const std::string y = AxisWord(AxisY(), first.Point.Y);
    LastVertex = first;
    if (!x.empty() || !y.empty()) {
      const std::string nWord = NWord();
      const std::string g = GWord(Motion::Rapid);
      AddBlock({nWord, g, x, y, Def.LaserRapidOff ? PowerWord(0) : std::string()});
    }
  }
  for (std::size_t i = 1; i < n; ++i) {
    const TAVertice& v = curve.Vertices[i];
    int motion = MotionOfVertex(v);
    const bool arc = motion != Motion::Linear;
    if (arc && EndsWhereItStarts(v)) motion = Motion::Linear;
    std::vector<std::string> arcWords;
    // Arc words before LastVertex moves, because ArcWords reads the start from it.
    if (motion != Motion::Linear) arcWords = ArcWords(v);
    const std::string x = AxisWord(AxisX(), v.Point.X);
    const std::string y = AxisWord(AxisY(), v.Point.Y);
    LastVertex = v;
    // A vertex that moves nothing writes no block, so a power change there is not written either.
    if (x.empty() && y.empty() && arcWords.empty()) continue;
    // The curve's own power at this vertex when it carries one, else the operation's power.
    const double power = curve.CarriesPower() ? curve.PowerAt(i) : op.Laser.Power;
    std::vector<std::string> words{NWord(), GWord(motion), x, y};
    words.insert(words.end(), arcWords.begin(), arcWords.end());
    words.push_back(ToolFeedWord());
    words.push_back(PowerWord(power));
    AddBlock(words);
  }
}

void TScriveGCode::WriteLaser(const TOpManagerField& op) {
  PostingOperation = &op;
  PostingTool = &op.Params.Tool;
  ToolChangeIfNeeded(op);
  if (op.Laser.HasFocusZ) {
    // The head to its focus height once, before the first move of the operation.
    const std::string nWord = NWord();
    const std::string g = GWord(Motion::Rapid);
    // Z is forced: the focus height is written even when it equals the last Z.
    AddBlock({nWord, g, AxisWord(AxisZ(), op.Laser.FocusZ, true)});
  }
  for (const auto& curve : op.NcCurves) WriteLaserCurve(op, *curve);
  // The beam dark before whatever comes next.
  const std::string off = PowerWord(0);
  // Nothing is written when the last power written was already zero.
  if (!off.empty()) AddBlock({NWord(), off});
}

bool TScriveGCode::ShortenComment(std::string& line) const {
  // The comments of the line, as their text's place and length; the tool information stays whole, the
  // simulation reads the tool's diameter from it.
  std::size_t bestAt = 0, bestLength = 0;
  if (Def.StartComment.empty()) return false;
  for (std::size_t open = line.find(Def.StartComment); open != std::string::npos;) {
    const std::size_t textAt = open + Def.StartComment.size();
    // Without an end delimiter, or without its match, the comment runs to the end of the line.
    std::size_t close = Def.EndComment.empty() ? std::string::npos : line.find(Def.EndComment, textAt);
    const std::size_t textEnd = close == std::string::npos ? line.size() : close;
    const std::string_view text = std::string_view(line).substr(textAt, textEnd - textAt);
    if (text.find("TLDIA=") == std::string_view::npos && text.size() > bestLength) {
      bestAt = textAt;
      bestLength = text.size();
    }
    if (close == std::string::npos) break;
    open = line.find(Def.StartComment, close + Def.EndComment.size());
  }
  if (bestLength == 0) return false;
  const std::size_t excess = line.size() - static_cast<std::size_t>(Def.MaxLineLength);
  std::size_t keep = bestLength > excess ? bestLength - excess : 0;
  // Never half a character.
  while (keep > 0 && (static_cast<unsigned char>(line[bestAt + keep]) & 0xC0) == 0x80) --keep;
  line.erase(bestAt + keep, bestLength - keep);
  // A comment left empty goes, with the separator before it.
  if (keep == 0) {
    std::size_t from = bestAt - Def.StartComment.size();
    const std::size_t to = bestAt + Def.EndComment.size();
    if (!Def.Separator.empty() && from >= Def.Separator.size() &&
        line.compare(from - Def.Separator.size(), Def.Separator.size(), Def.Separator) == 0)
      from -= Def.Separator.size();
    line.erase(from, std::min(to, line.size()) - from);
  }
  return true;
}

void TScriveGCode::FitLinesToControl() {
  // Nothing to check when the definition sets no length, ASCII or reserved-character limit.
  if (Def.MaxLineLength <= 0 && !Def.AsciiOnly && Def.ReservedChars.empty()) return;
  auto refuse = [this](std::size_t index, const std::string& what) {
    const std::string& line = ProgramLines[index];
    throw ENcWriteError("Line " + std::to_string(index + 1) + " of the program (\"" + line.substr(0, 40) +
                        (line.size() > 40 ? "..." : "") + "\") " + what);
  };
  for (std::size_t i = 0; i < ProgramLines.size(); ++i) {
    std::string& line = ProgramLines[i];
    // The characters are checked before any shortening, so a refused character in a comment stops
    // the line even when cutting would have removed it.
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if (Def.AsciiOnly && (byte < 32 || byte >= 127))
        refuse(i, "holds a character that is not printable ASCII, which the control does not take");
      if (Def.ReservedChars.find(c) != std::string::npos)
        refuse(i, "holds \"" + std::string(1, c) + "\", which the control takes as a command of its own");
    }
    if (Def.MaxLineLength <= 0) continue;
    while (line.size() > static_cast<std::size_t>(Def.MaxLineLength))
      if (!ShortenComment(line)) break;
    if (line.size() > static_cast<std::size_t>(Def.MaxLineLength))
      refuse(i, "is " + std::to_string(line.size()) + " characters long; the control takes at most " +
                    std::to_string(Def.MaxLineLength));
  }
}

// Each line ends in CR LF; the size is counted first so the text is allocated once.
std::string TScriveGCode::ProgramText() const {
  std::size_t size = 0;
  for (const std::string& line : ProgramLines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : ProgramLines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TScriveGCode::SaveProgram(const std::string& fileName) const {
  // Line by line into the temporary file, never the whole text at once: a program of millions of lines
  // would otherwise be held twice. The temporary file goes unless Commit is reached.
  TAtomicFileStream file(fileName);
  std::string chunk;
  // Chunks of 64 KiB: progress is reported and the file written once per chunk, not once per line.
  constexpr std::size_t ChunkSize = 1 << 16;
  chunk.reserve(ChunkSize + 256);
  const std::size_t count = ProgramLines.size();
  for (std::size_t i = 0; i < count; ++i) {
    chunk += ProgramLines[i];
    chunk += "\r\n";
    if (chunk.size() >= ChunkSize) {
      ReportProgress(Progress, i, count);
      file.Write(chunk.data(), chunk.size());
      chunk.clear();
    }
  }
  CheckProgress(Progress);
  file.Write(chunk.data(), chunk.size());
  file.Commit();
}

}  // namespace vorlan
