/*
 * Builds the sample project. The drawing holds a polygon, a circle and three points, and three
 * operations machine the same shapes with fixed tools and parameters. Each operation is filled in
 * the same order: parameters, then the source chain, then NC curves written out here rather than
 * computed, then the operation is handed to ops. The helpers in the anonymous namespace build
 * chains and curves from straight and counter-clockwise arc vertices.
 */
#include "support/SampleProject.h"

#include "model/Entities.h"

namespace vorlan::test {

namespace {

// The first corner is repeated at the end, so the chain has five vertices and also has Closed set.
std::unique_ptr<TCatena> Rectangle(double x0, double y0, double x1, double y1, std::int32_t id) {
  auto chain = std::make_unique<TCatena>();
  for (TPointXY p : {TPointXY{x0, y0}, TPointXY{x1, y0}, TPointXY{x1, y1}, TPointXY{x0, y1}, TPointXY{x0, y0}})
    AddVertex(*chain, StraightVertex(p));
  chain->Closed = true;
  chain->ID = id;
  chain->Layer = 0;
  return chain;
}

// A closed path around the rectangle at distance r, with arcs about its corners.
void AddRoundedRectangle(TACurva& path, double x0, double y0, double x1, double y1, double r) {
  // The path starts below the lower-left corner. Each arc vertex gives its end point and then its
  // centre, a corner of the rectangle, so with r = 3 the first arc, about (60, 0), ends at (63,
  // 0).
  AddVertex(path, StraightVertex({x0, y0 - r}));
  AddVertex(path, StraightVertex({x1, y0 - r}));
  AddVertex(path, ArcVertex(VertexKind::ArcCCW, {x1 + r, y0}, {x1, y0}));
  AddVertex(path, StraightVertex({x1 + r, y1}));
  AddVertex(path, ArcVertex(VertexKind::ArcCCW, {x1, y1 + r}, {x1, y1}));
  AddVertex(path, StraightVertex({x0, y1 + r}));
  AddVertex(path, ArcVertex(VertexKind::ArcCCW, {x0 - r, y1}, {x0, y1}));
  AddVertex(path, StraightVertex({x0 - r, y0}));
  // The last arc ends at the start point (x0, y0 - r), which closes the path without a final
  // straight vertex.
  AddVertex(path, ArcVertex(VertexKind::ArcCCW, {x0, y0 - r}, {x0, y0}));
  path.Closed = true;
}

// The circle is built as two half arcs about the centre: for r 1.6 about (30, 20) it runs from
// (31.6, 20) to (28.4, 20) and back.
std::unique_ptr<TCurvaNci> Circle(TPointXY centre, double r, double z) {
  auto curve = std::make_unique<TCurvaNci>();
  AddVertex(*curve, StraightVertex({centre.X + r, centre.Y}));
  AddVertex(*curve, ArcVertex(VertexKind::ArcCCW, {centre.X - r, centre.Y}, centre));
  AddVertex(*curve, ArcVertex(VertexKind::ArcCCW, {centre.X + r, centre.Y}, centre));
  curve->Closed = true;
  curve->Z = z;
  return curve;
}

}  // namespace

void FillSampleProjectDrawing(TQZCmp2D& doc) {
  // The polygon, the circle of radius 10 about (30, 20) and the three points at y 50 are the same
  // shapes as the contour, pocket and drilling chains below.
  doc.AddObject(-1, std::make_unique<TPolygon2D>(0, std::vector{MakePoint2D(0, 0), MakePoint2D(60, 0),
                                                                MakePoint2D(60, 40), MakePoint2D(0, 40)}));
  doc.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(30, 20), MakePoint2D(40, 20)));
  for (double x : {10.0, 30.0, 50.0}) doc.AddObject(-1, std::make_unique<TPunto2D>(0, MakePoint2D(x, 50)));
}

void AddSampleOperations(TOpManager& ops) {
  {
    auto op = std::make_unique<TOpManagerField>(OpKind::Contour);
    TParametriOperazione& p = op->Params;
    p.Tool.ToolNumber = 1;
    p.Tool.ToolName = "Flat end mill 6";
    p.Tool.Diameter = 6;
    p.Tool.SpindleSpeed = 18000;
    p.Tool.FeedRate = 800;
    p.Tool.PlungeRate = 300;
    p.CompSide = CompensationSide::Outside;
    // The offset is half the diameter of 6, which is the distance r = 3 used for the rounded
    // passes below.
    p.CompOffset = 3;
    p.LeadInType = 1;
    p.LeadInSize = 2;
    p.LeadOutType = 2;
    p.LeadOutSize = 2.5;
    p.LeadInOutMid = true;
    p.ZRapid = 5;
    p.TopStock = 0;
    p.DepthTotal = -3;
    // Two passes of 1.5 reach the total depth of -3, matching the NC curves at Z -1.5 and -3.
    p.DepthIncrement = 1.5;
    p.PassCount = 2;
    p.PassDepth = 1.5;
    p.RoughCuts = 1;
    p.MakeTabs = true;
    p.Tabs.TabWidth = 4;
    p.Tabs.Tabs.push_back({{30, -1}, {30, 0}, 1, 1, 1, -1});
    p.Tabs.Tabs.push_back({{61, 20}, {60, 20}, 1, 1, 2, -1});
    // The source chains get IDs 1, 2 and 3, one per operation.
    op->Chains.Add(Rectangle(0, 0, 60, 40, 1));
    for (double z : {-1.5, -3.0}) {
      auto pass = std::make_unique<TCurvaNci>();
      AddRoundedRectangle(*pass, 0, 0, 60, 40, 3);
      pass->Z = z;
      op->NcCurves.Add(std::move(pass));
    }
    ops.AddOperation(std::move(op));
  }
  {
    auto op = std::make_unique<TOpManagerField>(OpKind::Pocket);
    TParametriOperazione& p = op->Params;
    p.Tool.ToolNumber = 2;
    p.Tool.ToolName = "Flat end mill 4";
    p.Tool.Diameter = 4;
    p.CompSide = CompensationSide::Inside;
    // Half the diameter of 4, inside the circle of radius 10 from (40, 20) about (30, 20).
    p.CompOffset = 2;
    p.ZRapid = 5;
    p.DepthTotal = -2;
    p.DepthIncrement = 2;
    p.PassDepth = 2;
    p.FinishCuts = 1;
    p.FinishSize = 0.2;
    p.Method = MethodZigZag;
    p.StepOverPercent = 40;
    p.PocketType = 1;
    p.SpiralInOut = true;
    auto circle = std::make_unique<TCatena>();
    AddVertex(*circle, StraightVertex({40, 20}));
    AddVertex(*circle, ArcVertex(VertexKind::ArcCCW, {20, 20}, {30, 20}));
    AddVertex(*circle, ArcVertex(VertexKind::ArcCCW, {40, 20}, {30, 20}));
    circle->Closed = true;
    circle->ID = 2;
    circle->Layer = 0;
    op->Chains.Add(std::move(circle));
    // The outermost ring, 8, is the circle's radius of 10 less the offset of 2; 1.6 is 40 percent
    // of the diameter of 4.
    for (double r : {1.6, 4.8, 8.0}) op->NcCurves.Add(Circle({30, 20}, r, -2));
    ops.AddOperation(std::move(op));
  }
  {
    auto op = std::make_unique<TOpManagerField>(OpKind::Drill);
    TParametriOperazione& p = op->Params;
    p.Tool.ToolNumber = 3;
    p.Tool.ToolName = "Drill 3";
    p.Tool.ToolType = ToolType::Drill;
    p.Tool.Diameter = 3;
    p.ZRapid = 5;
    p.DepthTotal = -4;
    p.DepthIncrement = 1;
    p.DrillCycle = 1;
    auto points = std::make_unique<TCatena>();
    auto holes = std::make_unique<TCurvaNci>();
    // The same three hole centres go into both the source chain and the single NC curve; the chain
    // is left open.
    for (double x : {10.0, 30.0, 50.0}) {
      AddVertex(*points, StraightVertex({x, 50}));
      AddVertex(*holes, StraightVertex({x, 50}));
    }
    points->ID = 3;
    op->Chains.Add(std::move(points));
    holes->Z = -4;
    holes->CycleCode = NcCycle::PeckDrilling;
    op->NcCurves.Add(std::move(holes));
    ops.AddOperation(std::move(op));
  }
}

}  // namespace vorlan::test
