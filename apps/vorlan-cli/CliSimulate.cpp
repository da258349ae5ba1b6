// vorlan-cli simulate: plays a G-code program through the reader and the simulator with a post-processor
// definition, as the simulation of the window does without its pauses, and prints what the program does
// as JSON: its moves, extents and lengths, and the words the reader did not know. With --render the
// toolpath is drawn into a PNG as the simulation draws it in the view; with --burn what a laser program
// burns goes into a greyscale picture, one pixel a cell. The program is read as it is played, never held
// whole, so a picture engraving of tens of millions of moves plays in the memory of its burn picture.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>

#include "CliCommands.h"
#include "JsonStream.h"
#include "nc/LeggeGCode.h"
#include "nc/SimBurn.h"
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
  std::string Burn;
  double Cell = 0.1;
  double Spot = 0;  // 0: the tool diameter the program announces, else the cell
};

// The largest burn picture, in cells (one byte each, and once more while it is written).
constexpr std::int64_t MaxBurnCells = 100'000'000;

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

// Opens the program for reading as it plays; a file that cannot be opened raises EStreamError with the
// system's reason.
std::ifstream OpenProgram(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    // The file stream tells why (no such file, no right to read it) in the words of every other reader.
    TFileStream probe(fileName, TFileStream::TMode::Read);
  }
  if (!in) throw EStreamError("Cannot open file \"" + fileName + "\"");
  return in;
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
                   const TSimExtents& extents) {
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
  try {
    std::ifstream program = OpenProgram(options.Program);
    setup.Simulator.PlayStream(program);
  } catch (const EStreamError& e) {
    std::fprintf(stderr, "vorlan-cli: %s: %s\n", options.Program.c_str(), e.what());
    view.SetCADCmp2D(nullptr);
    return false;
  }
  const bool saved = surface.SavePng(options.Render);
  view.SetCADCmp2D(nullptr);
  if (!saved) {
    std::fprintf(stderr, "vorlan-cli: %s: cannot write the image\n", options.Render.c_str());
    return false;
  }
  return true;
}
#endif

struct TBurnResult {
  int Cols = 0;
  int Rows = 0;
  double Spot = 0;
  std::int64_t Burnt = 0;
};

// Plays the program a second time into a burn grid over its extents (with a margin of the half spot and
// a cell) and writes the grid's picture; false, with the reason told, when it cannot.
bool BurnProgram(const TSimulateOptions& options, const TPostProcessor& definition, const TAppConfig& config,
                 const TSimulatore2D& played, TBurnResult& result) {
  const TSimExtents& e = played.Extents();
  if (e.Empty()) {
    std::fprintf(stderr, "vorlan-cli: simulate: the program has no moves to burn\n");
    return false;
  }
  const double announced = played.SimOperation.Tool.Diameter;
  result.Spot = options.Spot > 0 ? options.Spot : (announced > 0 ? announced : options.Cell);
  const double margin = result.Spot / 2 + options.Cell;
  const double width = double(e.XMax) - e.XMin + 2 * margin;
  const double height = double(e.YMax) - e.YMin + 2 * margin;
  const double cols = std::ceil(width / options.Cell), rows = std::ceil(height / options.Cell);
  if (cols * rows > double(MaxBurnCells)) {
    std::fprintf(stderr,
                 "vorlan-cli: simulate: the burn picture would have more than %lld cells; choose a larger --cell\n",
                 static_cast<long long>(MaxBurnCells));
    return false;
  }
  result.Cols = static_cast<int>(cols);
  result.Rows = static_cast<int>(rows);
  TSimBurnRaster grid({e.XMin - margin, e.YMin - margin}, options.Cell, result.Cols, result.Rows, result.Spot);
  TSimSetup setup;
  Configure(setup, definition, config, options.Solid);
  setup.Simulator.AddSink(grid);
  try {
    std::ifstream program = OpenProgram(options.Program);
    setup.Simulator.PlayStream(program);
  } catch (const EStreamError& error) {
    std::fprintf(stderr, "vorlan-cli: %s: %s\n", options.Program.c_str(), error.what());
    return false;
  }
  try {
    grid.SavePgm(options.Burn);
  } catch (const EStreamError& error) {
    std::fprintf(stderr, "vorlan-cli: %s: %s\n", options.Burn.c_str(), error.what());
    return false;
  }
  result.Burnt = grid.BurntCells();
  return true;
}

int RunSimulate(const TSimulateOptions& options) {
  if (!options.Burn.empty() && (!std::isfinite(options.Cell) || options.Cell <= 0))
    return Fail("simulate: the burn cell (--cell) must be above 0", 2);
  if (!options.Burn.empty() && (!std::isfinite(options.Spot) || options.Spot < 0))
    return Fail("simulate: the beam's spot (--spot) must not be below 0", 2);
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

  TSimSetup setup;
  Configure(setup, definition, *config, options.Solid);
  std::size_t lines = 0;
  try {
    std::ifstream program = OpenProgram(options.Program);
    lines = setup.Simulator.PlayStream(program);
    if (program.bad()) throw EStreamError("Cannot read file \"" + options.Program + "\"");
  } catch (const EStreamError& e) {
    return Fail(options.Program + ": " + e.what());
  }
  const TSimulatore2D& sim = setup.Simulator;

#ifdef VORLAN_CLI_RENDER
  if (!options.Render.empty() && !RenderProgram(options, definition, *config, sim.Extents())) return 1;
#endif
  TBurnResult burn;
  if (!options.Burn.empty() && !BurnProgram(options, definition, *config, sim, burn)) return 1;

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
  if (sim.Laser()) {
    out.Key("laser");
    out.BeginObject();
    out.Key("burns");
    out.Int(counts.Burn);
    out.Key("burn_length");
    out.Double(counts.BurnLength);
    out.EndObject();
  }
  if (!options.Burn.empty()) {
    out.Key("burn");
    out.BeginObject();
    out.Key("file");
    out.String(options.Burn);
    out.Key("cols");
    out.Int(burn.Cols);
    out.Key("rows");
    out.Int(burn.Rows);
    out.Key("cell");
    out.Double(options.Cell);
    out.Key("spot");
    out.Double(burn.Spot);
    out.Key("burnt_cells");
    out.Int(burn.Burnt);
    out.EndObject();
  }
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
  command->add_option("--burn", options->Burn,
                      "Also write what a laser program burns into this greyscale PGM picture, one pixel a cell");
  command->add_option("--cell", options->Cell, "The burn picture's cell size in program units")->capture_default_str();
  command->add_option("--spot", options->Spot,
                      "The beam's width in program units; default: the tool diameter the program announces, "
                      "else the cell size");
  command->callback([&commands, options] { commands.Action = [options] { return RunSimulate(*options); }; });
}

}  // namespace vorlan::cli
