#pragma once
// Primitives: 2D objects defined by control points (a TPointsSet2D whose changes update the extent),
// and the clipped drawing and picking routines they share.

#include <memory>

#include "model/Object2D.h"
#include "model/PointsSet2D.h"

namespace vorlan {

class TPrimitive2D : public TObject2D {
  VORLAN_GRAPHIC_CLASS(TPrimitive2D)
 public:
  TPrimitive2D();
  ~TPrimitive2D() override;

  TPointsSet2D& ControlPoints() { return Points; }
  const TPointsSet2D& ControlPoints() const { return Points; }

  void UpdateExtent() override;
  void Assign(const TGraphicObject& source) override;
  void LoadFromStream(TStream& stream, const std::string& version) override;
  void SaveToStream(TStream& stream) override;

  // A control point through the object's transform.
  TPoint2D WorldPoint(std::uint32_t index) const;

 protected:
  // Replaces the control points by the given ones with one notification; growing stays as asked.
  void InitPoints(std::initializer_list<TPoint2D> points, bool growing);
  void InitPoints(const std::vector<TPoint2D>& points, bool growing);
  void InitPoints(const TPoint2D* points, std::size_t count, bool growing);
  void AttachPoints();

 private:
  TPointsSet2D Points;
};

// The control-point handler shared by every primitive.
class TPrimitive2DHandler : public TObject2DHandler {
 public:
  void DrawControlPoints(const TObject2D& owner, const TMatrix2D& view, TCanvas& canvas, const TRect2D& clip,
                         int pointSize) const override;
  int PickControlPoint(const TObject2D& owner, const TPoint2D& p, double aperture, double& distance) const override;

  static const TPrimitive2DHandler* Shared();
};

// Drawing helpers shared by all primitives. M maps object points to device pixels; box is the object's
// world extent and viewBox the view matrix that maps it (the test for "wholly inside the clip box").
void DrawClippedPolyline(TCanvas& canvas, const TPoint2D* points, std::size_t count, bool closed, const TMatrix2D& m,
                         const TRect2D& transformedBox, const TRect2D& clip);
void DrawClippedPolygon(TCanvas& canvas, const TPoint2D* points, std::size_t count, const TMatrix2D& m,
                        const TRect2D& transformedBox, const TRect2D& clip);
void DrawClippedSegment(TCanvas& canvas, const TPoint2D& a, const TPoint2D& b, const TMatrix2D& m, const TRect2D& clip);

// Segment picking of an outline given in object space: the best distance to a segment whose
// perpendicular foot lies on it, if within the aperture. Returns PickOnOutline or PickMiss.
int PickSegments(const TPoint2D* points, std::size_t count, bool closed, const TMatrix2D& toWorld, bool hasTransform,
                 const TPoint2D& p, double aperture, double& best);
// Even-odd test of a ray to the right of p against the closed loop.
bool PointInsideLoop(const TPoint2D* points, std::size_t count, const TMatrix2D& toWorld, bool hasTransform,
                     const TPoint2D& p);

}  // namespace vorlan
