// Tabs: projection onto the nearest chain (and again onto changed chains), list lines, markers that are
// drawn but never saved, and passes lifted over the tabs.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "machining/OpManager.h"
#include "machining/TabPlacement.h"
#include "machining/Toolpaths.h"
#include "model/Container2D.h"
#include "model/Frame2D.h"
#include "model/JustifiedVectText2D.h"
#include "model/QZCmp2D.h"
#include "platform/AppConfig.h"
#include "platform/IniFile.h"

namespace vorlan {
namespace {

std::unique_ptr<TCatena> Square(double x, double y, double size, std::int32_t id) {
  auto chain = std::make_unique<TCatena>();
  for (const TPointXY& p :
       {TPointXY{x, y}, TPointXY{x + size, y}, TPointXY{x + size, y + size}, TPointXY{x, y + size}, TPointXY{x, y}})
    AddVertex(*chain, StraightVertex(p));
  chain->Closed = true;
  chain->ID = id;
  return chain;
}

TDatiTab Picked(double x, double y) {
  TDatiTab tab;
  tab.PickPoint = {x, y};
  return tab;
}

TEST(Tabs, ProjectOntoTheNearestChainAndAgainOntoChangedChains) {
  TListaCatene chains;
  chains.Add(Square(0, 0, 20, 4));
  chains.Add(Square(30, 0, 10, 5));
  TDatiTab tab = Picked(10, -1.5);
  ProjectTab(tab, chains);
  EXPECT_DOUBLE_EQ(tab.ChainPoint.X, 10);
  EXPECT_DOUBLE_EQ(tab.ChainPoint.Y, 0);
  EXPECT_DOUBLE_EQ(tab.Distance, 1.5);
  EXPECT_EQ(tab.ChainID, 4);
  EXPECT_EQ(tab.SegmentIndex, 1);

  TDatiTab other = Picked(41, 5);
  ProjectTab(other, chains);
  EXPECT_EQ(other.ChainID, 5);

  // The chains changed since: re-opening moves the tab to the nearest point of the new ones.
  TListaTab tabs;
  tabs.Tabs = {tab};
  TListaCatene moved;
  moved.Add(Square(0, 3, 20, 6));
  ReprojectTabs(tabs, moved);
  EXPECT_DOUBLE_EQ(tabs.Tabs[0].PickPoint.Y, 0);
  EXPECT_DOUBLE_EQ(tabs.Tabs[0].ChainPoint.X, 10);
  EXPECT_DOUBLE_EQ(tabs.Tabs[0].ChainPoint.Y, 3);
  EXPECT_EQ(tabs.Tabs[0].ChainID, 6);

  TAppConfig config("", TIniFile::Parse("[Default]\nUnit=1\n"));
  EXPECT_EQ(TabListLine(tabs.Tabs[0], config), "X10 Y3");
}

TEST(Tabs, MarkersAreAuxiliaryGroupsSizedByTheWidth) {
  TQZCmp2D doc;
  TListaCatene chains;
  chains.Add(Square(0, 0, 20, 4));
  TListaTab tabs;
  tabs.TabWidth = 1;
  tabs.Tabs = {Picked(10, -1), Picked(20.5, 10), Picked(100, 100)};
  DrawTabs(doc, tabs, chains, nullptr);
  ASSERT_EQ(doc.ObjectsCount(), 3);
  for (const TDatiTab& tab : tabs.Tabs) {
    auto* marker = dynamic_cast<TContainer2D*>(doc.GetObject(tab.Marker));
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->ToBeSaved);
  }

  // A width of 2 draws every circle with diameter 2.
  RemoveTabMarkers(doc, tabs);
  EXPECT_EQ(doc.ObjectsCount(), 0);
  tabs.TabWidth = 2;
  DrawTabs(doc, tabs, chains, nullptr);
  auto* marker = dynamic_cast<TContainer2D*>(doc.GetObject(tabs.Tabs[0].Marker));
  ASSERT_NE(marker, nullptr);
  bool circle = false;
  for (TGraphicObject* member : marker->Objects.GetIterator()) {
    if (auto* c = dynamic_cast<TCerchio2D*>(member)) {
      circle = true;
      EXPECT_DOUBLE_EQ(c->GetCircle().Radius, 1);
    }
  }
  EXPECT_TRUE(circle);

  DeleteTab(doc, tabs, 1);
  EXPECT_EQ(tabs.Count(), 2u);
  EXPECT_EQ(doc.ObjectsCount(), 2);
  DeleteAllTabs(doc, tabs);
  EXPECT_TRUE(tabs.Empty());
  EXPECT_EQ(doc.ObjectsCount(), 0);
}

TEST(Tabs, TheFinalPassesRiseToTheTabTopOverEachTab) {
  TListaCatene chains;
  chains.Add(Square(0, 0, 40, 1));
  TParametriOperazione params;
  params.Tool.Diameter = 6;
  params.CompSide = CompensationSide::Outside;
  params.CompOffset = 3;
  params.ZRapid = 5;
  params.DepthTotal = -3;
  params.DepthIncrement = 1;
  params.PassCount = 2;
  params.PassDepth = 1;
  params.RoughCuts = 1;
  params.MakeTabs = true;
  params.Tabs.TabWidth = 4;
  TDatiTab a = Picked(20, -1);
  TDatiTab b = Picked(20, 41);
  ProjectTab(a, chains);
  ProjectTab(b, chains);
  params.Tabs.Tabs = {a, b};

  TListaCurveNci plain;
  TParametriOperazione noTabs = params;
  noTabs.MakeTabs = false;
  ContourToolpath(chains, noTabs, plain);
  TListaCurveNci curves;
  TToolpathTolerances tolerances;
  tolerances.TabHeight = 1.5;
  ContourToolpath(chains, params, curves, tolerances);

  // Above the tab top (-1.5) the passes stay whole; the pass at -2 and the one at -3 become five pieces
  // each: low, over the first tab, low, over the second, low.
  std::size_t lifted = 0;
  for (const auto& curve : curves) {
    if (curve->Z == -1.5) {
      ++lifted;
      // Each lifted stretch is the tab width plus the tool's diameter long, across the tab.
      const TPointXY& from = curve->Vertices.front().Point;
      const TPointXY& to = curve->Vertices.back().Point;
      EXPECT_NEAR(std::hypot(to.X - from.X, to.Y - from.Y), 10, 1e-9);
      EXPECT_NEAR((from.X + to.X) / 2, 20, 1e-9);
    }
  }
  EXPECT_EQ(lifted, 4u);
  EXPECT_EQ(curves.Count(), plain.Count() + 2 * 4);
  // The pieces of a pass join end to end.
  for (std::size_t i = 1; i < curves.Count(); ++i) {
    if (curves[i].Z == -1 || curves[i - 1].Z == -1) continue;
    const TPointXY& end = curves[i - 1].Vertices.back().Point;
    const TPointXY& start = curves[i].Vertices.front().Point;
    if (curves[i].Z == -1.5 || curves[i - 1].Z == -1.5) {
      EXPECT_NEAR(std::hypot(end.X - start.X, end.Y - start.Y), 0, 1e-9);
    }
  }
}

}  // namespace
}  // namespace vorlan
