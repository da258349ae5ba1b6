// The offset command: the exact offsets of lines, arcs and circles and the contour offsets of frames,
// polylines and curves on both sides; and the command run as a user runs it (pick, live preview, a new
// distance, flip, commit in copy and in move mode, undo), including a source deleted before the commit
// and an offset that vanishes in move mode.

#include <set>

#include "ModifyTestSupport.h"
#include "editing/Offset.h"
#include "geometry/EntityGeometry.h"
#include "geometry/Vector2D.h"
#include "model/Text2D.h"

namespace vorlan {
namespace {

using test::Circle;
using test::Line;
using test::Pi;

std::vector<TPointXY> WorldPoints(TObject2D& object) {
  std::vector<TPointXY> points;
  auto* primitive = dynamic_cast<TPrimitive2D*>(&object);
  if (!primitive) return points;
  for (std::uint32_t i = 0; i < primitive->ControlPoints().Count(); ++i) {
    const TPoint2D p = primitive->WorldPoint(i);
    points.push_back(MakeXY(p.X, p.Y));
  }
  return points;
}

void ExpectPoints(TObject2D& object, const std::vector<TPointXY>& want) {
  const std::vector<TPointXY> got = WorldPoints(object);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].X, want[i].X, 1e-9) << "point " << i;
    EXPECT_NEAR(got[i].Y, want[i].Y, 1e-9) << "point " << i;
  }
}

// The box of a closed polyline, checked to be a sharp-cornered rectangle.
void ExpectRectangle(TObject2D& object, double x0, double y0, double x1, double y1) {
  ASSERT_TRUE(object.Is<TPolyline2D>());
  const std::vector<TPointXY> points = WorldPoints(object);
  ASSERT_EQ(points.size(), 5u);  // four corners, the first repeated to close it
  EXPECT_EQ(points.front().X, points.back().X);
  EXPECT_EQ(points.front().Y, points.back().Y);
  for (const TPointXY& p : points) {
    EXPECT_TRUE(std::abs(p.X - x0) < 1e-9 || std::abs(p.X - x1) < 1e-9) << p.X;
    EXPECT_TRUE(std::abs(p.Y - y0) < 1e-9 || std::abs(p.Y - y1) < 1e-9) << p.Y;
  }
}

TEST(OffsetEntity, LinesArcsAndCirclesAreOffsetExactly) {
  auto line = Line(0, 0, 10, 0);
  for (const bool flipped : {false, true}) {
    auto out = OffsetEntity(*line, 2, flipped);
    ASSERT_EQ(out.size(), 1u);
    const double y = flipped ? -2 : 2;
    ExpectPoints(*out[0], {{0, y}, {10, y}});
  }
  auto circle = Circle(3, 4, 5);
  for (const auto& [flipped, radius] : {std::pair{false, 4.0}, std::pair{true, 6.0}}) {
    auto out = OffsetEntity(*circle, 1, flipped);
    ASSERT_EQ(out.size(), 1u);
    auto* c = dynamic_cast<TCerchio2D*>(out[0].get());
    ASSERT_NE(c, nullptr);
    const TArcGeometry g = FullCircleArcGeometry(*c);
    EXPECT_NEAR(g.Radius, radius, 1e-12);
    EXPECT_NEAR(g.Centre.X, 3, 1e-12);
    EXPECT_NEAR(g.Centre.Y, 4, 1e-12);
  }
  auto arc = test::Arc(0, 0, 5, 0, Pi / 2);
  for (const auto& [flipped, radius] : {std::pair{false, 4.0}, std::pair{true, 6.0}}) {
    auto out = OffsetEntity(*arc, 1, flipped);
    ASSERT_EQ(out.size(), 1u);
    auto* a = dynamic_cast<TArco2D*>(out[0].get());
    ASSERT_NE(a, nullptr);
    const TArcGeometry g = a->GetArcGeometry();
    EXPECT_NEAR(g.Radius, radius, 1e-12);
    EXPECT_NEAR(g.StartAngle, 0, 1e-12);
    EXPECT_NEAR(g.EndAngle, Pi / 2, 1e-12);
  }
  // Inwards by the radius or more leaves no circle or arc to make.
  EXPECT_TRUE(OffsetEntity(*circle, 5, false).empty());
  EXPECT_TRUE(OffsetEntity(*arc, 7, false).empty());
}

TEST(OffsetEntity, OutlinesGoThroughTheirContour) {
  // A frame and a closed polyline, the polyline drawn clockwise and carried by a transform: both grow
  // unflipped and shrink flipped, with sharp corners.
  TFrame2D frame(-1, MakePoint2D(0, 0), MakePoint2D(10, 10));
  TPolyline2D square(-1, std::vector<TPoint2D>{MakePoint2D(0, 0), MakePoint2D(0, 10), MakePoint2D(10, 10),
                                               MakePoint2D(10, 0), MakePoint2D(0, 0)});
  square.SetModelMatrix(TranslationMatrix2D(100, 0));
  for (const bool flipped : {false, true}) {
    SCOPED_TRACE(flipped);
    const double d = flipped ? 1 : -1;
    auto fromFrame = OffsetEntity(frame, 1, flipped);
    ASSERT_EQ(fromFrame.size(), 1u);
    ExpectRectangle(*fromFrame[0], d, d, 10 - d, 10 - d);
    auto fromSquare = OffsetEntity(square, 1, flipped);
    ASSERT_EQ(fromSquare.size(), 1u);
    ExpectRectangle(*fromSquare[0], 100 + d, d, 110 - d, 10 - d);
  }
  // An open polyline moves to the right of its direction, one miter point at the outer corner.
  TPolyline2D open(-1, std::vector<TPoint2D>{MakePoint2D(0, 0), MakePoint2D(10, 0), MakePoint2D(10, 10)});
  auto right = OffsetEntity(open, 1, false);
  ASSERT_EQ(right.size(), 1u);
  ExpectPoints(*right[0], {{0, -1}, {11, -1}, {11, 10}});
  auto left = OffsetEntity(open, 1, true);
  ASSERT_EQ(left.size(), 1u);
  ExpectPoints(*left[0], {{0, 1}, {9, 1}, {9, 10}});
  // A closed ellipse grows and shrinks as its polygon does: wholly outside it, or wholly inside.
  TEllipse2D ellipse(-1, MakePoint2D(-20, -10), MakePoint2D(20, 10));
  for (const bool flipped : {false, true}) {
    auto out = OffsetEntity(ellipse, 2, flipped);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_GT(WorldPoints(*out[0]).size(), 8u);
    for (const TPointXY& p : WorldPoints(*out[0])) {
      const double e = (p.X * p.X) / 400 + (p.Y * p.Y) / 100;
      EXPECT_TRUE(flipped ? e < 1 : e > 1) << p.X << " " << p.Y;
    }
  }
  // A shrunk-away outline and a class with no offset give nothing.
  EXPECT_FALSE(OffsetEntity(frame, 6, false).empty());
  EXPECT_TRUE(OffsetEntity(frame, 6, true).empty());
  TText2D text(-1, MakeRect2D(0, 0, 10, 2), 2, "abc");
  EXPECT_TRUE(OffsetEntity(text, 1, false).empty());
}

struct OffsetCommand : test::ModifyFixture {
  OffsetCommand() {
    settings.OnShowPanel = [this] { ++panelShown; };
  }
  void Start() {
    TCommandContext context{h.Prg, panel};
    context.Offset = &settings;
    ASSERT_TRUE(StandardCommands().Run(CommandId::Offset, context));
  }
  // The pixel rows of the horizontal strokes in the view's picture since it was last cleared.
  std::set<int> StrokeRows() const {
    std::set<int> rows;
    for (const test::TCanvasCall& call : h.Surface.Offscreen.Calls) {
      if (call.Kind == "FillRect") rows.clear();
      if (call.Kind == "Polyline" && call.Points.size() == 2 && call.Points[0].Y == call.Points[1].Y)
        rows.insert(call.Points[0].Y);
    }
    return rows;
  }
  TOffsetSettings settings;
  int panelShown = 0;
};

TEST_F(OffsetCommand, PickPreviewsFlipsAndCommitsACopy) {
  const std::int32_t source = Add(Line(20, 50, 80, 50));
  const std::string before = Bytes();
  settings.Distance = 2;
  Start();
  EXPECT_EQ(panelShown, 1);
  ASSERT_NE(settings.Current, nullptr);
  h.Click(50, 50);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(settings.Current->SourceID, source);
  // The preview is drawn, nothing is added: the line at row r and its copy two pixels above.
  EXPECT_EQ(h.Doc.ObjectsCount(), 1);
  const std::set<int> shown = StrokeRows();
  ASSERT_EQ(shown.size(), 2u);
  const int row = *shown.rbegin();
  EXPECT_NEAR(*shown.begin(), row - 2, 1);  // above: to the left of the line's direction
  settings.Current->SetDistance(5);
  std::set<int> rows = StrokeRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(*rows.rbegin(), row);
  EXPECT_NEAR(*rows.begin(), row - 5, 1);
  settings.Current->FlipSide();
  rows = StrokeRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(*rows.begin(), row);
  EXPECT_NEAR(*rows.rbegin(), row + 5, 1);
  EXPECT_EQ(Bytes(), before);

  const std::vector<std::int32_t> ids = settings.Current->Commit(false);
  ASSERT_EQ(ids.size(), 1u);
  ExpectLine(ids[0], 20, 45, 80, 45);
  ExpectLine(source, 20, 50, 80, 50);
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::OffsetCopy);
  ExpectUndoRestores(before);
}

TEST_F(OffsetCommand, MoveModeRemovesTheSourceAndUndoBringsItBack) {
  h.Doc.CurrentLayer = 3;
  const std::int32_t source = Add(Circle(100, 50, 10), 1);
  const std::string before = Bytes();
  Start();
  h.Click(110, 50);
  ASSERT_EQ(settings.Current->SourceID, source);
  const std::vector<std::int32_t> ids = settings.Current->Commit(true);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(h.Doc.GetObject(source), nullptr);
  auto* copy = dynamic_cast<TCerchio2D*>(h.Doc.GetObject(ids[0]));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Layer, 3);  // on the current layer
  EXPECT_NEAR(FullCircleArcGeometry(*copy).Radius, 9, 1e-12);
  ASSERT_EQ(undo.StepCount(), 1u);
  EXPECT_EQ(undo.StepList()[0].Kind, UndoKind::OffsetMove);
  EXPECT_EQ(undo.StepList()[0].Count, 2);
  ExpectUndoRestores(before);
  EXPECT_NE(h.Doc.GetObject(source), nullptr);
  EXPECT_EQ(h.Doc.GetObject(ids[0]), nullptr);
}

TEST_F(OffsetCommand, NothingToOffsetChangesNothing) {
  // An offset that vanishes in move mode keeps its source and records no step.
  const std::int32_t small = Add(Circle(100, 50, 1));
  Start();
  h.Click(101, 50);
  ASSERT_EQ(settings.Current->SourceID, small);
  const std::string before = Bytes();
  EXPECT_TRUE(settings.Current->Commit(true).empty());
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(undo.StepCount(), 0u);

  // A source deleted after it was picked is not reached through a stale reference: nothing happens.
  const std::int32_t line = Add(Line(20, 20, 80, 20));
  Start();
  h.Click(50, 20);
  ASSERT_EQ(settings.Current->SourceID, line);
  h.Doc.DeleteObjects({line});
  const std::string without = Bytes();
  settings.Current->Preview();
  EXPECT_TRUE(settings.Current->Commit(true).empty());
  EXPECT_EQ(Bytes(), without);
  EXPECT_EQ(undo.StepCount(), 0u);

  // No pick at all.
  Start();
  EXPECT_TRUE(settings.Current->Commit(false).empty());
  // The panel closed while the pick was still awaited: the pick then goes nowhere.
  settings.Current.reset();
  h.Click(101, 50);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(Bytes(), without);
}

TEST_F(OffsetCommand, WithoutThePanelItOnlyPreviews) {
  Add(Line(20, 50, 80, 50));
  const std::string before = Bytes();
  Run(CommandId::Offset);
  h.Click(50, 50);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_EQ(StrokeRows().size(), 2u);
  EXPECT_EQ(Bytes(), before);
}

}  // namespace
}  // namespace vorlan
