#include "render/Scene3DPainter.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>

namespace vorlan {

namespace {

// Lines are clipped to the view widened by this many pixels, so that no pen end shows at the border.
constexpr double ClipMargin = 4;
// A node less than this far from the last point drawn (in x and in y) adds nothing visible.
constexpr double SamePixel = 0.5;

const QColor BoxFace(200, 210, 255, 36);
const QColor BoxEdge(220, 230, 255, 170);
const QColor AxisColours[3] = {QColor(230, 40, 40), QColor(40, 200, 40), QColor(50, 80, 255)};
const QColor OriginColour(235, 235, 235);

QColor ToQColor(TColor c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// Liang-Barsky: clips the segment a-b to the rectangle; false when nothing of it is inside.
bool ClipSegment(QPointF& a, QPointF& b, double left, double top, double right, double bottom) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - left, right - a.x(), a.y() - top, bottom - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const QPointF start = a;
  if (t1 < 1) b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  if (t0 > 0) a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  return true;
}

// Collects the visible segments of one colour after another into polylines for the painter.
class TRunBuilder {
 public:
  TRunBuilder(QPainter& painter, double width, double height)
      : Painter(painter), Right(width + ClipMargin), Bottom(height + ClipMargin) {}
  ~TRunBuilder() { Flush(); }

  void Segment(QPointF a, QPointF b, TColor colour) {
    // Both ends beyond the same side: nothing to clip, nothing to draw.
    if ((a.x() < Left && b.x() < Left) || (a.x() > Right && b.x() > Right) || (a.y() < Top && b.y() < Top) ||
        (a.y() > Bottom && b.y() > Bottom) || !ClipSegment(a, b, Left, Top, Right, Bottom)) {
      Flush();
      return;
    }
    if (Run.isEmpty() || colour != RunColour || a != Tail) {
      Flush();
      RunColour = colour;
      Run << a;
      Tail = a;
    }
    const QPointF& last = Run.constLast();
    if (std::fabs(b.x() - last.x()) >= SamePixel || std::fabs(b.y() - last.y()) >= SamePixel) Run << b;
    Tail = b;
  }

  void Flush() {
    if (Run.isEmpty()) return;
    if (Run.constLast() != Tail) Run << Tail;
    if (Run.size() == 1) Run << Tail;  // a segment within one pixel still shows as a dot
    // Rapids two pixels wide, as the drawing view has them.
    Painter.setPen(QPen(ToQColor(RunColour), RunColour == PathRapidColor ? 2 : 1));
    Painter.drawPolyline(Run);
    Run.clear();
  }

 private:
  QPainter& Painter;
  const double Left = -ClipMargin, Top = -ClipMargin;
  const double Right, Bottom;
  QPolygonF Run;
  TColor RunColour = 0;
  QPointF Tail;
};

QPointF ToScreen(const TProjection3D& projection, const TVector3D& p) {
  return {projection.ScreenX(p.X, p.Y, p.Z), projection.ScreenY(p.X, p.Y, p.Z)};
}

void DrawBox(QPainter& painter, const TProjection3D& projection, const TBox3D& box) {
  std::array<QPointF, 8> corner;
  for (int i = 0; i < 8; ++i)
    corner[static_cast<std::size_t>(i)] = ToScreen(
        projection, {i & 1 ? box.Max.X : box.Min.X, i & 2 ? box.Max.Y : box.Min.Y, i & 4 ? box.Max.Z : box.Min.Z});
  // Corner i has bit 0 for X, bit 1 for Y and bit 2 for Z at the maximum.
  static constexpr int Faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                      {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  painter.setPen(Qt::NoPen);
  painter.setBrush(BoxFace);
  for (const auto& face : Faces) {
    const QPointF quad[4] = {corner[face[0]], corner[face[1]], corner[face[2]], corner[face[3]]};
    painter.drawPolygon(quad, 4);
  }
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(BoxEdge, 1));
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit)) painter.drawLine(corner[static_cast<std::size_t>(i)], corner[static_cast<std::size_t>(i | bit)]);
}

// The marker: a ball at the origin and three axes of length scale, each ending in an arrow head; its
// proportions are a ball of radius 0.05 and shafts of radius 0.02 for a length of 1.
void DrawMarker(QPainter& painter, const TProjection3D& projection, double scale, double pixelsPerUnit) {
  const QPointF origin = ToScreen(projection, {0, 0, 0});
  const double shaft = std::max(1.5, 2 * 0.02 * scale * pixelsPerUnit);
  const double head = std::max(4.0, 0.08 * scale * pixelsPerUnit);
  for (int axis = 0; axis < 3; ++axis) {
    TVector3D end;
    (axis == 0 ? end.X : axis == 1 ? end.Y : end.Z) = scale;
    const QPointF tip = ToScreen(projection, end);
    const QPointF along = tip - origin;
    const double length = std::hypot(along.x(), along.y());
    if (length < 1) continue;  // pointing at the viewer: the ball shows where it is
    const QPointF unit = along / length;
    const QPointF normal(-unit.y(), unit.x());
    const double headLength = std::min(length * 0.3, head * 2.5);
    const QPointF base = tip - unit * headLength;
    painter.setPen(QPen(AxisColours[axis], shaft, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(origin, base);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AxisColours[axis]);
    const QPointF arrow[3] = {tip, base + normal * head, base - normal * head};
    painter.drawPolygon(arrow, 3);
  }
  const double ball = std::max(3.0, 0.05 * scale * pixelsPerUnit);
  painter.setPen(Qt::NoPen);
  painter.setBrush(OriginColour);
  painter.drawEllipse(origin, ball, ball);
  painter.setBrush(Qt::NoBrush);
}

}  // namespace

void TScene3DPainter::DrawPath(const TProjection3D& projection, const TSimPath3D& path, std::size_t first) {
  const std::vector<TPathNode3D>& nodes = path.Nodes();
  if (nodes.empty()) return;
  QPainter painter(&Cache);
  painter.setRenderHint(QPainter::Antialiasing, true);
  TRunBuilder runs(painter, Cache.width(), Cache.height());
  // A segment ends at node i and takes its colour; the first is from node first - 1, or from node 0.
  std::size_t i = first == 0 ? 0 : first - 1;
  const TPathNode3D* n = &nodes[i];
  QPointF previous(projection.ScreenX(n->X, n->Y, n->Z), projection.ScreenY(n->X, n->Y, n->Z));
  for (++i; i < nodes.size(); ++i) {
    n = &nodes[i];
    const QPointF p(projection.ScreenX(n->X, n->Y, n->Z), projection.ScreenY(n->X, n->Y, n->Z));
    runs.Segment(previous, p, n->Colour);
    previous = p;
  }
}

void TScene3DPainter::DrawAll(const TCamera3D& camera, const TSimPath3D& path, const QColor& background) {
  const QSize size(camera.Width(), camera.Height());
  if (Cache.size() != size) Cache = QImage(size, QImage::Format_RGB32);
  Cache.fill(background);
  const TProjection3D projection = camera.Projection();
  if (path.BoxShown()) {
    QPainter painter(&Cache);
    painter.setRenderHint(QPainter::Antialiasing, true);
    DrawBox(painter, projection, path.Box());
  }
  DrawPath(projection, path, 0);
}

void TScene3DPainter::Paint(QPainter& painter, const TCamera3D& camera, const TSimPath3D& path,
                            const QColor& background) {
  const auto sameBox = [&] {
    if (BoxShown != path.BoxShown()) return false;
    if (!BoxShown) return true;
    const TBox3D& b = path.Box();
    return b.Min.X == Box.Min.X && b.Min.Y == Box.Min.Y && b.Min.Z == Box.Min.Z && b.Max.X == Box.Max.X &&
           b.Max.Y == Box.Max.Y && b.Max.Z == Box.Max.Z;
  };
  const bool stillValid = Valid && CameraRevision == camera.Revision() && PathGeneration == path.Generation() &&
                          Background == background.rgb() && sameBox() && path.Count() >= Drawn &&
                          Cache.size() == QSize(camera.Width(), camera.Height());
  if (stillValid) {
    RedrewAll = false;
    // A last node moved along its segment since: that segment is drawn again, longer.
    const std::size_t from = TailDrawn != path.TailRevision() && Drawn > 1 ? Drawn - 1 : Drawn;
    NodesDrawn = path.Count() - from;
    if (path.Count() > from) DrawPath(camera.Projection(), path, from);
  } else {
    RedrewAll = true;
    NodesDrawn = path.Count();
    DrawAll(camera, path, background);
    CameraRevision = camera.Revision();
    PathGeneration = path.Generation();
    Background = background.rgb();
    BoxShown = path.BoxShown();
    Box = path.Box();
    Valid = true;
  }
  Drawn = path.Count();
  TailDrawn = path.TailRevision();
  painter.drawImage(0, 0, Cache);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  DrawMarker(painter, camera.Projection(), path.MarkerScale(), TCamera3D::PixelsPerUnit * camera.SceneScale());
  painter.restore();
}

QImage TScene3DPainter::Render(const TCamera3D& camera, const TSimPath3D& path, const QColor& background) {
  QImage image(camera.Width(), camera.Height(), QImage::Format_RGB32);
  QPainter painter(&image);
  Paint(painter, camera, path, background);
  return image;
}

}  // namespace vorlan
