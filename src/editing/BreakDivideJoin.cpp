/*
 * Computes the break, divide and join results as edit outcomes from the entities as EditEntityOf
 * classifies them, then lets three states apply them through FinishEdit. Break cuts lines and arcs
 * exactly with LinePieces and ArcPieces; when either entity is of another kind, both outlines are
 * crossed segment by segment and rebuilt as polylines. Each new piece goes on the layer of the
 * entity it comes from, and the originals are listed as removed. Each state reads its entities
 * with ModifyInput, computes its outcome while the parameter is still held, calls FreeParam,
 * applies the outcome and returns to the program's default state.
 */
#include "editing/BreakDivideJoin.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "editing/ModifyCommands.h"
#include "geometry/Angles.h"
#include "geometry/Chains.h"
#include "geometry/Intersections.h"
#include "geometry/PlaneGeometry.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "interaction/QZViewport2D.h"
#include "interaction/UndoRecorder.h"
#include "platform/Tolerances.h"

namespace vorlan {

namespace {

// Used to wrap angle differences into one turn and to snap a crossing just short of a whole turn
// back to the arc's start.
constexpr double FullTurn = 2 * std::numbers::pi;
// A break this close to a polyline vertex makes no piece of its own.
constexpr double VertexBreakDistance = 0.001;

// The object's layer, narrowed to the byte that each added piece carries.
std::uint8_t LayerOf(const TObject2D& object) {
  return static_cast<std::uint8_t>(object.Layer);
}

void AddPiece(TEditResult& result, std::unique_ptr<TObject2D> piece, std::uint8_t layer) {
  result.Added.push_back({std::move(piece), layer});
}

// The counter-clockwise angle from a to b, in [0, 2*pi).
double CcwFrom(double a, double b) {
  // fmod keeps the sign of b - a, so a negative rest is lifted by one turn: a = 3, b = 1 gives -2,
  // then 2*pi - 2, about 4.28.
  double d = std::fmod(b - a, FullTurn);
  if (d < 0) d += FullTurn;
  return d;
}

// The line p0-p1 cut at the crossings, taken in nearest-neighbour order from p0 (among equal distances
// the later one); pieces no longer than the tolerance are left out.
void LinePieces(const TPointXY& p0, const TPointXY& p1, std::vector<TPointXY> crossings, std::uint8_t layer,
                TEditResult& result) {
  // last is the end of the previous piece; the search for the nearest crossing restarts from it
  // after each cut, not from p0.
  const double tol = SystemTol();
  TPointXY last = p0;
  auto add = [&](const TPointXY& to) {
    // A piece at or under the tolerance is dropped but last still moves on, so a crossing on p0 or
    // a repeated crossing adds no empty line.
    if (DistanceXY(last, to) > tol) AddPiece(result, LineGeometry(last, to), layer);
    last = to;
  };
  // Example: p0 (0,0), p1 (5,0), crossings (3,0) and (1,0) give (0,0)-(1,0), then (1,0)-(3,0),
  // then (3,0)-(5,0).
  while (!crossings.empty()) {
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < crossings.size(); ++i)
      if (DistanceXY(last, crossings[i]) <= DistanceXY(last, crossings[nearest])) nearest = i;
    const TPointXY x = crossings[nearest];
    crossings.erase(crossings.begin() + static_cast<std::ptrdiff_t>(nearest));
    add(x);
  }
  add(p1);
}

// The counter-clockwise arc (a circle as the turn from angle 0) cut at the crossings. A crossing at
// either end of the arc cuts nothing there, so no piece of a whole turn (or of nothing) comes out.
void ArcPieces(const TArcGeometry& arc, const std::vector<TPointXY>& crossings, std::uint8_t layer,
               TEditResult& result) {
  const double tol = SystemTol();
  std::vector<double> cuts;
  for (const TPointXY& x : crossings) {
    // t is how far the crossing lies counter-clockwise past the arc's start.
    double t = CcwFrom(arc.StartAngle, DirectionAngle(arc.Centre, x));
    // A crossing just under a full turn past the start is the start point itself; as 0 the next
    // test drops it.
    if (t > FullTurn - tol) t = 0;
    if (t > tol && t < arc.Sweep - tol) cuts.push_back(t);
  }
  std::sort(cuts.begin(), cuts.end());
  // The sweep closes the list, so the last piece always reaches the arc's end.
  cuts.push_back(arc.Sweep);
  double from = 0;
  for (double to : cuts) {
    // Two crossings at the same angle give no empty arc; from stays put and the next cut starts
    // from it. Example: sweep pi with one crossing at pi/2 gives the arcs 0 to pi/2 and pi/2 to pi
    // past StartAngle.
    if (to - from <= tol) continue;
    AddPiece(result, ArcGeometry(arc.Centre, arc.StartPoint, arc.StartAngle + from, arc.StartAngle + to), layer);
    from = to;
  }
}

// A line entity is its two end points; any other TPrimitive2D is filled in by WorldOutline;
// anything else stays empty and so yields no segments to cross.
std::vector<TPointXY> Outline(TObject2D& object, const TEditEntity& entity) {
  std::vector<TPointXY> points;
  if (entity.Kind == TEditEntityKind::Line)
    points = {entity.P0, entity.P1};
  else if (auto* primitive = dynamic_cast<TPrimitive2D*>(&object))
    WorldOutline(*primitive, points);
  return points;
}

// One cut of a polyline: the segment it falls on (segment s runs from point s to point s + 1), its
// distance from that segment's start, and the crossing point.
struct TPolylineBreak {
  std::size_t Segment = 0;
  double Distance = 0;
  TPointXY X;
};

// A polyline rebuilt as pieces at its breaks (sorted by segment, then by distance from the segment's
// start); a break within VertexBreakDistance of the start of its segment cuts nothing.
void PolylinePieces(const std::vector<TPointXY>& points, std::vector<TPolylineBreak> breaks, std::uint8_t layer,
                    TEditResult& result) {
  // The walk below takes the breaks in this order, segment by segment; the stable sort keeps the
  // order they were found in when two keys are equal.
  std::stable_sort(breaks.begin(), breaks.end(), [](const TPolylineBreak& a, const TPolylineBreak& b) {
    return a.Segment != b.Segment ? a.Segment < b.Segment : a.Distance < b.Distance;
  });
  // Needs at least one point, which holds because a crossing needs a segment. Each break ends the
  // current piece at the crossing and starts the next one there. Example: points A, B, C with one
  // break X on segment 1 give A-B-X and X-C.
  std::vector<TPoint2D> piece{ToPoint2D(points[0])};
  auto emit = [&] { AddPiece(result, std::make_unique<TPolyline2D>(-1, piece), layer); };
  std::size_t next = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    // The breaks of segment i - 1 go in before its end vertex points[i].
    for (; next < breaks.size() && breaks[next].Segment == i - 1; ++next) {
      if (breaks[next].Distance <= VertexBreakDistance) continue;
      piece.push_back(ToPoint2D(breaks[next].X));
      emit();
      piece = {ToPoint2D(breaks[next].X)};
    }
    piece.push_back(ToPoint2D(points[i]));
  }
  // The last piece is always emitted and ends at the final vertex.
  emit();
}

// Every segment of one outline is tested against every segment of the other; each crossing becomes
// a break on both outlines and one marker.
TBreakOutcome BreakPolylines(TObject2D& first, TObject2D& second, const TEditEntity& a, const TEditEntity& b) {
  TBreakOutcome out;
  const std::vector<TPointXY> pa = Outline(first, a);
  const std::vector<TPointXY> pb = Outline(second, b);
  std::vector<TPolylineBreak> breaksA, breaksB;
  for (std::size_t s = 0; s + 1 < pa.size(); ++s)
    for (std::size_t t = 0; t + 1 < pb.size(); ++t) {
      TPointXY x;
      if (!IntersectSegments(pa[s], pa[s + 1], pb[t], pb[t + 1], x)) continue;
      breaksA.push_back({s, DistanceXY(pa[s], x), x});
      breaksB.push_back({t, DistanceXY(pb[t], x), x});
      out.Crossings.push_back(x);
    }
  if (out.Crossings.empty()) {
    out.Outcome = Refused(TEditRefusal::Nothing);
    return out;
  }
  TEditResult& result = out.Outcome.Result;
  PolylinePieces(pa, std::move(breaksA), LayerOf(first), result);
  PolylinePieces(pb, std::move(breaksB), LayerOf(second), result);
  return out;
}

// An outcome that gives entity id new geometry in place under the given undo kind.
TEditOutcome Changed(std::uint8_t kind, std::int32_t id, std::unique_ptr<TObject2D> geometry) {
  TEditOutcome outcome;
  outcome.Result.Kind = kind;
  outcome.Result.Changed.push_back({id, std::move(geometry)});
  return outcome;
}

}  // namespace

TBreakOutcome BreakEntities(TObject2D& first, TObject2D& second) {
  const TEditEntity a = EditEntityOf(first);
  const TEditEntity b = EditEntityOf(second);
  TBreakOutcome out;
  // If either entity is of another kind, both go through the polyline path, a line included.
  if (a.Kind == TEditEntityKind::Other || b.Kind == TEditEntityKind::Other) {
    out = BreakPolylines(first, second, a, b);
  } else {
    TEditResult& result = out.Outcome.Result;
    if (a.Kind == TEditEntityKind::Line && b.Kind == TEditEntityKind::Line) {
      TPointXY x;
      if (IntersectSegments(a.P0, a.P1, b.P0, b.P1, x)) {
        out.Crossings.push_back(x);
        LinePieces(a.P0, a.P1, {x}, LayerOf(first), result);
        LinePieces(b.P0, b.P1, {x}, LayerOf(second), result);
      }
    } else if (a.Kind == TEditEntityKind::Line || b.Kind == TEditEntityKind::Line) {
      // The line's pieces come first, whichever was picked first.
      const bool lineFirst = a.Kind == TEditEntityKind::Line;
      const TEditEntity& line = lineFirst ? a : b;
      const TEditEntity& arc = lineFirst ? b : a;
      // The crossings are appended straight into the markers list and then cut both entities.
      IntersectSegmentArc(line.P0, line.P1, arc.Arc, out.Crossings);
      if (!out.Crossings.empty()) {
        LinePieces(line.P0, line.P1, out.Crossings, LayerOf(lineFirst ? first : second), result);
        ArcPieces(arc.Arc, out.Crossings, LayerOf(lineFirst ? second : first), result);
      }
    } else {
      IntersectArcs(a.Arc, b.Arc, out.Crossings);
      if (!out.Crossings.empty()) {
        ArcPieces(a.Arc, out.Crossings, LayerOf(first), result);
        ArcPieces(b.Arc, out.Crossings, LayerOf(second), result);
      }
    }
    // Arcs and lines that do not cross are refused, as the polyline path already does.
    if (out.Crossings.empty()) out.Outcome = Refused(TEditRefusal::Nothing);
  }
  // Only an outcome with changes takes the break undo kind and removes both originals, so a
  // refusal passes on untouched.
  if (out.Outcome.Changes()) {
    out.Outcome.Result.Kind = UndoKind::Break;
    out.Outcome.Result.Removed = {first.ID, second.ID};
  }
  return out;
}

TEditOutcome DivideEntity(const TObject2D& entity) {
  const TEditEntity e = EditEntityOf(entity);
  const std::uint8_t layer = LayerOf(entity);
  if (e.Kind == TEditEntityKind::Line) {
    // The existing line becomes the half from the middle to P1; the half from P0 to the middle is
    // added.
    const TPointXY m = MidPointXY(e.P0, e.P1);
    TEditOutcome outcome = Changed(UndoKind::Divide, e.ID, LineGeometry(m, e.P1));
    AddPiece(outcome.Result, LineGeometry(e.P0, m), layer);
    return outcome;
  }
  if (e.Kind == TEditEntityKind::Arc) {
    const TArcGeometry& g = e.Arc;
    // Example: start 0 and sweep pi keep 0 to pi/2 in place and add pi/2 to pi; a circle (sweep
    // 2*pi) keeps 0 to pi and adds pi to 2*pi.
    const double middle = g.StartAngle + g.Sweep / 2;
    // A circle keeps its place as the first half; undo gives the circle back.
    TEditOutcome outcome = Changed(UndoKind::Divide, e.ID, ArcGeometry(g.Centre, g.StartPoint, g.StartAngle, middle));
    AddPiece(outcome.Result, ArcGeometry(g.Centre, g.StartPoint, middle, g.StartAngle + g.Sweep), layer);
    return outcome;
  }
  return Refused(TEditRefusal::DivideWrongClass);
}

TEditOutcome JoinEntities(const TObject2D& first, const TObject2D& second) {
  const TEditEntity a = EditEntityOf(first);
  const TEditEntity b = EditEntityOf(second);
  // Arcs made from circles cannot be joined.
  if (a.Kind == TEditEntityKind::Other || b.Kind == TEditEntityKind::Other || a.FromCircle || b.FromCircle)
    return Refused(TEditRefusal::JoinWrongClass);
  TEditOutcome outcome;
  if (a.Kind == TEditEntityKind::Line && b.Kind == TEditEntityKind::Line) {
    // Both end points of b must lie on a's line, within the chain tolerance.
    if (!CollinearChainTol(a.P0, a.P1, b.P0) || !CollinearChainTol(a.P0, a.P1, b.P1))
      return Refused(TEditRefusal::NotCollinear);
    const std::vector<TPointXY> ends{a.P0, a.P1, b.P0, b.P1};
    TPointXY origin{0, 0};
    // e1 is the end point farthest from the origin and e2 the one farthest from e1. Example:
    // (1,0)-(2,0) and (4,0)-(5,0) give e1 (5,0), e2 (1,0), one line that spans the gap from 2 to
    // 4.
    const TPointXY e1 = ends[std::size_t(FarthestPointIndex(origin, ends))];
    TPointXY from = e1;
    const TPointXY e2 = ends[std::size_t(FarthestPointIndex(from, ends))];
    outcome = Changed(UndoKind::Join, a.ID, LineGeometry(e1, e2));
  } else if (a.Kind == TEditEntityKind::Arc && b.Kind == TEditEntityKind::Arc) {
    // Same centre and equal radius, both within tolerance.
    if (!SamePointXY(a.Arc.Centre, b.Arc.Centre) || !EqualSys(a.Arc.Radius, b.Arc.Radius))
      return Refused(TEditRefusal::NotSameCircle);
    // Equal angles give the whole turn, never an arc of no sweep.
    outcome = Changed(
        UndoKind::Join, a.ID,
        ArcGeometry(a.Arc.Centre, a.Arc.StartPoint, DirectionAngle2Pi(a.Arc.Centre, a.Arc.StartPoint), b.Arc.EndAngle));
  } else {
    return Refused(TEditRefusal::Nothing);
  }
  // In each join, first keeps its identity with the new geometry and second is removed.
  outcome.Result.Removed.push_back(b.ID);
  return outcome;
}

// With fewer than two entities the break is refused; with more, only the first two are used.
TQZ2D_Break::TQZ2D_Break(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto& prg = static_cast<TQZPrg2D&>(program);
  const TModifyInput input = ModifyInput(program, Param.get(), "TQZ2D_Break");
  TBreakOutcome outcome;
  if (input.Entities.size() < 2)
    outcome.Outcome = Refused(TEditRefusal::NeedsTwoEntities);
  else
    outcome = BreakEntities(*input.Entities[0], *input.Entities[1]);
  FreeParam();
  // Markers are drawn only when FinishEdit reports the edit applied.
  if (FinishEdit(prg, std::move(outcome.Outcome))) {
    // A small circle at every crossing, drawn over the view (not part of the drawing).
    if (TQZViewport2D* view = prg.Viewport2D()) {
      const TRect2D box = view->VisualRect();
      // Marker radius is 1/150 of the visible width: a view 300 wide gives circles of radius 2.
      const float radius = static_cast<float>(std::fabs(box.Right() - box.Left()) / 150);
      for (const TPointXY& x : outcome.Crossings) {
        // The circle is given by its centre and a point that lies radius to the right of it.
        TCerchio2D marker(-1, ToPoint2D(x), MakePoint2D(x.X + radius, x.Y));
        view->DrawObjectXor(marker, false);
      }
    }
  }
  next = program.DefaultState;
}

TQZ2D_Divide::TQZ2D_Divide(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto& prg = static_cast<TQZPrg2D&>(program);
  const TModifyInput input = ModifyInput(program, Param.get(), "TQZ2D_Divide");
  std::vector<TEditOutcome> outcomes;
  // Every entity is divided on its own; each outcome is applied by its own FinishEdit call after
  // FreeParam.
  for (TObject2D* entity : input.Entities) outcomes.push_back(DivideEntity(*entity));
  FreeParam();
  for (TEditOutcome& outcome : outcomes) FinishEdit(prg, std::move(outcome));
  next = program.DefaultState;
}

TQZ2D_Join::TQZ2D_Join(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto& prg = static_cast<TQZPrg2D&>(program);
  const TModifyInput input = ModifyInput(program, Param.get(), "TQZ2D_Join");
  TEditOutcome outcome = input.Entities.size() < 2 ? Refused(TEditRefusal::NeedsTwoEntities)
                                                   : JoinEntities(*input.Entities[0], *input.Entities[1]);
  FreeParam();
  FinishEdit(prg, std::move(outcome));
  next = program.DefaultState;
}

// The three commands differ only in the state that follows the selection and in the last flag
// passed.
void StartBreakCommand(TQZPrg2D& program) {
  StartModifySelection(program, TQZ2D_Break::StaticClass(), nullptr, true);
}

void StartDivideCommand(TQZPrg2D& program) {
  StartModifySelection(program, TQZ2D_Divide::StaticClass(), nullptr, false);
}

void StartJoinCommand(TQZPrg2D& program) {
  StartModifySelection(program, TQZ2D_Join::StaticClass(), nullptr, true);
}

}  // namespace vorlan
