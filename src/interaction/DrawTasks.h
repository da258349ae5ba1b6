#pragma once
// The states that create entities with the mouse: placing a ready-made object, entering a primitive
// with a fixed number of points (point, line, rectangle, circle, ellipse), a polyline or spline point by
// point, an elliptic or circular arc in four clicks, a circle or arc through three points, and exploding
// a placed container. Each draws its object as XOR feedback following the cursor, adds the finished
// object with an undo step and ends its operation.

#include <memory>

#include "interaction/ViewTasks.h"
#include "model/Entities.h"

namespace vorlan {

// The parameters own the object being made until the document takes it; whatever ends the operation
// without adding it (Cancel, a stop, an error) frees it with the parameter.
class TQZ2D_PositionObjectParam : public TCAD2DCommonParam {
 public:
  TQZ2D_PositionObjectParam(const TCADStateClass* afterState, std::unique_ptr<TObject2D> object);
  ~TQZ2D_PositionObjectParam() override;
  std::unique_ptr<TObject2D> Object;
};

class TQZ2D_DrawUnSizedPrimitiveParam : public TCAD2DCommonParam {
 public:
  TQZ2D_DrawUnSizedPrimitiveParam(const TCADStateClass* afterState, bool orthoConstraint, std::uint16_t startIndex,
                                  std::unique_ptr<TPrimitive2D> primitive);
  ~TQZ2D_DrawUnSizedPrimitiveParam() override;
  std::unique_ptr<TPrimitive2D> Primitive;
  std::uint16_t CurrentPoint;
  bool OrthoConstraint;
};

class TQZ2D_DrawSizedPrimitiveParam : public TQZ2D_DrawUnSizedPrimitiveParam {
 public:
  TQZ2D_DrawSizedPrimitiveParam(const TCADStateClass* afterState, bool orthoConstraint, std::uint16_t startIndex,
                                std::unique_ptr<TPrimitive2D> primitive);
  std::uint16_t PointsCount;
};

class TQZ2D_DrawEOPrimitiveParam : public TCAD2DCommonParam {
 public:
  TQZ2D_DrawEOPrimitiveParam(const TCADStateClass* afterState, std::unique_ptr<TEllipseOpen2D> primitive);
  ~TQZ2D_DrawEOPrimitiveParam() override;
  std::unique_ptr<TEllipseOpen2D> Primitive;
  std::uint16_t CurrentPoint = 0;
};

class TQZ2D_DrawArcoPrimitiveParam : public TCAD2DCommonParam {
 public:
  TQZ2D_DrawArcoPrimitiveParam(const TCADStateClass* afterState, std::unique_ptr<TArco2D> primitive,
                               bool arcThroughPoints = true);
  ~TQZ2D_DrawArcoPrimitiveParam() override;
  std::unique_ptr<TArco2D> Primitive;
  std::uint16_t CurrentPoint = 0;
  bool ArcThroughPoints;
};

// What the drawing tasks share: feedback, the snapped input point and adding the finished object.
class TQZ2D_DrawTask : public TCADState {
 public:
  TQZ2D_DrawTask(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);

 protected:
  TQZPrg2D& Prg() { return static_cast<TQZPrg2D&>(CADPrg); }
  void Feedback(TObject2D& object);
  // The snapped point mapped into the object's own space; the click also becomes LastPt.
  TPoint2D InputPoint(const TObject2D& object, bool click);
  // Adds the object (taken from the parameter), records its undo step and ends the operation; an
  // object with non-finite coordinates is not added. Returns the next state.
  const TCADStateClass* AddAndEnd(std::unique_ptr<TObject2D> object);
  // Frees the parameter with the object it holds; the operation ends.
  const TCADStateClass* CancelTask();
  // The input point of a line or polyline, held orthogonal to the previous vertex when both the
  // parameter and the program's orthogonal mode say so.
  TPoint2D ConstrainedPoint(const TQZ2D_DrawUnSizedPrimitiveParam& param, bool click);
  // The events of the four-click elliptic and circular arcs.
  template <typename TArcParam>
  bool FourClickArcEvent(TArcParam& param, std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next,
                         int key);
};

class TQZ2D_PositionObject : public TQZ2D_DrawTask {
  VORLAN_CAD_STATE(TQZ2D_PositionObject)
 public:
  TQZ2D_PositionObject(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;

 private:
  TPoint2D ReferencePoint() const;
  void MoveTo(const TPoint2D& p);
  TQZ2D_PositionObjectParam& P() { return *static_cast<TQZ2D_PositionObjectParam*>(Param.get()); }
};

class TQZ2D_DrawSizedPrimitive : public TQZ2D_DrawTask {
  VORLAN_CAD_STATE(TQZ2D_DrawSizedPrimitive)
 public:
  TQZ2D_DrawSizedPrimitive(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;

 private:
  TQZ2D_DrawSizedPrimitiveParam& P() { return *static_cast<TQZ2D_DrawSizedPrimitiveParam*>(Param.get()); }
};

class TQZ2D_DrawUnSizedPrimitive : public TQZ2D_DrawTask {
  VORLAN_CAD_STATE(TQZ2D_DrawUnSizedPrimitive)
 public:
  TQZ2D_DrawUnSizedPrimitive(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;

 private:
  TQZ2D_DrawUnSizedPrimitiveParam& P() { return *static_cast<TQZ2D_DrawUnSizedPrimitiveParam*>(Param.get()); }
  const TCADStateClass* Finish();
};

class TQZ2D_DrawEOPrimitive : public TQZ2D_DrawTask {
  VORLAN_CAD_STATE(TQZ2D_DrawEOPrimitive)
 public:
  TQZ2D_DrawEOPrimitive(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;

 private:
  TQZ2D_DrawEOPrimitiveParam& P() { return *static_cast<TQZ2D_DrawEOPrimitiveParam*>(Param.get()); }
};

class TQZ2D_DrawArcoPrimitive : public TQZ2D_DrawTask {
  VORLAN_CAD_STATE(TQZ2D_DrawArcoPrimitive)
 public:
  TQZ2D_DrawArcoPrimitive(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;

 private:
  TQZ2D_DrawArcoPrimitiveParam& P() { return *static_cast<TQZ2D_DrawArcoPrimitiveParam*>(Param.get()); }
};

class TQZ2D_DrawArco3Pt : public TQZ2D_DrawTask {
  VORLAN_CAD_STATE(TQZ2D_DrawArco3Pt)
 public:
  TQZ2D_DrawArco3Pt(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;

 private:
  TQZ2D_DrawArcoPrimitiveParam& P() { return *static_cast<TQZ2D_DrawArcoPrimitiveParam*>(Param.get()); }
  // Centre and radius of the circle through the stored points; false when they are collinear.
  bool Recompute();
  void SetAngles();
  TPoint2D Points[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  TPoint2D Centre{0, 0, 1};
};

class TQZ2D_ExplodeContainer : public TCADState {
  VORLAN_CAD_STATE(TQZ2D_ExplodeContainer)
 public:
  TQZ2D_ExplodeContainer(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

// The exact circle through three points: false (and nothing changed) when they are collinear, judged
// relative to their distances so that it holds at any zoom and drawing size.
bool CircleThroughPoints(const TPoint2D& a, const TPoint2D& b, const TPoint2D& c, TPoint2D& centre, double& radius);
// Whether three points are too nearly collinear (or two of them the same) for a circle through them.
bool PointsNearlyCollinear(const TPoint2D& a, const TPoint2D& b, const TPoint2D& c);

}  // namespace vorlan
