// vorlan-cli cam: from a drawing to a program in one step: every chain of the drawing (or of one layer)
// goes into one contour, pocket or drilling operation with a tool of the given diameter, its toolpath is
// computed, posted with a post-processor definition, and optionally saved with the drawing as a project.
// What it made is printed as JSON.

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <iterator>
#include <memory>
#include <optional>

#include "CliCommands.h"
#include "geometry/Chains.h"
#include "machining/DepthPasses.h"
#include "machining/Engrave.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "model/QZCmp2D.h"
#include "nc/ScriveGCode.h"
#include "nc/TimeEstimate.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"
#include "platform/Stream.h"
#include "platform/Tolerances.h"

namespace vorlan::cli {

namespace {

namespace fs = std::filesystem;

// Plain fields treat zero or empty as not given: ToolDiameter 0 is reported as missing for milling
// and is required for lasers. Optional fields tell an absent option from an explicit zero.
struct TCamOptions {
  std::string Input;
  std::string Output;
  std::string Operation;
  std::string Side;
  double ToolDiameter = 0;
  std::optional<double> Depth;
  // A V-bit: its included angle, and for engraving the width of the line it is to cut.
  std::optional<double> ToolAngle;
  std::optional<double> LineWidth;
  double Top = 0;
  std::optional<double> FeedPlane;
  // 0 means one pass at the full depth.
  double Step = 0;
  double StepOver = 40;
  std::optional<double> Feed;
  std::optional<double> Plunge;
  std::optional<int> Rpm;
  std::string Pst;
  std::optional<int> Layer;
  std::string Project;
  std::string Pocket = "zigzag";
  std::string Cycle = "drill";
  double Pitch = 0;
  double Angle = 0;
  bool KeepDown = false;
  std::optional<double> Clearance;
  std::string Entry;
  std::optional<double> RampAngle;
  std::optional<double> HelixPercent;
  std::optional<double> FlatDiameter;
  std::optional<double> ClearToolDiameter;
  std::optional<double> PruneTolerance;
  // Lasers.
  std::optional<double> Power;
  std::optional<double> MinPower;
  std::optional<int> Passes;
  std::optional<double> Interval;
  std::optional<double> Kerf;
  std::optional<std::string> Dither;
  std::optional<double> Overscan;
  std::optional<double> FocusZ;
  bool AirAssist = false;
  std::optional<int> Image;
};

// The head's speed of a laser without --feed, in drawing units per minute.
constexpr double DefaultLaserSpeed = 1000;

// Status 1 is the default. Callers pass 2 for options that were refused.
int Fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "vorlan-cli: %s\n", message.c_str());
  return status;
}

// Prints a double in its shortest round-trip form, so 3.0 becomes "3" and 0.1 stays "0.1".
std::string Number(double value) {
  return fmt::format("{}", value);
}

// The final Z of the operation: --depth, or for engraving with a V-bit the depth at which the V is as wide
// as --line-width. An empty answer means it is fine.
std::string FinalDepth(const TCamOptions& o, bool engrave, double& depth) {
  // A line width replaces --depth only for engraving with a V-bit. The final Z is measured down
  // from --top by the depth at which the V is that wide.
  if (o.LineWidth) {
    if (!engrave) return "--line-width belongs to engraving";
    if (!o.ToolAngle) return "--line-width needs a V-bit: give its --tool-angle";
    if (o.Depth) return "give --depth or --line-width, not both";
    if (!(*o.LineWidth > 0)) return "--line-width must be above 0, not " + Number(*o.LineWidth);
    if (*o.LineWidth > o.ToolDiameter)
      return "--line-width " + Number(*o.LineWidth) + " is wider than the V-bit cuts (--tool-diameter " +
             Number(o.ToolDiameter) + ")";
    TDatiUtensile vbit;
    vbit.ToolType = ToolType::Conical;
    vbit.Angle = *o.ToolAngle;
    vbit.Diameter = o.ToolDiameter;
    depth = o.Top - EngraveDepth(vbit, *o.LineWidth);
    return {};
  }
  // Without a line width, --depth is required. For engraving the message also names the line-width
  // alternative.
  if (!o.Depth) return "--depth is required" + std::string(engrave ? " (or, with --tool-angle, --line-width)" : "");
  depth = *o.Depth;
  return {};
}

// The operation's parameters from the options; an empty answer means they are fine.
std::string SetParameters(const TCamOptions& o, std::uint8_t kind, bool engrave, TParametriOperazione& p) {
  // 0 is taken as "not given". Negative values and NaN fail the next test, since !(x > 0) is true
  // for them.
  if (o.ToolDiameter == 0) return "--tool-diameter is required";
  if (!(o.ToolDiameter > 0)) return "--tool-diameter must be above 0";
  if (o.ToolAngle && !ValidConeAngle(*o.ToolAngle))
    return "--tool-angle must lie above 0 and below 180 degrees, not " + Number(*o.ToolAngle);
  if (o.ToolAngle && kind == OpKind::Drill) return "--tool-angle belongs to contours, pockets and engraving";
  double depth = 0;
  if (const std::string refused = FinalDepth(o, engrave, depth); !refused.empty()) return refused;
  // The final Z must lie strictly below the top. NaN fails too. Example: top 0 and depth -3 pass.
  if (!(depth < o.Top)) return "--depth (the final Z) must lie below --top";
  // Example: top 5 with no --feed-plane gives a feed plane at 7.
  const double feedPlane = o.FeedPlane.value_or(o.Top + 2);
  if (!(feedPlane > o.Top)) return "--feed-plane must lie above --top";
  if (o.Step < 0) return "--step must not be negative";
  if (!(o.StepOver > 0 && o.StepOver <= 100)) return "--stepover must lie above 0 and not above 100 (percent)";
  TDatiUtensile& tool = p.Tool;
  tool.ToolNumber = 1;
  tool.Diameter = o.ToolDiameter;
  // Drilling gets a drill and everything else a flat end mill. A --tool-angle then makes the tool
  // conical.
  tool.ToolType = kind == OpKind::Drill ? ToolType::Drill : ToolType::Flat;
  tool.ToolName = fmt::format("{} {}", kind == OpKind::Drill ? "Drill" : "End mill", Number(o.ToolDiameter));
  if (o.ToolAngle) {
    tool.ToolType = ToolType::Conical;
    tool.Angle = *o.ToolAngle;
    tool.ToolName = fmt::format("V-bit {} {}", Number(*o.ToolAngle), Number(o.ToolDiameter));
  }
  // V-carving needs the cone angle. Every other kind refuses the vcarve-only options.
  if (kind == OpKind::VCarve) {
    if (!o.ToolAngle) return "--operation vcarve needs --tool-angle (the V-bit's included angle in degrees)";
    tool.FlatDiameter = o.FlatDiameter.value_or(0);
  } else if (o.FlatDiameter || o.ClearToolDiameter || o.PruneTolerance) {
    return "--flat-diameter, --clear-tool-diameter and --prune-tolerance belong to vcarve";
  }
  if (o.Feed) tool.FeedRate = *o.Feed;
  if (o.Plunge) tool.PlungeRate = *o.Plunge;
  if (o.Rpm) tool.SpindleSpeed = *o.Rpm;
  // Checked after --feed and --plunge are applied, so a zero or negative value from either is
  // refused here.
  if (tool.FeedRate <= 0 || tool.PlungeRate <= 0) return "--feed and --plunge must be above 0";
  p.TopStock = o.Top;
  p.DepthTotal = depth;
  p.ZRapid = feedPlane;
  p.DepthIncrement = o.Step;
  // Half the tool diameter, e.g. 3 for a 6 mm tool. V-carving and drilling set it back to 0 below.
  p.CompOffset = o.ToolDiameter / 2;
  p.RoughCuts = 1;
  if (engrave) {
    // Engraving is a contour on the line: every chain, open or closed, is cut along itself.
    if (!o.Side.empty()) return "engraving cuts on the line: --side belongs to contours";
    EngraveParams(p);
  } else if (kind == OpKind::Contour) {
    // With no --side, sides come from nesting, and the part-side flag is set alongside "outside".
    if (o.Side.empty() || o.Side == "part") {
      // Sides by nesting; an older reader sees "outside".
      p.CompSide = CompensationSide::Outside;
      SetReservedFlag(p, PartSideBit, true);
    } else if (o.Side == "outside") {
      p.CompSide = CompensationSide::Outside;
    } else if (o.Side == "inside") {
      p.CompSide = CompensationSide::Inside;
    } else if (o.Side == "on") {
      p.CompSide = CompensationSide::None;
    } else {
      return "--side is part, outside, inside or on";
    }
  } else if (!o.Side.empty()) {
    return "--side belongs to contours";
  }
  // --clearance only has a meaning for kept-down moves.
  if (o.Clearance && !o.KeepDown) return "--clearance belongs to --keep-down";
  if (o.KeepDown) {
    if (kind != OpKind::Contour) return "--keep-down belongs to contours";
    const double clearance = o.Clearance.value_or(DefaultKeepDownClearance);
    if (!(clearance > 0)) return "--clearance must be above 0";
    // Example: top 0 and the default feed plane 2 allow a clearance of 1, but a clearance of 2 is
    // refused.
    if (!(o.Top + clearance < feedPlane)) return "--clearance must keep the tool below the feed plane";
    SetReservedFlag(p, KeepDownBit, true);
    // Only an explicit --clearance is stored. Otherwise 0 is stored, even though the check above
    // used DefaultKeepDownClearance.
    p.KeepDownClearance = o.Clearance ? clearance : 0;
  }
  // The V-bit runs on the middle of the region, so it gets no compensation, and the pocket options
  // set its clearing pattern.
  if (kind == OpKind::VCarve) {
    p.CompSide = CompensationSide::None;
    p.CompOffset = 0;
    p.StepOverPercent = o.StepOver;
    p.Method = MethodZigZag;
    p.ZigZagAngle = o.Angle;
    p.PocketType = o.Pocket == "spiral" ? 1 : 0;
    if (o.Pocket != "zigzag" && o.Pocket != "spiral") return "--pocket is zigzag or spiral";
  }
  // A pocket cuts inside its chains, with one finishing cut after the zig-zag or spiral clearing.
  if (kind == OpKind::Pocket) {
    p.CompSide = CompensationSide::Inside;
    p.Method = MethodZigZag;
    p.StepOverPercent = o.StepOver;
    p.FinishCuts = 1;
    p.ZigZagAngle = o.Angle;
    if (o.Pocket == "zigzag") {
      p.PocketType = 0;
    } else if (o.Pocket == "spiral") {
      p.PocketType = 1;
    } else {
      return "--pocket is zigzag or spiral";
    }
  }
  // A drill works on the hole's centre, so it has no offset.
  if (kind == OpKind::Drill) {
    p.CompOffset = 0;
    p.StockXY = o.Pitch;  // a drilling operation keeps the tapping pitch there
    if (o.Cycle == "drill") {
      p.DrillCycle = 0;
    } else if (o.Cycle == "peck") {
      p.DrillCycle = 1;
    } else if (o.Cycle == "tap") {
      p.DrillCycle = 2;
    } else if (o.Cycle == "bore") {
      p.DrillCycle = DrillCycleHelicalBoring;
    } else {
      return "--cycle is drill, peck, tap or bore";
    }
    if (!o.Entry.empty() || o.HelixPercent) return "--entry and --helix-percent belong to contours and pockets";
  } else {
    // Every kind except drilling takes an entry, with plunge as the default.
    if (o.Entry.empty() || o.Entry == "plunge") {
      SetEntry(p, EntryKind::Plunge);
    } else if (o.Entry == "ramp") {
      SetEntry(p, EntryKind::Ramp);
    } else if (o.Entry == "helix") {
      SetEntry(p, EntryKind::Helix);
    } else {
      return "--entry is plunge, ramp or helix";
    }
  }
  // Stored as given: 0 would read back as the default, so it is refused here rather than taken for it.
  if (o.RampAngle) {
    // Both ends are excluded, so 0, 90 and NaN are all refused.
    if (!(*o.RampAngle > 0 && *o.RampAngle < 90))
      return "--ramp-angle must lie between 0 and 90 degrees (both excluded), not " + Number(*o.RampAngle);
    p.RampAngle = *o.RampAngle;
  }
  if (o.HelixPercent) {
    // The isfinite test refuses infinity, and NaN already fails the comparison.
    if (!(*o.HelixPercent > 0 && std::isfinite(*o.HelixPercent)))
      return "--helix-percent must be above 0, not " + Number(*o.HelixPercent);
    p.HelixPercent = *o.HelixPercent;
  }
  return {};
}

// A laser operation's settings from the options; an empty answer means they are fine.
std::string SetLaserParameters(const TCamOptions& o, std::uint8_t kind, TOpManagerField& op) {
  // What cuts into the material has no meaning for a beam.
  if (o.ToolDiameter != 0) return "a laser operation needs no --tool-diameter: the beam's width is its --kerf";
  // Any milling option refuses a laser operation. --angle is not among them, because it sets the
  // scan-line direction.
  if (o.Depth || o.LineWidth || o.ToolAngle || o.FeedPlane || o.Step != 0 || o.Plunge || o.Rpm || !o.Side.empty() ||
      !o.Entry.empty() || o.KeepDown || o.RampAngle || o.HelixPercent || o.FlatDiameter || o.ClearToolDiameter ||
      o.PruneTolerance)
    return "--depth, --line-width, --tool-angle, --feed-plane, --step, --plunge, --rpm, --side, --entry, "
           "--keep-down, --ramp-angle, --helix-percent and the vcarve options do not belong to laser operations";
  // Each laser kind refuses the options of the other two kinds.
  if (kind != OpKind::LaserCut && o.Kerf) return "--kerf belongs to laser-cut";
  if (kind == OpKind::LaserCut && (o.Interval || o.Overscan || o.Angle != 0))
    return "--interval, --overscan and --angle belong to laser-fill and laser-image";
  if (kind != OpKind::LaserImage && (o.Dither || o.Image)) return "--dither and --image belong to laser-image";
  // The beam and laser fields below are set after the parameters are made for this kind.
  NewOperationParams(op.Params, kind, op.Params.Tool);
  TDatiUtensile& beam = op.Params.Tool;
  beam.ToolNumber = 1;
  beam.ToolName = "Laser";
  beam.Diameter = o.Kerf.value_or(0);
  beam.FeedRate = o.Feed.value_or(DefaultLaserSpeed);
  // A beam has no plunge, so it descends at the same speed it burns.
  beam.PlungeRate = beam.FeedRate;
  beam.SpindleSpeed = 0;
  // The coolant word carries air assist.
  beam.Coolant = o.AirAssist;
  TLaserSettings& l = op.Laser;
  l.Power = o.Power.value_or(100);
  l.MinPower = o.MinPower.value_or(0);
  l.Passes = o.Passes.value_or(1);
  l.Kerf = o.Kerf.value_or(0);
  l.Angle = o.Angle;
  l.Overscan = o.Overscan.value_or(0);
  // An image takes its own resolution unless an interval is given.
  l.Interval = o.Interval.value_or(kind == OpKind::LaserImage ? 0 : DefaultLaserInterval);
  // An explicit 0 would be mistaken for "not given", so it is refused.
  if (kind == OpKind::LaserImage && o.Interval && *o.Interval == 0)
    return "The line interval must lie above 0, not 0 (leave --interval out for the picture's own resolution).";
  l.HasFocusZ = o.FocusZ.has_value();
  l.FocusZ = o.FocusZ.value_or(0);
  if (o.Dither) {
    const auto* names = std::begin(LaserDitherNames);
    const auto* found = std::find(names, std::end(LaserDitherNames), *o.Dither);
    if (found == std::end(LaserDitherNames))
      return "--dither is greyscale, threshold, floyd-steinberg, jarvis, stucki or ordered, not \"" + *o.Dither + "\"";
    // The dither is stored as the name's index in LaserDitherNames.
    l.Dither = static_cast<std::int32_t>(found - names);
  }
  if (o.Image) {
    if (*o.Image <= 0) return "--image is the ID of a picture of the drawing, above 0";
    l.ImageId = *o.Image;
  }
  // The checks that span several settings are left to LaserSettingsProblem, and its answer is this
  // function's answer.
  return LaserSettingsProblem(kind, l, beam.FeedRate);
}

int RunCam(const TCamOptions& options) {
  // Maps the operation name to a kind. "engrave" becomes a contour with the engrave flag, and an
  // unknown name stays None and exits with 2.
  std::uint8_t kind = OpKind::None;
  if (options.Operation == "contour") kind = OpKind::Contour;
  if (options.Operation == "pocket") kind = OpKind::Pocket;
  if (options.Operation == "drill") kind = OpKind::Drill;
  const bool engrave = options.Operation == "engrave";
  if (engrave) kind = OpKind::Contour;
  if (options.Operation == "vcarve") kind = OpKind::VCarve;
  if (options.Operation == "laser-cut") kind = OpKind::LaserCut;
  if (options.Operation == "laser-fill") kind = OpKind::LaserFill;
  if (options.Operation == "laser-image") kind = OpKind::LaserImage;
  const bool laser = IsLaserKind(kind);
  if (kind == OpKind::None)
    return Fail("--operation is contour, pocket, drill, engrave, vcarve, laser-cut, laser-fill or laser-image", 2);
  // Laser options on a milling operation are refused before anything else is checked.
  if (!laser && (options.Power || options.MinPower || options.Passes || options.Interval || options.Kerf ||
                 options.Dither || options.Overscan || options.FocusZ || options.AirAssist || options.Image))
    return Fail(
        "--power, --min-power, --passes, --interval, --kerf, --dither, --overscan, --focus-z, --air-assist "
        "and --image belong to the laser operations",
        2);
  // Checked up front, so that no program is written before a bad project name is found.
  if (!options.Project.empty() && FileKindOfName(options.Project) != TFileKind::Project)
    return Fail("--project writes project files (.fwp) only, not \"" + options.Project + "\"", 2);
  // Layer numbers run from 0 to TLayers::Count - 1.
  if (options.Layer && (*options.Layer < 0 || *options.Layer >= TLayers::Count))
    return Fail("--layer is a layer number from 0 to 255", 2);

  // Every use of the operation below comes before it is moved into a TOpManager for the project.
  auto op = std::make_unique<TOpManagerField>(kind);
  if (const std::string refused =
          laser ? SetLaserParameters(options, kind, *op) : SetParameters(options, kind, engrave, op->Params);
      !refused.empty())
    return Fail(refused, 2);
  // The clearing tool copies the V-bit's feeds and speeds. It is then made a flat end mill
  // numbered 2, with --step as its pass depth.
  if (kind == OpKind::VCarve) {
    if (options.ClearToolDiameter) {
      TDatiUtensile& clear = op->VCarve.ClearTool;
      op->VCarve.HasClearTool = true;
      clear = op->Params.Tool;
      clear.ToolNumber = 2;
      clear.ToolType = ToolType::Flat;
      clear.Angle = 0;
      clear.FlatDiameter = 0;
      clear.Diameter = *options.ClearToolDiameter;
      clear.ToolName = fmt::format("End mill {}", Number(*options.ClearToolDiameter));
      if (options.Step > 0) clear.PassZ = options.Step;
    }
    if (options.PruneTolerance) {
      if (!(*options.PruneTolerance > 0 && std::isfinite(*options.PruneTolerance)))
        return Fail("--prune-tolerance must be above 0", 2);
      op->VCarve.PruneTolerance = *options.PruneTolerance;
    }
    // Refused before anything is read or computed.
    if (const std::string problem = VCarveParamsProblem(op->Params, op->VCarve); !problem.empty())
      return Fail(problem, 2);
  }

  std::string userFolder;
  std::optional<TAppConfig> config;
  // Returns 1 at once when the configuration cannot be read.
  if (!ReadCliConfig(userFolder, config)) return 1;
  // The configuration's tolerances apply for the rest of the run.
  TToleranceScope tolerances(config->ToleranceRefs());
  const std::string pst = options.Pst.empty() ? config->Pst : options.Pst;
  const auto definition = FindDefinitionOrReport(pst, userFolder);
  if (!definition) return 1;
  TScriveGCode writer;
  writer.UseSettings(*config);
  try {
    writer.LoadPostFile(*definition, config->SystemTol);
  } catch (const EPostProcessorError& e) {
    return Fail(e.what());
  }
  // Refused before the drawing is read: nothing could be posted.
  if (laser && !writer.Definition().HasLaserPower())
    return Fail(*definition +
                    " has no laser power word ([Laser] PowerMax): laser operations need a post-processor "
                    "for lasers, such as GRBL_laser or LinuxCNC_laser; no program was written",
                2);

  TCliFonts fonts;
  TQZCmp2D doc;
  TGestioneID chainIds;
  // Operations the input project already holds are read aside: the program and the project written
  // here hold the new operation alone.
  TOpManager previous(chainIds);
  doc.SetMachiningHook(&previous);
  TFileKind fileKind;
  if (!ReadDrawingOrReport(options.Input, doc, fileKind)) return 1;
  doc.SetMachiningHook(nullptr);

  // One layer: the others are hidden while the chains are collected.
  std::vector<bool> visible;
  // Visibility of every layer is saved, and every layer but the chosen one is hidden.
  if (options.Layer) {
    for (int i = 0; i < TLayers::Count; ++i) {
      visible.push_back(doc.Layers.Item(i).Visible);
      if (i != *options.Layer) doc.Layers.Item(i).Visible = false;
    }
  }
  TChainSet chains;
  if (kind == OpKind::LaserImage) {
    if (const std::string missing = PlaceLaserPicture(*op, doc); !missing.empty())
      return Fail(options.Input + ": " + missing);
  } else if (kind == OpKind::Drill) {
    // Drilling collects points and arc or circle centres, then orders them starting from a corner.
    AllPointsChain(chains, doc, PointChainMode::Points | PointChainMode::ArcsAndCircles, TDiameterFilter{});
    OrderDrillPoints(chains, DrillOrderCorner(1), true);
  } else {
    AllChains(chains, doc);
  }
  // Visibility is restored, so a saved project keeps the drawing's own layers visible.
  for (std::size_t i = 0; i < visible.size(); ++i) doc.Layers.Item(static_cast<int>(i)).Visible = visible[i];
  if (kind != OpKind::LaserImage) {
    // A drawing with no chains exits with 1 and no program.
    if (chains.WorkingChains.Empty()) return Fail(options.Input + ": no chains to machine");
    CopyChains(op->Chains, chains.WorkingChains);
  }

  if (kind != OpKind::Drill && !laser) {
    // Depth passes are computed only for milling kinds other than drilling. The numbers go in as
    // text, and the translation callback returns no text.
    ComputePasses(*op, Number(options.Top), Number(op->Params.DepthTotal), Number(options.Step),
                  writer.Definition().SinglePass(),
                  {[](LangKey) { return std::string(); }, [](double v) { return Number(v); }},
                  {config->SystemTol, config->ChainTol});
  }
  TToolpathTolerances settings;
  settings.TabHeight = config->TabHeight;
  TEntryNotes entries;
  std::vector<std::string> skipped;
  try {
    // Fills `entries` with the entry each feature got and `skipped` with warnings. Crossing chains
    // count as an input problem with status 1, and bad entry parameters as an option problem with
    // status 2.
    ComputeToolpath(*op, settings, &entries, &skipped);
  } catch (const EChainsCross& e) {
    return Fail(options.Input + ": " + e.what());
  } catch (const EEntryParams& e) {
    return Fail(e.what(), 2);
  }
  for (const std::string& warning : skipped)
    std::fprintf(stderr, "vorlan-cli: %s: %s\n", options.Input.c_str(), warning.c_str());
  // A picture's program is streamed while it is posted, so having no curves yet is normal for
  // laser-image.
  if (op->NcCurves.Empty() && kind != OpKind::LaserImage)
    return Fail(options.Input + ": the operation has no toolpath (no closed chains, or a tool too large for them)");

  std::error_code ec;
  // If the output does not exist yet, equivalent reports an error through `ec` and returns false,
  // so writing a new file passes.
  if (fs::equivalent(options.Output, options.Input, ec))
    return Fail("the program would replace the input " + options.Input, 2);
  // The nesting the report gives is worked out while the program is posted (on one core).
  std::future<TNestCounts> nestCounts;
  if (kind != OpKind::Drill && kind != OpKind::LaserImage) {
    // The task holds references to op and settings. The future returned by std::async waits for
    // the task when it is destroyed, so an early return below cannot outlive them, and get() is
    // called before op is moved.
    nestCounts = std::async(std::launch::async, [&op, &settings] {
      const std::vector<TNestOutline> outlines = ChainNestOutlines(op->Chains, settings);
      return CountNesting(NestOutlines(outlines), outlines);
    });
  }
  writer.SetOutputFile(options.Output);
  try {
    if (kind == OpKind::LaserImage) {
      // A picture's program streams into the file as it is made: it may be far larger than memory.
      if (writer.PostOneToFile(*op, options.Output) != TPostResult::Written)
        return Fail(options.Input + ": the picture gives no program; no program was written");
    } else {
      // PostOne builds the whole program in memory, and SaveProgram then writes it to the file.
      writer.PostOne(*op);
      writer.SaveProgram(options.Output);
    }
  } catch (const ENcWriteError& e) {
    return Fail(options.Input + ": " + e.what() + "; no program was written");
  } catch (const EStreamError& e) {
    return Fail(options.Output + ": " + e.what());
  }

  std::size_t vertices = 0, arcs = 0;
  for (const auto& curve : op->NcCurves) {
    vertices += curve->Count();
    // Vertex 0 is only the start point, so arcs are counted from index 1, one for each vertex that
    // ends a non-straight segment.
    for (std::size_t i = 1; i < curve->Count(); ++i) arcs += curve->Vertices[i].Kind != VertexKind::Straight;
  }
  nlohmann::ordered_json json;
  json["input"] = options.Input;
  json["operation"] = options.Operation;
  json["chains"] = op->Chains.Count();
  // A remainder pass counts as one more pass.
  json["passes"] = laser ? op->Laser.Passes : op->Params.PassCount + (op->Params.HasRemainder ? 1 : 0);
  if (laser) {
    json["power"] = op->Laser.Power;
    json["min_power"] = op->Laser.MinPower;
    json["speed"] = op->Params.Tool.FeedRate;
    if (kind == OpKind::LaserCut) json["kerf"] = op->Laser.Kerf;
    if (kind != OpKind::LaserCut) {
      json["interval"] = op->Laser.Interval;
      json["angle"] = op->Laser.Angle;
      json["overscan"] = op->Laser.Overscan;
    }
    if (kind == OpKind::LaserImage) {
      json["dither"] = LaserDitherNames[op->Laser.Dither];
      json["image"] = op->Laser.ImageId;
    }
  }
  // When the depth was derived from --line-width, it is reported rounded to four decimals.
  if (options.LineWidth) json["depth"] = std::round(op->Params.DepthTotal * 10000) / 10000;
  json["curves"] = op->NcCurves.Count();
  json["vertices"] = vertices;
  json["arcs"] = arcs;
  json["program"] = options.Output;
  json["definition"] = *definition;
  if (kind == OpKind::LaserImage) {
    // The program was never held: its time comes from the engraving's paths.
    const TLaserImageWritten& image = writer.LaserImageSummary();
    // Lengths divided by rates in units per minute give minutes. With no rapid rate in the
    // definition, rapid time is 0 and the rapid length is reported as untimed_length instead.
    const double feedMinutes = image.FeedLength / op->Params.Tool.FeedRate;
    const double rapidMinutes =
        writer.Definition().RapidFeedrate > 0 ? image.RapidLength / writer.Definition().RapidFeedrate : 0;
    json["lines"] = writer.LinesWritten();
    json["moves"] = image.Moves;
    nlohmann::ordered_json time;
    time["estimate"] = FormatDuration(feedMinutes + rapidMinutes);
    // Rounded to tenths of a second, e.g. 1.2345 minutes becomes 74.1 seconds.
    time["seconds"] = std::round((feedMinutes + rapidMinutes) * 60 * 10) / 10;
    time["feed_seconds"] = std::round(feedMinutes * 60 * 10) / 10;
    time["rapid_seconds"] = std::round(rapidMinutes * 60 * 10) / 10;
    time["untimed_length"] = writer.Definition().RapidFeedrate > 0 ? 0.0 : image.RapidLength;
    json["time"] = std::move(time);
  } else {
    json["lines"] = writer.Lines().size();
    json["time"] = EstimatedTimeJson(writer.Definition(), writer.Lines(), config->SystemTol);
  }
  if (!skipped.empty()) json["skipped"] = skipped;
  if (kind == OpKind::VCarve) {
    const TVCarveShape shape = VCarveShapeOf(op->Params);
    json["max_depth"] = std::round(shape.MaxDepth * 10000) / 10000;
    json["clear_tool"] = op->VCarve.HasClearTool;
  }
  // The future is valid only when the nesting task was started, which excludes drilling and
  // laser-image.
  if (nestCounts.valid()) {
    const TNestCounts counts = nestCounts.get();
    json["parts"] = counts.Parts;
    json["holes"] = counts.Holes;
    json["islands"] = counts.Islands;
    json["open_chains"] = counts.Open;
  }
  TToolpathLengths lengths = ToolpathLengths(op->NcCurves);
  if (kind == OpKind::LaserImage) {
    // At the engraving speed, the overscan included; at travel speed, between lines and over white.
    lengths.Cut = writer.LaserImageSummary().FeedLength;
    lengths.Rapid = writer.LaserImageSummary().RapidLength;
  }
  // Lengths are rounded to thousandths.
  json["cut_length"] = std::round(lengths.Cut * 1000) / 1000;
  json["rapid_length"] = std::round(lengths.Rapid * 1000) / 1000;  // in the plane, between cuts
  // Which entry each feature got, and why it got less than asked.
  if (kind != OpKind::VCarve && !laser && (kind != OpKind::Drill || op->Params.DrillCycle == DrillCycleHelicalBoring)) {
    json["entry"] = kind == OpKind::Drill ? "bore" : EntryName(EntryOf(op->Params));
    json["ramp_angle"] = RampAngleOf(op->Params);
    if (kind != OpKind::Drill && EntryOf(op->Params) == EntryKind::Helix)
      json["helix_percent"] = HelixPercentOf(op->Params);
    nlohmann::ordered_json features = nlohmann::ordered_json::array();
    for (const TEntryNote& note : entries) {
      nlohmann::ordered_json feature;
      feature["feature"] = note.Feature;
      feature["entry"] =
          kind == OpKind::Drill ? (note.Kind == EntryKind::Helix ? "bore" : "drill") : EntryName(note.Kind);
      if (!note.Reason.empty()) feature["fallback"] = note.Reason;
      features.push_back(std::move(feature));
    }
    json["entries"] = std::move(features);
  }

  if (!options.Project.empty()) {
    // Shares chainIds with the manager used while reading, and takes ownership of the operation.
    // The hook is cleared on both the failure and the success path.
    TOpManager operations(chainIds);
    operations.AddOperation(std::move(op));
    doc.SetMachiningHook(&operations);
    try {
      doc.SaveToFile(options.Project);
    } catch (const std::exception& e) {
      doc.SetMachiningHook(nullptr);
      return Fail(options.Project + ": " + e.what());
    }
    doc.SetMachiningHook(nullptr);
    json["project"] = options.Project;
  }
  // The JSON report is printed only after the program, and the project if one was asked for, have
  // been written.
  std::puts(json.dump(2).c_str());
  return 0;
}

}  // namespace

// The options live in a shared_ptr held by the callbacks. Parsing only stores the action in
// `commands`, and RunCam runs when that action is called.
void AddCamCommand(CLI::App& app, TCommands& commands) {
  auto* command = app.add_subcommand(
      "cam", "Make one machining operation from all chains of a drawing, compute its toolpath and post it");
  auto o = std::make_shared<TCamOptions>();
  command->add_option("INPUT", o->Input, "Any drawing vorlan-cli info reads (trace an image first)")->required();
  command->add_option("OUT", o->Output, "The program file to write")->required();
  command
      ->add_option("--operation", o->Operation,
                   "contour, pocket, drill, engrave (a contour on the line of every chain, open or closed) or vcarve "
                   "(a V-bit along the middle of the closed chains' regions, as deep as their width asks); lasers: "
                   "laser-cut (the beam along every chain, or offset by half the --kerf), laser-fill (closed "
                   "chains filled by scan lines) or laser-image (the drawing's picture engraved line by line)")
      ->required();
  command->add_option("--side", o->Side,
                      "Contour compensation: part (default: outlines outside, holes inside, by nesting), outside, "
                      "inside or on");
  command->add_flag("--keep-down", o->KeepDown,
                    "Between cuts stay just above the top where the move crosses no cut, instead of rising to "
                    "the feed plane");
  command->add_option("--clearance", o->Clearance, "The height above --top of kept-down moves (default 1)");
  command->add_option("--tool-diameter", o->ToolDiameter, "The tool's diameter (required but for lasers)");
  command->add_option("--depth", o->Depth, "The absolute Z of the final depth, below --top");
  command->add_option("--tool-angle", o->ToolAngle, "The included angle of a V-bit in degrees (a conical tool)");
  command->add_option("--line-width", o->LineWidth,
                      "Engraving with a V-bit: the width of the line to cut, which gives the depth");
  command->add_option("--top", o->Top, "The Z of the top of the part (default 0)");
  command->add_option("--feed-plane", o->FeedPlane, "The Z of rapid moves (default top + 2)");
  command->add_option("--step", o->Step, "The depth of each pass (default: one pass); the peck of a peck cycle");
  command->add_option("--stepover", o->StepOver, "Pocket step-over in percent of the tool diameter (default 40)");
  command->add_option("--pocket", o->Pocket, "Pocket clearing: zigzag (default) or spiral");
  command->add_option("--angle", o->Angle,
                      "The angle of zig-zag pocket passes, or of a laser's scan lines, in degrees (default 0)");
  command->add_option("--cycle", o->Cycle,
                      "Drilling cycle: drill (default), peck, tap or bore (holes larger than the tool bored by a "
                      "helix, the others drilled)");
  command->add_option("--entry", o->Entry,
                      "How contours and pockets enter the material: plunge (default), ramp or helix (falling back "
                      "to a ramp, then a plunge, where there is no room)");
  command->add_option("--ramp-angle", o->RampAngle,
                      "The steepest descent of ramps, helices and bores in degrees, above 0 and below 90 "
                      "(default 3)");
  command->add_option("--helix-percent", o->HelixPercent,
                      "The entry helix's radius in percent of the tool diameter, above 0 (default 50)");
  command->add_option("--flat-diameter", o->FlatDiameter, "vcarve: the diameter of the V-bit's flat tip (default 0)");
  command->add_option("--clear-tool-diameter", o->ClearToolDiameter,
                      "vcarve: a flat end mill of this diameter clears the floor where the V reaches --depth "
                      "(default: the floor is left)");
  command->add_option("--prune-tolerance", o->PruneTolerance,
                      "vcarve: branches of the medial axis that cut less than this are dropped (default 0.02)");
  command->add_option("--pitch", o->Pitch, "The thread pitch of a tapping cycle");
  command->add_option("--feed", o->Feed, "Feed rate; for lasers the head's speed while burning (default 1000)");
  command->add_option("--power", o->Power,
                      "Lasers: the power in percent of the post-processor's full power "
                      "(0 to 100, default 100)");
  command->add_option("--min-power", o->MinPower,
                      "Lasers: the least power, not above --power (default 0); a greyscale picture's white");
  command->add_option("--passes", o->Passes, "Lasers: how many times every line is burnt (at least 1, default 1)");
  command->add_option("--interval", o->Interval,
                      "laser-fill and laser-image: the distance between scan lines, above 0 (default 0.1; a "
                      "picture: its own resolution)");
  command->add_option("--kerf", o->Kerf,
                      "laser-cut: the width the beam burns away; the cut runs half of it outside the parts and "
                      "inside the holes (default 0: on the line)");
  command->add_option("--dither", o->Dither,
                      "laser-image: greyscale (default; power between --min-power and --power), threshold, "
                      "floyd-steinberg, jarvis, stucki or ordered");
  command->add_option("--overscan", o->Overscan,
                      "laser-fill and laser-image: how far the head runs on past each line with the beam off "
                      "(default 0)");
  command->add_option("--focus-z", o->FocusZ, "Lasers: the Z of the focus, moved to once at the start (default: none)");
  command->add_flag("--air-assist", o->AirAssist, "Lasers: air assist on (the coolant word) while burning");
  command->add_option("--image", o->Image, "laser-image: the ID of the picture (default: the drawing's first)");
  command->add_option("--plunge", o->Plunge, "Plunge rate");
  command->add_option("--rpm", o->Rpm, "Spindle speed");
  command->add_option("--pst", o->Pst,
                      "The post-processor definition: a name or a .pst file; default: the configuration's Pst");
  command->add_option("--layer", o->Layer, "Only the chains of this layer");
  command->add_option("--project", o->Project, "Also save the drawing with the operation as this project (.fwp)");
  command->callback([&commands, o] { commands.Action = [o] { return RunCam(*o); }; });
}

}  // namespace vorlan::cli
