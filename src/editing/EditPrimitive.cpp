/*
 * Lets the user pick one primitive and move or insert its control points. The selection hands its
 * first object to TCAD2DEditSelectedPrimitive, which wraps it in a linked parameter and moves on
 * to TQZ2D_EditPrimitive. That state swaps in a TCAD2DEditPrimitiveParam holding a working copy,
 * the held point index and the cursor. Mouse events change only the copy, drawn and undrawn in
 * pairs, with CopyDrawn and ApertureDrawn recording what is on screen. Done sends the copy to
 * ApplyEditResult as a NodeEdit change; Cancel frees it.
 */
#include "editing/EditPrimitive.h"

#include <string>
#include <vector>

#include "editing/EditResult.h"
#include "editing/InfoEdit.h"
#include "model/ClassRegistry.h"
#include "model/Primitive2D.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"

namespace vorlan {

namespace {

// Pixels: both the selection pick and the grab test in GrabPoint use this aperture.
constexpr std::int32_t EditAperture = 5;

TQZPrg2D& Program(TCADPrg& program) {
  return static_cast<TQZPrg2D&>(program);
}

std::unique_ptr<TPrimitive2D> WorkingCopyOf(TPrimitive2D& primitive) {
  // The copy is created through the class registry by class name, so it has the primitive's exact
  // class.
  std::unique_ptr<TGraphicObject> created = TesrakFindClassByName(ModelClasses(), primitive.ClassName()).Create();
  auto* copy = dynamic_cast<TPrimitive2D*>(created.get());
  if (!copy) throw ETesrakException("TQZ2D_EditPrimitive: Invalid param");
  // Ownership moves out of created only after the cast succeeded; on the throw above, created
  // still frees the object.
  created.release();
  std::unique_ptr<TPrimitive2D> owned(copy);
  owned->Assign(primitive);
  // The copy lives in the primitive's own space: with its transform it shows where the primitive is.
  owned->SetModelMatrix(primitive.GetModelMatrix());
  owned->UpdateAndNotify();
  return owned;
}

}  // namespace

TCAD2DEditPrimitiveParam::TCAD2DEditPrimitiveParam(TPrimitive2D& primitive, std::int32_t aperture)
    : WorkingCopy(WorkingCopyOf(primitive)), EditedPrimitive(&primitive), Aperture(aperture) {}

TCAD2DEditPrimitiveParam::~TCAD2DEditPrimitiveParam() = default;

// Only the selection's first object is used. The new parameter's link replaces the selection
// parameter, and next sends control straight on to the editing state.
TCAD2DEditSelectedPrimitive::TCAD2DEditSelectedPrimitive(TCADPrg& program, const TCADStateClass*& next,
                                                         TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto* select = dynamic_cast<TQZD2D_SelectObjectsParam*>(Param.get());
  auto* primitive = select ? dynamic_cast<TPrimitive2D*>(select->SelectedObjects.FirstObject()) : nullptr;
  if (!primitive) throw ETesrakException("TCAD2DEditSelectedObjects: Invalid param");
  auto edit = std::make_unique<TCADPrgParam>();
  edit->Link.Set(primitive);
  Param = std::move(edit);  // the selection's parameter goes
  next = &TQZ2D_EditPrimitive::StaticClass();
}

// The linked parameter is replaced in its turn by the edit parameter, which builds the working
// copy.
TQZ2D_EditPrimitive::TQZ2D_EditPrimitive(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  TPrimitive2D* primitive = Param ? Param->Link.Get<TPrimitive2D>() : nullptr;
  if (!primitive) throw ETesrakException("TQZ2D_EditPrimitive: Invalid param");
  SetDescription(program.LangString(LangKey::ClickNodeToMove));
  Param = std::make_unique<TCAD2DEditPrimitiveParam>(*primitive, EditAperture);
  TQZPrg2D& prg = Program(program);
  // The refresh wipes what was drawn: its paint event must not reach this state, which draws anew below.
  const bool locked = prg.EventsLocked;
  // The old lock value is restored rather than cleared, so a lock held by a caller survives.
  prg.EventsLocked = true;
  prg.Viewport2D()->Refresh();
  prg.EventsLocked = locked;
  ToggleAperture();
  ShowCopy();
  prg.LastPt = MakePoint2D(1e8, 1e8);
}

TCAD2DEditPrimitiveParam& TQZ2D_EditPrimitive::EditParam() {
  auto* p = dynamic_cast<TCAD2DEditPrimitiveParam*>(Param.get());
  if (!p) throw ETesrakException("TQZ2D_EditPrimitive: Invalid param");
  return *p;
}

// Each call flips ApertureDrawn and is paired with another at the same CursorPt, which takes the
// square off. Without a surface it returns without flipping.
void TQZ2D_EditPrimitive::ToggleAperture() {
  TQZViewport2D& view = *Program(CADPrg).Viewport2D();
  if (!view.Surface()) return;
  const TCAD2DEditPrimitiveParam& p = EditParam();
  TCanvas& canvas = view.Surface()->ScreenCanvas();
  TPen pen = view.RubberPen();
  pen.Width = 1;
  canvas.SetPen(pen);
  canvas.SetPattern({});
  const TScreenPoint s = PointToScreen(view.WorldToScreen(p.CursorPt));
  const int a = p.Aperture;
  // A closed square 2a pixels wide around the cursor (10 pixels for aperture 5); the first corner
  // is repeated to close it.
  canvas.Polyline(std::vector<TScreenPoint>{
      {s.X - a, s.Y - a}, {s.X + a, s.Y - a}, {s.X + a, s.Y + a}, {s.X - a, s.Y + a}, {s.X - a, s.Y - a}});
  view.Surface()->ScreenChanged();
  ApertureDrawn = !ApertureDrawn;
}

void TQZ2D_EditPrimitive::ToggleCopy() {
  // Drawing with XOR twice restores the screen, so ShowCopy and HideCopy check the flag to keep
  // the calls paired.
  Program(CADPrg).Viewport2D()->DrawObjectXor(*EditParam().WorkingCopy, true);
  CopyDrawn = !CopyDrawn;
}

void TQZ2D_EditPrimitive::ShowCopy() {
  if (!CopyDrawn) ToggleCopy();
}

void TQZ2D_EditPrimitive::HideCopy() {
  if (CopyDrawn) ToggleCopy();
}

void TQZ2D_EditPrimitive::GrabPoint() {
  TQZPrg2D& prg = Program(CADPrg);
  TCAD2DEditPrimitiveParam& p = EditParam();
  double distance = 0;
  // The pixel aperture is turned into a world distance for the hit test; a negative hit leaves no
  // point held.
  const int hit =
      p.WorkingCopy->PickTest(prg.CurrentViewportPoint(), prg.Viewport2D()->PixelsToWorld(p.Aperture), distance);
  p.HeldPoint = hit >= 0 ? static_cast<std::int16_t>(hit) : std::int16_t(-1);
  if (p.HeldPoint >= 0) SetDescription(CADPrg.LangString(LangKey::MoveNodeAndDrop));
}

bool TQZ2D_EditPrimitive::OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
                                  std::uint32_t) {
  TQZPrg2D& prg = Program(CADPrg);
  TCAD2DEditPrimitiveParam& p = EditParam();
  TPrimitive2D& copy = *p.WorkingCopy;
  switch (kind) {
    case ceMouseMove:
      // The old square is taken off before CursorPt moves, otherwise it would stay on screen.
      if (ApertureDrawn) ToggleAperture();
      p.CursorPt = prg.CurrentViewportPoint();
      ToggleAperture();
      if (p.HeldPoint >= 0 && p.HeldPoint < copy.ControlPoints().Count()) {
        // The copy is hidden before its point changes, because the XOR erase must redraw the shape
        // that is on screen.
        HideCopy();
        copy.ControlPoints().SetPoint(static_cast<std::uint32_t>(p.HeldPoint),
                                      NormalizePoint2D(copy.ToObjectSpace(prg.GetSnappedPoint())));
        ShowCopy();
      }
      return false;
    case ceMouseDown:
      if (button == mbLeft) GrabPoint();
      return false;
    case ceMouseUp:
      if (button != mbLeft) return false;
      p.HeldPoint = -1;
      SetDescription(CADPrg.LangString(LangKey::ClickNodeToMove));
      return false;
    case ceMouseDblClick: {
      TPointsSet2D& points = copy.ControlPoints();
      // Only a left double click on a primitive whose point set may grow, and is below MaxPoints,
      // inserts a point.
      if (button != mbLeft || !points.GrowingEnabled || points.Count() >= TPointsSet2D::MaxPoints) return false;
      GrabPoint();
      if (p.HeldPoint < 0 || p.HeldPoint >= points.Count()) return false;
      HideCopy();
      // The new point comes before the one hit, which moves up by one.
      points.Insert(static_cast<std::uint32_t>(p.HeldPoint),
                    NormalizePoint2D(copy.ToObjectSpace(prg.GetSnappedPoint())));
      ShowCopy();
      return false;
    }
    case cePaint:
      // The view was just refreshed: both are drawn anew.
      ApertureDrawn = CopyDrawn = false;
      ToggleAperture();
      ShowCopy();
      return false;
    case ceUserDefined:
      break;
    default:
      return false;
  }
  if (UserCodeOf(key) == UserCode::Done) {
    // The copy is hidden first, because WorkingCopy is moved into the result below.
    HideCopy();
    TQZCmp2D* drawing = prg.Viewport2D()->CADCmp2D();
    if (drawing) {
      TEditResult result;
      result.Kind = UndoKind::NodeEdit;
      result.Changed.push_back({p.EditedPrimitive->ID, std::move(p.WorkingCopy)});
      const bool locked = prg.EventsLocked;
      // The repaint ApplyEditResult makes must not reach this state: its paint handler would draw
      // WorkingCopy, which is now empty.
      prg.EventsLocked = true;
      try {
        ApplyEditResult(*drawing, dynamic_cast<TUndoRedo*>(prg.Undo), std::move(result));
      } catch (...) {
        prg.EventsLocked = locked;
        throw;
      }
      prg.EventsLocked = locked;
    }
    // When there is no drawing the state still ends, and the copy is discarded.
    FreeParam();
    next = CADPrg.DefaultState;
    return true;
  }
  if (UserCodeOf(key) == UserCode::Cancel) {
    // Nothing was written to the drawing, so freeing the copy is all that is left.
    FreeParam();
    next = CADPrg.DefaultState;
    return true;
  }
  return false;
}

// The info panel is hidden while the pick runs, and the selection hands over to
// TCAD2DEditSelectedPrimitive.
void StartEditPrimitiveCommand(TQZPrg2D& program, TInfoEdit& panel) {
  panel.SetLiveInfo(false);
  panel.SetPanelVisible(false);
  auto param = std::make_unique<TQZD2D_SelectObjectsParam>(static_cast<std::uint16_t>(EditAperture),
                                                           &TCAD2DEditSelectedPrimitive::StaticClass());
  // Only what has control points can be edited: other objects are not picked at all.
  param->SelectionFilter = &TPrimitive2D::StaticClass();
  program.StartOperation(TQZ2D_Select1Object::StaticClass(), std::move(param));
}

}  // namespace vorlan
