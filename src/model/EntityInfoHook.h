#pragma once
// The entity-information hook: while the command parameter panel shows live read-outs it installs a
// receiver here, and the point, line, frame, circle, ellipse and arc entities pass it their defining
// values (in world coordinates) when they are drawn or derive them. With nothing installed a report is
// one pointer test.

#include "model/Geometry2D.h"

namespace vorlan {

class TEntityInfoHook {
 public:
  virtual ~TEntityInfoHook() = default;
  virtual void PointInfo(const TPoint2D& p) = 0;
  virtual void SegmentInfo(const TPoint2D& a, const TPoint2D& b) = 0;
  virtual void RectangleInfo(const TPoint2D& a, const TPoint2D& b) = 0;
  virtual void CircleInfo(const TPoint2D& centre, const TPoint2D& pointOnCircle, double radius) = 0;
  // Angles in radians.
  virtual void ArcInfo(const TPoint2D& centre, double radius, double startAngle, double endAngle) = 0;
  virtual void EllipseInfo(const TPoint2D& a, const TPoint2D& b) = 0;
};

namespace detail {
extern TEntityInfoHook* InstalledEntityInfoHook;
}

// The receiver of entity reports, or none.
inline TEntityInfoHook* EntityInfoHook() {
  return detail::InstalledEntityInfoHook;
}
// Installs a receiver (none removes it); gives the one it replaces.
TEntityInfoHook* SetEntityInfoHook(TEntityInfoHook* hook);

}  // namespace vorlan
