// The painting of the 3D view: the path's segments in the colours of their end nodes where the camera
// puts them, nodes appended between paints drawn alone onto the kept image (and the same as a whole
// drawing), a new drawing after a camera change or a clear, lines running far off the view, the box and
// the axis marker.

#include <gtest/gtest.h>

#include <QImage>

#include "nc/Camera3D.h"
#include "nc/SimPath3D.h"
#include "render/Scene3DPainter.h"

namespace vorlan {
namespace {

const QColor Background(30, 30, 40);

TSimMove Move(TSimMoveKind kind, TVector3D from, TVector3D to) {
  TSimMove m;
  m.Kind = kind;
  m.From = {from.X, from.Y};
  m.FromZ = from.Z;
  m.To = {to.X, to.Y};
  m.ToZ = to.Z;
  return m;
}

// A front view of 201 x 201 pixels about (5, 0, 1) at 50 pixels a unit: X = 4 is pixel column 50 and
// Z = 0 pixel row 150, both at pixel centres; the origin is far off to the left.
TCamera3D FrontCamera() {
  TCamera3D camera;
  camera.SetViewport(201, 201);
  camera.SetTarget({5, 0, 1});
  camera.ViewFront();
  return camera;
}

struct Scene3DPainting : ::testing::Test {
  Scene3DPainting() {
    path.AddMove(Move(TSimMoveKind::Rapid, {4, 0, 0}, {6, 0, 0}));  // row 150, columns 50 to 150, yellow
    path.AddMove(Move(TSimMoveKind::Feed, {6, 0, 0}, {6, 0, 2}));   // column 150, rows 150 to 50, cyan
  }
  QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
  void Paint() { image = painter.Render(camera, path, Background); }

  TSimPath3D path;
  TCamera3D camera = FrontCamera();
  TScene3DPainter painter;
  QImage image;
};

constexpr QRgb Yellow = 0xFFFF00;
constexpr QRgb Cyan = 0x00FFFF;

TEST_F(Scene3DPainting, SegmentsInTheColoursOfTheirNodes) {
  Paint();
  EXPECT_TRUE(painter.LastPaintRedrewAll());
  EXPECT_EQ(At(100, 150), Yellow);
  EXPECT_EQ(At(60, 150), Yellow);
  EXPECT_EQ(At(150, 100), Cyan);
  EXPECT_EQ(At(150, 60), Cyan);
  EXPECT_EQ(At(100, 100), Background.rgb() & 0xFFFFFF);
  EXPECT_EQ(At(100, 152), Background.rgb() & 0xFFFFFF);
  // From the side the X move shrinks to a point and the Z move stands in the middle column (over the
  // marker's Z axis, which ends at row 100).
  camera.ViewSide();
  Paint();
  EXPECT_EQ(At(100, 70), Cyan);
  EXPECT_EQ(At(60, 150), Background.rgb() & 0xFFFFFF);
}

TEST_F(Scene3DPainting, AppendedNodesAreDrawnAloneAndMatchAWholeDrawing) {
  Paint();
  path.AddMove(Move(TSimMoveKind::Feed, {6, 0, 2}, {4, 0, 2}));  // row 50, cyan
  Paint();
  EXPECT_FALSE(painter.LastPaintRedrewAll());
  EXPECT_EQ(painter.LastPaintNodes(), 1u);
  EXPECT_EQ(At(100, 50), Cyan);
  const QImage incremental = image;
  TScene3DPainter fresh;
  const QImage whole = fresh.Render(camera, path, Background);
  // The same lines; only the blending where two lines meet may differ.
  int differing = 0;
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x) differing += whole.pixel(x, y) != incremental.pixel(x, y) ? 1 : 0;
  EXPECT_LE(differing, 4);
  // Nothing new: nothing drawn.
  Paint();
  EXPECT_FALSE(painter.LastPaintRedrewAll());
  EXPECT_EQ(painter.LastPaintNodes(), 0u);
  // A move on along the last segment moves its end: that segment is drawn again, longer.
  EXPECT_EQ(At(25, 50), Background.rgb() & 0xFFFFFF);
  const std::size_t nodes = path.Count();
  path.AddMove(Move(TSimMoveKind::Feed, {4, 0, 2}, {3.5, 0, 2}));
  EXPECT_EQ(path.Count(), nodes);
  Paint();
  EXPECT_FALSE(painter.LastPaintRedrewAll());
  EXPECT_EQ(painter.LastPaintNodes(), 1u);
  EXPECT_EQ(At(25, 50), Cyan);
  // A camera change, a new size, a new background and a clear draw everything again.
  camera.ZoomIn();
  Paint();
  EXPECT_TRUE(painter.LastPaintRedrewAll());
  camera.SetViewport(150, 120);
  Paint();
  EXPECT_TRUE(painter.LastPaintRedrewAll());
  EXPECT_EQ(image.size(), QSize(150, 120));
  image = painter.Render(camera, path, QColor(0, 0, 0));
  EXPECT_TRUE(painter.LastPaintRedrewAll());
  camera = FrontCamera();
  Paint();
  path.Clear();
  Paint();
  EXPECT_TRUE(painter.LastPaintRedrewAll());
  EXPECT_EQ(At(100, 150), Background.rgb() & 0xFFFFFF);
}

TEST_F(Scene3DPainting, LinesFarOffTheViewAreClippedNotLost) {
  // A move to a point a billion units away still shows where it crosses the view.
  path.AddMove(Move(TSimMoveKind::Rapid, {6, 0, 2}, {1e9, 0, 2}));
  path.AddMove(Move(TSimMoveKind::Feed, {1e9, 0, 2}, {-1e9, 0, 1}));
  Paint();
  EXPECT_EQ(At(180, 50), Yellow);
  // The long line back crosses the view at Z 1.5, row 75.
  const QColor back = QColor::fromRgb(At(100, 75));
  EXPECT_LT(back.red(), 60);
  EXPECT_GT(back.green(), 200);
  EXPECT_GT(back.blue(), 200);
  // So close that the view lies between the lines: nothing shows, and the painter gets no huge numbers.
  camera.SetSceneScale(TCamera3D::MaxScale);
  Paint();
  EXPECT_EQ(At(100, 100), Background.rgb() & 0xFFFFFF);
  EXPECT_EQ(At(0, 0), Background.rgb() & 0xFFFFFF);
}

TEST_F(Scene3DPainting, ExtentsBoxAndAxisMarker) {
  TSimExtents extents;
  extents.AddXY(4, -1);
  extents.AddXY(6, 1);
  extents.AddZ(0);
  extents.AddZ(2);
  ASSERT_TRUE(path.ShowBox(extents));
  Paint();
  EXPECT_TRUE(painter.LastPaintRedrewAll());
  // Inside the box the background is tinted; the path still shows on top of it.
  EXPECT_NE(At(100, 100), Background.rgb() & 0xFFFFFF);
  EXPECT_EQ(At(100, 150), Yellow);
  EXPECT_EQ(At(30, 100), Background.rgb() & 0xFFFFFF);
  path.HideBox();
  Paint();
  EXPECT_TRUE(painter.LastPaintRedrewAll());
  EXPECT_EQ(At(100, 100), Background.rgb() & 0xFFFFFF);
  // The marker at the origin, its axes a unit long until extents scale it: red X to the right, blue Z up.
  camera.SetTarget({0, 0, 0});
  Paint();
  const QRgb x = image.pixel(100 + 25, 100);
  const QRgb z = image.pixel(100, 100 - 25);
  EXPECT_GT(qRed(x), 180);
  EXPECT_LT(qGreen(x), 100);
  EXPECT_GT(qBlue(z), 180);
  EXPECT_LT(qRed(z), 100);
  TSimExtents wide;
  wide.AddXY(0, 0);
  wide.AddXY(30, 40);
  wide.AddZ(0);
  path.ScaleMarker(wide);  // 5 units: past the edge of the view
  Paint();
  EXPECT_GT(qRed(image.pixel(195, 100)), 180);
}

}  // namespace
}  // namespace vorlan
