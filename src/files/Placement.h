#pragma once
// Placing an opened drawing or image: the geometry as read is scaled to a target width and height,
// rotated (drawings only) and moved so that a chosen reference point becomes the drawing origin. The
// placement is worked out again from the geometry as read at every Apply, so the user can try values
// until Done, and applying the same values twice gives what applying them once gave.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "model/Geometry2D.h"

namespace vorlan {

class TQZCmp2D;

// Reference points: the drawing origin, the corners of the source box, its centre, a point picked in
// the view or typed.
namespace OriginModes {
constexpr int DrawingOrigin = 0;
constexpr int LowerLeft = 1;
constexpr int UpperLeft = 2;
constexpr int UpperRight = 3;
constexpr int LowerRight = 4;
constexpr int Centre = 5;
constexpr int Picked = -1;
constexpr int Typed = -2;
}  // namespace OriginModes

struct TPlacement {
  TRect2D SourceBox = MakeRect2D(0, 0, 0, 0);
  std::int32_t OriginMode = OriginModes::DrawingOrigin;
  double OriginX = 0;  // the reference point in source units
  double OriginY = 0;
  double Rotation = 0;  // degrees
  TRect2D PlacedBox = MakeRect2D(0, 0, 0, 0);
  double SourceWidth = 0;
  double SourceHeight = 0;
  double TargetWidth = 0;
  double TargetHeight = 0;

  // Target over source; 1 for a source without width (height), which cannot be scaled to a size.
  double ScaleX() const { return SourceWidth != 0 ? TargetWidth / SourceWidth : 1; }
  double ScaleY() const { return SourceHeight != 0 ? TargetHeight / SourceHeight : 1; }

  // A drawing: its extent, its own size, origin and orientation.
  void InitForDrawing(const TRect2D& extent);
  // An image of width x height pixels shown at the given size, its lower-left corner at the origin.
  void InitForRaster(int width, int height, double targetWidth, double targetHeight);

  // A typed width (height). With keepRatio the other side follows. False, and nothing changes, when the
  // source has no width (height) to scale.
  bool SetTargetWidth(double width, bool keepRatio);
  bool SetTargetHeight(double height, bool keepRatio);
  // A typed reference point coordinate, in drawing units as the fields show it; ignored while the scale
  // of that axis is 0.
  void SetShownOriginX(double x);
  void SetShownOriginY(double y);
  // A point picked in the placed drawing becomes the reference point (added to the current one, since
  // the placed drawing's origin is the current reference point). False while a scale is 0.
  bool AddPickedOrigin(const TPoint2D& p);
  // The reference point as the fields show it: in drawing units.
  double ShownOriginX() const { return OriginX * ScaleX(); }
  double ShownOriginY() const { return OriginY * ScaleY(); }
  // The reference point of a box for modes 0 to 5 (the mode's corner, centre or the origin).
  static TPointXY ReferenceOf(const TRect2D& box, int mode);
};

// The size an image opens at: with a resolution, its size in inches (times 25.4 in millimetres);
// without one, one drawing unit per pixel.
double RasterTargetSize(int pixels, double dpi, bool unitIsMM);

// Re-places the objects of a document from their transforms as read: the transforms that importing
// gave (block references, rotated texts) are kept under the placement. Capture takes the document's
// objects as they are after reading; Apply then places them anew as often as asked.
class TPlacementTarget {
 public:
  void Capture(TQZCmp2D& document);
  void Clear() { Imported.clear(); }
  // Scales, rotates (all but images) and moves every object; with different scales in X and Y each
  // circle and arc first becomes a polyline of its points. Updates the placement's reference point and
  // placed box.
  void Apply(TQZCmp2D& document, TPlacement& placement);

 private:
  TMatrix2D ImportedMatrix(std::int32_t id) const;
  std::unordered_map<std::int32_t, TMatrix2D> Imported;
};

}  // namespace vorlan
