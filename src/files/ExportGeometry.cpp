/*
 * Reduces drawing objects to world-space export pieces and turns pieces back into polylines within
 * a tolerance. DocumentPieces, ObjectPieces and BlockPieces all go through Pieces. Pieces composes
 * each object's own matrix with its parent's, descends into containers and block references up to
 * MaxNestingDepth, and leaves primitives to PrimitivePieces, which chooses the piece kind by the
 * object's dynamic type. Each piece goes to the caller's sink as soon as it is made; nothing is
 * gathered here. FlattenPiece samples conics at a step derived from the tolerance, and samples
 * splines span by span through FlattenRange, with SplinePoint evaluating the weighted B-spline.
 */
#include "files/ExportGeometry.h"

#include <algorithm>
#include <cmath>

#include "model/Entities.h"
#include "model/QZCmp2D.h"

namespace vorlan {

namespace {

TPointXY Apply(const TMatrix2D& m, const TPoint2D& p) {
  return ToPointXY(NormalizePoint2D(ApplyMatrix2D(NormalizePoint2D(p), m)));
}

// A direction through the linear part of the transform.
TPointXY ApplyLinear(const TMatrix2D& m, double x, double y) {
  // Row-vector convention: a point multiplies the matrix from the left and the third row holds the
  // translation, as DecomposeInsertMatrix reads it. Leaving that row out turns directions without
  // shifting them, so (1, 0) comes out as the first row.
  return {x * m.M[0][0] + y * m.M[1][0], x * m.M[0][1] + y * m.M[1][1]};
}

TExportPiece MakePiece(TExportKind kind, std::uint8_t layer, std::vector<TPointXY> points = {}) {
  TExportPiece piece;
  piece.Kind = kind;
  piece.Layer = layer;
  piece.Points = std::move(points);
  return piece;
}

// An object without a transform of its own takes its parent's matrix unchanged.
TMatrix2D WorldOf(const TObject2D& object, const TMatrix2D& parent) {
  return object.HasTransform() ? ComposeMatrix2D(object.GetModelMatrix(), parent) : parent;
}

void EmitPolyline(std::vector<TPointXY> points, bool closed, std::uint8_t layer, const TPieceSink& sink) {
  if (points.empty()) return;
  // A closed outline that repeats its first vertex loses the repeat, since closed pieces store
  // each vertex once. The five points (0,0) (1,0) (1,1) (0,1) (0,0) become a closed four-vertex
  // polyline.
  if (closed && points.size() > 1 && points.front().X == points.back().X && points.front().Y == points.back().Y)
    points.pop_back();
  TExportPiece piece;
  piece.Layer = layer;
  // A single point becomes a Point piece; a two-point outline encloses nothing, so Closed needs at
  // least three vertices.
  if (points.size() == 1) {
    piece.Kind = TExportKind::Point;
  } else {
    piece.Kind = TExportKind::Polyline;
    piece.Closed = closed && points.size() > 2;
  }
  piece.Points = std::move(points);
  sink(std::move(piece));
}

// Only the centre takes the translation. The radii go through the linear part as the conjugate
// half-diameters U and V, so rotation, unequal scaling or shear keep the curve exact. A circle of
// radius 2 scaled by 3 in X gives U = (6, 0) and V = (0, 2).
void EmitConic(const TMatrix2D& m, double cx, double cy, double rx, double ry, double t1, double t2, std::uint8_t layer,
               const TPieceSink& sink) {
  TExportPiece piece;
  piece.Kind = TExportKind::Conic;
  piece.Layer = layer;
  piece.Conic.Centre = Apply(m, MakePoint2D(cx, cy));
  piece.Conic.U = ApplyLinear(m, rx, 0);
  piece.Conic.V = ApplyLinear(m, 0, ry);
  piece.Conic.T1 = t1;
  piece.Conic.T2 = t2;
  sink(std::move(piece));
}

void ArcPieces(const TArcBase2D& arc, double cx, double cy, double rx, double ry, const TMatrix2D& m,
               std::uint8_t layer, const TPieceSink& sink) {
  const double sweep = arc.SweepAngle();
  // A clockwise arc is the counter-clockwise one from its end to its start.
  const double from = arc.Direction() ? arc.StartAngle() : arc.EndAngle();
  EmitConic(m, cx, cy, rx, ry, from, from + sweep, layer, sink);
}

// A cubic with 5 control points passes with 9 non-decreasing knots whose last exceeds the first.
// k.back() and k.front() need a non-empty vector, which the caller checks first.
bool SplineDataConsistent(int degree, std::size_t points, std::size_t knots, const std::vector<double>& k) {
  return degree >= 1 && degree <= MaxSplineDegree && points > std::size_t(degree) &&
         knots == points + std::size_t(degree) + 1 && std::is_sorted(k.begin(), k.end()) && k.back() > k.front();
}

void ControlPolygon(const TPrimitive2D& primitive, const TMatrix2D& m, bool closed, std::uint8_t layer,
                    const TPieceSink& sink) {
  const TPointsSet2D& cp = primitive.ControlPoints();
  std::vector<TPointXY> points;
  points.reserve(cp.Count());
  for (std::uint32_t i = 0; i < cp.Count(); ++i) points.push_back(Apply(m, cp.Data()[i]));
  EmitPolyline(std::move(points), closed, layer, sink);
}

// The weights are padded with 1 or cut to one per control point. A spline read with none, such as
// the uniform B-spline, is therefore non-rational, and SplinePoint can index the weights by
// control point.
void SplinePiece(TExportSpline spline, const TPrimitive2D& primitive, const TMatrix2D& m, std::uint8_t layer,
                 const TPieceSink& sink) {
  TExportPiece piece;
  piece.Kind = TExportKind::Spline;
  piece.Layer = layer;
  const TPointsSet2D& cp = primitive.ControlPoints();
  for (std::uint32_t i = 0; i < cp.Count(); ++i) piece.Points.push_back(Apply(m, cp.Data()[i]));
  spline.Weights.resize(piece.Points.size(), 1.0);
  piece.Spline = std::move(spline);
  sink(std::move(piece));
}

// The first cast that matches decides, so the order of the tests sets the kind of a type that
// derives from more than one listed class. A primitive matching none emits nothing.
void PrimitivePieces(TPrimitive2D& object, const TMatrix2D& m, std::uint8_t layer, const TPieceSink& sink) {
  const TPointsSet2D& cp = object.ControlPoints();
  auto P = [&cp](std::uint32_t i) { return NormalizePoint2D(cp.Data()[i]); };
  const std::uint32_t n = cp.Count();
  if (dynamic_cast<TPunto2D*>(&object)) {
    if (n < 1) return;
    sink(MakePiece(TExportKind::Point, layer, {Apply(m, P(0))}));
  } else if (dynamic_cast<TLine2D*>(&object)) {
    if (n < 2) return;
    sink(MakePiece(TExportKind::Line, layer, {Apply(m, P(0)), Apply(m, P(1))}));
  } else if (dynamic_cast<TPolygon2D*>(&object)) {
    ControlPolygon(object, m, true, layer, sink);
  } else if (dynamic_cast<TPolyline2D*>(&object)) {
    // A polyline counts as closed when it has more than two points and its last point equals its
    // first; EmitPolyline then drops the repeated vertex.
    const bool closed = n > 2 && P(0).X == P(n - 1).X && P(0).Y == P(n - 1).Y;
    ControlPolygon(object, m, closed, layer, sink);
  } else if (dynamic_cast<TFrame2D*>(&object) || dynamic_cast<TBitmap2D*>(&object)) {
    // A picture goes out as the frame it fills: other programs cannot take its pixels from a DXF.
    if (n < 2) return;
    // P(0) and P(1) are opposite corners, and the rectangle runs a, (a.X, b.Y), b, (b.X, a.Y), so
    // its edges are axis-parallel before the transform.
    const TPoint2D a = P(0), b = P(1);
    EmitPolyline({Apply(m, a), Apply(m, MakePoint2D(a.X, b.Y)), Apply(m, b), Apply(m, MakePoint2D(b.X, a.Y))}, true,
                 layer, sink);
  } else if (auto* arc = dynamic_cast<TArco2D*>(&object)) {
    if (n < 2) return;
    // The centre is P(0) and the radius is its distance to P(1).
    const double r = PointsDistance2D(P(0), P(1));
    ArcPieces(*arc, P(0).X, P(0).Y, r, r, m, layer, sink);
  } else if (auto* elliptic = dynamic_cast<TEllipseOpen2D*>(&object)) {
    if (n < 2) return;
    // The two points bound the ellipse: a = (0, 0) and b = (4, 2) give centre (2, 1) and half-axes
    // 2 and 1.
    const TPoint2D a = P(0), b = P(1);
    ArcPieces(*elliptic, (a.X + b.X) / 2, (a.Y + b.Y) / 2, std::abs(b.X - a.X) / 2, std::abs(b.Y - a.Y) / 2, m, layer,
              sink);
  } else if (dynamic_cast<TCerchio2D*>(&object)) {
    if (n < 2) return;
    const double r = PointsDistance2D(P(0), P(1));
    EmitConic(m, P(0).X, P(0).Y, r, r, 0, TwoPi, layer, sink);
  } else if (dynamic_cast<TEllipse2D*>(&object)) {
    if (n < 2) return;
    const TPoint2D a = P(0), b = P(1);
    EmitConic(m, (a.X + b.X) / 2, (a.Y + b.Y) / 2, std::abs(b.X - a.X) / 2, std::abs(b.Y - a.Y) / 2, 0, TwoPi, layer,
              sink);
  } else if (auto* uniform = dynamic_cast<TBSpline2D*>(&object)) {
    // The uniform clamped B-spline of the given order, written with its knots: the order's zeros, then
    // 1, 2, ... and the end repeated.
    const int k = uniform->Order;
    const int count = static_cast<int>(n);
    // Fewer control points than the order, or an order outside 2 to MaxSplineDegree + 1, go out as
    // the open control polygon instead of a spline.
    if (count < k || k < 2 || k > MaxSplineDegree + 1) {
      ControlPolygon(object, m, false, layer, sink);
      return;
    }
    TExportSpline spline;
    spline.Degree = k - 1;
    const double end = count - k + 1;
    // Order 3 with 5 points gives end = 3 and the 8 knots 0 0 0 1 2 3 3 3, which is count + k of
    // them, as a spline of degree k - 1 needs.
    for (int j = 0; j < count + k; ++j) spline.Knots.push_back(j < k ? 0 : j > count - 1 ? end : j - k + 1);
    SplinePiece(std::move(spline), object, m, layer, sink);
  } else if (auto* nurbs = dynamic_cast<TQZBSpline2D*>(&object)) {
    TExportSpline spline;
    spline.Degree = nurbs->Degree;
    spline.Knots = nurbs->Knots.Data();
    spline.Weights = nurbs->Weights.Data();
    spline.Closed = nurbs->Closed;
    spline.Periodic = nurbs->Periodic;
    // The empty test short-circuits before SplineDataConsistent reads the first and last knot. An
    // inconsistent spline is still emitted, and FlattenPiece draws it as its control points.
    spline.Consistent =
        !spline.Knots.empty() && SplineDataConsistent(spline.Degree, n, spline.Knots.size(), spline.Knots);
    if (n == 0) return;
    SplinePiece(std::move(spline), object, m, layer, sink);
  } else if (auto* text = dynamic_cast<TText2D*>(&object)) {
    if (n < 2) return;
    std::string line;
    // Control characters such as line breaks become spaces, which keeps the text on one line; text
    // made of blanks alone emits nothing.
    for (const char c : text->Text) line += static_cast<unsigned char>(c) < 32 ? ' ' : c;
    if (line.find_first_not_of(' ') == std::string::npos) return;
    const TPoint2D a = P(0), b = P(1);
    const TPointXY xAxis = ApplyLinear(m, 1, 0);
    const TPointXY yAxis = ApplyLinear(m, 0, 1);
    TExportPiece piece = MakePiece(TExportKind::Text, layer);
    // The insertion point is the lower-left corner of the box a, b in the object's own
    // coordinates, placed afterwards by the transform.
    piece.Points = {Apply(m, MakePoint2D(std::min(a.X, b.X), std::min(a.Y, b.Y)))};
    piece.Text = std::move(line);
    // Height follows the length of the transformed Y axis, and rotation follows the direction of
    // the transformed X axis. A 90-degree turn with scale 2 gives an X axis of (0, 2), so the
    // rotation is pi / 2 and the height doubles.
    piece.Height = text->Height * std::hypot(yAxis.X, yAxis.Y);
    piece.Rotation = std::atan2(xAxis.Y, xAxis.X);
    sink(std::move(piece));
  } else if (auto* vectText = dynamic_cast<TJustifiedVectText2D*>(&object)) {
    vectText->ForEachStroke(
        [&](const TPoint2D* points, std::size_t count, bool closed, const TMatrix2D& placement, const TRect2D&) {
          // Each stroke's own placement inside the text is composed under the object's world
          // matrix, and every stroke becomes a separate polyline or point.
          const TMatrix2D g = ComposeMatrix2D(placement, m);
          std::vector<TPointXY> world;
          world.reserve(count);
          for (std::size_t i = 0; i < count; ++i) world.push_back(Apply(g, points[i]));
          EmitPolyline(std::move(world), closed, layer, sink);
        });
  }
}

void Pieces(TObject2D& object, const TMatrix2D& parent, std::uint8_t layer, bool keepBlocks, int depth,
            const TPieceSink& sink) {
  // Deeper nesting is dropped silently, which also bounds the recursion if a block reaches itself.
  if (depth > MaxNestingDepth) return;
  const TMatrix2D m = WorldOf(object, parent);
  if (auto* block = dynamic_cast<TBlock2D*>(&object)) {
    TSourceBlock2D* source = block->SourceBlock();
    if (!source) return;
    TExportPiece piece = MakePiece(TExportKind::Insert, layer);
    piece.Block = source;
    double angle = 0;
    TPointXY offset;
    // The reference stays an Insert only with keepBlocks and a transform without shear, and it is
    // placed by the reference's matrix alone. The source's own transform goes into the definition
    // through BlockPieces.
    if (keepBlocks && DecomposeInsertMatrix(m, piece.ScaleX, piece.ScaleY, angle, offset)) {
      piece.Points = {offset};
      piece.Rotation = angle;
      sink(std::move(piece));
      return;
    }
    // When the reference is taken apart, the members are placed by the source block's transform
    // under the reference's, and all of them land on the reference's layer.
    const TMatrix2D inner = WorldOf(*source, m);
    auto it = source->Objects.GetIterator();
    for (TGraphicObject* member = it.First(); member; member = it.Next())
      if (auto* o = dynamic_cast<TObject2D*>(member)) Pieces(*o, inner, layer, keepBlocks, depth + 1, sink);
    return;
  }
  // Container members are placed by the container's matrix, take the container's layer, and count
  // one level deeper.
  if (auto* container = dynamic_cast<TContainer2D*>(&object)) {
    auto it = container->Objects.GetIterator();
    for (TGraphicObject* member = it.First(); member; member = it.Next())
      if (auto* o = dynamic_cast<TObject2D*>(member)) Pieces(*o, m, layer, keepBlocks, depth + 1, sink);
    return;
  }
  if (auto* primitive = dynamic_cast<TPrimitive2D*>(&object)) PrimitivePieces(*primitive, m, layer, sink);
}

// The points of the curve between parameters a and b, the first excluded, chosen so that no chord
// leaves the curve by more than the tolerance.
template <typename Curve>
void FlattenRange(const Curve& at, double a, double b, double tolerance, std::vector<TPointXY>& out) {
  // Halving the step until the middle of every chord lies within the tolerance of the curve.
  std::size_t n = 8;
  // Caps the doubling at about a million segments, so a curve that never meets the tolerance still
  // ends.
  constexpr std::size_t MaxSegments = 1u << 20;
  std::vector<TPointXY> samples;
  for (;;) {
    samples.clear();
    // Each round resamples the whole range at the new count rather than refining only the failing
    // chords.
    for (std::size_t i = 0; i <= n; ++i) samples.push_back(at(a + (b - a) * double(i) / double(n)));
    bool fine = true;
    for (std::size_t i = 0; i < n && fine; ++i) {
      const TPointXY mid = at(a + (b - a) * (double(i) + 0.5) / double(n));
      const TPointXY p = samples[i], q = samples[i + 1];
      const double dx = q.X - p.X, dy = q.Y - p.Y, len2 = dx * dx + dy * dy;
      // The curve's middle point is projected onto the chord, with the projection clamped to the
      // chord's ends; a chord of zero length measures from its start point.
      double t = len2 > 0 ? ((mid.X - p.X) * dx + (mid.Y - p.Y) * dy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      fine = std::hypot(mid.X - p.X - t * dx, mid.Y - p.Y - t * dy) <= tolerance;
    }
    if (fine || n >= MaxSegments) break;
    n *= 2;
  }
  // The first sample is left out so that consecutive spans appended to one line do not repeat
  // their shared point.
  out.insert(out.end(), samples.begin() + 1, samples.end());
}

}  // namespace

void ObjectPieces(TObject2D& object, const TMatrix2D& toWorld, std::uint8_t layer, bool keepBlocks,
                  const TPieceSink& sink) {
  Pieces(object, toWorld, layer, keepBlocks, 0, sink);
}

void DocumentPieces(TQZCmp2D& document, bool keepBlocks, const TPieceSink& sink) {
  auto it = document.ObjectsIterator();
  for (TGraphicObject* g = it.First(); g; g = it.Next()) {
    auto* object = dynamic_cast<TObject2D*>(g);
    // Objects that are not TObject2D, or not Regular, are skipped; each top-level object starts at
    // the identity and keeps its own layer.
    if (!object || !object->Regular) continue;
    Pieces(*object, IdentityMatrix2D, object->Layer, keepBlocks, 0, sink);
  }
}

void BlockPieces(TSourceBlock2D& block, const TPieceSink& sink) {
  // The definition carries the source block's own transform. An Insert that decomposes only the
  // reference's matrix therefore draws the same as the taken-apart reference.
  const TMatrix2D m = WorldOf(block, IdentityMatrix2D);
  auto it = block.Objects.GetIterator();
  for (TGraphicObject* g = it.First(); g; g = it.Next())
    if (auto* o = dynamic_cast<TObject2D*>(g)) Pieces(*o, m, o->Layer, true, 1, sink);
}

bool DecomposeInsertMatrix(const TMatrix2D& m, double& scaleX, double& scaleY, double& angle, TPointXY& offset) {
  // A projective matrix cannot be stored as an insert.
  if (!IsAffineMatrix2D(m)) return false;
  const double ax = m.M[0][0], ay = m.M[0][1], bx = m.M[1][0], by = m.M[1][1];
  scaleX = std::hypot(ax, ay);
  // A zero or NaN first row fails here, since NaN compares false.
  if (!(scaleX > 0) || !std::isfinite(scaleX)) return false;
  angle = std::atan2(ay, ax);
  const double c = ax / scaleX, s = ay / scaleX;
  // The second row must be the rotated Y axis, scaled: (-s, c) * scaleY.
  scaleY = -bx * s + by * c;
  // The shear is the second row's share along the rotated X axis, and a mirror keeps a negative
  // scaleY. Rows (-1, 0), (0, 1) give scaleX 1, angle pi, scaleY -1 and no shear.
  const double shear = bx * c + by * s;
  const double size = std::max(scaleX, std::abs(scaleY));
  // Shear counts as zero below 1e-12 of the larger scale, so round-off from composed rotations
  // still passes.
  if (!(std::abs(scaleY) > 0) || std::abs(shear) > 1e-12 * size) return false;
  // The translation is the third row.
  offset = {m.M[2][0], m.M[2][1]};
  return true;
}

TPointXY SplinePoint(const TExportSpline& spline, const std::vector<TPointXY>& points, double u) {
  const int p = spline.Degree;
  const std::vector<double>& k = spline.Knots;
  const int count = static_cast<int>(points.size());
  // The span that holds u, kept inside p .. count - 1 so that the last knot belongs to the last span.
  int span = static_cast<int>(std::upper_bound(k.begin(), k.end(), u) - k.begin()) - 1;
  // For degree 2, 5 points and knots 0 0 0 1 2 3 3 3, u = 3 makes upper_bound return 8, giving
  // span 7, clamped to 4, the last span. u = 1.5 gives span 3.
  span = std::clamp(span, p, count - 1);
  // The basis functions of the span, by the triangular recurrence.
  std::vector<double> basis(std::size_t(p) + 1, 0.0), left(std::size_t(p) + 1), right(std::size_t(p) + 1);
  basis[0] = 1;
  for (int j = 1; j <= p; ++j) {
    left[std::size_t(j)] = u - k[std::size_t(span + 1 - j)];
    right[std::size_t(j)] = k[std::size_t(span + j)] - u;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      const double denominator = right[std::size_t(r + 1)] + left[std::size_t(j - r)];
      // A zero denominator comes from repeated knots, and its term is taken as zero.
      const double term = denominator != 0 ? basis[std::size_t(r)] / denominator : 0;
      basis[std::size_t(r)] = saved + right[std::size_t(r + 1)] * term;
      saved = left[std::size_t(j - r)] * term;
    }
    basis[std::size_t(j)] = saved;
  }
  // The weighted sum is divided by the weighted basis total to give the rational point; with all
  // weights 1 the total is 1 and the result is the plain B-spline.
  double x = 0, y = 0, w = 0;
  for (int j = 0; j <= p; ++j) {
    const std::size_t index = std::size_t(span - p + j);
    const double b = basis[std::size_t(j)] * spline.Weights[index];
    x += b * points[index].X;
    y += b * points[index].Y;
    w += b;
  }
  // A zero weight total has no quotient, so the span's control point is returned instead.
  if (w == 0) return points[std::size_t(span)];
  return {x / w, y / w};
}

std::vector<std::vector<TPointXY>> FlattenPiece(const TExportPiece& piece, double tolerance) {
  std::vector<std::vector<TPointXY>> lines;
  // The floor keeps a zero or negative tolerance from giving a conic step of zero.
  tolerance = std::max(tolerance, 1e-9);
  switch (piece.Kind) {
    case TExportKind::Point:
    case TExportKind::Line:
      lines.push_back(piece.Points);
      break;
    case TExportKind::Polyline: {
      std::vector<TPointXY> line = piece.Points;
      // Closed polylines repeat their first vertex here, unlike the piece itself.
      if (piece.Closed && !line.empty()) line.push_back(line.front());
      lines.push_back(std::move(line));
      break;
    }
    case TExportKind::Conic: {
      const TExportConic& c = piece.Conic;
      auto at = [&c](double t) {
        return TPointXY{c.Centre.X + c.U.X * std::cos(t) + c.V.X * std::sin(t),
                        c.Centre.Y + c.U.Y * std::cos(t) + c.V.Y * std::sin(t)};
      };
      // The middle of a chord of parameter step d lies (1 - cos(d / 2)) times the radius at the middle
      // from the curve, and no radius exceeds the length of (U, V).
      const double radius = std::sqrt(c.U.X * c.U.X + c.U.Y * c.U.Y + c.V.X * c.V.X + c.V.Y * c.V.Y);
      std::size_t n = 1;
      if (radius > tolerance) {
        // Radius 10 and tolerance 0.01 give a step of about 0.0894, so a whole turn takes 71
        // segments. When the radius is at most the tolerance, n stays 1 and the curve is a single
        // chord.
        const double step = 2 * std::acos(1 - tolerance / radius);
        n = static_cast<std::size_t>(std::ceil((c.T2 - c.T1) / step));
        // At least 4 segments and at most 2^20.
        n = std::clamp<std::size_t>(n, 4, 1u << 20);
      }
      std::vector<TPointXY> line;
      line.reserve(n + 1);
      for (std::size_t i = 0; i < n; ++i) line.push_back(at(c.T1 + (c.T2 - c.T1) * double(i) / double(n)));
      // A whole curve ends on its exact first point, so the closure has no round-off gap.
      line.push_back(c.Whole() ? line.front() : at(c.T2));
      lines.push_back(std::move(line));
      break;
    }
    case TExportKind::Spline: {
      if (!piece.Spline.Consistent) {
        lines.push_back(piece.Points);
        break;
      }
      const std::vector<double>& k = piece.Spline.Knots;
      // The domain runs from knot Degree to knot count, where count is the number of control
      // points; zero-length spans from repeated knots are skipped.
      const std::size_t first = std::size_t(piece.Spline.Degree), last = piece.Points.size();
      auto at = [&piece](double u) { return SplinePoint(piece.Spline, piece.Points, u); };
      std::vector<TPointXY> line{at(k[first])};
      // Span by span over the curve's domain: the curve is smooth inside each, so halving the step there
      // converges.
      for (std::size_t i = first; i < last; ++i)
        if (k[i + 1] > k[i]) FlattenRange(at, k[i], k[i + 1], tolerance, line);
      lines.push_back(std::move(line));
      break;
    }
    case TExportKind::Text:
    case TExportKind::Insert:
      break;
  }
  return lines;
}

}  // namespace vorlan
