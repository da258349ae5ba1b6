#pragma once
// Polyline simplification: each selected polyline is replaced by a copy that keeps only the points
// needed to stay within a tolerance of it (Douglas-Peucker reduction), with one undo step for all.

#include <cstdint>
#include <vector>

#include "editing/EditResult.h"
#include "interaction/ViewTasks.h"
#include "model/Geometry2D.h"

namespace vorlan {

// The parameter of the panel that holds the tolerance.
inline constexpr int SimplifyToleranceParameter = 28;

// Which points of the polyline stay: the first and the last, and every point that lies farther than
// tolerance from the chord of the range it splits (the farthest of a range first, the first of equal
// ones). Flags in the order of the points.
std::vector<bool> SimplifyKeep(const std::vector<TPoint2D>& points, double tolerance);

// What simplifying the entities does (kind Simplify, pairs old and new). Polylines lose their points
// within the tolerance and keep their class and layer; those that lose none stay as they are; other
// classes are left alone. PointsBefore and PointsAfter count the points of every polyline.
struct TSimplifyPlan {
  TEditResult Result;
  long long PointsBefore = 0;
  long long PointsAfter = 0;
};
TSimplifyPlan PlanSimplify(const std::vector<TObject2D*>& objects, double tolerance);

class TMyRiducePoly : public TCADState {
  VORLAN_CAD_STATE(TMyRiducePoly)
 public:
  // Does its work at once and ends the operation. The selection's link holds the parameter panel
  // (TInfoEdit) that holds the tolerance and shows the counts, or none (tolerance 0).
  TMyRiducePoly(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

}  // namespace vorlan
