/*
 * Turns spline control data into profile polylines and streams the spline's extra fields.
 * TBSpline2D builds an implicit clamped uniform knot vector from its point count and order.
 * TQZBSpline2D uses its stored knots and weights as a rational B-spline. Both evaluate through the
 * shared BasisFunctions. Both fall back to the control polygon when the data cannot form a curve.
 * TQZBSpline2D also keeps counts and a 3D vector list that are rebuilt from the loaded data rather
 * than stored.
 */
#include "model/BSpline2D.h"

#include <algorithm>
#include <cmath>

#include "platform/Stream.h"
#include "platform/Tolerances.h"

namespace vorlan {

VORLAN_DEFINE_GRAPHIC_CLASS(TBSpline2D, TCurve2D)
VORLAN_DEFINE_GRAPHIC_CLASS(TQZBSpline2D, TCurve2D)

namespace {

// The non-zero basis functions N(span-p .. span, p) at u over the knot vector given by knot(i), by
// the triangular scheme; basis receives p + 1 values.
template <typename Knot>
void BasisFunctions(int span, double u, int p, const Knot& knot, std::vector<double>& basis) {
  basis.assign(static_cast<std::size_t>(p + 1), 0.0);
  std::vector<double> left(static_cast<std::size_t>(p + 1)), right(static_cast<std::size_t>(p + 1));
  basis[0] = 1;
  for (int j = 1; j <= p; ++j) {
    left[std::size_t(j)] = u - knot(span + 1 - j);
    right[std::size_t(j)] = knot(span + j) - u;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      const double denominator = right[std::size_t(r + 1)] + left[std::size_t(j - r)];
      // A zero denominator comes from repeated knots; the term then contributes nothing instead of
      // dividing by zero.
      const double temp = denominator != 0 ? basis[std::size_t(r)] / denominator : 0;
      basis[std::size_t(r)] = saved + right[std::size_t(r + 1)] * temp;
      saved = left[std::size_t(j - r)] * temp;
    }
    basis[std::size_t(j)] = saved;
  }
}

void CopyPointsToProfile(const TPointsSet2D& points, TPointsSet2D& profile) {
  for (std::uint32_t i = 0; i < points.Count(); ++i) profile.Put(i, NormalizePoint2D(points.Data()[i]));
}

}  // namespace

TBSpline2D::TBSpline2D(std::int32_t id, const std::vector<TPoint2D>& points) {
  ID = id;
  SetCurvePrecision(50);
  InitPoints(points, true);
}

TRect2D TBSpline2D::PopulateProfile(std::uint32_t capacity) {
  TCurve2D::PopulateProfile(capacity);
  const TPointsSet2D& points = ControlPoints();
  const int m = points.Count();
  const int n = m - 1;
  const int k = Order;
  const std::uint32_t segments = CurvePrecision();
  if (segments == 0 || m == 0) return MakeRect2D(0, 0, 0, 0);
  TPointsSet2D& profile = MutableProfile();
  // Fewer points than the order, or an order that makes no curve or costs too much: the control
  // polygon.
  if (m < k || k < 2 || k > MaxSplineDegree + 1) {
    CopyPointsToProfile(points, profile);
    return ProfileExtent();
  }
  // With 5 points and order 3, n = 4 and end = 3, giving the knots 0 0 0 1 2 3 3 3, which is m + k
  // values.
  const double end = n - k + 2;  // the end of the knot range (m - 2 for the usual order 3)
  auto knot = [&](int j) -> double {
    if (j < k) return 0;
    if (j > n) return end;
    return j - k + 1;
  };
  std::vector<double> basis;
  for (std::uint32_t i = 0; i < segments; ++i) {
    // t runs from 0 up to but not including end, so the final profile point is set separately
    // below.
    const double t = double(i) / segments * end;
    // The first guess is floor(t) + k - 1, stepped back while its knot lies above t. For example,
    // t = 1.5 with order 3 gives span 3, whose knot 1 is not above t, so the points used are P1 to
    // P3.
    int span = std::clamp(static_cast<int>(std::floor(t)) + k - 1, k - 1, n);
    while (span > k - 1 && knot(span) > t) --span;
    BasisFunctions(span, t, k - 1, knot, basis);
    double x = 0, y = 0;
    for (int j = 0; j < k; ++j) {
      const TPoint2D p = NormalizePoint2D(points.Data()[span - k + 1 + j]);
      x += basis[std::size_t(j)] * p.X;
      y += basis[std::size_t(j)] * p.Y;
    }
    profile.Put(i, {x, y, 1});
  }
  // The clamped curve ends on its last control point, which is placed exactly.
  profile.Put(segments, NormalizePoint2D(points.Data()[n]));
  return ProfileExtent();
}

void TBSpline2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TCurve2D::Assign(source);
  if (const auto* spline = dynamic_cast<const TBSpline2D*>(&source)) {
    Order = spline->Order;
    ControlPoints().GrowingEnabled = true;
    // The guard is needed because Count() - 1u would wrap to a huge index for an empty set.
    if (spline->ControlPoints().Count())
      ControlPoints().CopyFrom(spline->ControlPoints(), 0, spline->ControlPoints().Count() - 1u);
  }
}

void TBSpline2D::LoadFromStream(TStream& stream, const std::string& version) {
  TCurve2D::LoadFromStream(stream, version);
  // Must be read in the order SaveToStream writes it, after the base curve's data.
  Order = stream.ReadU8();
}

void TBSpline2D::SaveToStream(TStream& stream) {
  TCurve2D::SaveToStream(stream);
  stream.WriteU8(Order);
}

void TVector3DList::LoadFromPoints(const TPointsSet2D& points) {
  Vectors.clear();
  // X and Y are taken as stored, without normalising, and Z is 0.
  for (std::uint32_t i = 0; i < points.Count(); ++i) Vectors.push_back({points.Data()[i].X, points.Data()[i].Y, 0});
}

TQZBSpline2D::TQZBSpline2D() {
  // Clamped so the value fits the 16-bit precision without wrapping.
  SetCurvePrecision(static_cast<std::uint16_t>(std::clamp(MaxCurveSeg(), 0, 65534)));
}

TQZBSpline2D::TQZBSpline2D(std::int32_t id, const std::vector<TPoint2D>& points) : TQZBSpline2D() {
  ID = id;
  InitPoints(points, true);
}

TRect2D TQZBSpline2D::PopulateProfile(std::uint32_t capacity) {
  TCurve2D::PopulateProfile(capacity);
  const TPointsSet2D& points = ControlPoints();
  const int count = points.Count();
  const int p = Degree;
  std::uint32_t n = CurvePrecision();
  if (n == 0 || count == 0) return MakeRect2D(0, 0, 0, 0);
  TPointsSet2D& profile = MutableProfile();
  const std::vector<double>& knots = Knots.Data();
  // Data that is no consistent NURBS (too few points, a degree out of range or above MaxSplineDegree, a
  // knot vector of the wrong length or running backwards) draws as its control polygon instead of
  // reading past its arrays or computing for ever.
  const bool consistent = p >= 1 && p <= MaxSplineDegree && count > p && knots.size() == std::size_t(count + p + 1) &&
                          std::is_sorted(knots.begin(), knots.end());
  if (!consistent) {
    CopyPointsToProfile(points, profile);
    return ProfileExtent();
  }
  // At least two samples, so the divisor n - 1 below is never zero.
  n = std::max<std::uint32_t>(n, 2);
  std::vector<double> w(std::size_t(count), 1.0);
  // Control points without a weight get weight 1, which makes a curve with no weights
  // non-rational.
  for (std::size_t i = 0; i < std::min<std::size_t>(Weights.Count(), w.size()); ++i) w[i] = Weights.Item(i);
  const double u0 = knots.front();
  double u1 = knots.back();
  if (u1 <= u0) u1 = u0;
  const int knotCount = static_cast<int>(knots.size());
  auto knot = [&](int i) { return knots[std::size_t(i)]; };
  std::vector<double> basis;
  const double tol = SystemTol();
  for (std::uint32_t i = 0; i < n; ++i) {
    // Samples run from the first knot to the last inclusive. If all knots are equal, every sample
    // falls at u0.
    const double u = u0 + i * (u1 - u0) / (n - 1);
    int span;
    if (std::fabs(u - knots.back()) <= tol) {
      // At the last knot, upper_bound would point past every knot. knotCount - p - 2 equals count
      // - 1, the last span that owns a curve segment. For example, 4 points of degree 3 with knots
      // 0 0 0 0 1 1 1 1 give span 3.
      span = knotCount - p - 2;
    } else {
      // The last span with knots[span] <= u, kept inside p .. count - 1.
      span = static_cast<int>(std::upper_bound(knots.begin(), knots.end(), u) - knots.begin()) - 1;
    }
    span = std::clamp(span, p, count - 1);
    BasisFunctions(span, u, p, knot, basis);
    double x = 0, y = 0, wsum = 0;
    for (int j = 0; j <= p; ++j) {
      const int index = span - p + j;
      const TPoint2D c = NormalizePoint2D(points.Data()[index]);
      const double b = basis[std::size_t(j)] * w[std::size_t(index)];
      x += b * c.X;
      y += b * c.Y;
      wsum += b;
    }
    // The weighted sum is divided by the total weight. If the weights cancel, the control point at
    // the span is used.
    profile.Put(i, wsum != 0 ? TPoint2D{x / wsum, y / wsum, 1} : NormalizePoint2D(points.Data()[span]));
  }
  return ProfileExtent();
}

void TQZBSpline2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TCurve2D::Assign(source);
  if (const auto* spline = dynamic_cast<const TQZBSpline2D*>(&source)) {
    Closed = spline->Closed;
    Periodic = spline->Periodic;
    Rational = spline->Rational;
    Planar = spline->Planar;
    Linear = spline->Linear;
    Degree = spline->Degree;
    KnotCount = spline->KnotCount;
    VectorCount = spline->VectorCount;
    Knots = spline->Knots;
    Weights = spline->Weights;
    ControlPoints().GrowingEnabled = true;
    if (spline->ControlPoints().Count())
      ControlPoints().CopyFrom(spline->ControlPoints(), 0, spline->ControlPoints().Count() - 1u);
  }
}

namespace {

void ReadReals(TStream& stream, TDoubleList& list) {
  const std::int32_t count = stream.ReadI32();
  // The count is checked against the bytes left (8 per real) before the list is cleared. A bad
  // count therefore throws and leaves the list as it was.
  if (count < 0 || std::uint64_t(count) * 8 > stream.Remaining()) throw EStreamError("Stream read error");
  list.Clear();
  for (std::int32_t i = 0; i < count; ++i) list.Add(stream.ReadF64());
}

void WriteReals(TStream& stream, const TDoubleList& list) {
  stream.WriteI32(static_cast<std::int32_t>(list.Count()));
  for (double v : list.Data()) stream.WriteF64(v);
}

}  // namespace

void TQZBSpline2D::LoadFromStream(TStream& stream, const std::string& version) {
  TCurve2D::LoadFromStream(stream, version);
  Closed = stream.ReadBool();
  Periodic = stream.ReadBool();
  Rational = stream.ReadBool();
  Planar = stream.ReadBool();
  Linear = stream.ReadBool();
  Degree = stream.ReadI32();
  ReadReals(stream, Knots);
  ReadReals(stream, Weights);
  // The counts are not stored; they are recomputed from what was just read. The control vectors
  // are rebuilt from the control points the base class loaded.
  KnotCount = static_cast<std::int32_t>(Knots.Count());
  ControlVectors.LoadFromPoints(ControlPoints());
  VectorCount = static_cast<std::int32_t>(ControlVectors.Count());
}

void TQZBSpline2D::SaveToStream(TStream& stream) {
  TCurve2D::SaveToStream(stream);
  // The order of the flags must match the reads in LoadFromStream.
  for (bool flag : {Closed, Periodic, Rational, Planar, Linear}) stream.WriteBool(flag);
  stream.WriteI32(Degree);
  WriteReals(stream, Knots);
  WriteReals(stream, Weights);
}

}  // namespace vorlan
