// The solid simulation of V-carvings: a V-bit's swept area is as wide as its V at the depth, so a
// carving along the medial axis of a shape shows the whole shape.

#include "VCarveSimulationTest.h"

#include <cmath>
#include <filesystem>
#include <numbers>

#include "files/TTFConv.h"
#include "files/Testo2Container.h"
#include "geometry/Vector2D.h"
#include "machining/Toolpaths.h"
#include "model/Entities.h"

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

// A word in a TrueType font carved with a 60-degree V-bit, as the V-carve operation makes it with no
// depth limit: the program posts, LinuxCNC's rs274 reads it clean, and the solid simulation of the
// program covers the filled letters (their counters open) at least 98 % (pixels in both over pixels in
// either).
TEST(VCarveSimulation, ATrueTypeWordCarvedWithA60DegreeVBitShowsItsLetters) {
  TTesto2Container layout;
  ASSERT_TRUE(layout.SetTextHeight(20));
  auto text = layout.TrueTypeToContainer({"Vorlan"}, TTrueTypeFont::FromFamily("DejaVu Sans"));
  ASSERT_NE(text, nullptr);
  std::vector<test::TOutline> letters;
  auto op = VCarveOperation(60);
  op->OpKind = OpKind::VCarve;
  NewOperationParams(op->Params, OpKind::VCarve, op->Params.Tool);
  op->Params.TopStock = 0;
  op->Params.DepthTotal = -20;  // deeper than any letter asks
  auto it = text->Objects.GetIterator();
  for (TGraphicObject* object = it.First(); object; object = it.Next()) {
    auto* polyline = dynamic_cast<TPolyline2D*>(object);
    ASSERT_NE(polyline, nullptr);
    test::TOutline outline;
    for (std::uint32_t i = 0; i < polyline->ProfilePointsCount(); ++i)
      outline.push_back(ToPointXY(polyline->ProfilePoints()[i]));
    if (outline.size() > 1 && DistanceXY(outline.front(), outline.back()) < 1e-9) outline.pop_back();
    auto chain = std::make_unique<TCatena>();
    for (const TPointXY& p : outline) AddVertex(*chain, StraightVertex(p));
    AddVertex(*chain, StraightVertex(outline.front()));
    chain->Closed = true;
    op->Chains.Add(std::move(chain));
    letters.push_back(std::move(outline));
  }
  ASSERT_EQ(letters.size(), 8u);  // V o r l a n, and the counters of o and a
  ComputeToolpath(*op);
  ASSERT_FALSE(op->NcCurves.Empty());

  const test::TCarveCheck check = test::CheckCarving(*op, letters, 3200, 1000);
  ASSERT_FALSE(check.Program.empty());
  EXPECT_NE(check.Program.find("(TLDIA=12 TLANG=60)"), std::string::npos);
  if (std::filesystem::exists(test::Rs274)) {
    EXPECT_EQ(check.Rs274Exit, 0) << check.Rs274Errors;
    EXPECT_EQ(check.Rs274Errors, "");
  }
  RecordProperty("overlap", std::to_string(check.Overlap()));
  EXPECT_GE(check.Overlap(), 0.98) << check.Shapes << " letter pixels, " << check.Swept << " swept, " << check.Both
                                   << " both";
  if (HasFailure()) {
    const std::string image = (std::filesystem::temp_directory_path() / "vorlan-vcarve-word.png").string();
    check.Simulation.save(QString::fromStdString(image));
    ADD_FAILURE() << "the simulation image is " << image;
  }
}

}  // namespace
}  // namespace vorlan
