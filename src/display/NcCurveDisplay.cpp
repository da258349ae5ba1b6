/*
 * Draws an operation's NC curves over a view without adding them to the drawing. DrawNcCurveList
 * walks the curves in order, remembering the last one drawn so it can join it to the next with a
 * rapid line. TPenScope switches the layer's pen between colours and gives the whole pen back once
 * the list is done. TTarget culls and draws each line or arc, and DrawNcCurves repaints the view
 * before drawing on both canvases.
 */
#include "display/NcCurveDisplay.h"

#include <cmath>

#include "geometry/Angles.h"
#include "geometry/Vector2D.h"
#include "interaction/QZViewport2D.h"
#include "model/Entities.h"

namespace vorlan {

namespace {

// Lends the layer a pen of the display's own and gives the layer's back afterwards.
class TPenScope {
 public:
  // Copies the whole pen, not only its width and colour, and restores it with the visibility.
  explicit TPenScope(TLayer& layer) : Layer(layer), Visible(layer.Visible), Pen(layer.Pen) {}
  ~TPenScope() {
    Layer.Visible = Visible;
    Layer.Pen = Pen;
  }
  TPenScope(const TPenScope&) = delete;
  TPenScope& operator=(const TPenScope&) = delete;

  void Use(TColor color, int width) {
    Layer.Visible = true;
    Layer.Pen.Width = width;
    Layer.Pen.Color = color;
  }

 private:
  TLayer& Layer;
  bool Visible;
  TPen Pen;
};

struct TTarget {
  TCanvas& Canvas;
  const TMatrix2D& View;
  const TRect2D& Visual;
  const TRect2D& Clip;
  TLayers& Layers;
  int LayerIndex;

  void Draw(TObject2D& object) const {
    if (!object.IsVisibleIn(Visual, 0) || !Layers.ApplyLayer(Canvas, LayerIndex)) return;
    object.Draw(View, Canvas, 0, Clip);
  }

  void Segment(const TPointXY& from, const TAVertice& to) const {
    if (to.Kind == VertexKind::Straight) {
      TLine2D line(-1, ToPoint2D(from), ToPoint2D(to.Point));
      Draw(line);
      return;
    }
    // Drawn as a counter-clockwise arc: a clockwise one runs from its end back to its start.
    const TPointXY& a = to.Kind > 0 ? from : to.Point;
    const TPointXY& b = to.Kind > 0 ? to.Point : from;
    const double r = DistanceXY(from, to.Centre);
    TArco2D arc(-1, ToPoint2D(to.Centre), MakePoint2D(to.Centre.X + r, to.Centre.Y), DirectionAngle(to.Centre, a),
                DirectionAngle(to.Centre, b));
    Draw(arc);
  }
};

}  // namespace

void DrawNcCurveList(TCanvas& canvas, const TMatrix2D& view, const TRect2D& visual, const TRect2D& clip,
                     TLayers& layers, int layerIndex, const TListaCurveNci& curves, double holeRadius,
                     const TToolShape& tool) {
  const TTarget target{canvas, view, visual, clip, layers, layerIndex};
  // One scope for the whole list: the layer's pen comes back only after the last curve.
  TPenScope pen(layers.Item(layerIndex));
  const TCurvaNci* previous = nullptr;
  for (const auto& curve : curves) {
    const std::vector<TAVertice>& v = curve->Vertices;
    // An empty curve is skipped and never becomes previous, so the next rapid starts from the last
    // curve that has vertices.
    if (v.empty()) continue;
    // Any cycle code but None marks a drilling curve. Its vertices are holes, and the white lines
    // joining them are drawn straight even where a vertex is an arc.
    if (curve->CycleCode != NcCycle::None) {
      pen.Use(ColorRed, 2);
      for (const TAVertice& hole : v) {
        TPunto2D point(-1, ToPoint2D(hole.Point));
        target.Draw(point);
        TCerchio2D circle(-1, ToPoint2D(hole.Point), MakePoint2D(hole.Point.X + holeRadius, hole.Point.Y));
        target.Draw(circle);
      }
      pen.Use(ColorWhite, 1);
      for (std::size_t i = 1; i < v.size(); ++i) target.Segment(v[i - 1].Point, StraightVertex(v[i].Point));
      previous = curve.get();
      continue;
    }
    if (previous && !previous->Vertices.empty()) {
      const TPointXY& end = previous->Vertices.back().Point;
      // Exact comparison: a curve that starts at the previous one's end gets no rapid line.
      if (!(end.X == v.front().Point.X && end.Y == v.front().Point.Y)) {
        pen.Use(ColorWhite, 1);
        target.Segment(end, StraightVertex(v.front().Point));
      }
    }
    // The segments that move in Z last, so that a helix shows over the full turn at its bottom.
    const bool heights = curve->VertexZ.size() == v.size();
    auto moves = [&](std::size_t i) { return heights && curve->VertexZ[i] != curve->VertexZ[i - 1]; };
    pen.Use(ColorRed, 2);
    for (std::size_t i = 1; i < v.size(); ++i)
      if (!moves(i)) target.Segment(v[i - 1].Point, v[i]);
    if (heights && tool.Conical()) {
      // Each edge is the outer tangent of the circles the V cuts at both ends (none when one holds the
      // other).
      pen.Use(NcGrooveColor, 1);
      for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i].Kind != VertexKind::Straight) continue;
        const TPointXY& a = v[i - 1].Point;
        const TPointXY& b = v[i].Point;
        const double r0 = tool.RadiusAt(curve->VertexZ[i - 1]);
        const double r1 = tool.RadiusAt(curve->VertexZ[i]);
        const double d = DistanceXY(a, b);
        // Skipped when neither radius is positive or one circle holds the other; the latter also
        // keeps the acos argument within -1..1.
        if (!(r0 > 0 || r1 > 0) || d <= std::fabs(r0 - r1)) continue;
        const double alpha = DirectionAngle(a, b);
        // Example: r0=r1=1 and d=10 give beta=acos(0)=Pi/2, so the edges are the segment offset by
        // 1 to each side. With r0>r1, beta shrinks and the edges close in towards b.
        const double beta = std::acos((r0 - r1) / d);
        for (const double side : {alpha - beta, alpha + beta}) {
          const TPointXY u{std::cos(side), std::sin(side)};
          target.Segment(AddXY(a, ScaleXY(u, r0)), StraightVertex(AddXY(b, ScaleXY(u, r1))));
        }
      }
    }
    // Drawn after the level segments and the groove edges, so ramps and helices lie on top.
    pen.Use(NcDescentColor, 2);
    for (std::size_t i = 1; i < v.size(); ++i)
      if (moves(i)) target.Segment(v[i - 1].Point, v[i]);
    previous = curve.get();
  }
}

void DrawNcCurves(TQZViewport2D& view, const TListaCurveNci& curves, double holeRadius, const TToolShape& tool) {
  view.Repaint();
  TViewportSurface* surface = view.Surface();
  if (!surface) return;
  TLayers fallback;
  TQZCmp2D* drawing = view.CADCmp2D();
  TLayers& layers = drawing ? drawing->Layers : fallback;
  const int layer = drawing ? drawing->CurrentLayer : 0;
  const TRect2D clip = ScreenToRect2D(view.ClientRect());
  DrawNcCurveList(surface->OffscreenCanvas(), view.ViewMatrix(), view.VisualRect(), clip, layers, layer, curves,
                  holeRadius, tool);
  DrawNcCurveList(surface->ScreenCanvas(), view.ViewMatrix(), view.VisualRect(), clip, layers, layer, curves,
                  holeRadius, tool);
  surface->ScreenChanged();
}

}  // namespace vorlan
