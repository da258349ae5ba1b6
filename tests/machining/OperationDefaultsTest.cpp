// What a new operation starts with: the tool that suits its kind and the side that suits its chains.

#include <gtest/gtest.h>

#include <memory>

#include "machining/OpManager.h"
#include "machining/OperationDefaults.h"
#include "machining/Toolpaths.h"

namespace vorlan {
namespace {

TDatiUtensile Tool(std::int32_t number, std::int32_t type, double passZ) {
  TDatiUtensile tool;
  tool.ToolNumber = number;
  tool.ToolType = type;
  tool.PassZ = passZ;
  return tool;
}

TEST(ToolForNewOperation, APocketIsNotClearedWithADrill) {
  const TDatiUtensile drill = Tool(1, ToolType::Drill, 12);
  const TDatiUtensile mill = Tool(3, ToolType::Flat, 1.5);
  const TDatiUtensile ball = Tool(4, ToolType::Ball, 0.5);
  const TToolList library{drill, Tool(2, ToolType::Drill, 6), mill, ball};
  struct Case {
    std::uint8_t Kind;
    const TDatiUtensile& Page;
    TToolList Library;
    std::int32_t Expected;
  } cases[] = {
      {OpKind::Pocket, drill, library, 3},   // the first tool that is no drill
      {OpKind::Pocket, ball, library, 4},    // a milling tool on the page stays
      {OpKind::Drill, drill, library, 1},    // drilling keeps the drill
      {OpKind::Contour, drill, library, 1},  // only the pocket is changed
      {OpKind::Pocket, drill, {drill}, 1},   // nothing better to take
      {OpKind::Pocket, drill, TToolList{}, 1},
  };
  for (const Case& c : cases) {
    const TDatiUtensile& chosen = ToolForNewOperation(c.Kind, c.Page, c.Library);
    EXPECT_EQ(chosen.ToolNumber, c.Expected) << int(c.Kind) << " " << c.Library.size();
  }

  // The pocket takes the mill's own depth per pass, not the drill's.
  TParametriOperazione params;
  NewOperationParams(params, OpKind::Pocket, ToolForNewOperation(OpKind::Pocket, drill, library));
  EXPECT_EQ(params.Tool.ToolType, ToolType::Flat);
  EXPECT_EQ(params.PassDepth, 1.5);
  EXPECT_EQ(params.DepthIncrement, 1.5);
}

std::unique_ptr<TCatena> Chain(bool closed) {
  auto chain = std::make_unique<TCatena>();
  for (const TPointXY& p : {TPointXY{0, 0}, TPointXY{10, 0}, TPointXY{10, 10}}) AddVertex(*chain, StraightVertex(p));
  if (closed) AddVertex(*chain, StraightVertex(TPointXY{0, 0}));
  chain->Closed = closed;
  return chain;
}

TEST(SideForChains, AContourOnOpenChainsStartsOnTheLine) {
  struct Case {
    std::uint8_t Kind;
    std::vector<bool> Closed;
    std::int32_t Expected;
  } cases[] = {
      {OpKind::Contour, {false, false}, CompensationSide::None},
      {OpKind::Contour, {false, true}, CompensationSide::Outside},  // a closed outline keeps its side
      {OpKind::Contour, {true}, CompensationSide::Outside},
      {OpKind::Contour, {}, CompensationSide::Outside},
      {OpKind::Pocket, {false}, CompensationSide::Inside},
  };
  for (const Case& c : cases) {
    TListaCatene chains;
    for (bool closed : c.Closed) chains.Add(Chain(closed));
    TParametriOperazione params;
    NewOperationParams(params, c.Kind, TDatiUtensile{});
    SideForChains(params, c.Kind, chains);
    EXPECT_EQ(params.CompSide, c.Expected) << int(c.Kind) << " " << c.Closed.size();
  }
}

}  // namespace
}  // namespace vorlan
