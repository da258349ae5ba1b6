#pragma once
// The construction commands: new lines and circles placed relative to existing entities. A line
// perpendicular to an entity through a picked point, a line tangent to two arcs or circles, a line
// tangent to an arc or circle at a typed direction and length, and a circle about a picked point that
// touches an entity. (The circle tangent to two entities is the fillet in construction mode.)
//
// Each construction is a pure function from the entities and the picks to a TConstruction: the new
// entity with its undo step, or the String key of the message that says why nothing was made. No
// construction ever hands on an entity with a coordinate that is not finite.

#include <cstdint>
#include <optional>

#include "editing/CommandTable.h"
#include "editing/EditResult.h"
#include "interaction/ViewTasks.h"
#include "platform/LanguageKeys.h"

namespace vorlan {

class TInfoEdit;

// Why a construction made nothing; none: nothing to report.
namespace ConstructionMessage {
inline constexpr LangKey WrongClass = LangKey::OnlyLinesArcsCircles;  // followed by a hint on a line of its own
inline constexpr LangKey BadNumber = LangKey::InvalidNumber;
inline constexpr LangKey PerpendicularFromEntity = LangKey::NoPerpendicular;
inline constexpr LangKey NoCommonTangent = LangKey::NoTangentLine;
inline constexpr LangKey CircleAboutEntityPoint = LangKey::NoTangentCircle;
}  // namespace ConstructionMessage

struct TConstruction {
  TEditResult Result;  // kind Create, the new entity in Added; empty when nothing was made
  std::optional<LangKey> Message;
  bool Made() const { return !Result.Added.empty(); }
};

// The line from k to the foot of the perpendicular on a line (taken as infinite), or to the nearest point
// of an arc's or circle's circle. Other classes: WrongClass. Nothing when k lies on the entity; a
// message when it does, or lies at the centre of the circle.
TConstruction PerpendicularLine(const TObject2D& entity, const TPointXY& k, std::uint8_t layer);

// The line tangent to two arcs or circles (taken as full circles), chosen of the four candidates by
// the picks pick1 and pick2 on them. Lines and other classes give nothing; circles that have no common
// tangent (concentric ones, one inside the other) give NoCommonTangent.
TConstruction TangentLineTwoArcs(const TObject2D& first, const TObject2D& second, const TPointXY& pick1,
                                 const TPointXY& pick2, std::uint8_t layer);

// The line of the given length in the direction angleDegrees, starting where it touches the arc's or
// circle's circle on the side of the pick. Other classes give nothing.
TConstruction TangentLineAtAngle(const TObject2D& arc, double length, double angleDegrees, const TPointXY& pick,
                                 std::uint8_t layer);

// The full circle about k through the nearest point of the entity (a line taken as infinite, or an arc's
// or circle's circle). Other classes give nothing; a k on the entity or at its centre gives
// CircleAboutEntityPoint.
TConstruction CircleTangentToEntity(const TObject2D& entity, const TPointXY& k, std::uint8_t layer);

// Shows the message of a construction that made nothing, or adds what it made with its undo step.
// True when the drawing changed.
bool FinishConstruction(TQZPrg2D& program, TConstruction construction);

// ------------------------------------------------------------------------------------------- states

// The parameter of the construction selections: the panel with the typed values, and the entity kept
// by the first step of a two-step construction while the point is picked.
class TConstructionParam : public TQZD2D_SelectObjectsParam {
 public:
  TConstructionParam(const TCADStateClass* afterState, TInfoEdit* panel);
  TInfoEdit* Panel;
  std::int32_t KeptID = -1;
};

// The entity of the perpendicular line picked: kept, and the point is asked for.
class TLineaPerpend : public TCADState {
  VORLAN_CAD_STATE(TLineaPerpend)
 public:
  TLineaPerpend(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

class TMyLineaPerPunto : public TCADState {
  VORLAN_CAD_STATE(TMyLineaPerPunto)
 public:
  TMyLineaPerPunto(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

class TMyLineaTan2A : public TCADState {
  VORLAN_CAD_STATE(TMyLineaTan2A)
 public:
  TMyLineaTan2A(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

class TMyLineaTanAngle : public TCADState {
  VORLAN_CAD_STATE(TMyLineaTanAngle)
 public:
  TMyLineaTanAngle(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

class TMyArcoTan1 : public TCADState {
  VORLAN_CAD_STATE(TMyArcoTan1)
 public:
  TMyArcoTan1(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

class TMyArcoTan1Punto : public TCADState {
  VORLAN_CAD_STATE(TMyArcoTan1Punto)
 public:
  TMyArcoTan1Punto(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
};

// The length and the angle of the tangent line at an angle.
inline constexpr int TangentLengthParameter = 15;
inline constexpr int TangentAngleParameter = 16;

// The rows of the construction commands (the Line and Circle and arc drop-downs).
std::vector<TCommandRow> ConstructionCommandRows();

}  // namespace vorlan
