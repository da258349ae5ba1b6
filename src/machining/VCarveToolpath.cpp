// The V-carve generator: a V-bit follows the medial axis of each region at the depth where its flanks
// just touch both walls. Where the region is wider than the V reaches at its deepest, the V runs along
// the walls at that depth instead, and the floor between is cleared by a pocket of a second, flat tool
// (or left).
#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "geometry/CutOrder.h"
#include "geometry/MedialAxis.h"
#include "geometry/Vector2D.h"
#include "geometry/VoronoiDiagram.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "platform/Tolerances.h"

namespace vorlan {

namespace {

// A run of the axis the V follows, with the depth below the top at each point.
struct TVPiece {
  std::vector<TPointXY> Points;
  std::vector<double> Depth;
};

// The parts of an axis run where the V cuts and stays above its deepest: the radius between the flat's
// half and maxRadius. Where the run leaves that band it is cut at the crossing.
void SplitRun(const TAxisPath& run, const TVCarveShape& shape, std::vector<TVPiece>& pieces) {
  const double lo = shape.FlatRadius;
  const double hi = shape.MaxRadius;
  auto inBand = [&](double r) { return r >= lo - 1e-12 && r <= hi + 1e-12; };
  TVPiece piece;
  auto add = [&](const TPointXY& p, double r) {
    piece.Points.push_back(p);
    piece.Depth.push_back(shape.DepthAt(r));
  };
  auto flush = [&]() {
    if (piece.Points.size() >= 2) {
      // A piece at the top all along cuts nothing.
      if (*std::max_element(piece.Depth.begin(), piece.Depth.end()) > 1e-9) pieces.push_back(std::move(piece));
    }
    piece = TVPiece();
  };
  const std::size_t n = run.Points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double r = run.Radius[i];
    if (i > 0) {
      // Entering or leaving the band between two points: the crossing, by the radius along the segment.
      const double r0 = run.Radius[i - 1];
      // Rising, the band's lower edge comes first; falling, its upper one.
      const double edges[2] = {r > r0 ? lo : hi, r > r0 ? hi : lo};
      for (double edge : edges) {
        if ((r0 - edge) * (r - edge) < 0) {
          const double t = (edge - r0) / (r - r0);
          const TPointXY p = AddXY(run.Points[i - 1], ScaleXY(SubXY(run.Points[i], run.Points[i - 1]), t));
          // Whether the segment runs inside the band just before this crossing.
          const bool wasInside = piece.Points.size() > 0;
          if (wasInside) {
            add(p, edge);
            flush();
          } else {
            add(p, edge);
          }
        }
      }
    }
    if (inBand(r))
      add(run.Points[i], r);
    else
      flush();
  }
  flush();
}

// Straight stretches of the axis come as many short pieces; points whose position and depth lie within
// tolerance of the line between their neighbours are dropped (Douglas-Peucker in three dimensions).
void ThinPiece(TVPiece& piece, double tolerance) {
  const std::size_t n = piece.Points.size();
  if (n < 3) return;
  std::vector<bool> keep(n, false);
  keep.front() = keep.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, n - 1}};
  while (!stack.empty()) {
    const auto [a, b] = stack.back();
    stack.pop_back();
    if (b <= a + 1) continue;
    const TPointXY pa = piece.Points[a], pb = piece.Points[b];
    const double za = piece.Depth[a], zb = piece.Depth[b];
    const double dx = pb.X - pa.X, dy = pb.Y - pa.Y, dz = zb - za;
    const double len2 = dx * dx + dy * dy + dz * dz;
    double worst = -1;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i) {
      const double px = piece.Points[i].X - pa.X, py = piece.Points[i].Y - pa.Y, pz = piece.Depth[i] - za;
      double t = len2 > 0 ? (px * dx + py * dy + pz * dz) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double ex = px - t * dx, ey = py - t * dy, ez = pz - t * dz;
      const double d = ex * ex + ey * ey + ez * ez;
      if (d > worst) {
        worst = d;
        at = i;
      }
    }
    if (worst > tolerance * tolerance) {
      keep[at] = true;
      stack.push_back({a, at});
      stack.push_back({at, b});
    }
  }
  TVPiece thin;
  for (std::size_t i = 0; i < n; ++i) {
    if (!keep[i]) continue;
    thin.Points.push_back(piece.Points[i]);
    thin.Depth.push_back(piece.Depth[i]);
  }
  piece = std::move(thin);
}

// The floor's pocket: the clear tool inside the rings the V runs along at its deepest.
void FloorPocket(const TPolygonSetXY& rings, const TParametriOperazione& params, const TVCarveSettings& settings,
                 double floorZ, TListaCurveNci& curves, const TToolpathTolerances& tolerances, TEntryNotes* notes) {
  TListaCatene floor;
  for (const TPolygonXY& ring : rings) {
    auto chain = std::make_unique<TCatena>();
    for (const TPointXY& p : ring) AddVertex(*chain, StraightVertex(p));
    if (!ring.empty()) AddVertex(*chain, StraightVertex(ring.front()));
    chain->Closed = true;
    floor.Add(std::move(chain));
  }
  TParametriOperazione p = params;
  p.Tool = settings.ClearTool;
  p.CompSide = CompensationSide::Inside;
  p.CompOffset = settings.ClearTool.Diameter / 2;
  p.StockXY = 0;
  p.RoughCuts = 1;
  p.FinishCuts = 0;
  p.Method = MethodZigZag;
  if (!(p.StepOverPercent > 0 && p.StepOverPercent <= 100)) p.StepOverPercent = 40;
  p.PocketType = ShownChoice(p.PocketType, ParamChoices::PocketTypes);
  p.MakeTabs = false;
  p.DepthTotal = floorZ;
  const double step = settings.ClearTool.PassZ;
  const double depth = params.TopStock - floorZ;
  if (step > 0 && step < depth) {
    p.PassDepth = step;
    p.PassCount = static_cast<std::int32_t>(std::min(100000.0, std::floor(depth / step)));
  } else {
    p.PassDepth = depth;
    p.PassCount = 1;
  }
  const std::size_t first = curves.Count();
  PocketToolpath(floor, p, curves, tolerances, notes);
  for (std::size_t i = first; i < curves.Count(); ++i) curves[i].Aux |= NcCurveAux::ClearTool;
}

}  // namespace

double TVCarveShape::DepthAt(double radius) const {
  return std::clamp((radius - FlatRadius) / TanHalf, 0.0, MaxDepth);
}

std::string VCarveParamsProblem(const TParametriOperazione& params, const TVCarveSettings& settings) {
  const TDatiUtensile& tool = params.Tool;
  if (tool.ToolType != ToolType::Conical)
    return "A V-carve needs a conical tool (a V-bit); the operation's tool is not conical.";
  if (!(tool.Angle > 0 && tool.Angle < 180))
    return fmt::format("The V-bit's angle must lie above 0 and below 180 degrees, not {}.", tool.Angle);
  if (!(tool.Diameter > 0 && std::isfinite(tool.Diameter)))
    return fmt::format("The V-bit's diameter must be above 0, not {}.", tool.Diameter);
  if (!(tool.FlatDiameter >= 0 && tool.FlatDiameter < tool.Diameter))
    return fmt::format("The V-bit's flat diameter ({}) must lie below its diameter ({}).", tool.FlatDiameter,
                       tool.Diameter);
  if (!(params.DepthTotal < params.TopStock))
    return fmt::format("The V-carve's deepest Z ({}) must lie below the top ({}).", params.DepthTotal, params.TopStock);
  if (!(params.ZRapid > params.TopStock))
    return fmt::format("The feed plane ({}) must lie above the top ({}).", params.ZRapid, params.TopStock);
  if (settings.HasClearTool) {
    const TDatiUtensile& clear = settings.ClearTool;
    if (clear.ToolType != ToolType::Flat || !(clear.Diameter > 0 && std::isfinite(clear.Diameter)))
      return "The tool that clears the floor must be a flat end mill with a diameter above 0.";
    // The program changes tools between them: the same number would cut the floor with the V-bit.
    if (clear.ToolNumber == tool.ToolNumber)
      return fmt::format("The end mill that clears the floor needs a tool number of its own (the V-bit is T{}).",
                         tool.ToolNumber);
  }
  return {};
}

TVCarveShape VCarveShapeOf(const TParametriOperazione& params) {
  TVCarveShape shape;
  const TDatiUtensile& tool = params.Tool;
  shape.TanHalf = std::tan(DegToRad(tool.Angle / 2));
  shape.FlatRadius = std::max(0.0, tool.FlatDiameter / 2);
  // The V reaches no deeper than where its flanks leave the tool's widest diameter.
  const double toolDepth = (tool.Diameter / 2 - shape.FlatRadius) / shape.TanHalf;
  shape.MaxDepth = std::max(0.0, std::min(params.TopStock - params.DepthTotal, toolDepth));
  shape.MaxRadius = shape.MaxDepth * shape.TanHalf + shape.FlatRadius;
  return shape;
}

TPolygonSetXY VCarveRegion(const TListaCatene& chains, const TToolpathTolerances& tolerances,
                           std::vector<std::string>* warnings) {
  // The region between an outline and its holes, islands in the holes again, as the axis wants it.
  return ClosedChainsRegion(chains, tolerances, warnings, "a V-carve carves the inside of closed chains");
}

void VCarveToolpath(const TListaCatene& chains, const TParametriOperazione& params, const TVCarveSettings& settings,
                    TListaCurveNci& curves, const TToolpathTolerances& tolerances, TEntryNotes* notes,
                    std::vector<std::string>* warnings) {
  if (const std::string problem = VCarveParamsProblem(params, settings); !problem.empty()) throw EVCarveParams(problem);
  const TVCarveShape shape = VCarveShapeOf(params);
  const TPolygonSetXY region = VCarveRegion(chains, tolerances, warnings);
  if (region.empty()) return;
  TMedialAxisOptions axisOptions;
  axisOptions.Tolerance = std::min(tolerances.Chord, ChainTol());
  axisOptions.PruneTolerance = PruneToleranceOf(settings);
  std::vector<TAxisPath> axis;
  try {
    axis = MedialAxis(region, axisOptions);
  } catch (const EVoronoiInput& e) {
    throw EVCarveParams(e.what());
  }

  std::vector<TVPiece> pieces;
  bool wider = false;
  CheckProgress(tolerances.Progress);
  for (const TAxisPath& run : axis) {
    SplitRun(run, shape, pieces);
    for (double r : run.Radius) wider = wider || r > shape.MaxRadius + 1e-9;
  }
  for (TVPiece& piece : pieces) ThinPiece(piece, std::min(tolerances.Fit, ChainTol()));

  // The walls at the deepest: the region shrunk by the V's radius there.
  TPolygonSetXY walls;
  if (wider) walls = OffsetPolygons(region, -shape.MaxRadius, TJoinKind::Round, tolerances.Chord);
  const double top = params.TopStock;
  const double floorZ = top - shape.MaxDepth;

  TListaCurveNci computed;
  TPointXY tool = MakeXY(0, 0);
  if (settings.HasClearTool && !walls.empty()) {
    FloorPocket(walls, params, settings, floorZ, computed, tolerances, notes);
    if (const TCurvaNci* last = computed.Last(); last && last->Count() > 0) tool = last->Vertices.back().Point;
  }

  // Pieces and walls in the order that keeps the moves between them short.
  std::vector<TCutItem> items;
  for (const TVPiece& piece : pieces) {
    TCutItem item;
    item.Start = piece.Points.front();
    item.End = piece.Points.back();
    item.Reversible = true;
    items.push_back(std::move(item));
  }
  for (const TPolygonXY& ring : walls) {
    TCutItem item;
    item.Start = item.End = ring.front();
    item.Ring = ring;
    items.push_back(std::move(item));
  }
  for (const TCutStep& step : OrderCuts(items, tool)) {
    auto curve = std::make_unique<TCurvaNci>();
    const std::size_t item = static_cast<std::size_t>(step.Item);
    if (item < pieces.size()) {
      const TVPiece& piece = pieces[item];
      const std::size_t n = piece.Points.size();
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = step.Reversed ? n - 1 - k : k;
        AddVertex(*curve, StraightVertex(piece.Points[i]));
        curve->VertexZ.push_back(top - piece.Depth[i]);
      }
      curve->Z = *std::min_element(curve->VertexZ.begin(), curve->VertexZ.end());
    } else {
      TPolygonXY ring = walls[item - pieces.size()];
      StartRingNear(ring, step.Entry);
      for (const TPointXY& p : ring) AddVertex(*curve, StraightVertex(p));
      AddVertex(*curve, StraightVertex(ring.front()));
      curve->Z = floorZ;
    }
    computed.Add(std::move(curve));
  }
  for (auto& curve : computed) curves.Add(std::move(curve));
}

}  // namespace vorlan
