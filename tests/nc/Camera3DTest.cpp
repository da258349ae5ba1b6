// The camera of the 3D view: the orthographic projection, the view buttons (which keep the distance from
// the target), zooming by buttons, wheel and drag, orbiting, panning that keeps the scene under the mouse,
// and fitting a box into the view.

#include <gtest/gtest.h>

#include <cmath>

#include "nc/Camera3D.h"

namespace vorlan {
namespace {

void ExpectNear(const TVector3D& a, const TVector3D& b, double tol = 1e-9) {
  EXPECT_NEAR(a.X, b.X, tol);
  EXPECT_NEAR(a.Y, b.Y, tol);
  EXPECT_NEAR(a.Z, b.Z, tol);
}

// The direction a world axis takes on the screen (y up), as a unit vector; an axis that shows shorter
// than a thousandth of a pixel (along the view) gives none.
TPointXY ScreenDirection(const TCamera3D& camera, const TVector3D& axis) {
  const TPointXY o = camera.Project(camera.Target());
  const TPointXY p = camera.Project(camera.Target() + axis);
  const double dx = p.X - o.X, dy = o.Y - p.Y;
  const double length = std::hypot(dx, dy);
  return length > 1e-3 ? TPointXY{dx / length, dy / length} : TPointXY{0, 0};
}

TEST(Camera3D, ViewButtonsKeepTheDistanceFromTheTarget) {
  struct TCase {
    const char* Name;
    void (TCamera3D::*Button)();
    TVector3D Offset;  // for d = 13
    TPointXY XOnScreen, YOnScreen, ZOnScreen;
  };
  const double d = 13;
  const double k = 0.57735 * d;
  const TCase cases[] = {
      {"front", &TCamera3D::ViewFront, {0, -d, 0}, {1, 0}, {0, 0}, {0, 1}},
      {"top", &TCamera3D::ViewTop, {0, -0.00001, d}, {1, 0}, {0, 1}, {0, 0}},
      {"side", &TCamera3D::ViewSide, {d, 0, 0}, {0, 0}, {1, 0}, {0, 1}},
      {"iso", &TCamera3D::ViewIso, {k, -k, k}, {std::sqrt(0.75), -0.5}, {std::sqrt(0.75), 0.5}, {0, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCamera3D camera;
    camera.SetTarget({1, 2, 3});
    ASSERT_TRUE(camera.SetPosition({1 + 3, 2 + 4, 3 + 12}));  // 13 away
    const TVector3D target = camera.Target();
    (camera.*c.Button)();
    ExpectNear(camera.Position() - camera.Target(), c.Offset, 1e-12);
    ExpectNear(camera.Target(), target);
    EXPECT_NEAR(camera.Distance(), d, 1e-4);  // the iso factor 0.57735 is rounded
    // How the world axes lie on the screen; an axis along the view shrinks to a point.
    const TPointXY x = ScreenDirection(camera, {1, 0, 0});
    const TPointXY y = ScreenDirection(camera, {0, 1, 0});
    const TPointXY z = ScreenDirection(camera, {0, 0, 1});
    EXPECT_NEAR(x.X, c.XOnScreen.X, 1e-3);
    EXPECT_NEAR(x.Y, c.XOnScreen.Y, 1e-3);
    EXPECT_NEAR(y.X, c.YOnScreen.X, 1e-3);
    EXPECT_NEAR(y.Y, c.YOnScreen.Y, 1e-3);
    EXPECT_NEAR(z.X, c.ZOnScreen.X, 1e-3);
    EXPECT_NEAR(z.Y, c.ZOnScreen.Y, 1e-3);
  }
}

TEST(Camera3D, OrthographicProjection) {
  TCamera3D camera;
  camera.SetViewport(400, 300);
  camera.SetTarget({10, -5, 2});
  camera.SetSceneScale(2);
  camera.ViewFront();
  // The target in the middle; one unit is 50 pixels at scale 1; the depth along the view changes nothing.
  const TPointXY centre = camera.Project({10, -5, 2});
  EXPECT_DOUBLE_EQ(centre.X, 200);
  EXPECT_DOUBLE_EQ(centre.Y, 150);
  const TPointXY p = camera.Project({11, -5, 3});
  EXPECT_DOUBLE_EQ(p.X, 200 + 100);
  EXPECT_DOUBLE_EQ(p.Y, 150 - 100);
  const TPointXY far = camera.Project({11, 500, 3});
  EXPECT_DOUBLE_EQ(far.X, p.X);
  EXPECT_DOUBLE_EQ(far.Y, p.Y);
  // From any side, the depth grows away from the camera, and points along the view share a pixel.
  camera.Orbit(37, -21);
  const TProjection3D projection = camera.Projection();
  const TVector3D a{3, 4, 5};
  const TVector3D b = a + camera.Forward() * 25;
  EXPECT_NEAR(projection.Depth(b.X, b.Y, b.Z) - projection.Depth(a.X, a.Y, a.Z), 25, 1e-9);
  EXPECT_NEAR(projection.Apply(a).X, projection.Apply(b).X, 1e-9);
  EXPECT_NEAR(projection.Apply(a).Y, projection.Apply(b).Y, 1e-9);
}

TEST(Camera3D, ZoomRules) {
  TCamera3D camera;
  camera.ZoomIn();
  EXPECT_DOUBLE_EQ(camera.SceneScale(), 1.25);
  camera.ZoomBack();
  EXPECT_DOUBLE_EQ(camera.SceneScale(), 1.25 * 0.75);
  // The wheel: 1.25 per step forward, 0.8 per step back, so a step there and back is no change.
  camera.SetSceneScale(2);
  camera.WheelZoom(1);
  EXPECT_DOUBLE_EQ(camera.SceneScale(), 2.5);
  camera.WheelZoom(-1);
  EXPECT_DOUBLE_EQ(camera.SceneScale(), 2);
  camera.WheelZoom(-2);
  EXPECT_NEAR(camera.SceneScale(), 2 * 0.8 * 0.8, 1e-12);
  // Ctrl-drag: a step per 20 pixels, upwards in.
  camera.SetSceneScale(1);
  camera.DragZoom(-20);
  EXPECT_DOUBLE_EQ(camera.SceneScale(), 1.25);
  camera.DragZoom(40);
  EXPECT_NEAR(camera.SceneScale(), 1.25 * 0.64, 1e-12);
  camera.DragZoom(0);
  EXPECT_NEAR(camera.SceneScale(), 0.8, 1e-12);
  // Any number of steps keeps a usable scale.
  camera.WheelZoom(1e9);
  EXPECT_DOUBLE_EQ(camera.SceneScale(), TCamera3D::MaxScale);
  camera.WheelZoom(-1e9);
  EXPECT_DOUBLE_EQ(camera.SceneScale(), TCamera3D::MinScale);
  camera.WheelZoom(std::nan(""));
  camera.SetSceneScale(0);
  camera.SetSceneScale(-3);
  EXPECT_DOUBLE_EQ(camera.SceneScale(), TCamera3D::MinScale);
}

TEST(Camera3D, OrbitTurnsAroundTheTarget) {
  TCamera3D camera;
  camera.SetTarget({5, 5, 0});
  ASSERT_TRUE(camera.SetPosition({5, -5, 0}));  // in front, 10 away
  // Ninety pixels to the right turn the scene a quarter to the right: the camera goes to the left side.
  camera.Orbit(90, 0);
  ExpectNear(camera.Position(), {-5, 5, 0}, 1e-9);
  // Downwards lifts the camera, keeping the distance and the target.
  camera.Orbit(0, 30);
  ExpectNear(camera.Position() - camera.Target(), {-10 * std::cos(Pi / 6), 0, 10 * std::sin(Pi / 6)}, 1e-9);
  ExpectNear(camera.Target(), {5, 5, 0});
  // Never over the pole: the screen keeps its axes.
  camera.Orbit(0, 1000);
  EXPECT_NEAR(camera.Distance(), 10, 1e-9);
  EXPECT_GT(camera.Position().Z, 9.999);
  EXPECT_NEAR(Length3D(camera.Right()), 1, 1e-9);
  EXPECT_NEAR(Length3D(camera.Up()), 1, 1e-9);
  EXPECT_NEAR(Dot3D(camera.Right(), camera.Up()), 0, 1e-9);
  camera.Orbit(0, -2000);
  EXPECT_LT(camera.Position().Z, -9.999);
  // From the top, a sideways drag turns the drawing in its plane.
  camera.ViewTop();
  camera.Orbit(90, 0);
  const TPointXY x = ScreenDirection(camera, {1, 0, 0});
  EXPECT_NEAR(x.X, 0, 1e-6);
  EXPECT_NEAR(std::fabs(x.Y), 1, 1e-6);
}

TEST(Camera3D, PanKeepsTheSceneUnderTheMouse) {
  // From several sides and at several scales, a point follows the mouse pixel for pixel.
  struct TCase {
    double OrbitX, OrbitY, Scale;
  };
  const TCase cases[] = {{0, 0, 1}, {30, 20, 0.37}, {-140, -60, 8}, {200, 85, 0.001}};
  for (const TCase& c : cases) {
    TCamera3D camera;
    camera.Orbit(c.OrbitX, c.OrbitY);
    camera.SetSceneScale(c.Scale);
    const TVector3D p{12, -7, 3};
    const TPointXY before = camera.Project(p);
    const double distance = camera.Distance();
    camera.Pan(17, -9);
    const TPointXY after = camera.Project(p);
    EXPECT_NEAR(after.X - before.X, 17, 1e-6);
    EXPECT_NEAR(after.Y - before.Y, -9, 1e-6);
    EXPECT_NEAR(camera.Distance(), distance, 1e-9);  // the camera goes with the target
  }
  // The Part's rule in world units: 0.02 / scale per pixel.
  TCamera3D camera;
  camera.ViewFront();
  camera.SetSceneScale(4);
  camera.Pan(-100, 0);
  ExpectNear(camera.Target(), {100 * 0.02 / 4, 0, 0});
}

TEST(Camera3D, FitPutsTheWholeBoxInView) {
  TCamera3D camera;
  camera.SetViewport(600, 450);
  EXPECT_FALSE(camera.Fit({}));
  EXPECT_DOUBLE_EQ(camera.SceneScale(), 1);
  for (auto view : {&TCamera3D::ViewIso, &TCamera3D::ViewFront, &TCamera3D::ViewTop, &TCamera3D::ViewSide}) {
    (camera.*view)();
    TBox3D box;
    box.Add(TVector3D{-20, 10, -6});
    box.Add(TVector3D{180, 90, 2});
    ASSERT_TRUE(camera.Fit(box));
    ExpectNear(camera.Target(), box.Centre());
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (int corner = 0; corner < 8; ++corner) {
      const TPointXY p = camera.Project(
          {corner & 1 ? box.Max.X : box.Min.X, corner & 2 ? box.Max.Y : box.Min.Y, corner & 4 ? box.Max.Z : box.Min.Z});
      left = std::min(left, p.X);
      right = std::max(right, p.X);
      top = std::min(top, p.Y);
      bottom = std::max(bottom, p.Y);
    }
    EXPECT_GE(left, 0);
    EXPECT_LE(right, 600);
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, 450);
    // One direction fills the view but for the margin.
    EXPECT_NEAR(std::max((right - left) / 600, (bottom - top) / 450), TCamera3D::FitFill, 1e-9);
  }
  // A single point is centred at the scale there is.
  camera.SetSceneScale(3);
  TBox3D point;
  point.Add(TVector3D{4, 5, 6});
  ASSERT_TRUE(camera.Fit(point));
  ExpectNear(camera.Target(), {4, 5, 6});
  EXPECT_DOUBLE_EQ(camera.SceneScale(), 3);
}

TEST(Camera3D, RevisionFollowsEveryChange) {
  TCamera3D camera;
  std::uint64_t last = camera.Revision();
  auto changed = [&] {
    const bool result = camera.Revision() != last;
    last = camera.Revision();
    return result;
  };
  camera.SetViewport(600, 450);
  EXPECT_FALSE(changed());
  camera.SetViewport(601, 450);
  EXPECT_TRUE(changed());
  camera.ZoomIn();
  EXPECT_TRUE(changed());
  camera.Orbit(1, 0);
  EXPECT_TRUE(changed());
  camera.Pan(1, 0);
  EXPECT_TRUE(changed());
  camera.ViewTop();
  EXPECT_TRUE(changed());
  EXPECT_FALSE(camera.SetPosition(camera.Target()));
  EXPECT_FALSE(changed());
}

}  // namespace
}  // namespace vorlan
