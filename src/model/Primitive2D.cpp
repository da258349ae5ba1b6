#include "model/Primitive2D.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Canvas.h"
#include "platform/Stream.h"

namespace vorlan {

VORLAN_DEFINE_GRAPHIC_CLASS(TPrimitive2D, TObject2D)

TPrimitive2D::TPrimitive2D() {
  SetHandler(TPrimitive2DHandler::Shared());
  AttachPoints();
}

TPrimitive2D::~TPrimitive2D() {
  Points.OnChange = nullptr;
}

void TPrimitive2D::AttachPoints() {
  Points.OnChange = [this] { UpdateAndNotify(); };
}

void TPrimitive2D::InitPoints(const std::vector<TPoint2D>& points, bool growing) {
  InitPoints(points.data(), points.size(), growing);
}

void TPrimitive2D::InitPoints(std::initializer_list<TPoint2D> points, bool growing) {
  InitPoints(points.begin(), points.size(), growing);
}

void TPrimitive2D::InitPoints(const TPoint2D* points, std::size_t count, bool growing) {
  // One block copy into storage of exactly the size needed.
  Points.Assign(points, count);
  Points.GrowingEnabled = growing;
  UpdateAndNotify();
}

void TPrimitive2D::UpdateExtent() {
  if (Points.Count() == 0) {
    BoxValue = MakeRect2D(0, 0, 0, 0);
    return;
  }
  BoxValue = BoundingBoxOfTransformed2D(Points.Extent(), GetModelMatrix());
}

void TPrimitive2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TObject2D::Assign(source);
  if (source.Is<TPrimitive2D>()) Points.Clear();
}

TPoint2D TPrimitive2D::WorldPoint(std::uint32_t index) const {
  const TPoint2D p = Points.Get(index);
  return HasTransform() ? NormalizePoint2D(ApplyMatrix2D(p, GetModelMatrix())) : NormalizePoint2D(p);
}

void TPrimitive2D::LoadFromStream(TStream& stream, const std::string& version) {
  TObject2D::LoadFromStream(stream, version);
  const std::uint16_t count = stream.ReadU16();
  if (std::uint64_t(count) * sizeof(TPoint2D) > stream.Remaining()) throw EStreamError("Stream read error");
  // The points arrive in one read; the document computes the extent when it adds the object.
  TPoint2D* storage = Points.Overwrite(count);
  try {
    stream.Read(storage, std::size_t(count) * sizeof(TPoint2D));
  } catch (...) {
    Points.Clear();
    throw;
  }
  Points.GrowingEnabled = stream.ReadBool();
}

void TPrimitive2D::SaveToStream(TStream& stream) {
  TObject2D::SaveToStream(stream);
  const std::uint16_t count = Points.Count();
  stream.WriteU16(count);
  if (count) stream.Write(Points.Data(), std::size_t(count) * sizeof(TPoint2D));
  stream.WriteBool(Points.GrowingEnabled);
}

const TPrimitive2DHandler* TPrimitive2DHandler::Shared() {
  // One stateless handler for all primitives.
  static const TPrimitive2DHandler handler;
  return &handler;
}

void TPrimitive2DHandler::DrawControlPoints(const TObject2D& owner, const TMatrix2D& view, TCanvas& canvas,
                                            const TRect2D& /*clip*/, int pointSize) const {
  const auto* primitive = dynamic_cast<const TPrimitive2D*>(&owner);
  if (!primitive) return;
  const TMatrix2D m = owner.DrawingMatrix(view);
  const int half = pointSize / 2;
  TPen pen = canvas.Pen();
  pen.Style = TPenStyle::Solid;
  canvas.SetPen(pen);
  canvas.SetBrush({ColorSilver, TBrushStyle::Solid});
  const TPointsSet2D& points = primitive->ControlPoints();
  for (std::uint32_t i = 0; i < points.Count(); ++i) {
    const TScreenPoint s = PointToScreen(ApplyMatrix2D(points.Data()[i], m));
    canvas.Rectangle({s.X - half, s.Y - half, s.X + half, s.Y + half});
  }
}

int TPrimitive2DHandler::PickControlPoint(const TObject2D& owner, const TPoint2D& p, double aperture,
                                          double& distance) const {
  const auto* primitive = dynamic_cast<const TPrimitive2D*>(&owner);
  if (!primitive) return PickMiss;
  const TPoint2D q = NormalizePoint2D(p);
  const bool transformed = owner.HasTransform();
  const TMatrix2D m = transformed ? owner.GetModelMatrix() : IdentityMatrix2D;
  int result = PickMiss;
  const TPointsSet2D& points = primitive->ControlPoints();
  for (std::uint32_t j = 0; j < points.Count(); ++j) {
    const TPoint2D c = NormalizePoint2D(transformed ? ApplyMatrix2D(points.Data()[j], m) : points.Data()[j]);
    if (std::fabs(c.X - q.X) <= aperture && std::fabs(c.Y - q.Y) <= aperture) {
      const double d = std::hypot(c.X - q.X, c.Y - q.Y);
      if (d <= distance) {
        result = static_cast<int>(j);
        distance = d;
      }
    }
  }
  return result;
}

namespace {

inline TPoint2D Through(const TPoint2D& p, const TMatrix2D& m) {
  return NormalizePoint2D(ApplyMatrix2D(p, m));
}

// RoundToScreen without its trip through memory: inside the screen band the processor's own conversion
// rounds the same way (to nearest, ties to even, in the default rounding mode).
[[gnu::always_inline]] inline int ToDevice(double v) {
#if defined(__SSE2__)
  constexpr double Limit = ScreenCoordinateLimit;
  if (v > -Limit && v < Limit) return _mm_cvtsd_si32(_mm_set_sd(v));
#endif
  return RoundToScreen(v);
}

// Maps object points to device pixels the way PointToScreen(ApplyMatrix2D(p, m)) does; a view matrix
// without perspective maps a point of weight 1 without the division.
class TDeviceMapping {
 public:
  explicit TDeviceMapping(const TMatrix2D& m)
      : M(m),
        Affine(m.M[0][2] == 0 && m.M[1][2] == 0 && m.M[2][2] == 1),
        A(m.M[0][0]),
        B(m.M[1][0]),
        C(m.M[2][0]),
        D(m.M[0][1]),
        E(m.M[1][1]),
        F(m.M[2][1]) {}

  [[gnu::always_inline]] TScreenPoint operator()(const TPoint2D& p) const {
    if (Affine && p.W == 1) return {ToDevice(p.X * A + p.Y * B + C), ToDevice(p.X * D + p.Y * E + F)};
    return Round(ApplyMatrix2D(p, M));
  }
  // The point in device space, unrounded (for clipping).
  TPoint2D World(const TPoint2D& p) const {
    if (Affine && p.W == 1) return {p.X * A + p.Y * B + C, p.X * D + p.Y * E + F, 1};
    return Through(p, M);
  }
  static TScreenPoint Round(const TPoint2D& p) {
    if (p.W != 1 && p.W != 0) return {ToDevice(p.X / p.W), ToDevice(p.Y / p.W)};
    return {ToDevice(p.X), ToDevice(p.Y)};
  }

 private:
  // The matrix is kept by value: the buffer written while mapping could otherwise alias it.
  TMatrix2D M;
  bool Affine;
  double A, B, C, D, E, F;
};

// Level of detail: a thin solid line whose every point lands on one pixel, or on two neighbouring ones,
// draws exactly those pixels whatever its points; a closed one in a box of 2 x 2 pixels is drawn as the
// box's outline. Such a polyline is drawn from its box alone, without reading its points. False when
// the polyline needs drawing point by point.
bool DrawTiny(TCanvas& canvas, const TRect2D& box, bool closed) {
  const TPen& pen = canvas.Pen();
  if (pen.Width > 1 || !canvas.Pattern().empty()) return false;
  const TPoint2D c1 = NormalizePoint2D(box.Corner1), c2 = NormalizePoint2D(box.Corner2);
  const int x0 = ToDevice(std::min(c1.X, c2.X)), x1 = ToDevice(std::max(c1.X, c2.X));
  const int y0 = ToDevice(std::min(c1.Y, c2.Y)), y1 = ToDevice(std::max(c1.Y, c2.Y));
  if (x1 - x0 > 1 || y1 - y0 > 1) return false;
  if (x1 - x0 == 1 && y1 - y0 == 1) {
    if (!closed) return false;  // closed: given so, or ending on the pixel it starts on
    const TScreenPoint square[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    canvas.Polyline(square, 5);
    return true;
  }
  const TScreenPoint line[2] = {{x0, y0}, {x1, y1}};
  canvas.Polyline(line, 2);
  return true;
}

}  // namespace

void DrawClippedPolyline(TCanvas& canvas, const TPoint2D* points, std::size_t count, bool closed, const TMatrix2D& m,
                         const TRect2D& transformedBox, const TRect2D& clip) {
  if (count == 0) return;
  const TDeviceMapping device(m);
  // Points are taken straight from the object into the canvas's reused buffer. With a thin pen a point on
  // the pixel of the one before adds nothing to the picture and is left out: a drawing seen whole puts
  // dozens of points on one pixel. (A wide pen keeps every point: the painter draws its joins.)
  const bool merge = canvas.Pen().Width <= 1;
  std::vector<TScreenPoint>& run = canvas.PointScratch();
  run.clear();
  std::size_t given = 0;  // points handed to the run, merged ones included
  auto add = [&](const TScreenPoint& s) {
    ++given;
    if (!merge || run.empty() || !(run.back() == s)) run.push_back(s);
  };
  // A run of more than one point stays a line of two (the canvas draws it like the run of one).
  auto flush = [&] {
    if (run.size() == 1 && given > 1) run.push_back(run.front());
    canvas.Polyline(run);
    run.clear();
    given = 0;
  };
  if (RectInsideRect2D(transformedBox, clip)) {
    if ((count > 1 || closed) &&
        DrawTiny(canvas, transformedBox, closed || device(points[0]) == device(points[count - 1])))
      return;
    // A long polyline streams through memory: its points some cache lines ahead are fetched early.
    constexpr std::size_t Ahead = 24;
    for (std::size_t i = 0; i < count; ++i) {
      if (i + Ahead < count) __builtin_prefetch(points + i + Ahead);
      add(device(points[i]));
    }
    if (closed) add(device(points[0]));
    flush();
    return;
  }
  // Partly visible: each point is mapped once; a segment wholly inside or wholly beyond one side of the
  // box is decided from the end points' codes, and only those crossing a side go through the clipper.
  const std::size_t segments = closed ? count : count - 1;
  int last = ClipOutside;
  TPoint2D a = device.World(points[0]);
  int codeA = PointOutCode2D(clip, a);
  TPoint2D b = a;
  for (std::size_t i = 0; i < segments; ++i) {
    b = device.World(points[i + 1 < count ? i + 1 : 0]);
    const int codeB = PointOutCode2D(clip, b);
    if (codeA & codeB) {
      last = ClipOutside;
    } else if ((codeA | codeB) == 0) {
      last = ClipInside;
      add(TDeviceMapping::Round(a));
    } else {
      TPoint2D p = a, q = b;
      last = ClipSegmentToRect2D(clip, p, q);
      if (last != ClipOutside) {
        add(TDeviceMapping::Round(p));
        if (last & ClipSecondMoved) {
          add(TDeviceMapping::Round(q));
          flush();
        }
      }
    }
    a = b;
    codeA = codeB;
  }
  if (segments == 0) {  // a single point
    TPoint2D p = a;
    last = ClipSegmentToRect2D(clip, p, b);
  }
  if (last != ClipOutside && !(last & ClipSecondMoved)) add(TDeviceMapping::Round(b));
  if (!run.empty()) flush();
}

namespace {

// One pass of the polygon clipper: each edge against one pair of sides, collecting rounded points.
std::vector<TPoint2D> ClipPolygonPass(const std::vector<TPoint2D>& loop, const TRect2D& clip, bool xPass) {
  std::vector<TPoint2D> out;
  const std::size_t n = loop.size();
  if (n == 0) return out;
  int last = ClipOutside;
  TPoint2D b;
  auto rounded = [](const TPoint2D& p) {
    const TScreenPoint s = PointToScreen(p);
    return TPoint2D{double(s.X), double(s.Y), 1};
  };
  for (std::size_t i = 0; i < n; ++i) {
    TPoint2D a = loop[i];
    b = loop[(i + 1) % n];
    last = xPass ? ClipSegmentX2D(clip, a, b) : ClipSegmentY2D(clip, a, b);
    if (last == ClipOutside) continue;
    out.push_back(rounded(a));
    if (last & ClipSecondMoved) out.push_back(rounded(b));
  }
  if (last != ClipOutside && !(last & ClipSecondMoved)) out.push_back(rounded(b));
  return out;
}

}  // namespace

void DrawClippedPolygon(TCanvas& canvas, const TPoint2D* points, std::size_t count, const TMatrix2D& m,
                        const TRect2D& transformedBox, const TRect2D& clip) {
  if (count == 0) return;
  std::vector<TScreenPoint>& screen = canvas.PointScratch();
  screen.clear();
  if (RectInsideRect2D(transformedBox, clip)) {
    const TDeviceMapping device(m);
    for (std::size_t i = 0; i < count; ++i) screen.push_back(device(points[i]));
    canvas.Polygon(screen);
    return;
  }
  std::vector<TPoint2D> loop;
  loop.reserve(count);
  for (std::size_t i = 0; i < count; ++i) loop.push_back(Through(points[i], m));
  std::vector<TPoint2D> firstPass = ClipPolygonPass(loop, clip, true);
  if (firstPass.empty()) return;
  firstPass.push_back(firstPass.front());
  const std::vector<TPoint2D> secondPass = ClipPolygonPass(firstPass, clip, false);
  if (secondPass.empty()) return;
  screen.reserve(secondPass.size());
  for (const TPoint2D& p : secondPass) screen.push_back(PointToScreen(p));
  canvas.Polygon(screen);
}

void DrawClippedSegment(TCanvas& canvas, const TPoint2D& a, const TPoint2D& b, const TMatrix2D& m,
                        const TRect2D& clip) {
  TPoint2D p = Through(a, m);
  TPoint2D q = Through(b, m);
  // Most segments of a big drawing lie wholly in the view or wholly outside: both are decided without
  // the clipper.
  const int codeP = PointOutCode2D(clip, p);
  const int codeQ = PointOutCode2D(clip, q);
  if (codeP & codeQ) return;
  if ((codeP | codeQ) != 0 && ClipSegmentToRect2D(clip, p, q) == ClipOutside) return;
  const TScreenPoint line[2] = {TDeviceMapping::Round(p), TDeviceMapping::Round(q)};
  canvas.Polyline(line, 2);
}

int PickSegments(const TPoint2D* points, std::size_t count, bool closed, const TMatrix2D& toWorld, bool hasTransform,
                 const TPoint2D& p, double aperture, double& best) {
  if (count == 0) return PickMiss;
  const TPoint2D q = NormalizePoint2D(p);
  int result = PickMiss;
  auto world = [&](std::size_t i) {
    return hasTransform ? NormalizePoint2D(ApplyMatrix2D(points[i], toWorld)) : NormalizePoint2D(points[i]);
  };
  TPoint2D a = world(0);
  const std::size_t segments = closed ? count : count - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const TPoint2D b = world((i + 1) % count);
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((q.X - a.X) * dx + (q.Y - a.Y) * dy) / len2 : 0;
    if (t >= 0 && t <= 1) {
      const double fx = a.X + t * dx - q.X;
      const double fy = a.Y + t * dy - q.Y;
      const double d = std::sqrt(fx * fx + fy * fy);
      if (d <= aperture && d <= best) {
        best = d;
        result = PickOnOutline;
      }
    }
    a = b;
  }
  return result;
}

bool PointInsideLoop(const TPoint2D* points, std::size_t count, const TMatrix2D& toWorld, bool hasTransform,
                     const TPoint2D& p) {
  if (count < 3) return false;
  const TPoint2D q = NormalizePoint2D(p);
  auto world = [&](std::size_t i) {
    return hasTransform ? NormalizePoint2D(ApplyMatrix2D(points[i], toWorld)) : NormalizePoint2D(points[i]);
  };
  bool inside = false;
  TPoint2D a = world(count - 1);
  for (std::size_t i = 0; i < count; ++i) {
    const TPoint2D b = world(i);
    if ((a.Y <= q.Y) != (b.Y <= q.Y)) {
      const double x = a.X + (q.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
      if (x >= q.X) inside = !inside;
    }
    a = b;
  }
  return inside;
}

}  // namespace vorlan
