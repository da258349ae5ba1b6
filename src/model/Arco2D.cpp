/*
 * Models circular and elliptic arcs whose start and end angles and two direction points P2 and P3
 * are kept in step. Angles set through the setters or PlaceAngles move P2 and P3. When P2 and P3
 * are moved directly, UpdateExtent reads the angles back from them. Each concrete class supplies
 * only Axes (the centre and semi-axes), which PointAtAngle and AngleOfPoint use to convert between
 * angle and point. PopulateProfile samples the arc between the stored angles. GetArcGeometry turns
 * a circular arc into world-space centre, radius, angles and sweep for the entity hook and
 * PointAtParameter.
 */
#include "model/Arco2D.h"

#include <cmath>

#include "model/EntityInfoHook.h"
#include "model/Frame2D.h"
#include "platform/Stream.h"
#include "platform/Tolerances.h"

namespace vorlan {

VORLAN_DEFINE_GRAPHIC_CLASS(TArcBase2D, TCurve2D)
VORLAN_DEFINE_GRAPHIC_CLASS(TArco2D, TArcBase2D)
VORLAN_DEFINE_GRAPHIC_CLASS(TEllipseOpen2D, TArcBase2D)

double ArcSweep(bool ccw, double a1, double a2) {
  // Worked cases: counter-clockwise from 3*pi/2 to pi/2 lifts a2 to 5*pi/2, giving a sweep of pi.
  // Clockwise from pi/2 to 0 gives pi/2. Equal angles in either direction give a full 2*pi.
  double sweep;
  if (ccw) {
    if (a2 <= a1) a2 += TwoPi;
    sweep = a2 - a1;
  } else {
    if (a2 >= a1) a1 += TwoPi;
    sweep = a1 - a2;
  }
  // Lifting by one turn is not always enough when the angles are more than a turn apart. For
  // example, counter-clockwise from 7 to 0 gives 2*pi - 7 (about -0.72), which this line raises to
  // about 5.56.
  if (sweep < 0) sweep += TwoPi;
  return sweep;
}

TPoint2D TArcBase2D::PointAtAngle(double a) const {
  double cx, cy, rx, ry;
  Axes(cx, cy, rx, ry);
  return {cx + rx * std::cos(a), cy + ry * std::sin(a), 1};
}

double TArcBase2D::AngleOfPoint(const TPoint2D& point) const {
  double cx, cy, rx, ry;
  Axes(cx, cy, rx, ry);
  const TPoint2D p = NormalizePoint2D(point);
  // Inverts PointAtAngle by scaling the offsets back to a unit circle, so the result is the
  // ellipse parameter and not the polar angle. With rx = 2 and ry = 1, the point (0, 1) about the
  // centre gives atan2(2, 0) = pi/2, which is the angle PointAtAngle used to produce it.
  return std::atan2(rx * (p.Y - cy), ry * (p.X - cx));
}

void TArcBase2D::InitArc(std::int32_t id, const TPoint2D& p0, const TPoint2D& p1, double startAngle, double endAngle) {
  ID = id;
  SetCurvePrecision(50);
  DirectionValue = 1;
  // P2 and P3 start as placeholders at the origin. PlaceAngles puts them in place right away,
  // after P0 and P1 exist so that Axes can be computed.
  InitPoints({p0, p1, {0, 0, 1}, {0, 0, 1}}, false);
  PlaceAngles(startAngle, endAngle);
}

void TArcBase2D::PlaceAngles(double startAngle, double endAngle) {
  // The angles are stored as given and the points placed in their directions in one step, so that no
  // intermediate state (P3 still at the origin, say) is ever taken for an angle.
  StartAngleValue = startAngle;
  EndAngleValue = endAngle;
  TPointsSet2D& points = ControlPoints();
  // Notifications are held back for both writes, so the single UpdateAndNotify below runs once
  // both points are in place.
  points.DisableNotifications(true);
  points.GrowingEnabled = true;
  points.Put(2, PointAtAngle(startAngle));
  points.Put(3, PointAtAngle(endAngle));
  points.GrowingEnabled = false;
  points.DisableNotifications(false);
  UpdateAndNotify();
}

void TArcBase2D::SetStartAngle(double a) {
  if (a == StartAngleValue) return;
  StartAngleValue = a;
  // During construction P2 may not exist yet. In that case only the stored angle changes.
  if (ControlPoints().Count() >= 3) ControlPoints().SetPoint(2, PointAtAngle(a));
}

void TArcBase2D::SetEndAngle(double a) {
  if (a == EndAngleValue) return;
  EndAngleValue = a;
  if (ControlPoints().Count() >= 4) ControlPoints().SetPoint(3, PointAtAngle(a));
}

void TArcBase2D::SetDirection(std::uint8_t d) {
  if (d == DirectionValue) return;
  DirectionValue = d;
  UpdateAndNotify();
}

void TArcBase2D::SetAnglesFull() {
  PlaceAngles(0, TwoPi);
}

void TArcBase2D::StartEndPoints(TPoint2D& start, TPoint2D& end) const {
  start = PointAtAngle(StartAngleValue);
  end = PointAtAngle(EndAngleValue);
}

void TArcBase2D::UpdateExtent() {
  // The angles follow P2 and P3, which node editing and reading move directly. An angle is taken from
  // its point only when the point no longer lies in the stored angle's direction, so an angle set
  // through its setter (2*pi, say) keeps its exact value.
  if (ControlPoints().Count() >= 4) {
    const double start = AngleOfPoint(ControlPoints().Data()[2]);
    const double end = AngleOfPoint(ControlPoints().Data()[3]);
    const double tol = 1e-12;
    auto differs = [&](double stored, double derived) {
      // remainder maps the difference into [-pi, pi], so angles a whole turn apart count as equal.
      // For example, a stored 2*pi against a derived 0 gives 0 and is kept.
      const double d = std::remainder(stored - derived, TwoPi);
      // Written as a negated comparison so that a NaN difference also counts as differing. A NaN
      // stored angle is therefore replaced by the derived one.
      return !(std::fabs(d) <= tol);
    };
    if (differs(StartAngleValue, start)) StartAngleValue = start;
    if (differs(EndAngleValue, end)) EndAngleValue = end;
  }
  TCurve2D::UpdateExtent();
  // Circular arcs report their world-space geometry. Other arcs report the two world-space
  // corners.
  if (TEntityInfoHook* hook = EntityInfoHook(); hook && ControlPoints().Count() >= 4) {
    if (const auto* arc = dynamic_cast<const TArco2D*>(this)) {
      const TArcGeometry g = arc->GetArcGeometry();
      hook->ArcInfo({g.Centre.X, g.Centre.Y, 1}, g.Radius, g.StartAngle, g.EndAngle);
    } else {
      hook->EllipseInfo(WorldPoint(0), WorldPoint(1));
    }
  }
}

TRect2D TArcBase2D::PopulateProfile(std::uint32_t capacity) {
  TCurve2D::PopulateProfile(capacity);
  const std::uint32_t n = CurvePrecision();
  if (ControlPoints().Count() < 4 || n == 0) return MakeRect2D(0, 0, 0, 0);
  const double sweep = SweepAngle();
  // n steps give n + 1 points. For example, counter-clockwise from 0 to pi/2 with n = 50 samples
  // at k*pi/100 for k from 0 to 49.
  const double step = sweep / n;
  const double sign = DirectionValue != 0 ? 1 : -1;
  TPointsSet2D& profile = MutableProfile();
  for (std::uint32_t k = 0; k < n; ++k) profile.Put(k, PointAtAngle(StartAngleValue + sign * k * step));
  // The last point is placed at the stored end angle itself, not reached by summing steps, so
  // rounding cannot leave a gap at the end.
  profile.Put(n, PointAtAngle(EndAngleValue));
  return ProfileExtent();
}

void TArcBase2D::CopyArcFrom(const TArcBase2D& other) {
  // Copies P0 through P3, so the angles copied next agree with their points.
  ControlPoints().CopyFrom(other.ControlPoints(), 0, 3);
  StartAngleValue = other.StartAngleValue;
  EndAngleValue = other.EndAngleValue;
  DirectionValue = other.DirectionValue;
  UpdateAndNotify();
}

void TArcBase2D::AssignArc(const TGraphicObject& source, const TArcBase2D* sameKind) {
  if (sameKind) {
    CopyArcFrom(*sameKind);
  } else if (source.Is<TEllipse2D>() || source.Is<TFrame2D>()) {
    // A closed figure gives its two corners and a full turn.
    const auto& points = static_cast<const TPrimitive2D&>(source).ControlPoints();
    ControlPoints().DisableNotifications(true);
    // Only the two corners are taken; SetAnglesFull then places P2 and P3 and notifies once.
    ControlPoints().CopyFrom(points, 0, 1);
    ControlPoints().DisableNotifications(false);
    SetAnglesFull();
  }
}

void TArcBase2D::LoadFromStream(TStream& stream, const std::string& version) {
  TCurve2D::LoadFromStream(stream, version);
  // Must be read in the order SaveToStream writes it, after the base curve's data.
  DirectionValue = stream.ReadU8();
  // The angles are not stored: they come from P2 and P3 when the extent is next computed.
  StartAngleValue = 999.123;
  EndAngleValue = 999.123;
}

void TArcBase2D::SaveToStream(TStream& stream) {
  TCurve2D::SaveToStream(stream);
  stream.WriteU8(DirectionValue);
}

TArco2D::TArco2D(std::int32_t id, const TPoint2D& centre, const TPoint2D& pointOnCircle, double startAngle,
                 double endAngle) {
  InitArc(id, centre, pointOnCircle, startAngle, endAngle);
}

void TArco2D::Axes(double& cx, double& cy, double& rx, double& ry) const {
  if (ControlPoints().Count() < 2) {
    cx = cy = rx = ry = 0;
    return;
  }
  const TPoint2D c = NormalizePoint2D(ControlPoints().Data()[0]);
  cx = c.X;
  cy = c.Y;
  rx = ry = PointsDistance2D(c, ControlPoints().Data()[1]);
}

TArcGeometry TArco2D::GetArcGeometry() const {
  double cx, cy, r, ry;
  Axes(cx, cy, r, ry);
  TArcGeometry g;
  double a1 = StartAngle();
  double a2 = EndAngle();
  TPoint2D centre{cx, cy, 1};
  if (HasTransform()) {
    const TMatrix2D m = GetModelMatrix();
    const TPoint2D start = NormalizePoint2D(ApplyMatrix2D(PointAtAngle(a1), m));
    // The angles are adjusted for the matrix here. The radius is then taken afresh as the distance
    // from the transformed centre to the transformed start point.
    TransformArcAngles2D(centre, m, a1, a2, r);
    centre = NormalizePoint2D(ApplyMatrix2D(centre, m));
    r = PointsDistance2D(centre, start);
    // A negative determinant means the matrix mirrors, which reverses the arc's direction.
    const double det = m.M[0][0] * m.M[1][1] - m.M[0][1] * m.M[1][0];
    if (det < 0) std::swap(a1, a2);
  }
  g.Centre = {centre.X, centre.Y};
  g.Radius = r;
  g.StartAngle = a1;
  g.EndAngle = a2;
  g.StartPoint = {centre.X + r * std::cos(a1), centre.Y + r * std::sin(a1)};
  g.EndPoint = {centre.X + r * std::cos(a2), centre.Y + r * std::sin(a2)};
  // A full turn stays a full turn through any transform (the transformed angles may differ by a
  // rounding error, which would read as a sliver).
  const double ownSweep = SweepAngle();
  g.Sweep = std::fabs(ownSweep - TwoPi) <= 1e-12 ? TwoPi : ArcSweep(Direction() != 0, a1, a2);
  return g;
}

TPointXY TArco2D::PointAtParameter(double t) const {
  const TArcGeometry g = GetArcGeometry();
  // At the exact ends the stored end points are returned, not recomputed through cos and sin.
  if (std::fabs(t) < 1e-14) return g.StartPoint;
  if (std::fabs(t - 1) < 1e-14) return g.EndPoint;
  // For example, t = 0.5 on a counter-clockwise arc starting at 0 with sweep pi gives the angle
  // pi/2.
  const double a = g.StartAngle + (Direction() != 0 ? 1 : -1) * t * g.Sweep;
  return {g.Centre.X + g.Radius * std::cos(a), g.Centre.Y + g.Radius * std::sin(a)};
}

void TArco2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TCurve2D::Assign(source);
  // dynamic_cast gives null for a source of another class, and AssignArc then falls back to taking
  // corners from an ellipse or frame.
  AssignArc(source, dynamic_cast<const TArco2D*>(&source));
}

TEllipseOpen2D::TEllipseOpen2D(std::int32_t id, const TPoint2D& corner1, const TPoint2D& corner2, double startAngle,
                               double endAngle) {
  InitArc(id, corner1, corner2, startAngle, endAngle);
  // A requested full turn is stored as 0 to 0 instead of 0 to 2*pi. ArcSweep still reads equal
  // angles as a full turn.
  if (std::fabs(EndAngle() - TwoPi) <= SystemTol()) SetEndAngle(0);
}

void TEllipseOpen2D::Axes(double& cx, double& cy, double& rx, double& ry) const {
  if (ControlPoints().Count() < 2) {
    cx = cy = rx = ry = 0;
    return;
  }
  const TEllipseGeometry g = EllipseOfCorners(ControlPoints().Data()[0], ControlPoints().Data()[1]);
  cx = g.Centre.X;
  cy = g.Centre.Y;
  rx = g.RX;
  ry = g.RY;
}

void TEllipseOpen2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TCurve2D::Assign(source);
  AssignArc(source, dynamic_cast<const TEllipseOpen2D*>(&source));
}

}  // namespace vorlan
