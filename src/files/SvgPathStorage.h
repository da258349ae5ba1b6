#pragma once
// What the SVG reader makes of a file: one vertex store for every drawn element, and one attribute
// record per element that says where its vertices begin, its colours, its stroke and its transform.
// The path builder here also holds the attribute stack that groups push and pop, and the parsers of
// path data and transform lists.

#include <agg_array.h>
#include <agg_trans_affine.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/SvgColors.h"

namespace vorlan {

// The file is not an SVG drawing the reader can use; the message says why and, where it knows, on
// which line.
class ESvgError : public std::runtime_error {
 public:
  explicit ESvgError(const std::string& message, bool hasLine = false)
      : std::runtime_error(message), HasLine(hasLine) {}
  bool HasLine;
};

// Vertex command codes.
enum TSvgCommand : std::uint8_t {
  SvgStop = 0,
  SvgMoveTo = 1,
  SvgLineTo = 2,
  SvgCurve3 = 3,  // this vertex is the control point, the next one the end
  SvgCurve4 = 4,  // this vertex and the next are the control points, the one after the end
  SvgCircle = 8,  // this vertex is the centre, the next one's X the radius
  SvgClose = 79   // end of polygon (15) with the close flag (64)
};

struct TSvgVertex {
  double X;
  double Y;
  std::uint8_t Command;
};

enum class TSvgLineJoin : std::uint8_t { Miter, Round, Bevel };
enum class TSvgLineCap : std::uint8_t { Butt, Round, Square };

struct TSvgAttributes {
  std::uint32_t Index = 0;  // the element's first vertex
  TSvgRgba FillColor{0, 0, 0, 255};
  TSvgRgba StrokeColor{0, 0, 0, 255};
  bool Fill = true;
  bool Stroke = false;
  bool EvenOdd = false;
  TSvgLineJoin LineJoin = TSvgLineJoin::Miter;
  TSvgLineCap LineCap = TSvgLineCap::Butt;
  double MiterLimit = 4;
  double StrokeWidth = 1;
  agg::trans_affine Transform;
  std::uint32_t Line = 0;  // where the element stands in the file, for messages
};

class TSvgPathStorage {
 public:
  TSvgPathStorage();

  // An element: BeginPath pushes a copy of the current attributes for the element's own, EndPath
  // records them with the index of its first vertex, writes the stop code and pops them.
  void BeginPath();
  void EndPath();

  // Path commands; "rel" coordinates count from the current point. Curve3 and Curve4 without their first
  // control point reflect the previous curve's last control point (S and T).
  void MoveTo(double x, double y, bool rel = false);
  void LineTo(double x, double y, bool rel = false);
  void HLineTo(double x, bool rel = false);
  void VLineTo(double y, bool rel = false);
  void Curve3(double x1, double y1, double x, double y, bool rel = false);
  void Curve3(double x, double y, bool rel = false);
  void Curve4(double x1, double y1, double x2, double y2, double x, double y, bool rel = false);
  void Curve4(double x2, double y2, double x, double y, bool rel = false);
  // An elliptical arc from the current point, as cubic curves of at most 90 degrees each.
  void ArcTo(double rx, double ry, double angleDegrees, bool largeArc, bool sweep, double x, double y,
             bool rel = false);
  void ClosePath();
  void Circle(double cx, double cy, double r);

  // The attribute stack of groups.
  void PushAttr();
  void PopAttr();
  TSvgAttributes& CurAttr();

  // Reads path data ("d") into the current element.
  void ParsePathData(std::string_view data);

  const agg::pod_bvector<TSvgVertex, 12>& Vertices() const { return VertexStore; }
  const std::vector<TSvgAttributes>& Attributes() const { return Records; }
  std::size_t VertexCount() const { return VertexStore.size(); }
  // The text of the file's title element (at most 255 characters); not used for drawing.
  std::string Title;

 private:
  void AddVertex(double x, double y, std::uint8_t command);
  void RequirePath() const;

  agg::pod_bvector<TSvgVertex, 12> VertexStore;
  std::vector<TSvgAttributes> Records;
  std::vector<TSvgAttributes> Stack;
  bool InPath = false;
  std::uint32_t PathStart = 0;
  double CurX = 0, CurY = 0;      // current point
  double StartX = 0, StartY = 0;  // first point of the current subpath
  double CtrlX = 0, CtrlY = 0;    // last control point of the previous curve
  char PreviousCurve = 0;         // '3' or '4' after a curve, else 0
};

// Numbers as SVG writes them: an optional sign, digits with an optional fraction, an optional
// exponent; no "inf" or "nan", and no number beyond the range of a double. Advances the text past it.
bool ParseSvgNumber(std::string_view& text, double& value);

// A transform list ("translate(10 20) rotate(45)") applied after the given matrix, in SVG's order: the
// last function acts on the points first.
void ParseSvgTransform(std::string_view text, agg::trans_affine& matrix);

}  // namespace vorlan
