#pragma once
// Converting what the SVG reader made into drawing objects: every element's vertices become
// polylines (curves as 50 points each) and circles, mirrored so that SVG's downward Y points up, on a
// layer chosen by the element's fill colour, so that the parts of a picture can be selected, hidden or
// machined by colour.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/SvgPathStorage.h"
#include "platform/Canvas.h"

namespace vorlan {

class TObject2D;
class TQZCmp2D;

// Progress of an import in percent, every 50 elements.
using TSvgProgress = std::function<void(int percent)>;

// The layer of a fill colour: each component in five steps of 52 (0 to 4), layer
// 30 * red + 5 * green + blue + 35 (35 to 179); and the colour that layer gets, 52 * step + 47 each.
std::uint8_t SvgLayerOfColor(const TSvgRgba& fill);
TColor SvgLayerColor(std::uint8_t layer);

// Points on each quadratic or cubic curve, its first point included.
constexpr int SvgCurvePoints = 50;
// Points on the outline of a circle that a skew or an unequal scale has made an ellipse.
constexpr int SvgEllipsePoints = 4 * (SvgCurvePoints - 1) + 1;

// A drawing of more points than this is refused rather than filling the memory.
constexpr std::size_t SvgMaxPoints = 50'000'000;

struct TSvgDrawingItem {
  std::uint8_t Layer = 0;
  std::unique_ptr<TObject2D> Object;
};

// The objects of a drawing in the order they go into the document.
struct TSvgDrawing {
  TSvgDrawing();
  ~TSvgDrawing();
  TSvgDrawing(TSvgDrawing&&) noexcept;
  TSvgDrawing& operator=(TSvgDrawing&&) noexcept;

  std::vector<TSvgDrawingItem> Items;
  // The layer of the last polyline; the document's current layer after the import. None without one.
  int LastPolylineLayer = -1;
};

// The objects of every element of the storage. Raises ESvgError when a transformed point is not a
// finite number or the drawing would have more than SvgMaxPoints points.
TSvgDrawing ConvertSvg(const TSvgPathStorage& storage, const TSvgProgress& onProgress = {});

// Adds the objects to the document, each on its layer, and gives the layers they use their colour.
void AddSvgDrawing(TQZCmp2D& document, TSvgDrawing drawing);

// Reads the file and adds its objects to the document. The whole file is read before anything is
// added: a file that cannot be read raises ESvgError and adds nothing.
void ImportSvg(TQZCmp2D& document, const std::string& fileName, const TSvgProgress& onProgress = {});

// Reads the file and makes it the document's drawing: objects and layers are replaced. A file that
// cannot be read raises ESvgError and leaves the document as it was.
void ReadSvgDrawing(const std::string& fileName, TQZCmp2D& document, const TSvgProgress& onProgress = {});

}  // namespace vorlan
