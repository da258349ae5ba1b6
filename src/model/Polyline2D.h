#pragma once
// Polylines and polygons: outlines whose profile is their own control points. Also the conversion of
// any primitive into a polyline that the editing commands work on.

#include <memory>
#include <vector>

#include "model/Curve2D.h"

namespace vorlan {

class TPolyline2D : public TOutline2D {
  VORLAN_GRAPHIC_CLASS(TPolyline2D)
 public:
  TPolyline2D() = default;
  TPolyline2D(std::int32_t id, const std::vector<TPoint2D>& points);
  TPolyline2D(std::int32_t id, const TPoint2D* points, std::size_t count);

  const TPointsSet2D& ProfilePoints() const override { return ControlPoints(); }
  std::uint32_t ProfilePointsCount() const override { return ControlPoints().Count(); }
  void Assign(const TGraphicObject& source) override;
};

class TPolygon2D : public TPolyline2D {
  VORLAN_GRAPHIC_CLASS(TPolygon2D)
 public:
  TPolygon2D() = default;
  TPolygon2D(std::int32_t id, const std::vector<TPoint2D>& points) : TPolyline2D(id, points) {}

  bool IsClosed() override { return ControlPoints().Count() >= 3; }

 protected:
  bool IsFilled() const override { return true; }
};

// The result of converting a primitive: either a new polyline owned here, or the source itself when it
// already is a polyline (no new object was made).
struct TPolylineConversion {
  std::unique_ptr<TPolyline2D> Created;
  TPolyline2D* Polyline = nullptr;
  bool IsNew() const { return Created != nullptr; }
};

// A line gives its two points, a frame its 5 profile points, any other curve its profile points, all
// through the object's transform; the new polyline has ID -1 and the source's layer. Other objects give
// no polyline.
TPolylineConversion ToPolyline(TPrimitive2D& source);
// The same for any outline, for copies of transformed objects: the layer is not copied.
std::unique_ptr<TPolyline2D> TransformedOutlineToPolyline(TPrimitive2D& source);

}  // namespace vorlan
