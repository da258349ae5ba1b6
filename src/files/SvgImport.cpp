/*
 * Converts the paths an SVG parser stored into drawing objects and adds them to a document.
 * ConvertSvg passes each attribute record to one TConverter, whose Element walks that record's
 * vertices from its index to the next stop, flattening curves into polylines and turning circles
 * into circles or outlines, each point through the element's transform and a Y mirror. Each object
 * goes on a layer chosen from its element's fill colour. AddSvgDrawing then colours each layer
 * used and adds the objects in order.
 */
#include "files/SvgImport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "files/SvgParser.h"
#include "model/Frame2D.h"
#include "model/Polyline2D.h"
#include "model/QZCmp2D.h"

namespace vorlan {

namespace {

struct TSteps {
  int R, G, B;
};

// Dividing by 52 maps 0-255 to steps 0 to 4 (255 / 52 is 4).
TSteps StepsOf(const TSvgRgba& c) {
  return {c.R / 52, c.G / 52, c.B / 52};
}

class TConverter {
 public:
  TConverter(const TSvgPathStorage& storage, TSvgDrawing& drawing) : Vertices(storage.Vertices()), Drawing(drawing) {}

  void Element(const TSvgAttributes& attr) {
    Layer = SvgLayerOfColor(attr.FillColor);
    Line = attr.Line;
    // The element's transform, then the mirror of the Y axis.
    M = attr.Transform;
    M *= agg::trans_affine_scaling(1.0, -1.0);
    Points.clear();
    // Points are only collected after a MoveTo; lines and curves before the first one move the pen
    // without drawing.
    bool pending = false;
    double px = 0, py = 0;          // the last point, in SVG units
    double startX = 0, startY = 0;  // the first point of the subpath
    const std::size_t count = Vertices.size();
    for (std::size_t i = attr.Index; i < count; ++i) {
      const TSvgVertex& v = Vertices[static_cast<unsigned>(i)];
      switch (v.Command) {
        case SvgStop:
          if (pending) Store();
          return;
        case SvgMoveTo:
          // Each MoveTo stores the subpath before it, so every subpath becomes its own polyline.
          if (pending) Store();
          Points.clear();
          Append(v.X, v.Y);
          pending = true;
          px = startX = v.X;
          py = startY = v.Y;
          break;
        case SvgLineTo:
          if (pending) Append(v.X, v.Y);
          px = v.X;
          py = v.Y;
          break;
        case SvgCurve3: {
          // When the end vertex is past the storage, the element ends here without storing its
          // pending points.
          if (i + 1 >= count) return;
          const TSvgVertex& end = Vertices[static_cast<unsigned>(i + 1)];
          if (pending) {
            // Samples the quadratic Bézier at SvgCurvePoints evenly spaced t from 0 to 1: the pen
            // as start, v as control, the next vertex as end.
            for (int k = 0; k < SvgCurvePoints; ++k) {
              const double t = static_cast<double>(k) / (SvgCurvePoints - 1), s = 1 - t;
              Append(s * s * px + 2 * s * t * v.X + t * t * end.X, s * s * py + 2 * s * t * v.Y + t * t * end.Y);
            }
          }
          px = end.X;
          py = end.Y;
          i += 1;
          break;
        }
        case SvgCurve4: {
          if (i + 2 >= count) return;
          const TSvgVertex& c2 = Vertices[static_cast<unsigned>(i + 1)];
          const TSvgVertex& end = Vertices[static_cast<unsigned>(i + 2)];
          if (pending) {
            for (int k = 0; k < SvgCurvePoints; ++k) {
              const double t = static_cast<double>(k) / (SvgCurvePoints - 1), s = 1 - t;
              const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
              Append(a * px + b * v.X + c * c2.X + d * end.X, a * py + b * v.Y + c * c2.Y + d * end.Y);
            }
          }
          px = end.X;
          py = end.Y;
          i += 2;
          break;
        }
        case SvgCircle:
          if (i + 1 >= count) return;
          // The centre comes from this vertex, the radius from the next vertex's X; the pen and
          // the pending subpath are left alone.
          Circle(v.X, v.Y, Vertices[static_cast<unsigned>(i + 1)].X);
          i += 1;
          break;
        case SvgClose:
          // Closing repeats the subpath's first point and moves the pen back to where the subpath
          // began.
          if (pending && !Points.empty()) Points.push_back(Points.front());
          px = startX;
          py = startY;
          break;
        default:
          break;
      }
    }
    if (pending) Store();
  }

 private:
  TPoint2D Transformed(double x, double y) {
    // TotalPoints is never reset, so the limit counts every point of the whole conversion, curve
    // samples and circles included.
    if (++TotalPoints > SvgMaxPoints)
      throw ESvgError(fmt::format("Svg: the drawing has more than {} points at line {}", SvgMaxPoints, Line), true);
    M.transform(&x, &y);
    if (!std::isfinite(x) || !std::isfinite(y))
      throw ESvgError(fmt::format("Svg: coordinates out of range at line {}", Line), true);
    return {x, y, 1};
  }

  void Append(double x, double y) { Points.push_back(Transformed(x, y)); }

  // The pending polyline; one that exceeds the points a polyline holds continues in the next from
  // the shared point.
  void Store() {
    // Pieces share one point: with Max 4, ten points become points 0-3, 3-6 and 6-9.
    constexpr std::size_t Max = TPointsSet2D::MaxPoints;
    if (Points.empty()) return;
    if (Points.size() <= Max) {
      Add(std::make_unique<TPolyline2D>(-1, Points));
    } else {
      for (std::size_t first = 0; first + 1 < Points.size(); first += Max - 1) {
        const std::size_t last = std::min(first + Max, Points.size());
        Add(std::make_unique<TPolyline2D>(-1,
                                          std::vector<TPoint2D>(Points.begin() + static_cast<std::ptrdiff_t>(first),
                                                                Points.begin() + static_cast<std::ptrdiff_t>(last))));
      }
    }
    // Only path polylines record the layer; what Circle adds does not.
    Drawing.LastPolylineLayer = Layer;
    Points.clear();
  }

  void Add(std::unique_ptr<TObject2D> object) { Drawing.Items.push_back({Layer, std::move(object)}); }

  // A circle stays a circle under rotations, mirrors and equal scales; under a skew or an unequal scale
  // it is an ellipse and goes in as the outline it has become.
  void Circle(double cx, double cy, double r) {
    const double a = M.sx, b = M.shy, c = M.shx, d = M.sy;
    const double lengthX = a * a + b * b, lengthY = c * c + d * d;
    const double tolerance = 1e-9 * std::max(lengthX, lengthY);
    // The linear part keeps a circle round when its two columns have equal length and are
    // perpendicular; the tolerance scales with the larger squared length.
    if (std::abs(lengthX - lengthY) <= tolerance && std::abs(a * c + b * d) <= tolerance) {
      Add(std::make_unique<TCerchio2D>(-1, Transformed(cx, cy), Transformed(cx + r, cy)));
      return;
    }
    std::vector<TPoint2D> outline;
    outline.reserve(SvgEllipsePoints);
    // SvgEllipsePoints - 1 points at equal angles, then the first again to close the outline.
    for (int k = 0; k < SvgEllipsePoints - 1; ++k) {
      const double angle = 2 * std::numbers::pi * k / (SvgEllipsePoints - 1);
      outline.push_back(Transformed(cx + r * std::cos(angle), cy + r * std::sin(angle)));
    }
    outline.push_back(outline.front());
    Add(std::make_unique<TPolyline2D>(-1, outline));
  }

  const agg::pod_bvector<TSvgVertex, 12>& Vertices;
  TSvgDrawing& Drawing;
  agg::trans_affine M;
  std::uint8_t Layer = 0;
  std::uint32_t Line = 0;
  std::vector<TPoint2D> Points;
  std::size_t TotalPoints = 0;
};

}  // namespace

TSvgDrawing::TSvgDrawing() = default;
TSvgDrawing::~TSvgDrawing() = default;
TSvgDrawing::TSvgDrawing(TSvgDrawing&&) noexcept = default;
TSvgDrawing& TSvgDrawing::operator=(TSvgDrawing&&) noexcept = default;

std::uint8_t SvgLayerOfColor(const TSvgRgba& fill) {
  const TSteps s = StepsOf(fill);
  // Red (255, 0, 0) has steps (4, 0, 0) and goes on layer 155; white gives the highest layer, 179.
  return static_cast<std::uint8_t>(30 * s.R + 5 * s.G + s.B + 35);
}

TColor SvgLayerColor(std::uint8_t layer) {
  // Inverts SvgLayerOfColor, since 5 G + B stays below 30: layer 155 gives step 120 and the colour
  // (255, 47, 47); layers below 35 give (47, 47, 47).
  const int step = std::clamp(layer - 35, 0, 144);
  const TSteps s{step / 30, step % 30 / 5, step % 5};
  return RGBColor(static_cast<std::uint8_t>(52 * s.R + 47), static_cast<std::uint8_t>(52 * s.G + 47),
                  static_cast<std::uint8_t>(52 * s.B + 47));
}

TSvgDrawing ConvertSvg(const TSvgPathStorage& storage, const TSvgProgress& onProgress) {
  TSvgDrawing drawing;
  TConverter converter(storage, drawing);
  const std::vector<TSvgAttributes>& records = storage.Attributes();
  const std::size_t n = records.size();
  for (std::size_t i = 1; i <= n; ++i) {
    // Reports at records 1, 51, 101 and so on; with no records the loop, and its division, never
    // runs.
    if (onProgress && i % 50 == 1) onProgress(static_cast<int>(i * 100 / n));
    converter.Element(records[i - 1]);
  }
  return drawing;
}

void AddSvgDrawing(TQZCmp2D& document, TSvgDrawing drawing) {
  // Every layer's colour follows from its number, so each used layer is coloured once.
  bool coloured[TLayers::Count] = {};
  TGeometryTree* tree = document.TreeGeoSink();
  // EndUpdate runs on both exits, also when adding throws.
  if (tree) tree->BeginUpdate();
  try {
    for (TSvgDrawingItem& item : drawing.Items) {
      if (!coloured[item.Layer]) {
        coloured[item.Layer] = true;
        TLayer& layer = document.Layers.Item(item.Layer);
        TPen pen = layer.Pen;
        pen.Color = SvgLayerColor(item.Layer);
        layer.SetPen(pen);
      }
      document.AddObjectOnLayer(-1, item.Layer, std::move(item.Object));
    }
    if (drawing.LastPolylineLayer >= 0) document.CurrentLayer = static_cast<std::uint8_t>(drawing.LastPolylineLayer);
  } catch (...) {
    if (tree) tree->EndUpdate();
    throw;
  }
  if (tree) tree->EndUpdate();
}

namespace {

// The file parsed and converted; parsing is the first half of the way, converting the second.
TSvgDrawing ReadSvgFile(const std::string& fileName, const TSvgProgress& onProgress) {
  TSvgPathStorage storage;
  TSvgParser parser(storage);
  if (onProgress) parser.OnProgress = [&onProgress](int percent) { onProgress(percent / 2); };
  parser.Parse(fileName);
  return ConvertSvg(storage, onProgress ? TSvgProgress([&onProgress](int percent) { onProgress(50 + percent / 2); })
                                        : TSvgProgress());
}

}  // namespace

void ImportSvg(TQZCmp2D& document, const std::string& fileName, const TSvgProgress& onProgress) {
  // Adds to the objects and layers already in the document.
  TSvgDrawing drawing = ReadSvgFile(fileName, onProgress);
  AddSvgDrawing(document, std::move(drawing));
}

void ReadSvgDrawing(const std::string& fileName, TQZCmp2D& document, const TSvgProgress& onProgress) {
  // The file is read and converted before anything is deleted, so a failure throws with the
  // document unchanged.
  TSvgDrawing drawing = ReadSvgFile(fileName, onProgress);
  document.DeleteAllObjects();
  const TColor color = document.GetDefaultLayersColor();
  // The layers are reset, but their default colour is kept across the reset.
  document.Layers = TLayers();
  document.SetDefaultLayersColor(color);
  document.CurrentLayer = 0;
  AddSvgDrawing(document, std::move(drawing));
}

}  // namespace vorlan
