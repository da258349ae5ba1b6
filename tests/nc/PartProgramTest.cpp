// A plate with holes made the way vorlan-cli cam makes it (every chain, sides by nesting) and posted for
// LinuxCNC: its own interpreter must read the program cleanly, cutting the three holes inside at the
// tool radius and all of them before the outline; with keep-down the moves between holes stay just above
// the top.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "Rs274Run.h"
#include "files/DXF2DImport.h"
#include "geometry/Chains.h"
#include "geometry/Vector2D.h"
#include "machining/OpManager.h"
#include "machining/Toolpaths.h"
#include "model/QZCmp2D.h"
#include "nc/ScriveGCode.h"
#include "platform/Folders.h"

namespace vorlan {
namespace {

// Distance from p to the border of the rectangle.
double ToRectBorder(const TPointXY& p, double x0, double y0, double x1, double y1) {
  const double dx = std::max({x0 - p.X, 0.0, p.X - x1});
  const double dy = std::max({y0 - p.Y, 0.0, p.Y - y1});
  if (dx > 0 || dy > 0) return std::hypot(dx, dy);
  return std::min({p.X - x0, x1 - p.X, p.Y - y0, y1 - p.Y});
}

struct TPlateProgram {
  std::vector<std::string> Lines;
  std::string Text;
};

// The plate of tests/data/machining/plate-holes.dxf (100 x 60, round holes of radius 8 about (20, 30) and
// (80, 30), a 20 x 20 window about (50, 30)) contoured with a 6 mm tool to -3 in two passes.
TPlateProgram PostPlate(bool keepDown) {
  TQZCmp2D doc;
  ReadDxfDrawing(std::string(VORLAN_TEST_DATA_DIR) + "/machining/plate-holes.dxf", doc);
  TChainSet chains;
  AllChains(chains, doc);
  TOpManagerField op(OpKind::Contour);
  TParametriOperazione& p = op.Params;
  p.Tool.ToolNumber = 1;
  p.Tool.Diameter = 6;
  p.Tool.FeedRate = 800;
  p.Tool.PlungeRate = 300;
  p.Tool.SpindleSpeed = 18000;
  p.CompSide = CompensationSide::Outside;
  SetReservedFlag(p, PartSideBit, true);
  SetReservedFlag(p, KeepDownBit, keepDown);
  p.CompOffset = 3;
  p.RoughCuts = 1;
  p.TopStock = 0;
  p.DepthTotal = -3;
  p.PassCount = 2;
  p.PassDepth = 1.5;
  p.ZRapid = 5;
  CopyChains(op.Chains, chains.WorkingChains);
  ComputeToolpath(op);
  TScriveGCode writer;
  EXPECT_TRUE(writer.LoadPostFile(PostFileName(VORLAN_PROGRAM_DIR, "LinuxCNC_mm"), 0.0001));
  writer.SetOutputFile("plate.ngc");
  EXPECT_EQ(writer.PostOne(op), TPostResult::Written);
  return {writer.Lines(), writer.ProgramText()};
}

TEST(PartProgram, APlateReadsCleanInLinuxCncWithItsHolesCutInsideBeforeTheOutline) {
  if (!std::filesystem::exists(test::Rs274)) GTEST_SKIP() << "LinuxCNC's rs274 is not installed";
  for (const bool keepDown : {false, true}) {
    SCOPED_TRACE(keepDown ? "keep down" : "feed plane");
    const TPlateProgram program = PostPlate(keepDown);
    const test::TInterpreted run = test::Interpret(program.Lines, program.Text, false);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    ASSERT_EQ(run.Errors, "");
    enum { Hole1, Hole2, Window, Outline };
    int lastHole = -1, firstOutline = 1 << 30, cutsAtDepth[4] = {0, 0, 0, 0}, lowTraverses = 0;
    int index = 0;
    double x = 0, y = 0, z = 0;
    for (const auto& [line, pieces] : run.Pieces) {
      for (const test::TPiece& piece : pieces) {
        const bool plunge = std::hypot(piece.X - x, piece.Y - y) < 1e-9;
        if (piece.Kind == 'r' && !plunge && piece.Z < 5 - 1e-9) {
          // Only kept-down moves travel below the feed plane, and then one above the top.
          EXPECT_TRUE(keepDown) << "line " << line;
          EXPECT_NEAR(piece.Z, 1, 1e-9) << "line " << line;
          ++lowTraverses;
        }
        if (piece.Kind != 'r' && !plunge) {
          const TPointXY at{piece.X, piece.Y};
          int feature = -1;
          if (std::abs(DistanceXY(at, {20, 30}) - 5) < 1e-3) feature = Hole1;
          if (std::abs(DistanceXY(at, {80, 30}) - 5) < 1e-3) feature = Hole2;
          if (std::abs(ToRectBorder(at, 43, 23, 57, 37)) < 1e-3 && at.X > 42 && at.X < 58 && at.Y > 22 && at.Y < 38)
            feature = Window;
          if (std::abs(ToRectBorder(at, 0, 0, 100, 60) - 3) < 1e-3) feature = Outline;
          ASSERT_GE(feature, 0) << "a cut at (" << at.X << ", " << at.Y << ") on line " << line;
          if (piece.Z == -3) ++cutsAtDepth[feature];
          if (feature == Outline)
            firstOutline = std::min(firstOutline, index);
          else
            lastHole = index;
        }
        x = piece.X;
        y = piece.Y;
        z = piece.Z;
        ++index;
      }
    }
    for (const int cuts : cutsAtDepth) EXPECT_GT(cuts, 0);
    EXPECT_LT(lastHole, firstOutline);
    EXPECT_EQ(lowTraverses > 0, keepDown);
    EXPECT_LE(z, 5);
  }
}

}  // namespace
}  // namespace vorlan
