/*
 * Interactive states that build one drawing object from mouse clicks and user events, then either
 * hand it to a following state or add it to the document. Each drawing state's constructor checks
 * that its parameter has the expected type and holds an object, and throws otherwise; the
 * parameter keeps the object being built and the count of fixed points across events. Previews use
 * XOR drawing, so every change to the object is wrapped in a Feedback before, which erases, and a
 * Feedback after, which draws. AddAndEnd is the shared exit: it checks that the object's numbers
 * are finite, adds it under WhileAdding, records the undo step and frees the parameter. The file
 * also holds the three-point circle geometry and a state that explodes a container into separate
 * entities in its constructor.
 */
#include "interaction/DrawTasks.h"

#include <algorithm>
#include <cmath>

#include "geometry/PlaneGeometry.h"
#include "geometry/Tolerance.h"
#include "interaction/UndoRecorder.h"
#include "model/TesrakException.h"
#include "platform/Tolerances.h"
#include "platform/UserServices.h"

namespace vorlan {

namespace {

// A null parameter also fails here, because dynamic_cast of a null pointer gives null.
template <typename T>
T* Checked(TCADPrgParam* param, const char* error) {
  auto* typed = dynamic_cast<T*>(param);
  if (!typed) throw ETesrakException(error);
  return typed;
}

// Whether the object and its extent stay within the numbers: a typed size of 1e300 gives control points
// that are finite and an extent that is not.
bool FinitePoints(const TObject2D& object) {
  // The extent is checked first because it can overflow even when every control point is finite.
  const TRect2D box = object.Box();
  if (!std::isfinite(box.Left()) || !std::isfinite(box.Right()) || !std::isfinite(box.Bottom()) ||
      !std::isfinite(box.Top()))
    return false;
  const auto* primitive = dynamic_cast<const TPrimitive2D*>(&object);
  // Objects that are not primitives, such as containers, are judged by their extent alone.
  if (!primitive) return true;
  const TPointsSet2D& points = primitive->ControlPoints();
  // A primitive without control points is refused as well, so an empty object never reaches the
  // document.
  if (points.Count() == 0) return false;
  for (std::uint32_t i = 0; i < points.Count(); ++i) {
    // Points are checked in normalized form, the form in which InputPoint hands them out.
    const TPoint2D p = NormalizePoint2D(points[i]);
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
  }
  return true;
}

// Runs f with the program's events locked and the document drawing what is added, restoring both.
template <typename F>
void WhileAdding(TCADPrg& program, TQZCmp2D& doc, F&& f) {
  // Both flags are saved and restored to their earlier values rather than fixed values, so nested
  // or repeated use leaves the caller's state as it was.
  const bool locked = program.EventsLocked;
  const bool drawOnAdd = doc.DrawOnAdd;
  program.EventsLocked = true;
  doc.DrawOnAdd = true;
  // An exception restores the flags before it is rethrown, so a failed add leaves neither events
  // locked nor DrawOnAdd forced on.
  try {
    f();
  } catch (...) {
    program.EventsLocked = locked;
    doc.DrawOnAdd = drawOnAdd;
    throw;
  }
  program.EventsLocked = locked;
  doc.DrawOnAdd = drawOnAdd;
}

}  // namespace

// --------------------------------------------------------------------------------------------- params

TQZ2D_PositionObjectParam::TQZ2D_PositionObjectParam(const TCADStateClass* afterState,
                                                     std::unique_ptr<TObject2D> object)
    : TCAD2DCommonParam(afterState), Object(std::move(object)) {}
TQZ2D_PositionObjectParam::~TQZ2D_PositionObjectParam() = default;

// CurrentPoint starts at startIndex and counts the control points already fixed; the point at
// CurrentPoint is the one that follows the mouse.
TQZ2D_DrawUnSizedPrimitiveParam::TQZ2D_DrawUnSizedPrimitiveParam(const TCADStateClass* afterState, bool orthoConstraint,
                                                                 std::uint16_t startIndex,
                                                                 std::unique_ptr<TPrimitive2D> primitive)
    : TCAD2DCommonParam(afterState),
      Primitive(std::move(primitive)),
      CurrentPoint(startIndex),
      OrthoConstraint(orthoConstraint) {}
TQZ2D_DrawUnSizedPrimitiveParam::~TQZ2D_DrawUnSizedPrimitiveParam() = default;

// PointsCount is taken from the primitive at construction, so the primitive must come with its
// full set of control points; a null primitive gives zero.
TQZ2D_DrawSizedPrimitiveParam::TQZ2D_DrawSizedPrimitiveParam(const TCADStateClass* afterState, bool orthoConstraint,
                                                             std::uint16_t startIndex,
                                                             std::unique_ptr<TPrimitive2D> primitive)
    : TQZ2D_DrawUnSizedPrimitiveParam(afterState, orthoConstraint, startIndex, std::move(primitive)),
      PointsCount(Primitive ? static_cast<std::uint16_t>(Primitive->ControlPoints().Count()) : std::uint16_t(0)) {}

TQZ2D_DrawEOPrimitiveParam::TQZ2D_DrawEOPrimitiveParam(const TCADStateClass* afterState,
                                                       std::unique_ptr<TEllipseOpen2D> primitive)
    : TCAD2DCommonParam(afterState), Primitive(std::move(primitive)) {}
TQZ2D_DrawEOPrimitiveParam::~TQZ2D_DrawEOPrimitiveParam() = default;

// ArcThroughPoints is read by TQZ2D_DrawArco3Pt::SetAngles to choose between angles through the
// clicks and zero angles.
TQZ2D_DrawArcoPrimitiveParam::TQZ2D_DrawArcoPrimitiveParam(const TCADStateClass* afterState,
                                                           std::unique_ptr<TArco2D> primitive, bool arcThroughPoints)
    : TCAD2DCommonParam(afterState), Primitive(std::move(primitive)), ArcThroughPoints(arcThroughPoints) {}
TQZ2D_DrawArcoPrimitiveParam::~TQZ2D_DrawArcoPrimitiveParam() = default;

// ----------------------------------------------------------------------------------------- common part

TQZ2D_DrawTask::TQZ2D_DrawTask(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  // LastPt holds (1e8, 1e8) until this task's first click stores a point through InputPoint.
  static_cast<TQZPrg2D&>(program).LastPt = MakePoint2D(1e8, 1e8);
}

void TQZ2D_DrawTask::Feedback(TObject2D& object) {
  // XOR drawing: drawing the same shape twice removes it, which is why callers erase with one call
  // before changing the object and draw with another after.
  Prg().Viewport2D()->DrawObjectXor(object, true);
}

// Only a click stores LastPt; moves leave it alone. For a transformed object, the snapped point is
// taken into object space so control points stay in the object's own coordinates.
TPoint2D TQZ2D_DrawTask::InputPoint(const TObject2D& object, bool click) {
  const TPoint2D snapped = Prg().GetSnappedPoint();
  if (click) Prg().LastPt = snapped;
  return object.HasTransform() ? NormalizePoint2D(object.ToObjectSpace(snapped)) : snapped;
}

// A null or non-finite object cancels the task instead of being added, and so does a missing
// document.
const TCADStateClass* TQZ2D_DrawTask::AddAndEnd(std::unique_ptr<TObject2D> owned) {
  if (!owned || !FinitePoints(*owned)) return CancelTask();
  TQZCmp2D* doc = Prg().Viewport2D()->CADCmp2D();
  if (!doc) return CancelTask();
  WhileAdding(CADPrg, *doc, [&] {
    // The ID is read before owned is moved into the document.
    const std::int32_t id = owned->ID;
    TObject2D* added = doc->AddObject(id, std::move(owned));
    if (Prg().Undo) {
      // The undo step records the ID of the object as added, which the document returns and which
      // may differ from the one asked for.
      const std::int32_t addedId = added->ID;
      Prg().Undo->Record(UndoKind::Create, std::span<const std::int32_t>(&addedId, 1));
    }
  });
  // The parameter is freed only after the add, since the object now belongs to the document.
  FreeParam();
  return CADPrg.DefaultState;
}

TPoint2D TQZ2D_DrawTask::ConstrainedPoint(const TQZ2D_DrawUnSizedPrimitiveParam& param, bool click) {
  const TPrimitive2D& primitive = *param.Primitive;
  TPoint2D p = InputPoint(primitive, click);
  // Ortho constraint applies from the second point on, only when both the parameter and the
  // program allow it, and relative to the last fixed point.
  if (param.CurrentPoint > 0 && param.OrthoConstraint && Prg().UseOrto)
    OrthoConstrain2D(primitive.ControlPoints()[param.CurrentPoint - 1u], p);
  return p;
}

const TCADStateClass* TQZ2D_DrawTask::CancelTask() {
  // A null next state is what every cancel path hands back.
  FreeParam();
  return nullptr;
}

// ------------------------------------------------------------------------------------------- placing

TQZ2D_PositionObject::TQZ2D_PositionObject(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TQZ2D_DrawTask(program, next, std::move(param)) {
  auto* p = Checked<TQZ2D_PositionObjectParam>(Param.get(), "TQZ2D_PositionObject: Invalid param");
  // Type and object are both checked here, so the static_casts in ReferencePoint and the P() calls
  // later rely on them.
  if (!p->Object) throw ETesrakException("TQZ2D_PositionObject: Invalid param");
  SetDescription(program.LangString(LangKey::ClickToPlace));
}

// Lines, circles and arcs are placed by their first control point in world space; other objects by
// the lower-left corner of their sorted extent. For a container, that corner is shifted back by
// its ReferencePoint: Left 10, Bottom 5 with reference (2, 1) gives (8, 4).
TPoint2D TQZ2D_PositionObject::ReferencePoint() const {
  TObject2D& object = *static_cast<TQZ2D_PositionObjectParam*>(Param.get())->Object;
  if (object.Is<TLine2D>() || object.Is<TCerchio2D>() || object.Is<TArco2D>())
    return static_cast<TPrimitive2D&>(object).WorldPoint(0);
  const TRect2D box = SortRect2D(object.Box());
  if (auto* container = dynamic_cast<TContainer2D*>(&object))
    return MakePoint2D(box.Left() - container->ReferencePoint.X, box.Bottom() - container->ReferencePoint.Y);
  return MakePoint2D(box.Left(), box.Bottom());
}

void TQZ2D_PositionObject::MoveTo(const TPoint2D& p) {
  // Relocate moves the object so that its reference point lands on p.
  P().Object->Relocate(p, ReferencePoint());
}

bool TQZ2D_PositionObject::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                   std::uint32_t) {
  TObject2D* object = P().Object.get();
  if (IsUserEvent(kind, key, UserCode::Cancel)) {
    next = CancelTask();
    return true;
  }
  // A model matrix other than identity is taken as the sign that the object has been moved and
  // drawn; before that there is no preview to erase.
  auto shown = [&] { return !SameMatrix2D(object->GetModelMatrix(), IdentityMatrix2D); };
  switch (kind) {
    case ceMouseMove: {
      // Erase the old preview, move, then draw the new one.
      if (shown()) Feedback(*object);
      MoveTo(Prg().GetSnappedPoint());
      Feedback(*object);
      return false;
    }
    case cePaint:
      if (shown()) Feedback(*object);
      return false;
    case ceMouseDown: {
      if (button != mbLeft) return false;
      // The object lands where the click is, also when no move came before (a typed coordinate).
      if (shown()) Feedback(*object);
      const TPoint2D at = Prg().GetSnappedPoint();
      // The click goes through GetSnappedPoint directly rather than InputPoint, so LastPt is set
      // here by hand.
      Prg().LastPt = at;
      MoveTo(at);
      // With a following state, the object stays in the parameter for that state to use.
      if (P().AfterState) {
        next = P().AfterState;
        return true;
      }
      object->UpdateAndNotify();
      // The object is updated first, so it is added in its final form.
      next = AddAndEnd(std::move(P().Object));
      return true;
    }
    default:
      return false;
  }
}

// ------------------------------------------------------------------------------- fixed number of points

TQZ2D_DrawSizedPrimitive::TQZ2D_DrawSizedPrimitive(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TQZ2D_DrawTask(program, next, std::move(param)) {
  auto* p = Checked<TQZ2D_DrawSizedPrimitiveParam>(Param.get(), "TQZ2D_DrawSizedPrimitiveParam: Invalid param");
  if (!p->Primitive) throw ETesrakException("TQZ2D_DrawSizedPrimitiveParam: Invalid param");
  SetDescription(program.LangString(LangKey::ClickFirstPoint));
}

bool TQZ2D_DrawSizedPrimitive::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                       std::uint32_t) {
  TQZ2D_DrawSizedPrimitiveParam& param = P();
  TPrimitive2D& primitive = *param.Primitive;
  if (IsUserEvent(kind, key, UserCode::Cancel)) {
    next = CancelTask();
    return true;
  }
  if (IsUserEvent(kind, key, UserCode::Done)) {
    // Done before the first click has nothing to add: it cancels.
    if (param.CurrentPoint == 0)
      next = CancelTask();
    else if (param.AfterState)
      next = param.AfterState;
    else
      next = AddAndEnd(std::move(param.Primitive));
    return true;
  }
  switch (kind) {
    case ceMouseDown: {
      if (button != mbLeft) return false;
      // The rubber band is erased before the clicked point changes it.
      if (param.CurrentPoint > 0) Feedback(primitive);
      const TPoint2D p = ConstrainedPoint(param, true);
      if (param.CurrentPoint == 0) {
        // On the first click every control point is set to p, so points not yet clicked draw at
        // the click rather than at stale positions; a three-point primitive starts with all three
        // on p.
        for (std::uint32_t i = 0; i < param.PointsCount; ++i) primitive.ControlPoints().SetPoint(i, p);
      } else {
        primitive.ControlPoints().SetPoint(param.CurrentPoint, p);
      }
      ++param.CurrentPoint;
      // The next point starts on p, so the rubber band begins with zero length; once CurrentPoint
      // reaches PointsCount every point is fixed.
      if (param.CurrentPoint < param.PointsCount) {
        primitive.ControlPoints().SetPoint(param.CurrentPoint, p);
        Feedback(primitive);
        return false;
      }
      if (param.AfterState) {
        next = param.AfterState;
        return true;
      }
      next = AddAndEnd(std::move(param.Primitive));
      return true;
    }
    case ceMouseMove: {
      // Before the first click there is no preview to move.
      if (param.CurrentPoint == 0) return false;
      const TPoint2D p = ConstrainedPoint(param, false);
      Feedback(primitive);
      primitive.ControlPoints().SetPoint(param.CurrentPoint, p);
      Feedback(primitive);
      return false;
    }
    case cePaint:
      if (param.CurrentPoint > 0) Feedback(primitive);
      return false;
    default:
      return false;
  }
}

// ------------------------------------------------------------------------------------ point by point

TQZ2D_DrawUnSizedPrimitive::TQZ2D_DrawUnSizedPrimitive(TCADPrg& program, const TCADStateClass*& next,
                                                       TCADPrgParamPtr param)
    : TQZ2D_DrawTask(program, next, std::move(param)) {
  auto* p = Checked<TQZ2D_DrawUnSizedPrimitiveParam>(Param.get(), "TQZ2D_DrawUnSizedPrimitive: Invalid param");
  if (!p->Primitive) throw ETesrakException("TQZ2D_DrawUnSizedPrimitive: Invalid param");
  // The point list is emptied and allowed to grow, so that SetPoint at CurrentPoint can hold the
  // trailing moving point past the fixed ones.
  p->Primitive->ControlPoints().Clear();
  p->Primitive->ControlPoints().GrowingEnabled = true;
  SetDescription(program.LangString(LangKey::ClickFirstPoint));
}

const TCADStateClass* TQZ2D_DrawUnSizedPrimitive::Finish() {
  TQZ2D_DrawUnSizedPrimitiveParam& param = P();
  // With a following state, the primitive is handed on as it stands, even with no points.
  if (param.AfterState) return param.AfterState;
  // A polyline or spline needs a fixed vertex and the moving one; with fewer, Done cancels.
  if (param.CurrentPoint == 0) return CancelTask();
  if (auto* spline = dynamic_cast<TBSpline2D*>(param.Primitive.get())) {
    // The precision is clamped before the cast to 16 bits so it cannot wrap: 70000 becomes 65534,
    // and a negative value becomes 0.
    spline->SetCurvePrecision(static_cast<std::uint16_t>(std::clamp(MaxCurveSeg(), 0, 65534)));
    spline->UpdateAndNotify();
  }
  return AddAndEnd(std::move(param.Primitive));
}

bool TQZ2D_DrawUnSizedPrimitive::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                         std::uint32_t) {
  TQZ2D_DrawUnSizedPrimitiveParam& param = P();
  TPrimitive2D& primitive = *param.Primitive;
  TPointsSet2D& points = primitive.ControlPoints();
  if (IsUserEvent(kind, key, UserCode::Cancel)) {
    next = CancelTask();
    return true;
  }
  if (IsUserEvent(kind, key, UserCode::Done)) {
    next = Finish();
    return true;
  }
  if (IsUserEvent(kind, key, UserCode::RemoveLast)) {
    // At least one fixed point is kept. With points 0 to 2 fixed and the moving point at 3,
    // Delete(3) removes the moving point and CurrentPoint becomes 2, so the last fixed point turns
    // into the moving one.
    if (param.CurrentPoint > 1) {
      Feedback(primitive);
      points.Delete(param.CurrentPoint);
      --param.CurrentPoint;
      Feedback(primitive);
    }
    return false;
  }
  if (IsUserEvent(kind, key, UserCode::Close)) {
    if (param.AfterState) {
      next = param.AfterState;
      return true;
    }
    // Closing needs three fixed points; the moving point is placed on the first point, which ends
    // the outline where it began.
    if (param.CurrentPoint < 3) return false;
    points.SetPoint(param.CurrentPoint, points[0]);
    next = Finish();
    return true;
  }
  switch (kind) {
    case ceMouseDown: {
      if (button != mbLeft) return false;
      if (param.CurrentPoint > 0) Feedback(primitive);
      const TPoint2D p = ConstrainedPoint(param, true);
      // The first click adds the point because the list is still empty.
      if (param.CurrentPoint == 0)
        points.Add(p);
      else
        points.SetPoint(param.CurrentPoint, p);
      // A click on the previous fixed point does not advance the count, so no zero-length segment
      // is made; the moving point at CurrentPoint is then set to p either way.
      if (param.CurrentPoint == 0 || !SamePoint2D(p, points[param.CurrentPoint - 1u])) ++param.CurrentPoint;
      points.SetPoint(param.CurrentPoint, p);
      Feedback(primitive);
      return false;
    }
    case ceMouseMove: {
      if (param.CurrentPoint == 0) return false;
      const TPoint2D p = ConstrainedPoint(param, false);
      Feedback(primitive);
      points.SetPoint(param.CurrentPoint, p);
      Feedback(primitive);
      return false;
    }
    case cePaint:
      if (param.CurrentPoint > 0) Feedback(primitive);
      return false;
    default:
      return false;
  }
}

// ------------------------------------------------------------------------------------ four-click arcs

// P0 and P1 fix the size (corners of the ellipse, or centre and a point of the circle), P2 and P3 the
// start and end directions.
template <typename TArcParam>
bool TQZ2D_DrawTask::FourClickArcEvent(TArcParam& param, std::uint8_t kind, std::uint8_t button,
                                       const TCADStateClass*& next, int key) {
  // Done before any click has nothing to add, so it cancels like Cancel.
  if (IsUserEvent(kind, key, UserCode::Cancel) || (IsUserEvent(kind, key, UserCode::Done) && param.CurrentPoint == 0)) {
    next = CancelTask();
    return true;
  }
  // Done adds the arc as it stands; the fourth click finishes it too.
  if (!IsUserEvent(kind, key, UserCode::Done)) {
    auto& primitive = *param.Primitive;
    std::uint16_t& current = param.CurrentPoint;
    switch (kind) {
      case ceMouseDown: {
        if (button != mbLeft) return false;
        // The preview is erased before the clicked point is stored.
        if (current > 0) Feedback(primitive);
        const TPoint2D p = InputPoint(primitive, true);
        primitive.ControlPoints().SetPoint(current, p);
        ++current;
        // The fourth click leaves the switch and falls through to the finishing step below.
        if (current == 4) break;
        // After the second click the size is fixed; both angles are reset to 0 before the
        // direction clicks begin.
        if (current == 2) {
          primitive.SetStartAngle(0);
          primitive.SetEndAngle(0);
          SetDescription(CADPrg.LangString(LangKey::ClickEndPoint));
        }
        // The next point starts on the click, so the preview continues from there.
        primitive.ControlPoints().SetPoint(current, p);
        Feedback(primitive);
        return false;
      }
      case ceMouseMove:
        if (current == 0) return false;
        Feedback(primitive);
        // Moves here take no ortho constraint, unlike the point-by-point tasks.
        primitive.ControlPoints().SetPoint(current, InputPoint(primitive, false));
        Feedback(primitive);
        return false;
      case cePaint:
        if (current > 0) Feedback(primitive);
        return false;
      default:
        return false;
    }
  }
  // Reached by Done after at least one click, or by the fourth click.
  if (param.AfterState) {
    next = param.AfterState;
    return true;
  }
  next = AddAndEnd(std::move(param.Primitive));
  return true;
}

TQZ2D_DrawEOPrimitive::TQZ2D_DrawEOPrimitive(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TQZ2D_DrawTask(program, next, std::move(param)) {
  auto* p = Checked<TQZ2D_DrawEOPrimitiveParam>(Param.get(), "TQZ2D_DrawEOPrimitiveParam: Invalid param");
  if (!p->Primitive) throw ETesrakException("TQZ2D_DrawEOPrimitiveParam: Invalid param");
  SetDescription(program.LangString(LangKey::ClickCentreThenAxis));
}

bool TQZ2D_DrawEOPrimitive::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                    std::uint32_t) {
  // The ellipse and arc tasks share FourClickArcEvent and differ only in the parameter type and
  // prompt.
  return FourClickArcEvent(P(), kind, button, next, key);
}

TQZ2D_DrawArcoPrimitive::TQZ2D_DrawArcoPrimitive(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TQZ2D_DrawTask(program, next, std::move(param)) {
  auto* p = Checked<TQZ2D_DrawArcoPrimitiveParam>(Param.get(), "TQZ2D_DrawArcoPrimitive: Invalid param");
  if (!p->Primitive) throw ETesrakException("TQZ2D_DrawArcoPrimitive: Invalid param");
  SetDescription(program.LangString(LangKey::ClickCentreThenStart));
}

bool TQZ2D_DrawArcoPrimitive::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                      std::uint32_t) {
  return FourClickArcEvent(P(), kind, button, next, key);
}

// ----------------------------------------------------------------------------------- three-point arcs

bool PointsNearlyCollinear(const TPoint2D& a, const TPoint2D& b, const TPoint2D& c) {
  // The sine of the angle at a between the two chords: scale-free, so three clicks a pixel apart at
  // any zoom and three points kilometres apart are judged alike.
  const double bx = b.X - a.X, by = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y;
  // A zero length between any pair of points means they coincide and counts as collinear; an
  // overflowing product does too, so callers give up.
  const double lb = std::hypot(bx, by), lc = std::hypot(cx, cy), lbc = std::hypot(c.X - b.X, c.Y - b.Y);
  if (!(lb > 0) || !(lc > 0) || !(lbc > 0) || !std::isfinite(lb * lc)) return true;
  constexpr double MinSine = 1e-9;
  // The cross product equals lb times lc times the sine. With a at the origin, b = (1, 0) and c =
  // (2, 1e-10): the cross product is 1e-10, the bound is 1e-9 times 2.236, so the points count as
  // collinear.
  return std::fabs(bx * cy - by * cx) <= MinSine * lb * lc;
}

bool CircleThroughPoints(const TPoint2D& a, const TPoint2D& b, const TPoint2D& c, TPoint2D& centre, double& radius) {
  // Collinear or coincident points have no finite circle, so they are refused before any division.
  if (PointsNearlyCollinear(a, b, c)) return false;
  // The circumcentre relative to a, which keeps the arithmetic exact enough far from the origin.
  const double bx = b.X - a.X, by = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y;
  const double d = 2 * (bx * cy - by * cx);
  if (d == 0 || !std::isfinite(d)) return false;
  const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  // With a = (0, 0), b = (2, 0) and c = (0, 2): d = 8, b2 = c2 = 4, ux = 1 and uy = 1, so the
  // centre is (1, 1) and the radius is the square root of 2.
  const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
  if (!std::isfinite(ux) || !std::isfinite(uy)) return false;
  centre = MakePoint2D(a.X + ux, a.Y + uy);
  // The radius is the distance from the centre to a, which is the length of the offset.
  radius = std::hypot(ux, uy);
  return true;
}

TQZ2D_DrawArco3Pt::TQZ2D_DrawArco3Pt(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TQZ2D_DrawTask(program, next, std::move(param)) {
  auto* p = Checked<TQZ2D_DrawArcoPrimitiveParam>(Param.get(), "TQZ2D_DrawArcoPrimitive: Invalid param");
  if (!p->Primitive) throw ETesrakException("TQZ2D_DrawArcoPrimitive: Invalid param");
  SetDescription(program.LangString(LangKey::ClickFirstPoint));
}

// The arc's first control point becomes the centre and its second a point one radius to the right.
// On failure, the arc and Centre keep their previous values.
bool TQZ2D_DrawArco3Pt::Recompute() {
  double radius = 0;
  TPoint2D centre;
  if (!CircleThroughPoints(Points[0], Points[1], Points[2], centre, radius)) return false;
  Centre = centre;
  TPointsSet2D& points = P().Primitive->ControlPoints();
  points.SetPoint(0, centre);
  points.SetPoint(1, MakePoint2D(centre.X + radius, centre.Y));
  return true;
}

void TQZ2D_DrawArco3Pt::SetAngles() {
  TArco2D& arc = *P().Primitive;
  // Without ArcThroughPoints, both angles are set to 0 and the clicks serve only to fix the
  // circle.
  if (!P().ArcThroughPoints) {
    arc.SetStartAngle(0);
    arc.SetEndAngle(0);
    return;
  }
  const double a1 = std::atan2(Points[0].Y - Centre.Y, Points[0].X - Centre.X);
  const double a3 = std::atan2(Points[2].Y - Centre.Y, Points[2].X - Centre.X);
  // The turn from the first through the second to the third point says which way round the arc goes;
  // the arc itself always runs counter-clockwise from its start to its end.
  const double d = (Points[1].X - Points[0].X) * (Points[2].Y - Points[0].Y) -
                   (Points[1].Y - Points[0].Y) * (Points[2].X - Points[0].X);
  // A non-negative turn puts the arc from the first point to the third. For (1, 0), (0, 1) and
  // (-1, 0), d = 2, so it runs from angle 0 to pi, counter-clockwise through (0, 1).
  if (d >= 0) {
    arc.SetStartAngle(a1);
    arc.SetEndAngle(a3);
  } else {
    arc.SetStartAngle(a3);
    arc.SetEndAngle(a1);
  }
  // The direction is set to 1 so that the order of start and end chosen above holds.
  if (arc.Direction() != 1) arc.SetDirection(1);
}

bool TQZ2D_DrawArco3Pt::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                std::uint32_t) {
  TQZ2D_DrawArcoPrimitiveParam& param = P();
  TArco2D& arc = *param.Primitive;
  // Done with fewer than two clicks cancels; from two clicks on, it adds the arc as it stands.
  if (IsUserEvent(kind, key, UserCode::Cancel) || (IsUserEvent(kind, key, UserCode::Done) && param.CurrentPoint < 2)) {
    next = CancelTask();
    return true;
  }
  if (IsUserEvent(kind, key, UserCode::Done)) {
    next = param.AfterState ? param.AfterState : AddAndEnd(std::move(param.Primitive));
    return true;
  }
  switch (kind) {
    case ceMouseDown: {
      if (button != mbLeft) return false;
      const TPoint2D p = InputPoint(arc, true);
      if (param.CurrentPoint > 0) Feedback(arc);
      Points[param.CurrentPoint] = p;
      ++param.CurrentPoint;
      if (param.CurrentPoint < 3) {
        // The third point starts on the second; Recompute then fails on the coincident pair, and
        // the arc keeps its earlier shape until the mouse moves.
        if (param.CurrentPoint == 2) Points[2] = p;
        if (Recompute()) SetAngles();
        Feedback(arc);
        return false;
      }
      // A collinear third click ends the task with a warning, if services are present, instead of
      // adding anything.
      if (!Recompute()) {
        if (Prg().Services)
          Prg().Services->MessageBox(CADPrg.LangString(LangKey::PointsCollinear),
                                     CADPrg.LangString(LangKey::WarningCaption), TMessageIcon::Warning,
                                     TMessageButtons::Ok);
        next = CancelTask();
        return true;
      }
      SetAngles();
      next = param.AfterState ? param.AfterState : AddAndEnd(std::move(param.Primitive));
      return true;
    }
    case ceMouseMove: {
      if (param.CurrentPoint == 0) return false;
      const TPoint2D p = InputPoint(arc, false);
      // Collinear positions of the third point are skipped before any erase, so the preview keeps
      // the last circle that could be built.
      if (param.CurrentPoint == 2 && PointsNearlyCollinear(Points[0], Points[1], p)) return false;
      Feedback(arc);
      Points[param.CurrentPoint] = p;
      // While the second point moves, the third is set to the origin, so the preview circle passes
      // through both clicks and the origin.
      if (param.CurrentPoint == 1) Points[2] = MakePoint2D(0, 0);
      if (Recompute()) SetAngles();
      Feedback(arc);
      return false;
    }
    case cePaint:
      if (param.CurrentPoint > 0) Feedback(arc);
      return false;
    default:
      return false;
  }
}

// ------------------------------------------------------------------------------------------- explode

TQZ2D_ExplodeContainer::TQZ2D_ExplodeContainer(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto* position = Checked<TQZ2D_PositionObjectParam>(Param.get(), "TQZ2D_ExplodeContainer: Invalid param");
  // The parameter must hold a container; any other object throws.
  auto* container = dynamic_cast<TContainer2D*>(position->Object.get());
  if (!container) throw ETesrakException("TQZ2D_ExplodeContainer: Invalid param");
  auto& prg = static_cast<TQZPrg2D&>(program);
  TQZCmp2D* doc = prg.Viewport2D()->CADCmp2D();
  std::vector<std::int32_t> ids;
  const TMatrix2D m = container->GetModelMatrix();
  // DrawOnAdd is saved so it can be restored on both the normal path and the error path.
  const bool drawOnAdd = doc ? doc->DrawOnAdd : false;
  try {
    if (doc) {
      doc->DrawOnAdd = true;
      // Every member is taken out of the container and becomes an entity of its own with a fresh ID,
      // carrying the placement as its pending transform.
      auto it = container->Objects.GetExclusiveIterator();
      for (TGraphicObject* member = it.First(); member;) {
        // Whether this member is the last one is taken before removal, and the loop ends on that
        // flag rather than asking the iterator after the last removal.
        const bool last = member == container->Objects.LastObject();
        // RemoveCurrent hands the member to the unique_ptr; members are treated as TObject2D.
        std::unique_ptr<TObject2D> object(static_cast<TObject2D*>(it.RemoveCurrent()));
        // Each member carries the container's model matrix as a pending transform, so it keeps its
        // place on screen.
        object->SetPendingTransform(m);
        // The ID of -1 lets the document choose; the ID recorded is the one the added object
        // reports.
        ids.push_back(doc->AddObject(-1, std::move(object))->ID);
        if (last) break;
        member = it.CurrentObject();
      }
    }
  } catch (...) {
    if (doc) doc->DrawOnAdd = drawOnAdd;
    throw;  // the container goes with the parameter
  }
  if (doc) doc->DrawOnAdd = drawOnAdd;
  // The emptied container is deleted here; without a document it is deleted too and nothing is
  // added.
  position->Object.reset();
  // All new members go into one undo step, and only when at least one was added.
  if (!ids.empty() && prg.Undo) prg.Undo->Record(UndoKind::Create, ids);
}

}  // namespace vorlan
