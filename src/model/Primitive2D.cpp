#include "model/Primitive2D.h"

#include <cmath>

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

}  // namespace

void DrawClippedPolyline(TCanvas& canvas, const TPoint2D* points, std::size_t count, bool closed, const TMatrix2D& m,
                         const TRect2D& transformedBox, const TRect2D& clip) {
  if (count == 0) return;
  std::vector<TScreenPoint> run;
  if (RectInsideRect2D(transformedBox, clip)) {
    run.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) run.push_back(PointToScreen(ApplyMatrix2D(points[i], m)));
    if (closed) run.push_back(run.front());
    canvas.Polyline(run);
    return;
  }
  const std::size_t segments = closed ? count : count - 1;
  int last = ClipOutside;
  TPoint2D b;
  for (std::size_t i = 0; i < segments; ++i) {
    TPoint2D a = Through(points[i], m);
    b = Through(points[(i + 1) % count], m);
    last = ClipSegmentToRect2D(clip, a, b);
    if (last == ClipOutside) continue;
    run.push_back(PointToScreen(a));
    if (last & ClipSecondMoved) {
      run.push_back(PointToScreen(b));
      canvas.Polyline(run);
      run.clear();
    }
  }
  if (segments == 0) {  // a single point
    b = Through(points[0], m);
    TPoint2D a = b;
    last = ClipSegmentToRect2D(clip, a, b);
  }
  if (last != ClipOutside && !(last & ClipSecondMoved)) run.push_back(PointToScreen(b));
  if (!run.empty()) canvas.Polyline(run);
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
  std::vector<TScreenPoint> screen;
  if (RectInsideRect2D(transformedBox, clip)) {
    screen.reserve(count);
    for (std::size_t i = 0; i < count; ++i) screen.push_back(PointToScreen(ApplyMatrix2D(points[i], m)));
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
  const TScreenPoint line[2] = {PointToScreen(p), PointToScreen(q)};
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
