/*
 * Builds lines and circles from existing entities: a line perpendicular to an entity, a line
 * tangent to two arcs, a tangent line at an angle, and a circle tangent to an entity. The free
 * functions take the entity and the points and return a TConstruction that holds either the new
 * entity or a message key. FinishConstruction then shows the message or applies the entity with
 * undo. A command row starts a one- or two-object selection whose after-state is one of the state
 * classes here. The two-step states keep the picked entity's ID, ask for a point, and build in the
 * point state. Each final state frees its parameter, finishes and returns to the program's default
 * state.
 */
#include "editing/Construction.h"

#include <array>
#include <cmath>
#include <numbers>

#include "editing/EditEntity.h"
#include "editing/Fillet.h"
#include "editing/InfoEdit.h"
#include "editing/PointPatterns.h"
#include "geometry/PlaneGeometry.h"
#include "geometry/Tolerance.h"
#include "geometry/Vector2D.h"
#include "interaction/QZPrg2D.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "platform/UserServices.h"

namespace vorlan {

namespace {

// The first argument of the selection parameter, as the clean-up commands also pass.
constexpr std::uint16_t PickAperture = 5;
constexpr double DegreesToRadians = std::numbers::pi / 180.0;
// The score of a tangent candidate that does not exist.
constexpr double NoCandidate = 999999;

// A construction that carries only a message key and no new entity.
TConstruction Message(LangKey key) {
  TConstruction c;
  c.Message = key;
  return c;
}

// One entity on the given layer, recorded for undo as a creation.
TConstruction NewEntity(std::unique_ptr<TObject2D> object, std::uint8_t layer) {
  TConstruction c;
  c.Result.Kind = UndoKind::Create;
  c.Result.Added.push_back({std::move(object), layer});
  return c;
}

// The radius as the entity's own points give it, in single precision.
double SingleRadius(const TEditEntity& arc) {
  // Going through float rounds the radius: 0.1 becomes 0.100000001490116.
  return static_cast<float>(arc.Arc.Radius);
}

TConstruction Line(const TPointXY& a, const TPointXY& b, std::uint8_t layer) {
  // Non-finite endpoints give the BadNumber message instead of a line.
  if (!IsFinite(a) || !IsFinite(b)) return Message(ConstructionMessage::BadNumber);
  return NewEntity(LineGeometry(a, b), layer);
}

TQZCmp2D* DrawingOf(TQZPrg2D& prg) {
  // Without a viewport there is no drawing, and the callers then do nothing.
  return prg.Viewport2D() ? prg.Viewport2D()->CADCmp2D() : nullptr;
}

std::uint8_t CurrentLayer(TQZPrg2D& prg) {
  TQZCmp2D* drawing = DrawingOf(prg);
  // No drawing gives layer 0.
  return drawing ? drawing->CurrentLayer : 0;
}

TConstructionParam& ConstructionParamOf(TCADPrgParam* param, const char* error) {
  // A parameter of another type throws ETesrakException with the caller's text.
  auto* typed = dynamic_cast<TConstructionParam*>(param);
  if (!typed) throw ETesrakException(error);
  return *typed;
}

// The entities the selection picked, looked up by ID in the drawing, in the order they were picked; the
// selection lets go of them.
std::vector<TObject2D*> Picked(TQZPrg2D& prg, TConstructionParam& param) {
  // The IDs are copied first, and the iterator's scope ends before the selection is cleared.
  std::vector<std::int32_t> ids;
  {
    auto it = param.SelectedObjects.GetIterator();
    for (TGraphicObject* item : it) ids.push_back(item->ID);
  }
  param.SelectedObjects.Clear();
  std::vector<TObject2D*> objects;
  // IDs no longer in the drawing are skipped, so the result can be shorter than the selection was.
  if (TQZCmp2D* drawing = DrawingOf(prg))
    for (const std::int32_t id : ids)
      if (TObject2D* object = drawing->GetObject(id)) objects.push_back(object);
  return objects;
}

// The first step of the two-step constructions: the picked primitive is kept and a point is asked for.
void KeepAndAskForPoint(TCADPrg& program, TCADPrgParam* param, const TCADStateClass& pointState,
                        const TCADStateClass*& next) {
  auto& prg = static_cast<TQZPrg2D&>(program);
  TConstructionParam& p = ConstructionParamOf(param, "TCAD2DEditSelectedObjects: Invalid param");
  const std::vector<TObject2D*> picked = Picked(prg, p);
  // Nothing picked, or a picked object that is not a TPrimitive2D, throws.
  if (picked.empty() || !dynamic_cast<TPrimitive2D*>(picked.front()))
    throw ETesrakException("TCAD2DEditSelectedObjects: Invalid param");
  // Only the ID is kept, so a later step finds no entity, rather than a stale pointer, if the
  // entity has gone meanwhile.
  p.KeptID = picked.front()->ID;
  // The same parameter's after-state is rewritten so that the point selection set as next leads on
  // to pointState.
  p.AfterState = &pointState;
  next = &TCAD2DSelectPoint::StaticClass();
}

// The kept entity of a two-step construction (none when it went meanwhile) and the picked point.
TObject2D* KeptEntity(TQZPrg2D& prg, TConstructionParam& param) {
  TQZCmp2D* drawing = DrawingOf(prg);
  return drawing ? drawing->GetObject(param.KeptID) : nullptr;
}

void StartSelection(TQZPrg2D& program, const TCADStateClass& afterState, TInfoEdit* panel, bool twoEntities) {
  // The panel travels in the parameter so that the final state can read its values, as the angle
  // tangent does.
  auto param = std::make_unique<TConstructionParam>(&afterState, panel);
  param->OnSelected = [&program](TQZD2D_SelectObjectsParam&, TObject2D* object, bool, int) {
    if (object) program.Viewport2D()->DrawObjectXor(*object, false);
  };
  // Only the tangent-to-two-arcs command selects two objects.
  program.StartOperation(twoEntities ? TCAD2DSeleziona2Ogg::StaticClass() : TQZ2D_Select1Object::StaticClass(),
                         std::move(param));
}

// Commands without parameters hide the panel and its live read-outs.
void HidePanel(TInfoEdit& panel) {
  panel.SetLiveInfo(false);
  panel.SetPanelVisible(false);
}

TCommandRow ConstructionRow(CommandId id, const char* name, const char* icon, std::optional<PanelMode> mode,
                            const char* group, std::string_view hint, std::function<void(TCommandContext&)> start) {
  const std::string_view g = group;
  // Any group other than sbtLine gets the circle-and-arc caption.
  const char* groupText = g == "sbtLine" ? "Line" : "Circle and arc";
  TCommandRow row =
      MakeCommandRow(id, name, icon, TCommandKind::Create, "tbrCreate", group, groupText, std::move(start));
  row.HintKey = std::string(hint);
  row.Mode = mode;
  return row;
}

}  // namespace

TConstruction PerpendicularLine(const TObject2D& entity, const TPointXY& k, std::uint8_t layer) {
  const TEditEntity e = EditEntityOf(entity);
  TPointXY f;
  switch (e.Kind) {
    case TEditEntityKind::Line:
      // A line of zero length has no direction to be perpendicular to.
      if (SamePointXY(e.P0, e.P1)) return Message(ConstructionMessage::PerpendicularFromEntity);
      // The far end is k projected onto the line through P0 and P1.
      f = ProjectOnLine(e.P0, e.P1, k);
      break;
    case TEditEntityKind::Arc:
      // From the centre every direction is as near: there is no one perpendicular.
      if (SamePointXY(k, e.Arc.Centre)) return Message(ConstructionMessage::PerpendicularFromEntity);
      // The far end lies on the circle, at the single-precision radius.
      f = PointTowards(k, e.Arc.Centre, SingleRadius(e));
      break;
    case TEditEntityKind::Other:
      return Message(ConstructionMessage::WrongClass);
  }
  if (!IsFinite(f)) return Message(ConstructionMessage::BadNumber);
  // A point already on the entity would give a line of zero length.
  if (SamePointXY(f, k)) return Message(ConstructionMessage::PerpendicularFromEntity);
  return Line(k, f, layer);
}

TConstruction TangentLineTwoArcs(const TObject2D& first, const TObject2D& second, const TPointXY& pick1,
                                 const TPointXY& pick2, std::uint8_t layer) {
  const TEditEntity a1 = EditEntityOf(first);
  const TEditEntity a2 = EditEntityOf(second);
  // A pick that is not an arc gives an empty construction with no message, so FinishConstruction
  // returns false silently.
  if (a1.Kind != TEditEntityKind::Arc || a2.Kind != TEditEntityKind::Arc) return {};
  const TPointXY c1 = a1.Arc.Centre, c2 = a2.Arc.Centre;
  const double r1 = a1.Arc.Radius, r2 = a2.Arc.Radius;
  const double d = DistanceXY(c1, c2);
  // Concentric circles have no direction between their centres, and no common tangent.
  if (d <= SystemTol()) return Message(ConstructionMessage::NoCommonTangent);
  const TPointXY u = UnitXY(SubXY(c2, c1));
  struct TCandidate {
    double R, S1, S2;
  };
  // R is r2 - r1 for the two outer tangents (S1 and S2 alike) and r1 + r2 for the two crossing
  // ones (opposite signs). With c1 (0,0), c2 (10,0) and both radii 1, the first candidate has f =
  // 0, n = (1,0) and o = (0,-1), giving the outer tangent from (0,1) to (10,1).
  const std::array<TCandidate, 4> candidates = {
      {{r2 - r1, 1, 1}, {r2 - r1, -1, -1}, {r1 + r2, -1, 1}, {r1 + r2, 1, -1}}};
  std::vector<double> scores;
  std::array<TPointXY, 4> t1{}, t2{};
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const TCandidate& c = candidates[i];
    const double f = c.R / d;
    // When |f| > 1, h is NaN and the score is not finite: centres 1 apart with both radii 1 give f
    // = 2 for the crossing tangents.
    const double h = std::sqrt(1 - f * f);
    const TPointXY n{u.X * h - c.S2 * f * u.Y, u.Y * h + c.S2 * f * u.X};
    const TPointXY o{n.Y, -n.X};
    t1[i] = SubXY(c1, ScaleXY(o, c.S1 * r1));
    t2[i] = SubXY(c2, ScaleXY(o, c.S2 * r2));
    // The candidate whose two tangent points lie nearest the two pick points wins.
    const double score = DistanceXY(t1[i], pick1) + DistanceXY(t2[i], pick2);
    scores.push_back(std::isfinite(score) ? score : NoCandidate);
  }
  // A negative index is also treated as no tangent.
  const int best = MinValueIndex(scores);
  // One circle inside the other: every candidate is scored out.
  if (best < 0 || scores[std::size_t(best)] >= NoCandidate) return Message(ConstructionMessage::NoCommonTangent);
  return Line(t1[std::size_t(best)], t2[std::size_t(best)], layer);
}

TConstruction TangentLineAtAngle(const TObject2D& arc, double length, double angleDegrees, const TPointXY& pick,
                                 std::uint8_t layer) {
  const TEditEntity e = EditEntityOf(arc);
  if (e.Kind != TEditEntityKind::Arc) return {};
  // Length and angle are rounded through float like the radius.
  const double l = static_cast<float>(length);
  const double a = static_cast<float>(angleDegrees) * DegreesToRadians;
  const double r = SingleRadius(e);
  const TPointXY c = e.Arc.Centre;
  const TPoint2D t0 = MakePoint2D(c.X + r * std::cos(a), c.Y + r * std::sin(a));
  // Which side of the line from the centre through t0 the pick lies on chooses between the two
  // tangent points.
  const bool left = IsLeftOf2D(MakePoint2D(pick.X, pick.Y), MakePoint2D(c.X, c.Y), t0);
  // With the centre at the origin, r = 2 and a = 0, the tangent point is (0,-2) or (0,2), a
  // quarter turn from t0.
  const double at = left ? a - std::numbers::pi / 2 : a + std::numbers::pi / 2;
  const TPointXY t{c.X + r * std::cos(at), c.Y + r * std::sin(at)};
  // The line runs from t along angle a, so it is perpendicular to the radius at t: with l = 5 it
  // ends at (5,-2) or (5,2).
  return Line(t, {t.X + l * std::cos(a), t.Y + l * std::sin(a)}, layer);
}

TConstruction CircleTangentToEntity(const TObject2D& entity, const TPointXY& k, std::uint8_t layer) {
  const TEditEntity e = EditEntityOf(entity);
  TPointXY t;
  switch (e.Kind) {
    case TEditEntityKind::Line:
      if (SamePointXY(e.P0, e.P1)) return Message(ConstructionMessage::CircleAboutEntityPoint);
      // The tangent point is k projected onto the line; its distance from k is the circle's
      // radius.
      t = ProjectOnLine(e.P0, e.P1, k);
      break;
    case TEditEntityKind::Arc:
      if (SamePointXY(k, e.Arc.Centre)) return Message(ConstructionMessage::CircleAboutEntityPoint);
      t = PointTowards(k, e.Arc.Centre, SingleRadius(e));
      break;
    case TEditEntityKind::Other:
      // Unlike PerpendicularLine, another class gives no message here.
      return {};
  }
  if (!IsFinite(t) || !IsFinite(k)) return Message(ConstructionMessage::BadNumber);
  // A circle of no radius is no circle.
  if (SamePointXY(t, k)) return Message(ConstructionMessage::CircleAboutEntityPoint);
  // The circle is built from k and the tangent point t, so its radius is their distance.
  return NewEntity(ArcGeometry(k, t, 0, 0), layer);
}

bool FinishConstruction(TQZPrg2D& program, TConstruction construction) {
  if (!construction.Made()) {
    // Without a message, or without user services, a failure is silent.
    if (!construction.Message || !program.Services) return false;
    std::string text = program.LangString(*construction.Message);
    // The wrong-class warning also tells which entities can be picked.
    if (construction.Message == ConstructionMessage::WrongClass)
      text += "\r\n" + program.LangString(LangKey::SelectLineArcCircle);
    program.Services->MessageBox(text, program.LangString(LangKey::WarningCaption), TMessageIcon::Warning,
                                 TMessageButtons::Ok);
    return false;
  }
  TQZCmp2D* drawing = DrawingOf(program);
  // Without a drawing nothing is added and the result is false.
  if (!drawing) return false;
  ApplyEditResult(*drawing, dynamic_cast<TUndoRedo*>(program.Undo), std::move(construction.Result));
  return true;
}

// ---------------------------------------------------------------------------------------------- states

TConstructionParam::TConstructionParam(const TCADStateClass* afterState, TInfoEdit* panel)
    : TQZD2D_SelectObjectsParam(PickAperture, afterState), Panel(panel) {}

// First step: keep the picked entity and ask for the point the perpendicular starts from.
TLineaPerpend::TLineaPerpend(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  KeepAndAskForPoint(program, Param.get(), TMyLineaPerPunto::StaticClass(), next);
}

TMyLineaPerPunto::TMyLineaPerPunto(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto& prg = static_cast<TQZPrg2D&>(program);
  TConstructionParam& p = ConstructionParamOf(Param.get(), "TMyLineaPerPunto: Invalid param");
  TObject2D* entity = KeptEntity(prg, p);
  // The snapped point is used as k.
  const TPointXY k = ToPointXY(prg.GetSnappedPoint());
  // An entity that went meanwhile gives an empty construction, which finishes silently.
  TConstruction made = entity ? PerpendicularLine(*entity, k, CurrentLayer(prg)) : TConstruction{};
  // The parameter is freed before the result is applied; p is not used after this.
  FreeParam();
  FinishConstruction(prg, std::move(made));
  next = program.DefaultState;
}

TMyLineaTan2A::TMyLineaTan2A(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto& prg = static_cast<TQZPrg2D&>(program);
  TConstructionParam& p = ConstructionParamOf(Param.get(), "TMyLineaTan2A: Invalid param");
  const std::vector<TObject2D*> picked = Picked(prg, p);
  // Fewer than two objects (one may have left the drawing) gives an empty construction; the two
  // pick points choose among the four tangents.
  TConstruction made = picked.size() < 2 ? TConstruction{}
                                         : TangentLineTwoArcs(*picked[0], *picked[1], ToPointXY(prg.PickPoint1),
                                                              ToPointXY(prg.PickPoint2), CurrentLayer(prg));
  FreeParam();
  FinishConstruction(prg, std::move(made));
  next = program.DefaultState;
}

TMyLineaTanAngle::TMyLineaTanAngle(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto& prg = static_cast<TQZPrg2D&>(program);
  TConstructionParam& p = ConstructionParamOf(Param.get(), "TMyLineaTanAngle: Invalid param");
  const std::vector<TObject2D*> picked = Picked(prg, p);
  // Without a panel, length and angle are both 0.
  const double length = p.Panel ? p.Panel->Parameter(TangentLengthParameter) : 0;
  const double angle = p.Panel ? p.Panel->Parameter(TangentAngleParameter) : 0;
  TConstruction made = picked.empty() ? TConstruction{}
                                      : TangentLineAtAngle(*picked[0], length, angle,
                                                           ToPointXY(prg.CurrentViewportPoint()), CurrentLayer(prg));
  FreeParam();
  FinishConstruction(prg, std::move(made));
  next = program.DefaultState;
}

// First step: keep the picked entity and ask for the centre of the tangent circle.
TMyArcoTan1::TMyArcoTan1(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  KeepAndAskForPoint(program, Param.get(), TMyArcoTan1Punto::StaticClass(), next);
}

TMyArcoTan1Punto::TMyArcoTan1Punto(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto& prg = static_cast<TQZPrg2D&>(program);
  TConstructionParam& p = ConstructionParamOf(Param.get(), "TMyArcoTan1Punto: Invalid param");
  TObject2D* entity = KeptEntity(prg, p);
  const TPointXY k = ToPointXY(prg.GetSnappedPoint());
  // The circle is recorded for undo like the other constructions, so that it can be taken back.
  TConstruction made = entity ? CircleTangentToEntity(*entity, k, CurrentLayer(prg)) : TConstruction{};
  FreeParam();
  FinishConstruction(prg, std::move(made));
  next = program.DefaultState;
}

// The circle tangent to two entities reuses the fillet command, passing true.
std::vector<TCommandRow> ConstructionCommandRows() {
  using C = TCommandContext;
  return {
      ConstructionRow(CommandId::LinePerpendicular, "mnuLinePerp", "line-perpendicular", std::nullopt, "sbtLine",
                      MainHint::LinePerpendicular,
                      [](C& c) {
                        // The perpendicular line has no panel mode, so its panel is hidden.
                        HidePanel(c.Panel);
                        StartSelection(c.Program, TLineaPerpend::StaticClass(), &c.Panel, false);
                      }),
      ConstructionRow(CommandId::LineTangent2Arcs, "mnuLineTangent2Arc", "line-tangent-two",
                      PanelMode::LineTangent2Arcs, "sbtLine", MainHint::LineTangent2Arcs,
                      [](C& c) { StartSelection(c.Program, TMyLineaTan2A::StaticClass(), &c.Panel, true); }),
      ConstructionRow(CommandId::LineTangentAngle, "mnuLineTangentAngle", "line-tangent-angle",
                      PanelMode::LineTangentAngle, "sbtLine", MainHint::LineTangentAngle,
                      [](C& c) { StartSelection(c.Program, TMyLineaTanAngle::StaticClass(), &c.Panel, false); }),
      ConstructionRow(CommandId::CircleTangent1, "mnuArcTangent1", "circle-tangent-one", PanelMode::CircleTangent1,
                      "sbtArc", MainHint::CircleTangent1,
                      [](C& c) { StartSelection(c.Program, TMyArcoTan1::StaticClass(), &c.Panel, false); }),
      ConstructionRow(CommandId::CircleTangent2, "mnuArcTangent2", "circle-tangent-two", PanelMode::CircleTangent2,
                      "sbtArc", MainHint::CircleTangent2, [](C& c) { StartFilletCommand(c.Program, c.Panel, true); }),
  };
}

}  // namespace vorlan
