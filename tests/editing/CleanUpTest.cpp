// Explode, polyline simplification, layer moves and small-entity removal: what each makes of the
// drawing, the report or counts it gives, and an undo that gives the drawing back byte for byte.

#include <cmath>

#include "ModifyTestSupport.h"
#include "editing/CleanUpCommands.h"
#include "editing/Explode.h"
#include "editing/Simplify.h"
#include "editing/SmallEntities.h"
#include "editing/Transforms.h"

namespace vorlan {
namespace {

using test::Degrees;
using test::Pi;

// Builds the point list in the order the pairs are given, so the first pair becomes point 0 of the
// polyline, polygon or spline it feeds.
std::vector<TPoint2D> Points(std::initializer_list<std::pair<double, double>> xy) {
  std::vector<TPoint2D> points;
  for (const auto& [x, y] : xy) points.push_back(MakePoint2D(x, y));
  return points;
}

// Fixture for the clean-up commands: Run starts a command from the standard table, and the
// selection that follows (SelectAll or single picks) is what actually applies it.
struct CleanUp : test::ModifyFixture {
  CleanUp() {
    // With window selection on, SelectAll's two clicks span one window that takes everything; the
    // last test turns it off to pick entities one by one.
    transforms.WindowSelect = true;
    // Explode reports its counts through this callback; tests read counts only after the selection
    // has run the explode.
    cleanUp.Explode.OnExploded = [this](const TExplodeCounts& c) { counts = c; };
  }
  void Run(CommandId id) {
    TCommandContext context{h.Prg, panel, nullptr, &transforms};
    // Attaching the clean-up settings is how the commands reach the page callbacks and the target
    // layer that each test sets beforehand.
    context.CleanUp = &cleanUp;
    ASSERT_TRUE(StandardCommands().Run(id, context));
  }
  // A window around everything the tests draw (the harness shows 0..200 x 0..100).
  void SelectAll() {
    // The first click opens the window near the origin, and the move and second click close it at
    // the far corner.
    h.Click(0.5, 0.5);
    h.MoveTo(199, 99);
    h.Click(199, 99);
  }
  // Ids come back in document order, so tests can check by position where the new entities landed
  // and in what order.
  std::vector<std::int32_t> Ids() {
    std::vector<std::int32_t> ids;
    for (TObject2D* object : h.Doc.ObjectsInOrder()) ids.push_back(object->ID);
    return ids;
  }
  // The cast assumes the entity with this id is a primitive; it is used only on polylines here.
  TPoint2D World(std::int32_t id, std::uint32_t i) { return static_cast<TPrimitive2D&>(Entity(id)).WorldPoint(i); }

  TTransformSettings transforms;
  TCleanUpSettings cleanUp;
  TExplodeCounts counts;
};

// ------------------------------------------------------------------------------------ small entities

TEST_F(CleanUp, SmallEntitiesAreThoseNarrowerAndLowerThanTheThreshold) {
  // The extents are 0.02 by 0.001, both under the 0.025 threshold, so this line is small.
  const std::int32_t speck = Add(test::Line(10, 10, 10.02, 10.001));
  Add(test::Line(20, 10, 20.03, 10));                        // longer than the threshold
  Add(std::make_unique<TPunto2D>(-1, MakePoint2D(30, 30)));  // a point has no size but is never small
  Add(test::Line(40, 10, 40, 10.024));                       // narrow both ways
  // An extent of exactly 0.025 does not count, so the test is strictly less than the threshold.
  Add(test::Line(0, 20, 0.025, 20));                         // exactly the threshold: not smaller
  const std::vector<TSmallEntity> small = FindSmallEntities(h.Doc, 0.025);
  // Only the speck and the 0.024 vertical line qualify, and the speck, added first, comes first.
  ASSERT_EQ(small.size(), 2u);
  EXPECT_EQ(small[0].ID, speck);
  EXPECT_NEAR(small[0].Corner.X, 10, 1e-12);
  EXPECT_NEAR(small[0].Corner.Y, 10, 1e-12);
}

TEST_F(CleanUp, IdentifyingChangesNothingAndDeletingIsOneStepThatUndoTakesBack) {
  Add(test::Line(0, 0, 10, 0));
  // The speck sits on layer 3 so the undo can be checked to put it back on that same layer.
  const std::int32_t speck1 = Add(test::Line(10, 10, 10.02, 10.001), 3);
  Add(test::Circle(50, 50, 5));
  // Radius 0.005 makes the circle 0.01 across, under the threshold both ways.
  const std::int32_t speck2 = Add(test::Circle(60, 60, 0.005));
  Add(test::Line(0, 5, 10, 5));
  const std::string before = Bytes();

  // With the delete flag off, the report is the count followed by the "found" text, and the
  // drawing and undo list stay untouched.
  EXPECT_EQ(IdentifySmallEntities(h.Doc, &undo, false, 0.025, &texts.Language),
            "2 " + texts.S(LangKey::SmallEntitiesFound));
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(undo.StepCount(), 0u);

  EXPECT_EQ(IdentifySmallEntities(h.Doc, &undo, true, 0.025, &texts.Language),
            "2 " + texts.S(LangKey::SmallEntitiesDeleted));
  // Five entities less the two specks leaves three.
  EXPECT_EQ(h.Doc.ObjectsCount(), 3);
  EXPECT_EQ(h.Doc.GetObject(speck1), nullptr);
  EXPECT_EQ(h.Doc.GetObject(speck2), nullptr);
  ASSERT_EQ(undo.StepCount(), 1u);
  // The specks come back in their places, on their layers, and the tree shows them again.
  ExpectUndoRestores(before);
  EXPECT_EQ(tree.LayerOf(speck1), 3);
  EXPECT_EQ(tree.Count(), 5u);
  // After the undo, deleting works again and leaves one step; the third call finds nothing, so it
  // adds no step.
  EXPECT_EQ(IdentifySmallEntities(h.Doc, &undo, true, 0.025, &texts.Language),
            "2 " + texts.S(LangKey::SmallEntitiesDeleted));
  EXPECT_EQ(IdentifySmallEntities(h.Doc, &undo, true, 0.025, &texts.Language),
            "0 " + texts.S(LangKey::SmallEntitiesDeleted));
  EXPECT_EQ(undo.StepCount(), 1u);  // nothing deleted, nothing recorded
}

// This command only shows its page; nothing is selected or deleted, and the state returns to idle.
TEST_F(CleanUp, TheSmallEntitiesCommandShowsItsPageAndChangesNothing) {
  Add(test::Line(10, 10, 10.02, 10.001));
  const std::string before = Bytes();
  int shown = 0;
  cleanUp.OnShowSmallEntitiesPage = [&] { ++shown; };
  Run(CommandId::DeleteSmall);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(Bytes(), before);
}

// ------------------------------------------------------------------------------------------- explode

TEST_F(CleanUp, APolylineOfFourPointsExplodesIntoThreeLinesAndUndoBringsItBack) {
  const std::int32_t polyline =
      Add(std::make_unique<TPolyline2D>(-1, Points({{10, 10}, {30, 10}, {30, 40}, {60, 50}})), 4);
  const std::string before = Bytes();
  int pageShown = 0;
  cleanUp.OnShowExplodePage = [&] { ++pageShown; };
  // Starting the command shows the explode page once; the explode itself happens on the window
  // selection that follows.
  Run(CommandId::Explode);
  EXPECT_EQ(pageShown, 1);
  SelectAll();
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(h.Doc.GetObject(polyline), nullptr);
  const std::vector<std::int32_t> ids = Ids();
  ASSERT_EQ(ids.size(), 3u);
  ExpectLine(ids[0], 10, 10, 30, 10);
  ExpectLine(ids[1], 30, 10, 30, 40);
  ExpectLine(ids[2], 30, 40, 60, 50);
  for (const std::int32_t id : ids) EXPECT_EQ(Entity(id).Layer, 4);
  EXPECT_EQ(counts.Processed, 1);
  EXPECT_EQ(counts.Lines, 3);
  // The report reads: processed count, the "exploded into" text, the line count, the "lines" text,
  // and a trailing space.
  EXPECT_EQ(ExplodeReport(counts, &texts.Language), "1 " +
                                                        texts.Language.LangToolWin(ExplodeText::ObjectsExplodedInto) +
                                                        " 3 " + texts.Language.LangToolWin(ExplodeText::Lines) + " ");
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::Explode);
  ExpectUndoRestores(before);
}

TEST_F(CleanUp, AFrameExplodesIntoItsFourSidesInOrderOnItsLayer) {
  Add(test::Line(2, 2, 5, 5));
  // The frame's corners are (10, 20) and (50, 40); its four sides run up from (10, 20), across the
  // top, down, and back along the bottom.
  const std::int32_t frame = Add(std::make_unique<TFrame2D>(-1, MakePoint2D(10, 20), MakePoint2D(50, 40)), 6);
  const std::string before = Bytes();
  Run(CommandId::Explode);
  SelectAll();
  EXPECT_EQ(h.Doc.GetObject(frame), nullptr);
  const std::vector<std::int32_t> ids = Ids();
  ASSERT_EQ(ids.size(), 5u);  // the line stays a line
  ExpectLine(ids[1], 10, 20, 10, 40);
  ExpectLine(ids[2], 10, 40, 50, 40);
  ExpectLine(ids[3], 50, 40, 50, 20);
  ExpectLine(ids[4], 50, 20, 10, 20);
  for (std::size_t k = 1; k < 5; ++k) EXPECT_EQ(Entity(ids[k]).Layer, 6);
  // Both selected entities count as processed, even though only the frame was exploded.
  EXPECT_EQ(counts.Processed, 2);
  ExpectUndoRestores(before);
}

TEST_F(CleanUp, APolygonKeepsItsClosingSideAndATurnedFrameItsTurnedSides) {
  TPolygon2D triangle(-1, Points({{0, 0}, {10, 0}, {0, 10}}));
  // A polygon gets a closing side from its last point back to its first, so three points give
  // three sides, the last ending at (0, 0).
  const auto sides = ExplodePolyline(triangle);
  ASSERT_EQ(sides.size(), 3u);
  const TPoint2D end = static_cast<TLine2D&>(*sides[2]).WorldPoint(1);
  EXPECT_EQ(end.X, 0);
  EXPECT_EQ(end.Y, 0);

  TFrame2D frame(-1, MakePoint2D(0, 0), MakePoint2D(4, 2));
  // A quarter turn maps (x, y) to (-y, x), so the corner (4, 2) lands at (-2, 4), and the sides
  // follow the turned frame.
  frame.SetModelMatrix(RotationMatrix2D(Pi / 2));
  const auto turned = ExplodeFrame(frame);
  ASSERT_EQ(turned.size(), 4u);
  const TPoint2D corner = static_cast<TLine2D&>(*turned[1]).WorldPoint(1);  // (4, 2) turned a quarter
  EXPECT_NEAR(corner.X, -2, 1e-12);
  EXPECT_NEAR(corner.Y, 4, 1e-12);
}

// Lines and circles are processed but not split, so no undo step is recorded and the report says
// there was nothing to explode.
TEST_F(CleanUp, NothingSelectedOrNothingExplodableChangesNothing) {
  Add(test::Line(10, 10, 20, 20));
  Add(test::Circle(50, 50, 10));
  const std::string before = Bytes();
  Run(CommandId::Explode);
  SelectAll();
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(undo.StepCount(), 0u);
  EXPECT_EQ(counts.Processed, 2);
  EXPECT_EQ(ExplodeReport(counts, &texts.Language), texts.Language.LangToolWin(ExplodeText::NothingToExplode));
}

struct BlockExplode : CleanUp {
  // A block of a line, an arc, a circle, a text, an ellipse, a spline and a nested reference.
  TSourceBlock2D* MakeBlock() {
    std::vector<std::unique_ptr<TObject2D>> inner;
    inner.push_back(test::Line(0, 0, 1, 0));
    // TICK holds a single line and is used below as the nested reference inside PART.
    TSourceBlock2D* tick = h.Doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::move(inner), "TICK"));
    std::vector<std::unique_ptr<TObject2D>> members;
    members.push_back(test::Line(0, 0, 4, 0));
    members.push_back(test::Arc(0, 0, 2, 0, Pi / 2));
    members.push_back(test::Circle(5, 5, 1));
    members.push_back(std::make_unique<TText2D>(-1, MakeRect2D(0, 0, 4, 1), 1, "A"));
    members.push_back(std::make_unique<TEllipse2D>(-1, MakePoint2D(0, 0), MakePoint2D(2, 1)));
    members.push_back(std::make_unique<TBSpline2D>(-1, Points({{0, 0}, {1, 1}, {2, 0}, {3, 1}})));
    members.push_back(std::make_unique<TBlock2D>(-1, tick));
    // PART's members, in order, are line, arc, circle, text, ellipse, spline and nested reference;
    // tests reach them by these positions.
    return h.Doc.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::move(members), "PART"));
  }
  // A reference goes on layer 2 unless another is given, so tests can tell the reference's layer
  // from the layer the exploded pieces get.
  std::int32_t Place(TSourceBlock2D* block, const TMatrix2D& m, std::uint8_t layer = 2) {
    auto reference = std::make_unique<TBlock2D>(-1, block);
    reference->SetModelMatrix(m);
    return Add(std::move(reference), layer);
  }
};

TEST_F(BlockExplode, EveryMemberComesOutInWorldPlaceOnTheCurrentLayerAndUndoBringsTheReferenceBack) {
  TSourceBlock2D* block = MakeBlock();
  // Turned a quarter, doubled and moved to (100, 50).
  const TMatrix2D m =
      ComposeMatrix2D(ComposeMatrix2D(RotationMatrix2D(Pi / 2), ScalingMatrix2D(2, 2)), TranslationMatrix2D(100, 50));
  const std::int32_t reference = Place(block, m);
  h.Doc.CurrentLayer = 9;
  const std::string before = Bytes();
  // PlanExplode only counts and builds steps: one line, the arc and the circle, and four others.
  const TExplodePlan plan = PlanExplode({&Entity(reference)}, h.Doc.CurrentLayer);
  EXPECT_EQ(plan.Counts.Lines, 1);
  EXPECT_EQ(plan.Counts.ArcsAndCircles, 2);
  EXPECT_EQ(plan.Counts.Others, 4);  // text, ellipse, spline, nested reference

  // The current layer is 0 when the command starts and 9 when the selection runs it, and every
  // piece lands on 9, so the layer is read at selection time.
  h.Doc.CurrentLayer = 0;
  Run(CommandId::Explode);
  h.Doc.CurrentLayer = 9;
  SelectAll();
  EXPECT_EQ(h.Doc.GetObject(reference), nullptr);
  const std::vector<std::int32_t> ids = Ids();
  ASSERT_EQ(ids.size(), 7u);
  for (const std::int32_t id : ids) EXPECT_EQ(Entity(id).Layer, 9);
  // (4, 0) turned a quarter becomes (0, 4), doubled (0, 8), moved (100, 58); the start (0, 0) goes
  // straight to (100, 50).
  ExpectLine(ids[0], 100, 50, 100, 58);
  // The radius 2 doubles to 4, the start angle 0 turns to Pi/2, and the quarter sweep stays Pi/2.
  ExpectArc(ids[1], 100, 50, 4, Pi / 2, Pi / 2);
  auto* circle = dynamic_cast<TCerchio2D*>(&Entity(ids[2]));
  ASSERT_NE(circle, nullptr);
  const TPoint2D centre = circle->WorldPoint(0);
  // Centre (5, 5) turns to (-5, 5), doubles to (-10, 10), and moves to (90, 60).
  EXPECT_NEAR(centre.X, 90, 1e-9);
  EXPECT_NEAR(centre.Y, 60, 1e-9);
  EXPECT_TRUE(Entity(ids[3]).Is<TText2D>());
  EXPECT_TRUE(Entity(ids[4]).Is<TEllipse2D>());
  EXPECT_TRUE(Entity(ids[5]).Is<TBSpline2D>());
  auto* nested = dynamic_cast<TBlock2D*>(&Entity(ids[6]));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->SourceBlock()->Name, TBlockName("TICK"));
  // Each keeps its place: its box is the member's box carried by the reference.
  const TRect2D ellipseBox = Entity(ids[4]).Box();  // the 2 x 1 ellipse box turned and doubled: 2 wide, 4 high
  EXPECT_NEAR(ellipseBox.Corner2.X - ellipseBox.Corner1.X, 2, 0.01);
  EXPECT_NEAR(ellipseBox.Corner2.Y - ellipseBox.Corner1.Y, 4, 0.01);
  // A width of 2 with its left edge at 98 puts the box between x = 98 and x = 100.
  EXPECT_NEAR(ellipseBox.Corner1.X, 98, 0.01);

  ASSERT_EQ(undo.StepCount(), 1u);
  ExpectUndoRestores(before);
  auto* back = dynamic_cast<TBlock2D*>(&Entity(reference));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->SourceBlock(), block);  // linked again: it draws and explodes as before
  EXPECT_EQ(block->References, 1u);
}

TEST_F(BlockExplode, AnUnevenScaleMakesArcsAndCirclesPolylinesOnTheStretchedOutline) {
  TSourceBlock2D* block = MakeBlock();
  // Scaling by 3 in x and 1 in y cannot keep a circle round, so arcs and circles cannot stay arcs.
  const std::int32_t reference = Place(block, ScalingMatrix2D(3, 1));
  TExplodePlan plan = PlanExplode({&Entity(reference)}, 0);
  // One reference gives one step, whose Added list holds the seven pieces in member order.
  ASSERT_EQ(plan.Steps.size(), 1u);
  EXPECT_EQ(plan.Counts.ArcsAndCircles, 0);
  EXPECT_EQ(plan.Counts.Polylines, 2);
  const auto& added = plan.Steps[0].Added;
  ASSERT_EQ(added.size(), 7u);
  // Position 1 is the arc member, now a polyline.
  auto* arc = dynamic_cast<TPolyline2D*>(added[1].Object.get());
  ASSERT_NE(arc, nullptr);
  ASSERT_GT(arc->ControlPoints().Count(), 4u);
  // Every point on the ellipse x = 6 cos t, y = 2 sin t, from (6, 0) to (0, 2).
  for (std::uint32_t i = 0; i < arc->ControlPoints().Count(); ++i) {
    const TPoint2D p = arc->WorldPoint(i);
    EXPECT_NEAR(std::hypot(p.X / 6, p.Y / 2), 1, 1e-9);
    EXPECT_GE(p.X, -1e-9);
    EXPECT_GE(p.Y, -1e-9);
  }
  // The arc starts at angle 0, so its radius 2 stretched three times begins at x = 6.
  EXPECT_NEAR(arc->WorldPoint(0).X, 6, 1e-9);
  auto* circle = dynamic_cast<TPolyline2D*>(added[2].Object.get());
  ASSERT_NE(circle, nullptr);
  for (std::uint32_t i = 0; i < circle->ControlPoints().Count(); ++i) {
    const TPoint2D p = circle->WorldPoint(i);
    // The circle's centre (5, 5) scales to (15, 5); radius 1 becomes 3 across and stays 1 up.
    EXPECT_NEAR(std::hypot((p.X - 15) / 3, p.Y - 5), 1, 1e-9);
  }
}

TEST_F(BlockExplode, AMirroredReferenceKeepsTheArcThatWasDrawn) {
  TSourceBlock2D* block = MakeBlock();
  const std::int32_t reference = Place(block, MirrorMatrix2D(0));
  // The geometry of the member as drawn, with the mirror applied directly to a loose arc.
  const TArcGeometry shown = [&] {
    TArco2D arc(-1, MakePoint2D(0, 0), MakePoint2D(2, 0), 0, Pi / 2);
    arc.SetModelMatrix(MirrorMatrix2D(0));
    return arc.GetArcGeometry();
  }();
  TExplodePlan plan = PlanExplode({&Entity(reference)}, 0);
  auto* arc = dynamic_cast<TArco2D*>(plan.Steps[0].Added[1].Object.get());
  ASSERT_NE(arc, nullptr);
  const TArcGeometry g = arc->GetArcGeometry();
  EXPECT_NEAR(g.Radius, 2, 1e-12);
  // The exploded arc keeps a positive quarter sweep even though the mirror reverses its direction.
  EXPECT_NEAR(g.Sweep, Pi / 2, 1e-12);
  // The same quarter as the mirrored member showed, whichever end it starts from.
  const TPointXY mid = arc->PointAtParameter(0.5);
  TArco2D original(-1, MakePoint2D(0, 0), MakePoint2D(2, 0), 0, Pi / 2);
  original.SetModelMatrix(MirrorMatrix2D(0));
  // Midpoints are compared instead of start angles because the exploded arc may run from the other
  // end.
  const TPointXY shownMid = original.PointAtParameter(0.5);
  EXPECT_NEAR(mid.X, shownMid.X, 1e-9);
  EXPECT_NEAR(mid.Y, shownMid.Y, 1e-9);
  EXPECT_NEAR(shown.Radius, 2, 1e-12);
}

// ------------------------------------------------------------------------------------ simplification

TEST(SimplifyKeep, KeepsTheEndsAndThePointsBeyondTheTolerance) {
  // Each case lists, point by point, whether SimplifyKeep should keep that point.
  struct Case {
    const char* what;
    std::vector<TPoint2D> points;
    double tolerance;
    std::vector<bool> keep;
  };
  const std::vector<Case> cases = {
      {"collinear", Points({{0, 0}, {1, 0}, {2, 0}, {5, 0}, {9, 0}}), 0.001, {1, 0, 0, 0, 1}},
      {"zigzag within", Points({{0, 0}, {1, 0.05}, {2, -0.05}, {3, 0.05}, {4, 0}}), 0.1, {1, 0, 0, 0, 1}},
      {"zigzag beyond", Points({{0, 0}, {1, 0.5}, {2, -0.5}, {3, 0.5}, {4, 0}}), 0.1, {1, 1, 1, 1, 1}},
      {"one corner", Points({{0, 0}, {1, 0.01}, {2, 0}, {2, 1}, {2.01, 2}, {2, 3}}), 0.05, {1, 0, 1, 0, 0, 1}},
      // Equal deviations: the first is kept, and then the rest of its range is reduced anew.
      {"equal maxima", Points({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}), 0.5, {1, 1, 1, 1, 1}},
      // Beyond the ends of the chord a point is measured to the nearer end.
      {"overshoot", Points({{0, 0}, {-1, 0}, {4, 0}}), 0.5, {1, 1, 1}},
      // A closed ring's chord has no length: points are measured to its end.
      {"closed ring", Points({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}), 0.1, {1, 0, 1, 1, 1, 1}},
      {"two points", Points({{0, 0}, {1, 1}}), 1, {1, 1}},
  };
  // The case name is streamed into any failure so it shows which case broke.
  for (const Case& c : cases) EXPECT_EQ(SimplifyKeep(c.points, c.tolerance), c.keep) << c.what;
  // An empty point list gives an empty keep list.
  EXPECT_TRUE(SimplifyKeep({}, 1).empty());
}

TEST_F(CleanUp, SimplifyReplacesThePolylinesCountsTheirPointsAndUndoesInOneStep) {
  Add(test::Line(0, 0, 1, 1));
  // Four collinear points on layer 5 reduce to their two ends, and the replacement keeps layer 5.
  const std::int32_t straight =
      Add(std::make_unique<TPolyline2D>(-1, Points({{10, 10}, {20, 10}, {30, 10}, {40, 10}})), 5);
  // The zigzag strays 0.2 from its chord, within the 0.5 tolerance, so it too drops to two points.
  const std::int32_t zigzag =
      Add(std::make_unique<TPolyline2D>(-1, Points({{10, 50}, {20, 50.2}, {30, 49.8}, {40, 50.2}, {50, 50}})));
  // The middle point is 30 from the chord, far beyond the tolerance, so nothing is removed and the
  // polyline is not replaced.
  const std::int32_t corner = Add(std::make_unique<TPolyline2D>(-1, Points({{60, 10}, {90, 10}, {90, 40}})));
  Add(test::Line(0, 90, 5, 95));
  const std::string before = Bytes();
  Run(CommandId::Simplify);
  EXPECT_EQ(panel.Mode(), PanelMode::Simplify);
  panel.SetParameter(0, "0.5");  // the tolerance, the first row
  SelectAll();
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(h.Doc.GetObject(straight), nullptr);
  EXPECT_EQ(h.Doc.GetObject(zigzag), nullptr);
  ASSERT_NE(h.Doc.GetObject(corner), nullptr);  // nothing to take out: left as it was
  const std::vector<std::int32_t> ids = Ids();
  // The untouched line, corner and line keep their places, and the two replacements are appended
  // at positions 3 and 4.
  ASSERT_EQ(ids.size(), 5u);
  auto& a = static_cast<TPolyline2D&>(Entity(ids[3]));
  ASSERT_EQ(a.ControlPoints().Count(), 2u);
  EXPECT_EQ(a.Layer, 5);
  EXPECT_EQ(World(ids[3], 1).X, 40);
  EXPECT_EQ(static_cast<TPolyline2D&>(Entity(ids[4])).ControlPoints().Count(), 2u);
  // Points before: 4 + 5 + 3 = 12; after: 2 + 2 + 3 = 7.
  EXPECT_EQ(panel.Cell(1, 0), "12");  // points before and after
  EXPECT_EQ(panel.Cell(2, 0), "7");
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::Simplify);
  ExpectUndoRestores(before);
}

// --------------------------------------------------------------------------------------- layer moves

TEST_F(CleanUp, MovingTwoEntitiesToLayerSevenAndUndoingPutsEachBackOnItsOwn) {
  const std::int32_t a = Add(test::Line(10, 10, 20, 20), 1);
  const std::int32_t b = Add(test::Circle(50, 50, 10), 2);
  const std::string before = Bytes();
  int shown = 0;
  cleanUp.OnShowLayerPage = [&] { ++shown; };
  // The target layer must be set before the command starts; the selection then moves everything it
  // takes.
  cleanUp.MoveToLayer.TargetLayer = 7;
  Run(CommandId::MoveToLayer);
  EXPECT_EQ(shown, 1);
  SelectAll();
  EXPECT_EQ(Entity(a).Layer, 7);
  EXPECT_EQ(Entity(b).Layer, 7);
  // The tree is updated along with the entity.
  EXPECT_EQ(tree.LayerOf(a), 7);
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::MoveToLayer);
  ExpectUndoRestores(before);
  // A single undo step restores each entity to its own earlier layer, not to one shared layer.
  EXPECT_EQ(Entity(a).Layer, 1);
  EXPECT_EQ(Entity(b).Layer, 2);
  EXPECT_EQ(tree.LayerOf(b), 2);
}

TEST_F(CleanUp, PickingOneByOneSelectsWhenTheWindowSwitchIsOff) {
  // With window selection off, the command waits in the object-selection state, and each click
  // picks one entity until Done.
  transforms.WindowSelect = false;
  const std::int32_t a = Add(test::Line(10, 10, 90, 10), 1);
  const std::int32_t b = Add(test::Line(10, 50, 90, 50), 1);
  cleanUp.MoveToLayer.TargetLayer = 3;
  Run(CommandId::MoveToLayer);
  EXPECT_EQ(h.StateName(), "TCAD2DSelectObjects");
  // This click lies on a only, so b keeps layer 1.
  h.Click(50, 10);
  h.User(UserCode::Done);
  EXPECT_EQ(Entity(a).Layer, 3);
  EXPECT_EQ(Entity(b).Layer, 1);
}

}  // namespace
}  // namespace vorlan
