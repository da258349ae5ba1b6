#include "nc/Camera3D.h"

#include <algorithm>
#include <cmath>

namespace vorlan {

namespace {

constexpr double Degree = Pi / 180;
// How close to straight up or down an orbit may bring the camera: the screen's right-hand direction
// comes from the horizontal part of the view direction, which must not vanish.
constexpr double MaxElevation = Pi / 2 - 1e-7;
constexpr double IsoComponent = 0.57735;
constexpr double TopOffsetY = -0.00001;

}  // namespace

TCamera3D::TCamera3D() {
  PlaceAt(IsoComponent * DefaultDistance, -IsoComponent * DefaultDistance, IsoComponent * DefaultDistance);
}

void TCamera3D::SetViewport(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == ViewWidth && height == ViewHeight) return;
  ViewWidth = width;
  ViewHeight = height;
  Changed();
}

void TCamera3D::SetTarget(const TVector3D& target) {
  if (!std::isfinite(target.X) || !std::isfinite(target.Y) || !std::isfinite(target.Z)) return;
  TargetPoint = target;
  Changed();
}

bool TCamera3D::SetPosition(const TVector3D& position) {
  const TVector3D offset = position - TargetPoint;
  const double length = Length3D(offset);
  if (!(length > 0) || !std::isfinite(length)) return false;
  Offset = offset;
  Changed();
  return true;
}

void TCamera3D::SetSceneScale(double scale) {
  if (!std::isfinite(scale) || !(scale > 0)) return;
  Scale = std::clamp(scale, MinScale, MaxScale);
  Changed();
}

void TCamera3D::PlaceAt(double dx, double dy, double dz) {
  Offset = {dx, dy, dz};
  Changed();
}

void TCamera3D::ViewFront() {
  const double d = Distance();
  PlaceAt(0, -d, 0);
}

void TCamera3D::ViewTop() {
  const double d = Distance();
  PlaceAt(0, TopOffsetY, d);
}

void TCamera3D::ViewSide() {
  const double d = Distance();
  PlaceAt(d, 0, 0);
}

void TCamera3D::ViewIso() {
  const double d = Distance();
  PlaceAt(IsoComponent * d, -IsoComponent * d, IsoComponent * d);
}

void TCamera3D::WheelZoom(double steps) {
  if (!std::isfinite(steps)) return;
  // Any number of steps ends at a limit, even where the power itself runs out of range.
  double next = Scale * std::pow(StepFactor, steps);
  if (!std::isfinite(next)) next = MaxScale;
  if (!(next > 0)) next = MinScale;
  SetSceneScale(next);
}

void TCamera3D::DragZoom(double dyPixels) {
  WheelZoom(-dyPixels / DragPixelsPerStep);
}

void TCamera3D::Orbit(double dxPixels, double dyPixels) {
  if (!std::isfinite(dxPixels) || !std::isfinite(dyPixels)) return;
  const double d = Distance();
  const double horizontal = std::hypot(Offset.X, Offset.Y);
  double azimuth = std::atan2(Offset.Y, Offset.X);
  double elevation = std::atan2(Offset.Z, horizontal);
  azimuth -= dxPixels * Degree;
  elevation = std::clamp(elevation + dyPixels * Degree, -MaxElevation, MaxElevation);
  PlaceAt(d * std::cos(elevation) * std::cos(azimuth), d * std::cos(elevation) * std::sin(azimuth),
          d * std::sin(elevation));
}

void TCamera3D::Pan(double dxPixels, double dyPixels) {
  if (!std::isfinite(dxPixels) || !std::isfinite(dyPixels)) return;
  const double k = PanFactor / Scale;
  // The scene follows the mouse: the target goes the other way along the screen's right and with the
  // movement along its (downward) y.
  TargetPoint = TargetPoint - Right() * (dxPixels * k) + Up() * (dyPixels * k);
  Changed();
}

bool TCamera3D::Fit(const TBox3D& box) {
  if (box.Empty()) return false;
  const TVector3D centre = box.Centre();
  const TVector3D r = Right();
  const TVector3D u = Up();
  double halfX = 0, halfY = 0;
  for (int corner = 0; corner < 8; ++corner) {
    const TVector3D p{corner & 1 ? box.Max.X : box.Min.X, corner & 2 ? box.Max.Y : box.Min.Y,
                      corner & 4 ? box.Max.Z : box.Min.Z};
    halfX = std::max(halfX, std::fabs(Dot3D(p - centre, r)));
    halfY = std::max(halfY, std::fabs(Dot3D(p - centre, u)));
  }
  TargetPoint = centre;
  // The projection of a box is symmetric about its centre's, so the centre on the target fills the view
  // evenly; only the directions the box has any size in limit the scale.
  double pixelsPerUnit = 0;
  if (halfX > 0) pixelsPerUnit = FitFill * ViewWidth / (2 * halfX);
  if (halfY > 0) {
    const double k = FitFill * ViewHeight / (2 * halfY);
    pixelsPerUnit = pixelsPerUnit > 0 ? std::min(pixelsPerUnit, k) : k;
  }
  Changed();
  if (pixelsPerUnit > 0) SetSceneScale(pixelsPerUnit / PixelsPerUnit);
  return true;
}

TVector3D TCamera3D::Forward() const {
  return Offset * (-1 / Length3D(Offset));
}

TVector3D TCamera3D::Right() const {
  const TVector3D f = Forward();
  // f x Z: horizontal, to the right of the view direction.
  const TVector3D r{f.Y, -f.X, 0};
  const double length = Length3D(r);
  if (!(length > 1e-15)) return {1, 0, 0};  // straight up or down: X stays to the right
  return r * (1 / length);
}

TVector3D TCamera3D::Up() const {
  return Cross3D(Right(), Forward());
}

TProjection3D TCamera3D::Projection() const {
  const TVector3D r = Right();
  const TVector3D u = Up();
  const TVector3D f = Forward();
  const double k = PixelsPerUnit * Scale;
  const double cx = ViewWidth / 2.0;
  const double cy = ViewHeight / 2.0;
  TProjection3D p;
  // screen x = cx + k (P - T).r, screen y = cy - k (P - T).u
  p.Ax = k * r.X;
  p.Ay = k * r.Y;
  p.Az = k * r.Z;
  p.Ac = cx - k * Dot3D(TargetPoint, r);
  p.Bx = -k * u.X;
  p.By = -k * u.Y;
  p.Bz = -k * u.Z;
  p.Bc = cy + k * Dot3D(TargetPoint, u);
  p.Dx = f.X;
  p.Dy = f.Y;
  p.Dz = f.Z;
  return p;
}

}  // namespace vorlan
