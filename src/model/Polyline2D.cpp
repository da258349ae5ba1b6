/*
 * Builds polylines and polygons from point arrays, copies control points into a polyline from
 * lines and polylines, and converts primitives into polylines in world coordinates. ToPolyline
 * returns the source itself when it already is a polyline, polygons included. Otherwise it makes a
 * new polyline from the source's control or profile points mapped through its model matrix.
 */
#include "model/Polyline2D.h"

#include "model/Punto2D.h"

namespace vorlan {

VORLAN_DEFINE_GRAPHIC_CLASS(TPolyline2D, TOutline2D)
VORLAN_DEFINE_GRAPHIC_CLASS(TPolygon2D, TPolyline2D)

TPolyline2D::TPolyline2D(std::int32_t id, const std::vector<TPoint2D>& points)
    : TPolyline2D(id, points.data(), points.size()) {}

// The points go in growable, with one notification.
TPolyline2D::TPolyline2D(std::int32_t id, const TPoint2D* points, std::size_t count) {
  ID = id;
  InitPoints(points, count, true);
}

void TPolyline2D::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  TPrimitive2D::Assign(source);
  // TPrimitive2D::Assign has already cleared the points of any primitive source; only lines and
  // polylines refill them, and CopyFrom notifies so that the extent follows.
  if (source.Is<TLine2D>() || source.Is<TPolyline2D>()) {
    const auto& points = static_cast<const TPrimitive2D&>(source).ControlPoints();
    ControlPoints().GrowingEnabled = true;
    // The count check keeps Count() - 1u from wrapping on an empty source.
    if (points.Count() > 0) ControlPoints().CopyFrom(points, 0, points.Count() - 1u);
  }
}

namespace {

std::unique_ptr<TPolyline2D> PolylineOfWorldPoints(TPrimitive2D& source) {
  std::vector<TPoint2D> points;
  const TMatrix2D m = source.GetModelMatrix();
  auto add = [&](const TPointsSet2D& set, std::uint32_t count) {
    points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) points.push_back(NormalizePoint2D(ApplyMatrix2D(set.Data()[i], m)));
  };
  if (source.Is<TLine2D>() || source.Is<TPolyline2D>()) {
    add(source.ControlPoints(), source.ControlPoints().Count());
  } else if (auto* outline = dynamic_cast<TOutline2D*>(&source)) {
    // The profile is read while this TProfileUse on the outline is alive.
    TProfileUse use(*outline);
    add(outline->ProfilePoints(), outline->ProfilePointsCount());
  } else {
    return nullptr;
  }
  return std::make_unique<TPolyline2D>(-1, points);
}

}  // namespace

TPolylineConversion ToPolyline(TPrimitive2D& source) {
  TPolylineConversion result;
  if (auto* polyline = dynamic_cast<TPolyline2D*>(&source)) {
    result.Polyline = polyline;
    return result;
  }
  result.Created = PolylineOfWorldPoints(source);
  if (result.Created) {
    // Only a newly made polyline takes the source's layer.
    result.Created->Layer = source.Layer;
    result.Polyline = result.Created.get();
  }
  return result;
}

std::unique_ptr<TPolyline2D> TransformedOutlineToPolyline(TPrimitive2D& source) {
  return PolylineOfWorldPoints(source);
}

}  // namespace vorlan
