#pragma once
// A post-processor definition: how one machine control spells its programs. It names the address
// letters and number formats, the G and M codes, block numbering, which words are modal, the comment
// delimiters, the file extension, the dialect of the control, the template lines written at the start
// and end of a program and at each tool change, and the templates of the drilling cycles. It is an INI
// file in the "pst" folder of the user data, one per machine; the G-code writer and reader each hold one
// and read it only.
//
// Reading is strict where a wrong value would move the machine somewhere unexpected: a format that is
// not "[flags][width][.precision]", a number, flag or choice that is not one, an arc output or arc
// centre outside the defined ones, or a file extension that is not a plain name stops the reading with
// EPostProcessorError naming the file, the section and the key, and the definition in memory stays as
// it was. A key that is missing takes its default.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "nc/NumberFormat.h"

namespace vorlan {

class TIniFile;

class EPostProcessorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The dialect of the control (key Dialect, compared exactly).
namespace PostDialect {
constexpr std::uint8_t Iso = 0;         // "ISO": ISO / Fanuc words
constexpr std::uint8_t Heidenhain = 1;  // "HEI": conversational blocks (L, CC, C with DR+ / DR-)
constexpr std::uint8_t Xil = 2;         // "XIL": ISO words with a suffix after the arc words
constexpr std::uint8_t ShopBot = 3;     // "SBO": ShopBot commands
constexpr std::uint8_t Other = 4;       // any other text; written like ISO
}  // namespace PostDialect

// Motion numbers: the index into MotionCodes and ModalFlags.
namespace Motion {
constexpr int Rapid = 0;
constexpr int Linear = 1;
constexpr int ClockwiseArc = 2;
constexpr int CounterClockwiseArc = 3;
}  // namespace Motion

namespace ArcOutputMode {
constexpr std::int32_t CentreWords = 0;   // I and J words
constexpr std::int32_t Radius = 1;        // R word
constexpr std::int32_t SignedRadius = 2;  // R word, negative for an arc of more than half a turn
}  // namespace ArcOutputMode

namespace ArcCentreMode {
constexpr std::int32_t Absolute = 1;         // the centre itself
constexpr std::int32_t FromStart = 2;        // centre minus start point
constexpr std::int32_t ToStart = 3;          // start point minus centre
constexpr std::int32_t AbsoluteToStart = 4;  // |start minus centre| per coordinate
}  // namespace ArcCentreMode

constexpr int MaxPostComments = 50;
constexpr int MaxTemplateLines = 20;

// The sections of the template lines, in the order the editor lists them.
inline constexpr const char* TemplateSectionNames[] = {
    "Start_of_file",      "Tool_change",        "End_of_file",      "BeforeFirstFeedMove",
    "AfterFirstFeedMove", "BeforeLastFeedMove", "AfterLastFeedMove"};

class TPostProcessor {
 public:
  TPostProcessor();
  virtual ~TPostProcessor() = default;
  TPostProcessor(const TPostProcessor&) = default;
  TPostProcessor& operator=(const TPostProcessor&) = default;

  // Reads the definition from INI text, key by key with the defaults; every earlier value and list is
  // replaced. fileName only names the file in messages. Raises EPostProcessorError and keeps the
  // previous definition when a value is not valid. systemTol decides whether a scale counts as 1.
  void ReadDefinition(const TIniFile& ini, const std::string& fileName, double systemTol);
  // Reads the file: false when it does not exist (the definition then holds the defaults, as a missing
  // file always gave); raises EPostProcessorError when it exists but cannot be read or is not valid,
  // keeping the previous definition.
  bool LoadPostFile(const std::string& fileName, double systemTol);
  // Back to the defaults of every key.
  void ResetDefinition();

  std::string FileExtension = "nc";  // lower case
  std::uint8_t DialectCode = PostDialect::Iso;
  bool OutputSeq = false;
  std::string SeqPrefix = "N";
  std::int32_t SeqStart = 1;
  std::int32_t SeqInc = 1;
  std::int32_t SeqMax = 999999;  // kept; numbering does not wrap
  std::string XPrefix = "X";
  TNumberFormat XFormat;
  double XScale = 1;
  std::string YPrefix = "Y";
  TNumberFormat YFormat;
  double YScale = 1;
  std::string ZPrefix = "Z";
  TNumberFormat ZFormat;
  double ZScale = 1;
  TNumberFormat RotaryFormat;
  std::string RotaryPrefix = "C";
  std::string IPref = "I";
  std::string JPref = "J";
  std::string RPref = "R";
  TNumberFormat ArcFormat;
  std::int32_t ArcOutput = ArcOutputMode::CentreWords;
  std::int32_t ArcCenter = ArcCentreMode::Absolute;
  std::string ToolPrefix = "T";
  std::string Tofflen = "H";
  TNumberFormat ToolFormat;
  std::string FeedPrefix = "F";
  TNumberFormat FeedFormat;
  std::string RapidWord;
  double RapidFeedrate = 2000;  // the simulator's rapid speed
  bool HasRapidWord = false;
  std::string Separator = " ";
  std::array<std::string, 4> MotionCodes{"G0", "G1", "G2", "G3"};
  std::array<bool, 4> ModalFlags{};
  bool XYModal = true;  // kept
  bool FModal = true;
  bool XYZModal = false;
  std::string SpindleCW = "M3";
  std::string SpindleCCW = "M4";  // kept
  std::string SpindleOff = "M5";
  std::string CoolantOn = "M8";
  std::string CoolantOff = "M9";
  std::string SpindleCWCoolOn = "M13";
  std::string SpindleCCWCoolOn = "M14";  // kept
  bool OmitZ = false;
  bool LpjPost = false;
  std::string StartComment = "(";
  std::string EndComment = ")";
  bool DelZero = false;
  bool IncrementalMode = false;
  std::vector<std::string> BeforeFirstFeedMove;
  std::vector<std::string> AfterFirstFeedMove;
  std::vector<std::string> BeforeLastFeedMove;
  std::vector<std::string> AfterLastFeedMove;
  bool HasBeforeFirstFeedMove = false;
  bool HasAfterFirstFeedMove = false;
  bool HasAfterLastFeedMove = false;
  bool HasBeforeLastFeedMove = false;
  std::vector<std::string> StartOfFile;
  std::vector<std::string> ToolChange;
  std::vector<std::string> EndOfFile;
  TNumberFormat CycleFormat;
  std::string DepthPrefix = "Z";
  std::string RefHeightPrefix = "R";
  std::string PeckPrefix = "Q";
  std::string PitchPrefix = "F";
  // 1 to 3: definition of cycles 1, 2, 3; 4 to 6: their hole lines; 7 to 9: their cancel lines (index 0
  // unused). At most one line each.
  std::array<std::vector<std::string>, 10> CycleTemplates;
  std::array<bool, 4> Exploded{false, true, true, true};  // 1 to 3 (index 0 unused)
  bool ScaleActive = false;
  std::string XILSuffixCW;
  std::string XILSuffixCCW;
  std::string SBOXYPref;
  std::string SBOXYZPref;  // before "x,y,z" of a move in three axes; a comma when empty

  // What small controls need beyond the basic keys; every one is off unless the definition names it, so
  // definitions without them post exactly as before.
  // [Default] MaxLineLength: the longest line the control takes (GRBL's line buffer); 0 for no limit. A
  // longer line has its comments shortened, and a program whose line stays too long is refused.
  std::int32_t MaxLineLength = 0;
  // [Default] AsciiOnly: the program holds printable ASCII only; other characters of a comment's text
  // (a tool or file name) become blanks, anywhere else they refuse the program.
  bool AsciiOnly = false;
  // [Default] ReservedChars: characters the control acts on wherever they stand, even inside a comment
  // (GRBL's "!" feed hold, "~" cycle start, "?" status); blanked in comments, refused elsewhere.
  std::string ReservedChars;
  // [Cycle_1] to [Cycle_3] Refused: when not empty, the cycle is not written; posting it fails with this
  // text (GRBL cannot tap, a laser does not drill). Index 0 unused.
  std::array<std::string, 4> CycleRefused;
  // [Laser] PowerMax: the S word of full laser power (GRBL's $30); when above 0, a tool's spindle speed
  // is written as power and must lie from 0 to it. FocusZ: the height of the rapid move of [focus].
  // PowerMax above 0 is also what makes a definition one for lasers: the laser operations write their
  // power as S words (a percent of PowerMax), and a definition without it refuses them.
  std::int32_t PowerMax = 0;
  std::optional<double> FocusZ;
  // [Laser] RapidOff: the beam burns at the last S whenever the spindle is on, rapid moves too (M3 on
  // LinuxCNC, unlike GRBL's laser mode with M4): every rapid move of a laser operation says S0.
  bool LaserRapidOff = false;
  bool HasLaserPower() const { return PowerMax > 0; }

  // The description lines of the definition (section "Post Comment").
  std::vector<std::string> PostComment;

  // Whether the pass calculator cuts the whole depth at once with this definition.
  bool SinglePass() const { return OmitZ || LpjPost; }
  const std::vector<std::string>& CycleDefinition(int cycle) const { return CycleTemplates[cycle]; }
  const std::vector<std::string>& CycleMove(int cycle) const { return CycleTemplates[cycle + 3]; }
  const std::vector<std::string>& CycleCancel(int cycle) const { return CycleTemplates[cycle + 6]; }
};

// The folder of the definitions in a data folder (the user's, or the program's shipped copies).
std::string PostFolder(const std::string& dataFolder);
// dataFolder/pst/<name>.pst
std::string PostFileName(const std::string& dataFolder, const std::string& name);
// The names (without ".pst") of the definitions in a folder, sorted; none when it does not exist.
std::vector<std::string> ListPostNames(const std::string& postFolder);
// The name a definition file is listed under: its file name without folder and extension.
std::string PostNameOfFile(const std::string& fileName);

// The shipped definitions for the machines most small shops have, in the order a new user is offered
// them.
inline constexpr const char* SmallMachinePosts[] = {"GRBL_mm", "GRBL_inch", "GRBL_laser", "LinuxCNC_mm"};
// The names in the order they are offered for choosing: those of SmallMachinePosts first, in its order,
// then the others in name order.
std::vector<std::string> OrderForChoice(std::vector<std::string> names);

}  // namespace vorlan
