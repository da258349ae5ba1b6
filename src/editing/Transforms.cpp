/*
 * Implements the move, rotate, scale and mirror commands. A command row starts a selection
 * operation linked to the shared TTransformSettings. The selected-objects state of its kind turns
 * that selection into a TSCTransformObjectsParam, and TSCTransformaOggetti then collects a base
 * point and a second point from clicks or typed panel values. Each point goes through
 * UpdateTransform and TransformStep to the param's CurrentMatrix, which is shown by XOR-drawing
 * each object through it. Applying plans the edit with PlanTransform, and ApplyTransformPlan then
 * records undo and changes the drawing. Every path that does not apply resets the objects' pending
 * transforms with CancelTransform.
 */
#include "editing/Transforms.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editing/EditPrimitive.h"
#include "editing/InfoEdit.h"
#include "editing/MeasureDistance.h"
#include "editing/UndoRedo.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "platform/UserServices.h"

namespace vorlan {

namespace {

// Screen distances of the scale: the cursor this many pixels from the base point along the diagonal,
// or 50 pixels away in any direction, is factor 1.
constexpr double DiagonalPixels = 35.355339059327376;
// Divisor of the uniform case: a cursor 100 pixels from the base in any direction gives factor 2.
constexpr double UnitPixels = 50;
// Pick aperture handed to the picking selection; window selection passes 0 instead.
constexpr std::uint16_t PickAperture = 5;

// Conjugates m by the base point: points shift so the base sits at the origin, take m, then shift
// back, so the base point itself never moves. ComposeMatrix2D applies its first argument first, as
// row vectors require.
TMatrix2D About(const TPoint2D& base, const TMatrix2D& m) {
  return ComposeMatrix2D(ComposeMatrix2D(TranslationMatrix2D(-base.X, -base.Y), m),
                         TranslationMatrix2D(base.X, base.Y));
}

bool FinitePoint(const TPoint2D& p) {
  return std::isfinite(p.X) && std::isfinite(p.Y);
}

// All four edges must be finite; a box that overflowed to infinity or NaN makes the plan refuse to
// apply.
bool FiniteBox(const TRect2D& r) {
  return std::isfinite(r.Left()) && std::isfinite(r.Right()) && std::isfinite(r.Bottom()) && std::isfinite(r.Top());
}

// The largest absolute linear coefficient, used to make the tolerances below relative to the
// matrix's size; a zero matrix gets tolerance 0.
double LinearScale(const TMatrix2D& f) {
  return std::max({std::fabs(f.M[0][0]), std::fabs(f.M[0][1]), std::fabs(f.M[1][0]), std::fabs(f.M[1][1])});
}

// The matrix keeps the axes' directions (no rotation or shear): an axis-aligned box stays one.
bool KeepsAxes(const TMatrix2D& f) {
  // Only the off-diagonal terms are tested: scale(2,3) passes, while a 90° rotation (off-diagonals
  // ±1) fails.
  const double tol = 1e-12 * LinearScale(f);
  return std::fabs(f.M[0][1]) <= tol && std::fabs(f.M[1][0]) <= tol;
}

// The matrix keeps circles circles: a rotation and a uniform scale, possibly mirrored.
bool KeepsCircles(const TMatrix2D& f) {
  // A rotation by θ with uniform factor s has a = d = s·cosθ and b = −c = s·sinθ; a mirror flips
  // one sign, giving a = −d and b = c. Scale(2,3) fails both tests, since |2−3| and |2+3| exceed
  // the tolerance.
  const double tol = 1e-9 * LinearScale(f);
  const double a = f.M[0][0], b = f.M[0][1], c = f.M[1][0], d = f.M[1][1];
  return (std::fabs(a - d) <= tol && std::fabs(b + c) <= tol) || (std::fabs(a + d) <= tol && std::fabs(b - c) <= tol);
}

std::vector<TPoint2D> Mapped(const TPoint2D* points, std::size_t count, const TMatrix2D& f) {
  std::vector<TPoint2D> out;
  out.reserve(count);
  // Each point goes through f and is normalized, so the copies get points in the same form the
  // rest of this file compares.
  for (std::size_t i = 0; i < count; ++i) out.push_back(NormalizePoint2D(ApplyMatrix2D(points[i], f)));
  return out;
}

// A copy that keeps the source's own points and carries the whole transform as its model matrix.
template <typename T>
std::unique_ptr<TObject2D> Carried(const TObject2D& source, const TMatrix2D& f) {
  // -1 is the no-ID value all copies here get.
  auto copy = std::make_unique<T>();
  copy->ID = -1;
  copy->Assign(source);
  // f already includes the source's own model matrix, so the copy carries the whole composed
  // transform. It is set after Assign, so f is what the copy ends up with.
  copy->SetModelMatrix(f);
  copy->UpdateAndNotify();
  return copy;
}

// Circles and arcs have no non-uniform scale of their own; frames lose their axes when turned.
bool CopiesAsPolyline(const TObject2D& object, TTransformKind kind, bool uniform) {
  // A non-uniform scale turns circles and arcs into polylines, and a rotation or mirror turns
  // frames into polylines; a move or a uniform scale never does.
  if (kind == TTransformKind::Scale && !uniform) return object.Is<TCerchio2D>() || object.Is<TArco2D>();
  if (kind == TTransformKind::Rotate || kind == TTransformKind::Mirror) return object.Is<TFrame2D>();
  return false;
}

void Tell(TQZPrg2D& program, LangKey key, TMessageIcon icon) {
  // Without user services the message is dropped.
  if (program.Services)
    program.Services->MessageBox(program.LangString(key), program.LangString(LangKey::WarningCaption), icon,
                                 TMessageButtons::Ok);
}

// The selection box through the matrix, with the rubber pen.
void DrawBox(TQZViewport2D& view, const TRect2D& box, const TMatrix2D& m) {
  // With no surface nothing is drawn.
  if (!view.Surface()) return;
  TCanvas& canvas = view.Surface()->ScreenCanvas();
  canvas.SetPen(view.RubberPen());
  canvas.SetPattern({});
  // Box corners go through m first, then through the view matrix to screen pixels.
  const TMatrix2D toScreen = ComposeMatrix2D(m, view.ViewMatrix());
  const TRect2D clip = ScreenToRect2D(view.ClientRect());
  const TPoint2D corners[4] = {MakePoint2D(box.Left(), box.Bottom()), MakePoint2D(box.Right(), box.Bottom()),
                               MakePoint2D(box.Right(), box.Top()), MakePoint2D(box.Left(), box.Top())};
  // (i + 1) % 4 joins the last corner back to the first, giving four edges each clipped to the
  // client area.
  for (int i = 0; i < 4; ++i) DrawClippedSegment(canvas, corners[i], corners[(i + 1) % 4], toScreen, clip);
  view.Surface()->ScreenChanged();
}

void DrawRubberSegment(TQZViewport2D& view, const TPoint2D& a, const TPoint2D& b) {
  if (!view.Surface()) return;
  TCanvas& canvas = view.Surface()->ScreenCanvas();
  canvas.SetPen(view.RubberPen());
  canvas.SetPattern({});
  DrawClippedSegment(canvas, a, b, view.ViewMatrix(), ScreenToRect2D(view.ClientRect()));
  view.Surface()->ScreenChanged();
}

TQZPrg2D& Program(TCADPrg& program) {
  // Downcast with no runtime check: the program passed in must be a TQZPrg2D.
  return static_cast<TQZPrg2D&>(program);
}

// What the four selected-objects states share: the selection becomes the transform parameter.
void SelectionToTransform(TCADState& state, const TCADStateClass*& next, TTransformKind kind, const char* error) {
  auto* select = dynamic_cast<TQZD2D_SelectObjectsParam*>(state.Param.get());
  // Throws with the caller's message when the state was not given a selection parameter.
  if (!select) throw ETesrakException(error);
  std::vector<TObject2D*> objects;
  {
    auto it = select->SelectedObjects.GetIterator();
    // Only items that are TObject2D are kept; any other selected items are dropped.
    for (TGraphicObject* item : it)
      if (auto* object = dynamic_cast<TObject2D*>(item)) objects.push_back(object);
  }
  // An empty selection ends the command and returns to the default state.
  if (objects.empty()) {
    state.FreeParam();
    next = state.CADPrg.DefaultState;
    return;
  }
  // The settings are null when the selection's link was never set; the transform param then falls
  // back to its own settings.
  auto* settings = select->Link.Get<TTransformSettings>();
  TCADPrgParamPtr transform;
  switch (kind) {
    case TTransformKind::Move:
      // A null after-state makes Finish end in the program's default state.
      transform = std::make_unique<TSCTraslaObjectsParam>(nullptr, objects, settings);
      break;
    case TTransformKind::Rotate:
      transform = std::make_unique<TSCRuotaObjectsParam>(nullptr, objects, settings);
      break;
    case TTransformKind::Scale:
      transform = std::make_unique<TSCScalaObjectsParam>(nullptr, objects, settings);
      break;
    case TTransformKind::Mirror:
      transform = std::make_unique<TSCSpecchiaObjectsParam>(nullptr, objects, settings);
      break;
  }
  // The object pointers were copied out first, because this assignment destroys the selection
  // parameter that held them.
  state.Param = std::move(transform);  // the selection's parameter goes
  // The base and second points snap to objects.
  Program(state.CADPrg).ObjectSnapOn = true;
  // The state sets next in its constructor, so control passes on without waiting for an event.
  next = &TSCTransformaOggetti::StaticClass();
}

}  // namespace

// ------------------------------------------------------------------------------------------ geometry

TTransformStep TransformStep(TTransformKind kind, const TPoint2D& base, const TPoint2D& point,
                             const TMatrix2D& worldToScreen, bool uniform) {
  TTransformStep step;
  // Both points are normalized before any difference is taken.
  const TPoint2D b = NormalizePoint2D(base);
  const TPoint2D p = NormalizePoint2D(point);
  switch (kind) {
    case TTransformKind::Move:
      // Displacements are held as the panel holds them, in single precision.
      step.Dx = static_cast<float>(p.X - b.X);
      step.Dy = static_cast<float>(p.Y - b.Y);
      // The matrix is built from the float-rounded displacement, so the applied move and the
      // panel's numbers agree.
      step.Matrix = TranslationMatrix2D(step.Dx, step.Dy);
      break;
    case TTransformKind::Rotate:
      // This is the angle of the base-to-point ray from +x: a point straight above the base gives
      // π/2, and a point on the base gives atan2(0,0) = 0.
      step.Angle = std::atan2(p.Y - b.Y, p.X - b.X);
      step.Matrix = About(b, RotationMatrix2D(step.Angle));
      break;
    case TTransformKind::Scale: {
      // The scale is measured in screen pixels, so the same cursor offset gives different factors
      // at different zooms.
      const TPoint2D sb = NormalizePoint2D(ApplyMatrix2D(b, worldToScreen));
      const TPoint2D sp = NormalizePoint2D(ApplyMatrix2D(p, worldToScreen));
      if (uniform) {
        step.Sx = step.Sy = std::hypot(sp.X - sb.X, sp.Y - sb.Y) / UnitPixels;
      } else {
        // For example, a cursor 70.71 px across and 35.36 px up gives Sx = 2 and Sy = 1. fabs
        // drops the direction, and a cursor level with the base gives Sy = 0, which Apply refuses.
        step.Sx = std::fabs(sp.X - sb.X) / DiagonalPixels;
        step.Sy = std::fabs(sp.Y - sb.Y) / DiagonalPixels;
      }
      step.Matrix = About(b, ScalingMatrix2D(step.Sx, step.Sy));
      break;
    }
    case TTransformKind::Mirror: {
      // The reflection across the line through the two points.
      step.Angle = std::atan2(p.Y - b.Y, p.X - b.X);
      // Rotates the line onto the x-axis, mirrors with the same index 0 that the XAxis setting
      // maps to, then rotates back.
      const TMatrix2D across = ComposeMatrix2D(ComposeMatrix2D(RotationMatrix2D(-step.Angle), MirrorMatrix2D(0)),
                                               RotationMatrix2D(step.Angle));
      step.Matrix = About(b, across);
      break;
    }
  }
  return step;
}

std::unique_ptr<TObject2D> TransformedCopy(TObject2D& object, const TMatrix2D& m, bool asPolyline) {
  auto* primitive = dynamic_cast<TPrimitive2D*>(&object);
  // Objects that are not primitives give no copy, and the plan counts them as skipped.
  if (!primitive) return nullptr;
  // The object's own model matrix comes first, then m.
  const TMatrix2D f = ComposeMatrix2D(object.GetModelMatrix(), m);
  const TPointsSet2D& own = primitive->ControlPoints();
  const std::vector<TPoint2D> p = Mapped(own.Data(), own.Count(), f);

  // The polyline request is checked before any class test, so it overrides the class-specific
  // copies below.
  if (auto* curve = dynamic_cast<TCurve2D*>(&object); curve && asPolyline) {
    // Held while the profile points are read.
    TProfileUse use(*curve);
    const TPointsSet2D& profile = curve->ProfilePoints();
    return std::make_unique<TPolyline2D>(-1, Mapped(profile.Data(), curve->ProfilePointsCount(), f));
  }
  // Each branch gives no copy when too few control points were mapped.
  if (object.Is<TPunto2D>()) return p.empty() ? nullptr : std::make_unique<TPunto2D>(-1, p[0]);
  if (object.Is<TLine2D>()) return p.size() < 2 ? nullptr : std::make_unique<TLine2D>(-1, p[0], p[1]);
  if (object.Is<TPolyline2D>()) {
    std::vector<TPoint2D> vertices = p;
    // A polygon is closed without repeating its first vertex; the polyline that copies it repeats it,
    // or the copy would lose the closing edge.
    if (object.Is<TPolygon2D>() && vertices.size() >= 2 &&
        (vertices.front().X != vertices.back().X || vertices.front().Y != vertices.back().Y))
      vertices.push_back(vertices.front());
    return std::make_unique<TPolyline2D>(-1, vertices);
  }
  if (object.Is<TBSpline2D>()) return std::make_unique<TBSpline2D>(-1, p);
  // Arcs are carried before the two-point check, so they are copied whatever their point count.
  if (object.Is<TArco2D>()) return Carried<TArco2D>(object, f);
  if (p.size() < 2) return nullptr;
  if (object.Is<TFrame2D>())
    return KeepsAxes(f) ? std::make_unique<TFrame2D>(-1, p[0], p[1]) : Carried<TFrame2D>(object, f);
  if (object.Is<TCerchio2D>())
    return KeepsCircles(f) ? std::make_unique<TCerchio2D>(-1, p[0], p[1]) : Carried<TCerchio2D>(object, f);
  if (object.Is<TEllipse2D>())
    return KeepsAxes(f) ? std::make_unique<TEllipse2D>(-1, p[0], p[1]) : Carried<TEllipse2D>(object, f);
  if (auto* open = dynamic_cast<TEllipseOpen2D*>(&object)) {
    // Its angles hold while both axes keep their direction; a turn or a mirror carries the transform.
    if (!KeepsAxes(f) || f.M[0][0] <= 0 || f.M[1][1] <= 0) return Carried<TEllipseOpen2D>(object, f);
    auto copy = std::make_unique<TEllipseOpen2D>(-1, p[0], p[1], open->StartAngle(), open->EndAngle());
    copy->SetDirection(open->Direction());
    return copy;
  }
  return nullptr;
}

TTransformPlan PlanTransform(const std::vector<TObject2D*>& objects, const TMatrix2D& m, TTransformKind kind,
                             const TTransformSettings& settings, std::uint8_t newLayer) {
  TTransformPlan plan;
  TEditResult& result = plan.Result;
  // A non-finite copy only clears Finite and is still added; ApplyTransformPlan refuses the whole
  // plan then.
  auto keep = [&](std::unique_ptr<TObject2D> copy, std::uint8_t layer) {
    if (!FiniteBox(copy->Box())) plan.Finite = false;
    result.Added.push_back({std::move(copy), layer});
  };
  if (settings.CopyMode) {
    result.Kind = UndoKind::TransformCopy;
    // Powers of a reflection give the reflection and the original by turns: a mirror copies once.
    const int n = kind == TTransformKind::Mirror ? 1 : std::max(1, settings.Copies);
    for (TObject2D* object : objects) {
      const bool asPolyline = CopiesAsPolyline(*object, kind, settings.ScaleUniform);
      TMatrix2D power = m;
      for (int k = 1; k <= n; ++k) {
        std::unique_ptr<TObject2D> copy = TransformedCopy(*object, power, asPolyline);
        // A class without a copy stops at its first power and counts as skipped once.
        if (!copy) {
          ++plan.Skipped;
          break;
        }
        keep(std::move(copy), newLayer);
        // Advances to the next power for the next copy.
        power = ComposeMatrix2D(power, m);
      }
    }
  } else if (kind == TTransformKind::Scale && !settings.ScaleUniform) {
    // Each object gives way to its transformed copy, in the object's own layer.
    result.Kind = UndoKind::TransformReplace;
    for (TObject2D* object : objects) {
      std::unique_ptr<TObject2D> copy = TransformedCopy(*object, m, CopiesAsPolyline(*object, kind, false));
      if (!copy) {
        ++plan.Skipped;
        continue;
      }
      // An ID is removed only when its copy exists, so a skipped object stays in the drawing
      // unchanged.
      result.Removed.push_back(object->ID);
      keep(std::move(copy), object->Layer);
    }
  } else {
    result.Kind = UndoKind::TransformMove;
    plan.Moved = objects;
    for (TObject2D* object : objects)
      if (!FiniteBox(BoundingBoxOfTransformed2D(object->Box(), m))) plan.Finite = false;
  }
  return plan;
}

bool ApplyTransformPlan(TQZCmp2D& drawing, TUndoRedo* undo, TTransformPlan plan, const TMatrix2D& m) {
  // A non-finite plan leaves the drawing untouched.
  if (!plan.Finite) return false;
  if (plan.Result.Kind != UndoKind::TransformMove) {
    if (plan.Result.Added.empty()) return false;
    ApplyEditResult(drawing, undo, std::move(plan.Result));
    return true;
  }
  if (plan.Moved.empty()) return false;
  std::vector<std::int32_t> ids;
  ids.reserve(plan.Moved.size());
  for (const TObject2D* object : plan.Moved) ids.push_back(object->ID);
  // IDs are recorded before the objects change, and with no undo nothing is recorded.
  if (undo) undo->Record(UndoKind::TransformMove, ids);
  for (TObject2D* object : plan.Moved) {
    // The objects take m in place and so keep their IDs.
    object->SetPendingTransform(m);
    object->ApplyTransform();
  }
  drawing.RepaintViewports();
  return true;
}

// --------------------------------------------------------------------------------------------- param

TSCTransformObjectsParam::TSCTransformObjectsParam(const TCADStateClass* afterState,
                                                   const std::vector<TObject2D*>& list, TTransformKind kind,
                                                   TTransformSettings* settings)
    : TCAD2DCommonParam(afterState),
      SelectionBox(MakeRect2D(0, 0, 0, 0)),
      TransformKind(kind),
      SettingsRef(settings ? settings : &OwnSettings) {
  // The message keeps the TCAD2D name although the class is TSC.
  if (list.empty()) throw ETesrakException("TCAD2DTransformObjectsParam: Invalid list");
  for (TObject2D* object : list) {
    ObjectList.push_back(object);
    // ApplyTransform is called before Box is read, so each box is taken after that call.
    object->ApplyTransform();
    // The first box replaces the zero rectangle, since a union with it would always stretch the
    // selection box to the origin.
    SelectionBox = ObjectList.size() == 1 ? object->Box() : RectUnion2D(SelectionBox, object->Box());
  }
}

TTransformStep TSCTransformObjectsParam::ComputeMatrix(const TPoint2D& base, const TPoint2D& point,
                                                       const TMatrix2D& worldToScreen) {
  return TransformStep(TransformKind, base, point, worldToScreen, Settings().ScaleUniform);
}

void TSCTransformObjectsParam::UpdateTransform(const TPoint2D& p, bool ortho, const TMatrix2D& worldToScreen,
                                               bool fromCursor) {
  TPoint2D q = p;
  // OrthoConstrain2D adjusts q in place, relative to the base point.
  if (ortho) OrthoConstrain2D(BasePt, q);
  const TTransformStep step = ComputeMatrix(BasePt, q, worldToScreen);
  CurrentMatrix = step.Matrix;
  TTransformSettings& settings = Settings();
  switch (TransformKind) {
    case TTransformKind::Move:
      // The displacement is reported on every update, while the angle and the factors are reported
      // only when they come from the cursor.
      if (settings.OnShowMove) settings.OnShowMove(step.Dx, step.Dy);
      break;
    case TTransformKind::Rotate:
      if (fromCursor && settings.OnShowAngle) settings.OnShowAngle(RadToDeg(step.Angle));
      break;
    case TTransformKind::Scale:
      // Kept so Apply can refuse a zero factor.
      ScaleX = step.Sx;
      ScaleY = step.Sy;
      if (fromCursor && settings.OnShowScale) settings.OnShowScale(step.Sx, step.Sy);
      break;
    case TTransformKind::Mirror:
      break;
  }
}

void TSCTransformObjectsParam::DrawFeedback(TQZViewport2D& view) {
  // Each object is drawn where the matrix puts it and is given back its place at once, so the drawing
  // itself never changes while the transform is only shown.
  for (TObject2D* object : ObjectList) {
    object->SetPendingTransform(CurrentMatrix);
    view.DrawObjectXor(*object, false);
    object->SetPendingTransform(IdentityMatrix2D);
  }
  // The line is drawn with the rubber pen too, so the second call removes it along with the
  // objects.
  DrawRubberSegment(view, CurrentPt, BasePt);
}

void TSCTransformObjectsParam::CancelTransform() {
  // Returns every object to identity; used on each path that ends without applying.
  for (TObject2D* object : ObjectList) object->SetPendingTransform(IdentityMatrix2D);
}

// ------------------------------------------------------------------------------------------- states

TSCTraslaSelectedObjects::TSCTraslaSelectedObjects(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  SelectionToTransform(*this, next, TTransformKind::Move, "TCAD2DMoveSelectedObjects: Invalid param");
}

TSCRuotaSelectedObjects::TSCRuotaSelectedObjects(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  SelectionToTransform(*this, next, TTransformKind::Rotate, "TCAD2DRotateSelectedObjects: Invalid param");
}

TSCScalaSelectedObjects::TSCScalaSelectedObjects(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  SelectionToTransform(*this, next, TTransformKind::Scale, "TCAD2DRotateSelectedObjects: Invalid param");
}

TSCSpecchiaSelectedObjects::TSCSpecchiaSelectedObjects(TCADPrg& program, const TCADStateClass*& next,
                                                       TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  SelectionToTransform(*this, next, TTransformKind::Mirror, "TCAD2DMirrorSelectedObjects: Invalid param");
}

TSCTransformaOggetti::TSCTransformaOggetti(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  TSCTransformObjectsParam& p = TransformParam();
  // The selection box is drawn through CurrentMatrix, which is still identity here.
  SetDescription(program.LangString(LangKey::ClickBasePoint));
  // The selection's outline stays on the screen until the next refresh.
  if (TQZViewport2D* view = Program(program).Viewport2D()) DrawBox(*view, p.SelectionBox, p.CurrentMatrix);
}

TSCTransformObjectsParam& TSCTransformaOggetti::TransformParam() {
  auto* p = dynamic_cast<TSCTransformObjectsParam*>(Param.get());
  // Throws when Param is not a transform param, for example after FreeParam.
  if (!p) throw ETesrakException("TCAD2DTransformObjects: Invalid param");
  return *p;
}

void TSCTransformaOggetti::ShowFeedback() {
  // Drawing twice erases the XOR feedback, so FeedbackDrawn tracks its parity. Show draws only
  // when nothing is drawn and Hide only when something is, so a ghost never stays and a hide never
  // draws fresh feedback.
  if (FeedbackDrawn) return;
  TransformParam().DrawFeedback(*Program(CADPrg).Viewport2D());
  FeedbackDrawn = true;
}

void TSCTransformaOggetti::HideFeedback() {
  if (!FeedbackDrawn) return;
  TransformParam().DrawFeedback(*Program(CADPrg).Viewport2D());
  FeedbackDrawn = false;
}

bool TSCTransformaOggetti::Apply() {
  TQZPrg2D& prg = Program(CADPrg);
  TSCTransformObjectsParam& p = TransformParam();
  TTransformSettings& settings = p.Settings();
  // A zero factor comes, for example, from a non-uniform scale with the cursor level with the
  // base.
  if (p.TransformKind == TTransformKind::Scale && (p.ScaleX == 0 || p.ScaleY == 0)) {
    Tell(prg, LangKey::ScaleByZero, TMessageIcon::Warning);
    return false;
  }
  TQZCmp2D* drawing = prg.Viewport2D()->CADCmp2D();
  // Moving by nothing changes nothing: no step is recorded for it.
  if (!drawing || (!settings.CopyMode && SameMatrix2D(p.CurrentMatrix, IdentityMatrix2D))) {
    // Copy mode still applies an identity matrix, giving copies that lie on the originals.
    p.CancelTransform();
    return true;
  }
  TTransformPlan plan = PlanTransform(p.ObjectList, p.CurrentMatrix, p.TransformKind, settings, drawing->CurrentLayer);
  if (!plan.Finite) {
    Tell(prg, LangKey::InvalidNumber, TMessageIcon::Warning);
    return false;
  }
  const int skipped = plan.Skipped;
  // The list refers to entities a replacement deletes: it lets go of them first.
  p.ObjectList.clear();
  // Events stay locked while the drawing changes. The earlier value, not false, is restored on
  // both the normal and the exception path.
  const bool locked = prg.EventsLocked;
  prg.EventsLocked = true;
  try {
    ApplyTransformPlan(*drawing, dynamic_cast<TUndoRedo*>(prg.Undo), std::move(plan), p.CurrentMatrix);
  } catch (...) {
    prg.EventsLocked = locked;
    throw;
  }
  prg.EventsLocked = locked;
  // The skipped-objects message comes only after events are unlocked again.
  if (skipped > 0) Tell(prg, LangKey::NotCopiedOrScaled, TMessageIcon::Information);
  return true;
}

const TCADStateClass* TSCTransformaOggetti::Finish() {
  // A param with an after-state hands control there and keeps the param; otherwise the param is
  // freed and the command ends.
  if (Param && Param->AfterState) return Param->AfterState;
  FreeParam();
  return CADPrg.DefaultState;
}

bool TSCTransformaOggetti::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                   std::uint32_t) {
  TQZPrg2D& prg = Program(CADPrg);
  TQZViewport2D& view = *prg.Viewport2D();
  TSCTransformObjectsParam& p = TransformParam();
  TTransformSettings& settings = p.Settings();
  switch (kind) {
    case ceMouseMove: {
      if (p.TransformKind == TTransformKind::Mirror && settings.MirrorAxis != TMirrorAxis::TwoPoints) {
        // A fixed axis needs no points: the first move over the view applies it.
        HideFeedback();
        // XAxis gives 0, YAxis 1 and Origin 2. The mirror is taken about the origin, not about a
        // base point.
        p.CurrentMatrix = MirrorMatrix2D(static_cast<int>(settings.MirrorAxis) - 1);
        // A refused mirror still resets the objects, and the command ends either way.
        if (!Apply()) p.CancelTransform();
        next = Finish();
        return true;
      }
      // Before the base point is set, moves are left to other handlers.
      if (p.NPoints == 0) return false;
      HideFeedback();
      p.CurrentPt = prg.GetSnappedPoint();
      p.UpdateTransform(p.CurrentPt, prg.UseOrto, view.ViewMatrix());
      ShowFeedback();
      return false;
    }
    case ceMouseDown: {
      if (button != mbLeft) return false;
      const TPoint2D point = prg.GetSnappedPoint();
      if (p.NPoints == 0) {
        HideFeedback();
        // Base and current point start equal, so the rubber line has zero length until the mouse
        // moves.
        p.BasePt = p.CurrentPt = point;
        SetDescription(CADPrg.LangString(LangKey::ClickDestinationPoint));
        p.NPoints = 1;
        FeedbackWanted = true;
        ShowFeedback();
        return false;
      }
      HideFeedback();
      // The click point is used as it stands, not the last mouse-move point, so a click with no
      // move before it still counts.
      p.UpdateTransform(point, prg.UseOrto, view.ViewMatrix());
      // A refused apply redraws the feedback and keeps the state, so the user can pick another
      // point.
      if (!Apply()) {
        ShowFeedback();
        return false;
      }
      next = Finish();
      return true;
    }
    case cePaint:
      // The view was just refreshed: what was drawn is gone and is drawn anew.
      FeedbackDrawn = false;
      // Before the base point is set there is nothing to redraw.
      if (FeedbackWanted) ShowFeedback();
      return false;
    case ceUserDefined:
      break;
    default:
      return false;
  }
  switch (UserCodeOf(key)) {
    case UserCode::Done:
      HideFeedback();
      if (!Apply()) {
        if (FeedbackWanted) ShowFeedback();
        return false;
      }
      next = Finish();
      return true;
    case UserCode::Cancel:
      HideFeedback();
      // The order matters: objects are reset before the param is freed, while ObjectList is still
      // reachable.
      p.CancelTransform();
      FreeParam();
      next = CADPrg.DefaultState;
      return true;
    default:
      break;
  }
  // A value typed into the panel: the second point it gives. Typed values are taken as they stand,
  // whatever the orthogonal mode; the feedback line keeps its end.
  TPoint2D point;
  if (UserCodeOf(key) == UserCode::TypedMove && p.TransformKind == TTransformKind::Move) {
    // The displacement is rounded to single precision, as the panel holds it.
    point = MakePoint2D(p.BasePt.X + static_cast<float>(settings.Dx), p.BasePt.Y + static_cast<float>(settings.Dy));
  } else if (UserCodeOf(key) == UserCode::TypedRotation && p.TransformKind == TTransformKind::Rotate) {
    const double a = static_cast<float>(DegToRad(settings.Angle));
    // The point is put 10 units along the typed angle; any distance gives the same atan2. For
    // example, 90° puts it at (base.X, base.Y + 10).
    point = MakePoint2D(p.BasePt.X + 10 * std::cos(a), p.BasePt.Y + 10 * std::sin(a));
  } else if (UserCodeOf(key) == UserCode::TypedScale && p.TransformKind == TTransformKind::Scale) {
    const double fx = static_cast<float>(settings.ScaleX);
    const double fy = settings.ScaleUniform ? fx : static_cast<float>(settings.ScaleY);
    const TPoint2D s = view.WorldToScreen(p.BasePt);
    // The point is put 35.355·f pixels from the base on each screen axis, so TransformStep divides
    // back to the factors. Non-uniform gives |35.355·f| / 35.355 = f, and uniform gives
    // hypot(35.355·f, 35.355·f) / 50 = f.
    point = NormalizePoint2D(view.ScreenToWorld(MakePoint2D(s.X + DiagonalPixels * fx, s.Y + DiagonalPixels * fy)));
  } else {
    return false;
  }
  // A typed value that gives no finite point is ignored.
  if (!FinitePoint(point)) return false;
  HideFeedback();
  // fromCursor is false, so the panel's typed angle and factors are not overwritten.
  p.UpdateTransform(point, false, view.ViewMatrix(), false);
  FeedbackWanted = true;
  // A typed scale is taken as typed, not as the screen gives it back.
  if (p.TransformKind == TTransformKind::Scale) {
    p.ScaleX = static_cast<float>(settings.ScaleX);
    p.ScaleY = settings.ScaleUniform ? p.ScaleX : static_cast<float>(settings.ScaleY);
  }
  ShowFeedback();
  return false;
}

void TSCTransformaOggetti::OnStop() {
  // Whatever stops the command, the drawing stays as it was.
  if (auto* p = dynamic_cast<TSCTransformObjectsParam*>(Param.get())) p->CancelTransform();
  TCADState::OnStop();
}

// ----------------------------------------------------------------------------------------- commands

void StartTransformCommand(TQZPrg2D& program, TInfoEdit& panel, TTransformSettings* settings, TTransformKind kind) {
  // The info panel's live display is turned off and the panel hidden before the transform panel is
  // shown.
  panel.SetLiveInfo(false);
  panel.SetPanelVisible(false);
  if (settings && settings->OnShowPanel) settings->OnShowPanel(kind);
  if (kind != TTransformKind::Move) program.RefreshOnSelectionDone = false;
  const TCADStateClass* after = nullptr;
  switch (kind) {
    case TTransformKind::Move:
      after = &TSCTraslaSelectedObjects::StaticClass();
      break;
    case TTransformKind::Rotate:
      after = &TSCRuotaSelectedObjects::StaticClass();
      break;
    case TTransformKind::Scale:
      after = &TSCScalaSelectedObjects::StaticClass();
      break;
    case TTransformKind::Mirror:
      after = &TSCSpecchiaSelectedObjects::StaticClass();
      break;
  }
  const bool window = settings && settings->WindowSelect;
  std::unique_ptr<TQZD2D_SelectObjectsParam> param;
  if (window) {
    // A window selection uses aperture 0.
    param = std::make_unique<TCAD2DSelectObjectsInAreaParam>(0, after);
  } else {
    param = std::make_unique<TQZD2D_SelectObjectsParam>(PickAperture, after);
    // A picked object is drawn once more with the rubber pen, which shows it inverted; picking it
    // again restores it.
    param->OnSelected = [&program](TQZD2D_SelectObjectsParam&, TObject2D* object, bool, int) {
      // The lambda holds program by reference, so the program must outlive the selection
      // parameter.
      if (object) program.Viewport2D()->DrawObjectXor(*object, false);
    };
  }
  // SelectionToTransform reads these settings back through Link.Get; a null pointer leads to the
  // param's own settings.
  param->Link.Set(settings);
  param->TakesSelection = true;
  program.StartOperation(window ? TQZ2D_SelectObjectsInArea::StaticClass() : TCAD2DSelectObjects::StaticClass(),
                         std::move(param));
}

namespace {

TCommandRow Row(CommandId id, const char* name, const char* icon, const char* group, const char* groupText,
                std::function<void(TCommandContext&)> start) {
  // Every row here is an Edit command on the tbrEdit toolbar.
  return MakeCommandRow(id, name, icon, TCommandKind::Edit, "tbrEdit", group, groupText, std::move(start));
}

TCommandRow TransformRow(CommandId id, const char* name, const char* icon, TTransformKind kind) {
  return Row(id, name, icon, "sbtXform", "Transform",
             [kind](TCommandContext& c) { StartTransformCommand(c.Program, c.Panel, c.Transforms, kind); });
}

}  // namespace

std::vector<TCommandRow> TransformCommandRows() {
  std::vector<TCommandRow> rows;
  rows.push_back(TransformRow(CommandId::Translate, "mnuTranslate", "move", TTransformKind::Move));
  rows.push_back(TransformRow(CommandId::Rotate, "mnuRotate", "rotate", TTransformKind::Rotate));
  rows.push_back(TransformRow(CommandId::Mirror, "mnuMirror", "mirror", TTransformKind::Mirror));
  rows.push_back(TransformRow(CommandId::Scale, "mnuScale", "scale", TTransformKind::Scale));
  rows.push_back(Row(CommandId::MoveNode, "mnuMoveNode", "move-nodes", "sbtModify", "Modify",
                     [](TCommandContext& c) { StartEditPrimitiveCommand(c.Program, c.Panel); }));
  TCommandRow distance = Row(CommandId::Distance, "mnuDistance", "distance", "sbtAnalyze", "Analyse",
                             [](TCommandContext& c) { StartDistanceCommand(c.Program); });
  // The distance command's row sets the panel mode that it uses.
  distance.Mode = PanelMode::Distance;
  rows.push_back(std::move(distance));
  return rows;
}

}  // namespace vorlan
