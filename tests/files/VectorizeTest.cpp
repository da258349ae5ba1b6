/*
 * Tests the raster tracing path. TTraceRun writes a bitmap into a private temporary folder, starts
 * an external tracer on it with arguments built from the settings, is polled until the tracer
 * ends, and reads the resulting drawing back into a TContainer2D. RemoveSmallVectors then drops
 * tiny vectors, and PlaceTrace moves the preview into a document on its current layer, optionally
 * fitting arcs through a runner supplied by the caller. The tests use the real tracer from the
 * program folder or shell scripts that record their arguments, fail, sleep or write garbage, and
 * they check each ETraceError kind and message. TraceImage runs the whole chain and is checked on
 * the size of its result.
 */
#include "files/Vectorize.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "RasterTestSupport.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "platform/AppConfig.h"
#include "platform/Language.h"
#include "platform/Process.h"
#include "platform/Progress.h"
#include "platform/Stream.h"
#include "support/DocumentBytes.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The tracer built beside the programs; tests that need a real trace run it.
const std::string Qztr = std::string(VORLAN_PROGRAM_DIR) + "/qztr";

// A tracer of the test's own: a shell script in the test's folder.
std::string Script(const test::TTempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.File(name);
  // A later call with the same name overwrites the earlier script. The mode gives its owner the
  // right to execute it, so the runner can start it directly.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0700);
  return path;
}

// A white image with a black square of 10 x 10 pixels at (10, 10)-(20, 20), counted from the top.
TBmpImage SquareWork() {
  // Rows are counted from the top here, but in a 30-pixel-high image rows 10..20 from the top are
  // also 10..20 from the bottom. The expected outline box is therefore the same in either
  // orientation.
  return test::GreyImage(40, 30,
                         [](int x, int y) -> std::uint8_t { return x >= 10 && x < 20 && y >= 10 && y < 20 ? 0 : 255; });
}

// Starts with empty settings and a default configuration, then polls in 100 ms slices until Poll
// reports the end. Errors come out as ETraceError, either from Poll or from TakeOutput.
std::unique_ptr<TContainer2D> Trace(TTraceRun& run, const TLanguage& language) {
  TAppConfig config("");
  run.Start(SquareWork(), {}, config, language);
  while (!run.Poll(100ms)) {
  }
  return run.TakeOutput(language);
}

TEST(VectorizeTest, TracerCommandLine) {
  // Reals reach the tracer in a fixed form: a sign column, 15 significant digits and a signed
  // four-digit exponent, so 0.5 becomes 5.00000000000000E-0001.
  EXPECT_EQ(FixedRealText(90), " 9.00000000000000E+0001");
  EXPECT_EQ(FixedRealText(1), " 1.00000000000000E+0000");
  EXPECT_EQ(FixedRealText(0), " 0.00000000000000E+0000");
  EXPECT_EQ(FixedRealText(0.5), " 5.00000000000000E-0001");
  TAppConfig config("");
  TTracerSettings settings;
  settings.ErrorThreshold = 2.5;
  settings.Centerline = true;
  // Paths holding a space or a semicolon come through as single arguments, with no shell quoting.
  // The output path follows -outfile, and -cline comes just before the input path.
  EXPECT_EQ(TracerArguments(settings, config, "/t/a b.dxf", "/t/in;rm.bmp"),
            (std::vector<std::string>{"-et", "2.5", "-fi", " 1.00000000000000E+0000", "-ct", " 9.00000000000000E+0001",
                                      "-outfile", "/t/a b.dxf", "-cline", "/t/in;rm.bmp"}));
  settings.ErrorThreshold = 0;
  settings.Centerline = false;
  const auto args = TracerArguments(settings, config, "o", "i");
  // An error threshold of 0 is sent as 0.001.
  EXPECT_EQ(args[1], "0.001");
  // Without centerline the -cline flag is left out, leaving nine arguments.
  EXPECT_EQ(args.size(), 9u);
}

// A build tree has the tracer beside the data; an installation keeps the data in <prefix>/share/vorlan
// and the tracer in <prefix>/bin. Without a tracer in either place the path in the program folder is
// given, so that the message names where it was looked for.
TEST(VectorizeTest, TheTracerIsFoundInABuildTreeAndInAnInstallation) {
  test::TTempDir dir;
  const fs::path build = dir.Path() / "build" / "bin";
  const fs::path prefix = dir.Path() / "usr";
  for (const fs::path& folder : {build, prefix / "bin", prefix / "share" / "vorlan", dir.Path() / "empty" / "vorlan"})
    fs::create_directories(folder);
  std::ofstream(build / "qztr") << "x";
  std::ofstream(prefix / "bin" / "qztr") << "x";
  EXPECT_EQ(TracerPath(build.string()), (build / "qztr").string());
  // Starting from <prefix>/share/vorlan, the lookup goes two levels up to <prefix>/bin.
  EXPECT_EQ(TracerPath((prefix / "share" / "vorlan").string()), (prefix / "bin" / "qztr").string());
  const fs::path empty = dir.Path() / "empty" / "vorlan";
  EXPECT_EQ(TracerPath(empty.string()), (empty / "qztr").string());
  // A tracer beside the data wins over one in bin.
  std::ofstream(prefix / "share" / "vorlan" / "qztr") << "x";
  EXPECT_EQ(TracerPath((prefix / "share" / "vorlan").string()), (prefix / "share" / "vorlan" / "qztr").string());
}

TEST(VectorizeTest, TheTracerRunsInAPrivateFolderThatGoesWithTheRun) {
  test::TTempDir dir;
  TLanguage language;
  TSystemProcessRunner runner;
  std::string folder;
  {
    TTraceRun run(runner, Qztr, dir.Path().string());
    const auto container = Trace(run, language);
    // Kept outside the block so that the folder can be checked once the run is destroyed.
    folder = run.Folder();
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The grey test image is written for the tracer as a 1-bit bitmap.
    EXPECT_EQ(TBmpImage::Decode(ReadWholeFile(run.InputFile())).Bits(), 1);
    // The square's outline in pixel coordinates, origin at the lower-left corner: (10, 10)-(20, 20).
    ASSERT_EQ(container->Objects.Count(), 1);
    container->UpdateExtent();
    EXPECT_NEAR(container->Box().Left(), 10, 0.5);
    EXPECT_NEAR(container->Box().Right(), 20, 0.5);
    EXPECT_NEAR(container->Box().Bottom(), 10, 0.5);
    EXPECT_NEAR(container->Box().Top(), 20, 0.5);
  }
  // Destroying the run removes its folder.
  EXPECT_FALSE(fs::exists(folder));
}

TEST(VectorizeTest, ArgumentsReachTheTracerAsTheyAre) {
  test::TTempDir dir;
  const std::string seen = dir.File("seen");
  // The script writes each argument in brackets, one per line, so leading spaces and the
  // boundaries between arguments show in the file.
  const std::string tracer = Script(dir, "tracer", "for a in \"$@\"; do echo \"[$a]\"; done > " + seen);
  TLanguage language;
  TSystemProcessRunner runner;
  TTraceRun run(runner, tracer, dir.Path().string());
  // The script writes no drawing, so the run ends in an error, but only after the arguments have
  // been recorded.
  EXPECT_THROW(Trace(run, language), ETraceError);  // it wrote no drawing
  const std::string text = ReadWholeFile(seen);
  EXPECT_NE(text.find("[ 9.00000000000000E+0001]"), std::string::npos) << text;
  // The output and input files arrive as the last two arguments, in that order.
  EXPECT_NE(text.find("[" + run.OutputFile() + "]\n[" + run.InputFile() + "]"), std::string::npos) << text;
}

TEST(VectorizeTest, ATracerThatFailsOrLeavesNoFreshOutputGivesNothing) {
  test::TTempDir dir;
  TLanguage language;
  TSystemProcessRunner runner;
  // A good run first: its output must not stand in for a later run's.
  {
    TTraceRun good(runner, Qztr, dir.Path().string());
    ASSERT_NO_THROW(Trace(good, language));
  }
  struct TCase {
    const char* Name;
    std::string Body;
    const char* Expected;
  } cases[] = {
      {"failing", "echo 'qztr: the image is empty' >&2; exit 5", "the image is empty"},
      {"silent failure", "exit 4", "status 4"},
      {"no output", "exit 0", "no drawing"},
      {"broken output", "for a; do :; done; eval \"out=\\${$(($# - 1))}\"; echo garbage > \"$out\"", "DXF"},
  };
  // Each case overwrites the same script file. Every failure must have the Failed kind, with the
  // tracer's error text, its exit status or the kind of trouble in the message.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTraceRun run(runner, Script(dir, "tracer", c.Body), dir.Path().string());
    try {
      Trace(run, language);
      ADD_FAILURE() << "imported";
    } catch (const ETraceError& e) {
      EXPECT_EQ(e.Kind, ETraceError::TKind::Failed);
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
    }
  }
}

TEST(VectorizeTest, CancelAndTheTimeLimitEndALongTrace) {
  test::TTempDir dir;
  TLanguage language;
  TAppConfig config("");
  TSystemProcessRunner runner;
  const std::string slow = Script(dir, "slow", "exec sleep 60");
  {
    TTraceRun run(runner, slow, dir.Path().string());
    run.Start(SquareWork(), {}, config, language);
    // The sleeping tracer is still running after 20 ms, so Poll returns false.
    EXPECT_FALSE(run.Poll(20ms));
    run.Cancel();  // how long it takes: bench_cancel
    // After Cancel returns, the process is no longer running, and taking the output then reports
    // Cancelled.
    EXPECT_FALSE(run.Running());
    try {
      run.TakeOutput(language);
      ADD_FAILURE();
    } catch (const ETraceError& e) {
      EXPECT_EQ(e.Kind, ETraceError::TKind::Cancelled);
    }
  }
  // With a 100 ms limit, Poll throws TimedOut once the limit has passed, and the process has been
  // stopped by then.
  TTraceRun limited(runner, slow, dir.Path().string(), 100ms);
  limited.Start(SquareWork(), {}, config, language);
  try {
    while (!limited.Poll(20ms)) {
    }
    ADD_FAILURE() << "the tracer was let run";
  } catch (const ETraceError& e) {
    EXPECT_EQ(e.Kind, ETraceError::TKind::TimedOut);
  }
  EXPECT_FALSE(limited.Running());
}

TEST(VectorizeTest, NoTracerOrNoTemporaryFolderIsSaid) {
  test::TTempDir dir;
  TLanguage language;
  TAppConfig config("");
  TSystemProcessRunner runner;
  // A tracer path that does not exist fails at Start with NotStarted, and the message names the
  // path.
  TTraceRun missing(runner, dir.File("no-qztr"), dir.Path().string());
  try {
    missing.Start(SquareWork(), {}, config, language);
    ADD_FAILURE();
  } catch (const ETraceError& e) {
    EXPECT_EQ(e.Kind, ETraceError::TKind::NotStarted);
    EXPECT_NE(std::string(e.what()).find("no-qztr"), std::string::npos);
  }
  // A base folder that does not exist fails at Start with TempFolder, and the message names that
  // folder.
  TTraceRun nowhere(runner, Qztr, dir.File("gone/deeper"));
  try {
    nowhere.Start(SquareWork(), {}, config, language);
    ADD_FAILURE();
  } catch (const ETraceError& e) {
    EXPECT_EQ(e.Kind, ETraceError::TKind::TempFolder);
    EXPECT_NE(std::string(e.what()).find(dir.File("gone/deeper")), std::string::npos);
  }
}

// Ids count up from 0 in list order, and each polyline's extent is brought up to date before it is
// added.
std::unique_ptr<TContainer2D> PreviewOf(std::initializer_list<std::vector<TPoint2D>> polylines) {
  auto container = std::make_unique<TContainer2D>();
  std::int32_t id = 0;
  for (const auto& points : polylines) {
    auto polyline = std::make_unique<TPolyline2D>(id++, points);
    polyline->UpdateExtent();
    container->Objects.Add(std::move(polyline));
  }
  return container;
}

TEST(VectorizeTest, SmallVectorsGoByTheirDiagonal) {
  // Diagonals 5 (exactly the limit), 4.99 and 50.
  auto preview = PreviewOf({{MakePoint2D(0, 0), MakePoint2D(3, 4)},
                            {MakePoint2D(0, 0), MakePoint2D(2.994, 3.992)},
                            {MakePoint2D(0, 0), MakePoint2D(30, 0), MakePoint2D(30, 40)}});
  // The first diagonal is sqrt(3² + 4²) = 5, which is not below the limit, so that polyline stays.
  // The second is 0.998·5 = 4.99 and goes. The third has a 30 by 40 extent with diagonal 50. The
  // counts cover the input: 3 objects with 2 + 2 + 3 = 7 points.
  const TTraceCounts counts = RemoveSmallVectors(*preview, 5);
  EXPECT_EQ(counts.Objects, 3u);
  EXPECT_EQ(counts.Points, 7u);
  EXPECT_EQ(counts.Removed, 1u);
  EXPECT_EQ(preview->Objects.Count(), 2);
}

TEST(VectorizeTest, DonePlacesWhatThePreviewShowed) {
  TLanguage language;
  TQZCmp2D doc;
  doc.CurrentLayer = 7;
  auto preview = PreviewOf({{MakePoint2D(100, 40), MakePoint2D(200, 40)}});
  TPlacement placement;
  // This placement halves every coordinate, so (100, 40) lands at (50, 20).
  placement.InitForRaster(400, 200, 200, 100);
  preview->SetModelMatrix(TraceMatrix(placement));
  const TPlaceTraceOutcome outcome = PlaceTrace(std::move(preview), doc, false, {}, language);
  ASSERT_TRUE(outcome.Placed);
  ASSERT_EQ(doc.ObjectsCount(), 1);
  auto it = doc.ObjectsIterator();
  auto* polyline = dynamic_cast<TPolyline2D*>(it.First());
  ASSERT_NE(polyline, nullptr);
  EXPECT_EQ(polyline->Layer, 7);
  // The model matrix is applied to the points when they are placed, so the placed polyline carries
  // no transform of its own.
  EXPECT_FALSE(polyline->HasTransform());
  EXPECT_DOUBLE_EQ(polyline->ControlPoints()[0].X, 50);
  EXPECT_DOUBLE_EQ(polyline->ControlPoints()[0].Y, 20);

  // A filter that refuses its texts places nothing.
  TVectFilterTexts bad;
  // A tolerance text that is not a number makes the filter refuse.
  bad.Tolerance = "x";
  const TPlaceTraceOutcome refused =
      PlaceTrace(PreviewOf({{MakePoint2D(0, 0), MakePoint2D(10, 0)}}), doc, true, bad, language);
  EXPECT_FALSE(refused.Placed);
  EXPECT_FALSE(refused.Message.empty());
  // The refusal left the document unchanged, still holding only the first polyline.
  EXPECT_EQ(doc.ObjectsCount(), 1);
  // The preview comes back for another try.
  ASSERT_NE(refused.Unplaced, nullptr);
  EXPECT_EQ(refused.Unplaced->Objects.Count(), 1);
}

// The arc filter's fitting through a runner of the window's: run, it places what the filter places
// alone; cancelled (the runner sees the work cancel itself), it places nothing and gives the preview
// back.
TEST(VectorizeTest, TheArcFilterFitsThroughARunnerAndACancelPlacesNothing) {
  TLanguage language;
  const auto square = [] {
    return PreviewOf({{MakePoint2D(0, 0), MakePoint2D(10, 0), MakePoint2D(10, 10), MakePoint2D(0, 10)}});
  };
  TQZCmp2D alone, through, cancelled;
  ASSERT_TRUE(PlaceTrace(square(), alone, true, {}, language).Placed);
  int runs = 0;
  // This runner just counts its calls and runs the fitting in place. The placed result must then
  // match fitting without a runner, byte for byte in the saved document.
  const TFitRunner run = [&runs](TProgress&, const std::function<void()>& work) {
    ++runs;
    work();
    return true;
  };
  ASSERT_TRUE(PlaceTrace(square(), through, true, {}, language, run).Placed);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(test::SavedBytes(through), test::SavedBytes(alone));
  // Cancelling the progress before running the work makes the work throw ECancelled, and returning
  // false tells PlaceTrace there is nothing to place.
  const TFitRunner cancel = [](TProgress& progress, const std::function<void()>& work) {
    progress.Cancel();
    EXPECT_THROW(work(), ECancelled);
    return false;
  };
  const TPlaceTraceOutcome outcome = PlaceTrace(square(), cancelled, true, {}, language, cancel);
  EXPECT_FALSE(outcome.Placed);
  EXPECT_TRUE(outcome.Cancelled);
  EXPECT_EQ(cancelled.ObjectsCount(), 0);
  ASSERT_NE(outcome.Unplaced, nullptr);
  EXPECT_EQ(outcome.Unplaced->Objects.Count(), 1);
}

TEST(VectorizeTest, TheWholePipelineGivesADrawingOfTheImagesSize) {
  test::TTempDir dir;
  // 254 dpi: 10 pixels are a millimetre; a black frame along the border traces to the whole image.
  TBmpImage image = test::GreyImage(200, 100, [](int x, int y) -> std::uint8_t {
    const bool border = x < 4 || y < 4 || x >= 196 || y >= 96;
    const bool dot = x == 50 && y == 50;
    return border || dot ? 0 : 255;
  });
  // 10000 pixels per metre is 10 pixels per millimetre, so 200 by 100 pixels make a drawing 20 by
  // 10 mm.
  image.SetResolution(10000, 10000);
  WriteFileAtomically(dir.File("scan.bmp"), image.Encode());
  TLanguage language;
  TAppConfig config("");
  TSystemProcessRunner runner;
  TTraceJob job;
  // The single black pixel at (50, 50) is a speck of size 1 and is removed.
  job.BlackSpecks = 1;  // the dot goes
  job.ArcFilter = true;
  job.Layer = 3;
  TQZCmp2D doc;
  const TTraceReport report =
      TraceImage(dir.File("scan.bmp"), job, doc, runner, Qztr, dir.Path().string(), config, language);
  EXPECT_NEAR(report.Extent.Left(), 0, 1e-6);
  EXPECT_NEAR(report.Extent.Bottom(), 0, 1e-6);
  EXPECT_NEAR(report.Extent.Right(), 20, 1e-6);
  EXPECT_NEAR(report.Extent.Top(), 10, 1e-6);
  EXPECT_EQ(report.Counts.Objects, 2u);  // the frame's outer and inner outlines
  EXPECT_GT(report.Lines, 0u);
  // With the arc filter on, the frame's outlines are counted as lines and none as polylines.
  EXPECT_EQ(report.Polylines, 0u);
  auto it = doc.ObjectsIterator();
  for (TGraphicObject* object : it) EXPECT_EQ(object->Layer, 3);

  // Half the width: everything halves.
  job.Width = 10;
  TQZCmp2D half;
  const TTraceReport smaller =
      TraceImage(dir.File("scan.bmp"), job, half, runner, Qztr, dir.Path().string(), config, language);
  EXPECT_NEAR(smaller.Extent.Right(), 10, 1e-6);
  EXPECT_NEAR(smaller.Extent.Top(), 5, 1e-6);
  // A file that does not exist makes TraceImage throw.
  EXPECT_THROW(TraceImage(dir.File("scan.png"), job, half, runner, Qztr, dir.Path().string(), config, language),
               std::runtime_error);
}

}  // namespace
}  // namespace vorlan
