#pragma once
// The G-code reader: parses one line of a part program at a time into a small machine state (the
// motion, the target X, Y, Z, the arc data, the rapid plane of a drilling cycle, and the tool diameter a
// tool-information comment announces). It derives from the post-processor definition, so it reads a
// program with the same definition the writer writes it with: the dialect, the address prefixes, the
// motion codes, the comment opener, the rapid feed word and the arc-centre mode.
//
// The reader is deliberately simple: it finds each address by its first occurrence in the line (an
// address counts only where no letter stands right before it, so "DX=0" is not an X and "FMAX" holds no
// X). It understands the ISO words (also for a definition of an unknown dialect, which the writer writes
// as ISO), the conversational blocks (L, CC, C with DR+ / DR-), the XIL words with their arc suffixes and
// the ShopBot commands. Whatever else a program holds (words of other controls, expressions, parameters,
// subroutines) is skipped, and the words are kept in UnknownWords for the caller to report. A line is
// read in time proportional to its length whatever it holds, and reading never raises.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

class TLeggeGCode : public TPostProcessor {
 public:
  TLeggeGCode() = default;

  // Back to the state at the start of a program: rapid motion, everything at 0, nothing read. The
  // definition stays.
  void ResetState();

  // Reads one line; true when at least one value was read. The targets of addresses absent from the
  // line keep their values. In incremental mode a value read moves the target by that much.
  bool ParseLine(std::string_view text);

  std::int32_t Motion = 0;
  std::int32_t ModalMotion = 0;
  std::uint8_t ResultKind = ReadResult::Nothing;
  double X = 0;
  double Y = 0;
  double Z = 0;
  double I = 0;
  double J = 0;
  double R = 0;  // 0 when the line gives no radius
  double CycleR = 0;
  double ToolDiameter = 0;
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

  // The words of the last line that the reader does not know, separated by blanks; empty when it knew
  // every word.
  const std::string& UnknownWords() const { return Unknown; }

 private:
  void ReadIso(std::string& line, bool& read);
  void ReadXil(std::string& line, bool& read);
  void ReadHeidenhain(std::string& line);
  void ReadShopBot(std::string_view line, bool& read);
  void ReadTarget(std::string_view line, bool& read);
  void ReadArcWords(std::string_view line, bool& read);
  bool SetAxis(double& axis, std::string_view line, const std::string& prefix, bool absolute = false);
  void ApplyRapidWord(std::string_view line);
  // One pass over an ISO line: upper case, the first place of each letter, and the words the reader
  // does not know, reported as spelled spells them (the same line as the program has it, character
  // for character; empty to report them as they stand in line).
  void ScanIso(std::string& line, std::string_view spelled);
  void CheckFirstWord(std::string_view line);
  void AddUnknown(std::string_view word);
  bool SignedNumbers() const;

  // The first place of an address given as one letter; from the table of an ISO line, which holds the
  // first place of every letter that no letter stands right before.
  std::size_t Address(std::string_view line, std::string_view word) const;

  std::string Work;  // the line being read, cut and blanked as its words are consumed
  std::array<std::size_t, 26> FirstLetter{};
  bool LettersIndexed = false;
  std::string Unknown;
};

// The number at the start of text as the reader takes it: the longest run of "-", "." and digits (and a
// leading "+" when plus is set), converted whole; none when the run is empty, is not one number or is
// not finite.
bool ReadNumberRun(std::string_view text, bool plus, double& value, std::size_t* used = nullptr);

// The first position of word in line where no letter stands right before it; npos when there is none.
std::size_t FindAddress(std::string_view line, std::string_view word, std::size_t from = 0);

}  // namespace vorlan
