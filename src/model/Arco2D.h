#pragma once
// Circular arcs and elliptic arcs. Control points: P0 centre (arc) or box corner (elliptic arc), P1 a
// point on the circle or the other box corner, P2 and P3 the points whose directions give the start and
// end angles. The angles are derived from P2 and P3; Direction says which way the arc runs between them.

#include "model/Curve2D.h"

namespace vorlan {

// The world-space description of an arc entity that snapping and the geometry toolkit use.
struct TArcGeometry {
  TPointXY StartPoint;
  TPointXY EndPoint;
  TPointXY Centre;
  double Radius = 0;
  double StartAngle = 0;
  double EndAngle = 0;
  double Sweep = 0;  // in the arc's direction, in (0, 2*pi]
};

// The angle travelled from a1 to a2 counter-clockwise (ccw true) or clockwise, in (0, 2*pi]; equal
// angles give a full turn.
double ArcSweep(bool ccw, double a1, double a2);

// Shared by the two arc classes: angles, direction and the profile between the angles.
class TArcBase2D : public TCurve2D {
  VORLAN_GRAPHIC_CLASS(TArcBase2D)
 public:
  double StartAngle() const { return StartAngleValue; }
  double EndAngle() const { return EndAngleValue; }
  std::uint8_t Direction() const { return DirectionValue; }  // 1 counter-clockwise, 0 clockwise
  void SetStartAngle(double a);
  void SetEndAngle(double a);
  void SetDirection(std::uint8_t d);
  // The start and end points in object space.
  void StartEndPoints(TPoint2D& start, TPoint2D& end) const;
  double SweepAngle() const { return ArcSweep(DirectionValue != 0, StartAngleValue, EndAngleValue); }

  void UpdateExtent() override;
  void LoadFromStream(TStream& stream, const std::string& version) override;
  void SaveToStream(TStream& stream) override;

 protected:
  // Centre and semi-axes in object space.
  virtual void Axes(double& cx, double& cy, double& rx, double& ry) const = 0;
  TPoint2D PointAtAngle(double a) const;
  double AngleOfPoint(const TPoint2D& p) const;
  void InitArc(std::int32_t id, const TPoint2D& p0, const TPoint2D& p1, double startAngle, double endAngle);
  TRect2D PopulateProfile(std::uint32_t capacity) override;
  void CopyArcFrom(const TArcBase2D& other);
  // The arc part of Assign: sameKind is the source when it is an arc of this object's class.
  void AssignArc(const TGraphicObject& source, const TArcBase2D* sameKind);
  void SetAnglesFull();
  void PlaceAngles(double startAngle, double endAngle);

 private:
  double StartAngleValue = 0;
  double EndAngleValue = 0;
  std::uint8_t DirectionValue = 1;
};

class TArco2D : public TArcBase2D {
  VORLAN_GRAPHIC_CLASS(TArco2D)
 public:
  TArco2D() = default;
  TArco2D(std::int32_t id, const TPoint2D& centre, const TPoint2D& pointOnCircle, double startAngle, double endAngle);

  // Centre, radius, angles, end points and sweep in world space. A mirroring transform reverses the
  // arc, so start and end swap to keep the arc that is drawn.
  TArcGeometry GetArcGeometry() const;
  // The point after the fraction t of the sweep from the start point (world space).
  TPointXY PointAtParameter(double t) const;
  void Assign(const TGraphicObject& source) override;

 protected:
  void Axes(double& cx, double& cy, double& rx, double& ry) const override;
};

class TEllipseOpen2D : public TArcBase2D {
  VORLAN_GRAPHIC_CLASS(TEllipseOpen2D)
 public:
  TEllipseOpen2D() = default;
  TEllipseOpen2D(std::int32_t id, const TPoint2D& corner1, const TPoint2D& corner2, double startAngle, double endAngle);
  void Assign(const TGraphicObject& source) override;

 protected:
  void Axes(double& cx, double& cy, double& rx, double& ry) const override;
};

}  // namespace vorlan
