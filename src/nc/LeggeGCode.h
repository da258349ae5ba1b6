#pragma once
// The G-code reader: parses one line of a part program at a time into a block (its words, the modal
// groups it sets, what is wrong with it) and a small machine state (the motion, the target X, Y, Z, the
// arc data, the rapid plane of a drilling cycle, and the tool diameter a tool-information comment
// announces). It holds a post-processor definition, so it reads a program with the same definition the
// writer writes it with: the dialect, the address prefixes, the motion codes, the comment opener, the
// rapid feed word and the arc-centre mode.
//
// The reader is deliberately simple: it finds each address by its first occurrence in the line (an
// address counts only where no letter stands right before it, so "DX=0" is not an X and "FMAX" holds no
// X). It understands the ISO words (also for a definition of an unknown dialect, which the writer writes
// as ISO), the conversational blocks (L, CC, C with DR+ / DR-), the XIL words with their arc suffixes and
// the ShopBot commands. Whatever else a program holds (words of other controls, expressions, parameters,
// subroutines) is skipped, and the words are kept in UnknownWords for the caller to report. Two codes
// of one modal group in a block ("G0 G1") are read as before, the last one counting, and recorded in
// the block's errors. A line is
// read in time proportional to its length whatever it holds, and reading never raises.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nc/PostProcessor.h"

namespace vorlan {

namespace ReadResult {
constexpr std::uint8_t Nothing = 0;   // nothing recognised
constexpr std::uint8_t Values = 1;    // coordinates or arc data read
constexpr std::uint8_t ToolInfo = 2;  // only the tool diameter of a tool-information comment
}  // namespace ReadResult

// Motions of the reader beyond the four of the writer: the drilling cycle codes.
namespace ReadMotion {
constexpr std::int32_t CycleCancel = 80;
constexpr std::int32_t FirstCycle = 81;
constexpr std::int32_t LastCycle = 86;
}  // namespace ReadMotion

// A word of a block: its address letter (upper case), its number and where it stands in the line as
// read (after a tool-information comment has been taken out).
struct TGCodeWord {
  char Letter = 0;
  double Value = 0;
  std::size_t Column = 0;
};

// The modal groups of the ISO words the reader knows: a block names at most one code of each.
enum class TModalGroup : std::uint8_t {
  Motion,       // G0 to G3, G80 to G89
  Units,        // G20, G21
  FeedMode,     // G94, G95
  CycleReturn,  // G98, G99
};
constexpr std::size_t ModalGroupCount = 4;

// What is wrong with a block as a control would see it. The reader still reads it as it always has (of
// two motion words the last counts); a consumer that must be strict, such as a machine sender, refuses
// the block instead.
struct TGCodeBlockError {
  TModalGroup Group = TModalGroup::Motion;
  std::string Text;  // e.g. "two motion words: G0 and G1"
};

// One line of a program as the reader understood it.
struct TGCodeBlock {
  // The ISO words with a well-formed number, in line order, up to a return to the reference point
  // (other dialects leave this empty: their blocks are not letter-and-number words).
  std::vector<TGCodeWord> Words;
  // The code each modal group is set to by this block, -1 where the block leaves the group alone.
  std::array<std::int32_t, ModalGroupCount> Modal{-1, -1, -1, -1};
  std::vector<TGCodeBlockError> Errors;
  // The motion the block runs with: its own motion word, or the modal one.
  std::int32_t Motion = 0;
  std::uint8_t Result = ReadResult::Nothing;
  // The words the reader does not know, separated by blanks.
  std::string Unknown;

  std::int32_t ModalCode(TModalGroup group) const { return Modal[static_cast<std::size_t>(group)]; }
  // The first word of letter, or none.
  const TGCodeWord* Word(char letter) const;
};

// The state a program has put the control in, as far as the reader follows it: the modal motion, the
// targets, the arc data, the rapid plane of a drilling cycle, the tool diameter a tool-information
// comment announces, and the modal values the time of a program depends on.
struct TGCodeState {
  std::int32_t ModalMotion = 0;
  double X = 0;
  double Y = 0;
  double Z = 0;
  double I = 0;
  double J = 0;
  double R = 0;  // 0 when the line gives no radius
  double CycleR = 0;
  double ToolDiameter = 0;
  // A V-bit's included angle in degrees and its flat tip, when the comment gives them ("TLANG=",
  // "TLFLAT=" after the diameter); 0 for any other tool.
  double ToolAngle = 0;
  double ToolFlatDiameter = 0;
  double Feed = 0;  // the last feed read; not part of what a line reports
  // The modal state the time of a program depends on (ISO words only): the spindle speed S, feed per
  // turn (G95) or per minute (G94), the retract of drilling cycles to the height before the cycle (G98)
  // or to the rapid plane (G99, as a control starts), inches (G20) or millimetres (G21), and the peck
  // depth of a peck cycle.
  double SpindleSpeed = 0;
  bool FeedPerTurn = false;
  bool RetractToStart = false;
  bool Inch = false;
  double Peck = 0;
  // The feed in force in units per minute; 0 when the program has not given one.
  double FeedPerMinute() const { return FeedPerTurn ? Feed * SpindleSpeed : Feed; }
};

class TLeggeGCode {
 public:
  TLeggeGCode() = default;
  explicit TLeggeGCode(TPostProcessor definition) : Def(std::move(definition)) {}

  // The definition programs are read with; the reader never changes it.
  const TPostProcessor& Definition() const { return Def; }
  // Another definition; the state read so far stays.
  void SetDefinition(TPostProcessor definition) { Def = std::move(definition); }
  // Reads a definition file and holds it: false when it does not exist (the reader then holds the
  // defaults); raises EPostProcessorError when it cannot be read or is not valid, keeping the one held.
  bool LoadPostFile(const std::string& fileName, double systemTol);

  // Back to the state at the start of a program: rapid motion, everything at 0, nothing read. The
  // definition stays.
  void ResetState();

  // Reads one line; true when at least one value was read. The targets of addresses absent from the
  // line keep their values. In incremental mode a value read moves the target by that much.
  bool ParseLine(std::string_view text);

  // The last line read, and the state after it.
  const TGCodeBlock& Block() const { return Blk; }
  const TGCodeState& State() const { return St; }

  // The tool is put at height z without a line saying so (a new tool starts at the rapid plane).
  void PlaceZ(double z) { St.Z = z; }

  // The words of the last line that the reader does not know, separated by blanks; empty when it knew
  // every word.
  const std::string& UnknownWords() const { return Blk.Unknown; }

 private:
  void ReadIso(std::string& line, bool& read);
  void ReadXil(std::string& line, bool& read);
  void ReadHeidenhain(std::string& line);
  void ReadShopBot(std::string_view line, bool& read);
  void ReadTarget(std::string_view line, bool& read);
  void ReadArcWords(std::string_view line, bool& read);
  bool SetAxis(double& axis, std::string_view line, const std::string& prefix, bool absolute = false);
  // The number of the address at pos of line, prefixSize characters long.
  bool NumberAt(std::string_view line, std::size_t pos, std::size_t prefixSize, double& value) const;
  void ApplyRapidWord(std::string_view line);
  // The G code of the G address at g: its modal group and the state it sets. Gives where its digits end.
  std::size_t ReadGCode(std::string_view line, std::size_t g);
  // Whether the definition lets lines of plain ISO words be read in one pass (ISO, one-letter addresses,
  // no rapid word, no signed formats, a comment that begins with no character of such a line).
  bool PlainIsoDefinition() const;
  // A line of known ISO words alone, each a letter and a short number, read straight from text with
  // what the general reading gives for it; false, with nothing changed, for any other line.
  bool ReadPlainIso(std::string_view text, bool& read);
  // One pass over an ISO line: upper case, the first place of each letter, the words of the block, and
  // the words the reader does not know, reported as spelled spells them (the same line as the program
  // has it, character for character; empty to report them as they stand in line).
  void ScanIso(std::string& line, std::string_view spelled);
  void CheckFirstWord(std::string_view line);
  void AddUnknown(std::string_view word);
  // A G code of group in the block; a second one of the same group is recorded as an error.
  void SetModal(TModalGroup group, std::int32_t code);
  bool SignedNumbers() const;

  // The first place of an address given as one letter; from the table of an ISO line, which holds the
  // first place of every letter that no letter stands right before.
  std::size_t Address(std::string_view line, std::string_view word) const;

  TPostProcessor Def;
  TGCodeBlock Blk;
  TGCodeState St;
  std::string Work;  // the line being read, cut and blanked as its words are consumed
  std::array<std::size_t, 26> FirstLetter{};
  bool LettersIndexed = false;
  // The scan of an ISO line took every word of it (nothing unknown, no number it could not convert):
  // Blk.Words then holds each address of the line, in order.
  bool EveryWordRead = false;
};

// The number at the start of text as the reader takes it: the longest run of "-", "." and digits (and a
// leading "+" when plus is set), converted whole; none when the run is empty, is not one number or is
// not finite.
bool ReadNumberRun(std::string_view text, bool plus, double& value, std::size_t* used = nullptr);

// The first position of word in line where no letter stands right before it; npos when there is none.
std::size_t FindAddress(std::string_view line, std::string_view word, std::size_t from = 0);

}  // namespace vorlan
