// vorlan-cli trace: the vectorize command without the window. The image is made black and white with
// the panel's thresholds, cleaned of specks when asked, traced by qztr, cleared of small vectors, fitted
// with lines and arcs when asked, and placed on a layer at the image's size (or the one given); the
// drawing is saved as a project and the report printed as JSON.

#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "CliCommands.h"
#include "files/RasterImage.h"
#include "files/Vectorize.h"
#include "model/QZCmp2D.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Language.h"
#include "platform/Process.h"

namespace vorlan::cli {

namespace {

// Job receives the thresholds and tracer settings directly from the parser. The optional fields
// stay empty when their option is not given, and RunTrace copies them into the job.
struct TTraceArgs {
  std::string In;
  std::string Out;
  TTraceJob Job;
  std::optional<int> BlackSpecks;
  std::optional<int> WhiteSpecks;
  std::optional<std::string> ArcFit;
  int Layer = 0;
  std::optional<double> Width;
  std::optional<double> Height;
};

// args is taken by value, and the job is a copy, so the stored options are never changed by a run.
int RunTrace(TTraceArgs args) {
  TTraceJob job = args.Job;
  job.BlackSpecks = args.BlackSpecks;
  job.WhiteSpecks = args.WhiteSpecks;
  // The parser limits --layer to 0-255, so the narrowing cast keeps the value.
  job.Layer = static_cast<std::uint8_t>(args.Layer);
  job.Width = args.Width;
  job.Height = args.Height;
  // Giving --arcfit turns the arc filter on. The tolerance stays text, and the radii come from
  // --min and --max, which the parser allows only together with --arcfit.
  if (args.ArcFit) {
    job.ArcFilter = true;
    job.FilterTexts.Tolerance = *args.ArcFit;
    // The numbers are checked before anything is read or traced.
    TFiltraInArchi check;
    // A throwaway filter validates the three values up front. A refusal exits with 2 before the
    // image is read or the tracer is run.
    if (!check.SetParameters(job.FilterTexts.Tolerance, job.FilterTexts.MinRadius, job.FilterTexts.MaxRadius)) {
      std::fprintf(stderr, "vorlan-cli: trace: arc filter: %s\n", check.Refusal().c_str());
      return 2;
    }
  }
  // Any exception from here on, including a failed save, is reported with status 1, and no JSON is
  // printed.
  try {
    const std::string userFolder = UserFolder();
    std::unique_ptr<TAppConfig> config;
    // An unreadable configuration is not fatal: an empty TIniFile gives the default settings, and
    // the run goes on.
    try {
      config = std::make_unique<TAppConfig>(ConfigFileName(userFolder));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vorlan-cli: %s; the default settings are used\n", e.what());
      config = std::make_unique<TAppConfig>(ConfigFileName(userFolder), TIniFile());
    }
    const std::string programFolder = ProgramFolder();
    TLanguage language;
    language.Open(programFolder, config->Language);
    TSystemProcessRunner runner;
    TQZCmp2D doc;
    // TraceImage does the whole pipeline. It fills doc, runs the tracer through runner from the
    // program folder with files in the temporary folder, and returns the counts for the report.
    const TTraceReport report =
        TraceImage(args.In, job, doc, runner, TracerPath(programFolder), TempFolder(), *config, language);
    // The save comes before the report, so JSON is printed only for a written project.
    doc.SaveToFile(args.Out);

    nlohmann::ordered_json json;
    json["polylines"] = report.Polylines;
    json["removed"] = report.Removed;
    json["lines"] = report.Lines;
    json["arcs"] = report.Arcs;
    // The extent is printed as left, bottom, right, top.
    json["extent"] = {report.Extent.Left(), report.Extent.Bottom(), report.Extent.Right(), report.Extent.Top()};
    json["seconds"] = report.Seconds;
    json["traced"] = report.Counts.Objects;
    json["points"] = report.Counts.Points;
    json["image_size"] = {report.Placement.TargetWidth, report.Placement.TargetHeight};
    std::puts(json.dump(2).c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan-cli: trace: %s\n", e.what());
    return 1;
  }
}

}  // namespace

// Thresholds and tracer settings are bound straight into args->Job. CLI11 checks their ranges at
// parse time, before RunTrace runs.
void AddTraceCommand(CLI::App& app, TCommands& commands) {
  auto* trace = app.add_subcommand(
      "trace", "Trace a BMP or JPEG image into lines as the vectorize panel does and save it as a project (.fwp)");
  auto args = std::make_shared<TTraceArgs>();
  trace->add_option("IMAGE", args->In, "The image: BMP or JPEG")->required();
  trace->add_option("OUT", args->Out, "The project file to write")->required();
  TThresholds& t = args->Job.Thresholds;
  trace
      ->add_option("--red", t.Red,
                   "Red threshold: a pixel is white when its red is above it (0-255; the one "
                   "threshold of a paletted image, against the pixel's brightness)")
      ->check(CLI::Range(0, 255))
      ->capture_default_str();
  trace->add_option("--green", t.Green, "Green threshold, against the pixel's green (0-255)")
      ->check(CLI::Range(0, 255))
      ->capture_default_str();
  trace->add_option("--blue", t.Blue, "Blue threshold, against the pixel's blue (0-255)")
      ->check(CLI::Range(0, 255))
      ->capture_default_str();
  trace->add_option("--black-specks", args->BlackSpecks, "Remove black specks up to this size in pixels (1-8)")
      ->check(CLI::Range(1, 8));
  trace->add_option("--white-specks", args->WhiteSpecks, "Remove white specks up to this size in pixels (1-8)")
      ->check(CLI::Range(1, 8));
  TTracerSettings& tracer = args->Job.Tracer;
  trace->add_option("--error", tracer.ErrorThreshold, "The tracer's error threshold (0.0025-100)")
      ->check(CLI::Range(0.0, 100.0))
      ->capture_default_str();
  trace->add_option("--iterations", tracer.FilterIterations, "The tracer's filter iterations (0-5)")
      ->check(CLI::Range(0, 5))
      ->capture_default_str();
  trace->add_option("--corner", tracer.CornerThreshold, "The tracer's corner threshold in degrees (0-180)")
      ->check(CLI::Range(0, 180))
      ->capture_default_str();
  trace->add_flag("--centerline", tracer.Centerline, "Trace centre lines instead of outlines");
  trace->add_option("--remove", args->Job.RemoveBelow, "Drop vectors whose box diagonal is below this, in pixels")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  // The option pointer is kept so that --min and --max can require it.
  auto* arcfit =
      trace->add_option("--arcfit", args->ArcFit, "Replace the polylines by lines and arcs within this tolerance");
  trace->add_option("--min", args->Job.FilterTexts.MinRadius, "Smallest arc radius (checked, not used)")
      ->needs(arcfit)
      ->capture_default_str();
  trace
      ->add_option("--max", args->Job.FilterTexts.MaxRadius,
                   "Largest radius of an arc that bulges beyond the tolerance")
      ->needs(arcfit)
      ->capture_default_str();
  trace->add_option("--layer", args->Layer, "The layer of the traced entities (0-255)")
      ->check(CLI::Range(0, 255))
      ->capture_default_str();
  // --height excludes --width, so at most one size is given and the other follows from the image.
  auto* width =
      trace->add_option("--width", args->Width, "The drawing's width; the height follows")->check(CLI::PositiveNumber);
  trace->add_option("--height", args->Height, "The drawing's height; the width follows")
      ->check(CLI::PositiveNumber)
      ->excludes(width);
  // The callback only stores the action. The shared args are copied again into RunTrace when the
  // action runs.
  trace->callback([&commands, args] { commands.Action = [args] { return RunTrace(*args); }; });
}

}  // namespace vorlan::cli
