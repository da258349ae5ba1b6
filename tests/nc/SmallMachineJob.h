#pragma once
// The job every shipped definition is proven on: a contour with counter-clockwise and clockwise arcs in
// two depth passes, a pocket of rings and zig-zag lines, and a drilling of three holes with the cycle
// asked for, each with a tool of its own, so that the program changes tools twice.

#include <memory>

#include "machining/OpManager.h"

namespace vorlan::test {

// cycleCode NcCycle::SimpleDrilling, PeckDrilling or Tapping; 0 leaves the drilling out. power > 0 gives the tools
// spindle speeds up to that (a laser's power), otherwise router speeds.
inline void AddSmallMachineJob(TOpManager& ops, std::int32_t cycleCode, int power = 0) {
  auto tool = [power](TDatiUtensile& t, int number, const char* name, double diameter, int rpm, double feed,
                      double plunge) {
    t.ToolNumber = number;
    t.ToolName = name;
    t.Diameter = diameter;
    t.SpindleSpeed = power > 0 ? power * (10 - number) / 10 : rpm;
    t.FeedRate = feed;
    t.PlungeRate = plunge;
  };
  {
    auto op = std::make_unique<TOpManagerField>(OpKind::Contour);
    TParametriOperazione& p = op->Params;
    tool(p.Tool, 1, "Flat end mill 6", 6, 18000, 800, 300);
    p.ZRapid = 5;
    p.DepthTotal = -3;
    p.DepthIncrement = 1.5;
    for (double z : {-1.5, -3.0}) {
      // Around a 60 x 40 rectangle at 3 mm, counter-clockwise.
      auto pass = std::make_unique<TCurvaNci>();
      pass->Z = z;
      AddVertex(*pass, StraightVertex({0, -3}));
      AddVertex(*pass, StraightVertex({60, -3}));
      AddVertex(*pass, ArcVertex(VertexKind::ArcCCW, {63, 0}, {60, 0}));
      AddVertex(*pass, StraightVertex({63, 40}));
      AddVertex(*pass, ArcVertex(VertexKind::ArcCCW, {60, 43}, {60, 40}));
      AddVertex(*pass, StraightVertex({0, 43}));
      AddVertex(*pass, ArcVertex(VertexKind::ArcCCW, {-3, 40}, {0, 40}));
      AddVertex(*pass, StraightVertex({-3, 0}));
      AddVertex(*pass, ArcVertex(VertexKind::ArcCCW, {0, -3}, {0, 0}));
      pass->Closed = true;
      op->NcCurves.Add(std::move(pass));
    }
    // A hole of radius 6 about (80, 20) cut clockwise, with an arc of a quarter and one of three quarters.
    auto hole = std::make_unique<TCurvaNci>();
    hole->Z = -3;
    AddVertex(*hole, StraightVertex({86, 20}));
    AddVertex(*hole, ArcVertex(VertexKind::ArcCW, {80, 14}, {80, 20}));
    AddVertex(*hole, ArcVertex(VertexKind::ArcCW, {86, 20}, {80, 20}));
    hole->Closed = true;
    op->NcCurves.Add(std::move(hole));
    ops.AddOperation(std::move(op));
  }
  {
    auto op = std::make_unique<TOpManagerField>(OpKind::Pocket);
    TParametriOperazione& p = op->Params;
    tool(p.Tool, 2, "Flat end mill 4", 4, 12000, 600, 200);
    p.ZRapid = 5;
    p.DepthTotal = -2;
    for (double r : {1.6, 4.8}) {
      auto ring = std::make_unique<TCurvaNci>();
      ring->Z = -2;
      AddVertex(*ring, StraightVertex({30 + r, 20}));
      AddVertex(*ring, ArcVertex(VertexKind::ArcCCW, {30 - r, 20}, {30, 20}));
      AddVertex(*ring, ArcVertex(VertexKind::ArcCCW, {30 + r, 20}, {30, 20}));
      ring->Closed = true;
      op->NcCurves.Add(std::move(ring));
    }
    auto lines = std::make_unique<TCurvaNci>();
    lines->Z = -2;
    for (TPointXY p2 :
         {TPointXY{10, 5}, TPointXY{50, 5}, TPointXY{50, 6.6}, TPointXY{10, 6.6}, TPointXY{10, 8.2}, TPointXY{50, 8.2}})
      AddVertex(*lines, StraightVertex(p2));
    op->NcCurves.Add(std::move(lines));
    ops.AddOperation(std::move(op));
  }
  if (cycleCode != 0) {
    auto op = std::make_unique<TOpManagerField>(OpKind::Drill);
    TParametriOperazione& p = op->Params;
    tool(p.Tool, 3, "Drill 3", 3, 3000, 100, 120);
    p.Tool.ToolType = ToolType::Drill;
    p.ZRapid = 5;
    p.TopStock = 0;
    p.DepthTotal = -6;
    p.DepthIncrement = 2.5;
    p.StockXY = 1.25;  // the pitch of a tap
    p.DrillCycle = cycleCode - NcCycle::SimpleDrilling;
    auto holes = std::make_unique<TCurvaNci>();
    for (TPointXY h : {TPointXY{10, 50}, TPointXY{30, 50}, TPointXY{50, 55}}) AddVertex(*holes, StraightVertex(h));
    holes->Z = -6;
    holes->CycleCode = cycleCode;
    op->NcCurves.Add(std::move(holes));
    ops.AddOperation(std::move(op));
  }
}

// A contour and a pocket entry that move in Z along the path: a square whose first side ramps from the
// top (0) to -1, then a helical entry of radius 3 about (40, 10) turning counter-clockwise down to -1.5
// with a full turn at the bottom and a step back to the centre, and a clockwise one of radius 4 about
// (60, 10) in quarter turns down to -2. Tool 1, feed plane 5.
inline void AddRampedJob(TOpManager& ops, int power = 0) {
  auto op = std::make_unique<TOpManagerField>(OpKind::Pocket);
  TParametriOperazione& p = op->Params;
  p.Tool.ToolNumber = 1;
  p.Tool.ToolName = "Flat end mill 6";
  p.Tool.Diameter = 6;
  p.Tool.SpindleSpeed = power > 0 ? power / 2 : 18000;
  p.Tool.FeedRate = 800;
  p.Tool.PlungeRate = 300;
  p.ZRapid = 5;
  p.TopStock = 0;
  p.DepthTotal = -2;
  auto square = std::make_unique<TCurvaNci>();
  for (TPointXY v : {TPointXY{0, 0}, TPointXY{20, 0}, TPointXY{20, 20}, TPointXY{0, 20}, TPointXY{0, 0}})
    AddVertex(*square, StraightVertex(v));
  square->Z = -1;
  square->VertexZ = {0, -1, -1, -1, -1};
  square->Closed = true;
  op->NcCurves.Add(std::move(square));
  auto ccw = std::make_unique<TCurvaNci>();
  AddVertex(*ccw, StraightVertex({43, 10}));
  for (TPointXY v : {TPointXY{37, 10}, TPointXY{43, 10}, TPointXY{37, 10}, TPointXY{43, 10}})
    AddVertex(*ccw, ArcVertex(VertexKind::ArcCCW, v, {40, 10}));
  AddVertex(*ccw, StraightVertex({40, 10}));
  ccw->Z = -1.5;
  ccw->VertexZ = {0, -0.75, -1.5, -1.5, -1.5, -1.5};
  op->NcCurves.Add(std::move(ccw));
  auto cw = std::make_unique<TCurvaNci>();
  AddVertex(*cw, StraightVertex({64, 10}));
  for (TPointXY v : {TPointXY{60, 6}, TPointXY{56, 10}, TPointXY{60, 14}, TPointXY{64, 10}})
    AddVertex(*cw, ArcVertex(VertexKind::ArcCW, v, {60, 10}));
  cw->Z = -2;
  cw->VertexZ = {-0.2, -0.65, -1.1, -1.55, -2};
  op->NcCurves.Add(std::move(cw));
  ops.AddOperation(std::move(op));
}

}  // namespace vorlan::test
