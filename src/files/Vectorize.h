#pragma once
// Vectorizing a prepared image: the black-and-white working image goes to the tracer program as a 1-bit
// bitmap, the tracer's DXF comes back as a preview container over the image, the tiny entities are
// dropped, and Done puts what the preview showed into the drawing, through the arc filter when asked.
//
// Each run of the tracer gets a folder of its own (mode 0700) in the private temporary folder, so no
// other user can swap its input or output and no earlier run's output can be taken for this one's; the
// folder goes when the run does. The tracer is started with an argument vector, and its exit status is
// checked before its output is read.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/FiltraInArchi.h"
#include "files/Placement.h"
#include "files/RasterPrep.h"
#include "model/Geometry2D.h"

namespace vorlan {

class TAppConfig;
class TContainer2D;
class TLanguage;
class TProcess;
class TProcessRunner;
class TQZCmp2D;

// The tracer's options as the vectorize panel sets them.
struct TTracerSettings {
  double ErrorThreshold = 0.1;  // -et; not above 0 becomes 0.001
  int FilterIterations = 1;     // -fi, 0 to 5
  int CornerThreshold = 90;     // -ct, degrees 0 to 180
  bool Centerline = false;      // -cline
};

// A real number in the fixed form the tracer's command line has always carried: a blank, one digit, a
// point, 14 digits, "E", the sign and 4 exponent digits (90 gives " 9.00000000000000E+0001").
std::string FixedRealText(double value);
// The tracer's arguments after its name: -et (in the length format), -fi, -ct, -outfile, -cline, input.
std::vector<std::string> TracerArguments(const TTracerSettings& settings, const TAppConfig& config,
                                         const std::string& outFile, const std::string& inFile);
// The tracer program: in the program folder of a build tree, in <prefix>/bin when the program folder is
// an installation's <prefix>/share/vorlan.
std::string TracerPath(const std::string& programFolder);

// Why a trace gave nothing; the message is for the user.
class ETraceError : public std::runtime_error {
 public:
  enum class TKind { TempFolder, NotStarted, Failed, Cancelled, TimedOut };
  ETraceError(TKind kind, const std::string& message) : std::runtime_error(message), Kind(kind) {}
  TKind Kind;
};

// One run of the tracer, polled by its owner: the panel polls from a timer so that the window stays
// responsive and Cancel works at once; the command-line tool polls in a loop.
class TTraceRun {
 public:
  TTraceRun(TProcessRunner& runner, std::string tracerPath, std::string tempParent,
            std::chrono::milliseconds timeLimit = std::chrono::minutes(10));
  ~TTraceRun();
  TTraceRun(const TTraceRun&) = delete;
  TTraceRun& operator=(const TTraceRun&) = delete;

  // Writes the tracer's bitmap of the working image into a new folder and starts the tracer. Raises
  // ETraceError (TempFolder, NotStarted) with the message for the user.
  void Start(const TBmpImage& work, const TTracerSettings& settings, const TAppConfig& config,
             const TLanguage& language);
  // Waits at most the given time; true once the tracer has ended. Past the time limit the tracer is
  // ended and ETraceError (TimedOut) raised.
  bool Poll(std::chrono::milliseconds wait);
  // Ends the tracer at once; the run then gives nothing.
  void Cancel();
  bool Running() const;
  // The tracer's drawing (pixel coordinates, origin at the image's lower-left corner) as a container.
  // Raises ETraceError (Failed, Cancelled) when the tracer did not end well or left no output of this
  // run.
  std::unique_ptr<TContainer2D> TakeOutput(const TLanguage& language);
  const std::string& Folder() const { return WorkFolder; }
  const std::string& InputFile() const { return InFile; }
  const std::string& OutputFile() const { return OutFile; }

 private:
  TProcessRunner& Runner;
  std::string Tracer;
  std::string TempParent;
  std::chrono::milliseconds TimeLimit;
  std::chrono::steady_clock::time_point Started;
  std::string WorkFolder;
  std::string InFile;
  std::string OutFile;
  std::string ErrFile;
  std::string TimeoutMessage;
  std::unique_ptr<TProcess> Process;
  bool Cancelled = false;
};

// What a preview holds, for the report.
struct TTraceCounts {
  std::uint32_t Objects = 0;  // objects the tracer drew
  std::uint32_t Points = 0;   // points of its polylines
  std::uint32_t Removed = 0;  // objects dropped as smaller than the limit
};

// Drops every object whose box diagonal (in the tracer's pixels) is below the limit; one exactly at the
// limit stays. Counts before dropping.
TTraceCounts RemoveSmallVectors(TContainer2D& container, double limit);
// The transform that puts the tracer's pixel (x, y) where the placed image shows that pixel:
// ((x - origin X) * scale X, (y - origin Y) * scale Y).
TMatrix2D TraceMatrix(const TPlacement& placement);

// "hh:mm:ss " + frmToolWin/strVec1, and the line of strVec2 with the counts.
std::string TraceStartedLine(const TLanguage& language);
std::string TraceCountsLine(const TLanguage& language, const TTraceCounts& counts);
// The time of day as the report shows it, then a blank.
std::string ReportTime();

struct TPlaceTraceOutcome {
  bool Placed = false;
  bool Cancelled = false;  // the arc filter's fitting was cancelled
  // The preview back when nothing was placed (refused texts, a cancelled fitting), for another try.
  std::unique_ptr<TContainer2D> Unplaced;
  std::string Message;  // why nothing was placed (the arc filter refused its texts)
  std::uint32_t Objects = 0;
  std::uint32_t Lines = 0;
  std::uint32_t Arcs = 0;
};

// Done: puts the preview into the document on its current layer. Without the arc filter the preview's
// objects themselves go in (what the preview showed, small ones already dropped), their points through
// the preview's transform; with it the fitted lines and arcs go in instead. The preview is used up.
// fit: as for VectFilter; a cancelled fitting places nothing (Cancelled).
TPlaceTraceOutcome PlaceTrace(std::unique_ptr<TContainer2D> preview, TQZCmp2D& document, bool arcFilter,
                              const TVectFilterTexts& filterTexts, const TLanguage& language,
                              const TFitRunner& fit = {});

// The whole pipeline without a window, as the vectorize panel runs it step by step.
struct TTraceJob {
  TThresholds Thresholds;
  std::optional<int> BlackSpecks;
  std::optional<int> WhiteSpecks;
  TTracerSettings Tracer;
  double RemoveBelow = 0.1;
  bool ArcFilter = false;
  TVectFilterTexts FilterTexts;
  std::uint8_t Layer = 0;
  // At most one: the drawing's width (height) in drawing units, the other side in proportion.
  std::optional<double> Width;
  std::optional<double> Height;
};

struct TTraceReport {
  std::uint32_t Polylines = 0;  // entities of each kind placed in the drawing
  std::uint32_t Lines = 0;
  std::uint32_t Arcs = 0;
  std::uint32_t Removed = 0;
  TTraceCounts Counts;
  TRect2D Extent = MakeRect2D(0, 0, 0, 0);
  TPlacement Placement;
  double Seconds = 0;
};

// Reads the image, prepares it, traces it and places the result in the document, which should be
// empty. Raises ERasterError, ETraceError or std::runtime_error with a message for the user.
TTraceReport TraceImage(const std::string& imageFile, const TTraceJob& job, TQZCmp2D& document, TProcessRunner& runner,
                        const std::string& tracerPath, const std::string& tempParent, const TAppConfig& config,
                        const TLanguage& language);

}  // namespace vorlan
