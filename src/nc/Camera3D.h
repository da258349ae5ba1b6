#pragma once
// The camera of the 3D view: an orthographic camera that looks at a target point from a position at a
// distance d, with world Z up on the screen. What it shows is fixed by the direction from the target to
// the camera, the target and the scene scale; the distance itself only matters to the view buttons,
// which keep it. The window turns mouse movements and buttons into the calls below; drawing is not done
// here, so the arithmetic is tested without a screen.
//
// At scene scale 1 one world unit is PixelsPerUnit pixels wide; a pan moves the target by the mouse
// movement times 0.02 / scale, which is the inverse of that, so the scene follows the mouse exactly.

#include <cstdint>

#include "model/Geometry2D.h"
#include "nc/Vector3D.h"

namespace vorlan {

// The projection of a camera, ready to be applied to many points: screen x and y in pixels (y down) and
// the depth along the view (larger is further from the camera).
struct TProjection3D {
  double Ax = 0, Ay = 0, Az = 0, Ac = 0;
  double Bx = 0, By = 0, Bz = 0, Bc = 0;
  double Dx = 0, Dy = 0, Dz = 0;
  double ScreenX(double x, double y, double z) const { return Ax * x + Ay * y + Az * z + Ac; }
  double ScreenY(double x, double y, double z) const { return Bx * x + By * y + Bz * z + Bc; }
  double Depth(double x, double y, double z) const { return Dx * x + Dy * y + Dz * z; }
  TPointXY Apply(const TVector3D& p) const { return {ScreenX(p.X, p.Y, p.Z), ScreenY(p.X, p.Y, p.Z)}; }
};

class TCamera3D {
 public:
  static constexpr double PixelsPerUnit = 50;
  static constexpr double PanFactor = 0.02;
  static constexpr double DefaultDistance = 100;
  // The view buttons' zoom factors.
  static constexpr double ZoomInFactor = 1.25;
  static constexpr double ZoomBackFactor = 0.75;
  // The wheel and Ctrl-drag zoom: 1.25 for each step forward, 1 / 1.25 = 0.8 for each step back; a drag
  // makes one step for every DragPixelsPerStep pixels, upwards zooming in.
  static constexpr double StepFactor = 1.25;
  static constexpr double DragPixelsPerStep = 20;
  static constexpr double MinScale = 1e-6;
  static constexpr double MaxScale = 1e6;
  // The part of the view a fitted box fills.
  static constexpr double FitFill = 0.9;

  // At the iso position at DefaultDistance from the origin, scale 1, on a 600 x 450 view.
  TCamera3D();

  void SetViewport(int width, int height);
  int Width() const { return ViewWidth; }
  int Height() const { return ViewHeight; }

  const TVector3D& Target() const { return TargetPoint; }
  // Moves the target and the camera with it.
  void SetTarget(const TVector3D& target);
  TVector3D Position() const { return TargetPoint + Offset; }
  // A position on the target is refused (the direction would be lost).
  bool SetPosition(const TVector3D& position);
  double Distance() const { return Length3D(Offset); }
  double SceneScale() const { return Scale; }
  void SetSceneScale(double scale);

  // The view buttons: the camera at its distance d from the target, in front (0, -d, 0), above
  // (0, -0.00001, d), at the side (d, 0, 0) or isometric (0.57735 d, -0.57735 d, 0.57735 d).
  void ViewFront();
  void ViewTop();
  void ViewSide();
  void ViewIso();

  void ZoomIn() { SetSceneScale(Scale * ZoomInFactor); }
  void ZoomBack() { SetSceneScale(Scale * ZoomBackFactor); }
  // Wheel steps: positive forward (zoom in), negative back; fractions of a step zoom by as much.
  void WheelZoom(double steps);
  // A vertical drag with Ctrl by dy pixels (screen y grows downwards: a drag up zooms in).
  void DragZoom(double dyPixels);
  // The left-button drag: the camera turns around the target by one degree per pixel, sideways about
  // world Z (a drag to the right turns the scene to the right) and up and down (a drag downwards lifts the
  // camera), never over the poles.
  void Orbit(double dxPixels, double dyPixels);
  // The Shift-drag: the target moves in the screen plane by the movement times PanFactor / scale, so
  // that the scene follows the mouse.
  void Pan(double dxPixels, double dyPixels);
  // Centres the box and scales it to fill the view (FitFill of it), as seen from where the camera is.
  // False for an empty box; a box of no size is only centred.
  bool Fit(const TBox3D& box);

  // The camera's axes in world space: to the right of the screen, up the screen, into the screen.
  TVector3D Right() const;
  TVector3D Up() const;
  TVector3D Forward() const;
  TProjection3D Projection() const;
  TPointXY Project(const TVector3D& p) const { return Projection().Apply(p); }
  // Changes whenever anything the projection depends on changes.
  std::uint64_t Revision() const { return Rev; }

 private:
  void PlaceAt(double dx, double dy, double dz);
  void Changed() { ++Rev; }

  TVector3D TargetPoint;
  TVector3D Offset;  // from the target to the camera
  double Scale = 1;
  int ViewWidth = 600;
  int ViewHeight = 450;
  std::uint64_t Rev = 1;
};

}  // namespace vorlan
