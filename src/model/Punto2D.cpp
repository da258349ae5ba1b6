/*
 * Draws and picks two entities: a point shown as a cross on its one control point, and a line
 * between two control points. Draw maps the control points through the drawing matrix for the view
 * and clips the result. When an entity info hook is installed, Draw first reports the world
 * positions to it. PickTest for both goes through PickOwnPoints, which runs the TObject2D extent
 * test and, for the line only, refines an in-extent hit against the segment. Assign copies the
 * base state and then copies the control points only when the source has the same class.
 */
#include "model/Punto2D.h"

#include "model/EntityInfoHook.h"
#include "platform/Canvas.h"

namespace vorlan {

VORLAN_DEFINE_GRAPHIC_CLASS(TPunto2D, TPrimitive2D)
VORLAN_DEFINE_GRAPHIC_CLASS(TLine2D, TPrimitive2D)

namespace {

// Picking by the segments of the own points, for entities that are not outlines.
int PickOwnPoints(TPrimitive2D& object, const TPoint2D& p, double aperture, double& distance, bool segments) {
  // Only a PickInExtent result with segments set goes on to the segment test; any other result of
  // the base test is returned unchanged.
  int result = object.TObject2D::PickTest(p, aperture, distance);
  if (result != PickInExtent || !segments) return result;
  const bool transformed = object.HasTransform();
  // best starts at the aperture and is what PickSegments may lower; distance takes the smaller of
  // the two, so it never exceeds the aperture.
  double best = aperture;
  // std::max keeps the stronger result, so a segment hit can raise the extent result but never
  // lower it. The model matrix is passed only when the object has a transform; otherwise the
  // identity matrix is passed.
  result = std::max(
      result, PickSegments(object.ControlPoints().Data(), object.ControlPoints().Count(), false,
                           transformed ? object.GetModelMatrix() : IdentityMatrix2D, transformed, p, aperture, best));
  distance = std::min(aperture, best);
  return result;
}

}  // namespace

TPunto2D::TPunto2D(std::int32_t id, const TPoint2D& p) {
  ID = id;
  InitPoints({p}, false);
}

void TPunto2D::Draw(const TMatrix2D& view, TCanvas& canvas, int /*drawMode*/, const TRect2D& clip) {
  // A point without a control point, such as a default-constructed one, draws nothing and reports
  // nothing.
  if (ControlPoints().Count() == 0) return;
  if (TEntityInfoHook* hook = EntityInfoHook()) hook->PointInfo(WorldPoint(0));
  const TPoint2D p = NormalizePoint2D(ApplyMatrix2D(ControlPoints().Data()[0], DrawingMatrix(view)));
  // A box of ±0.001 around the mapped point is tested against the clip rectangle, so a point
  // outside the clip area draws nothing.
  if (!RectsTouch2D(MakeRect2D(p.X - 0.001, p.Y - 0.001, p.X + 0.001, p.Y + 0.001), clip)) return;
  const TScreenPoint s = PointToScreen(p);
  // Each arm reaches 10 pixels to either side, so the cross spans 21 pixels from s.X-10 to s.X+10,
  // and the same vertically.
  canvas.MoveTo(s.X - 10, s.Y);
  canvas.LineTo(s.X + 10, s.Y);
  canvas.MoveTo(s.X, s.Y - 10);
  canvas.LineTo(s.X, s.Y + 10);
}

int TPunto2D::PickTest(const TPoint2D& p, double aperture, double& distance) {
  // A point has no segments: it is hit on its control point or only within its extent.
  return PickOwnPoints(*this, p, aperture, distance, false);
}

void TPunto2D::Assign(const TGraphicObject& source) {
  // Self-assignment returns at once, so the point list is never copied onto itself.
  if (&source == this) return;
  TPrimitive2D::Assign(source);
  // Only another TPunto2D brings its points; a source of another class leaves the points as the
  // base Assign left them.
  if (const auto* point = dynamic_cast<const TPunto2D*>(&source)) {
    // Growing is allowed only during the copy and switched off again afterwards.
    ControlPoints().GrowingEnabled = true;
    ControlPoints().CopyFrom(point->ControlPoints(), 0, 0);
    ControlPoints().GrowingEnabled = false;
  }
}

TLine2D::TLine2D(std::int32_t id, const TPoint2D& p0, const TPoint2D& p1) {
  ID = id;
  InitPoints({p0, p1}, false);
}

void TLine2D::Draw(const TMatrix2D& view, TCanvas& canvas, int /*drawMode*/, const TRect2D& clip) {
  // With fewer than two control points the line draws nothing and reports nothing.
  if (ControlPoints().Count() < 2) return;
  if (TEntityInfoHook* hook = EntityInfoHook()) hook->SegmentInfo(WorldPoint(0), WorldPoint(1));
  DrawClippedSegment(canvas, ControlPoints().Data()[0], ControlPoints().Data()[1], DrawingMatrix(view), clip);
}

int TLine2D::PickTest(const TPoint2D& p, double aperture, double& distance) {
  return PickOwnPoints(*this, p, aperture, distance, true);
}

void TLine2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TPrimitive2D::Assign(source);
  if (const auto* line = dynamic_cast<const TLine2D*>(&source)) {
    ControlPoints().GrowingEnabled = true;
    ControlPoints().CopyFrom(line->ControlPoints(), 0, 1);
    ControlPoints().GrowingEnabled = false;
  }
}

}  // namespace vorlan
