#pragma once
// The G-code writer: turns the NC curves of the machining operations into the text of a part program,
// spelled as the post-processor definition it holds prescribes. It collects the program as lines
// in memory; SaveProgram writes them to the program file. Opening the file in an editor belongs to the
// shell.
//
// What a block holds depends on the dialect (ISO, conversational, XIL, ShopBot). A word equal to the
// last one of its kind is left out where the definition makes it modal; a motion block whose coordinate
// words all came out empty is not written, and then leaves the modal memory (motion code, feed, block
// number) exactly as it was, so the next block never leaves out a code the control has not received.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/ACurva.h"
#include "nc/LaserImagePost.h"
#include "nc/PostProcessor.h"

namespace vorlan {

class TAppConfig;
class TCurvaNci;
struct TDatiUtensile;
class TOpManager;
class TOpManagerField;
class TProgress;

// A program that cannot be written as asked: a drilling cycle the definition does not know, a canned
// cycle without its hole line, a coordinate that is not a number. Nothing is to be saved then.
class ENcWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TPostResult {
  Written,       // Lines hold the program
  NoOperations,  // nothing to post (String/405)
  NoToolpath,    // the first operation has no NC curve (String/468)
};

// The most pecks one hole may take; a smaller increment is refused rather than written as a program of
// millions of lines.
constexpr std::int64_t MaxPecksPerHole = 10000;

class TScriveGCode {
 public:
  TScriveGCode();
  explicit TScriveGCode(TPostProcessor definition);

  // The definition programs are written with; posting never changes it.
  const TPostProcessor& Definition() const { return Def; }
  // Another definition: block numbers start again at its first.
  void SetDefinition(TPostProcessor definition);
  // Reads a definition file and holds it: false when it does not exist (the writer then holds the
  // defaults); raises EPostProcessorError when it cannot be read or is not valid, keeping the one held.
  bool LoadPostFile(const std::string& fileName, double systemTol);

  // The tolerance for equal points and zero moves, and the length format of the tool_info variable.
  void UseSettings(const TAppConfig& config);

  // The program file; its name is the progname variable.
  void SetOutputFile(std::string fileName) { OutputFileName = std::move(fileName); }
  const std::string& OutputFile() const { return OutputFileName; }

  // Posting all operations: begins with the first (even when it is off), writes every operation that is
  // not off and ends with the last. Raises ENcWriteError; Lines then hold no usable program.
  TPostResult PostList(const TOpManager& operations);
  // Posting one operation; number (1-based) names it in messages.
  TPostResult PostOne(const TOpManagerField& operation, int number = 1);
  // Writes Lines to fileName, each ended by CR LF, through a temporary file: a failure (EStreamError)
  // or a cancel (ECancelled) leaves the previous file whole and no temporary file behind.
  void SaveProgram(const std::string& fileName) const;
  // The window's Cancel and progress bar for the postings and saves that follow (none: nullptr). The
  // writer looks at it between operations, curves and lines and raises ECancelled once it is cancelled;
  // Lines then hold no usable program.
  void SetProgress(TProgress* progress) { Progress = progress; }
  std::string ProgramText() const;
  // Posting straight into the program file, through a temporary file that replaces it only when the
  // whole program is written: a picture engraving's body goes to the file as it is made, never into
  // Lines (which then hold only what followed the last picture). Raises as PostOne / PostList and
  // EStreamError; on any failure the previous file stays whole. Anything but Written writes nothing.
  TPostResult PostOneToFile(const TOpManagerField& operation, const std::string& fileName, int number = 1);
  TPostResult PostListToFile(const TOpManager& operations, const std::string& fileName);
  // The lines of the last posting into a file, streamed ones included.
  std::int64_t LinesWritten() const { return StreamedLines + static_cast<std::int64_t>(ProgramLines.size()); }
  // What the picture engravings of the last posting wrote: their moves and their paths at feed and at
  // travel speed.
  const TLaserImageWritten& LaserImageSummary() const { return ImageWritten; }
  // The lines of the program written so far.
  const std::vector<std::string>& Lines() const { return ProgramLines; }
  // Forgets the lines written so far (a template expanded on its own starts with none).
  void ClearLines() { ProgramLines.clear(); }

  // The steps of a posting.
  bool BeginProgram(const TOpManagerField& op);
  void EndProgram(const TOpManagerField& op);
  void WritePath(const TOpManagerField& op);
  // The holes of a drilling operation, and after them its bored holes (IsBoredHole), each posted as a
  // path curve.
  void WriteDrill(const TOpManagerField& op);
  void WriteFourAxis(const TOpManagerField& op);
  // A laser cut or fill: the beam's power as S words (a run of moves at one power says it once), no Z
  // but the operation's focus height, the beam off over gaps and, where the definition asks, on rapids.
  void WriteLaser(const TOpManagerField& op);
  // A picture engraving, written as its moves are made from the operation's picture (LaserImagePost.cpp).
  void WriteLaserImage(const TOpManagerField& op);
  // The S word of a power in percent of the definition's full power; empty when it is the last one
  // written.
  std::string PowerWord(double percent);

  // The operation whose tool and parameters the template variables take, outside a posting.
  void SetPostingOperation(const TOpManagerField* op);
  // The tool the program has last changed to.
  std::int32_t CurrentTool() const { return CurrentToolNumber; }

  // Template lines: the modal memory is forgotten, then every line is expanded with vertex as the
  // current vertex and added when not empty.
  void ExpandTemplate(const std::vector<std::string>& lines, const TAVertice& vertex);
  // One template line; "[name]" stands for a variable.
  std::string ExpandLine(std::string_view line);
  // One hole line of a canned cycle: only the variables count.
  std::string ExpandCycleLine(std::string_view line);

 private:
  TPostProcessor Def;
  TProgress* Progress = nullptr;
  double SystemTol = 0.0001;
  double ChainTol = 0.002;  // how far the lines of a helix the definition cannot say may leave it
  std::string LengthFormat = "%0.3f";
  std::int64_t SeqCurrent = 1;  // the next block number
  std::vector<std::string> ProgramLines;
  // Set while posting into a file: the stream a picture engraving's body goes to.
  std::ostream* ProgramStream = nullptr;
  std::int64_t StreamedLines = 0;
  TLaserImageWritten ImageWritten;
  TAVertice LastVertex;
  double IncLastX = 0;
  double IncLastY = 0;
  double IncLastZ = 0;
  // Modal memory: the last text of each kind; none when nothing has been written since the last reset.
  std::optional<std::string> LastX, LastY, LastZ, LastG, LastF, LastS;
  TAVertice CurrentVertex;
  std::int32_t CurrentToolNumber = 0;
  std::string OutputFileName;
  const TOpManagerField* PostingOperation = nullptr;
  // The tool the curves being written are cut with: the operation's own, or a V-carving's clearing tool
  // for the curves that clear its floor.
  const TDatiUtensile* PostingTool = nullptr;
  int OperationNumber = 0;  // 1-based, for messages

  struct TAxis {
    const std::string& Prefix;
    const TNumberFormat& Format;
    double Scale;
    std::optional<std::string>& Last;
    double& IncLast;
  };
  TAxis AxisX();
  TAxis AxisY();
  TAxis AxisZ();

  void ResetModalMemory();
  // The point the next curve always moves to with a retract and a rapid move.
  void ForgetPosition();
  std::string Number(const TNumberFormat& format, double value) const;
  // The number text of a coordinate (incremental, scale, format, trailing zeros); zeroMove tells that an
  // incremental move is nil.
  std::string AxisText(TAxis axis, double value, bool& zeroMove);
  // The word of a text: empty when modal suppression leaves it out; otherwise remembered.
  std::string AxisWordOf(TAxis axis, const std::string& text, bool zeroMove, bool force);
  std::string AxisWord(TAxis axis, double value, bool force = false);
  std::string NWord();
  std::string GWord(int motion);
  std::string FWord(double feed);
  // Posts through post() into the program file (PostOneToFile, PostListToFile).
  template <typename TPost>
  TPostResult PostToFile(const std::string& fileName, TPost post);
  std::string ToolFeedWord();  // the F word of the tool's feed rate
  std::vector<std::string> ArcWords(const TAVertice& v);
  std::string CycleWord(const std::string& prefix, double value);
  std::string ToolWord(std::int32_t number);
  std::string CommentText(std::string text) const;
  std::string Variable(std::string_view name);
  std::string Join(const std::vector<std::string>& words) const;
  void AddBlock(const std::vector<std::string>& words);

  // z: the height the move ends at, for a curve that moves in Z along its path. Its word is written
  // only when its text differs from the last one (a flat segment posts as on a flat curve), and never on
  // an arc of a definition that cannot say a helix (WritePath splits those into lines first).
  void WriteMotion(int motion, const TAVertice& v, std::optional<double> z = std::nullopt);
  // The Z word of a move of a curve that carries heights: empty when the text is the last one written.
  std::string MovingZWord(double z);
  // A segment of a curve that carries heights, from the last vertex at fromZ to v at toZ.
  void WriteSegmentWithZ(const TAVertice& v, double fromZ, double toZ);
  // Whether v's point is written with the same X and Y numbers as the last vertex's.
  bool EndsWhereItStarts(const TAVertice& v) const;
  void WriteZ(double z, bool feed);
  void ToolChangeIfNeeded(const TOpManagerField& op);
  // One curve of a path: to its start (through the feed plane unless it continues where the tool is),
  // down to its first height, then its moves.
  void WritePathCurve(const TOpManagerField& op, const TCurvaNci& curve);
  // One curve of a laser operation: a rapid move to its start (beam off), then its moves at their powers.
  void WriteLaserCurve(const TOpManagerField& op, const TCurvaNci& curve);
  // Refuses a laser operation the definition cannot write, before anything is written.
  void CheckLaser(const TOpManagerField& op) const;
  void ExplodedHoles(const TCurvaNci& curve, int cycle);
  void CycleHoles(const TCurvaNci& curve, int cycle);
  [[noreturn]] void Fail(const std::string& what) const;
  // The definition's limits of the control: characters refused, comments shortened to the line
  // length, a line still too long refused.
  void FitLinesToControl();
  // Shortens the longest comment of line (never the tool information) by what the line is too long;
  // false when it has none to shorten.
  bool ShortenComment(std::string& line) const;
};

// Whether the definition's dialect says a helix: an arc block with a Z word (ISO and XIL, and any other
// written like ISO). Conversational blocks and ShopBot's arc command take no end height: their helices
// go as short lines.
bool SaysHelix(const TPostProcessor& definition);
// A curve of a drilling operation that is a path, not holes: a hole bored by a helix (no cycle, heights
// along it). A curve without heights is drilled whatever its code, as older projects expect.
bool IsBoredHole(const TCurvaNci& curve);
// The motion that reaches a vertex: 1 straight, 3 counter-clockwise, 2 any other kind.
int MotionOfVertex(const TAVertice& v);
// "simple drilling", "peck drilling" or "tapping" for cycles 1 to 3.
const char* CycleName(int cycle);

}  // namespace vorlan
