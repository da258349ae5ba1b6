/*
 * Reduces polylines by Douglas-Peucker. SimplifyKeep flags the points to keep, working through an
 * explicit stack of index ranges. PlanSimplify applies it to each selected polyline and builds one
 * Simplify result of removed IDs and new copies. TMyRiducePoly runs all this at once on the
 * selection with the panel's tolerance, applies the result and reports the point counts before
 * ending the operation.
 */
#include "editing/Simplify.h"

#include <utility>

#include "editing/InfoEdit.h"
#include "interaction/QZViewport2D.h"
#include "model/Polyline2D.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"

namespace vorlan {

std::vector<bool> SimplifyKeep(const std::vector<TPoint2D>& p, double tolerance) {
  const std::size_t n = p.size();
  std::vector<bool> keep(n, false);
  if (n == 0) return keep;
  // Both ends always stay; with one point front and back are the same flag, and with two there is
  // nothing between them.
  keep.front() = keep.back() = true;
  const double tol2 = tolerance * tolerance;
  // The ranges still to reduce; a stack in place of recursion, as a traced outline may have tens of
  // thousands of points. Each range is reduced on its own, so the order does not change the result.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  if (n > 2) ranges.emplace_back(0, n - 1);
  while (!ranges.empty()) {
    const auto [j, k] = ranges.back();
    ranges.pop_back();
    if (k <= j + 1) continue;
    const double s0x = p[j].X, s0y = p[j].Y, s1x = p[k].X, s1y = p[k].Y;
    const double ux = s1x - s0x, uy = s1y - s0y;
    // cw/cu is where the point projects onto the chord: at or before 0 the distance is to the
    // start, at or past 1 to the end, otherwise to the foot of the perpendicular. A zero-length
    // chord gives cw 0 and so the distance to the start.
    const double cu = ux * ux + uy * uy;
    double best = -1;
    std::size_t candidate = j;
    for (std::size_t i = j + 1; i < k; ++i) {
      const double wx = p[i].X - s0x, wy = p[i].Y - s0y;
      const double cw = wx * ux + wy * uy;
      double dx, dy;
      if (cw <= 0) {
        dx = wx;
        dy = wy;
      } else if (cu <= cw) {
        dx = p[i].X - s1x;
        dy = p[i].Y - s1y;
      } else {
        const double t = cw / cu;
        dx = p[i].X - (s0x + t * ux);
        dy = p[i].Y - (s0y + t * uy);
      }
      const double d2 = dx * dx + dy * dy;
      // Strict comparison keeps the first of equally distant points.
      if (d2 > best) {
        best = d2;
        candidate = i;
      }
    }
    // Squared distances avoid square roots; a point exactly at the tolerance is dropped. E.g. for
    // (0,0),(5,1),(10,0) the middle point lies 1 off the chord: kept for tolerance 0.5, dropped
    // for 2.
    if (best > tol2) {
      keep[candidate] = true;
      ranges.emplace_back(candidate, k);
      ranges.emplace_back(j, candidate);
    }
  }
  return keep;
}

TSimplifyPlan PlanSimplify(const std::vector<TObject2D*>& objects, double tolerance) {
  TSimplifyPlan plan;
  plan.Result.Kind = UndoKind::Simplify;
  for (TObject2D* object : objects) {
    if (!object || !object->Is<TPolyline2D>()) continue;
    const auto& polyline = static_cast<const TPolyline2D&>(*object);
    const std::uint32_t n = polyline.ControlPoints().Count();
    std::vector<TPoint2D> points;
    points.reserve(n);
    // Points are taken in normalized world coordinates, and the copy is built from these.
    for (std::uint32_t i = 0; i < n; ++i) points.push_back(NormalizePoint2D(polyline.WorldPoint(i)));
    const std::vector<bool> keep = SimplifyKeep(points, tolerance);
    std::vector<TPoint2D> kept;
    for (std::uint32_t i = 0; i < n; ++i)
      if (keep[i]) kept.push_back(points[i]);
    plan.PointsBefore += n;
    plan.PointsAfter += static_cast<long long>(kept.size());
    // Counted before this check, so unchanged polylines still add to both totals.
    if (kept.size() == n) continue;  // nothing to take out: the polyline stays as it is
    std::unique_ptr<TObject2D> copy;
    // An object that passes both class checks is rebuilt as a TPolygon2D; any other polyline is
    // rebuilt as a TPolyline2D.
    if (object->Is<TPolygon2D>())
      copy = std::make_unique<TPolygon2D>(-1, kept);
    else
      copy = std::make_unique<TPolyline2D>(-1, kept);
    // Removed and Added grow together, so the n-th removed ID pairs with the n-th new copy.
    plan.Result.Removed.push_back(object->ID);
    plan.Result.Added.push_back({std::move(copy), object->Layer});
  }
  return plan;
}

TMyRiducePoly::TMyRiducePoly(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto* select = dynamic_cast<TQZD2D_SelectObjectsParam*>(Param.get());
  // A parameter of another kind is rejected by exception before anything changes.
  if (!select) throw ETesrakException("TMyRiducePoly: Invalid param");
  auto& prg = static_cast<TQZPrg2D&>(program);
  auto* panel = select->Link.Get<TInfoEdit>();
  TQZCmp2D* drawing = prg.Viewport2D() ? prg.Viewport2D()->CADCmp2D() : nullptr;
  const std::vector<TObject2D*> objects = TakeSelectedObjects(*select, drawing);
  if (!objects.empty()) {
    // Without a panel the tolerance is 0, which still drops points lying exactly on their chords.
    const double tolerance = panel ? panel->Parameter(SimplifyToleranceParameter) : 0.0;
    TSimplifyPlan plan = PlanSimplify(objects, tolerance);
    // Applied only when some polyline changed, so an unchanged selection adds no undo step.
    if (!plan.Result.Removed.empty())
      ApplyEditResult(*drawing, dynamic_cast<TUndoRedo*>(prg.Undo), std::move(plan.Result));
    if (panel) panel->ShowCounts(plan.PointsBefore, plan.PointsAfter);
  }
  // The work is done inside the constructor; the state hands over to the default one at once.
  FreeParam();
  next = program.DefaultState;
}

}  // namespace vorlan
