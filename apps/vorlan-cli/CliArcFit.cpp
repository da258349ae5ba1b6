// vorlan-cli arcfit: the arc filter of the vectorize command on a drawing. Every visible polyline on a
// visible layer is replaced by lines and arcs on its own layer, and the drawing is saved as a project.

#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "CliCommands.h"
#include "files/DocumentFiles.h"
#include "files/FiltraInArchi.h"
#include "model/QZCmp2D.h"

namespace vorlan::cli {

namespace {

struct TArcFitArgs {
  std::string In;
  std::string Out;
  std::string Tolerance;
  std::string MinRadius = "1";
  std::string MaxRadius = "500";
};

int RunArcFit(const TArcFitArgs& args) {
  TFiltraInArchi filter(false);
  // The numbers are checked before the drawing is read or anything is written.
  if (!filter.SetParameters(args.Tolerance, args.MinRadius, args.MaxRadius)) {
    std::fprintf(stderr, "vorlan-cli: arcfit: %s\n", filter.Refusal().c_str());
    return 2;
  }
  TCliFonts fonts;
  TQZCmp2D doc;
  TFileKind kind;
  if (!ReadDrawingOrReport(args.In, doc, kind)) return 1;

  filter.KeepSourceLayers = true;
  filter.Run(doc.ObjectList(), doc);
  std::vector<std::int32_t> fitted;
  for (const TFilteredPolyline& contour : filter.Contours) fitted.push_back(contour.SourceId);
  doc.DeleteObjects(fitted);
  try {
    doc.SaveToFile(args.Out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan-cli: %s: %s\n", args.Out.c_str(), e.what());
    return 1;
  }

  nlohmann::ordered_json json;
  json["polylines"] = filter.Contours.size();
  json["lines"] = filter.LineCount;
  json["arcs"] = filter.ArcCount;
  json["points_in"] = filter.PointTotal;
  json["segments_out"] = filter.LineCount + filter.ArcCount;
  std::puts(json.dump(2).c_str());
  return 0;
}

}  // namespace

void AddArcFitCommand(CLI::App& app, TCommands& commands) {
  auto* arcfit = app.add_subcommand(
      "arcfit", "Replace the visible polylines of a drawing by lines and arcs and save it as a project (.fwp)");
  auto args = std::make_shared<TArcFitArgs>();
  arcfit->add_option("IN", args->In, "Any drawing file vorlan-cli info reads")->required();
  arcfit->add_option("OUT", args->Out, "The project file to write")->required();
  arcfit->add_option("--tolerance", args->Tolerance, "How far a line or arc may stray from the points, above 0")
      ->required();
  arcfit->add_option("--min-radius", args->MinRadius, "Smallest arc radius, 0 or more (checked, not used)")
      ->capture_default_str();
  arcfit->add_option("--max-radius", args->MaxRadius, "Largest radius of an arc that bulges beyond the tolerance")
      ->capture_default_str();
  arcfit->callback([&commands, args] { commands.Action = [args] { return RunArcFit(*args); }; });
}

}  // namespace vorlan::cli
