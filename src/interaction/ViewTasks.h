#pragma once
// The states for looking at the drawing and choosing objects and points: a two-click area, zoom to an
// area, real-time pan, and the selections of one, two or several objects, of the objects in an area and
// of a point. Commands start a selection with a parameter whose AfterState is their editing state; the
// selection hands the parameter on to it.

#include <memory>
#include <vector>

#include "interaction/QZPrg2D.h"
#include "model/Frame2D.h"
#include "model/GraphicObjList.h"

namespace vorlan {

// The area of a two-click input: the frame's two control points are its corners.
class TCADPrgSelectAreaParam : public TCADPrgParam {
 public:
  TCADPrgSelectAreaParam(const TCADStateClass* afterState, TCADPrgParamPtr userParam);
  std::unique_ptr<TFrame2D> Frame;
  // The parameter of the operation that asked for the area, held while the area is entered.
  TCADPrgParamPtr UserParam;
  TRect2D GetArea() const { return Frame->Box(); }
};

// The base of the parameters of the selection, drawing and transform tasks.
class TCAD2DCommonParam : public TCADPrgParam {
 public:
  using TCADPrgParam::TCADPrgParam;
};

class TQZD2D_SelectObjectsParam : public TCAD2DCommonParam {
 public:
  TQZD2D_SelectObjectsParam(std::uint16_t aperture, const TCADStateClass* afterState);
  std::uint16_t Aperture;
  bool SelectOnMouseDown = false;
  int PickResult = PickMiss;
  TPoint2D CursorPoint{0, 0, 1};
  TGraphicObjList SelectedObjects;  // does not own its objects
  std::function<void(TQZD2D_SelectObjectsParam& param, TObject2D* object, bool added, int pickResult)> OnSelected;
  const TGraphicObjectClass* SelectionFilter = &TObject2D::StaticClass();
  // The command works on the program's selection when there is one: the selection states take it
  // (entities the filter refuses are left out) and finish at once instead of asking for entities.
  bool TakesSelection = false;
  // ... but the selection of single picks still waits for Done after taking it: the command has a page
  // to fill in first (the layer to move to).
  bool WaitsForDone = false;
  // The aperture square at the point, with the view's XOR rubber pen: drawing it twice erases it.
  void DrawAperture(TQZViewport2D& viewport, const TPoint2D& point) const;
};

// The selected objects as they stand in the drawing, for a command that changes them: the selection
// lets go of them first (it must not refer to entities about to go), and IDs the drawing no longer has
// are left out. None without a drawing.
std::vector<TObject2D*> TakeSelectedObjects(TQZD2D_SelectObjectsParam& select, TQZCmp2D* drawing);

class TCAD2DSelectObjectsInAreaParam : public TQZD2D_SelectObjectsParam {
 public:
  TCAD2DSelectObjectsInAreaParam(std::uint8_t areaMode, const TCADStateClass* afterState);
  std::uint8_t AreaMode;  // 0 wholly inside, 1 touching
  TRect2D Area = MakeRect2D(0, 0, 0, 0);
};

// The first click of an area.
class TCADPrgSelectArea : public TCADState {
  VORLAN_CAD_STATE(TCADPrgSelectArea)
 public:
  TCADPrgSelectArea(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;
};

// The rubber frame between the first and the second click.
class TCADPrgDragSelectArea : public TCADState {
  VORLAN_CAD_STATE(TCADPrgDragSelectArea)
 public:
  TCADPrgDragSelectArea(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;
};

// Zoom states cannot be suspended by another zoom.
class TCADPrgZoomState : public TCADState {
 public:
  TCADPrgZoomState(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

class TCADPrgZoomArea : public TCADPrgZoomState {
  VORLAN_CAD_STATE(TCADPrgZoomArea)
 public:
  TCADPrgZoomArea(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

class TCADPrgEndZoomArea : public TCADPrgZoomState {
  VORLAN_CAD_STATE(TCADPrgEndZoomArea)
 public:
  TCADPrgEndZoomArea(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

// A pan started from a button rather than by a drag in the view: it ends, accepted, when the button
// that dragged comes up.
class TCADPrgPanParam : public TCADPrgParam {
 public:
  explicit TCADPrgPanParam(bool endOnButtonUp) : EndOnButtonUp(endOnButtonUp) {}
  bool EndOnButtonUp;
};

class TCADPrgRealTimePan : public TCADPrgZoomState {
  VORLAN_CAD_STATE(TCADPrgRealTimePan)
 public:
  TCADPrgRealTimePan(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;

 private:
  TRect2D Remembered;
  bool Dragging = false;
  TPoint2D Anchor;
};

// The selections. Each checks its parameter's class.
class TQZ2D_Select1Object : public TCADState {
  VORLAN_CAD_STATE(TQZ2D_Select1Object)
 public:
  TQZ2D_Select1Object(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;
};

class TCAD2DSeleziona2Ogg : public TCADState {
  VORLAN_CAD_STATE(TCAD2DSeleziona2Ogg)
 public:
  TCAD2DSeleziona2Ogg(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;

 private:
  int Selected = 0;
};

class TCAD2DSelectObjects : public TCADState {
  VORLAN_CAD_STATE(TCAD2DSelectObjects)
 public:
  TCAD2DSelectObjects(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;
};

class TQZ2D_SelectObjectsInArea : public TCADState {
  VORLAN_CAD_STATE(TQZ2D_SelectObjectsInArea)
 public:
  TQZ2D_SelectObjectsInArea(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

class TCAD2DSelectPoint : public TCADState {
  VORLAN_CAD_STATE(TCAD2DSelectPoint)
 public:
  TCAD2DSelectPoint(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;
};

}  // namespace vorlan
