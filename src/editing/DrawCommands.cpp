#include "editing/DrawCommands.h"

#include <cmath>
#include <numbers>

#include "editing/InfoEdit.h"
#include "interaction/DrawTasks.h"

namespace vorlan {

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180.0;

struct TCommandRow {
  int Id;
  int Mode;
};

constexpr TCommandRow Rows[] = {
    {CommandId::Point, 1},
    {CommandId::LineEndPoints, 5},
    {CommandId::LinePolar, 6},
    {CommandId::Rectangle, 9},
    {CommandId::CircleCentrePoint, 11},
    {CommandId::CircleCentreDiameter, 12},
    {CommandId::Circle3Points, 13},
    {CommandId::ArcCentrePointAngles, 14},
    {CommandId::ArcPolar, 15},
    {CommandId::Arc3Points, 13},
    {CommandId::EllipseClosed, 19},
    {CommandId::EllipseOpen, 19},
    {CommandId::Polyline, 20},
    {CommandId::Spline, 21},
};

TPoint2D Origin() {
  return MakePoint2D(0, 0);
}

// A primitive entered with a fixed number of clicks. The opposite corner of a rectangle or an ellipse
// is free: only lines (and polylines) follow the orthogonal mode.
void StartSized(TQZPrg2D& program, std::unique_ptr<TPrimitive2D> primitive, bool ortho) {
  program.StartOperation(TQZ2D_DrawSizedPrimitive::StaticClass(),
                         std::make_unique<TQZ2D_DrawSizedPrimitiveParam>(nullptr, ortho, 0, std::move(primitive)));
}

void StartUnsized(TQZPrg2D& program, std::unique_ptr<TPrimitive2D> primitive) {
  program.StartOperation(TQZ2D_DrawUnSizedPrimitive::StaticClass(),
                         std::make_unique<TQZ2D_DrawUnSizedPrimitiveParam>(nullptr, true, 0, std::move(primitive)));
}

void StartPlacing(TQZPrg2D& program, std::unique_ptr<TObject2D> object) {
  program.StartOperation(TQZ2D_PositionObject::StaticClass(),
                         std::make_unique<TQZ2D_PositionObjectParam>(nullptr, std::move(object)));
}

void StartThreePoints(TQZPrg2D& program, bool arc) {
  program.StartOperation(TQZ2D_DrawArco3Pt::StaticClass(),
                         std::make_unique<TQZ2D_DrawArcoPrimitiveParam>(
                             nullptr, std::make_unique<TArco2D>(-1, Origin(), Origin(), 0, 0), arc));
}

}  // namespace

std::optional<int> DrawCommandMode(int id) {
  for (const TCommandRow& row : Rows)
    if (row.Id == id) return row.Mode;
  return std::nullopt;
}

std::optional<int> CommandRerunByMode(int mode) {
  switch (mode) {
    case 6:
      return CommandId::LinePolar;
    case 12:
      return CommandId::CircleCentreDiameter;
    case 15:
      return CommandId::ArcPolar;
    default:
      return std::nullopt;
  }
}

bool StartDrawCommand(int id, TQZPrg2D& program, TInfoEdit& panel) {
  const std::optional<int> mode = DrawCommandMode(id);
  if (!mode) return false;
  program.StopOperation();
  panel.SetMode(*mode);
  program.ObjectSnapOn = true;
  switch (id) {
    case CommandId::Point:
      StartSized(program, std::make_unique<TPunto2D>(-1, Origin()), true);
      break;
    case CommandId::LineEndPoints:
      StartSized(program, std::make_unique<TLine2D>(-1, Origin(), Origin()), true);
      break;
    case CommandId::LinePolar: {
      const double length = panel.GetParameter(0);
      const double angle = panel.GetParameter(1) * DegreesToRadians;
      StartPlacing(program, std::make_unique<TLine2D>(-1, Origin(),
                                                      MakePoint2D(length * std::cos(angle), length * std::sin(angle))));
      break;
    }
    case CommandId::Rectangle:
      StartSized(program, std::make_unique<TFrame2D>(-1, Origin(), Origin()), false);
      break;
    case CommandId::CircleCentrePoint:
      StartSized(program, std::make_unique<TCerchio2D>(-1, Origin(), Origin()), true);
      break;
    case CommandId::CircleCentreDiameter:
      StartPlacing(program, std::make_unique<TCerchio2D>(-1, Origin(), MakePoint2D(panel.GetParameter(0) / 2, 0)));
      break;
    case CommandId::Circle3Points:
      StartThreePoints(program, false);
      break;
    case CommandId::ArcCentrePointAngles:
      program.StartOperation(TQZ2D_DrawArcoPrimitive::StaticClass(),
                             std::make_unique<TQZ2D_DrawArcoPrimitiveParam>(
                                 nullptr, std::make_unique<TArco2D>(-1, Origin(), Origin(), 0, 0)));
      break;
    case CommandId::ArcPolar:
      StartPlacing(program, std::make_unique<TArco2D>(-1, Origin(), MakePoint2D(panel.GetParameter(0), 0),
                                                      panel.GetParameter(1) * DegreesToRadians,
                                                      panel.GetParameter(2) * DegreesToRadians));
      break;
    case CommandId::Arc3Points:
      StartThreePoints(program, true);
      break;
    case CommandId::EllipseClosed:
      StartSized(program, std::make_unique<TEllipse2D>(-1, Origin(), Origin()), false);
      break;
    case CommandId::EllipseOpen:
      program.StartOperation(TQZ2D_DrawEOPrimitive::StaticClass(),
                             std::make_unique<TQZ2D_DrawEOPrimitiveParam>(
                                 nullptr, std::make_unique<TEllipseOpen2D>(-1, Origin(), Origin(), 0, 0)));
      break;
    case CommandId::Polyline:
      StartUnsized(program, std::make_unique<TPolyline2D>(-1, std::vector<TPoint2D>{}));
      break;
    case CommandId::Spline:
      StartUnsized(program, std::make_unique<TBSpline2D>(-1, std::vector<TPoint2D>{}));
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace vorlan
