#pragma once
// Tabs on the chains of a contour operation: their projection onto the nearest chain, their list lines,
// their markers in the drawing and what they do to the toolpath.
//
// A marker is a group of a point at the tab, a circle of the tab width about it and the single-line
// text "tab" beside it. Markers are auxiliary objects of the drawing: drawn while the operation is being
// edited and never saved with the project, so a later operation cannot machine them.
//
// In the toolpath, every pass below the top of the tabs (the final depth plus the tab height) rises to
// that top over each tab: the tool leaves a bridge of the tab's width, since it rises half its diameter
// before the bridge and comes down half its diameter after it.

#include <cstdint>
#include <memory>
#include <string>

#include "geometry/Chains.h"
#include "machining/CurvaNci.h"
#include "machining/ListaTab.h"

namespace vorlan {

class TAppConfig;
class TContainer2D;
class TQZCmp2D;
class TVectFontRegistry;

// The tab moves to the nearest point of the chains: Distance, ChainPoint, SegmentIndex and ChainID.
// Without chains it keeps what it had.
void ProjectTab(TDatiTab& tab, const TListaCatene& chains);
// Every tab starts again from where it lies (PickPoint := ChainPoint) and is projected onto the chains
// as they are now: what an operation opened for editing does.
void ReprojectTabs(TListaTab& tabs, const TListaCatene& chains);

// "X" + x + " " + "Y" + y of the tab's place, as lengths are written.
std::string TabListLine(const TDatiTab& tab, const TAppConfig& config);

// The marker group of a tab: a point, a circle of diameter width and "tab" of height 0.2 x width in
// single-line font 1 (or the registry's default), set off by 1.5 text heights.
std::unique_ptr<TContainer2D> MakeTabMarker(const TDatiTab& tab, double width, const TVectFontRegistry* fonts);

// Markers in the drawing (auxiliary objects, on the current layer):
// - AddTabMarker adds the marker of one tab and keeps its ID in the tab;
// - DrawTabs projects every tab and adds the markers of those whose chain exists;
// - RemoveTabMarkers deletes every marker, keeping the tabs;
// - DeleteTab deletes one tab and its marker; DeleteAllTabs every tab and marker.
void AddTabMarker(TQZCmp2D& doc, TDatiTab& tab, double width, const TVectFontRegistry* fonts);
void DrawTabs(TQZCmp2D& doc, TListaTab& tabs, const TListaCatene& chains, const TVectFontRegistry* fonts);
void RemoveTabMarkers(TQZCmp2D& doc, TListaTab& tabs);
void DeleteTab(TQZCmp2D& doc, TListaTab& tabs, std::size_t index);
void DeleteAllTabs(TQZCmp2D& doc, TListaTab& tabs);

// Lifts the passes of curves that lie below topZ over each tab: such a pass is cut into pieces at the
// tab top along liftLength of its length about the pass point nearest to the tab. Tabs farther than
// reach from a pass leave it alone (another chain's tabs). Curves keep their order; a pass becomes its
// pieces in the order the tool runs them.
void LiftOverTabs(TListaCurveNci& curves, const TListaTab& tabs, double topZ, double liftLength, double reach);

}  // namespace vorlan
