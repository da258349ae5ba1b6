// The arc filter: the fitting on points (edge cases, flat runs that stray from their chord, and the
// tolerance kept on random smooth curves) and the filter on a drawing (which polylines it takes, the
// two modes, the checked panel texts).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "files/FiltraInArchi.h"
#include "geometry/ArcFit.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "platform/Language.h"

namespace vorlan {
namespace {

constexpr double Pi = std::numbers::pi;

std::vector<TPointXY> ArcPoints(TPointXY centre, double r, double fromDeg, double toDeg, double stepDeg) {
  std::vector<TPointXY> points;
  const int n = static_cast<int>(std::lround((toDeg - fromDeg) / stepDeg));
  for (int i = 0; i <= n; ++i) {
    const double a = (fromDeg + i * stepDeg) * Pi / 180;
    points.push_back({centre.X + r * std::cos(a), centre.Y + r * std::sin(a)});
  }
  return points;
}

double SegmentDistance(const TPointXY& a, const TPointXY& b, const TPointXY& p) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.X + t * dx - p.X, a.Y + t * dy - p.Y);
}

double Angle(const TPointXY& c, const TPointXY& p) {
  return std::atan2(p.Y - c.Y, p.X - c.X);
}

// The counter-clockwise angle from a to b in [0, 2 pi).
double CcwAngle(double a, double b) {
  double d = std::fmod(b - a, 2 * Pi);
  if (d < 0) d += 2 * Pi;
  return d;
}

// Distance of p from a piece that starts at from.
double PieceDistance(const TPointXY& from, const TFitPiece& piece, const TPointXY& p) {
  if (piece.Kind == 0) return SegmentDistance(from, piece.Point, p);
  const TPointXY& c = piece.Centre;
  const double r = std::hypot(from.X - c.X, from.Y - c.Y);
  double a = Angle(c, from), b = Angle(c, piece.Point);
  if (piece.Kind < 0) std::swap(a, b);
  if (CcwAngle(a, Angle(c, p)) <= CcwAngle(a, b)) return std::abs(std::hypot(p.X - c.X, p.Y - c.Y) - r);
  return std::min(std::hypot(p.X - from.X, p.Y - from.Y), std::hypot(p.X - piece.Point.X, p.Y - piece.Point.Y));
}

// The point of a piece at the fraction t of its length.
TPointXY PiecePoint(const TPointXY& from, const TFitPiece& piece, double t) {
  if (piece.Kind == 0) return {from.X + t * (piece.Point.X - from.X), from.Y + t * (piece.Point.Y - from.Y)};
  const TPointXY& c = piece.Centre;
  const double r = std::hypot(from.X - c.X, from.Y - c.Y);
  const double a = Angle(c, from), b = Angle(c, piece.Point);
  const double sweep = piece.Kind > 0 ? CcwAngle(a, b) : -CcwAngle(b, a);
  return {c.X + r * std::cos(a + t * sweep), c.Y + r * std::sin(a + t * sweep)};
}

// The pieces chain from the first input point to the last, each starting where the previous one ended,
// and every input point lies within the tolerance of the piece that replaces it; the pieces in turn stay
// near the polyline they replace. Gives the number of arcs.
int ExpectFaithful(const std::vector<TPointXY>& input, const TFittedPath& path, double tol) {
  EXPECT_FALSE(path.Pieces.empty());
  if (path.Pieces.empty()) return 0;
  EXPECT_EQ(path.Pieces.front().First, 0u);
  EXPECT_EQ(path.Pieces.back().Last, input.size() - 1);
  int arcs = 0;
  TPointXY from = path.Start;
  std::size_t first = 0;
  for (const TFitPiece& piece : path.Pieces) {
    EXPECT_EQ(piece.First, first);
    EXPECT_GT(piece.Last, piece.First);
    EXPECT_EQ(piece.Point.X, input[piece.Last].X);
    EXPECT_EQ(piece.Point.Y, input[piece.Last].Y);
    for (std::size_t i = piece.First; i <= piece.Last; ++i)
      EXPECT_LE(PieceDistance(from, piece, input[i]), tol + 1e-9) << "point " << i << " kind " << piece.Kind;
    for (int k = 1; k < 16; ++k) {
      const TPointXY q = PiecePoint(from, piece, k / 16.0);
      double nearest = 1e300;
      for (std::size_t i = piece.First; i < piece.Last; ++i)
        nearest = std::min(nearest, SegmentDistance(input[i], input[i + 1], q));
      EXPECT_LE(nearest, 1.5 * tol) << "piece " << piece.First << ".." << piece.Last << " kind " << piece.Kind;
    }
    if (piece.Kind != 0) ++arcs;
    from = piece.Point;
    first = piece.Last;
  }
  return arcs;
}

TEST(ArcFit, CircleEveryTenDegreesGivesArcsThatFollowOneAnother) {
  const TPointXY centre{50, 30};
  const auto points = ArcPoints(centre, 20, 0, 360, 10);
  const TFittedPath path = TArcFitter(0.1, 500).Fit(points);
  ASSERT_GE(path.Pieces.size(), 2u);
  EXPECT_EQ(ExpectFaithful(points, path, 0.1), static_cast<int>(path.Pieces.size()));
  for (const TFitPiece& piece : path.Pieces) {
    EXPECT_EQ(piece.Kind, 1);
    EXPECT_LT(std::hypot(piece.Centre.X - centre.X, piece.Centre.Y - centre.Y), 0.1);
    // No run reaches half a turn and more: 3.15 radians at most.
    EXPECT_LE(piece.Last - piece.First, 18u);
  }
}

TEST(ArcFit, StraightAndNearlyStraightRuns) {
  // A slightly wavy line: its circle is far too large (and bulges less than T): one line.
  const std::vector<TPointXY> wavy{{0, 0}, {10, 0.04}, {20, -0.03}, {30, 0.05}, {40, 0}};
  TFittedPath path = TArcFitter(0.1, 500).Fit(wavy);
  ASSERT_EQ(path.Pieces.size(), 1u);
  EXPECT_EQ(path.Pieces[0].Kind, 0);
  ExpectFaithful(wavy, path, 0.1);

  // Exactly collinear points have no circle: the middle point stays.
  const std::vector<TPointXY> collinear{{0, 0}, {5, 5}, {10, 10}};
  path = TArcFitter(0.1, 500).Fit(collinear);
  ASSERT_EQ(path.Pieces.size(), 2u);
  EXPECT_EQ(path.Pieces[0].Kind, 0);
  EXPECT_EQ(path.Pieces[1].Kind, 0);
  EXPECT_EQ(path.Pieces[0].Point.X, 5);

  // Repeated points count once.
  const std::vector<TPointXY> repeated{{0, 0}, {0, 0}, {10, 0}, {10, 0.00001}};
  path = TArcFitter(0.1, 500).Fit(repeated);
  ASSERT_EQ(path.Pieces.size(), 1u);
  EXPECT_EQ(path.Pieces[0].First, 0u);
  EXPECT_EQ(path.Pieces[0].Last, 2u);
}

TEST(ArcFit, FlatArcThatBulgesBeyondTheToleranceIsSplitNotReplacedByItsChord) {
  // Radius 1000 over a chord of 200 bulges 5 units; above the maximum radius it may not be an arc, and
  // its chord would miss the middle points by 5.
  const double half = std::asin(0.1) * 180 / Pi;
  const auto points = ArcPoints({0, -1000 * std::cos(half * Pi / 180)}, 1000, 90 - half, 90 + half, half / 20);
  const TFittedPath path = TArcFitter(0.1, 500).Fit(points);
  EXPECT_EQ(ExpectFaithful(points, path, 0.1), 0);
  EXPECT_GT(path.Pieces.size(), 2u);
  EXPECT_LT(path.Pieces.size(), points.size() - 1);

  // Within the maximum radius the same run is one arc.
  const TFittedPath arc = TArcFitter(0.1, 2000).Fit(points);
  ASSERT_EQ(arc.Pieces.size(), 1u);
  EXPECT_EQ(arc.Pieces[0].Kind, 1);
}

TEST(ArcFit, IsFlatByBulgeAndRadius) {
  struct TCase {
    double Radius, Sweep, MaxRadius;
    bool Flat;
  } cases[] = {
      {20, Pi / 2, 500, false},  // bulges 5.9
      {20, 0.1, 500, true},      // bulges 0.025
      {1000, 0.2, 500, true},    // bulges 5, but the radius is too large
      {1000, 0.2, 2000, false},  //
      {1000, 0.028, 500, true},  // bulges 0.098
  };
  for (const TCase& c : cases) {
    TAArco arc;
    arc.MaxRadius = c.MaxRadius;
    arc.Centre = {0, 0};
    arc.StartPoint = {c.Radius, 0};
    arc.StartAngle = 0;
    arc.EndAngle = c.Sweep;
    EXPECT_EQ(IsFlat(arc, 0.1), c.Flat) << c.Radius << " " << c.Sweep;
  }
}

TEST(ArcFit, ClockwiseArcKeepsItsDirection) {
  auto points = ArcPoints({0, 0}, 30, 0, 120, 5);
  std::reverse(points.begin(), points.end());
  const TFittedPath path = TArcFitter(0.1, 500).Fit(points);
  ASSERT_EQ(path.Pieces.size(), 1u);
  EXPECT_EQ(path.Pieces[0].Kind, -1);
  ExpectFaithful(points, path, 0.1);
}

TEST(ArcFit, ClosedOutlinesRunCounterClockwise) {
  std::vector<TPointXY> square{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  EXPECT_GT(ClockwiseArea(square), 0);
  EXPECT_TRUE(OrientClosedOutline(square));
  EXPECT_LT(ClockwiseArea(square), 0);
  EXPECT_TRUE(OrientClosedOutline(square));  // already counter-clockwise: unchanged
  EXPECT_EQ(square[1].X, 10);
  std::vector<TPointXY> open{{0, 0}, {0, 10}, {10, 10}};
  EXPECT_FALSE(OrientClosedOutline(open));
  EXPECT_EQ(open[1].Y, 10);
}

// Random smooth curves: lines and arcs of many radii, sweeps and sample steps, joined with and without a
// corner, each point moved by noise below the tolerance.
TEST(ArcFit, PropertyEveryPieceStaysWithinTheToleranceOfThePointsItReplaces) {
  std::mt19937_64 random(20240518);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  std::size_t pointsIn = 0, piecesOut = 0;
  int arcs = 0;
  for (int curve = 0; curve < 300; ++curve) {
    const double tol = std::array{0.02, 0.1, 0.5}[curve % 3];
    const double maxRadius = curve % 4 == 0 ? 50 : 500;
    const double step = uniform(0.05, 2.5);
    const double noise = uniform(0, 0.45) * tol;
    TPointXY p{uniform(-1000, 1000), uniform(-1000, 1000)};
    double heading = uniform(-Pi, Pi);
    std::vector<TPointXY> clean{p};
    const int parts = 1 + curve % 6;
    for (int k = 0; k < parts; ++k) {
      if (uniform(0, 1) < 0.3) heading += uniform(-2.5, 2.5);  // a corner
      if (uniform(0, 1) < 0.4) {
        const double length = uniform(1, 80);
        const int n = std::max(1, static_cast<int>(length / step));
        for (int i = 1; i <= n; ++i)
          clean.push_back({p.X + length * i / n * std::cos(heading), p.Y + length * i / n * std::sin(heading)});
      } else {
        const double r = std::exp(uniform(std::log(2.0), std::log(2000.0)));
        const double turn = (uniform(0, 1) < 0.5 ? 1 : -1) * uniform(0.2, 5.5);
        const double side = turn > 0 ? Pi / 2 : -Pi / 2;
        const TPointXY c{p.X + r * std::cos(heading + side), p.Y + r * std::sin(heading + side)};
        const double a0 = heading - side;
        const int n = std::clamp(static_cast<int>(std::abs(turn) * r / step), 2, 3000);
        for (int i = 1; i <= n; ++i) {
          const double a = a0 + turn * i / n;
          clean.push_back({c.X + r * std::cos(a), c.Y + r * std::sin(a)});
        }
        heading += turn;
      }
      p = clean.back();
    }
    std::vector<TPointXY> points;
    for (const TPointXY& q : clean) {
      const double a = uniform(-Pi, Pi), d = uniform(0, noise);
      points.push_back({q.X + d * std::cos(a), q.Y + d * std::sin(a)});
    }
    SCOPED_TRACE("curve " + std::to_string(curve));
    const TFittedPath path = TArcFitter(tol, maxRadius).Fit(points);
    arcs += ExpectFaithful(points, path, tol);
    pointsIn += points.size();
    piecesOut += path.Pieces.size();
    if (HasFailure()) break;
  }
  // The fitting does its work: far fewer pieces than points, many of them arcs.
  EXPECT_LT(piecesOut * 5, pointsIn) << piecesOut << " pieces for " << pointsIn << " points";
  EXPECT_GT(arcs, 300);
}

// TryFitArc as its rules read, every angle and distance worked out: the fitting's shortcuts must give
// the same answers and the same arcs.
bool PlainFitArc(const std::vector<TPointXY>& run, double tolerance, bool lastOnly, TAArco& arc) {
  const std::size_t m = run.size() - 1;
  TACerchio circle;
  if (!CircleThrough(run[0], run[1 + (m - 1) / 2], run[m], circle)) return false;
  const TPointXY w{circle.Centre.X - run[0].X, circle.Centre.Y - run[0].Y};
  auto deviation = [&](const TPointXY& p) {
    const TPointXY d{p.X - run[0].X, p.Y - run[0].Y};
    return (d.X * d.X + d.Y * d.Y - 2 * (d.X * w.X + d.Y * w.Y)) / (std::hypot(w.X - d.X, w.Y - d.Y) + circle.Radius);
  };
  for (std::size_t i = lastOnly ? m - 2 : 0; i < m; ++i) {
    const TPointXY mid{(run[i].X + run[i + 1].X) / 2, (run[i].Y + run[i + 1].Y) / 2};
    if (!(std::abs(deviation(run[i + 1])) < tolerance) || !(std::abs(deviation(mid)) < 1.4 * tolerance)) return false;
  }
  auto angle = [&](const TPointXY& p) { return std::atan2(p.Y - circle.Centre.Y, p.X - circle.Centre.X); };
  double s = angle(run[0]), e = angle(run[m]);
  double spanEnd = e < s ? e + 2 * Pi : e;
  double first = angle(run[1]);
  if (first < s - 1e-13) first += 2 * Pi;
  const bool ccw = first <= spanEnd + 1e-13;
  if (ccw && s > e) e += 2 * Pi;
  if (!ccw && s < e) s += 2 * Pi;
  if (!(std::abs(e - s) < 3.15)) return false;
  for (std::size_t i = lastOnly ? m - 1 : 1; i <= m; ++i) {
    double a = angle(run[i]);
    if (ccw ? (a < s ? a + 2 * Pi : a) > e : (a < e ? a + 2 * Pi : a) > s) return false;
  }
  arc.CounterClockwise = ccw;
  arc.Centre = circle.Centre;
  arc.StartAngle = s;
  arc.EndAngle = e;
  return true;
}

// Runs on arcs of every sweep up to past half a turn, both ways, with noise up to past the tolerance, a
// point now and then thrown back against the run or onto the centre's far side, and a point or two
// exactly on the span's ends: TryFitArc says what the plain rules say, and its arcs are theirs to the bit.
TEST(ArcFit, TryFitArcAnswersAsItsRulesWorkedOutInFull) {
  std::mt19937_64 random(20261214);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  int fits = 0, misfits = 0;
  for (int trial = 0; trial < 60000; ++trial) {
    const double tol = std::array{0.01, 0.1, 0.5}[trial % 3];
    const double r = std::exp(uniform(std::log(0.5), std::log(5000.0)));
    const double sweep = (trial % 2 ? 1 : -1) * std::exp(uniform(std::log(1e-4), std::log(3.4)));
    const TPointXY c{uniform(-500, 500), uniform(-500, 500)};
    const double a0 = uniform(-Pi, Pi);
    const auto n = static_cast<std::size_t>(3 + trial % 40);
    const double noise = tol * std::array{0.0, 0.3, 0.9, 1.3}[(trial / 2) % 4];
    std::vector<TPointXY> run;
    for (std::size_t i = 0; i < n; ++i) {
      const double a = a0 + sweep * static_cast<double>(i) / static_cast<double>(n - 1);
      const double d = uniform(-noise, noise);
      run.push_back({c.X + (r + d) * std::cos(a), c.Y + (r + d) * std::sin(a)});
    }
    if (trial % 7 == 0) run[1 + random() % (n - 2)] = run[0];                      // back on the start
    if (trial % 11 == 0) run[1 + random() % (n - 2)] = run[n - 1];                 // on the end
    if (trial % 13 == 0) std::swap(run[1 + random() % (n - 2)], run[n / 2]);      // out of order
    if (trial % 17 == 0) run[1 + random() % (n - 2)] = {2 * c.X - run[0].X, 2 * c.Y - run[0].Y};
    for (const bool lastOnly : {false, true}) {
      TAArco expected, got;
      const bool plain = PlainFitArc(run, tol, lastOnly, expected);
      const bool fast = TryFitArc(run.data(), run.size(), tol, got, lastOnly);
      ASSERT_EQ(fast, plain) << "trial " << trial << (lastOnly ? ", quick test" : ", full test");
      if (!plain || lastOnly) continue;
      ASSERT_EQ(got.CounterClockwise, expected.CounterClockwise) << "trial " << trial;
      ASSERT_EQ(got.StartAngle, expected.StartAngle) << "trial " << trial;
      ASSERT_EQ(got.EndAngle, expected.EndAngle) << "trial " << trial;
      ASSERT_EQ(got.Centre.X, expected.Centre.X) << "trial " << trial;
      ASSERT_EQ(got.Centre.Y, expected.Centre.Y) << "trial " << trial;
    }
    (PlainFitArc(run, tol, false, *std::make_unique<TAArco>()) ? fits : misfits)++;
  }
  // Both answers come up often.
  EXPECT_GT(fits, 10000);
  EXPECT_GT(misfits, 10000);
}

// --------------------------------------------------------------------------------------- the filter

std::unique_ptr<TPolyline2D> Polyline(const std::vector<TPointXY>& points) {
  std::vector<TPoint2D> p;
  for (const TPointXY& q : points) p.push_back(MakePoint2D(q.X, q.Y));
  return std::make_unique<TPolyline2D>(-1, p);
}

template <typename T>
std::vector<T*> ObjectsOf(TQZCmp2D& doc) {
  std::vector<T*> found;
  auto it = doc.ObjectsIterator();
  for (TGraphicObject* o : it)
    if (typeid(*o) == typeid(T)) found.push_back(static_cast<T*>(o));
  return found;
}

TPointXY LinePoint(TLine2D& line, std::uint32_t i) {
  const TPoint2D p = NormalizePoint2D(line.ControlPoints()[i]);
  return {p.X, p.Y};
}

// Records what the filter draws on a view and the pen of the object's layer at that moment.
class TRecordingView : public TDocumentView {
 public:
  struct TDrawn {
    bool Arc;
    TColor Color;
    int Width;
  };
  explicit TRecordingView(TQZCmp2D& doc) : Doc(doc) { Doc.AddViewport(this); }
  ~TRecordingView() override { Doc.RemoveViewport(this); }
  void RepaintDocument() override {}
  void RefreshDocument() override {}
  void DrawObjectNow(TObject2D& object) override {
    const TPen& pen = Doc.Layers.Item(object.Layer).Pen;
    Drawn.push_back({dynamic_cast<TArco2D*>(&object) != nullptr, pen.Color, pen.Width});
  }
  void DocumentGone() override {}
  std::vector<TDrawn> Drawn;

 private:
  TQZCmp2D& Doc;
};

// A drawing with the traced-looking polylines of the edge cases: a circle, a clockwise square, one on a
// hidden layer, a hidden one and one of a single point; the result goes on layer 3.
struct TFilterDrawing {
  TQZCmp2D Doc;
  TFilterDrawing() {
    auto circle = ArcPoints({50, 30}, 20, 0, 360, 10);
    circle.back() = circle.front();
    Doc.AddObjectOnLayer(-1, 1, Polyline(circle));
    Doc.AddObjectOnLayer(-1, 1, Polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    Doc.Layers.Item(2).Visible = false;
    Doc.AddObjectOnLayer(-1, 2, Polyline({{0, 0}, {100, 1}, {200, 0}}));
    Doc.AddObjectOnLayer(-1, 1, Polyline({{0, 0}, {100, 1}, {200, 0}}))->Visible = false;
    Doc.AddObjectOnLayer(-1, 1, Polyline({{7, 7}}));
    Doc.CurrentLayer = 3;
    Doc.Layers.Item(3).Pen.Color = ColorBlue;
  }
};

TEST(FiltraInArchi, FinalModeAddsArcsAndLinesOfTheVisiblePolylinesOnTheCurrentLayer) {
  TFilterDrawing d;
  const auto before = d.Doc.ObjectsCount();
  TFiltraInArchi filter(false);
  ASSERT_TRUE(filter.SetParameters("0.1", "1", "500"));
  filter.Run(d.Doc.ObjectList(), d.Doc);

  EXPECT_EQ(filter.Contours.size(), 2u);
  EXPECT_EQ(filter.PointTotal, 37u + 5u + 1u);
  EXPECT_GE(filter.ArcCount, 2u);
  EXPECT_EQ(filter.LineCount, 4u);
  EXPECT_EQ(d.Doc.ObjectsCount(), before + static_cast<std::int32_t>(filter.ArcCount + filter.LineCount));

  const auto arcs = ObjectsOf<TArco2D>(d.Doc);
  ASSERT_EQ(arcs.size(), filter.ArcCount);
  double swept = 0;
  for (TArco2D* arc : arcs) {
    EXPECT_EQ(arc->Layer, 3);
    const TArcGeometry g = arc->GetArcGeometry();
    EXPECT_LT(std::hypot(g.Centre.X - 50, g.Centre.Y - 30), 0.1);
    EXPECT_NEAR(g.Radius, 20, 1e-6);
    swept += g.Sweep;
  }
  EXPECT_NEAR(swept, 2 * Pi, 1e-9);

  // The square, given clockwise, comes out as four lines counter-clockwise, end to end.
  const auto lines = ObjectsOf<TLine2D>(d.Doc);
  ASSERT_EQ(lines.size(), 4u);
  std::vector<TPointXY> chain{LinePoint(*lines[0], 0)};
  for (TLine2D* line : lines) {
    EXPECT_EQ(line->Layer, 3);
    EXPECT_EQ(LinePoint(*line, 0).X, chain.back().X);
    EXPECT_EQ(LinePoint(*line, 0).Y, chain.back().Y);
    chain.push_back(LinePoint(*line, 1));
  }
  EXPECT_NEAR(ClockwiseArea(chain), -100, 1e-9);
  EXPECT_EQ(d.Doc.Layers.Item(3).Pen.Width, 1);
  EXPECT_EQ(d.Doc.Layers.Item(3).Pen.Color, ColorBlue);
}

TEST(FiltraInArchi, PreviewDrawsArcsRedAndLinesYellowAndKeepsNothing) {
  TFilterDrawing d;
  TRecordingView view(d.Doc);
  const auto before = d.Doc.ObjectsCount();
  TFiltraInArchi filter(true);
  filter.Run(d.Doc.ObjectList(), d.Doc);
  EXPECT_EQ(d.Doc.ObjectsCount(), before);
  ASSERT_EQ(view.Drawn.size(), filter.ArcCount + filter.LineCount);
  for (const auto& drawn : view.Drawn) {
    EXPECT_EQ(drawn.Color, drawn.Arc ? ColorRed : ColorYellow);
    EXPECT_EQ(drawn.Width, 3);
  }
  EXPECT_EQ(d.Doc.Layers.Item(3).Pen.Color, ColorBlue);
  EXPECT_EQ(d.Doc.Layers.Item(3).Pen.Width, 1);
  EXPECT_FALSE(d.Doc.Layers.Item(3).Modified);
}

TEST(FiltraInArchi, PointsGoThroughThePolylinesAndTheSourceTransforms) {
  TQZCmp2D doc;
  TContainer2D preview;
  auto circle = Polyline(ArcPoints({0, 0}, 10, 0, 90, 10));
  circle->SetModelMatrix(TranslationMatrix2D(5, 0));
  preview.Objects.Add(std::move(circle));
  TFiltraInArchi filter(false);
  filter.KeepSourceLayers = true;
  filter.SourceMatrix = ScalingMatrix2D(2, 2);
  filter.Run(preview.Objects, doc);
  const auto arcs = ObjectsOf<TArco2D>(doc);
  ASSERT_EQ(arcs.size(), 1u);
  const TArcGeometry g = arcs[0]->GetArcGeometry();
  EXPECT_NEAR(g.Centre.X, 10, 1e-9);
  EXPECT_NEAR(g.Centre.Y, 0, 1e-9);
  EXPECT_NEAR(g.Radius, 20, 1e-9);
}

TEST(FiltraInArchi, PanelTextsAreCheckedBeforeAnythingChanges) {
  struct TCase {
    const char *Tol, *Min, *Max;
    TArcFilterField Refused;
  } cases[] = {
      {"abc", "1", "500", TArcFilterField::Tolerance}, {"", "1", "500", TArcFilterField::Tolerance},
      {"0", "1", "500", TArcFilterField::Tolerance},   {"-0.1", "1", "500", TArcFilterField::Tolerance},
      {"0,1", "1", "500", TArcFilterField::Tolerance}, {"0.1mm", "1", "500", TArcFilterField::Tolerance},
      {"nan", "1", "500", TArcFilterField::Tolerance}, {"inf", "1", "500", TArcFilterField::Tolerance},
      {"0.1", "x", "500", TArcFilterField::MinRadius}, {"0.1", "-1", "500", TArcFilterField::MinRadius},
      {"0.1", "1", "", TArcFilterField::MaxRadius},    {"0.1", "1", "0", TArcFilterField::MaxRadius},
      {"0.1", "10", "5", TArcFilterField::MaxRadius},  {" 0.25 ", "0", "1e3", TArcFilterField::None},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Tol) + " " + c.Min + " " + c.Max);
    TFiltraInArchi filter;
    EXPECT_EQ(filter.SetParameters(c.Tol, c.Min, c.Max), c.Refused == TArcFilterField::None);
    EXPECT_EQ(filter.RefusedField(), c.Refused);
    if (c.Refused != TArcFilterField::None) {
      EXPECT_NE(filter.Refusal().find(std::string("\"") +
                                      (c.Refused == TArcFilterField::Tolerance   ? c.Tol
                                       : c.Refused == TArcFilterField::MinRadius ? c.Min
                                                                                 : c.Max) +
                                      "\""),
                std::string::npos)
          << filter.Refusal();
      EXPECT_EQ(filter.Tolerance, 0.1);
      EXPECT_EQ(filter.MaxRadius, 500);
    } else {
      EXPECT_EQ(filter.Tolerance, 0.25);
      EXPECT_EQ(filter.MinRadius, 0);
      EXPECT_EQ(filter.MaxRadius, 1000);
    }
  }
}

TEST(FiltraInArchi, VectFilterRefusesANonNumericToleranceAndAddsNothing) {
  TFilterDrawing d;
  TContainer2D preview;
  preview.Objects.Add(Polyline(ArcPoints({0, 0}, 20, 0, 90, 10)));
  TLanguage language;
  language.Reset(std::make_unique<TLanguageFile>(TIniFile::Parse(
                     "[frmToolWin]\nstrFilter1=Arc filter: %d arcs and %d lines made.\nstrFilter2=Bad tolerance.\n")),
                 "");
  TRecordingView view(d.Doc);
  const auto before = d.Doc.ObjectsCount();

  for (bool previewMode : {false, true}) {
    const TVectFilterOutcome refused = VectFilter({"abc", "1", "500"}, previewMode, true, preview, d.Doc, language);
    EXPECT_FALSE(refused.Ran);
    EXPECT_EQ(refused.Message, "Bad tolerance.");
    EXPECT_EQ(refused.ReportLine, "");
    EXPECT_EQ(d.Doc.ObjectsCount(), before);
    EXPECT_TRUE(view.Drawn.empty());
    EXPECT_EQ(preview.Objects.Count(), 1);
  }
  // A key the language file lacks: the message still says what is wrong.
  const TVectFilterOutcome noKey = VectFilter({"0.1", "1", "x"}, false, false, preview, d.Doc, language);
  EXPECT_NE(noKey.Message.find("maximum radius \"x\""), std::string::npos) << noKey.Message;

  const TVectFilterOutcome previewed = VectFilter({}, true, true, preview, d.Doc, language);
  EXPECT_TRUE(previewed.Ran);
  EXPECT_EQ(previewed.ReportLine, "Arc filter: 1 arcs and 0 lines made.");
  EXPECT_EQ(d.Doc.ObjectsCount(), before);
  EXPECT_EQ(view.Drawn.size(), 1u);

  const TVectFilterOutcome done = VectFilter({}, false, false, preview, d.Doc, language);
  EXPECT_TRUE(done.Ran);
  EXPECT_EQ(done.ReportLine, "");
  EXPECT_EQ(d.Doc.ObjectsCount(), before + 1);
}

}  // namespace
}  // namespace vorlan
