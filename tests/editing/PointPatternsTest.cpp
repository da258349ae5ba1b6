// The point patterns: the grid with its reference point at every angle, the bolt circle both ways round
// and with holes, counts beyond the limit and numbers beyond the range of floats; placing a pattern
// with the mouse (with an edit of the panel while it is placed), and points spread along open, closed,
// curved and zero-length chains.

#include <cmath>

#include "ModifyTestSupport.h"
#include "editing/Chains.h"
#include "editing/DrawCommands.h"
#include "editing/PointPatterns.h"
#include "geometry/ACurva.h"
#include "geometry/Vector2D.h"
#include "platform/Language.h"

namespace vorlan {
namespace {

using test::Degrees;
using test::Pi;

// The members of a pattern: the positions of its points, and its circles as (centre, radius).
struct TMembers {
  std::vector<TPointXY> Points;
  std::vector<std::pair<TPointXY, double>> Circles;
};

TMembers MembersOf(TContainer2D& container) {
  TMembers members;
  auto it = container.Objects.GetIterator();
  for (TGraphicObject* item : it) {
    if (auto* point = dynamic_cast<TPunto2D*>(item)) members.Points.push_back(ToPointXY(point->WorldPoint(0)));
    if (auto* circle = dynamic_cast<TCerchio2D*>(item)) {
      const TPointXY c = ToPointXY(circle->WorldPoint(0));
      members.Circles.push_back({c, DistanceXY(c, ToPointXY(circle->WorldPoint(1)))});
    }
  }
  return members;
}

void ExpectPoints(const std::vector<TPointXY>& actual, const std::vector<TPointXY>& expected, double tol = 1e-5) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].X, expected[i].X, tol) << "point " << i;
    EXPECT_NEAR(actual[i].Y, expected[i].Y, tol) << "point " << i;
  }
}

TEST(PointGrid, TheInitialGridHoldsTwentyFivePointsRowByRow) {
  TPattern grid = MakePointGrid(10, 10, 5, 5, 0);
  ASSERT_TRUE(grid.Container);
  EXPECT_FALSE(grid.Message);
  std::vector<TPointXY> expected;
  for (int row = 0; row < 5; ++row)
    for (int m = 0; m < 5; ++m) expected.push_back({10.0 * m, 10.0 * row});
  ExpectPoints(MembersOf(*grid.Container).Points, expected);
  EXPECT_EQ(grid.Container->ReferencePoint.X, 0);
  EXPECT_EQ(grid.Container->ReferencePoint.Y, 0);
}

TEST(PointGrid, TheReferencePointIsTheCornerOfTheBoxAtEveryAngle) {
  // Three points a row 10 apart, two rows 5 apart: at 90 degrees the rows run upwards, the second to the
  // left of the first.
  TPattern grid = MakePointGrid(10, 5, 3, 2, 90);
  ExpectPoints(MembersOf(*grid.Container).Points, {{0, 0}, {0, 10}, {0, 20}, {-5, 0}, {-5, 10}, {-5, 20}});
  EXPECT_NEAR(grid.Container->ReferencePoint.X, -5, 1e-6);
  EXPECT_NEAR(grid.Container->ReferencePoint.Y, 0, 1e-6);

  // In every quadrant the reference point is the lower left corner of the box around the grid, whose
  // first point lies at the origin; angles of a turn or more, and negative ones, count as their rest.
  for (const double angle : {0.0, 30.0, 90.0, 135.0, 180.0, 200.0, 270.0, 300.0, 359.0, 390.0, -30.0, -400.0}) {
    SCOPED_TRACE(angle);
    TPattern g = MakePointGrid(10, 5, 3, 2, angle);
    ASSERT_TRUE(g.Container);
    const TMembers members = MembersOf(*g.Container);
    double left = 0, bottom = 0;
    for (const TPointXY& p : members.Points) {
      left = std::min(left, p.X);
      bottom = std::min(bottom, p.Y);
    }
    EXPECT_NEAR(g.Container->ReferencePoint.X, left, 1e-5);
    EXPECT_NEAR(g.Container->ReferencePoint.Y, bottom, 1e-5);
    EXPECT_NEAR(members.Points[0].X, 0, 1e-9);
    EXPECT_NEAR(members.Points[0].Y, 0, 1e-9);
  }
}

TEST(PointGrid, ANegativeAngleGivesTheSameGridAsItsTurn) {
  TPattern negative = MakePointGrid(10, 5, 3, 2, -30);
  TPattern positive = MakePointGrid(10, 5, 3, 2, 330);
  ExpectPoints(MembersOf(*negative.Container).Points, MembersOf(*positive.Container).Points, 1e-9);
  EXPECT_EQ(negative.Container->ReferencePoint.X, positive.Container->ReferencePoint.X);
  EXPECT_EQ(negative.Container->ReferencePoint.Y, positive.Container->ReferencePoint.Y);
}

TEST(BoltCircle, PointsRunRoundTheCircleByTheStep) {
  TPattern bolt = MakeBoltCircle(50, 0, 45, 8, 0);
  ASSERT_TRUE(bolt.Container);
  const TMembers members = MembersOf(*bolt.Container);
  std::vector<TPointXY> expected;
  for (int k = 0; k < 8; ++k) expected.push_back({50 * std::cos(Degrees(45 * k)), 50 * std::sin(Degrees(45 * k))});
  ExpectPoints(members.Points, expected);
  EXPECT_TRUE(members.Circles.empty());
  EXPECT_NEAR(bolt.Container->ReferencePoint.X, -50, 1e-5);
  EXPECT_NEAR(bolt.Container->ReferencePoint.Y, -50, 1e-5);

  // A step of -45 runs clockwise: the second point lies at -45 degrees.
  TPattern clockwise = MakeBoltCircle(50, 0, -45, 3, 0);
  ExpectPoints(MembersOf(*clockwise.Container).Points,
               {{50, 0}, {50 * std::cos(Degrees(-45)), 50 * std::sin(Degrees(-45))}, {0, -50}}, 1e-4);

  // Holes: a circle of the diameter about every point; the reference point takes the holes in.
  TPattern holes = MakeBoltCircle(20, 90, 180, 2, 4);
  const TMembers withHoles = MembersOf(*holes.Container);
  ExpectPoints(withHoles.Points, {{0, 20}, {0, -20}});
  ASSERT_EQ(withHoles.Circles.size(), 2u);
  EXPECT_NEAR(withHoles.Circles[1].first.Y, -20, 1e-5);
  EXPECT_NEAR(withHoles.Circles[1].second, 2, 1e-9);
  EXPECT_NEAR(holes.Container->ReferencePoint.X, -2, 1e-5);
  EXPECT_NEAR(holes.Container->ReferencePoint.Y, -22, 0.01);  // the box of a circle is that of its outline

  EXPECT_EQ(MakeBoltCircle(50, 0, 45, 0, 0).Container->Objects.Count(), 0);
  EXPECT_EQ(MakeBoltCircle(50, 0, 45, -3, 0).Container->Objects.Count(), 0);
}

TEST(PointPatterns, CountsAreCappedAndNumbersBeyondRangeMakeNothing) {
  struct Case {
    const char* Name;
    TPattern Pattern;
    int Points;
    std::optional<LangKey> Message;
  };
  Case cases[] = {
      {"grid with a huge row", MakePointGrid(1, 1, 1e12, 5, 0), MaxPatternPoints, PatternMessage::CountCapped},
      {"grid of huge rows", MakePointGrid(1, 1, 1000, 1e9, 0), MaxPatternPoints, PatternMessage::CountCapped},
      {"grid at the limit", MakePointGrid(1, 1, MaxPatternPoints, 1, 0), MaxPatternPoints, std::nullopt},
      {"bolt circle", MakeBoltCircle(50, 0, 1, 4e9, 0), MaxPatternPoints, PatternMessage::CountCapped},
      {"grid spacing beyond floats", MakePointGrid(1e39, 1, 3, 3, 0), -1, PatternMessage::BadNumber},
      {"grid of no number", MakePointGrid(std::nan(""), 1, 3, 3, 0), -1, PatternMessage::BadNumber},
      {"bolt radius beyond floats", MakeBoltCircle(1e300, 0, 45, 8, 0), -1, PatternMessage::BadNumber},
      {"bolt of an endless angle", MakeBoltCircle(50, INFINITY, 45, 8, 0), -1, PatternMessage::BadNumber},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Pattern.Message, c.Message);
    if (c.Points < 0) {
      EXPECT_FALSE(c.Pattern.Container);
      continue;
    }
    ASSERT_TRUE(c.Pattern.Container);
    EXPECT_EQ(MembersOf(*c.Pattern.Container).Points.size(), std::size_t(c.Points));
  }
}

struct PatternCommands : test::ModifyFixture {
  PatternCommands() {
    // As the window does: an edit of the panel runs the pattern again while it is being placed.
    panel.OnParameterEdited = [this](PanelMode mode) {
      if (const std::optional<CommandId> command = CommandRerunByMode(mode)) Run(*command);
    };
    h.Prg.OnIdle = [this] { panel.SetMode(PanelMode::None); };
  }
  std::vector<TPointXY> DrawingPoints() {
    std::vector<TPointXY> points;
    auto it = h.Doc.ObjectsIterator();
    for (TGraphicObject* item : it)
      if (auto* point = dynamic_cast<TPunto2D*>(item)) points.push_back(ToPointXY(point->WorldPoint(0)));
    return points;
  }
};

TEST_F(PatternCommands, AGridIsPlacedWithItsFirstPointOnTheClick) {
  h.Doc.CurrentLayer = 2;
  const std::string before = Bytes();
  Run(CommandId::PointGrid);
  EXPECT_EQ(panel.Mode(), PanelMode::PointGrid);
  EXPECT_EQ(h.StateName(), "TQZ2D_PositionObject");
  // Three points a row, two rows, typed while the grid follows the cursor.
  panel.CellChanged(2, "3");
  panel.CellChanged(3, "2");
  EXPECT_EQ(h.StateName(), "TQZ2D_PositionObject");
  h.MoveTo(50, 50);
  h.Click(100, 20);
  // The exploded pattern's state stays until the user cancels it or another command starts.
  EXPECT_EQ(h.StateName(), "TQZ2D_ExplodeContainer");
  ExpectPoints(DrawingPoints(), {{100, 20}, {110, 20}, {120, 20}, {100, 30}, {110, 30}, {120, 30}});
  EXPECT_EQ(h.Doc.ObjectsCount(), 6);
  EXPECT_EQ(Entity(5).Layer, 2);
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::Create);
  EXPECT_EQ(undo.StepList()[0].Count, 6);
  ExpectUndoRestores(before);

  // Once the interaction is over, an edit only stores its value.
  h.Prg.CancelOperation();
  EXPECT_EQ(panel.Mode(), PanelMode::None);
  panel.CellChanged(2, "4");
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(panel.Parameter(7), 4);
}

TEST_F(PatternCommands, ACountOfNoneLeavesNothingToPlaceUntilANewCount) {
  Run(CommandId::PointGrid);
  panel.CellChanged(2, "0");
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(panel.Mode(), PanelMode::PointGrid);
  panel.CellChanged(2, "2");
  EXPECT_EQ(h.StateName(), "TQZ2D_PositionObject");
  h.Click(10, 10);
  EXPECT_EQ(DrawingPoints().size(), 10u);  // two a row, five rows
}

TEST_F(PatternCommands, ABoltCircleIsPlacedAboutTheClickAndACappedCountIsReported) {
  Run(CommandId::BoltCircle);
  EXPECT_EQ(panel.Mode(), PanelMode::BoltCircle);
  panel.CellChanged(2, "90");
  panel.CellChanged(3, "4");
  h.Click(100, 50);
  ExpectPoints(DrawingPoints(), {{150, 50}, {100, 100}, {50, 50}, {100, 0}});

  Run(CommandId::BoltCircle);
  panel.CellChanged(3, "1e15");
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text,
            FormatCounts(texts.S(LangKey::PatternCountCut), {std::uint32_t(MaxPatternPoints)}));
  EXPECT_EQ(h.StateName(), "TQZ2D_PositionObject");
  h.User(UserCode::Cancel);
  EXPECT_EQ(h.Doc.ObjectsCount(), 4);
}

// Contours built by hand: a start vertex, then the segments.
TACurva Contour(std::vector<TAVertice> vertices, bool closed = false) {
  TACurva contour;
  contour.Vertices = std::move(vertices);
  contour.Closed = closed;
  return contour;
}

TEST(PointsAlong, PointsSpreadEvenlyAlongOpenClosedAndCurvedChains) {
  // An open chain of length 10 in two segments: 0, 5 and 10.
  TPointsAlong open =
      PointsAlongContour(Contour({StraightVertex({0, 0}), StraightVertex({3, 0}), StraightVertex({3, 7})}), 3);
  EXPECT_DOUBLE_EQ(open.Length, 10);
  EXPECT_DOUBLE_EQ(open.Spacing, 5);
  ExpectPoints(open.Points, {{0, 0}, {3, 2}, {3, 7}});

  // A closed square of side 3 with 4 points: 0, 4 and 8; the fourth lies on the first and is left out.
  TPointsAlong closed =
      PointsAlongContour(Contour({StraightVertex({0, 0}), StraightVertex({3, 0}), StraightVertex({3, 3}),
                                  StraightVertex({0, 3}), StraightVertex({0, 0})},
                                 true),
                         4);
  EXPECT_DOUBLE_EQ(closed.Length, 12);
  ExpectPoints(closed.Points, {{0, 0}, {3, 1}, {1, 3}});

  // Several points on one segment, and arcs both ways round: a half circle counter-clockwise from
  // (5, 0) over the top, then a clockwise half circle under its centre.
  TPointsAlong many = PointsAlongContour(Contour({StraightVertex({0, 0}), StraightVertex({8, 0})}), 5);
  ExpectPoints(many.Points, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}});
  TPointsAlong arcs =
      PointsAlongContour(Contour({StraightVertex({5, 0}), ArcVertex(VertexKind::ArcCCW, {-5, 0}, {0, 0}),
                                  ArcVertex(VertexKind::ArcCW, {-15, 0}, {-10, 0})}),
                         5);
  EXPECT_NEAR(arcs.Length, 10 * Pi, 1e-9);
  ExpectPoints(arcs.Points, {{5, 0}, {0, 5}, {-5, 0}, {-10, -5}, {-15, 0}}, 1e-9);
}

TEST(PointsAlong, ShortCountsAndChainsWithoutLengthMakeNothing) {
  const TACurva line = Contour({StraightVertex({0, 0}), StraightVertex({10, 0})});
  EXPECT_TRUE(PointsAlongContour(line, 1).Points.empty());
  EXPECT_TRUE(PointsAlongContour(line, 0).Points.empty());
  EXPECT_FALSE(PointsAlongContour(line, 1).Message);
  // A chain of one point, or of segments that go nowhere: a message, not an endless walk.
  for (const TACurva& empty : {Contour({StraightVertex({4, 4})}),
                               Contour({StraightVertex({4, 4}), StraightVertex({4, 4}), StraightVertex({4, 4})})}) {
    const TPointsAlong along = PointsAlongContour(empty, 3);
    EXPECT_TRUE(along.Points.empty());
    EXPECT_EQ(along.Message, PatternMessage::ChainWithoutLength);
  }
  const TPointsAlong capped = PointsAlongContour(line, 2000000000);
  EXPECT_EQ(capped.Message, PatternMessage::CountCapped);
  EXPECT_EQ(capped.Points.size(), std::size_t(MaxPatternPoints));
}

TEST(PointsAlong, EntitiesAreHolesAndPointsAsTheOptionsSay) {
  const std::vector<TPointXY> points = {{0, 0}, {5, 0}};
  struct Case {
    bool Points, Holes;
    double Radius;
    std::size_t Circles, PointEntities;
  };
  const Case cases[] = {{true, false, 1, 0, 2},
                        {false, true, 1.5, 2, 0},
                        {true, true, 1, 2, 2},
                        {true, true, 0, 0, 2},
                        {false, false, 1, 0, 0}};
  for (const Case& c : cases) {
    const TEditResult result = PointsAlongEntities(points, {3, c.Points, c.Holes, c.Radius}, 7);
    EXPECT_EQ(result.Kind, UndoKind::Create);
    std::size_t circles = 0, pointEntities = 0;
    for (const TNewObject& added : result.Added) {
      EXPECT_EQ(added.Layer, 7);
      if (auto* circle = dynamic_cast<TCerchio2D*>(added.Object.get())) {
        ++circles;
        EXPECT_NEAR(DistanceXY(ToPointXY(circle->WorldPoint(0)), ToPointXY(circle->WorldPoint(1))), c.Radius, 1e-12);
      }
      if (dynamic_cast<TPunto2D*>(added.Object.get())) ++pointEntities;
    }
    EXPECT_EQ(circles, c.Circles);
    EXPECT_EQ(pointEntities, c.PointEntities);
  }
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

struct PointsAlongCommand : test::ModifyFixture {
  PointsAlongCommand() {
    settings.OnShowPage = [this] { ++shown; };
    settings.Options = {3, true, true, 0.5};
  }
  void RunPointsAlong() {
    TCommandContext context{h.Prg, panel, &chains, nullptr, &settings};
    ASSERT_TRUE(StandardCommands().Run(CommandId::PointsAlongChain, context));
  }
  // Picks the chain through the page's button; gives whether a chain came back.
  bool Pick(double x, double y) {
    picked = 0;
    StartPointsAlongPick(h.Prg, chains, [this](TCatena&) { ++picked; });
    h.Click(x, y);
    return picked == 1;
  }

  TChainContext chains;
  TPointsAlongSettings settings;
  int shown = 0;
  int picked = 0;
};

TEST_F(PointsAlongCommand, ThePickedChainGetsItsPointsWithOneUndoStep) {
  Add(test::Line(20, 20, 60, 20));
  Add(test::Line(60, 20, 60, 80));
  chains.WorkingChains.Add(std::make_unique<TCatena>());  // an old chain, cleared by the command
  RunPointsAlong();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(chains.WorkingChains.Empty());
  EXPECT_FALSE(panel.GroupVisible());
  const std::string before = Bytes();
  ASSERT_TRUE(Pick(40, 20));
  ASSERT_EQ(chains.WorkingChains.Count(), 1u);
  // Length 100 in two lines: points at 0, 50 and 100, each a point and a hole of radius 0.5.
  const TPointsAlongChains preview = PointsAlongChains(chains.WorkingChains, settings.Options, 0);
  EXPECT_DOUBLE_EQ(preview.Length, 100);
  EXPECT_DOUBLE_EQ(preview.Spacing, 50);
  EXPECT_EQ(Bytes(), before);  // previewing changes nothing
  h.Doc.CurrentLayer = 3;
  EXPECT_EQ(CommitPointsAlong(h.Prg, chains.WorkingChains, settings.Options), 6u);
  EXPECT_EQ(h.Doc.ObjectsCount(), 8);
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::Create);
  EXPECT_EQ(undo.StepList()[0].Count, 6);
  auto* middle = dynamic_cast<TPunto2D*>(&Entity(5));
  ASSERT_NE(middle, nullptr);
  EXPECT_NEAR(middle->WorldPoint(0).X, 60, 1e-9);
  EXPECT_NEAR(middle->WorldPoint(0).Y, 30, 1e-9);
  EXPECT_EQ(middle->Layer, 3);
  ExpectUndoRestores(before);
}

TEST_F(PointsAlongCommand, AChainWithoutLengthIsReportedNotWalked) {
  Add(test::Line(50, 50, 50, 50));
  RunPointsAlong();
  ASSERT_TRUE(Pick(50, 50));
  const std::string before = Bytes();
  EXPECT_EQ(CommitPointsAlong(h.Prg, chains.WorkingChains, settings.Options), 0u);
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, texts.S(LangKey::ChainHasNoLength));
  EXPECT_EQ(Bytes(), before);
}

}  // namespace
}  // namespace vorlan
