// vorlan-cli simulate: plays a G-code program through the reader and the simulator with a post-processor
// definition, as the simulation of the window does without its pauses, and prints what the program does
// as JSON: its moves, extents and lengths, and the words the reader did not know. With --render the
// toolpath is drawn into a PNG as the simulation draws it in the view.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "CliCommands.h"
#include "JsonStream.h"
#include "nc/LeggeGCode.h"
#include "nc/Simulatore2D.h"
#include "nc/TimeEstimate.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"
#include "platform/Stream.h"
#include "platform/Tolerances.h"

#ifdef VORLAN_CLI_RENDER
#include "display/SimViewDrawer.h"
#include "interaction/QZViewport2D.h"
#include "model/QZCmp2D.h"
#include "render/ImageSurface.h"
#include "render/OffscreenGui.h"
#endif

namespace vorlan::cli {

namespace {

struct TSimulateOptions {
  std::string Program;
  std::string Pst;  // empty: the configuration's
  std::string Render;
  int Width = 1024;
  int Height = 768;
  bool Solid = false;
};

constexpr std::size_t MaxUnknownListed = 20;

int Fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "vorlan-cli: %s\n", message.c_str());
  return status;
}

// An extent as its 32-bit value reads: -1.5f as -1.5, 0.1f as 0.1.
double Shortest(float value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  double result = value;
  if (ec == std::errc()) std::from_chars(buffer, end, result);
  return result;
}

struct TSimSetup {
  TLeggeGCode Reader;
  TSimulatore2D Simulator{Reader};
};

void Configure(TSimSetup& setup, const TPostProcessor& definition, const TAppConfig& config, bool solid) {
  setup.Reader.SetDefinition(definition);
  setup.Simulator.SimulTol = config.SimulTol;
  setup.Simulator.SystemTol = config.SystemTol;
  setup.Simulator.Solid = solid;
  setup.Simulator.StartSession(0);
}

#ifdef VORLAN_CLI_RENDER
// Draws the program a second time onto an image zoomed to its extents (with a margin), through the same
// view drawer as the window.
bool RenderProgram(const TSimulateOptions& options, const TPostProcessor& definition, const TAppConfig& config,
                   const std::string& program, const TSimExtents& extents) {
  TOffscreenGui gui("vorlan-cli");

  TImageSurface surface(options.Width, options.Height);
  TQZCmp2D doc;
  doc.SetDefaultLayersColor(config.DefLayersColor);
  TQZViewport2D view;
  view.SetBackGroundColor(config.BackgroundColor);
  view.AspectRatio = 1;
  view.IsMM = config.UnitIsMM;
  view.BeginUpdate();
  view.SetSurface(&surface);
  view.SetCADCmp2D(&doc);
  if (!extents.Empty()) {
    const double w = std::max(double(extents.XMax) - extents.XMin, 1e-3);
    const double h = std::max(double(extents.YMax) - extents.YMin, 1e-3);
    const double margin = 0.05 * std::max(w, h);
    TRect2D box;
    box.Corner1 = MakePoint2D(extents.XMin - margin, extents.YMin - margin);
    box.Corner2 = MakePoint2D(extents.XMax + margin, extents.YMax + margin);
    view.ZoomWindow(box);
  }
  view.EndUpdate();
  view.Repaint();

  TSimSetup setup;
  Configure(setup, definition, config, options.Solid);
  TSimViewDrawer drawer(view, setup.Simulator);
  setup.Simulator.PlayText(program);
  const bool saved = surface.SavePng(options.Render);
  view.SetCADCmp2D(nullptr);
  if (!saved) {
    std::fprintf(stderr, "vorlan-cli: %s: cannot write the image\n", options.Render.c_str());
    return false;
  }
  return true;
}
#endif

int RunSimulate(const TSimulateOptions& options) {
  if (!options.Render.empty() &&
      (options.Width < 1 || options.Height < 1 || options.Width > 20000 || options.Height > 20000))
    return Fail("simulate: the image size must be between 1 and 20000 pixels", 2);
#ifndef VORLAN_CLI_RENDER
  if (!options.Render.empty()) return Fail("simulate: this build draws no images (--render)", 2);
#endif
  std::string userFolder;
  std::optional<TAppConfig> config;
  if (!ReadCliConfig(userFolder, config)) return 1;
  TToleranceScope tolerances(config->ToleranceRefs());

  const std::string pst = options.Pst.empty() ? config->Pst : options.Pst;
  const auto definitionFile = FindDefinitionOrReport(pst, userFolder);
  if (!definitionFile) return 1;
  TPostProcessor definition;
  try {
    definition.LoadPostFile(*definitionFile, config->SystemTol);
  } catch (const EPostProcessorError& e) {
    return Fail(e.what());
  }

  std::string program;
  try {
    program = ReadWholeFile(options.Program);
  } catch (const EStreamError& e) {
    return Fail(options.Program + ": " + e.what());
  }

  TSimSetup setup;
  Configure(setup, definition, *config, options.Solid);
  const std::size_t lines = setup.Simulator.PlayText(program);
  const TSimulatore2D& sim = setup.Simulator;

#ifdef VORLAN_CLI_RENDER
  if (!options.Render.empty() && !RenderProgram(options, definition, *config, program, sim.Extents())) return 1;
#endif

  const TSimCounts& counts = sim.Counts();
  const TSimExtents& e = sim.Extents();
  TJsonStream out(stdout);
  out.BeginObject();
  out.Key("lines");
  out.Int(static_cast<std::int64_t>(lines));
  out.Key("moves");
  out.BeginObject();
  for (const auto& [name, count] : {std::pair{"rapid", counts.Rapid}, std::pair{"feed", counts.Feed},
                                    std::pair{"arc", counts.Arc}, std::pair{"drill", counts.Drill}}) {
    out.Key(name);
    out.Int(static_cast<std::int64_t>(count));
  }
  out.EndObject();
  out.Key("extents");
  out.BeginObject();
  for (const auto& [name, value] : {std::pair{"xmin", e.XMin}, std::pair{"xmax", e.XMax}, std::pair{"ymin", e.YMin},
                                    std::pair{"ymax", e.YMax}, std::pair{"zmin", e.ZMin}, std::pair{"zmax", e.ZMax}}) {
    out.Key(name);
    out.Double(Shortest(value));
  }
  out.EndObject();
  out.Key("length");
  out.BeginObject();
  out.Key("rapid");
  out.Double(counts.RapidLength);
  out.Key("feed");
  out.Double(counts.FeedLength);
  out.EndObject();
  out.Key("time");
  out.BeginObject();
  out.Key("estimate");
  out.String(FormatDuration(counts.Minutes()));
  out.Key("seconds");
  out.Double(std::round(counts.Minutes() * 600) / 10);
  out.Key("untimed_length");
  out.Double(counts.UntimedLength);
  out.EndObject();
  out.Key("unknown");
  out.BeginArray();
  std::size_t listed = 0;
  for (const TSimReport& report : sim.Reports) {
    if (listed++ >= MaxUnknownListed) break;
    out.BeginObject();
    out.Key("line");
    out.Int(static_cast<std::int64_t>(report.Line) + 1);
    out.Key("text");
    // Texts of a foreign program need not be UTF-8: what is not is replaced.
    out.String(report.Text);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
  if (!out.Finish()) return Fail("simulate: the output cannot be written");
  return 0;
}

}  // namespace

void AddSimulateCommand(CLI::App& app, TCommands& commands) {
  auto* command = app.add_subcommand(
      "simulate", "Play a G-code program as the simulation does and print its moves, extents and lengths as JSON");
  auto options = std::make_shared<TSimulateOptions>();
  command->add_option("FILE", options->Program, "The G-code program")->required();
  command->add_option("--pst", options->Pst,
                      "The definition the program is read with: a name from the user's pst folder (or the "
                      "shipped ones), or a .pst file; default: the configuration's Pst");
  command->add_option("--render", options->Render, "Also draw the toolpath, as the simulation does, into this PNG");
  command->add_option("--width", options->Width, "Image width in pixels")->capture_default_str();
  command->add_option("--height", options->Height, "Image height in pixels")->capture_default_str();
  command->add_flag("--solid", options->Solid, "Draw the area the tool sweeps, as the solid option does");
  command->callback([&commands, options] { commands.Action = [options] { return RunSimulate(*options); }; });
}

}  // namespace vorlan::cli
