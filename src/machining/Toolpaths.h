#pragma once
// The toolpath generators: each turns the chains of an operation and its parameters into the NC curves
// of its toolpath, touching neither drawing nor window.
//
// - Contour: the chain itself (no compensation) or its offset by CompOffset + StockXY outside or inside,
//   with rough and finish side passes, lead-in and lead-out, every pass at every depth level.
// - Pocket: closed chains with the chains inside them as islands, cleared by parallel zig-zag lines or
//   offset rings, then finished along the walls and islands, level by level.
// - Drill: every hole of the point chains once, in the user's drilling order when one is applied
//   (ChainAux::FixedStart on a chain) and otherwise nearest next from the origin, in one curve with the
//   drilling cycle.
//
// Offsets go through the polygon wrapper; their rings are fitted back into lines and arcs, and the arcs
// that belong to the chain's own arcs or to its corners take their exact centres, so a program has arcs
// where the drawing has them.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/Chains.h"
#include "geometry/PartNesting.h"
#include "geometry/PolygonClipper.h"
#include "machining/CurvaNci.h"
#include "machining/EntryMoves.h"
#include "machining/OpManager.h"
#include "machining/ParametriOperazione.h"
#include "platform/Progress.h"

namespace vorlan {

// How closely the generated paths follow the exact offset.
struct TToolpathTolerances {
  double Chord = 0.0005;        // arcs flattened for the polygon work
  double Fit = 0.002;           // rings fitted back into lines and arcs
  double ArcSnap = 0.003;       // a fitted arc takes an exact centre when its ends lie this close to that circle
  double MaxArcRadius = 10000;  // larger fitted arcs stay lines
  double Simplify = 0.002;      // straight runs of a chain thinned within this before the polygon work
  double TabHeight = 1;         // contour tabs stand this high above the final depth (a setting)
  // The window's Cancel and progress bar: the generators look at it between chains and rings and raise
  // ECancelled once it is cancelled, adding nothing to their curves.
  TProgress* Progress = nullptr;
};

// The heights of the depth passes from the top of the part down to the final depth: PassCount passes of
// PassDepth, then the remainder pass; the last is always DepthTotal. A depth at or above the top gives
// the single height DepthTotal.
std::vector<double> DepthLevels(const TParametriOperazione& params);

// The side passes of a contour or pocket wall, from the first cut to the last: the distances of the
// tool centre from the wall (CompOffset + StockXY for the last).
std::vector<double> SidePassOffsets(const TParametriOperazione& params);

// Sides by nesting met chains that cross another chain or themselves; the message names them.
class EChainsCross : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The chains' outlines as the nesting and the offsets see them (ChainOutline within the tolerances).
std::vector<TNestOutline> ChainNestOutlines(const TListaCatene& chains, const TToolpathTolerances& tolerances = {});
// The message that names the crossing chains by their IDs.
std::string CrossingMessage(const TListaCatene& chains, const TNesting& nesting);

// The contour's cuts go in nesting order: whatever a closed chain holds is cut before it, and among the
// cuts free to go, the one starting nearest the tool next (a closed path starts where it is nearest
// unless its chain's start is fixed or the leads go to the middle). With sides by nesting (PartSides)
// closed chains of material are cut outside, holes inside and open chains on the line; crossing chains
// then raise EChainsCross and nothing is added to curves.
//
// Every contour and pocket curve the tool enters from above gets the operation's entry (EntryMoves.h):
// a helix where one fits without touching a wall, else a ramp along the curve, else a plunge; notes,
// when given, get what each chain (contour), region (pocket) or hole (drilling) got and why. Entry
// values the operation cannot use raise EEntryParams and nothing is added to curves.
void ContourToolpath(const TListaCatene& chains, const TParametriOperazione& params, TListaCurveNci& curves,
                     const TToolpathTolerances& tolerances = {}, TEntryNotes* notes = nullptr);
void PocketToolpath(const TListaCatene& chains, const TParametriOperazione& params, TListaCurveNci& curves,
                    const TToolpathTolerances& tolerances = {}, TEntryNotes* notes = nullptr);
// With helical boring, holes larger than the tool (the diameter a point chain keeps for a circle, see
// PointChainDiameter, or a circle chained as a contour) are bored: each is a path curve of its own after
// the drilling curve: a helix at the hole's radius less the tool's from the top down to the depth at the
// ramp angle, a full turn at the bottom and a move to the centre, where the tool goes up.
void DrillToolpath(const TListaCatene& chains, const TParametriOperazione& params, TListaCurveNci& curves,
                   TEntryNotes* notes = nullptr);

// V-carve values the generator cannot use (the tool, its angle and flat, the depth, the clear tool).
// Callers that refuse entry values refuse these the same way.
class EVCarveParams : public EEntryParams {
 public:
  using EEntryParams::EEntryParams;
};

// How deep the V goes where the region is 2r wide: the V's radius at the top is depth * TanHalf plus the
// flat's radius, so that its flanks just touch both walls; never deeper than MaxDepth (the operation's
// deepest Z and the depth at which the V reaches the tool's diameter), where its radius is MaxRadius.
struct TVCarveShape {
  double TanHalf = 1;
  double FlatRadius = 0;
  double MaxDepth = 0;
  double MaxRadius = 0;
  double DepthAt(double radius) const;
};
TVCarveShape VCarveShapeOf(const TParametriOperazione& params);
// What the V-carve cannot use, as a message; empty when the values are fine.
std::string VCarveParamsProblem(const TParametriOperazione& params, const TVCarveSettings& settings);
// The region a V-carve cuts: the closed chains read even-odd, as polygons with their outlines
// counter-clockwise. Open chains are named in warnings and skipped.
TPolygonSetXY VCarveRegion(const TListaCatene& chains, const TToolpathTolerances& tolerances = {},
                           std::vector<std::string>* warnings = nullptr);

// V-carve: the V-bit along the medial axis of the region at the depth of its shape (curves with a height
// per vertex), in the order that keeps the moves between them short. Where the region is wider than
// MaxRadius the V cuts along the walls shrunk by it at the deepest (curves at that Z), and with a clear
// tool the floor inside is cleared first by its pocket (curves marked NcCurveAux::ClearTool). Values it
// cannot use raise EVCarveParams and nothing is added to curves.
void VCarveToolpath(const TListaCatene& chains, const TParametriOperazione& params, const TVCarveSettings& settings,
                    TListaCurveNci& curves, const TToolpathTolerances& tolerances = {}, TEntryNotes* notes = nullptr,
                    std::vector<std::string>* warnings = nullptr);

// Laser values the generators cannot use (LaserSettingsProblem). Callers that refuse entry values
// refuse these the same way.
class ELaserParams : public EEntryParams {
 public:
  using EEntryParams::EEntryParams;
};

// Laser cut: the chains on the line, or with a kerf offset by half of it (parts outside, holes inside as
// the nesting tells them, holes first), every pass of a chain in a row at one height. Over the tabs the
// head runs on with the beam off. Every curve carries its power per vertex (0 over a tab).
void LaserCutToolpath(const TListaCatene& chains, const TParametriOperazione& params, const TLaserSettings& laser,
                      TListaCurveNci& curves, const TToolpathTolerances& tolerances = {});

// One burning stretch of a scan line, from From to To (From < To).
struct TFillSpan {
  double From = 0;
  double To = 0;
};
// Where the horizontal line at y lies inside the polygons (even-odd), left to right.
std::vector<TFillSpan> FillSpans(const TPolygonSetXY& region, double y);
// The region a laser fill burns: the closed chains read even-odd. Open chains are named in warnings and
// skipped.
TPolygonSetXY LaserFillRegion(const TListaCatene& chains, const TToolpathTolerances& tolerances = {},
                              std::vector<std::string>* warnings = nullptr);
// Laser fill: scan lines Interval apart at Angle degrees, centred on the region, one curve per line,
// bidirectional. A line burns at the power over the region and runs with the beam off (power 0) over the
// gaps and holes between, and for Overscan beyond its ends. Passes repeat the whole fill.
void LaserFillToolpath(const TListaCatene& chains, const TParametriOperazione& params, const TLaserSettings& laser,
                       TListaCurveNci& curves, const TToolpathTolerances& tolerances = {},
                       std::vector<std::string>* warnings = nullptr);

// The parameters a new operation of the kind starts with, around the given tool: the compensation by
// its radius (outside for a contour, inside for a pocket), a feed plane 5 above the top at 0, the tool's
// own depth per pass and that depth as the final one, one side pass, and for a pocket zig-zag at 40 %
// step-over with one finishing pass. A laser operation works at the top (0) with no depth, its tool the
// beam: the given tool's number and name, its feed rate the head's speed.
void NewOperationParams(TParametriOperazione& params, std::uint8_t kind, const TDatiUtensile& tool);

// Replaces the operation's NC curves by those of its kind computed from its chains and parameters.
// Returns how many curves it made (four-axis operations keep theirs and give 0; an image engraving has
// none: its moves are made as its program is written). When the generator
// throws (EChainsCross, EEntryParams), the operation keeps the curves it had. Chains the kind cannot use
// and skips (a V-carve's open chains) are named in warnings.
int ComputeToolpath(TOpManagerField& op, const TToolpathTolerances& tolerances = {}, TEntryNotes* notes = nullptr,
                    std::vector<std::string>* warnings = nullptr);

// The lengths of a toolpath in the plane: what is cut (paths at their heights) and what is moved
// between cuts (from the end of each curve to the start of the next, and from hole to hole).
struct TToolpathLengths {
  double Cut = 0;
  double Rapid = 0;
};
TToolpathLengths ToolpathLengths(const TListaCurveNci& curves);

// ------------------------------------------------------------------------------------- shared pieces

// Circles a fitted arc may be snapped to: the chains' arcs and corners at one offset distance.
class TArcSnapper {
 public:
  TArcSnapper(const TListaCatene& chains, double offset, double tolerance);
  TArcSnapper(const std::vector<const TACurva*>& contours, double offset, double tolerance);
  // Moves the centres of arcs whose ends lie on a known circle onto that circle's centre.
  void Snap(TACurva& path) const;

 private:
  struct TCircle {
    TPointXY Centre;
    double Radius;
  };
  void Add(const TACurva& contour, double offset);
  const TCircle* Find(const TPointXY& start, const TPointXY& end, const TPointXY& fittedCentre) const;
  long long Key(long long ix, long long iy) const { return ix * 73856093LL ^ iy * 19349663LL; }

  double Tolerance;
  double Cell = 1;
  std::vector<TCircle> Circles;
  std::vector<std::pair<long long, int>> Index;  // sorted by cell key
};

// The chain's path as polygon corners: its arcs as chords within chordTolerance, its runs of straight
// segments thinned (Douglas-Peucker) so that no dropped corner lies farther than simplify from the
// result. Traced outlines carry many tiny segments whose corners only slow the polygon work down.
std::vector<TPointXY> ChainOutline(const TACurva& chain, double chordTolerance, double simplify);

// The region inside closed chains read even-odd (a part's holes out, islands inside them in again), as
// polygons with their outlines counter-clockwise and their holes clockwise. An open chain is named in
// warnings ("chain N is open: " and openChainNote) and skipped; progress is looked at per chain.
TPolygonSetXY ClosedChainsRegion(const TListaCatene& chains, const TToolpathTolerances& tolerances,
                                 std::vector<std::string>* warnings, std::string_view openChainNote);

// A closed ring as a closed contour of lines and arcs, starting at its first point and running as the
// ring runs.
void RingToContour(const TPolygonXY& ring, double fitTolerance, double maxRadius, TACurva& contour);

// The middle of the arc from start to end about centre in the direction of kind (1 or -1).
TPointXY ArcMiddle(const TPointXY& start, const TPointXY& end, const TPointXY& centre, std::int32_t kind);

// Turns a ring so that it starts at its corner nearest to p.
void StartRingNear(TPolygonXY& ring, const TPointXY& p);

// Whether the straight move from a to b stays inside the region (non-zero) of the polygons: it crosses
// none of their edges (touching at its ends allowed) and its middle lies inside.
bool SegmentInsideRegion(const TPointXY& a, const TPointXY& b, const TPolygonSetXY& region);

// Whether the move from a to b crosses an edge of the polygons (touching at its ends does not count).
bool SegmentCrossesBoundary(const TPointXY& a, const TPointXY& b, const TPolygonSetXY& region);

// Whether p lies inside the region (non-zero winding) of the polygons.
bool PointInsideRegion(const TPointXY& p, const TPolygonSetXY& region);

}  // namespace vorlan
