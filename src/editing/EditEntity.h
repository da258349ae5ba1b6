#pragma once
// What trim, extend and fillet share: an entity seen in world coordinates as a line or a
// counter-clockwise arc (a circle as the full turn starting and ending at angle 0), the rules that
// choose which end of a line or an arc moves to a new point, the new geometry written back without a
// transform, and the outcome of a command: either a result for ApplyEditResult or the reason it
// refused, which the command's state turns into a message.

#include <cstdint>
#include <memory>
#include <string>

#include "editing/EditResult.h"
#include "model/Entities.h"

namespace vorlan {

class TQZPrg2D;

enum class TEditEntityKind { Other, Line, Arc };

struct TEditEntity {
  TEditEntityKind Kind = TEditEntityKind::Other;
  std::int32_t ID = -1;
  bool FromCircle = false;  // a circle: written back it becomes an arc in its place
  TPointXY P0;              // a line's end points in world coordinates
  TPointXY P1;
  // An arc (a clockwise one taken from its end) or a circle in world coordinates, counter-clockwise
  // from StartPoint to EndPoint.
  TArcGeometry Arc;
};

// Lines, arcs and circles (filled ones too); any other class gives Kind Other.
TEditEntity EditEntityOf(const TObject2D& object);

// The reasons a command changes nothing. Nothing: there was nothing to do (no intersection, say), which
// is not reported; the others are reported to the user.
enum class TEditRefusal {
  None,
  Nothing,
  WrongClasses,      // trim and fillet take lines, arcs and circles only
  NeedsTwoEntities,  // a two-entity command got fewer
  ParallelLines,     // two lines that are parallel within the tolerance cannot be filleted
  BadRadius,         // a negative fillet radius, or a construction circle of no radius
  BadNumber,         // the typed value (or what it gives) is beyond the range of numbers
  TooShort,          // a shortening longer than the entity
  DivideWrongClass,  // divide takes lines, arcs and circles only
  JoinWrongClass,    // join takes lines and arcs only
  NotCollinear,      // two lines to join do not lie on one straight line
  NotSameCircle      // two arcs to join do not share their centre and radius
};

struct TEditOutcome {
  TEditRefusal Refusal = TEditRefusal::None;
  TEditResult Result;
  bool Changes() const { return Refusal == TEditRefusal::None; }
};

inline TEditOutcome Refused(TEditRefusal why) {
  TEditOutcome outcome;
  outcome.Refusal = why;
  return outcome;
}

// The end of the line p0-p1 that moves to x, chosen by the point f of the line nearest to the pick:
// the part on the pick's side of x along the line is kept (the sign of the dot product decides, which
// holds for lines in any direction).
void MoveLineEndAway(TPointXY& p0, TPointXY& p1, const TPointXY& x, const TPointXY& f);

// The end point rule of trim for a line: an end at the pick (its nearest point on the line) moves to x;
// otherwise the part on the pick's side of x is kept. Lengthens the line when x lies on its extension.
void TrimLineEnd(TPointXY& p0, TPointXY& p1, const TPointXY& x, const TPointXY& pick);

// The end point rule of trim for an arc: an end at x becomes x; otherwise the part from the start to x
// is kept when the pick lies on it, else the part from x to the end. start and end change in place.
void TrimArcEnd(const TPointXY& centre, TPointXY& start, TPointXY& end, const TPointXY& x, const TPointXY& pick);

// New geometry with no transform: a line through world points, and a counter-clockwise arc about the
// centre through pointOnCircle from startAngle to endAngle (equal angles: a full turn).
std::unique_ptr<TLine2D> LineGeometry(const TPointXY& p0, const TPointXY& p1);
std::unique_ptr<TArco2D> ArcGeometry(const TPointXY& centre, const TPointXY& pointOnCircle, double startAngle,
                                     double endAngle);
// The arc from start to end about the centre, its angles taken from the points.
std::unique_ptr<TArco2D> ArcThroughEnds(const TPointXY& centre, const TPointXY& start, const TPointXY& end);

bool IsFinite(const TPointXY& p);

// Applies the outcome of a command in a state: a refusal is reported through the program's user
// services, a result goes to the drawing with the program's undo manager. True when the drawing changed.
bool FinishEdit(TQZPrg2D& program, TEditOutcome outcome);

// The texts of a refusal: the message and the caption (String keys), and whether it is the information
// box of the wrong classes rather than a warning. Nothing for the refusals that are not reported.
struct TRefusalMessage {
  std::string Text;
  std::string Caption;
  bool Information = false;
};
TRefusalMessage RefusalMessage(const TQZPrg2D& program, TEditRefusal refusal);

}  // namespace vorlan
