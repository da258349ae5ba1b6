#pragma once
// Measuring the distance between two points: the first click fixes a point, a rubber line follows the
// cursor and the command parameter panel (in its distance mode) shows both points, the difference, the
// distance and the angle; the second click leaves the measured line on the screen until the next
// refresh, and the next click starts a new measure. Nothing in the drawing changes.

#include "interaction/ViewTasks.h"

namespace vorlan {

class TSCSel2PuntiParam : public TCAD2DCommonParam {
 public:
  using TCAD2DCommonParam::TCAD2DCommonParam;
  TPoint2D Point1{0, 0, 1};
  TPoint2D Point2{0, 0, 1};
};

class TSCSel2Punti : public TCADState {
  VORLAN_CAD_STATE(TSCSel2Punti)
 public:
  TSCSel2Punti(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param);
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key,
               std::uint32_t shift) override;

 private:
  TSCSel2PuntiParam& PointsParam();
  void ToggleLine();
  bool FirstPointSet = false;
  bool LineDrawn = false;
};

// The distance command: object snapping on, the two-point state.
void StartDistanceCommand(TQZPrg2D& program);

}  // namespace vorlan
