/*
 * Declares the point entity and the line entity, both TPrimitive2D subclasses built from one or
 * two control points, which override drawing, picking and copying from another graphic object.
 */
#pragma once
// The point entity and the line entity.

#include "model/Primitive2D.h"

namespace vorlan {

class TPunto2D : public TPrimitive2D {
  VORLAN_GRAPHIC_CLASS(TPunto2D)
 public:
  TPunto2D() = default;
  TPunto2D(std::int32_t id, const TPoint2D& p);

  void Draw(const TMatrix2D& view, TCanvas& canvas, int drawMode, const TRect2D& clip) override;
  int PickTest(const TPoint2D& p, double aperture, double& distance) override;
  void Assign(const TGraphicObject& source) override;
};

class TLine2D : public TPrimitive2D {
  VORLAN_GRAPHIC_CLASS(TLine2D)
 public:
  TLine2D() = default;
  TLine2D(std::int32_t id, const TPoint2D& p0, const TPoint2D& p1);

  void Draw(const TMatrix2D& view, TCanvas& canvas, int drawMode, const TRect2D& clip) override;
  int PickTest(const TPoint2D& p, double aperture, double& distance) override;
  void Assign(const TGraphicObject& source) override;
};

}  // namespace vorlan
