/*
 * Builds the table rows of the creation commands and runs them through the standard command table.
 * Each row's start function makes a placeholder object with ID -1. That object is either collapsed
 * at the origin or sized from the panel's typed values. It becomes the parameter of one drawing
 * task: sized primitives entered with a fixed number of clicks, unsized ones of any length,
 * objects placed whole, or three-point arcs and circles. DrawCommandMode and StartDrawCommand look
 * an id up in StandardCommands and act only on rows of kind Create.
 */
#include "editing/DrawCommands.h"

#include <cmath>
#include <numbers>

#include "editing/InfoEdit.h"
#include "editing/PointPatterns.h"
#include "interaction/DrawTasks.h"

namespace vorlan {

namespace {

// Panel angles are typed in degrees, but the trigonometry and the arc constructors take radians,
// so 90 becomes pi/2.
constexpr double DegreesToRadians = std::numbers::pi / 180.0;

TPoint2D Origin() {
  return MakePoint2D(0, 0);
}

// A primitive entered with a fixed number of clicks. The opposite corner of a rectangle or an ellipse
// is free: only lines (and polylines) follow the orthogonal mode.
void StartSized(TQZPrg2D& program, std::unique_ptr<TPrimitive2D> primitive, bool ortho) {
  // The primitive's ownership moves into the task's parameter, together with the ortho flag given
  // by the caller.
  program.StartOperation(TQZ2D_DrawSizedPrimitive::StaticClass(),
                         std::make_unique<TQZ2D_DrawSizedPrimitiveParam>(nullptr, ortho, 0, std::move(primitive)));
}

void StartUnsized(TQZPrg2D& program, std::unique_ptr<TPrimitive2D> primitive) {
  program.StartOperation(TQZ2D_DrawUnSizedPrimitive::StaticClass(),
                         std::make_unique<TQZ2D_DrawUnSizedPrimitiveParam>(nullptr, true, 0, std::move(primitive)));
}

// The object arrives with its size and angles already set from the panel, measured from the
// origin.
void StartPlacing(TQZPrg2D& program, std::unique_ptr<TObject2D> object) {
  program.StartOperation(TQZ2D_PositionObject::StaticClass(),
                         std::make_unique<TQZ2D_PositionObjectParam>(nullptr, std::move(object)));
}

// One task serves both cases: arc says whether the three points give an arc or a full circle. The
// placeholder arc has both points at the origin and start and end angles of 0.
void StartThreePoints(TQZPrg2D& program, bool arc) {
  program.StartOperation(TQZ2D_DrawArco3Pt::StaticClass(),
                         std::make_unique<TQZ2D_DrawArcoPrimitiveParam>(
                             nullptr, std::make_unique<TArco2D>(-1, Origin(), Origin(), 0, 0), arc));
}

// A row of a creation command, placed in the Create toolbar.
TCommandRow Row(CommandId id, const char* name, const char* icon, std::optional<PanelMode> mode, const char* group,
                std::function<void(TCommandContext&)> start, std::string_view hint = "", const char* shortcut = "") {
  // Only the three drop-down groups get a caption. Any other group, including the empty one of the
  // rectangle, polyline and spline rows, gets an empty caption.
  const std::string_view g = group;
  const char* groupText = g == "sbtPoint" ? "Point" : g == "sbtLine" ? "Line" : g == "sbtArc" ? "Circle and arc" : "";
  TCommandRow row =
      MakeCommandRow(id, name, icon, TCommandKind::Create, "tbrCreate", group, groupText, std::move(start));
  row.HintKey = std::string(hint);
  row.Shortcut = shortcut;
  row.Mode = mode;
  return row;
}

}  // namespace

std::vector<TCommandRow> DrawCommandRows() {
  using C = TCommandContext;
  // Rows are listed in button order. The typed rows read the panel's values when the command
  // starts, not when the rows are built.
  return {
      Row(
          CommandId::Point, "mnuPointPosition", "point", PanelMode::Point, "sbtPoint",
          [](C& c) { StartSized(c.Program, std::make_unique<TPunto2D>(-1, Origin()), true); }, MainHint::Point),
      Row(
          CommandId::LineEndPoints, "mnuLineEndPt", "line-two-points", PanelMode::Line, "sbtLine",
          [](C& c) { StartSized(c.Program, std::make_unique<TLine2D>(-1, Origin(), Origin()), true); }, "", "F4"),
      Row(CommandId::LinePolar, "mnuLinePolar", "line-polar", PanelMode::LinePolar, "sbtLine",
          [](C& c) {
            // Parameter 0 is the length and parameter 1 the angle; the end point is length times
            // (cos, sin) of the angle from the origin, so 10 at 90 degrees ends at about (0, 10).
            const double length = c.Panel.GetParameter(0);
            const double angle = c.Panel.GetParameter(1) * DegreesToRadians;
            StartPlacing(c.Program, std::make_unique<TLine2D>(
                                        -1, Origin(), MakePoint2D(length * std::cos(angle), length * std::sin(angle))));
          }),
      Row(CommandId::Rectangle, "sbtRectangle", "rectangle", PanelMode::Rectangle, "",
          [](C& c) { StartSized(c.Program, std::make_unique<TFrame2D>(-1, Origin(), Origin()), false); }),
      Row(CommandId::CircleCentrePoint, "mnuCircleCtPt", "circle-centre-point", PanelMode::CircleCentrePoint, "sbtArc",
          [](C& c) { StartSized(c.Program, std::make_unique<TCerchio2D>(-1, Origin(), Origin()), true); }),
      Row(CommandId::CircleCentreDiameter, "mnuCircleCtDia", "circle-diameter", PanelMode::CircleCentreDiameter,
          "sbtArc",
          [](C& c) {
            // The second point lies on the circle, half the typed diameter to the right of the
            // centre: a diameter of 8 puts it at (4, 0).
            StartPlacing(c.Program,
                         std::make_unique<TCerchio2D>(-1, Origin(), MakePoint2D(c.Panel.GetParameter(0) / 2, 0)));
          }),
      Row(CommandId::Circle3Points, "mnuCircle3Pt", "circle-three-points", PanelMode::ThreePoints, "sbtArc",
          [](C& c) { StartThreePoints(c.Program, false); }),
      Row(CommandId::ArcCentrePointAngles, "mnuArcCtPtSaEa", "arc-centre-angles", PanelMode::ArcCentre, "sbtArc",
          [](C& c) {
            c.Program.StartOperation(TQZ2D_DrawArcoPrimitive::StaticClass(),
                                     std::make_unique<TQZ2D_DrawArcoPrimitiveParam>(
                                         nullptr, std::make_unique<TArco2D>(-1, Origin(), Origin(), 0, 0)));
          }),
      Row(CommandId::ArcPolar, "mnuArcPolar", "arc-polar", PanelMode::ArcPolar, "sbtArc",
          [](C& c) {
            // Parameter 0 is the radius, set as the point (r, 0); parameters 1 and 2 are the start
            // and end angles, turned from degrees into radians.
            StartPlacing(c.Program, std::make_unique<TArco2D>(-1, Origin(), MakePoint2D(c.Panel.GetParameter(0), 0),
                                                              c.Panel.GetParameter(1) * DegreesToRadians,
                                                              c.Panel.GetParameter(2) * DegreesToRadians));
          }),
      Row(CommandId::Arc3Points, "mnuArc3Pt", "arc-three-points", PanelMode::ThreePoints, "sbtArc",
          [](C& c) { StartThreePoints(c.Program, true); }),
      Row(CommandId::EllipseClosed, "mnuEllipseClose", "ellipse", PanelMode::Ellipse, "sbtArc",
          [](C& c) { StartSized(c.Program, std::make_unique<TEllipse2D>(-1, Origin(), Origin()), false); }),
      Row(CommandId::EllipseOpen, "mnuEllipseOpen", "ellipse-open", PanelMode::Ellipse, "sbtArc",
          [](C& c) {
            c.Program.StartOperation(TQZ2D_DrawEOPrimitive::StaticClass(),
                                     std::make_unique<TQZ2D_DrawEOPrimitiveParam>(
                                         nullptr, std::make_unique<TEllipseOpen2D>(-1, Origin(), Origin(), 0, 0)));
          }),
      Row(CommandId::Polyline, "sbtPoly", "polyline", PanelMode::Polyline, "",
          [](C& c) { StartUnsized(c.Program, std::make_unique<TPolyline2D>(-1, std::vector<TPoint2D>{})); }),
      Row(CommandId::Spline, "sbtSpline", "spline", PanelMode::Spline, "",
          [](C& c) { StartUnsized(c.Program, std::make_unique<TBSpline2D>(-1, std::vector<TPoint2D>{})); }),
  };
}

// A row of another kind is treated like an unknown id, and a Create row whose Mode is empty also
// yields none.
std::optional<PanelMode> DrawCommandMode(CommandId id) {
  const TCommandRow* row = StandardCommands().Find(id);
  if (!row || row->Kind != TCommandKind::Create) return std::nullopt;
  return row->Mode;
}

bool StartDrawCommand(CommandId id, TQZPrg2D& program, TInfoEdit& panel) {
  // The kind is checked before running, so an id of another command kind is never started from
  // here.
  const TCommandRow* row = StandardCommands().Find(id);
  if (!row || row->Kind != TCommandKind::Create) return false;
  TCommandContext context{program, panel};
  return StandardCommands().Run(id, context);
}

}  // namespace vorlan
