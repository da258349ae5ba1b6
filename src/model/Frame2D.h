#pragma once
// Curves defined by two opposite corners of an axis-aligned box: frames (and filled rectangles),
// ellipses (and filled ellipses); and circles defined by the centre and a point on the circle.

#include "model/Curve2D.h"

namespace vorlan {

class TFrame2D : public TCurve2D {
  VORLAN_GRAPHIC_CLASS(TFrame2D)
 public:
  TFrame2D() = default;
  TFrame2D(std::int32_t id, const TPoint2D& corner1, const TPoint2D& corner2);
  void Assign(const TGraphicObject& source) override;

 protected:
  TRect2D PopulateProfile(std::uint32_t capacity) override;
};

class TRectangle2D : public TFrame2D {
  VORLAN_GRAPHIC_CLASS(TRectangle2D)
 public:
  TRectangle2D() = default;
  TRectangle2D(std::int32_t id, const TPoint2D& corner1, const TPoint2D& corner2) : TFrame2D(id, corner1, corner2) {}

 protected:
  bool IsFilled() const override { return true; }
};

struct TCircleGeometry {
  TPoint2D Centre;
  double Radius = 0;
};

class TCerchio2D : public TCurve2D {
  VORLAN_GRAPHIC_CLASS(TCerchio2D)
 public:
  TCerchio2D() = default;
  TCerchio2D(std::int32_t id, const TPoint2D& centre, const TPoint2D& pointOnCircle);
  // Centre P0 and radius |P1 - P0|, in object space.
  TCircleGeometry GetCircle() const;
  void Assign(const TGraphicObject& source) override;

 protected:
  TRect2D PopulateProfile(std::uint32_t capacity) override;
};

// Drawn filled, but hit only on its outline and control points.
class TFilledCerchio2D : public TCerchio2D {
  VORLAN_GRAPHIC_CLASS(TFilledCerchio2D)
 public:
  TFilledCerchio2D() = default;
  TFilledCerchio2D(std::int32_t id, const TPoint2D& centre, const TPoint2D& pointOnCircle)
      : TCerchio2D(id, centre, pointOnCircle) {}

 protected:
  bool IsFilled() const override { return true; }
  bool HitsInside() const override { return false; }
};

struct TEllipseGeometry {
  TPoint2D Centre;
  double RX = 0;
  double RY = 0;
};

// Centre, semi-axes of the box given by two opposite corners.
TEllipseGeometry EllipseOfCorners(const TPoint2D& p0, const TPoint2D& p1);

class TEllipse2D : public TCurve2D {
  VORLAN_GRAPHIC_CLASS(TEllipse2D)
 public:
  TEllipse2D() = default;
  TEllipse2D(std::int32_t id, const TPoint2D& corner1, const TPoint2D& corner2);
  TEllipseGeometry GetEllipse() const;
  void Assign(const TGraphicObject& source) override;

 protected:
  TRect2D PopulateProfile(std::uint32_t capacity) override;
};

class TFilledEllipse2D : public TEllipse2D {
  VORLAN_GRAPHIC_CLASS(TFilledEllipse2D)
 public:
  TFilledEllipse2D() = default;
  TFilledEllipse2D(std::int32_t id, const TPoint2D& corner1, const TPoint2D& corner2)
      : TEllipse2D(id, corner1, corner2) {}

 protected:
  bool IsFilled() const override { return true; }
};

// The closed ellipse profile: n + 1 points, clockwise from angle 0, the first point repeated.
void AppendEllipseProfile(TPointsSet2D& profile, double cx, double cy, double rx, double ry, std::uint32_t n);

}  // namespace vorlan
