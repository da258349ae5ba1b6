/*
 * Computes a fillet between two lines, a line and an arc, or two arcs, and runs it as an edit
 * state. FilletEntities checks the classes and the radius, then hands the pair to one of three
 * case functions. Each fills a shared TFilletShape with the centre, a point at the new radius and
 * the two tangent points and, outside construction mode, the cut-back geometry of both entities.
 * The common end rejects non-finite results and builds the outcome: a full circle in construction
 * mode, otherwise the changed entities plus, for a radius above 0, the tangent arc whose angles
 * FilletAngles derives. TQZ2D_Fillet gathers radius, layer and picks and passes the outcome to
 * FinishEdit.
 */
#include "editing/Fillet.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "editing/InfoEdit.h"
#include "editing/ModifyCommands.h"
#include "geometry/Angles.h"
#include "geometry/Intersections.h"
#include "geometry/PlaneGeometry.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "model/QZCmp2D.h"

namespace vorlan {

namespace {

// Used by FilletAngles to lift negative atan2 angles into the non-negative range.
constexpr double TwoPiValue = 2 * std::numbers::pi;

// What the three cases hand to the common end: the centre, the point giving the new arc's radius, the
// tangent points and the entities' new geometry (none in construction mode).
struct TFilletShape {
  TPointXY Centre;
  // In the two-line case this is the centre shifted by the radius along X; in the other cases it
  // is a tangent point. Either way its distance from Centre sets the new arc's radius.
  TPointXY CirclePoint;
  TPointXY Tangent1;
  TPointXY Tangent2;
  std::vector<TChangedObject> Changed;
};

// Callers check that candidates is not empty before calling. On equal distances the earlier
// candidate wins.
TPointXY NearestTo(const std::vector<TPointXY>& candidates, const TPointXY& point) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < candidates.size(); ++i)
    if (DistanceXY(candidates[i], point) < DistanceXY(candidates[best], point)) best = i;
  return candidates[best];
}

// The end of the line that moves to the tangent point t: an end already at t, otherwise the one away
// from the pick.
void FilletLineEnd(TPointXY& p0, TPointXY& p1, const TPointXY& t, const TPointXY& pick) {
  // f is the pick dropped onto the segment; MoveLineEndAway uses it to choose which end moves. An
  // end that already matches t within tolerance is snapped exactly onto t.
  const TPointXY f = NearestPointOnSegment(p0, p1, pick);
  if (SamePointXY(t, p0))
    p0 = t;
  else if (SamePointXY(t, p1))
    p1 = t;
  else
    MoveLineEndAway(p0, p1, t, f);
}

// The arc with the same centre and angles and the radius grown by d; none when nothing is left of it.
bool OffsetArc(const TArcGeometry& arc, double d, TArcGeometry& offset) {
  offset = arc;
  offset.Radius = arc.Radius + d;
  // A shrinking offset can use up the radius: an arc of radius 2 moved inwards by 2 has nothing
  // left, so the caller refuses.
  if (offset.Radius <= SystemTol()) return false;
  offset.StartPoint = {arc.Centre.X + offset.Radius * std::cos(arc.StartAngle),
                       arc.Centre.Y + offset.Radius * std::sin(arc.StartAngle)};
  offset.EndPoint = {arc.Centre.X + offset.Radius * std::cos(arc.EndAngle),
                     arc.Centre.Y + offset.Radius * std::sin(arc.EndAngle)};
  // A closed arc, whose start and end points are exactly equal, stays closed. Otherwise the two
  // points, computed separately from different angles, could differ by rounding.
  if (arc.StartPoint.X == arc.EndPoint.X && arc.StartPoint.Y == arc.EndPoint.Y) offset.EndPoint = offset.StartPoint;
  return true;
}

// The arc made to end at the tangent point t: its start moves there when the pick lies between t and
// the end, otherwise its end when t lies on it. A t off the arc leaves it as it is.
TChangedObject AdjustedArc(const TEditEntity& arc, const TPointXY& t, const TPointXY& pick) {
  const TArcGeometry& g = arc.Arc;
  double start = g.StartAngle, end = g.EndAngle;
  if (OnArcSide(t, g.StartPoint, g.EndPoint)) {
    const double at = DirectionAngle2Pi(g.Centre, t);
    const double ak = DirectionAngle2Pi(g.Centre, pick);
    // e and f are the sweeps from the start angle to t and to the pick. For an arc from 0° to 90°
    // with t at 30°: a pick at 60° gives e < f, so the start moves to 30° and the picked part
    // 30°–90° stays. A pick at 10° fails that test, and since 30° lies within the sweep, the end
    // moves to 30°.
    const double e = SweepByDirection(1, g.StartAngle, at);
    const double f = SweepByDirection(1, g.StartAngle, ak);
    if (e < f)
      start = at;
    else if (e < g.Sweep)
      end = at;
  }
  // Centre and start point are kept, so the radius does not change; only the angles do.
  return {arc.ID, ArcGeometry(g.Centre, g.StartPoint, start, end)};
}

TChangedObject ChangedLine(const TEditEntity& line) {
  return {line.ID, LineGeometry(line.P0, line.P1)};
}

// Both lines come by value because FilletLineEnd rewrites their ends before they go into Changed.
TEditOutcome Lines(TEditEntity l1, TEditEntity l2, const TPointXY& pick1, const TPointXY& pick2, double r,
                   bool construction, TFilletShape& shape) {
  // Coefficients of a·x + b·y + c = 0 through the segment ends; (a, b) is normal to the line.
  const double a1 = l1.P1.Y - l1.P0.Y, b1 = l1.P0.X - l1.P1.X, c1 = l1.P1.X * l1.P0.Y - l1.P0.X * l1.P1.Y;
  const double a2 = l2.P1.Y - l2.P0.Y, b2 = l2.P0.X - l2.P1.X, c2 = l2.P1.X * l2.P0.Y - l2.P0.X * l2.P1.Y;
  const double o = a1 * b2 - b1 * a2;
  // o is |d1| |d2| sin(angle): for lines parallel within the tolerance over their length the centre
  // would lie out near infinity.
  const double longer = std::max(DistanceXY(l1.P0, l1.P1), DistanceXY(l2.P0, l2.P1));
  if (std::abs(o) <= SystemTol() * longer) return Refused(TEditRefusal::ParallelLines);
  const double dA = SignedDistanceToLine(pick2, a1, b1, c1);
  const double dB = SignedDistanceToLine(pick1, a2, b2, c2);
  // A pick exactly on the other line gives no side to move towards, so nothing changes.
  if (dA == 0 || dB == 0) return Refused(TEditRefusal::Nothing);
  // Each line moves by the radius towards the other line's pick; the centre is where the moved lines meet.
  const double c1m = c1 - std::sqrt(a1 * a1 + b1 * b1) * (dA > 0 ? r : -r);
  const double c2m = c2 - std::sqrt(a2 * a2 + b2 * b2) * (dB > 0 ? r : -r);
  // Cramer's rule on the two moved lines. Example: the X axis from (0,0) to (10,0) and the Y axis
  // from (0,0) to (0,10), picked at (5,0) and (0,5) with r = 2, give the moved lines y = 2 and x =
  // 2. The centre is (2,2), with tangent points (2,0) and (0,2).
  shape.Centre = {(b1 * c2m - b2 * c1m) / o, (c1m * a2 - c2m * a1) / o};
  shape.CirclePoint = {shape.Centre.X + r, shape.Centre.Y};
  // Construction mode needs only the circle, so tangents and trimmed entities are skipped.
  if (construction) return {};
  shape.Tangent1 = FootOnLine(shape.Centre, a1, b1, c1);
  shape.Tangent2 = FootOnLine(shape.Centre, a2, b2, c2);
  FilletLineEnd(l1.P0, l1.P1, shape.Tangent1, pick1);
  FilletLineEnd(l2.P0, l2.P1, shape.Tangent2, pick2);
  shape.Changed.push_back(ChangedLine(l1));
  shape.Changed.push_back(ChangedLine(l2));
  TEditOutcome outcome;
  outcome.Result.Kind = UndoKind::FilletLines;
  return outcome;
}

// The line comes first with its own pick, whatever the order in which the user picked;
// FilletEntities swaps the arguments when needed.
TEditOutcome LineArc(TEditEntity line, const TEditEntity& arc, const TPointXY& linePick, const TPointXY& arcPick,
                     double r, bool construction, TFilletShape& shape) {
  // The line moves towards the arc's pick, the arc's circle towards the line's pick (inwards when the
  // pick lies inside it).
  const double lineOffset = IsLeftOfXY(arcPick, line.P0, line.P1) ? -r : r;
  const TSegmentXY moved = OffsetSegment(line.P0, line.P1, lineOffset);
  // Example: an arc of radius 10 with r = 3 becomes a circle of radius 7 when the line's pick lies
  // inside it, and 13 when it lies outside.
  const double arcOffset = PointCircleRelation(linePick, arc.Arc.Centre, arc.Arc.Radius) < 0 ? -r : r;
  TArcGeometry movedArc;
  if (!OffsetArc(arc.Arc, arcOffset, movedArc)) return Refused(TEditRefusal::Nothing);
  std::vector<TPointXY> candidates;
  IntersectLineArc(moved.P1, moved.P2, movedArc, candidates);
  if (candidates.empty()) return Refused(TEditRefusal::Nothing);
  shape.Centre = NearestTo(candidates, linePick);
  // A fillet centre on the arc's centre leaves no direction to place the arc's tangent point in.
  if (SamePointXY(shape.Centre, arc.Arc.Centre)) return Refused(TEditRefusal::Nothing);
  shape.Tangent1 = NearestPointOnSegment(line.P0, line.P1, shape.Centre);
  shape.Tangent2 = PointTowards(shape.Centre, arc.Arc.Centre, arc.Arc.Radius);
  // The new arc's radius is measured from the centre to the arc's tangent point.
  shape.CirclePoint = shape.Tangent2;
  if (construction) return {};
  FilletLineEnd(line.P0, line.P1, shape.Tangent1, linePick);
  shape.Changed.push_back(ChangedLine(line));
  shape.Changed.push_back(AdjustedArc(arc, shape.Tangent2, arcPick));
  TEditOutcome outcome;
  outcome.Result.Kind = UndoKind::FilletLineArc;
  return outcome;
}

TEditOutcome Arcs(const TEditEntity& arc1, const TEditEntity& arc2, const TPointXY& pick1, const TPointXY& pick2,
                  double r, bool construction, TFilletShape& shape) {
  const TArcGeometry& g1 = arc1.Arc;
  const TArcGeometry& g2 = arc2.Arc;
  TArcGeometry moved1, moved2;
  if (!OffsetArc(g1, PointCircleRelation(pick2, g1.Centre, g1.Radius) < 0 ? -r : r, moved1) ||
      !OffsetArc(g2, PointCircleRelation(pick1, g2.Centre, g2.Radius) < 0 ? -r : r, moved2))
    return Refused(TEditRefusal::Nothing);
  std::vector<TPointXY> candidates;
  IntersectCircles(moved1, moved2, candidates);
  if (candidates.empty()) return Refused(TEditRefusal::Nothing);
  // The moved circles can meet twice; the candidate nearer the first pick chooses the corner.
  shape.Centre = NearestTo(candidates, pick1);
  if (SamePointXY(shape.Centre, g1.Centre) || SamePointXY(shape.Centre, g2.Centre))
    return Refused(TEditRefusal::Nothing);
  shape.Tangent1 = PointTowards(shape.Centre, g1.Centre, g1.Radius);
  shape.Tangent2 = PointTowards(shape.Centre, g2.Centre, g2.Radius);
  shape.CirclePoint = shape.Tangent1;
  if (construction) return {};
  shape.Changed.push_back(AdjustedArc(arc1, shape.Tangent1, pick1));
  shape.Changed.push_back(AdjustedArc(arc2, shape.Tangent2, pick2));
  TEditOutcome outcome;
  outcome.Result.Kind = UndoKind::FilletArcs;
  return outcome;
}

}  // namespace

// Example: u = (1,0), w = (0,1) gives s = 0 and e = π/2. With the two swapped, s = π/2, the cross
// product is negative, d becomes −π/2 and e = 0; the swap then returns the same {0, π/2}, so the
// arc always runs counter-clockwise.
TFilletAngles FilletAngles(const TPointXY& u, const TPointXY& w) {
  double s = std::atan2(u.Y, u.X);
  double d = AngleBetweenXY(u, w);
  const bool swapped = CrossXY(u, w) < 0;
  if (swapped) d = -d;
  double e = s + d;
  while (s < 0) s += TwoPiValue;
  while (e < 0) e += TwoPiValue;
  if (swapped) std::swap(s, e);
  return {s, e};
}

TEditOutcome FilletEntities(const TObject2D& first, const TObject2D& second, const TPointXY& pick1,
                            const TPointXY& pick2, double radius, bool construction, std::uint8_t layer) {
  const TEditEntity a = EditEntityOf(first);
  const TEditEntity b = EditEntityOf(second);
  if (a.Kind == TEditEntityKind::Other || b.Kind == TEditEntityKind::Other) return Refused(TEditRefusal::WrongClasses);
  // Infinite or NaN radii are reported as a bad number, not as a bad radius.
  if (!std::isfinite(radius)) return Refused(TEditRefusal::BadNumber);
  // A radius of 0 is allowed outside construction mode, where it cuts both entities back to their
  // corner. In construction mode it would give an empty circle.
  if (radius < 0 || (construction && radius == 0)) return Refused(TEditRefusal::BadRadius);
  TFilletShape shape;
  TEditOutcome outcome;
  if (a.Kind == TEditEntityKind::Line && b.Kind == TEditEntityKind::Line)
    outcome = Lines(a, b, pick1, pick2, radius, construction, shape);
  else if (a.Kind == TEditEntityKind::Line)
    outcome = LineArc(a, b, pick1, pick2, radius, construction, shape);
  else if (b.Kind == TEditEntityKind::Line)
    outcome = LineArc(b, a, pick2, pick1, radius, construction, shape);
  else
    outcome = Arcs(a, b, pick1, pick2, radius, construction, shape);
  // Refusals and no-change outcomes from the case functions are returned as they are.
  if (!outcome.Changes()) return outcome;
  // Nearly parallel lines or nearly tangent circles can push the centre out to infinity or NaN.
  if (!IsFinite(shape.Centre) || !IsFinite(shape.CirclePoint) || !IsFinite(shape.Tangent1) || !IsFinite(shape.Tangent2))
    return Refused(TEditRefusal::BadNumber);

  if (construction) {
    outcome.Result.Kind = UndoKind::Create;
    // Start and end angle are both 0: the full circle through CirclePoint. The picked entities
    // stay untouched.
    outcome.Result.Added.push_back({ArcGeometry(shape.Centre, shape.CirclePoint, 0, 0), layer});
    return outcome;
  }
  outcome.Result.Changed = std::move(shape.Changed);
  // A radius of 0 leaves a sharp corner: there is no arc to add.
  if (radius > 0) {
    // Angles are taken from the tangent vectors relative to the centre.
    const TFilletAngles angles = FilletAngles(SubXY(shape.Tangent1, shape.Centre), SubXY(shape.Tangent2, shape.Centre));
    outcome.Result.Added.push_back({ArcGeometry(shape.Centre, shape.CirclePoint, angles.Start, angles.End), layer});
  }
  return outcome;
}

TQZ2D_Fillet::TQZ2D_Fillet(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto& prg = static_cast<TQZPrg2D&>(program);
  const TModifyInput input = ModifyInput(program, Param.get(), "TQZ2D_Fillet");
  const TInfoEdit* panel = input.Param->Panel;
  const bool construction = input.Param->Construction;
  // With no panel the radius is 0. In construction mode parameter 25 is read live from the panel.
  // Otherwise FilletRadius is used, which StartFilletCommand sets and CellChanged keeps in step
  // with edits made while in Fillet mode.
  const double radius = !panel ? 0 : construction ? panel->Parameter(FilletRadiusParameter) : panel->FilletRadius;
  const std::uint8_t layer =
      prg.Viewport2D() && prg.Viewport2D()->CADCmp2D() ? prg.Viewport2D()->CADCmp2D()->CurrentLayer : 0;
  TEditOutcome outcome = input.Entities.size() < 2
                             ? Refused(TEditRefusal::NeedsTwoEntities)
                             : FilletEntities(*input.Entities[0], *input.Entities[1], ToPointXY(prg.PickPoint1),
                                              ToPointXY(prg.PickPoint2), radius, construction, layer);
  // Every value needed from the parameter has been read into locals by now.
  FreeParam();
  FinishEdit(prg, std::move(outcome));
  // Returning to the default state ends the operation after a single run.
  next = program.DefaultState;
}

void StartFilletCommand(TQZPrg2D& program, TInfoEdit& panel, bool construction) {
  // Construction mode reads parameter 25 directly, so only the normal fillet needs the copy.
  if (!construction) panel.FilletRadius = panel.Parameter(FilletRadiusParameter);
  StartModifySelection(program, TQZ2D_Fillet::StaticClass(), &panel, true, construction);
}

}  // namespace vorlan
