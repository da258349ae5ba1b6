// A contour with two tabs, posted with a shipped definition and played by the simulator: every cutting
// move below the tab top keeps the tool off the chain over the whole width of both tabs, and the tool
// does reach the final depth elsewhere.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "machining/OpManager.h"
#include "machining/TabPlacement.h"
#include "machining/Toolpaths.h"
#include "nc/LeggeGCode.h"
#include "nc/ScriveGCode.h"
#include "nc/Simulatore2D.h"

namespace vorlan {
namespace {

TEST(TabProgram, TheFinalPassesLeaveMaterialAtBothTabs) {
  TGestioneID ids;
  TOpManager ops(ids);
  auto op = std::make_unique<TOpManagerField>(OpKind::Contour);
  auto chain = std::make_unique<TCatena>();
  for (const TPointXY& p : {TPointXY{0, 0}, TPointXY{40, 0}, TPointXY{40, 30}, TPointXY{0, 30}, TPointXY{0, 0}})
    AddVertex(*chain, StraightVertex(p));
  chain->Closed = true;
  chain->ID = 1;
  op->Chains.Add(std::move(chain));
  TParametriOperazione& p = op->Params;
  p.CompSide = CompensationSide::Outside;
  p.ZRapid = 5;
  p.RoughCuts = 1;
  p.DepthIncrement = 1;
  p.Tool.ToolNumber = 1;
  p.Tool.Diameter = 4;
  p.Tool.FeedRate = 500;
  p.Tool.PlungeRate = 100;
  p.CompOffset = 2;
  p.DepthTotal = -4;
  p.PassCount = 3;
  p.PassDepth = 1;
  p.MakeTabs = true;
  p.Tabs.TabWidth = 3;
  TDatiTab bottom;
  bottom.PickPoint = {20, -1};
  TDatiTab right;
  right.PickPoint = {41, 15};
  ProjectTab(bottom, op->Chains);
  ProjectTab(right, op->Chains);
  p.Tabs.Tabs = {bottom, right};
  TToolpathTolerances settings;
  settings.TabHeight = 1;
  ComputeToolpath(*op, settings);
  ops.AddOperation(std::move(op));

  TScriveGCode writer;
  ASSERT_TRUE(writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "Fanuc_mm"), 0.0001));
  writer.SetOutputFile("tabs.nc");
  ASSERT_EQ(writer.PostList(ops), TPostResult::Written);

  TLeggeGCode reader;
  ASSERT_TRUE(reader.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "Fanuc_mm"), 0.0001));
  TSimulatore2D sim(reader);
  sim.SetProgram(&writer.Lines());
  std::vector<TSimMove> moves;
  TSimMoveListener recorder([&](const TSimMove& m) { moves.push_back(m); });
  sim.AddSink(recorder);
  sim.PlayToEnd();
  ASSERT_TRUE(sim.Reports.empty()) << sim.Reports.front().Text;

  const double tabTop = -4 + 1;
  const double radius = 2;
  bool reachedBottom = false;
  int samples = 0;
  for (const TSimMove& m : moves) {
    if (m.Kind != TSimMoveKind::Feed && m.Kind != TSimMoveKind::Arc) continue;
    if (std::min(m.FromZ, m.ToZ) < -4 + 1e-9) reachedBottom = true;
    if (std::max(m.FromZ, m.ToZ) >= tabTop - 1e-9) continue;
    // Along the straight sides the tool centre runs 2 off the chain: the foot of the tool on the chain
    // must stay half a tab width from each tab.
    for (int i = 0; i <= 50; ++i) {
      const double t = i / 50.0;
      TPointXY at{m.From.X + t * (m.To.X - m.From.X), m.From.Y + t * (m.To.Y - m.From.Y)};
      if (m.Kind == TSimMoveKind::Arc) continue;  // the corners are far from both tabs
      ++samples;
      if (std::abs(at.Y + radius) < 1e-6) {
        EXPECT_GE(std::abs(at.X - 20), 1.5 - 1e-6) << at.X << " " << at.Y;
      }
      if (std::abs(at.X - 40 - radius) < 1e-6) {
        EXPECT_GE(std::abs(at.Y - 15), 1.5 - 1e-6) << at.X << " " << at.Y;
      }
    }
  }
  EXPECT_TRUE(reachedBottom);
  EXPECT_GT(samples, 100);
}

}  // namespace
}  // namespace vorlan
