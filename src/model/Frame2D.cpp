/*
 * Builds drawing profiles for two-point curves: frames and ellipses from opposite box corners, and
 * circles from a centre and a point on the circle. Each PopulateProfile calls
 * TCurve2D::PopulateProfile first, then fills the mutable profile from control points 0 and 1. It
 * then passes world values to the entity-information hook when one is installed and returns the
 * profile extent. Circles and ellipses share AppendEllipseProfile, which reads a per-thread
 * cos/sin table for the curve precision. Assign copies the base curve fields, then takes the two
 * defining points only from the source kinds it lists.
 */
#include "model/Frame2D.h"

#include <cmath>
#include <utility>
#include <vector>

#include "model/Arco2D.h"
#include "model/EntityInfoHook.h"

namespace vorlan {

VORLAN_DEFINE_GRAPHIC_CLASS(TFrame2D, TCurve2D)
VORLAN_DEFINE_GRAPHIC_CLASS(TRectangle2D, TFrame2D)
VORLAN_DEFINE_GRAPHIC_CLASS(TCerchio2D, TCurve2D)
VORLAN_DEFINE_GRAPHIC_CLASS(TFilledCerchio2D, TCerchio2D)
VORLAN_DEFINE_GRAPHIC_CLASS(TEllipse2D, TCurve2D)
VORLAN_DEFINE_GRAPHIC_CLASS(TFilledEllipse2D, TEllipse2D)

namespace {

// Copies the first two control points of a primitive (the box corners, or centre and radius point).
void CopyFirstTwo(TPrimitive2D& target, const TGraphicObject& source) {
  // Callers test the source's kind before calling, so the cast only meets the frame, ellipse, arc
  // and circle kinds they list.
  const auto& points = static_cast<const TPrimitive2D&>(source).ControlPoints();
  if (points.Count() == 0) return;
  // The last argument is 1 when the source has two or more points and 0 when it has exactly one;
  // an empty source leaves the target's points as they were.
  target.ControlPoints().CopyFrom(points, 0, std::min<std::uint32_t>(1, points.Count() - 1u));
}

}  // namespace

TFrame2D::TFrame2D(std::int32_t id, const TPoint2D& corner1, const TPoint2D& corner2) {
  ID = id;
  SetCurvePrecision(50);
  InitPoints({corner1, corner2}, false);
}

TRect2D TFrame2D::PopulateProfile(std::uint32_t capacity) {
  TCurve2D::PopulateProfile(capacity);
  if (ControlPoints().Count() < 2) return MakeRect2D(0, 0, 0, 0);
  const TPoint2D p0 = NormalizePoint2D(ControlPoints().Data()[0]);
  const TPoint2D p1 = NormalizePoint2D(ControlPoints().Data()[1]);
  TPointsSet2D& profile = MutableProfile();
  profile.Put(0, p0);
  // The box runs p0, (p0.X, p1.Y), p1, (p1.X, p0.Y) and back to p0 to close it; corners (0,0) and
  // (4,2) give (0,0), (0,2), (4,2), (4,0), (0,0).
  profile.Put(1, {p0.X, p1.Y, 1});
  profile.Put(2, p1);
  profile.Put(3, {p1.X, p0.Y, 1});
  profile.Put(4, p0);
  // The hook gets the corners through WorldPoint, while the profile above is built from the
  // object-space points.
  if (TEntityInfoHook* hook = EntityInfoHook()) hook->RectangleInfo(WorldPoint(0), WorldPoint(1));
  return ProfileExtent();
}

void TFrame2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TCurve2D::Assign(source);
  // Base curve fields come from any source, but corners come only from frames, ellipses and
  // elliptic arcs.
  if (source.Is<TFrame2D>() || source.Is<TEllipse2D>() || source.Is<TEllipseOpen2D>()) CopyFirstTwo(*this, source);
}

namespace {

// cos and sin of k * 2*pi / n for k = 0 .. n - 1. Every circle and ellipse of one precision uses the
// same table, so it is computed once per thread and precision in use.
const std::vector<std::pair<double, double>>& UnitCircle(std::uint32_t n) {
  // The cache holds one precision per thread, so alternating between two precisions rebuilds the
  // table on each switch; the returned reference stays valid until the next call with another n on
  // that thread.
  thread_local std::uint32_t cachedN = 0;
  thread_local std::vector<std::pair<double, double>> table;
  if (cachedN != n) {
    table.resize(n);
    const double step = TwoPi / n;
    // For n = 4 the angles are 0, pi/2, pi and 3pi/2.
    for (std::uint32_t k = 0; k < n; ++k) table[k] = {std::cos(k * step), std::sin(k * step)};
    cachedN = n;
  }
  return table;
}

}  // namespace

void AppendEllipseProfile(TPointsSet2D& profile, double cx, double cy, double rx, double ry, std::uint32_t n) {
  if (n == 0) return;
  const auto& unit = UnitCircle(n);
  // New points go after the profile's current count, so nothing already in it is overwritten.
  std::uint32_t k = profile.Count();
  profile.Expand(k + n + 1);
  // The first and last points are written directly rather than from the table, so the outline
  // closes exactly.
  profile.Put(k++, {cx + rx, cy, 1});
  // Subtracting the sine runs the points clockwise: centre (0,0), rx 2, ry 1, n 4 gives (2,0),
  // (0,-1), (-2,0), (0,1), then (2,0) again.
  for (std::uint32_t i = 1; i < n; ++i) profile.Put(k++, {cx + rx * unit[i].first, cy - ry * unit[i].second, 1});
  profile.Put(k, {cx + rx, cy, 1});
}

TCerchio2D::TCerchio2D(std::int32_t id, const TPoint2D& centre, const TPoint2D& pointOnCircle) {
  ID = id;
  SetCurvePrecision(50);
  InitPoints({centre, pointOnCircle}, false);
}

TCircleGeometry TCerchio2D::GetCircle() const {
  if (ControlPoints().Count() < 2) return {};
  const TPoint2D c = NormalizePoint2D(ControlPoints().Data()[0]);
  // Centre (1,1) and P1 (4,5) give radius 5.
  return {c, PointsDistance2D(c, ControlPoints().Data()[1])};
}

TRect2D TCerchio2D::PopulateProfile(std::uint32_t capacity) {
  TCurve2D::PopulateProfile(capacity);
  if (ControlPoints().Count() < 2 || CurvePrecision() == 0) return MakeRect2D(0, 0, 0, 0);
  const TCircleGeometry g = GetCircle();
  AppendEllipseProfile(MutableProfile(), g.Centre.X, g.Centre.Y, g.Radius, g.Radius, CurvePrecision());
  if (TEntityInfoHook* hook = EntityInfoHook()) {
    const TPoint2D centre = WorldPoint(0), onCircle = WorldPoint(1);
    // This radius is measured in world space, so it differs from GetCircle's radius whenever the
    // transform scales.
    hook->CircleInfo(centre, onCircle, PointsDistance2D(centre, onCircle));
  }
  return ProfileExtent();
}

void TCerchio2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TCurve2D::Assign(source);
  // Assigning from a frame or an ellipse makes its first corner the centre and its second corner
  // the point on the circle.
  if (source.Is<TEllipse2D>() || source.Is<TFrame2D>() || source.Is<TArco2D>() || source.Is<TCerchio2D>())
    CopyFirstTwo(*this, source);
}

TEllipseGeometry EllipseOfCorners(const TPoint2D& p0, const TPoint2D& p1) {
  const TPoint2D a = NormalizePoint2D(p0);
  const TPoint2D b = NormalizePoint2D(p1);
  // Corner order does not matter: (0,0) and (6,2) or (6,2) and (0,0) both give centre (3,1), RX 3,
  // RY 1.
  return {{(a.X + b.X) / 2, (a.Y + b.Y) / 2, 1}, std::fabs(b.X - a.X) / 2, std::fabs(b.Y - a.Y) / 2};
}

TEllipse2D::TEllipse2D(std::int32_t id, const TPoint2D& corner1, const TPoint2D& corner2) {
  ID = id;
  SetCurvePrecision(50);
  InitPoints({corner1, corner2}, false);
}

TEllipseGeometry TEllipse2D::GetEllipse() const {
  if (ControlPoints().Count() < 2) return {};
  return EllipseOfCorners(ControlPoints().Data()[0], ControlPoints().Data()[1]);
}

TRect2D TEllipse2D::PopulateProfile(std::uint32_t capacity) {
  TCurve2D::PopulateProfile(capacity);
  if (ControlPoints().Count() < 2 || CurvePrecision() == 0) return MakeRect2D(0, 0, 0, 0);
  const TEllipseGeometry g = GetEllipse();
  AppendEllipseProfile(MutableProfile(), g.Centre.X, g.Centre.Y, g.RX, g.RY, CurvePrecision());
  // Unlike circles, ellipses report their two world corners, not a centre and semi-axes.
  if (TEntityInfoHook* hook = EntityInfoHook()) hook->EllipseInfo(WorldPoint(0), WorldPoint(1));
  return ProfileExtent();
}

void TEllipse2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TCurve2D::Assign(source);
  if (source.Is<TEllipse2D>() || source.Is<TFrame2D>() || source.Is<TEllipseOpen2D>()) CopyFirstTwo(*this, source);
}

}  // namespace vorlan
