/*
 * Computes trimmed and extended geometry for lines, arcs and open polylines, and runs it from two
 * states that apply the result at once. TrimEntities sorts the two picked entities by kind and
 * sends them to line–line, line–arc or arc–arc trimming. ExtendEntity rounds the length to single
 * precision and sends the entity to line, arc or polyline extension. Each helper returns either a
 * refusal or a TEditOutcome whose Changed list pairs entity IDs with new geometry under one
 * UndoKind. The states compute their outcomes, free their parameter, hand the outcomes to
 * FinishEdit and return to the program's default state.
 */
#include "editing/TrimExtend.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "editing/InfoEdit.h"
#include "editing/ModifyCommands.h"
#include "geometry/Intersections.h"
#include "geometry/PlaneGeometry.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"

namespace vorlan {

namespace {

constexpr double TwoPiValue = 2 * std::numbers::pi;

// The candidate nearest to the point; the first of equals wins.
TPointXY NearestTo(const std::vector<TPointXY>& candidates, const TPointXY& point) {
  // Needs at least one candidate; both callers refuse an empty list before calling.
  std::size_t best = 0;
  for (std::size_t i = 1; i < candidates.size(); ++i)
    if (DistanceXY(candidates[i], point) < DistanceXY(candidates[best], point)) best = i;
  return candidates[best];
}

TChangedObject ChangedLine(const TEditEntity& line) {
  return {line.ID, LineGeometry(line.P0, line.P1)};
}

// The arc cut to x at the end the pick says.
TChangedObject TrimmedArc(const TEditEntity& arc, const TPointXY& x, const TPointXY& pick) {
  // The ends are copied so that TrimArcEnd can move one of them, and the arc is then rebuilt from
  // the centre and both ends.
  TPointXY start = arc.Arc.StartPoint;
  TPointXY end = arc.Arc.EndPoint;
  TrimArcEnd(arc.Arc.Centre, start, end, x, pick);
  return {arc.ID, ArcThroughEnds(arc.Arc.Centre, start, end)};
}

// The lines are taken by value, so TrimLineEnd moves only the copies that are written back.
TEditOutcome TrimLines(TEditEntity l1, TEditEntity l2, const TPointXY& pick1, const TPointXY& pick2) {
  // Each line becomes a*x + b*y + c = 0 through P0 and P1; for example P0=(0,0), P1=(2,0) gives
  // a=0, b=-2, c=0, which is y=0.
  const double a1 = l1.P1.Y - l1.P0.Y, b1 = l1.P0.X - l1.P1.X, c1 = l1.P1.X * l1.P0.Y - l1.P0.X * l1.P1.Y;
  const double a2 = l2.P1.Y - l2.P0.Y, b2 = l2.P0.X - l2.P1.X, c2 = l2.P1.X * l2.P0.Y - l2.P0.X * l2.P1.Y;
  const double d = a1 * b2 - a2 * b1;
  // d is |d1| |d2| sin(angle): lines parallel within the tolerance over their length would meet
  // somewhere near infinity.
  const double longer = std::max(DistanceXY(l1.P0, l1.P1), DistanceXY(l2.P0, l2.P1));
  if (std::abs(d) <= SystemTol() * longer) return Refused(TEditRefusal::Nothing);
  // Cramer's rule. With y=0 as above and l2 from (1,-1) to (1,1) (a2=2, b2=0, c2=-2), d = 0*0 -
  // 2*(-2) = 4 and x = ((-2)(-2) - 0)/4 = 1, y = 0, giving (1,0).
  const TPointXY x{(b1 * c2 - b2 * c1) / d, (a2 * c1 - a1 * c2) / d};
  // Huge coordinates can still overflow the quotient even when d passes the parallel test.
  if (!IsFinite(x)) return Refused(TEditRefusal::Nothing);
  // Each line's end is brought to x according to its own pick.
  TrimLineEnd(l1.P0, l1.P1, x, pick1);
  TrimLineEnd(l2.P0, l2.P1, x, pick2);
  TEditOutcome outcome;
  outcome.Result.Kind = UndoKind::TrimLines;
  outcome.Result.Changed.push_back(ChangedLine(l1));
  outcome.Result.Changed.push_back(ChangedLine(l2));
  return outcome;
}

TEditOutcome TrimLineArc(TEditEntity line, const TEditEntity& arc, const TPointXY& linePick, const TPointXY& arcPick) {
  std::vector<TPointXY> candidates;
  IntersectLineArc(line.P0, line.P1, arc.Arc, candidates);
  if (candidates.empty()) return Refused(TEditRefusal::Nothing);
  // A line can cross an arc twice; the crossing nearest the arc's pick is used.
  const TPointXY x = NearestTo(candidates, arcPick);
  TrimLineEnd(line.P0, line.P1, x, linePick);
  TEditOutcome outcome;
  outcome.Result.Kind = UndoKind::TrimLineArc;
  outcome.Result.Changed.push_back(ChangedLine(line));
  outcome.Result.Changed.push_back(TrimmedArc(arc, x, arcPick));
  return outcome;
}

TEditOutcome TrimArcs(const TEditEntity& arc1, const TEditEntity& arc2, const TPointXY& pick1, const TPointXY& pick2) {
  std::vector<TPointXY> candidates;
  IntersectArcs(arc1.Arc, arc2.Arc, candidates);
  if (candidates.empty()) return Refused(TEditRefusal::Nothing);
  // The crossing nearest the first pick serves both arcs.
  const TPointXY x = NearestTo(candidates, pick1);
  TEditOutcome outcome;
  outcome.Result.Kind = UndoKind::TrimArcs;
  outcome.Result.Changed.push_back(TrimmedArc(arc1, x, pick1));
  outcome.Result.Changed.push_back(TrimmedArc(arc2, x, pick2));
  return outcome;
}

// fmod keeps the sign of its input, so negatives are shifted up; for example -1 gives about 5.283,
// and 7 gives about 0.717.
double Normalized2Pi(double angle) {
  angle = std::fmod(angle, TwoPiValue);
  return angle < 0 ? angle + TwoPiValue : angle;
}

// Every extend is recorded as UndoKind::Extend with one changed entity.
TEditOutcome Changed(std::int32_t id, std::unique_ptr<TObject2D> geometry) {
  TEditOutcome outcome;
  outcome.Result.Kind = UndoKind::Extend;
  outcome.Result.Changed.push_back({id, std::move(geometry)});
  return outcome;
}

TEditOutcome ExtendLine(const TEditEntity& line, double length, const TPointXY& pick) {
  TPointXY p0 = line.P0, p1 = line.P1;
  const TPointXY u = UnitXY(SubXY(p1, p0));
  // A degenerate line gives a zero unit vector.
  if (u.X == 0 && u.Y == 0) return Refused(TEditRefusal::Nothing);  // a point has no direction to grow in
  // A line of length 5 refuses a length of -5, while -4.9 leaves a line of length 0.1.
  if (length < 0 && -length >= DistanceXY(p0, p1)) return Refused(TEditRefusal::TooShort);
  // Ties in distance move p0; a positive length pushes the chosen end outward along the line.
  if (DistanceXY(p0, pick) > DistanceXY(p1, pick))
    p1 = AddXY(p1, ScaleXY(u, length));
  else
    p0 = SubXY(p0, ScaleXY(u, length));
  if (!IsFinite(p0) || !IsFinite(p1)) return Refused(TEditRefusal::BadNumber);
  return Changed(line.ID, LineGeometry(p0, p1));
}

TEditOutcome ExtendArc(const TEditEntity& arc, double length, const TPointXY& pick) {
  const TArcGeometry& g = arc.Arc;
  // A full circle has no free end to grow.
  if (EqualSys(TwoPiValue, g.Sweep)) return Refused(TEditRefusal::Nothing);
  // The 2π factors cancel, leaving length / radius in radians; length 3 on radius 2 gives 1.5. A
  // radius of 0 gives infinity or NaN here.
  double step = length / (TwoPiValue * g.Radius) * TwoPiValue;
  if (!std::isfinite(step)) return Refused(TEditRefusal::Nothing);  // an arc of no radius
  if (step < 0 && -step >= g.Sweep) return Refused(TEditRefusal::TooShort);
  // The growth is capped at a full turn: with sweep 5 and step 2 the total 7 exceeds about 6.283,
  // so step becomes about 1.283 and both angles are set equal.
  const bool fullTurn = g.Sweep + step >= TwoPiValue;
  if (fullTurn) step = TwoPiValue - g.Sweep;
  double start = g.StartAngle, end = g.EndAngle;
  // Ties go to the end point.
  const bool atEnd = DistanceXY(g.StartPoint, pick) >= DistanceXY(g.EndPoint, pick);
  if (fullTurn)
    start = end = Normalized2Pi(atEnd ? start : end);  // equal angles: the two ends are one point exactly
  else if (atEnd)
    end = Normalized2Pi(end + step);
  else
    start = Normalized2Pi(start - step);
  return Changed(arc.ID, ArcGeometry(g.Centre, g.StartPoint, start, end));
}

TEditOutcome ExtendPolyline(TPolyline2D& polyline, double length, const TPointXY& pick) {
  const std::uint32_t n = polyline.ControlPoints().Count();
  // Fewer than two points leave no end segment, and a closed polyline has no free end.
  if (n < 2 || polyline.IsClosed()) return Refused(TEditRefusal::Nothing);
  const TPointXY first = ToPointXY(polyline.WorldPoint(0));
  const TPointXY last = ToPointXY(polyline.WorldPoint(n - 1));
  const bool moveLast = DistanceXY(first, pick) >= DistanceXY(last, pick);
  const std::uint32_t endIndex = moveLast ? n - 1 : 0;
  const std::uint32_t neighbourIndex = moveLast ? n - 2 : 1;
  // In world units: the length means what the user sees, whatever the polyline's transform.
  const TPointXY end = moveLast ? last : first;
  const TPointXY neighbour = ToPointXY(polyline.WorldPoint(neighbourIndex));
  // u points inward, from the end toward its neighbour, so subtracting a positive length moves the
  // end outward.
  const TPointXY u = UnitXY(SubXY(neighbour, end));
  if (u.X == 0 && u.Y == 0) return Refused(TEditRefusal::Nothing);
  // The shortening is refused when it would reach or pass the neighbouring point.
  if (length < 0 && -length >= DistanceXY(end, neighbour)) return Refused(TEditRefusal::TooShort);
  const TPointXY moved = SubXY(end, ScaleXY(u, length));
  const TMatrix2D m = polyline.GetModelMatrix();
  // The world point is taken back through the inverse model matrix into the polyline's own
  // coordinates, so the copied transform reproduces it.
  const TPoint2D own = NormalizePoint2D(ApplyMatrix2D(ToPoint2D(moved), InverseMatrix2D(m)));
  if (!IsFinite(ToPointXY(own))) return Refused(TEditRefusal::BadNumber);
  // All n control points are copied and only the moved end is replaced; the new polyline keeps the
  // old transform and is recorded under the old ID.
  std::vector<TPoint2D> points(polyline.ControlPoints().Data(), polyline.ControlPoints().Data() + n);
  points[endIndex] = own;
  auto geometry = std::make_unique<TPolyline2D>(-1, points);
  geometry->SetModelMatrix(m);
  return Changed(polyline.ID, std::move(geometry));
}

}  // namespace

TEditOutcome TrimEntities(const TObject2D& first, const TObject2D& second, const TPointXY& pick1,
                          const TPointXY& pick2) {
  const TEditEntity a = EditEntityOf(first);
  const TEditEntity b = EditEntityOf(second);
  // If either entity is of another class, the whole trim is refused.
  if (a.Kind == TEditEntityKind::Other || b.Kind == TEditEntityKind::Other) return Refused(TEditRefusal::WrongClasses);
  if (a.Kind == TEditEntityKind::Line && b.Kind == TEditEntityKind::Line) return TrimLines(a, b, pick1, pick2);
  // The line always goes first to TrimLineArc, with the picks swapped to match, so the line's
  // change is listed first.
  if (a.Kind == TEditEntityKind::Line) return TrimLineArc(a, b, pick1, pick2);
  if (b.Kind == TEditEntityKind::Line) return TrimLineArc(b, a, pick2, pick1);
  return TrimArcs(a, b, pick1, pick2);
}

TEditOutcome ExtendEntity(TObject2D& entity, double length, const TPointXY& pick) {
  // Rounding to float matches the panel: 0.1 becomes about 0.10000000149, and a length beyond
  // float range becomes infinity and is refused.
  const double l = static_cast<float>(length);
  if (!std::isfinite(l)) return Refused(TEditRefusal::BadNumber);
  if (l == 0) return Refused(TEditRefusal::Nothing);
  // A polygon passes the cast but is not extended as a polyline.
  if (auto* polyline = dynamic_cast<TPolyline2D*>(&entity); polyline && !entity.Is<TPolygon2D>())
    return ExtendPolyline(*polyline, l, pick);
  const TEditEntity e = EditEntityOf(entity);
  if (e.Kind == TEditEntityKind::Line) return ExtendLine(e, l, pick);
  // An arc that comes from a circle is refused.
  if (e.Kind == TEditEntityKind::Arc && !e.FromCircle) return ExtendArc(e, l, pick);
  return Refused(TEditRefusal::Nothing);
}

TQZ2D_Trim::TQZ2D_Trim(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto& prg = static_cast<TQZPrg2D&>(program);
  const TModifyInput input = ModifyInput(program, Param.get(), "TQZ2D_Trim");
  // Only the first two selected entities are trimmed.
  TEditOutcome outcome = input.Entities.size() < 2 ? Refused(TEditRefusal::NeedsTwoEntities)
                                                   : TrimEntities(*input.Entities[0], *input.Entities[1],
                                                                  ToPointXY(prg.PickPoint1), ToPointXY(prg.PickPoint2));
  // The parameter is released before the outcome is applied.
  FreeParam();
  FinishEdit(prg, std::move(outcome));
  next = program.DefaultState;
}

TQZ2D_Extend::TQZ2D_Extend(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto& prg = static_cast<TQZPrg2D&>(program);
  const TModifyInput input = ModifyInput(program, Param.get(), "TQZ2D_Extend");
  // Without a panel the length is 0, so every entity is refused with Nothing.
  const double length = input.Param->Panel ? input.Param->Panel->Parameter(ExtendLengthParameter) : 0;
  // Extend uses the current viewport point as its pick, not a stored pick point.
  const TPointXY pick = ToPointXY(prg.CurrentViewportPoint());
  std::vector<TEditOutcome> outcomes;
  // All outcomes are computed while the parameter is still held, and applied only after it is
  // freed.
  for (TObject2D* entity : input.Entities) outcomes.push_back(ExtendEntity(*entity, length, pick));
  FreeParam();
  // One step for each entity; with the one-object selection there is one.
  for (TEditOutcome& outcome : outcomes) FinishEdit(prg, std::move(outcome));
  next = program.DefaultState;
}

void StartTrimCommand(TQZPrg2D& program) {
  StartModifySelection(program, TQZ2D_Trim::StaticClass(), nullptr, true);
}

void StartExtendCommand(TQZPrg2D& program, TInfoEdit& panel) {
  // The panel passed here is the one the state later reads the length from.
  StartModifySelection(program, TQZ2D_Extend::StaticClass(), &panel, false);
}

}  // namespace vorlan
