// Trim and extend: the cases users meet (crossing lines, lines that do not reach, parallel lines, a line
// and a circle, arcs that meet only on their extensions, extending by a length either way), each with an
// undo that gives the drawing back byte for byte; the picked side kept for lines at any angle; the
// commands run from the table with their selections and messages.

#include <functional>
#include <random>

#include "ModifyTestSupport.h"
#include "editing/TrimExtend.h"
#include "geometry/PlaneGeometry.h"
#include "geometry/Vector2D.h"

namespace vorlan {
namespace {

using test::Arc;
using test::Circle;
using test::Degrees;
using test::Line;
using test::Pi;

struct Trim : test::ModifyFixture {
  // Trims the first two entities of the drawing with the picks; whether the drawing changed.
  bool TrimFirstTwo(const TPointXY& pick1, const TPointXY& pick2) {
    return Apply(TrimEntities(Entity(0), Entity(1), pick1, pick2));
  }
};

TEST_F(Trim, TwoLinesAreCutOrLengthenedToTheirCrossingKeepingThePickedParts) {
  struct Case {
    const char* Name;
    double L1[4], L2[4];
    TPointXY Pick1, Pick2;
    double Want1[4], Want2[4];
  };
  const Case cases[] = {
      {"crossing", {0, 0, 10, 0}, {5, -5, 5, 5}, {8, 0}, {5, 3}, {5, 0, 10, 0}, {5, 0, 5, 5}},
      {"crossing, other parts", {0, 0, 10, 0}, {5, -5, 5, 5}, {2, 0}, {5, -3}, {0, 0, 5, 0}, {5, -5, 5, 0}},
      {"not reaching", {0, 0, 4, 0}, {5, 1, 5, 5}, {2, 0}, {5, 3}, {0, 0, 5, 0}, {5, 0, 5, 5}},
      // A vertical line whose crossing is a rounding error off its X: the picked (upper) part stays.
      {"vertical",
       {-60.68, -18.211, -60.68, 92.73},
       {-100, 20, 0, 40},
       {-60.68, 80},
       {-20, 36},
       {-60.68, 27.864, -60.68, 92.73},
       {-60.68, 27.864, 0, 40}},
      {"vertical, lower part",
       {-60.68, -18.211, -60.68, 92.73},
       {-100, 20, 0, 40},
       {-60.68, 0},
       {-90, 22},
       {-60.68, -18.211, -60.68, 27.864},
       {-100, 20, -60.68, 27.864}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    h.Doc.DeleteAllObjects();
    undo.Clear();
    Add(Line(c.L1[0], c.L1[1], c.L1[2], c.L1[3]));
    Add(Line(c.L2[0], c.L2[1], c.L2[2], c.L2[3]));
    const std::string before = Bytes();
    ASSERT_TRUE(TrimFirstTwo(c.Pick1, c.Pick2));
    ExpectLine(0, c.Want1[0], c.Want1[1], c.Want1[2], c.Want1[3]);
    ExpectLine(1, c.Want2[0], c.Want2[1], c.Want2[2], c.Want2[3]);
    ASSERT_EQ(undo.StepCount(), 1u);
    EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::TrimLines);
    ExpectUndoRestores(before);
  }
}

TEST_F(Trim, ParallelLinesAndLinesParallelWithinTheToleranceChangeNothing) {
  for (const double rise : {0.0, 1e-9}) {
    h.Doc.DeleteAllObjects();
    Add(Line(0, 0, 10, 0));
    Add(Line(0, 1, 10, 1 + rise));
    const std::string before = Bytes();
    const TEditOutcome outcome = TrimEntities(Entity(0), Entity(1), {5, 0}, {5, 1});
    EXPECT_EQ(outcome.Refusal, TEditRefusal::Nothing);
    EXPECT_EQ(Bytes(), before);
  }
  EXPECT_EQ(undo.StepCount(), 0u);
}

TEST_F(Trim, TransformedLinesAreWrittenBackInWorldCoordinates) {
  Add(Line(0, 0, 5, 0));
  Add(Line(5, -5, 5, 5));
  Entity(0).SetModelMatrix(ScalingMatrix2D(2, 2));  // the first line runs (0,0)-(10,0) in the drawing
  const std::string before = Bytes();
  ASSERT_TRUE(TrimFirstTwo({8, 0}, {5, 3}));
  ExpectLine(0, 5, 0, 10, 0);
  ExpectUndoRestores(before);
  EXPECT_TRUE(Entity(0).HasTransform());
}

// Random pairs of lines crossing at any angle (axis directions included), each picked at a random
// point of it away from the crossing: the part on the picked side is the part kept.
TEST(TrimProperty, CrossingLinesAtAnyAngleKeepThePickedSide) {
  std::mt19937 random(20240527);
  std::uniform_real_distribution<double> coordinate(-100, 100), angle(0, 2 * Pi), reach(1, 50), share(0.05, 0.95);
  std::uniform_int_distribution<int> axis(0, 3);
  int checked = 0;
  for (int i = 0; i < 4000; ++i) {
    const TPointXY x{coordinate(random), coordinate(random)};
    TPointXY ends[2][2], picks[2];
    double directions[2];
    bool pickedApart = true;
    for (int k = 0; k < 2; ++k) {
      // Every fourth line runs along an axis, where a rounding error decides which side of X a point is.
      directions[k] = axis(random) == 0 ? (Pi / 2) * axis(random) : angle(random);
      const TPointXY d{std::cos(directions[k]), std::sin(directions[k])};
      const double back = reach(random), ahead = reach(random);
      ends[k][0] = SubXY(x, ScaleXY(d, back));
      ends[k][1] = AddXY(x, ScaleXY(d, ahead));
      // A pick on either side, at least half a unit from the crossing and from the ends.
      const double s = -back + 0.5 + share(random) * (back + ahead - 1);
      pickedApart = pickedApart && std::abs(s) >= 0.5;
      picks[k] = AddXY(x, ScaleXY(d, s));
    }
    // Nearly parallel lines have no crossing worth the name.
    if (!pickedApart || std::abs(std::sin(directions[0] - directions[1])) < 0.01) continue;
    TLine2D a(0, ToPoint2D(ends[0][0]), ToPoint2D(ends[0][1]));
    TLine2D b(1, ToPoint2D(ends[1][0]), ToPoint2D(ends[1][1]));
    const TEditOutcome outcome = TrimEntities(a, b, picks[0], picks[1]);
    ASSERT_TRUE(outcome.Changes()) << "case " << i;
    for (int k = 0; k < 2; ++k) {
      const auto& line = static_cast<const TLine2D&>(*outcome.Result.Changed[std::size_t(k)].Geometry);
      const TPointXY p0 = ToPointXY(line.WorldPoint(0)), p1 = ToPointXY(line.WorldPoint(1));
      // One end is the crossing, the other the original end on the pick's side.
      const TPointXY kept = DotXY(SubXY(picks[k], x), SubXY(ends[k][1], ends[k][0])) > 0 ? ends[k][1] : ends[k][0];
      const bool startAtX = DistanceXY(p0, x) < 1e-6;
      EXPECT_TRUE(startAtX || DistanceXY(p1, x) < 1e-6) << "case " << i << " line " << k;
      EXPECT_LT(DistanceXY(startAtX ? p1 : p0, kept), 1e-9) << "case " << i << " line " << k;
      EXPECT_TRUE(ProjectsIntoSegment(p0, p1, picks[k])) << "case " << i << " line " << k;
    }
    ++checked;
  }
  EXPECT_GT(checked, 3000);
}

TEST_F(Trim, ACircleBecomesAnArcInItsPlaceAndUndoGivesTheCircleBack) {
  // Run from the table with the picks clicked, as the user does. The circle sits between two other
  // entities on a layer of its own, so its place and layer show.
  Add(Line(10, 90, 30, 90));
  const std::int32_t circle = Add(Circle(100, 50, 20), 3);
  const std::int32_t line = Add(Line(60, 62, 140, 62));
  const std::string before = Bytes();
  Run(CommandId::Trim);
  EXPECT_EQ(panel.Mode(), PanelMode::Trim);
  EXPECT_FALSE(h.Prg.ObjectSnapOn);
  EXPECT_EQ(h.StateName(), "TCAD2DSeleziona2Ogg");
  h.Click(100 + 20 * std::cos(Degrees(10)), 50 + 20 * std::sin(Degrees(10)));  // the circle, at 10 degrees
  h.Click(130, 62);                                                            // the line, right of the crossing
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  // The circle's crossing nearest its pick is (116, 62); from angle 0 it keeps the part it was picked on.
  ExpectArc(circle, 100, 50, 20, 0, std::atan2(12, 16));
  EXPECT_EQ(Entity(circle).Layer, 3);
  EXPECT_EQ(tree.LayerOf(circle), 3);
  EXPECT_EQ(h.Doc.ObjectsInOrder()[1]->ID, circle);
  ExpectLine(line, 116, 62, 140, 62);
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::TrimLineArc);
  ExpectUndoRestores(before);
  EXPECT_TRUE(Entity(circle).Is<TCerchio2D>());
  EXPECT_EQ(tree.Count(), 3u);
}

TEST_F(Trim, ACircleThatMeetsNothingStaysACircle) {
  Add(Circle(0, 0, 5));
  Add(Line(-10, 8, 10, 8));
  const std::string before = Bytes();
  EXPECT_FALSE(TrimFirstTwo({5, 0}, {0, 8}));
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(undo.StepCount(), 0u);
}

TEST_F(Trim, ALineIsLengthenedToAnArcOnItsExtension) {
  Add(Line(-10, 3, -6, 3));
  Add(Arc(0, 0, 5, 0, Pi));
  const std::string before = Bytes();
  // The arc picked right of its crossing with y = 3 at (-4, 3): it keeps the part from there to its end.
  ASSERT_TRUE(TrimFirstTwo({-8, 3}, {5 * std::cos(Degrees(170)), 5 * std::sin(Degrees(170))}));
  ExpectLine(0, -10, 3, -4, 3);
  ExpectArc(1, 0, 0, 5, Pi - std::atan2(3, 4), std::atan2(3, 4));
  ExpectUndoRestores(before);
}

TEST_F(Trim, TwoArcsAreCutWhereBothOfThemAreAndNeverLengthened) {
  // Their circles meet at (4, 3) and (4, -3). The first arc is also drawn clockwise, from 90 degrees
  // to 0: it is cut as the arc it shows and written back counter-clockwise; undo gives its direction back.
  for (const bool clockwise : {false, true}) {
    SCOPED_TRACE(clockwise);
    h.Doc.DeleteAllObjects();
    undo.Clear();
    auto first = clockwise ? Arc(0, 0, 5, Degrees(90), 0) : Arc(0, 0, 5, 0, Degrees(90));
    if (clockwise) first->SetDirection(0);
    Add(std::move(first));
    Add(Arc(8, 0, 5, Degrees(90), Degrees(180)));
    const std::string before = Bytes();
    ASSERT_TRUE(TrimFirstTwo({5 * std::cos(Degrees(10)), 5 * std::sin(Degrees(10))},
                             {8 - 5 * std::cos(Degrees(10)), 5 * std::sin(Degrees(10))}));
    const double at = std::atan2(3, 4);
    ExpectArc(0, 0, 0, 5, 0, at);
    EXPECT_EQ(static_cast<TArco2D&>(Entity(0)).Direction(), 1);
    ExpectArc(1, 8, 0, 5, Pi - at, at);
    EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::TrimArcs);
    ExpectUndoRestores(before);
  }

  // Arcs whose circles cross only beyond their ends change nothing.
  h.Doc.DeleteAllObjects();
  Add(Arc(0, 0, 5, 0, Degrees(30)));
  Add(Arc(8, 0, 5, Degrees(90), Degrees(180)));
  const std::string apart = Bytes();
  EXPECT_FALSE(TrimFirstTwo({5, 0.5}, {3.1, 1}));
  EXPECT_EQ(Bytes(), apart);
}

TEST_F(Trim, TheCommandRefusesWrongClassesAndASingleEntityWithAMessage) {
  Add(Line(10, 10, 90, 10));
  Add(std::make_unique<TPolyline2D>(
      -1, std::vector<TPoint2D>{MakePoint2D(50, 0), MakePoint2D(50, 40), MakePoint2D(80, 40)}));
  const std::string before = Bytes();
  Run(CommandId::Trim);
  h.Click(20, 10);
  h.Click(50, 30);
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text,
            texts.S(LangKey::OnlyLinesArcsCircles) + "\n" + texts.S(LangKey::SelectLineArcCircle));
  EXPECT_EQ(services.Messages[0].Icon, TMessageIcon::Information);

  Run(CommandId::Trim);
  h.Click(20, 10);
  h.User(UserCode::Done);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  ASSERT_EQ(services.Messages.size(), 2u);
  EXPECT_EQ(services.Messages[1].Text, texts.S(LangKey::PickTwoEntities));
  EXPECT_EQ(services.Messages[1].Caption, texts.S(LangKey::WarningCaption));
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(undo.StepCount(), 0u);
}

struct Extend : test::ModifyFixture {
  TEditOutcome ExtendFirst(double length, const TPointXY& pick) { return ExtendEntity(Entity(0), length, pick); }
};

TEST_F(Extend, ALineGrowsOrShrinksAtTheEndNearerThePick) {
  struct Case {
    double Length;
    TPointXY Pick;
    double Want[4];
  };
  const Case cases[] = {
      {2, {9, 0}, {0, 0, 12, 0}},
      {2, {1, 0}, {-2, 0, 10, 0}},
      {-2, {9, 0}, {0, 0, 8, 0}},
      {2, {5, 3}, {-2, 0, 10, 0}},  // a tie goes to the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Length);
    h.Doc.DeleteAllObjects();
    undo.Clear();
    Add(Line(0, 0, 10, 0));
    const std::string before = Bytes();
    ASSERT_TRUE(Apply(ExtendFirst(c.Length, c.Pick)));
    ExpectLine(0, c.Want[0], c.Want[1], c.Want[2], c.Want[3]);
    EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::Extend);
    ExpectUndoRestores(before);
  }
}

TEST_F(Extend, AnArcGrowsByItsLengthAlongTheCircleUpToAFullTurn) {
  const float quarter = static_cast<float>(10 * Pi / 2);  // the panel holds the length in single precision
  struct Case {
    double Length;
    TPointXY Pick;
    double Start, Sweep;
  };
  const Case cases[] = {
      {10 * Pi / 2, {-9, 1}, 0, Pi + quarter / 10},             // at the end
      {10 * Pi / 2, {9, 1}, -quarter / 10, Pi + quarter / 10},  // at the start
      {-10 * Pi / 2, {-9, 1}, 0, Pi - quarter / 10},
      {1000, {-9, 1}, 0, 2 * Pi},  // longer than the rest of the turn: a full turn and no more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Length);
    h.Doc.DeleteAllObjects();
    undo.Clear();
    Add(Arc(0, 0, 10, 0, Pi));
    const std::string before = Bytes();
    ASSERT_TRUE(Apply(ExtendFirst(c.Length, c.Pick)));
    ExpectArc(0, 0, 0, 10, c.Start, c.Sweep, 1e-6);
    ExpectUndoRestores(before);
  }
  // A full turn is not extended any further.
  ASSERT_TRUE(Apply(ExtendFirst(1000, {-9, 1})));
  EXPECT_EQ(ExtendFirst(5, {9, 1}).Refusal, TEditRefusal::Nothing);
}

TEST_F(Extend, ATransformedPolylineMovesItsEndByTheLengthInWorldUnits) {
  Add(std::make_unique<TPolyline2D>(-1,
                                    std::vector<TPoint2D>{MakePoint2D(0, 0), MakePoint2D(10, 0), MakePoint2D(10, 10)}));
  Entity(0).SetModelMatrix(ComposeMatrix2D(ScalingMatrix2D(2, 2), TranslationMatrix2D(5, 0)));
  const std::string before = Bytes();
  ASSERT_TRUE(Apply(ExtendFirst(3, {25, 18})));
  auto& polyline = static_cast<TPolyline2D&>(Entity(0));
  EXPECT_TRUE(polyline.HasTransform());
  EXPECT_NEAR(polyline.WorldPoint(2).X, 25, 1e-9);
  EXPECT_NEAR(polyline.WorldPoint(2).Y, 23, 1e-9);
  EXPECT_NEAR(polyline.WorldPoint(0).X, 5, 1e-9);
  ExpectUndoRestores(before);

  // The first point moves away from the second when the pick is nearer the start.
  ASSERT_TRUE(Apply(ExtendFirst(-1, {6, 0})));
  EXPECT_NEAR(polyline.WorldPoint(0).X, 6, 1e-9);
}

TEST_F(Extend, WhatCannotBeExtendedStaysAsItIs) {
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TObject2D>()> Make;
    double Length;
    TEditRefusal Why;
  };
  const Case cases[] = {
      {"zero length", [] { return Line(0, 0, 10, 0); }, 0, TEditRefusal::Nothing},
      {"shortened past its start", [] { return Line(0, 0, 10, 0); }, -10, TEditRefusal::TooShort},
      {"arc shortened away", [] { return Arc(0, 0, 10, 0, Pi / 2); }, -20, TEditRefusal::TooShort},
      {"beyond single precision", [] { return Line(0, 0, 10, 0); }, 1e300, TEditRefusal::BadNumber},
      {"circle", [] { return Circle(0, 0, 5); }, 2, TEditRefusal::Nothing},
      {"closed polyline",
       [] {
         return std::make_unique<TPolyline2D>(
             -1, std::vector<TPoint2D>{MakePoint2D(0, 0), MakePoint2D(10, 0), MakePoint2D(10, 10), MakePoint2D(0, 0)});
       },
       2, TEditRefusal::Nothing},
      {"polyline end segment shortened away",
       [] {
         return std::make_unique<TPolyline2D>(
             -1, std::vector<TPoint2D>{MakePoint2D(0, 0), MakePoint2D(1, 0), MakePoint2D(9, 0)});
       },
       -1, TEditRefusal::TooShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    h.Doc.DeleteAllObjects();
    Add(c.Make());
    const std::string before = Bytes();
    EXPECT_EQ(ExtendFirst(c.Length, {0.5, 0}).Refusal, c.Why);
    EXPECT_EQ(Bytes(), before);
  }
}

TEST_F(Extend, TheCommandTakesTheTypedLengthAndThePickedEnd) {
  Add(Line(20, 20, 120, 20));
  const std::string before = Bytes();
  Run(CommandId::Extend);
  EXPECT_EQ(panel.Mode(), PanelMode::Extend);
  EXPECT_EQ(h.StateName(), "TQZ2D_Select1Object");
  panel.CellChanged(0, "7.5");  // typed while the command waits for the pick
  h.Click(110, 20);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  ExpectLine(0, 20, 20, 127.5, 20);
  ExpectUndoRestores(before);
}

}  // namespace
}  // namespace vorlan
