/*
 * Turns drawing objects into editable world-coordinate shapes and carries an edit command's
 * outcome to the screen. Lines become two end points, and arcs and circles become
 * counter-clockwise arc geometry. Trim and extend use the end-choosing rules to decide which end
 * of a line or an arc moves to a new point. The geometry builders make replacement objects with no
 * ID, for ApplyEditResult to place. FinishEdit either turns a refusal into a message box through
 * RefusalMessage or passes the result to ApplyEditResult with the program's undo manager.
 */
#include "editing/EditEntity.h"

#include <cmath>
#include <utility>

#include "editing/UndoRedo.h"
#include "geometry/Angles.h"
#include "geometry/EntityGeometry.h"
#include "geometry/PlaneGeometry.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "interaction/QZPrg2D.h"
#include "platform/UserServices.h"

namespace vorlan {

namespace {

// Message keys of section String.

}  // namespace

// The ID is copied for every class, but Kind stays Other and the geometry stays default for
// classes other than lines, arcs and circles.
TEditEntity EditEntityOf(const TObject2D& object) {
  TEditEntity entity;
  entity.ID = object.ID;
  if (const auto* line = dynamic_cast<const TLine2D*>(&object)) {
    entity.Kind = TEditEntityKind::Line;
    entity.P0 = EntityPointXY(*line, 0);
    entity.P1 = EntityPointXY(*line, 1);
  } else if (const auto* arc = dynamic_cast<const TArco2D*>(&object)) {
    entity.Kind = TEditEntityKind::Arc;
    entity.Arc = arc->GetArcGeometry();
    // A clockwise arc covers the counter-clockwise run from its end to its start; written back it
    // becomes that counter-clockwise arc.
    if (arc->Direction() == 0) {
      // Points and angles swap together, so StartAngle still belongs to StartPoint.
      std::swap(entity.Arc.StartPoint, entity.Arc.EndPoint);
      std::swap(entity.Arc.StartAngle, entity.Arc.EndAngle);
    }
  } else if (const auto* circle = dynamic_cast<const TCerchio2D*>(&object)) {
    entity.Kind = TEditEntityKind::Arc;
    entity.FromCircle = true;
    entity.Arc = FullCircleArcGeometry(*circle);
  }
  return entity;
}

// Example: p0=(0,0), p1=(10,0), x=(4,0). If f=(7,0), then (3,0)·(10,0)=30>0, so p0 moves and
// (4,0)-(10,0) remains. If f=(2,0), the dot is -20, so p1 moves and (0,0)-(4,0) remains. If f
// equals x, the dot is 0 and p1 moves.
void MoveLineEndAway(TPointXY& p0, TPointXY& p1, const TPointXY& x, const TPointXY& f) {
  if (DotXY(SubXY(f, x), SubXY(p1, p0)) > 0)
    p0 = x;  // the pick lies beyond x towards p1: x-p1 stays
  else
    p1 = x;
}

// A pick whose nearest point is an end moves that end. Example: p0=(0,0), p1=(10,0), pick (10,1)
// gives f=p1, so p1 goes to x; if x is (14,0), the line is extended.
void TrimLineEnd(TPointXY& p0, TPointXY& p1, const TPointXY& x, const TPointXY& pick) {
  const TPointXY f = NearestPointOnSegment(p0, p1, pick);
  if (SamePointXY(f, p0))
    p0 = x;
  else if (SamePointXY(f, p1))
    p1 = x;
  else
    MoveLineEndAway(p0, p1, x, f);
}

// The first two tests compare x, not the pick, with the ends. Example on the unit circle: start
// (1,0), end (-1,0), x (0,1). A pick near (0.7,0.7) gives cross 0.4≥0, so the arc keeps
// (1,0)-(0,1). A pick near (-0.7,0.7) gives -1.0, so it keeps (0,1)-(-1,0).
void TrimArcEnd(const TPointXY& centre, TPointXY& start, TPointXY& end, const TPointXY& x, const TPointXY& pick) {
  const TPointXY n = NearestPointOnArc(centre, start, end, pick);
  if (SamePointXY(x, start))
    start = x;
  else if (SamePointXY(x, end))
    end = x;
  else if (CrossXY(SubXY(n, start), SubXY(x, start)) >= 0)
    end = x;  // the pick lies on the part from the start to x
  else
    start = x;
}

std::unique_ptr<TLine2D> LineGeometry(const TPointXY& p0, const TPointXY& p1) {
  // ID -1: ApplyEditResult gives added objects their IDs, and changed geometry takes the ID of the
  // entity it replaces.
  return std::make_unique<TLine2D>(-1, ToPoint2D(p0), ToPoint2D(p1));
}

std::unique_ptr<TArco2D> ArcGeometry(const TPointXY& centre, const TPointXY& pointOnCircle, double startAngle,
                                     double endAngle) {
  return std::make_unique<TArco2D>(-1, ToPoint2D(centre), ToPoint2D(pointOnCircle), startAngle, endAngle);
}

std::unique_ptr<TArco2D> ArcThroughEnds(const TPointXY& centre, const TPointXY& start, const TPointXY& end) {
  // Coinciding start and end give equal angles, which ArcGeometry takes as a full turn.
  return ArcGeometry(centre, start, DirectionAngle2Pi(centre, start), DirectionAngle2Pi(centre, end));
}

bool IsFinite(const TPointXY& p) {
  return std::isfinite(p.X) && std::isfinite(p.Y);
}

// Only WrongClasses asks for the information icon. For None and Nothing both texts stay empty,
// which FinishEdit reads as "show nothing".
TRefusalMessage RefusalMessage(const TQZPrg2D& program, TEditRefusal refusal) {
  TRefusalMessage message;
  message.Caption = program.LangString(LangKey::WarningCaption);
  switch (refusal) {
    case TEditRefusal::WrongClasses:
      message.Text =
          program.LangString(LangKey::OnlyLinesArcsCircles) + "\n" + program.LangString(LangKey::SelectLineArcCircle);
      message.Information = true;
      break;
    case TEditRefusal::NeedsTwoEntities:
      message.Text = program.LangString(LangKey::PickTwoEntities);
      break;
    case TEditRefusal::ParallelLines:
      message.Text = program.LangString(LangKey::FilletParallelLines);
      break;
    case TEditRefusal::BadRadius:
      message.Text = program.LangString(LangKey::FilletBadRadius);
      break;
    case TEditRefusal::BadNumber:
      message.Text = program.LangString(LangKey::InvalidNumber);
      break;
    case TEditRefusal::TooShort:
      message.Text = program.LangString(LangKey::ExtendTooLong);
      break;
    case TEditRefusal::DivideWrongClass:
      message.Text =
          program.LangString(LangKey::OnlyLinesArcsCircles) + "\r\n" + program.LangString(LangKey::SelectLineArcCircle);
      break;
    case TEditRefusal::JoinWrongClass:
      message.Text = program.LangString(LangKey::OnlyLinesArcsCircles);
      break;
    case TEditRefusal::NotCollinear:
      message.Text = program.LangString(LangKey::LinesNotCollinear);
      break;
    case TEditRefusal::NotSameCircle:
      message.Text = program.LangString(LangKey::ArcsNotConcentric);
      break;
    case TEditRefusal::None:
    case TEditRefusal::Nothing:
      message.Caption.clear();
      break;
  }
  return message;
}

// A refusal always returns false: it shows a box only when there is text and the program has user
// services. A missing viewport or drawing also returns false, and the result is dropped.
bool FinishEdit(TQZPrg2D& program, TEditOutcome outcome) {
  if (!outcome.Changes()) {
    const TRefusalMessage message = RefusalMessage(program, outcome.Refusal);
    if (!message.Text.empty() && program.Services)
      program.Services->MessageBox(message.Text, message.Caption,
                                   message.Information ? TMessageIcon::Information : TMessageIcon::Warning,
                                   TMessageButtons::Ok);
    return false;
  }
  TQZCmp2D* drawing = program.Viewport2D() ? program.Viewport2D()->CADCmp2D() : nullptr;
  if (!drawing) return false;
  // When Undo is not a TUndoRedo the cast gives null, and ApplyEditResult then changes the drawing
  // without recording a step.
  ApplyEditResult(*drawing, dynamic_cast<TUndoRedo*>(program.Undo), std::move(outcome.Result));
  return true;
}

}  // namespace vorlan
