// Chains built from drawing entities: ordering and the chain tolerance, the vertices of each entity
// class, orientation, layers, point chains with the diameter filter, the drilling order, the nearest
// point, the start scroll and the ID counter. The indexed ordering is checked against a plain reading
// of the list-order rule on random drawings.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "editing/Chains.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "platform/Stream.h"
#include "platform/Tolerances.h"

namespace vorlan {
namespace {

// Fixture over a bare document and chain context. Objects are placed on layer 0 unless a layer is
// given, and the helpers return raw pointers to the objects the document now holds.
struct ChainsTest : ::testing::Test {
  template <typename T>
  T* Add(std::unique_ptr<T> object, std::uint8_t layer = 0) {
    T* raw = object.get();
    doc.AddObjectOnLayer(-1, layer, std::move(object));
    return raw;
  }
  TLine2D* Line(double x0, double y0, double x1, double y1, std::uint8_t layer = 0) {
    return Add(std::make_unique<TLine2D>(-1, MakePoint2D(x0, y0), MakePoint2D(x1, y1)), layer);
  }
  // A circle is given by its centre and one point on it, here (cx + r, cy), so its radius is r.
  // Arcs are built the same way and also take start and end angles in radians.
  TCerchio2D* Circle(double cx, double cy, double r, std::uint8_t layer = 0) {
    return Add(std::make_unique<TCerchio2D>(-1, MakePoint2D(cx, cy), MakePoint2D(cx + r, cy)), layer);
  }
  TArco2D* Arc(double cx, double cy, double r, double a1, double a2) {
    return Add(std::make_unique<TArco2D>(-1, MakePoint2D(cx, cy), MakePoint2D(cx + r, cy), a1, a2));
  }
  // Objects in the document's iteration order; the tests index this list by the order in which
  // they added the objects, as in Objects()[5] for the sixth one.
  std::vector<TObject2D*> Objects() {
    std::vector<TObject2D*> all;
    auto it = doc.ObjectsIterator();
    for (TGraphicObject* item : it) all.push_back(static_cast<TObject2D*>(item));
    return all;
  }
  TCatena& Chain(std::size_t i) { return chains.WorkingChains[i]; }

  TQZCmp2D doc;
  TChainContext chains;
};

void ExpectPoint(const TPointXY& p, double x, double y, double tol = 1e-9) {
  EXPECT_NEAR(p.X, x, tol);
  EXPECT_NEAR(p.Y, y, tol);
}

// Both coordinates must differ by less than 1e-9, the same margin that ExpectPoint uses by
// default.
bool SamePlace(const TPointXY& p, const TPointXY& q) {
  return std::fabs(p.X - q.X) < 1e-9 && std::fabs(p.Y - q.Y) < 1e-9;
}

// ------------------------------------------------------------------------------------- chain building

TEST_F(ChainsTest, TheEndPointsShownAreThoseOfShownChainableObjects) {
  Line(0, 0, 10, 0);
  Arc(0, 0, 5, 0, Pi / 2);
  Add(std::make_unique<TPunto2D>(-1, MakePoint2D(7, 7)));  // a point cannot be chained
  Line(50, 50, 60, 60, 3)->Visible = true;                 // on a hidden layer
  Line(20, 20, 30, 20)->Visible = false;                   // hidden itself
  doc.Layers.Item(3).Visible = false;
  const std::vector<TPointXY> points = ChainableEndPoints(doc);
  // Four ends remain: the two of the line at y = 0 and the two of the radius-5 arc from 0 to pi/2,
  // at (5,0) and (0,5).
  ASSERT_EQ(points.size(), 4u);
  ExpectPoint(points[0], 0, 0);
  ExpectPoint(points[1], 10, 0);
  // The arc's two ends, in the order of its direction.
  const bool forward = SamePlace(points[2], TPointXY{5, 0});
  ExpectPoint(points[forward ? 2 : 3], 5, 0);
  ExpectPoint(points[forward ? 3 : 2], 0, 5);
}

TEST_F(ChainsTest, ASquareOfLinesGivesOneClosedCounterClockwiseChainWhicheverSideIsPicked) {
  const TPointXY corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (bool clockwise : {false, true}) {
    for (int picked = 0; picked < 4; ++picked) {
      SCOPED_TRACE(testing::Message() << "clockwise " << clockwise << ", side " << picked);
      doc.DeleteAllObjects();
      chains.WorkingChains.Clear();
      std::vector<TLine2D*> sides;
      for (int i = 0; i < 4; ++i) {
        // In the clockwise case side i runs from corner (4-i)%4 to corner (3-i)%4: i = 0 gives
        // (0,0)->(0,10), i = 1 gives (0,10)->(10,10), and so on, each side still starting where
        // the previous one ends.
        const TPointXY a = corners[clockwise ? (4 - i) % 4 : i];
        const TPointXY b = corners[clockwise ? (3 - i) % 4 : (i + 1) % 4];
        sides.push_back(Line(a.X, a.Y, b.X, b.Y));
      }
      TCatena* chain = ChainFromPick(chains, doc, *sides[picked]);
      ASSERT_NE(chain, nullptr);
      ASSERT_EQ(chains.WorkingChains.Count(), 1u);
      EXPECT_TRUE(chain->Closed);
      EXPECT_FALSE(chain->Reversed);
      ASSERT_EQ(chain->Count(), 5u);
      // The signed area is -100 for both drawing directions and for every picked side, so chains
      // are stored with one orientation whatever the input.
      EXPECT_NEAR(ContourSignedArea(*chain), -100, 1e-9);
      const TPointXY start = chain->Vertices[0].Point;
      EXPECT_TRUE(SamePlace(start, ToPointXY(sides[picked]->WorldPoint(0))) ||
                  SamePlace(start, ToPointXY(sides[picked]->WorldPoint(1))));
      for (const TAVertice& v : chain->Vertices) EXPECT_EQ(v.Kind, VertexKind::Straight);
    }
  }
}

TEST_F(ChainsTest, EndPointsJoinWithinTheChainToleranceComparedPerCoordinate) {
  struct Row {
    double Dx, Dy, ChainTol;
    std::size_t Chains;
  };
  // Per-coordinate comparison shows in the second row: offsets of 0.0015 in x and y are about
  // 0.00212 apart in the plane, more than 0.002, yet they still join. Offsets of 0.0025 join only
  // once the tolerance is 0.003, and a zero tolerance still joins points that are exactly equal.
  const Row rows[] = {
      {0.0015, 0, 0.002, 1}, {0.0015, 0.0015, 0.002, 1}, {0.0025, 0, 0.002, 2},
      {0, 0.0025, 0.002, 2}, {0.0025, 0, 0.003, 1},      {0, 0, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Dx << ", " << row.Dy << " with " << row.ChainTol);
    const double tol = row.ChainTol;
    // The chain tolerance is set to the row's value for this pass of the loop only.
    TToleranceScope scope({nullptr, &tol, nullptr});
    doc.DeleteAllObjects();
    chains.WorkingChains.Clear();
    Line(0, 0, 10, 0);
    Line(10 + row.Dx, row.Dy, 10, 10);
    EXPECT_EQ(AllChains(chains, doc), static_cast<int>(row.Chains));
    // The first chain is both lines (three vertices) when they join, and only the first line (two
    // vertices) when they do not.
    EXPECT_EQ(Chain(0).Count(), row.Chains == 1 ? 3u : 2u);
  }
}

TEST_F(ChainsTest, APickInsideAnOpenPathTakesOnlyTheEntitiesOnOneSideOfIt) {
  struct Row {
    const char* Name;
    bool WithC;
    bool BReversed;
    std::vector<TPointXY> Points;
  };
  // A = (0,0)-(10,0), B = (10,0)-(20,0) or drawn backwards, C = (20,0)-(30,0). The chain follows
  // whatever continues from B's end point as drawn and leaves out the other side. When nothing
  // continues there, it starts at B's end and runs through B's start on to A.
  const Row rows[] = {
      {"A-B-C picked on B: B's end leads on", true, false, {{10, 0}, {20, 0}, {30, 0}}},
      {"nothing at B's end: from its start", false, false, {{20, 0}, {10, 0}, {0, 0}}},
      {"B drawn backwards", true, true, {{20, 0}, {10, 0}, {0, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    doc.DeleteAllObjects();
    chains.WorkingChains.Clear();
    Line(0, 0, 10, 0);
    TLine2D* b = row.BReversed ? Line(20, 0, 10, 0) : Line(10, 0, 20, 0);
    if (row.WithC) Line(20, 0, 30, 0);
    ASSERT_NE(ChainFromPick(chains, doc, *b), nullptr);
    const TCatena& chain = Chain(0);
    ASSERT_EQ(chain.Count(), row.Points.size());
    for (std::size_t i = 0; i < row.Points.size(); ++i)
      ExpectPoint(chain.Vertices[i].Point, row.Points[i].X, row.Points[i].Y);
    EXPECT_FALSE(chain.Closed);
  }
}

TEST_F(ChainsTest, ACircleGivesTwoHalfArcsAndSoDoesAFullTurnArc) {
  TCerchio2D* circle = Circle(5, 5, 2);
  ASSERT_NE(ChainFromPick(chains, doc, *circle), nullptr);
  const TCatena& c = Chain(0);
  ASSERT_EQ(c.Count(), 3u);
  // The circle of radius 2 about (5,5) starts at (7,5) and splits into two counter-clockwise half
  // arcs through (3,5). The area -4*pi is -pi*r^2.
  ExpectPoint(c.Vertices[0].Point, 7, 5);
  EXPECT_EQ(c.Vertices[1].Kind, VertexKind::ArcCCW);
  ExpectPoint(c.Vertices[1].Point, 3, 5);
  ExpectPoint(c.Vertices[1].Centre, 5, 5);
  EXPECT_EQ(c.Vertices[2].Kind, VertexKind::ArcCCW);
  ExpectPoint(c.Vertices[2].Point, 7, 5);
  EXPECT_TRUE(c.Closed);
  EXPECT_NEAR(ContourSignedArea(c), -4 * Pi, 1e-9);

  doc.DeleteAllObjects();
  // Equal start and end angles make a full turn. The chain starts at angle 0.5, passes the
  // opposite point and closes, with length 2*pi for radius 1.
  TArco2D* full = Arc(0, 0, 1, 0.5, 0.5);
  ASSERT_NE(ChainFromPick(chains, doc, *full), nullptr);
  const TCatena& a = Chain(1);
  ASSERT_EQ(a.Count(), 3u);
  ExpectPoint(a.Vertices[0].Point, std::cos(0.5), std::sin(0.5));
  ExpectPoint(a.Vertices[1].Point, -std::cos(0.5), -std::sin(0.5));
  ExpectPoint(a.Vertices[2].Point, std::cos(0.5), std::sin(0.5));
  EXPECT_EQ(a.Vertices[1].Kind, VertexKind::ArcCCW);
  EXPECT_TRUE(a.Closed);
  EXPECT_NEAR(ContourLength(a), TwoPi, 1e-9);
}

TEST_F(ChainsTest, AnArcChainRunsOverTheArcAsDrawnWhateverItsDirectionAndTransform) {
  struct Row {
    const char* Name;
    bool Clockwise;
    bool Mirrored;
    // Radius 2, so the chain length is 2 times the sweep. A clockwise arc between the same angles
    // covers the other 2*pi - pi/3 of the circle.
    double Sweep;  // as drawn, from pi/6 to pi/2
  };
  const Row rows[] = {
      {"counter-clockwise", false, false, Pi / 3},
      {"clockwise", true, false, TwoPi - Pi / 3},
      {"counter-clockwise, mirrored", false, true, Pi / 3},
      {"clockwise, mirrored", true, true, TwoPi - Pi / 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    doc.DeleteAllObjects();
    chains.WorkingChains.Clear();
    TArco2D* arc = Arc(0, 0, 2, Pi / 6, Pi / 2);
    if (row.Clockwise) arc->SetDirection(0);
    if (row.Mirrored) arc->SetModelMatrix(ScalingMatrix2D(-1, 1));
    ASSERT_NE(ChainFromPick(chains, doc, *arc), nullptr);
    const TCatena& c = Chain(0);
    ASSERT_EQ(c.Count(), 2u);
    EXPECT_NEAR(ContourLength(c), 2 * row.Sweep, 1e-9);
    // The middle of the drawn arc lies on the chain.
    const TPolylineConversion drawn = ToPolyline(*arc);
    // The middle control point of the drawn polyline.
    const TPointXY mid = ToPointXY(drawn.Polyline->ControlPoints()[drawn.Polyline->ControlPoints().Count() / 2]);
    TContourNearest n;
    // Scaled to radius 3, this point is 1 from the radius-2 chain only if the chain covers the
    // drawn arc's middle. Otherwise its nearest point would be one of the chain's ends, further
    // away.
    NearestPointOnContour(c, ScaleXY(mid, 1.5), n);
    EXPECT_NEAR(n.Distance, 1, 1e-9);
  }
}

TEST_F(ChainsTest, FramesPolylinesAndCurvesGiveTheirOwnPoints) {
  Add(std::make_unique<TFrame2D>(-1, MakePoint2D(0, 0), MakePoint2D(4, 3)));
  ASSERT_NE(ChainFromPick(chains, doc, *Objects()[0]), nullptr);
  // The frame from (0,0) to (4,3) gives its four corners in this order, then the first again.
  const TPointXY frame[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
  ASSERT_EQ(Chain(0).Count(), 5u);
  for (int i = 0; i < 5; ++i) ExpectPoint(Chain(0).Vertices[i].Point, frame[i].X, frame[i].Y);
  EXPECT_TRUE(Chain(0).Closed);

  // Two polylines that meet at both ends, the second drawn the other way round, moved by a transform.
  doc.DeleteAllObjects();
  auto* p1 = Add(std::make_unique<TPolyline2D>(
      -1, std::vector<TPoint2D>{MakePoint2D(0, 0), MakePoint2D(5, 0), MakePoint2D(5, 5)}));
  auto* p2 = Add(std::make_unique<TPolyline2D>(
      -1, std::vector<TPoint2D>{MakePoint2D(0, 0), MakePoint2D(0, 5), MakePoint2D(5, 5)}));
  p1->SetModelMatrix(TranslationMatrix2D(100, 0));
  p2->SetModelMatrix(TranslationMatrix2D(100, 0));
  ASSERT_NE(ChainFromPick(chains, doc, *p1), nullptr);
  // The second polyline is taken backwards to join at (5,5), and both are given in world
  // coordinates, shifted by 100 in x.
  const TPointXY square[] = {{100, 0}, {105, 0}, {105, 5}, {100, 5}, {100, 0}};
  ASSERT_EQ(Chain(1).Count(), 5u);
  for (int i = 0; i < 5; ++i) ExpectPoint(Chain(1).Vertices[i].Point, square[i].X, square[i].Y);

  // An ellipse's profile runs clockwise: the closed chain is turned.
  doc.DeleteAllObjects();
  auto* ellipse = Add(std::make_unique<TEllipse2D>(-1, MakePoint2D(-4, -2), MakePoint2D(4, 2)));
  ASSERT_NE(ChainFromPick(chains, doc, *ellipse), nullptr);
  const TCatena& e = Chain(2);
  EXPECT_TRUE(e.Closed);
  // The ellipse's curve points plus the repeated first point. Its exact area is pi*4*2 = 8*pi, and
  // 5% is allowed for the polygon made from the curve.
  EXPECT_EQ(e.Count(), std::size_t(ellipse->CurvePrecision()) + 1);
  EXPECT_NEAR(ContourSignedArea(e), -8 * Pi, 0.05 * 8 * Pi);
}

TEST_F(ChainsTest, AShortSlotChainedAgainstItsArcsIsStoredCounterClockwise) {
  // Top side left to right first: the chain runs clockwise, taking both arcs backwards.
  Line(0, 10, 4, 10);
  // The right arc about (4,5) with radius 5 runs from (4,0) to (4,10); the left arc about (0,5)
  // runs from (0,10) to (0,0).
  Arc(4, 5, 5, -Pi / 2, Pi / 2);
  Line(0, 0, 4, 0);
  Arc(0, 5, 5, Pi / 2, 3 * Pi / 2);
  EXPECT_EQ(AllChains(chains, doc), 1);
  const TCatena& slot = Chain(0);
  EXPECT_TRUE(slot.Closed);
  EXPECT_EQ(slot.Count(), 5u);
  // 4 by 10 rectangle plus two half discs of radius 5: 40 + 25*pi, negative like every stored
  // closed chain.
  EXPECT_NEAR(ContourSignedArea(slot), -(40 + 25 * Pi), 1e-9);
}

TEST_F(ChainsTest, TheAllCommandKeepsLayersApartInAscendingOrderAndSkipsWhatIsHidden) {
  Line(0, 0, 10, 0, 2);
  Line(10, 0, 10, 10, 2);
  Line(10, 10, 20, 10, 1);  // touches the layer 2 path, on another layer
  Line(20, 10, 30, 10, 1)->Visible = false;
  Line(30, 10, 40, 10, 3);
  doc.Layers.Item(3).Visible = false;
  Add(std::make_unique<TPunto2D>(-1, MakePoint2D(5, 5)));
  // Two chains: the layer 2 path and the one visible layer 1 line. The hidden line, the hidden
  // layer 3 and the point are skipped.
  EXPECT_EQ(AllChains(chains, doc), 2);
  ASSERT_EQ(chains.WorkingChains.Count(), 2u);
  EXPECT_EQ(Chain(0).Layer, 1);
  EXPECT_EQ(Chain(0).Count(), 2u);
  EXPECT_EQ(Chain(1).Layer, 2);
  EXPECT_EQ(Chain(1).Count(), 3u);
  // IDs follow the layer order of the chains, not the order in which the lines were drawn.
  EXPECT_EQ(Chain(0).ID, 1);
  EXPECT_EQ(Chain(1).ID, 2);
}

TEST_F(ChainsTest, AChainThatIsThereAlreadyIsNotAddedAgain) {
  // A closed square with a slot arc, an open path and a circle.
  Line(0, 0, 10, 0);
  Line(10, 0, 10, 10);
  Arc(5, 10, 5, 0, Pi);
  Line(0, 10, 0, 0);
  TLine2D* open = Line(20, 0, 30, 0);
  Line(30, 0, 30, 5);
  TCerchio2D* circle = Circle(50, 50, 3);
  EXPECT_EQ(AllChains(chains, doc), 3);
  ASSERT_EQ(chains.WorkingChains.Count(), 3u);
  // The counter's current value after three chains; it must not move while nothing new is added.
  const std::int32_t lastId = chains.ChainIDCounter.Current();
  // Again, from a pick at another entity of each path, and from the selection: nothing new.
  EXPECT_EQ(AllChains(chains, doc), 0);
  EXPECT_EQ(ChainsFromEntities(chains, Objects()), 0);
  TLine2D* side = static_cast<TLine2D*>(Objects()[1]);
  // Objects()[1] is the square's second side. A pick there returns the existing chain rather than
  // a new one.
  EXPECT_EQ(ChainFromPick(chains, doc, *side), &Chain(0));
  EXPECT_EQ(ChainFromPick(chains, doc, *open), &Chain(1));
  EXPECT_EQ(ChainFromPick(chains, doc, *circle), &Chain(2));
  EXPECT_EQ(chains.WorkingChains.Count(), 3u);
  EXPECT_EQ(chains.ChainIDCounter.Current(), lastId);
  // The open path picked from its far end runs the other way: still the same path.
  TLine2D* far = static_cast<TLine2D*>(Objects()[5]);
  ChainFromPick(chains, doc, *far);
  EXPECT_EQ(chains.WorkingChains.Count(), 3u);
  // A path that differs is a chain of its own.
  Line(30, 5, 30, 9);
  // The extra line lengthens the open path. That longer path is not the stored one, so it becomes
  // a fourth chain while the old open chain stays.
  EXPECT_EQ(AllChains(chains, doc), 1);
  EXPECT_EQ(chains.WorkingChains.Count(), 4u);
  // The same points twice make one point chain.
  Add(std::make_unique<TPunto2D>(-1, MakePoint2D(1, 1)));
  Add(std::make_unique<TPunto2D>(-1, MakePoint2D(2, 1)));
  // The two points are the same each time, so the second request adds no point chain.
  ASSERT_NE(AllPointsChain(chains, doc, PointChainMode::Points, {}), nullptr);
  const std::size_t withPoints = chains.WorkingChains.Count();
  AllPointsChain(chains, doc, PointChainMode::Points, {});
  EXPECT_EQ(chains.WorkingChains.Count(), withPoints);
}

TEST_F(ChainsTest, APathDrawnAgainWithinTheToleranceIsFoundAmongManyOthers) {
  // Many rings of twelve points; then the first drawn again, started elsewhere, the other way round and
  // moved by less than the tolerance (the same path), and once more moved by more (a path of its own).
  const auto ring = [](double cx, double cy, int start, int step, double shift) {
    std::vector<TPoint2D> points;
    for (int i = 0; i <= 12; ++i) {
      // Adding 24 keeps the index non-negative when step is -1: start 7 at i = 12 gives 7 - 12 +
      // 24 = 19, and 19 % 12 = 7, back at the start, so the ring closes.
      const double a = Pi / 6 * ((start + step * i + 24) % 12);
      points.push_back(MakePoint2D(cx + 5 * std::cos(a) + shift, cy + 5 * std::sin(a) + shift));
    }
    return points;
  };
  for (int k = 0; k < 40; ++k) Add(std::make_unique<TPolyline2D>(-1, ring(20.0 * k, 0, 0, 1, 0)));
  EXPECT_EQ(AllChains(chains, doc), 40);
  const double tol = ChainTol();
  // Started at point 7, run backwards and shifted in both coordinates by 0.6 of the tolerance,
  // each of which is within the tolerance per coordinate, so this matches the first ring.
  Add(std::make_unique<TPolyline2D>(-1, ring(0, 0, 7, -1, 0.6 * tol)));
  EXPECT_EQ(AllChains(chains, doc), 0);
  // Shifted by three times the tolerance, this ring is a path of its own.
  Add(std::make_unique<TPolyline2D>(-1, ring(0, 0, 7, -1, 3 * tol)));
  EXPECT_EQ(AllChains(chains, doc), 1);
  EXPECT_EQ(chains.WorkingChains.Count(), 41u);
}

TEST(SameChainPath, ComparesPathsNotStartsOrDirections) {
  TACurva square;
  for (TPointXY p : {TPointXY{0, 0}, TPointXY{4, 0}, TPointXY{4, 4}, TPointXY{0, 4}, TPointXY{0, 0}})
    AddVertex(square, StraightVertex(p));
  square.Closed = true;
  TACurva rotated;
  CopyContour(rotated, square);
  RotateContourStart(rotated, 2);
  TACurva reversed;
  CopyContour(reversed, square);
  ReverseContour(reversed);
  TACurva moved;
  CopyContour(moved, square);
  // One vertex moved by 0.01: different at tolerance 0.002, the same at 0.02.
  moved.Vertices[2].Point.X += 0.01;
  TACurva open;
  CopyContour(open, square);
  open.Closed = false;
  EXPECT_TRUE(SameChainPath(square, rotated, 0.002));
  EXPECT_TRUE(SameChainPath(square, reversed, 0.002));
  EXPECT_FALSE(SameChainPath(square, moved, 0.002));
  EXPECT_TRUE(SameChainPath(square, moved, 0.02));
  // The same vertices, open rather than closed, count as a different path.
  EXPECT_FALSE(SameChainPath(square, open, 0.002));
}

TEST_F(ChainsTest, EntitiesThatCannotBeChainedAreRefusedAndLeftOut) {
  auto* point = Add(std::make_unique<TPunto2D>(-1, MakePoint2D(0, 0)));
  std::vector<std::unique_ptr<TObject2D>> members;
  members.push_back(std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(1, 0)));
  auto* group = Add(std::make_unique<TContainer2D>(-1, std::move(members)));
  // An EntityID of -1 marks an entity that cannot be chained; the point and the container both get
  // it.
  EXPECT_EQ(EntityEndpoints(*point).EntityID, -1);
  EXPECT_EQ(EntityEndpoints(*group).EntityID, -1);
  EXPECT_EQ(ChainFromPick(chains, doc, *point), nullptr);
  EXPECT_TRUE(chains.WorkingChains.Empty());
  TLine2D* line = Line(0, 0, 1, 0);
  EXPECT_EQ(EntityEndpoints(*line).EntityID, line->ID);
  // Of the point, the container and the line, only the line gives a chain.
  EXPECT_EQ(ChainsFromEntities(chains, Objects()), 1);
  EXPECT_EQ(Chain(0).Count(), 2u);
}

TEST_F(ChainsTest, PointsFarOutStillJoinAndPointsThatAreNoNumbersJoinNothing) {
  const double far = 1e20;
  Line(far, 0, far, 5);
  Line(0, 0, 1, 0);
  Line(far, 5, far + 1e5, 5);
  // NaN compares unequal to everything, so this line joins nothing and ends up as an open chain on
  // its own.
  Line(std::nan(""), 1, std::nan(""), 0);
  Line(1, 0, 1, 1);
  EXPECT_EQ(AllChains(chains, doc), 3);
  EXPECT_EQ(Chain(0).Count(), 3u);  // the two far lines
  ExpectPoint(Chain(0).Vertices[2].Point, far + 1e5, 5);
  EXPECT_EQ(Chain(1).Count(), 3u);  // (0, 0) - (1, 0) - (1, 1)
  ExpectPoint(Chain(1).Vertices[2].Point, 1, 1);
  EXPECT_EQ(Chain(2).Count(), 2u);  // the line that lies nowhere, on its own
  EXPECT_FALSE(Chain(2).Closed);
}

// ------------------------------------------------------------------ the ordering against the list rule

// The list-order rule read literally: search the entries after the path's end in list order, move the
// one found behind it.
int ListRuleOrder(TListEntXCatena& list) {
  // With fewer than two entries the path is at most the one entry.
  if (list.size() < 2) return 1;
  const double tol = ChainTol();
  std::size_t i = 0;
  bool flipped = false;
  while (true) {
    // Entries 0..i already form the path in order; i is its last entry, and its end point is the
    // one to extend from.
    const TPointXY end = list[i].EndPoint;
    std::size_t found = list.size();
    // The first later entry in list order wins, and each entry's start is tried before its end.
    for (std::size_t j = i + 1; j < list.size() && found == list.size(); ++j) {
      if (SamePointXYTol(list[j].StartPoint, end, tol)) {
        found = j;
      } else if (SamePointXYTol(list[j].EndPoint, end, tol)) {
        // A match on the end point flips the entry, so its start becomes the joined point.
        std::swap(list[j].StartPoint, list[j].EndPoint);
        list[j].Reversed = true;
        found = j;
      }
    }
    if (found < list.size()) {
      const TEntXCatena e = list[found];
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(found));
      // The found entry moves directly behind the path's end, and the entries after it shift
      // along.
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, e);
      // The entry just placed at i + 1 is the list's last one, so the whole list is one path.
      if (i + 2 == list.size()) return static_cast<int>(i) + 2;
      ++i;
      continue;
    }
    // Nothing continues the path, so its length is i + 1 entries, all at the front of the list.
    if (i > 0) return static_cast<int>(i) + 1;
    // A lone first entry is turned round once to try its other end. After a second failure it
    // stands alone, turned back as it was, since both flips cancel.
    std::swap(list[0].StartPoint, list[0].EndPoint);
    list[0].Reversed = !list[0].Reversed;
    if (flipped) return 1;
    flipped = true;
  }
}

// Same entities, in the same positions, with the same reversed flags.
bool SameEntries(const TListEntXCatena& a, const TListEntXCatena& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].Entity != b[i].Entity || a[i].Reversed != b[i].Reversed) return false;
  return true;
}

TEST_F(ChainsTest, IndexedOrderingGivesWhatTheListRuleGivesOnRandomDrawings) {
  // The seed is fixed, so each run builds the same forty drawings.
  std::mt19937 random(20240517);
  // End points on a coarse grid, nudged by less or more than the tolerance, so that most points are
  // shared by several entities and many joins are ambiguous.
  std::uniform_int_distribution<int> grid(0, 6);
  std::uniform_int_distribution<int> nudge(0, 5);
  const double nudges[] = {0, 0.001, -0.0019, 0.0021, 0.002, -0.003};
  auto coordinate = [&] { return grid(random) + nudges[nudge(random)]; };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    doc.DeleteAllObjects();
    // Drawings grow from 5 entities to 5 + 39*3 = 122, and every seventh, starting at k = 3, is a
    // circle of radius 1.
    const int n = 5 + round * 3;
    for (int k = 0; k < n; ++k) {
      if (k % 7 == 3)
        Circle(coordinate(), coordinate(), 1);
      else
        Line(coordinate(), coordinate(), coordinate(), coordinate());
    }
    TListEntXCatena entries;
    for (TObject2D* o : Objects()) entries.push_back(EntityEndpoints(*o));

    TListEntXCatena fast = entries, plain = entries;
    // The indexed ordering must return the same path length as the list rule and leave the entries
    // in the same order with the same flips.
    ASSERT_EQ(OrderChainEntries(fast), ListRuleOrder(plain));
    EXPECT_TRUE(SameEntries(fast, plain));

    // Splitting: the chains built from the list rule's paths, one after the other.
    TChainContext expected;
    TListEntXCatena rest = entries;
    // Each pass takes the list rule's first path off the front of the remaining entries and builds
    // one chain from it.
    while (!rest.empty()) {
      const int k = ListRuleOrder(rest);
      BuildChain(expected, std::span<const TEntXCatena>(rest.data(), static_cast<std::size_t>(k)));
      rest.erase(rest.begin(), rest.begin() + k);
    }
    TChainContext actual;
    // The split must give as many chains as this step-by-step build, with the same vertices and
    // closure.
    ASSERT_EQ(SplitIntoChains(actual, entries), static_cast<int>(expected.WorkingChains.Count()));
    for (std::size_t c = 0; c < expected.WorkingChains.Count(); ++c) {
      EXPECT_EQ(actual.WorkingChains[c].Vertices, expected.WorkingChains[c].Vertices) << "chain " << c;
      EXPECT_EQ(actual.WorkingChains[c].Closed, expected.WorkingChains[c].Closed);
    }
  }
}

// -------------------------------------------------------------------------------------- point chains

TEST_F(ChainsTest, PointChainsTakeTheirKindsAndTheDiameterFilterMeasuresInTheWorld) {
  Add(std::make_unique<TPunto2D>(-1, MakePoint2D(1, 1)));
  Add(std::make_unique<TPunto2D>(-1, MakePoint2D(2, 2)), 4);
  doc.Layers.Item(4).Visible = false;
  // Diameters 4.99, 5.02 and 5.03. With the filter at 5 and 0.02 allowed, the first two pass and
  // the third does not.
  Circle(10, 0, 4.99 / 2);
  Circle(20, 0, 5.02 / 2);
  Circle(30, 0, 5.03 / 2);
  Arc(40, 0, 2.5, 1, 1);      // full turn, equal angles
  Arc(45, 0, 2.5, 0, TwoPi);  // full turn, a turn apart
  // A half arc is left out in every mode, while both full-turn arcs count as arcs.
  Arc(50, 0, 2.5, 0, Pi);     // half: never a hole
  // Drawn with diameter 10 and scaled by 0.5, this circle is 5 across in the world. The next is
  // drawn with diameter 5 and scaled by 2 to 10 across.
  Circle(0, 0, 10.0 / 2)->SetModelMatrix(ComposeMatrix2D(ScalingMatrix2D(0.5, 0.5), TranslationMatrix2D(60, 0)));
  Circle(0, 0, 5.0 / 2)->SetModelMatrix(ComposeMatrix2D(ScalingMatrix2D(2, 2), TranslationMatrix2D(70, 0)));
  auto centres = [](const TCatena& c) {
    std::vector<double> xs;
    for (const TAVertice& v : c.Vertices) xs.push_back(v.Point.X);
    return xs;
  };

  auto points = BuildPointChain(Objects(), doc.Layers, PointChainMode::Points, {});
  // Only the visible point: the point on the hidden layer 4 is left out.
  EXPECT_EQ(centres(*points), std::vector<double>{1});
  auto all = BuildPointChain(Objects(), doc.Layers, PointChainMode::ArcsAndCircles, {});
  EXPECT_EQ(centres(*all), (std::vector<double>{10, 20, 30, 40, 45, 60, 70}));
  auto circlesOnly = BuildPointChain(Objects(), doc.Layers, PointChainMode::Circles, {});
  // Circles mode leaves out the arcs, even those that make a full turn.
  EXPECT_EQ(centres(*circlesOnly), (std::vector<double>{10, 20, 30, 60, 70}));
  const TDiameterFilter filter{true, 5, 0.02};
  auto filtered = BuildPointChain(Objects(), doc.Layers, PointChainMode::ArcsAndCircles, filter);
  // The filter keeps the circle at 60 (world diameter 5) and drops the one at 70 (world diameter
  // 10), although the latter is drawn with diameter 5.
  EXPECT_EQ(centres(*filtered), (std::vector<double>{10, 20, 40, 45, 60}));
  EXPECT_EQ(filtered->ID, 0);
  EXPECT_FALSE(filtered->Closed);
  for (const TAVertice& v : filtered->Vertices) EXPECT_EQ(v.Kind, VertexKind::Straight);
}

TEST_F(ChainsTest, TheAllPointCommandKeepsNoEmptyChainButTheSelectionCommandDoes) {
  Line(0, 0, 1, 0);
  // The all-points command returns null and adds nothing when no entity qualifies.
  EXPECT_EQ(AllPointsChain(chains, doc, PointChainMode::Points, {}), nullptr);
  EXPECT_TRUE(chains.WorkingChains.Empty());
  // The selection command adds a chain even when it is empty and returns a reference to it.
  TCatena& empty = SelectedPointsChain(chains, doc.Layers, Objects(), PointChainMode::Points, {});
  EXPECT_EQ(empty.Count(), 0u);
  EXPECT_EQ(chains.WorkingChains.Count(), 1u);
  Add(std::make_unique<TPunto2D>(-1, MakePoint2D(3, 4)));
  TCatena* chain = AllPointsChain(chains, doc, PointChainMode::Points, {});
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->Count(), 1u);
  EXPECT_EQ(chains.WorkingChains.Count(), 2u);
}

// ------------------------------------------------------------------------------------ drilling order

TCatena& PointChain(TChainContext& context, std::vector<TPointXY> points, std::int32_t id) {
  // Builds an open chain of straight vertices with the given ID, adds it to the context and
  // returns the stored chain.
  auto chain = std::make_unique<TCatena>();
  for (const TPointXY& p : points) AddVertex(*chain, StraightVertex(p));
  chain->ID = id;
  return context.WorkingChains.Add(std::move(chain));
}

TEST_F(ChainsTest, TheDrillingOrderWalksFromTheCornerAndCanBeTakenBack) {
  PointChain(chains, {{10, 10}, {0, 1}}, 5);
  PointChain(chains, {{9, 9}, {1, 0}, {50, 50}}, 6);
  OrderDrillPoints(chains, DrillOrderCorner(2), true);  // from (-10000, -10000)
  ASSERT_NE(chains.SavedChains, nullptr);
  ASSERT_EQ(chains.WorkingChains.Count(), 1u);
  const TCatena& ordered = Chain(0);
  // The ordered points form one open chain with ID 0, and the original chains are saved for
  // restoring.
  EXPECT_EQ(ordered.ID, 0);
  EXPECT_FALSE(ordered.Closed);
  // (0, 1) and (1, 0) are as far from the corner: the later one wins.
  const TPointXY expected[] = {{1, 0}, {0, 1}, {9, 9}, {10, 10}, {50, 50}};
  ASSERT_EQ(ordered.Count(), 5u);
  for (int i = 0; i < 5; ++i) ExpectPoint(ordered.Vertices[i].Point, expected[i].X, expected[i].Y);

  // Another corner orders the same points again; the chains kept are the first ones.
  OrderDrillPoints(chains, DrillOrderCorner(3), true);  // from (10000, 10000)
  ExpectPoint(Chain(0).Vertices[0].Point, 50, 50);
  OrderDrillPoints(chains, DrillOrderCorner(3), false);
  EXPECT_EQ(chains.SavedChains, nullptr);
  ASSERT_EQ(chains.WorkingChains.Count(), 2u);
  EXPECT_EQ(Chain(0).ID, 5);
  EXPECT_EQ(Chain(1).Count(), 3u);

  chains.WorkingChains.Clear();
  // With no working chains, the drilling order saves nothing and builds nothing.
  OrderDrillPoints(chains, DrillOrderCorner(1), true);
  EXPECT_EQ(chains.SavedChains, nullptr);
  EXPECT_TRUE(chains.WorkingChains.Empty());
}

// ------------------------------------------------------------------------------- queries and edits

TEST_F(ChainsTest, TheNearestPointNamesItsChainAndAnUnknownIDFindsNone) {
  PointChain(chains, {{0, 0}, {10, 0}}, 3);
  PointChain(chains, {{0, 5}, {10, 5}}, 4);
  PointChain(chains, {{0, 10}, {10, 10}}, 9);
  // (4,6) is 1 from the chain at y = 5 and 4 from the chain at y = 10.
  const TChainNearest n = NearestPointOnChains(chains.WorkingChains, {4, 6});
  ASSERT_TRUE(n.Found());
  EXPECT_EQ(n.ChainID, 4);
  EXPECT_EQ(n.VertexIndex, 1);
  ExpectPoint(n.Point, 4, 5);
  EXPECT_NEAR(n.Distance, 1, 1e-12);
  // Halfway between two chains the first one keeps the point.
  EXPECT_EQ(NearestPointOnChains(chains.WorkingChains, {4, 7.5}).ChainID, 4);
  EXPECT_FALSE(NearestPointOnChains(TListaCatene(), {0, 0}).Found());
  // Chains are looked up by ID, not by position.
  EXPECT_EQ(ChainByID(chains.WorkingChains, 9), &Chain(2));
  EXPECT_EQ(ChainByID(chains.WorkingChains, 77), nullptr);
}

TEST_F(ChainsTest, TheStartScrollTurnsTheLastClosedChain) {
  Line(0, 0, 10, 0);
  Line(10, 0, 10, 10);
  Line(10, 10, 0, 10);
  Line(0, 10, 0, 0);
  AllChains(chains, doc);
  SetupStartScroll(chains);
  EXPECT_TRUE(chains.StartScroll.Enabled);
  EXPECT_EQ(chains.StartScroll.Max, 4);
  const auto v = Chain(0).Vertices;
  // Moves the start to the original vertex 2; asking for the same position again changes nothing
  // and returns false.
  EXPECT_TRUE(ScrollStart(chains, 2));
  ExpectPoint(Chain(0).Vertices[0].Point, v[2].Point.X, v[2].Point.Y);
  EXPECT_FALSE(ScrollStart(chains, 2));
  // The argument is a position counted from the original start, so 1 after 2 moves back one
  // vertex. Turning the start keeps the signed area at -100.
  EXPECT_TRUE(ScrollStart(chains, 1));  // one back
  ExpectPoint(Chain(0).Vertices[0].Point, v[1].Point.X, v[1].Point.Y);
  EXPECT_NEAR(ContourSignedArea(Chain(0)), -100, 1e-9);
  chains.ScrollGuard = true;
  // While the guard is set, scrolling does nothing.
  EXPECT_FALSE(ScrollStart(chains, 3));
  chains.ScrollGuard = false;

  Line(50, 0, 60, 0);
  // The last chain is now open, so the scroll is disabled even though a closed chain remains
  // earlier in the list.
  ChainsFromEntities(chains, {Objects().back()});
  SetupStartScroll(chains);
  EXPECT_FALSE(chains.StartScroll.Enabled);
}

TEST_F(ChainsTest, NewChainIDsCountUpAndMovePastTheIDsOfLoadedChains) {
  Line(0, 0, 1, 0);
  Line(5, 0, 6, 0);
  AllChains(chains, doc);
  EXPECT_EQ(Chain(0).ID, 1);
  EXPECT_EQ(Chain(1).ID, 2);

  TListaCatene stored;
  PointChain(chains, {{1, 2}, {3, 4}}, 40);
  CopyChains(stored, chains.WorkingChains);
  stored.ReverseDirection = true;
  TMemoryStream s;
  WriteChainList(s, stored);
  // Bytes after the list; reading still yields exactly the three chains written.
  s.WriteBytes("next");
  s.Seek(0);
  TListaCatene loaded;
  // Reading moves the ID counter past the largest loaded ID, 40, so the next new chains get 41 and
  // 42.
  ReadChainList(s, "QZ-001", loaded, chains.ChainIDCounter);
  ASSERT_EQ(loaded.Count(), 3u);
  EXPECT_EQ(loaded[2].ID, 40);
  EXPECT_EQ(loaded[2].Vertices, stored[2].Vertices);
  // Two more lines: two new chains, 41 and 42 (the two there already are not taken again).
  Line(10, 0, 11, 0);
  Line(20, 0, 21, 0);
  EXPECT_EQ(AllChains(chains, doc), 2);
  EXPECT_EQ(chains.WorkingChains.Last()->ID, 42);

  // A list cut short leaves nothing and moves nothing.
  TMemoryStream cut(s.Bytes().substr(0, 30));
  TGestioneID ids;
  EXPECT_THROW(ReadChainList(cut, "QZ-001", loaded, ids), ECADFileNotValid);
  EXPECT_TRUE(loaded.Empty());
  EXPECT_EQ(ids.Current(), 0);
}

TEST_F(ChainsTest, TheInfoLineCountsClosedAndOpenChainsOrPoints) {
  // Each text is its key number in angle brackets, so the expected strings show which keys are
  // used.
  auto text = [](LangKey key) { return "<" + std::to_string(static_cast<int>(key)) + ">"; };
  EXPECT_EQ(ChainInfoText(chains.WorkingChains, false, text), "");
  PointChain(chains, {{0, 0}, {1, 0}}, 1);
  EXPECT_EQ(ChainInfoText(chains.WorkingChains, false, text), "1 <719>");
  PointChain(chains, {{0, 0}, {1, 0}, {0, 0}}, 2).Closed = true;
  PointChain(chains, {{0, 0}, {1, 0}, {0, 0}}, 3).Closed = true;
  // Closed chains are counted first, then open ones, joined by " - ".
  EXPECT_EQ(ChainInfoText(chains.WorkingChains, false, text), "2 <718> - 1 <719>");
  // In points mode the vertices of all chains are counted: 2 + 3 + 3 = 8.
  EXPECT_EQ(ChainInfoText(chains.WorkingChains, true, text), "8 <725>");
}

}  // namespace
}  // namespace vorlan
