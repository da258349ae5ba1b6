#pragma once
// Node editing: the control points of one picked primitive are dragged with the mouse, and a double
// click on a control point of a primitive whose points may grow inserts a new point before it. All
// editing happens on a working copy drawn with XOR; Done writes the copy's points into the primitive
// with one undo step, Cancel leaves the drawing as it was.

#include <cstdint>
#include <memory>

#include "interaction/ViewTasks.h"

namespace vorlan {

class TInfoEdit;
class TPrimitive2D;

class TCAD2DEditPrimitiveParam : public TCAD2DCommonParam {
 public:
  // The working copy is a new object of the primitive's class with its points and its transform.
  TCAD2DEditPrimitiveParam(TPrimitive2D& primitive, std::int32_t aperture);
  ~TCAD2DEditPrimitiveParam() override;

  std::unique_ptr<TPrimitive2D> WorkingCopy;
  TPrimitive2D* EditedPrimitive;  // in the drawing, not owned
  std::int16_t HeldPoint = -1;    // the control point being dragged; -1: none
  std::int32_t Aperture;          // pixels
  TPoint2D CursorPt{0, 0, 1};     // where the aperture square was last drawn
};

// Takes the primitive the one-object selection picked and goes on to TQZ2D_EditPrimitive; anything
// else raises ETesrakException "TCAD2DEditSelectedObjects: Invalid param".
class TCAD2DEditSelectedPrimitive : public TCADState {
  VORLAN_CAD_STATE(TCAD2DEditSelectedPrimitive)
 public:
  TCAD2DEditSelectedPrimitive(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

// The editing state. Its parameter on creation: a TCADPrgParam whose link holds the primitive (a
// TPrimitive2D); otherwise ETesrakException "TQZ2D_EditPrimitive: Invalid param".
class TQZ2D_EditPrimitive : public TCADState {
  VORLAN_CAD_STATE(TQZ2D_EditPrimitive)
 public:
  TQZ2D_EditPrimitive(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;

 private:
  TCAD2DEditPrimitiveParam& EditParam();
  // The control point of the working copy under the cursor becomes the held one.
  void GrabPoint();
  void ToggleAperture();
  void ToggleCopy();
  void ShowCopy();
  void HideCopy();
  bool CopyDrawn = false;
  bool ApertureDrawn = false;
};

// The move-nodes command: one primitive picked with an aperture of 5 pixels, then edited.
void StartEditPrimitiveCommand(TQZPrg2D& program, TInfoEdit& panel);

}  // namespace vorlan
