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

}  // namespace vorlan::test
