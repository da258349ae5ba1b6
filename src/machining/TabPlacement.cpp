/*
 * Places tabs on the chains of an operation, keeps their markers in the drawing, and lifts
 * toolpath passes over them. A tab is first projected onto the nearest chain point. DrawTabs and
 * the marker functions keep each tab's Marker set to a drawing object ID, or to -1 when the tab
 * has no marker. LiftOverTabs does the toolpath work: Pieces splits a pass into lines and arcs,
 * each with the path length where it starts. Nearest finds the path length closest to a tab, and
 * SubPath rebuilds the curve between two such lengths. The pass is then emitted as alternating low
 * and lifted stretches.
 */
#include "machining/TabPlacement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "model/Container2D.h"
#include "model/Frame2D.h"
#include "model/JustifiedVectText2D.h"
#include "model/Punto2D.h"
#include "model/QZCmp2D.h"
#include "model/VectFont.h"
#include "platform/AppConfig.h"

namespace vorlan {

namespace {

// Used to bring raw angle differences into the signed sweep range of an arc.
constexpr double TwoPi = 2 * std::numbers::pi;

// One piece of a path: from the previous vertex to this one.
struct TPiece {
  // Copied from the previous vertex's Point; the kind of vertex 0 never matters.
  TPointXY From;
  // Carries the kind, the end point and, for arcs, the centre.
  TAVertice To;
  double Start = 0;  // path length at From
  double Length = 0;
  // Zero for straight pieces; for arcs, it is measured from From, so the arc's end is rebuilt from
  // this radius and not from To.Point.
  double Radius = 0;
  // Radians, as atan2 gives them, in (-pi, pi].
  double StartAngle = 0;
  double Sweep = 0;  // signed: positive counter-clockwise
};

double Angle(const TPointXY& centre, const TPointXY& p) {
  return std::atan2(p.Y - centre.Y, p.X - centre.X);
}

// Pieces start at vertex 1, so a path of n vertices gives n-1 pieces and a single vertex gives
// none. For an arc, the raw angle difference is pushed into the kind's direction. For example, a
// CCW arc from angle 0 to -pi/2 gives -pi/2 + 2pi = 3pi/2. Equal start and end angles give a full
// turn, not zero.
std::vector<TPiece> Pieces(const TACurva& path) {
  std::vector<TPiece> pieces;
  double s = 0;
  for (std::size_t i = 1; i < path.Vertices.size(); ++i) {
    TPiece piece;
    piece.From = path.Vertices[i - 1].Point;
    piece.To = path.Vertices[i];
    piece.Start = s;
    if (piece.To.Kind == VertexKind::Straight) {
      piece.Length = std::hypot(piece.To.Point.X - piece.From.X, piece.To.Point.Y - piece.From.Y);
    } else {
      const TPointXY& c = piece.To.Centre;
      piece.Radius = std::hypot(piece.From.X - c.X, piece.From.Y - c.Y);
      piece.StartAngle = Angle(c, piece.From);
      double sweep = Angle(c, piece.To.Point) - piece.StartAngle;
      if (piece.To.Kind == VertexKind::ArcCCW) {
        while (sweep <= 1e-12) sweep += TwoPi;
      } else {
        while (sweep >= -1e-12) sweep -= TwoPi;
      }
      piece.Sweep = sweep;
      // Arc length is radius times the absolute sweep; 3pi/2 at radius 2 gives 3pi.
      piece.Length = piece.Radius * std::abs(sweep);
    }
    // Each piece's Start is the sum of the earlier lengths, which is what Nearest and SubPath
    // compare against.
    s += piece.Length;
    pieces.push_back(piece);
  }
  return pieces;
}

TPointXY PointAt(const TPiece& piece, double along) {
  // Along is clamped to the piece, and a zero-length piece always yields From.
  const double t = piece.Length > 0 ? std::clamp(along / piece.Length, 0.0, 1.0) : 0.0;
  if (piece.To.Kind == VertexKind::Straight)
    return {piece.From.X + t * (piece.To.Point.X - piece.From.X), piece.From.Y + t * (piece.To.Point.Y - piece.From.Y)};
  // Interpolates the angle, so the point stays on the arc's circle for any along.
  const double a = piece.StartAngle + t * piece.Sweep;
  return {piece.To.Centre.X + piece.Radius * std::cos(a), piece.To.Centre.Y + piece.Radius * std::sin(a)};
}

// The path length at the point of the piece nearest to q, and the distance.
std::pair<double, double> Nearest(const TPiece& piece, const TPointXY& q) {
  // Along is measured from the piece's own start; Start is added only in the returned value.
  double along = 0;
  if (piece.To.Kind == VertexKind::Straight) {
    const double dx = piece.To.Point.X - piece.From.X;
    const double dy = piece.To.Point.Y - piece.From.Y;
    const double len2 = dx * dx + dy * dy;
    // Projects q onto the segment, clamps it to the ends, and uses 0 for a degenerate segment.
    const double t =
        len2 > 0 ? std::clamp(((q.X - piece.From.X) * dx + (q.Y - piece.From.Y) * dy) / len2, 0.0, 1.0) : 0;
    along = t * piece.Length;
  } else {
    // The angle of q measured from the start in the arc's direction; beyond the sweep the nearer end.
    double turn = Angle(piece.To.Centre, q) - piece.StartAngle;
    // Mirroring a clockwise arc lets the same [0, sweep] test serve both directions.
    if (piece.Sweep < 0) turn = -turn;
    turn = std::fmod(turn, TwoPi);
    // Brings turn into [0, 2pi), since fmod keeps the sign of its input.
    if (turn < 0) turn += TwoPi;
    const double sweep = std::abs(piece.Sweep);
    if (turn <= sweep)
      along = turn * piece.Radius;
    else
      along = (turn - sweep < TwoPi - turn) ? piece.Length : 0;
  }
  const TPointXY p = PointAt(piece, along);
  // The distance comes from the rebuilt point, so arcs and lines are compared in the same way.
  return {piece.Start + along, std::hypot(p.X - q.X, p.Y - q.Y)};
}

// The part of the path between lengths a and b (a < b) as a curve.
std::unique_ptr<TCurvaNci> SubPath(const std::vector<TPiece>& pieces, double a, double b, const TCurvaNci& source,
                                   double z) {
  // The sub-curve keeps the source's ID and Aux; only Z differs between the low and lifted
  // stretches.
  auto curve = std::make_unique<TCurvaNci>();
  curve->ID = source.ID;
  curve->Aux = source.Aux;
  curve->Z = z;
  bool started = false;
  for (const TPiece& piece : pieces) {
    const double end = piece.Start + piece.Length;
    // Pieces that only touch the interval at an end are skipped.
    if (end <= a || piece.Start >= b) continue;
    if (!started) {
      // The first overlapping piece contributes a straight start vertex at length a, possibly
      // partway along it.
      AddVertex(*curve, StraightVertex(PointAt(piece, std::max(0.0, a - piece.Start))));
      started = true;
    }
    // Copying the vertex keeps its kind and centre, so a trimmed arc stays on the same circle with
    // a shorter sweep.
    TAVertice v = piece.To;
    v.Point = PointAt(piece, std::min(piece.Length, b - piece.Start));
    AddVertex(*curve, v);
  }
  // Returns null when no piece overlapped; emit in LiftOverTabs then adds nothing.
  if (curve->Vertices.size() < 2) return nullptr;
  return curve;
}

}  // namespace

void ProjectTab(TDatiTab& tab, const TListaCatene& chains) {
  // When nothing is found, such as with no chains, the tab keeps all its earlier fields.
  const TChainNearest nearest = NearestPointOnChains(chains, tab.PickPoint);
  if (!nearest.Found()) return;
  tab.Distance = nearest.Distance;
  tab.ChainPoint = nearest.Point;
  tab.SegmentIndex = nearest.VertexIndex;
  tab.ChainID = nearest.ChainID;
}

void ReprojectTabs(TListaTab& tabs, const TListaCatene& chains) {
  for (TDatiTab& tab : tabs.Tabs) {
    // Starting from the last chain point lets a tab follow its chain after the chain has been
    // edited.
    tab.PickPoint = tab.ChainPoint;
    ProjectTab(tab, chains);
  }
}

std::string TabListLine(const TDatiTab& tab, const TAppConfig& config) {
  return "X" + config.FormatLength(tab.ChainPoint.X) + " " + "Y" + config.FormatLength(tab.ChainPoint.Y);
}

std::unique_ptr<TContainer2D> MakeTabMarker(const TDatiTab& tab, double width, const TVectFontRegistry* fonts) {
  const TPointXY& c = tab.ChainPoint;
  std::vector<std::unique_ptr<TObject2D>> members;
  members.push_back(std::make_unique<TPunto2D>(-1, MakePoint2D(c.X, c.Y)));
  // The circle is given by its centre and a point width/2 to the right, so its radius is width/2.
  members.push_back(std::make_unique<TCerchio2D>(-1, MakePoint2D(c.X, c.Y), MakePoint2D(c.X + width / 2, c.Y)));
  // For example, width 5 gives height 1 and a frame from (x+1.5, y+1.5) to (x+5.5, y+2.5).
  const double height = 0.2 * width;
  // A missing registry or a non-positive width leaves only the point and the circle.
  if (fonts && height > 0) {
    const TVectFont* font = fonts->FontAt(1) ? fonts->FontAt(1) : fonts->DefaultFont();
    if (font) {
      // Beside the point: 1.5 text heights to the right of it and above it.
      const double left = c.X + 1.5 * height;
      const double top = c.Y + 1.5 * height + height;
      TRect2D frame;
      frame.Corner1 = MakePoint2D(left, top - height);
      frame.Corner2 = MakePoint2D(left + 4 * height, top);
      members.push_back(std::make_unique<TJustifiedVectText2D>(-1, "tab", height, frame, font, fonts));
    }
  }
  auto marker = std::make_unique<TContainer2D>(-1, std::move(members));
  return marker;
}

void AddTabMarker(TQZCmp2D& doc, TDatiTab& tab, double width, const TVectFontRegistry* fonts) {
  TContainer2D* added = doc.AddAuxiliaryObject(MakeTabMarker(tab, width, fonts));
  // The tab keeps -1 when the drawing did not return the added object.
  tab.Marker = added ? added->ID : -1;
}

void DrawTabs(TQZCmp2D& doc, TListaTab& tabs, const TListaCatene& chains, const TVectFontRegistry* fonts) {
  for (TDatiTab& tab : tabs.Tabs) {
    // The tab is projected first, so the marker sits at the current chain point.
    ProjectTab(tab, chains);
    const bool onChain =
        std::any_of(chains.begin(), chains.end(), [&](const auto& chain) { return chain->ID == tab.ChainID; });
    // Tabs whose ChainID matches no chain get no marker, and their Marker field is left as it was.
    if (onChain) AddTabMarker(doc, tab, tabs.TabWidth, fonts);
  }
}

void RemoveTabMarkers(TQZCmp2D& doc, TListaTab& tabs) {
  std::vector<std::int32_t> ids;
  for (TDatiTab& tab : tabs.Tabs) {
    // Each tab is reset to -1, and all the markers are deleted in one call.
    if (tab.Marker >= 0) ids.push_back(tab.Marker);
    tab.Marker = -1;
  }
  if (!ids.empty()) doc.DeleteObjects(ids);
}

void DeleteTab(TQZCmp2D& doc, TListaTab& tabs, std::size_t index) {
  // An index past the end does nothing.
  if (index >= tabs.Tabs.size()) return;
  // The marker is deleted before the erase, because the erase discards the ID.
  if (tabs.Tabs[index].Marker >= 0) doc.DeleteObjects({tabs.Tabs[index].Marker});
  tabs.Tabs.erase(tabs.Tabs.begin() + static_cast<std::ptrdiff_t>(index));
}

void DeleteAllTabs(TQZCmp2D& doc, TListaTab& tabs) {
  RemoveTabMarkers(doc, tabs);
  tabs.Tabs.clear();
}

void LiftOverTabs(TListaCurveNci& curves, const TListaTab& tabs, double topZ, double liftLength, double reach) {
  // With no tabs or no lift length, the curves are left untouched.
  if (tabs.Empty() || liftLength <= 0) return;
  std::vector<std::unique_ptr<TCurvaNci>> result;
  for (auto& item : curves) {
    // Every curve is moved into result; the list is refilled at the end, so the order is kept.
    std::unique_ptr<TCurvaNci> curve = std::move(item);
    // Passes at or above the tab top, passes with fewer than two vertices, and cycle curves go
    // through unchanged.
    if (curve->Z >= topZ || curve->Vertices.size() < 2 || curve->CycleCode != NcCycle::None) {
      result.push_back(std::move(curve));
      continue;
    }
    const std::vector<TPiece> pieces = Pieces(*curve);
    const double total = pieces.empty() ? 0 : pieces.back().Start + pieces.back().Length;
    const TPointXY& first = curve->Vertices.front().Point;
    const TPointXY& last = curve->Vertices.back().Point;
    // Closedness comes from coinciding end points, not from a flag.
    const bool closed = std::hypot(first.X - last.X, first.Y - last.Y) < 1e-9;
    // The stretches at the tab top, as [from, to] path lengths.
    std::vector<std::pair<double, double>> lifts;
    for (const TDatiTab& tab : tabs.Tabs) {
      // The tab's nearest point is searched over every piece of this pass.
      double best = 1e300;
      double at = 0;
      for (const TPiece& piece : pieces) {
        const auto [along, distance] = Nearest(piece, tab.ChainPoint);
        if (distance < best) {
          best = distance;
          at = along;
        }
      }
      // Skips tabs farther than reach, such as tabs on another chain.
      if (best > reach) continue;
      const double from = at - liftLength / 2;
      const double to = at + liftLength / 2;
      if (closed && from < 0) {
        // Wraps across the start of a closed pass. For example, total 100, at 2 and lift 10 give
        // [97, 100] and [0, 7].
        lifts.push_back({from + total, total});
        lifts.push_back({0, to});
      } else if (closed && to > total) {
        lifts.push_back({from, total});
        // For example, at 98 gives [93, 100] and [0, 3].
        lifts.push_back({0, to - total});
      } else {
        // On an open pass, the stretch is cut at the ends.
        lifts.push_back({std::max(0.0, from), std::min(total, to)});
      }
    }
    if (lifts.empty() || total <= 0) {
      result.push_back(std::move(curve));
      continue;
    }
    // Sorting by start lets one pass merge overlapping or touching stretches; [10, 20] and [15,
    // 30] become [10, 30].
    std::sort(lifts.begin(), lifts.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& lift : lifts) {
      if (!merged.empty() && lift.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, lift.second);
      else
        merged.push_back(lift);
    }
    // The pieces in the order the tool runs them: low, lifted, low, ...
    double s = 0;
    auto emit = [&](double a, double b, double z) {
      // Stretches of 1e-9 or less are dropped, so touching lifts leave no empty low pieces.
      if (b - a <= 1e-9) return;
      if (auto sub = SubPath(pieces, a, b, *curve, z)) result.push_back(std::move(sub));
    };
    // For example, total 100 with lifts [10, 20] and [50, 60] gives low 0–10, top 10–20, low
    // 20–50, top 50–60 and low 60–100.
    for (const auto& [from, to] : merged) {
      emit(s, from, curve->Z);
      emit(from, to, topZ);
      s = to;
    }
    emit(s, total, curve->Z);
  }
  // The list now holds only empty entries moved from above, and is refilled from result.
  curves.Clear();
  for (auto& curve : result) curves.Add(std::move(curve));
}

}  // namespace vorlan
