#pragma once
// How the simulation draws its moves: rapids as yellow lines two pixels wide, feed moves and arcs as aqua
// lines, and with the solid option the area the tool sweeps, filled silver. The shapes are computed in
// world coordinates (so they can be checked without a screen) and drawn through a canvas with the view's
// matrix; the view drawer puts them on the drawing view over the drawing, adding nothing to it.

#include <vector>

#include "model/Layer.h"
#include "nc/Simulatore2D.h"
#include "nc/ToolShape.h"
#include "platform/Canvas.h"

namespace vorlan {

constexpr TColor ColorAqua = RGBColor(0, 255, 255);

struct TSimPaintOptions {
  bool Solid = false;
  double ToolRadius = 0;
  // A V-bit: the swept area is as wide as the V at the move's heights (ToolRadius its widest).
  TToolShape Cone;
  double SimulTol = 0.1;
  double SystemTol = 0.0001;
  // The pen style of the simulation's layer; its colour and width are the simulation's own.
  TPen LayerPen;
  std::vector<bool> Pattern;
  // A laser program (the definition has a laser power word): moves are drawn as the beam leaves them.
  // Solid paints each burning move as a band as wide as the spot (ToolRadius; a line without one) in a
  // grey as dark as its power, and each beam-off move at feed in white, the material the beam passes
  // over; rapids are not drawn, so what is seen is what burns. Without Solid, burns are aqua lines and
  // beam-off moves thin yellow ones.
  bool Laser = false;
};

// The grey a burn of power (0 to 1) is painted in: white at 0, black at full power.
TColor BurnColor(double power);
// The band a beam of half width r leaves along a straight move: a rectangle with square ends, so that the
// dots of a raster engraving meet without overlapping; a square about the point when the ends coincide.
std::vector<TPointXY> BurnBand(const TPointXY& from, const TPointXY& to, double r, double systemTol);

// The points turned from start about centre by sweep (signed: positive counter-clockwise) in the
// segments of SimArcSegments; the start point is not repeated.
std::vector<TPointXY> SimArcPoints(const TPointXY& centre, const TPointXY& start, double sweep, double tol);
// The area a tool of radius r sweeps along a straight move: a circle when the ends coincide.
std::vector<TPointXY> SweptLine(const TPointXY& from, const TPointXY& to, double r, double tol, double systemTol);
// The area a tool sweeps along a straight move while its radius changes evenly from r0 to r1 (a V-bit
// going down or up): the hull of the circles at both ends, the larger circle when it holds the other.
std::vector<TPointXY> SweptTaper(const TPointXY& from, const TPointXY& to, double r0, double r1, double tol,
                                 double systemTol);
// The area a tool of radius r sweeps along an arc move: a ring sector with half-circle caps; when the
// arc's radius is not above r the inner side is the centre alone.
std::vector<TPointXY> SweptArc(const TSimMove& arc, double r, double tol);
// A circle as a closed outline.
std::vector<TPointXY> SimCircle(const TPointXY& centre, double r, double tol);

// Draws one move on the canvas through view (world to pixels).
void PaintSimMove(TCanvas& canvas, const TMatrix2D& view, const TSimMove& move, const TSimPaintOptions& options);

}  // namespace vorlan
