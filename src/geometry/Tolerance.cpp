/*
 * Compares homogeneous points within the system tolerance, dividing out the weights only when they
 * differ.
 */
#include "geometry/Tolerance.h"

namespace vorlan {

bool SamePoint2D(const TPoint2D& p, const TPoint2D& q) {
  if (p.W == q.W) return SamePointXY(ToPointXY(p), ToPointXY(q));
  return SamePointXY(ToPointXY(NormalizePoint2D(p)), ToPointXY(NormalizePoint2D(q)));
}

}  // namespace vorlan
