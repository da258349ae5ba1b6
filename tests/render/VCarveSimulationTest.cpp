// The solid simulation of V-carvings: a V-bit's swept area is as wide as its V at the depth, so a
// carving along the medial axis of a shape shows the whole shape.

#include "VCarveSimulationTest.h"

#include <cmath>
#include <numbers>

namespace vorlan {
namespace {

std::unique_ptr<TCurvaNci> VPath(std::vector<TPointXY> points, std::vector<double> heights) {
  auto curve = std::make_unique<TCurvaNci>();
  for (const TPointXY& p : points) curve->Vertices.push_back(StraightVertex(p));
  curve->VertexZ = std::move(heights);
  curve->Z = *std::min_element(curve->VertexZ.begin(), curve->VertexZ.end());
  return curve;
}

std::unique_ptr<TOpManagerField> VCarveOperation(double angle) {
  auto op = std::make_unique<TOpManagerField>(OpKind::Contour);
  TParametriOperazione& p = op->Params;
  p.Tool.ToolNumber = 1;
  p.Tool.ToolType = ToolType::Conical;
  p.Tool.Angle = angle;
  p.Tool.Diameter = 12;
  p.Tool.ToolName = "V-bit";
  p.ZRapid = 5;
  p.TopStock = 0;
  return op;
}

// A 20 x 8 rectangle carved by hand along its medial axis with a 60-degree V-bit: the middle line 4 from
// both long sides, and the four corner branches from the top at each corner down to its ends. The V's
// radius at each point is its distance to the nearest side, so the swept area is the rectangle.
TEST(VCarveSimulation, AVCarvedRectangleShowsTheRectangle) {
  const double t = std::tan(std::numbers::pi / 6);
  const double deep = -4 / t;
  auto op = VCarveOperation(60);
  op->NcCurves.Add(VPath({{0, 0}, {4, 4}, {16, 4}, {20, 0}}, {0, deep, deep, 0}));
  op->NcCurves.Add(VPath({{0, 8}, {4, 4}}, {0, deep}));
  op->NcCurves.Add(VPath({{20, 8}, {16, 4}}, {0, deep}));
  const test::TCarveCheck check = test::CheckCarving(*op, {{{0, 0}, {20, 0}, {20, 8}, {0, 8}}}, 800, 400);
  ASSERT_FALSE(check.Program.empty());
  EXPECT_NE(check.Program.find("(TLDIA=12 TLANG=60)"), std::string::npos);
  if (check.Rs274Exit != -1 || std::filesystem::exists(test::Rs274)) {
    EXPECT_EQ(check.Rs274Exit, 0) << check.Rs274Errors;
    EXPECT_EQ(check.Rs274Errors, "");
  }
  EXPECT_GE(check.Overlap(), 0.98) << check.Shapes << " shape pixels, " << check.Swept << " swept, " << check.Both
                                   << " both";

  // The same paths with a 90-degree bit announced: its wider V cuts past the rectangle.
  auto wide = VCarveOperation(90);
  for (const auto& curve : op->NcCurves) {
    auto copy = std::make_unique<TCurvaNci>();
    CopyNcCurve(*copy, *curve);
    wide->NcCurves.Add(std::move(copy));
  }
  const test::TCarveCheck past = test::CheckCarving(*wide, {{{0, 0}, {20, 0}, {20, 8}, {0, 8}}}, 800, 400);
  EXPECT_LT(past.Overlap(), 0.9);
}

}  // namespace
}  // namespace vorlan
