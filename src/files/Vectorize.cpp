/*
 * Runs the external tracer on a prepared raster and brings its DXF back as a preview container,
 * then moves that preview into the document. TTraceRun owns one tracer process and its own work
 * folder: Start writes the bitmap and launches the tracer, Poll waits and enforces the time limit,
 * Cancel kills it, TakeOutput checks the exit status and the output file before importing, and the
 * destructor ends the process and deletes the folder. RemoveSmallVectors, TraceMatrix and
 * PlaceTrace then drop tiny objects, map tracer pixels to drawing units and hand the objects to
 * the document, directly or through VectFilter. TraceImage chains all of these without a window
 * and counts what was placed.
 */
#include "files/Vectorize.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "files/DXF2DImport.h"
#include "files/DocumentFiles.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"
#include "platform/Language.h"
#include "platform/Process.h"
#include "platform/Stream.h"

namespace vorlan {

namespace fs = std::filesystem;

namespace {

// A translation that comes back empty is replaced by the built-in English text, so a message is
// never blank.
std::string Text(const TLanguage& language, LangKey key, const char* fallback) {
  std::string text = language.LangString(key);
  return text.empty() ? fallback : text;
}

// The first line the tracer wrote to its error output, if any.
std::string FirstLine(const std::string& file) {
  // When the file cannot be opened or is empty, getline fails and the empty string comes back;
  // TakeOutput then falls back to the exit status or signal.
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The object's transform goes into its points, so that the placed entities carry none.
void BakeTransform(TObject2D& object, const TMatrix2D& m) {
  // For a primitive, its own model matrix and m are composed and applied to every control point.
  // The transform is then reset so that it is not applied a second time when the entity is drawn.
  // Other objects go through Transform and ApplyTransform instead.
  if (auto* primitive = dynamic_cast<TPrimitive2D*>(&object)) {
    const TMatrix2D full = ComposeMatrix2D(primitive->GetModelMatrix(), m);
    TPointsSet2D& points = primitive->ControlPoints();
    std::vector<TPoint2D> moved(points.Count());
    for (std::uint32_t i = 0; i < points.Count(); ++i) moved[i] = NormalizePoint2D(ApplyMatrix2D(points[i], full));
    points.Assign(moved.data(), moved.size());
    primitive->ResetTransform();
    return;
  }
  object.Transform(m);
  object.ApplyTransform();
}

// Empties the list into owning pointers, in list order. Each pass removes the current first item,
// so the loop ends when the list is empty. An item that is not a TObject2D is deleted here rather
// than returned.
std::vector<std::unique_ptr<TObject2D>> TakeAll(TGraphicObjList& list) {
  std::vector<std::unique_ptr<TObject2D>> objects;
  auto it = list.GetExclusiveIterator();
  while (it.First()) {
    TGraphicObject* object = it.RemoveCurrent();
    if (auto* o = dynamic_cast<TObject2D*>(object))
      objects.emplace_back(o);
    else
      delete object;
  }
  return objects;
}

}  // namespace

// Worked case: -0.5 gives "5.00000000000000E-01" from the absolute value, then
// "-5.00000000000000E-0001"; -0.0 also gets "-" because signbit is used. Infinity and NaN come
// back without the leading sign column.
std::string FixedRealText(double value) {
  // {:.14E} gives "9.00000000000000E+01": the exponent gets its four digits.
  std::string text = fmt::format("{:.14E}", std::fabs(value));
  const std::size_t e = text.find('E');
  if (e == std::string::npos) return text;  // inf, nan
  const char sign = text[e + 1];
  // The text after the sign is parsed back to a number so that it can be padded again: "01"
  // becomes 1, printed as "0001".
  const int exponent = std::stoi(text.substr(e + 2));
  return fmt::format("{}{}E{}{:04d}", std::signbit(value) ? "-" : " ", text.substr(0, e), sign, exponent);
}

std::vector<std::string> TracerArguments(const TTracerSettings& settings, const TAppConfig& config,
                                         const std::string& outFile, const std::string& inFile) {
  // A threshold of 0 or below, e.g. -1, is sent as 0.001. Only -et goes through the configured
  // length format; the two integer settings are widened to double for FixedRealText.
  const double error = settings.ErrorThreshold > 0 ? settings.ErrorThreshold : 0.001;
  std::vector<std::string> args{"-et",      config.FormatLength(error),
                                "-fi",      FixedRealText(settings.FilterIterations),
                                "-ct",      FixedRealText(settings.CornerThreshold),
                                "-outfile", outFile};
  // The input file is always the last argument, after the optional -cline.
  if (settings.Centerline) args.emplace_back("-cline");
  args.push_back(inFile);
  return args;
}

// Example: a program folder of /usr/share/vorlan gives /usr/bin/qztr, but only when no qztr sits
// beside the data. In every other case the path beside the data is returned even if nothing is
// there, so a missing tracer shows up only when Start fails. With an error code passed, exists
// reports false instead of throwing.
std::string TracerPath(const std::string& programFolder) {
  const fs::path beside = fs::path(programFolder) / "qztr";
  // An installation keeps the data in <prefix>/share/vorlan and the tracer with the programs in
  // <prefix>/bin; a build tree has it beside the data.
  const fs::path installed = fs::path(programFolder).parent_path().parent_path() / "bin" / "qztr";
  std::error_code ec;
  if (!fs::exists(beside, ec) && fs::path(programFolder).filename() == "vorlan" && fs::exists(installed, ec))
    return installed.string();
  return beside.string();
}

TTraceRun::TTraceRun(TProcessRunner& runner, std::string tracerPath, std::string tempParent,
                     std::chrono::milliseconds timeLimit)
    : Runner(runner), Tracer(std::move(tracerPath)), TempParent(std::move(tempParent)), TimeLimit(timeLimit) {}

// Both steps run with error codes or without throwing, so the destructor cannot raise. A folder
// made by a Start that failed later is removed here too.
TTraceRun::~TTraceRun() {
  Process.reset();  // a tracer still running is ended before its folder goes
  if (!WorkFolder.empty()) {
    std::error_code ec;
    fs::remove_all(WorkFolder, ec);
  }
}

void TTraceRun::Start(const TBmpImage& work, const TTracerSettings& settings, const TAppConfig& config,
                      const TLanguage& language) {
  try {
    // The three file names are fixed, but they sit inside a folder made fresh for this run. Any
    // failure to create the folder, encode the bitmap or write it becomes one TempFolder error
    // that ends with the library's own text.
    WorkFolder = CreateUniqueFolder(TempParent, "trace-");
    InFile = (fs::path(WorkFolder) / "csq.bmp").string();
    OutFile = (fs::path(WorkFolder) / "csq.tmp").string();
    ErrFile = (fs::path(WorkFolder) / "qztr.err").string();
    WriteFileAtomically(InFile, TracerBitmap(work).Encode());
  } catch (const std::exception& e) {
    const std::string lineBreaks(LanguageLineBreak);
    throw ETraceError(
        ETraceError::TKind::TempFolder,
        Text(language, LangKey::TempFolderNotWritable, "The temporary folder cannot be written:") + lineBreaks +
            lineBreaks + TempParent + lineBreaks + lineBreaks +
            Text(language, LangKey::CheckFolderRights, "Check the folder's access rights and free space.") +
            lineBreaks + e.what());
  }
  try {
    // ErrFile is given to the runner with the start; TakeOutput reads its first line when the exit
    // status is not zero.
    Process = Runner.Start(Tracer, TracerArguments(settings, config, OutFile, InFile), {"", ErrFile});
  } catch (const std::exception&) {
    throw ETraceError(ETraceError::TKind::NotStarted,
                      Tracer + " " + Text(language, LangKey::TracerNotStarted, "could not be started."));
  }
  // The time limit is counted from the moment the tracer started. The timeout text is looked up
  // now because Poll has no language to look it up with.
  Started = std::chrono::steady_clock::now();
  Cancelled = false;
  TimeoutMessage = Text(language, LangKey::TracerTimedOut,
                        "The tracer did not finish in time and was stopped; nothing was imported.");
}

// With no process, for example when Start was never called or failed, this reports done at once,
// so polling loops end and TakeOutput raises Failed. The time limit is checked only after a wait
// that did not see the end: with 200 ms waits and a 10-minute limit, the kill comes on the first
// poll past ten minutes.
bool TTraceRun::Poll(std::chrono::milliseconds wait) {
  if (!Process || Process->Finished()) return true;
  if (Process->Wait(wait)) return true;
  if (std::chrono::steady_clock::now() - Started > TimeLimit) {
    Process->Kill();
    throw ETraceError(ETraceError::TKind::TimedOut, TimeoutMessage);
  }
  return false;
}

// The flag is set before the kill, so TakeOutput reports Cancelled rather than a failure caused by
// the killed tracer's exit status.
void TTraceRun::Cancel() {
  Cancelled = true;
  if (Process) Process->Kill();
}

bool TTraceRun::Running() const {
  return Process && !Process->Finished();
}

std::unique_ptr<TContainer2D> TTraceRun::TakeOutput(const TLanguage& language) {
  if (Cancelled)
    throw ETraceError(ETraceError::TKind::Cancelled,
                      Text(language, LangKey::TracingCancelled, "Tracing was cancelled; nothing was imported."));
  const std::string failed = Text(language, LangKey::TracerFailed, "The tracer failed; nothing was imported.");
  // Output of a tracer that has not ended is never read.
  if (!Process || !Process->Finished()) throw ETraceError(ETraceError::TKind::Failed, failed);
  if (Process->ExitCode() != 0) {
    // The tracer's own first error line is preferred. Without one, the message names the
    // terminating signal, or else the raw exit status.
    std::string why = FirstLine(ErrFile);
    if (why.empty())
      why = Process->TermSignal() ? fmt::format("the tracer was ended by signal {}", Process->TermSignal())
                                  : fmt::format("the tracer ended with status {}", Process->ExitCode());
    throw ETraceError(ETraceError::TKind::Failed, failed + std::string(LanguageLineBreak) + why);
  }
  // The folder is this run's own and the tracer writes its output under another name before renaming
  // it: a file here now is this run's finished output.
  std::error_code ec;
  if (!fs::is_regular_file(OutFile, ec))
    throw ETraceError(ETraceError::TKind::Failed,
                      failed + std::string(LanguageLineBreak) + "the tracer wrote no drawing");
  // The tracer's layers and blocks stay out of the drawing: the preview is read beside it.
  TQZCmp2D scratch;
  std::string message;
  // Only the importer's first message is kept. LastError, when it is set, takes precedence over it
  // in the error below.
  TDXF2DImport import(OutFile, &scratch, [&message](const std::string& m) {
    if (message.empty()) message = m;
  });
  std::unique_ptr<TContainer2D> container = import.ImportAsContainer();
  if (!container || !import.LastError.empty())
    throw ETraceError(ETraceError::TKind::Failed, failed + std::string(LanguageLineBreak) +
                                                      (import.LastError.empty() ? message : import.LastError));
  return container;
}

// All objects are taken out and the kept ones are added back in their old order. Points are
// counted for every polyline, removed ones too, so the counts describe the tracer's raw output.
// Example: a 3 by 4 box has a diagonal of 5, so it stays at limit 5 and is dropped at limit 5.1.
TTraceCounts RemoveSmallVectors(TContainer2D& container, double limit) {
  TTraceCounts counts;
  std::vector<std::unique_ptr<TObject2D>> objects = TakeAll(container.Objects);
  counts.Objects = static_cast<std::uint32_t>(objects.size());
  for (auto& object : objects) {
    if (auto* polyline = dynamic_cast<TPolyline2D*>(object.get())) counts.Points += polyline->ControlPoints().Count();
    // The extent is refreshed before the box is read, so the box reflects the object's current
    // points.
    object->UpdateExtent();
    const TRect2D& box = object->Box();
    const double diagonal = std::hypot(box.Right() - box.Left(), box.Top() - box.Bottom());
    if (diagonal < limit) {
      ++counts.Removed;
      continue;
    }
    container.Objects.Add(std::move(object));
  }
  container.UpdateExtent();
  return counts;
}

TMatrix2D TraceMatrix(const TPlacement& placement) {
  return ComposeMatrix2D(TranslationMatrix2D(-placement.OriginX, -placement.OriginY),
                         ScalingMatrix2D(placement.ScaleX(), placement.ScaleY()));
}

// "hh:mm:ss " is nine characters plus the terminator, well within the 16-byte buffer. localtime_r
// writes into the local struct rather than into shared static storage.
std::string ReportTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S ", &local);
  return text;
}

std::string TraceStartedLine(const TLanguage& language) {
  return ReportTime() + language.LangToolWin("strVec1");
}

std::string TraceCountsLine(const TLanguage& language, const TTraceCounts& counts) {
  return ReportTime() + FormatCounts(language.LangToolWin("strVec2"), {counts.Objects, counts.Points, counts.Removed});
}

// A null preview gives an outcome with Placed false and no message. When the arc filter is
// cancelled or does not run, the untouched preview is handed back in Unplaced; when it succeeds,
// the counts are the fitted lines and arcs.
TPlaceTraceOutcome PlaceTrace(std::unique_ptr<TContainer2D> preview, TQZCmp2D& document, bool arcFilter,
                              const TVectFilterTexts& filterTexts, const TLanguage& language, const TFitRunner& fit) {
  TPlaceTraceOutcome outcome;
  if (!preview) return outcome;
  if (arcFilter) {
    const TVectFilterOutcome fitted = VectFilter(filterTexts, false, false, *preview, document, language, fit);
    if (fitted.Cancelled || !fitted.Ran) {
      outcome.Cancelled = fitted.Cancelled;
      outcome.Message = fitted.Message;
      outcome.Unplaced = std::move(preview);
      return outcome;
    }
    outcome.Placed = true;
    outcome.Lines = fitted.LineCount;
    outcome.Arcs = fitted.ArcCount;
    outcome.Objects = fitted.LineCount + fitted.ArcCount;
    return outcome;
  }
  // The preview's matrix is read before its objects are taken out; each object then carries it in
  // its own points.
  const TMatrix2D m = preview->GetModelMatrix();
  for (auto& object : TakeAll(preview->Objects)) {
    BakeTransform(*object, m);
    ++outcome.Objects;
    // The objects go onto the document's CurrentLayer, which TraceImage sets before calling this.
    document.AddObjectOnLayer(-1, document.CurrentLayer, std::move(object));
  }
  outcome.Placed = true;
  return outcome;
}

// Only BMP and JPEG are accepted. The specks step runs when either count is given, and a missing
// count is passed as 0. A vertical resolution of zero or less falls back to the horizontal one
// when the target size is computed.
TTraceReport TraceImage(const std::string& imageFile, const TTraceJob& job, TQZCmp2D& document, TProcessRunner& runner,
                        const std::string& tracerPath, const std::string& tempParent, const TAppConfig& config,
                        const TLanguage& language) {
  const auto start = std::chrono::steady_clock::now();
  const TFileKind kind = FileKindOfName(imageFile);
  if (kind != TFileKind::Bmp && kind != TFileKind::Jpeg)
    throw std::runtime_error(imageFile + ": not an image the tracer takes (BMP or JPEG)");
  TRasterSet rasters;
  rasters.Load(kind == TFileKind::Bmp ? ReadBmpRaster(imageFile) : ReadJpegRaster(imageFile));
  rasters.Thresholds = job.Thresholds;
  rasters.ApplyThresholds();
  if (job.BlackSpecks || job.WhiteSpecks)
    rasters.RemoveSpecks(job.BlackSpecks.value_or(0), job.WhiteSpecks.value_or(0));

  TTraceReport report;
  const TBmpImage& work = rasters.Work();
  const double dpiY = rasters.DpiY() > 0 ? rasters.DpiY() : rasters.DpiX();
  report.Placement.InitForRaster(work.Width(), work.Height(),
                                 RasterTargetSize(work.Width(), rasters.DpiX(), config.IsMM()),
                                 RasterTargetSize(work.Height(), dpiY, config.IsMM()));
  if (job.Width) report.Placement.SetTargetWidth(*job.Width, true);
  if (job.Height) report.Placement.SetTargetHeight(*job.Height, true);

  TTraceRun run(runner, tracerPath, tempParent);
  run.Start(work, job.Tracer, config, language);
  // Polls every 200 ms until the tracer ends, or until Poll raises after the default ten-minute
  // limit. The run's folder is removed when run goes out of scope at return.
  while (!run.Poll(std::chrono::milliseconds(200))) {
  }
  std::unique_ptr<TContainer2D> preview = run.TakeOutput(language);
  report.Counts = RemoveSmallVectors(*preview, job.RemoveBelow);
  report.Removed = report.Counts.Removed;
  // Small vectors are measured in tracer pixels, before the pixel-to-drawing matrix is set.
  preview->SetModelMatrix(TraceMatrix(report.Placement));

  document.CurrentLayer = job.Layer;
  const TPlaceTraceOutcome placed = PlaceTrace(std::move(preview), document, job.ArcFilter, job.FilterTexts, language);
  if (!placed.Placed) throw std::runtime_error(placed.Message);
  // Every object in the document is counted, so objects that were there before the trace would be
  // counted too. Objects that are none of the three kinds are not counted at all.
  auto it = document.ObjectsIterator();
  for (TGraphicObject* object : it) {
    if (dynamic_cast<TPolyline2D*>(object))
      ++report.Polylines;
    else if (dynamic_cast<TLine2D*>(object))
      ++report.Lines;
    else if (dynamic_cast<TArco2D*>(object))
      ++report.Arcs;
  }
  document.GetExtent(report.Extent);
  // The time covers the whole job, from reading the image to the placed result.
  report.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return report;
}

}  // namespace vorlan
