/*
 * Draws a list of working chains over a view without adding them to the drawing. DrawChainList
 * draws each chain's segments, optional vertex markers and a direction arrow through TDrawTarget,
 * while TLayerStyleScope gives the layer a blue or yellow two-pixel pen and restores the layer's
 * own after each chain. DrawChains repaints the view first, then draws the same list on both
 * canvases.
 */
#include "display/ChainDisplay.h"

#include <vector>

#include "geometry/Angles.h"
#include "geometry/PartNesting.h"
#include "geometry/PolygonClipper.h"
#include "geometry/Vector2D.h"
#include "interaction/QZViewport2D.h"
#include "model/Entities.h"

namespace vorlan {

namespace {

// Lends a layer the chain style for the life of the scope: visible, with a pen of its own.
class TLayerStyleScope {
 public:
  // Saves the layer's visibility, pen width and colour; the destructor writes them back, even when
  // a chain is left early by continue.
  explicit TLayerStyleScope(TLayer& layer)
      : Layer(layer), Visible(layer.Visible), Width(layer.Pen.Width), Color(layer.Pen.Color) {}
  ~TLayerStyleScope() {
    Layer.Visible = Visible;
    Layer.Pen.Width = Width;
    Layer.Pen.Color = Color;
  }
  TLayerStyleScope(const TLayerStyleScope&) = delete;
  TLayerStyleScope& operator=(const TLayerStyleScope&) = delete;

  void Use(TColor color) {
    Layer.Visible = true;
    Layer.Pen.Width = 2;
    Layer.Pen.Color = color;
  }

 private:
  TLayer& Layer;
  bool Visible;
  int Width;
  TColor Color;
};

struct TDrawTarget {
  TCanvas& Canvas;
  const TMatrix2D& View;
  const TRect2D& Visual;
  const TRect2D& Clip;
  TLayers& Layers;
  int LayerIndex;

  void Draw(TObject2D& object) const {
    // Objects outside the visual box, and any object whose layer ApplyLayer refuses, are not
    // drawn.
    if (!object.IsVisibleIn(Visual, 0) || !Layers.ApplyLayer(Canvas, LayerIndex)) return;
    object.Draw(View, Canvas, 0, Clip);
  }
};

void DrawSegment(const TDrawTarget& target, const TPointXY& from, const TAVertice& to) {
  if (to.Kind == VertexKind::Straight) {
    TLine2D line(-1, ToPoint2D(from), ToPoint2D(to.Point));
    target.Draw(line);
    return;
  }
  // Drawn as a counter-clockwise arc: a clockwise one runs from its end back to its start.
  const TPointXY& a = to.Kind > 0 ? from : to.Point;
  const TPointXY& b = to.Kind > 0 ? to.Point : from;
  // The radius is measured from the segment's start; the second point hands it to the arc as the
  // point that far along X from the centre.
  const double r = DistanceXY(from, to.Centre);
  TArco2D arc(-1, ToPoint2D(to.Centre), MakePoint2D(to.Centre.X + r, to.Centre.Y), DirectionAngle(to.Centre, a),
              DirectionAngle(to.Centre, b));
  target.Draw(arc);
}

void DrawMarker(const TDrawTarget& target, const TPointXY& p, double radius) {
  TPunto2D point(-1, ToPoint2D(p));
  target.Draw(point);
  TCerchio2D circle(-1, ToPoint2D(p), MakePoint2D(p.X + radius, p.Y));
  target.Draw(circle);
}

// The arrow at p pointing along u (a unit vector): shaft and closed head, and the side arrow turned a
// quarter towards the compensation side when one is chosen.
void DrawArrow(const TDrawTarget& target, const TPointXY& p, const TPointXY& u, double length, int side,
               bool reverseDirection) {
  // Example with length 20 and u=(1,0): the tip is at p+(20,0), the head's base at p+(13.2,0) and
  // h=2.64, so the head's corners lie 2.64 to either side of the base.
  const TPointXY tip = AddXY(p, ScaleXY(u, length));
  const TPointXY base = AddXY(p, ScaleXY(u, 0.66 * length));
  const double h = 0.66 * length / 5;
  const std::vector<TPointXY> arrow{p, tip, AddXY(base, ScaleXY(PerpRightXY(u), h)),
                                    AddXY(base, ScaleXY(PerpLeftXY(u), h)), tip};
  auto draw = [&](const std::vector<TPointXY>& points) {
    std::vector<TPoint2D> world;
    world.reserve(points.size());
    for (const TPointXY& q : points) world.push_back(ToPoint2D(q));
    TPolyline2D polyline(-1, world);
    target.Draw(polyline);
  };
  draw(arrow);
  if (side != 1 && side != 2) return;
  // Side 1 turns the copy a quarter clockwise and side 2 counter-clockwise. Reversed, u points
  // back along the chain, so the angle is negated to keep the side arrow on the same side of the
  // chain.
  double angle = side == 1 ? -Pi / 2 : Pi / 2;
  if (reverseDirection) angle = -angle;
  std::vector<TPointXY> sideArrow;
  sideArrow.reserve(arrow.size());
  // Each arrow point is brought to 0.6 of its distance from p and turned about p, so the side
  // arrow starts where the main one does.
  for (const TPointXY& q : arrow) sideArrow.push_back(AddXY(p, RotateXY(ScaleXY(SubXY(q, p), 0.6), angle)));
  draw(sideArrow);
}

}  // namespace

void DrawChainList(TCanvas& canvas, const TMatrix2D& view, const TRect2D& visual, const TRect2D& clip, TLayers& layers,
                   int layerIndex, const TListaCatene& chains, const TChainDisplayOptions& options) {
  const TDrawTarget target{canvas, view, visual, clip, layers, layerIndex};
  // A tenth of the visible width, narrowed through float: a view 200 units wide gives arrows 20
  // long.
  const double length = static_cast<float>(0.1 * (visual.Right() - visual.Left()));
  // With sides by nesting each chain shows its own side: outlines of material outside, holes inside,
  // open chains none.
  std::vector<int> sides(chains.Count(), options.SideIndex);
  if (options.SideIndex == ChainSidePart) {
    std::vector<TNestOutline> outlines;
    for (const auto& chain : chains) outlines.push_back({FlattenContour(*chain, 0.05), chain->Closed});
    const TNesting nesting = NestOutlines(outlines);
    for (std::size_t i = 0; i < sides.size(); ++i)
      sides[i] = !outlines[i].Closed ? 0 : nesting.Depth[i] % 2 == 0 ? 1 : 2;
  }
  std::size_t index = 0;
  for (const auto& chain : chains) {
    const int side = sides[index++];
    const std::vector<TAVertice>& v = chain->Vertices;
    // A new scope for each chain, so the layer gets its own style back after every chain.
    TLayerStyleScope style(layers.Item(layerIndex));
    style.Use(ColorBlue);
    for (std::size_t i = 1; i < v.size(); ++i) DrawSegment(target, v[i - 1].Point, v[i]);
    if (options.ShowMarkers)
      for (const TAVertice& vertex : v) DrawMarker(target, vertex.Point, options.MarkerRadius);
    // With fewer than two vertices there is no tangent, so no arrow.
    if (v.size() < 2) continue;
    style.Use(ColorYellow);
    if (!chains.ReverseDirection) {
      const TPointXY& p = v.front().Point;
      DrawArrow(target, p, UnitXY(VertexTangent(p, v[0], v[1])), length, side, false);
    } else {
      const TPointXY& p = v.back().Point;
      // Reversed, the arrow sits at the last vertex and points back along the last segment's
      // tangent.
      const TPointXY back = ScaleXY(UnitXY(VertexTangent(p, v[v.size() - 2], v.back())), -1);
      DrawArrow(target, p, back, length, side, true);
    }
  }
}

void DrawChains(TQZViewport2D& view, const TListaCatene& chains, const TChainDisplayOptions& options) {
  view.Repaint();
  TViewportSurface* surface = view.Surface();
  if (!surface) return;
  TLayers fallback;
  TQZCmp2D* drawing = view.CADCmp2D();
  // Without a drawing, a default TLayers and layer 0 are used.
  TLayers& layers = drawing ? drawing->Layers : fallback;
  const int layer = drawing ? drawing->CurrentLayer : 0;
  const TRect2D clip = ScreenToRect2D(view.ClientRect());
  DrawChainList(surface->OffscreenCanvas(), view.ViewMatrix(), view.VisualRect(), clip, layers, layer, chains, options);
  DrawChainList(surface->ScreenCanvas(), view.ViewMatrix(), view.VisualRect(), clip, layers, layer, chains, options);
  surface->ScreenChanged();
}

void ShowChainableEndPoints(TQZViewport2D& view) {
  TQZCmp2D* drawing = view.CADCmp2D();
  if (!drawing) return;
  for (const TPointXY& p : ChainableEndPoints(*drawing)) {
    TPunto2D marker(-1, TPoint2D{p.X, p.Y, 1});
    marker.Layer = drawing->CurrentLayer;
    view.DrawObjectNow(marker, false);
  }
}

}  // namespace vorlan
