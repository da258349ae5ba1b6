#pragma once
// The drawing as the file writers see it: every object reduced to world-space pieces (points, lines,
// polylines, conics, splines, texts and, for writers that keep them, block references), and the
// flattening of those pieces into polylines within a tolerance for writers that know only straight
// moves. Containers are taken apart and transforms applied on the way.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/Geometry2D.h"

namespace vorlan {

class TObject2D;
class TQZCmp2D;
class TSourceBlock2D;

enum class TExportKind { Point, Line, Polyline, Conic, Spline, Text, Insert };

// Centre + U cos t + V sin t for t from T1 up to T2 (T2 - T1 = 2 pi for a whole curve). U and V are
// conjugate half-diameters: any ellipse under any affine transform keeps this form.
struct TExportConic {
  TPointXY Centre;
  TPointXY U;
  TPointXY V;
  double T1 = 0;
  double T2 = TwoPi;
  bool Whole() const { return T2 - T1 >= TwoPi - 1e-12; }
};

// A B-spline with its knots and weights (one per control point). Inconsistent data (a knot vector of the
// wrong length, a degree out of range) is kept as read; it draws as its control polygon.
struct TExportSpline {
  int Degree = 3;
  std::vector<double> Knots;
  std::vector<double> Weights;
  bool Closed = false;
  bool Periodic = false;
  bool Consistent = true;
};

struct TExportPiece {
  TExportKind Kind = TExportKind::Point;
  std::uint8_t Layer = 0;
  // Point: one; line: two; polyline: the vertices (a closed one without repeating the first); spline:
  // the control points; text: the insertion point.
  std::vector<TPointXY> Points;
  bool Closed = false;
  TExportConic Conic;
  TExportSpline Spline;
  // Text: one line, its height and the angle of its base line (radians).
  std::string Text;
  double Height = 0;
  double Rotation = 0;
  // Insert: the block and its transform (scale, then rotation, then translation).
  TSourceBlock2D* Block = nullptr;
  double ScaleX = 1;
  double ScaleY = 1;
};

using TPieceSink = std::function<void(TExportPiece&&)>;

// The pieces of one object placed by toWorld. Members of containers (and of block references that are
// taken apart) land on `layer`; with keepBlocks a block reference whose transform is a scale, a
// rotation and a translation becomes an Insert piece, any other is taken apart.
void ObjectPieces(TObject2D& object, const TMatrix2D& toWorld, std::uint8_t layer, bool keepBlocks,
                  const TPieceSink& sink);
// The pieces of every regular object of the document, in drawing order, each on its own layer.
void DocumentPieces(TQZCmp2D& document, bool keepBlocks, const TPieceSink& sink);
// The pieces of a block definition's members, each on its own layer, in the block's own coordinates.
void BlockPieces(TSourceBlock2D& block, const TPieceSink& sink);

// Splits a transform into scale, rotation and translation as a block reference stores them; false when
// it shears, or scales along other axes than the rotated ones.
bool DecomposeInsertMatrix(const TMatrix2D& m, double& scaleX, double& scaleY, double& angle, TPointXY& offset);

// The polylines that a piece draws, within tolerance of its curve; a closed one repeats its first point.
// A point gives one polyline of one point; texts and inserts give none.
std::vector<std::vector<TPointXY>> FlattenPiece(const TExportPiece& piece, double tolerance);

// The point of a consistent spline at parameter u (between the first and last knot).
TPointXY SplinePoint(const TExportSpline& spline, const std::vector<TPointXY>& points, double u);

}  // namespace vorlan
