// The creation and delete commands as the main window runs them, on the headless harness with the
// real undo manager and parameter panel.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "EditingTestSupport.h"
#include "editing/DeleteObjects.h"
#include "editing/DrawCommands.h"
#include "editing/InfoEdit.h"
#include "editing/UndoRedo.h"
#include "interaction/DrawTasks.h"
#include "model/Entities.h"
#include "support/InteractionHarness.h"

namespace vorlan {
namespace {

// Fixture for the draw commands. The constructor body runs after all members are built, so `&undo`
// points at a live manager, and every command then records its steps in `undo`. Members are built
// in declaration order: `h` must come before `undo`, which takes `h.Doc`, and `texts` before
// `panel`, which reads it.
struct Commands : ::testing::Test {
  Commands() { h.Prg.Undo = &undo; }
  // The newest object in list order, which is the one a command has just created. The static_cast
  // is unchecked, so callers that need a kind use dynamic_cast on the result.
  TObject2D* Last() { return static_cast<TObject2D*>(h.Doc.ObjectList().LastObject()); }
  // ASSERT_TRUE in a void helper leaves only this helper when it fails; the calling test keeps
  // running.
  void Run(CommandId id) { ASSERT_TRUE(StartDrawCommand(id, h.Prg, panel)); }
  test::TInteractionHarness h;
  test::TPanelTexts texts;
  TInfoEdit panel{true, texts.Language, texts.Formatter()};
  TUndoRedo undo{h.Doc};
};

// The tolerance of 1e-9 is there because points built from typed lengths and angles pass through
// trigonometry.
void ExpectPoint(const TPoint2D& p, double x, double y) {
  EXPECT_NEAR(p.X, x, 1e-9);
  EXPECT_NEAR(p.Y, y, 1e-9);
}

// Each row gives a command, the panel mode it must show and the class name of the interaction
// state it must start. Snapping is switched off before each run, so the last check proves that the
// command itself turns it on.
TEST_F(Commands, EachCommandShowsItsModeAndStartsItsTaskWithObjectSnapping) {
  struct Row {
    CommandId Id;
    PanelMode Mode;
    const char* State;
  };
  const Row rows[] = {
      {CommandId::Point, PanelMode::Point, "TQZ2D_DrawSizedPrimitive"},
      {CommandId::LineEndPoints, PanelMode::Line, "TQZ2D_DrawSizedPrimitive"},
      {CommandId::LinePolar, PanelMode::LinePolar, "TQZ2D_PositionObject"},
      {CommandId::Rectangle, PanelMode::Rectangle, "TQZ2D_DrawSizedPrimitive"},
      {CommandId::CircleCentrePoint, PanelMode::CircleCentrePoint, "TQZ2D_DrawSizedPrimitive"},
      {CommandId::CircleCentreDiameter, PanelMode::CircleCentreDiameter, "TQZ2D_PositionObject"},
      {CommandId::Circle3Points, PanelMode::ThreePoints, "TQZ2D_DrawArco3Pt"},
      {CommandId::ArcCentrePointAngles, PanelMode::ArcCentre, "TQZ2D_DrawArcoPrimitive"},
      {CommandId::ArcPolar, PanelMode::ArcPolar, "TQZ2D_PositionObject"},
      {CommandId::Arc3Points, PanelMode::ThreePoints, "TQZ2D_DrawArco3Pt"},
      {CommandId::EllipseClosed, PanelMode::Ellipse, "TQZ2D_DrawSizedPrimitive"},
      {CommandId::EllipseOpen, PanelMode::Ellipse, "TQZ2D_DrawEOPrimitive"},
      {CommandId::Polyline, PanelMode::Polyline, "TQZ2D_DrawUnSizedPrimitive"},
      {CommandId::Spline, PanelMode::Spline, "TQZ2D_DrawUnSizedPrimitive"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Id);
    h.Prg.ObjectSnapOn = false;
    Run(row.Id);
    EXPECT_EQ(panel.Mode(), row.Mode);
    EXPECT_EQ(h.StateName(), row.State);
    EXPECT_TRUE(h.Prg.ObjectSnapOn);
  }
  h.Prg.StopOperation();
  // After StopOperation, Delete and the zero id are both refused by StartDrawCommand, and the
  // program stays idle.
  EXPECT_FALSE(StartDrawCommand(CommandId::Delete, h.Prg, panel));
  EXPECT_FALSE(StartDrawCommand(CommandId{0}, h.Prg, panel));
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

// Each typed command runs twice: the first run puts the panel in its mode so parameters can be
// set, and the second run uses them. Worked: length 20 at 90 degrees from the click (30, 40) ends
// at (30, 60); diameter 10 at (100, 50) puts the rim point at (105, 50).
TEST_F(Commands, TypedObjectsAreBuiltFromThePanelAndPlacedAtTheClick) {
  Run(CommandId::LinePolar);
  panel.SetParameter(0, "20");  // length
  panel.SetParameter(1, "90");  // degrees
  Run(CommandId::LinePolar);
  h.Click(30, 40);
  auto* line = dynamic_cast<TLine2D*>(Last());
  ASSERT_NE(line, nullptr);
  ExpectPoint(line->WorldPoint(0), 30, 40);
  ExpectPoint(line->WorldPoint(1), 30, 60);

  Run(CommandId::CircleCentreDiameter);
  panel.SetParameter(0, "10");
  Run(CommandId::CircleCentreDiameter);
  h.Click(100, 50);
  auto* circle = dynamic_cast<TCerchio2D*>(Last());
  ASSERT_NE(circle, nullptr);
  ExpectPoint(circle->WorldPoint(0), 100, 50);
  ExpectPoint(circle->WorldPoint(1), 105, 50);

  Run(CommandId::ArcPolar);  // radius 50 from 45 to 270 degrees by default
  h.Click(10, 10);
  auto* arc = dynamic_cast<TArco2D*>(Last());
  ASSERT_NE(arc, nullptr);
  const TArcGeometry g = arc->GetArcGeometry();
  ExpectPoint({g.Centre.X, g.Centre.Y, 1}, 10, 10);
  EXPECT_NEAR(g.Radius, 50, 1e-9);
  EXPECT_NEAR(g.StartAngle, std::numbers::pi / 4, 1e-12);
  // 270 degrees is compared modulo 2π, so an end angle of -π/2 also passes.
  EXPECT_NEAR(std::remainder(g.EndAngle - 1.5 * std::numbers::pi, 2 * std::numbers::pi), 0, 1e-12);

  // Only the typed-value modes run their command again after an edit.
  EXPECT_EQ(CommandRerunByMode(PanelMode::LinePolar), CommandId::LinePolar);
  EXPECT_EQ(CommandRerunByMode(PanelMode::CircleCentreDiameter), CommandId::CircleCentreDiameter);
  EXPECT_EQ(CommandRerunByMode(PanelMode::ArcPolar), CommandId::ArcPolar);
  EXPECT_EQ(CommandRerunByMode(PanelMode::Line), std::nullopt);
}

// In orthogonal mode the line from (10, 10) to (50, 12) is flattened to (50, 10), because X moves
// by 40 and Y only by 2. The rectangle and ellipse keep the corner exactly where it was clicked.
TEST_F(Commands, RectanglesAndEllipsesKeepTheirCornerInOrthogonalMode) {
  h.Prg.UseOrto = true;
  Run(CommandId::Rectangle);
  h.Click(10, 10);
  h.MoveTo(50, 30);
  h.Click(50, 30);
  ExpectPoint(static_cast<TPrimitive2D*>(Last())->WorldPoint(1), 50, 30);
  Run(CommandId::EllipseClosed);
  h.Click(10, 10);
  h.MoveTo(40, 25);
  h.Click(40, 25);
  ExpectPoint(static_cast<TPrimitive2D*>(Last())->WorldPoint(1), 40, 25);
  Run(CommandId::LineEndPoints);  // a line does follow the mode
  h.Click(10, 10);
  h.MoveTo(50, 12);
  h.Click(50, 12);
  ExpectPoint(static_cast<TPrimitive2D*>(Last())->WorldPoint(1), 50, 10);
}

// Two created objects make two undo steps, and one Undo removes only the circle, so the line is
// again the last object.
TEST_F(Commands, EachNewObjectIsOneUndoStep) {
  Run(CommandId::LineEndPoints);
  h.Click(10, 10);
  h.Click(50, 10);
  Run(CommandId::CircleCentrePoint);
  h.Click(100, 50);
  h.Click(110, 50);
  ASSERT_EQ(h.Doc.ObjectsCount(), 2);
  ASSERT_EQ(undo.StepCount(), 2u);
  undo.Undo();
  ASSERT_EQ(h.Doc.ObjectsCount(), 1);
  EXPECT_NE(dynamic_cast<TLine2D*>(Last()), nullptr);
}

// Four objects with IDs 0 to 3, as the trailing comments give them. The 4×4, 24-bit image spans
// (5, 5) to (45, 45), so the window test's rectangle covers it.
struct Deleting : Commands {
  Deleting() {
    h.Doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(10, 10), MakePoint2D(40, 10)));       // 0
    h.Doc.AddObject(-1, std::make_unique<TCerchio2D>(-1, MakePoint2D(100, 50), MakePoint2D(110, 50)));  // 1
    h.Doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(150, 80), MakePoint2D(190, 80)));     // 2
    h.Doc.AddObject(
        -1, std::make_unique<TBitmap2D>(-1, TBmpImage::Create(4, 4, 24), MakePoint2D(5, 5), MakePoint2D(45, 45)));  // 3
  }
};

TEST_F(Deleting, PickedObjectsGoOnDoneOneUndoStepEach) {
  StartDeleteCommand(h.Prg, panel, false);
  // Unlike the draw commands, the delete command turns object snapping off.
  EXPECT_FALSE(h.Prg.ObjectSnapOn);
  h.Click(25, 10);
  h.Click(110, 50);
  h.Click(170, 80);
  h.Click(170, 80);  // picked again: taken back
  EXPECT_EQ(h.Doc.ObjectsCount(), 4);
  h.User(UserCode::Done);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(h.Doc.GetObject(0), nullptr);
  EXPECT_EQ(h.Doc.GetObject(1), nullptr);
  EXPECT_NE(h.Doc.GetObject(2), nullptr);
  ASSERT_EQ(undo.StepCount(), 2u);
  undo.Undo();
  undo.Undo();
  EXPECT_EQ(h.Doc.ObjectsCount(), 4);
  EXPECT_NE(h.Doc.GetObject(0), nullptr);
}

TEST_F(Deleting, AWindowTakesWhatLiesInsideButNeverAnImage) {
  StartDeleteCommand(h.Prg, panel, true);
  h.Click(0, 0);
  h.MoveTo(120, 70);
  h.Click(120, 70);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(h.Doc.ObjectsCount(), 2);
  EXPECT_NE(h.Doc.GetObject(2), nullptr);
  EXPECT_NE(h.Doc.GetObject(3), nullptr);  // the image lies inside but stays
  EXPECT_EQ(undo.StepCount(), 2u);
}

// A pick followed by Cancel leaves all four objects and records no undo step.
TEST_F(Deleting, CancelDeletesNothing) {
  StartDeleteCommand(h.Prg, panel, false);
  h.Click(25, 10);
  h.User(UserCode::Cancel);
  EXPECT_EQ(h.Doc.ObjectsCount(), 4);
  EXPECT_EQ(undo.StepCount(), 0u);
}

}  // namespace
}  // namespace vorlan
