/*
 * TPlacement holds the source box and size, the target size, the origin with its mode, the
 * rotation and the placed box; InitForDrawing and InitForRaster reset it, and the setters change
 * it as the user types or picks. TPlacementTarget keeps each object's model matrix as it was read
 * (Capture). Apply then rebuilds every object from those matrices, so repeated calls do not add
 * up. Capture must come before the first Apply.
 */
#include "files/Placement.h"

#include <memory>
#include <utility>
#include <vector>

#include "model/Entities.h"
#include "model/QZCmp2D.h"

namespace vorlan {

void TPlacement::InitForDrawing(const TRect2D& extent) {
  SourceBox = extent;
  // Width and height are measured from the extent; an empty extent gives 0 for both.
  SourceWidth = extent.Right() - extent.Left();
  SourceHeight = extent.Top() - extent.Bottom();
  TargetWidth = SourceWidth;
  TargetHeight = SourceHeight;
  OriginMode = OriginModes::DrawingOrigin;
  OriginX = OriginY = 0;
  Rotation = 0;
  PlacedBox = extent;
}

// The source box is in pixels and the placed box in target units, both with their corner at the
// origin.
void TPlacement::InitForRaster(int width, int height, double targetWidth, double targetHeight) {
  SourceBox = MakeRect2D(0, 0, width, height);
  SourceWidth = width;
  SourceHeight = height;
  TargetWidth = targetWidth;
  TargetHeight = targetHeight;
  OriginMode = OriginModes::LowerLeft;
  OriginX = OriginY = 0;
  Rotation = 0;
  PlacedBox = MakeRect2D(0, 0, targetWidth, targetHeight);
}

bool TPlacement::SetTargetWidth(double width, bool keepRatio) {
  // A zero source size is refused, since keeping the ratio would divide by it. With a 200 by 100
  // source and keepRatio, a width of 50 gives a height of 25.
  if (SourceWidth == 0) return false;
  TargetWidth = width;
  if (keepRatio) TargetHeight = TargetWidth / SourceWidth * SourceHeight;
  return true;
}

bool TPlacement::SetTargetHeight(double height, bool keepRatio) {
  if (SourceHeight == 0) return false;
  TargetHeight = height;
  if (keepRatio) TargetWidth = TargetHeight / SourceHeight * SourceWidth;
  return true;
}

void TPlacement::SetShownOriginX(double x) {
  // The origin is stored divided by ScaleX: with a scale of 2, a typed 10 is kept as 5. A zero
  // scale leaves the origin unchanged.
  if (ScaleX() == 0) return;
  OriginX = x / ScaleX();
  OriginMode = OriginModes::Typed;
}

void TPlacement::SetShownOriginY(double y) {
  if (ScaleY() == 0) return;
  OriginY = y / ScaleY();
  OriginMode = OriginModes::Typed;
}

bool TPlacement::AddPickedOrigin(const TPoint2D& p) {
  if (ScaleX() == 0 || ScaleY() == 0) return false;
  // The picked point is normalized and then added to the origin in the same scaled-back units.
  const TPoint2D point = NormalizePoint2D(p);
  OriginX += point.X / ScaleX();
  OriginY += point.Y / ScaleY();
  OriginMode = OriginModes::Picked;
  return true;
}

TPointXY TPlacement::ReferenceOf(const TRect2D& box, int mode) {
  switch (mode) {
    case OriginModes::LowerLeft:
      return {box.Left(), box.Bottom()};
    case OriginModes::UpperLeft:
      return {box.Left(), box.Top()};
    case OriginModes::UpperRight:
      return {box.Right(), box.Top()};
    case OriginModes::LowerRight:
      return {box.Right(), box.Bottom()};
    case OriginModes::Centre:
      return {box.Left() + (box.Right() - box.Left()) / 2, box.Bottom() + (box.Top() - box.Bottom()) / 2};
    // Any mode not listed, DrawingOrigin among them, gives (0,0).
    default:
      return {0, 0};
  }
}

// A resolution of 0 or less keeps the pixel count as the size.
double RasterTargetSize(int pixels, double dpi, bool unitIsMM) {
  if (dpi <= 0) return pixels;
  const double inches = pixels / dpi;
  return unitIsMM ? inches * 25.4 : inches;
}

void TPlacementTarget::Capture(TQZCmp2D& document) {
  Imported.clear();
  auto it = document.ObjectsIterator();
  for (TGraphicObject* object : it)
    if (auto* o = dynamic_cast<TObject2D*>(object); o && o->HasTransform()) Imported[o->ID] = o->GetModelMatrix();
}

TMatrix2D TPlacementTarget::ImportedMatrix(std::int32_t id) const {
  const auto found = Imported.find(id);
  return found == Imported.end() ? IdentityMatrix2D : found->second;
}

void TPlacementTarget::Apply(TQZCmp2D& document, TPlacement& placement) {
  const int mode = placement.OriginMode;
  // Modes from DrawingOrigin to Centre take the origin from the source box each time; the other
  // modes keep the stored one.
  const bool boxMode = mode >= OriginModes::DrawingOrigin && mode <= OriginModes::Centre;
  if (boxMode) {
    const TPointXY reference = TPlacement::ReferenceOf(placement.SourceBox, mode);
    placement.OriginX = reference.X;
    placement.OriginY = reference.Y;
  }
  const double sx = placement.ScaleX();
  const double sy = placement.ScaleY();

  std::vector<TObject2D*> objects = document.ObjectsInOrder();
  // Each object goes back to its captured matrix first, so the scaling and rotation below apply to
  // the drawing as read.
  for (TObject2D* object : objects) object->SetModelMatrix(ImportedMatrix(object->ID));

  const bool scale = sx != 0 || sy != 0;
  if (scale && sx != sy) {
    // A circle or an arc cannot be stretched unevenly and stay one: it goes over to a polyline of its
    // points, which stays a polyline at every later Apply.
    std::vector<std::int32_t> replaced;
    std::vector<std::unique_ptr<TPolyline2D>> polylines;
    for (TObject2D* object : objects) {
      if (!dynamic_cast<TCerchio2D*>(object) && !dynamic_cast<TArco2D*>(object)) continue;
      TPolylineConversion conversion = ToPolyline(*static_cast<TPrimitive2D*>(object));
      // Objects for which the conversion makes no new polyline are left alone.
      if (!conversion.IsNew()) continue;
      conversion.Created->Visible = object->Visible;
      polylines.push_back(std::move(conversion.Created));
      replaced.push_back(object->ID);
    }
    if (!replaced.empty()) {
      document.DeleteObjects(replaced);
      // The new polylines have nothing captured, so later Apply calls start them from the
      // identity.
      for (std::int32_t id : replaced) Imported.erase(id);
      for (auto& polyline : polylines) {
        const std::uint8_t layer = polyline->Layer;
        document.AddObjectOnLayer(-1, layer, std::move(polyline));
      }
      objects = document.ObjectsInOrder();
    }
  }

  const TMatrix2D scaling = scale ? ScalingMatrix2D(sx, sy) : IdentityMatrix2D;
  const bool rotate = placement.Rotation != 0;
  const TMatrix2D turned = rotate ? ComposeMatrix2D(scaling, RotationMatrix2D(DegToRad(placement.Rotation))) : scaling;
  for (TObject2D* object : objects)
    object->SetPendingTransform(rotate && !dynamic_cast<TBitmap2D*>(object) ? turned : scaling);
  // The placed box is measured from the document's extent after the pending transforms, before any
  // move.
  TRect2D placed = placement.PlacedBox;
  document.GetExtent(placed);
  placement.PlacedBox = placed;

  // The origin is in source units, so it is scaled back here: a scale of 2 with origin X 10 gives
  // a move of -20.
  double tx = -sx * placement.OriginX;
  double ty = -sy * placement.OriginY;
  // When rotated, the corner of the rotated placed box is moved to the origin in place of the
  // scaled origin.
  if (rotate && boxMode && mode != OriginModes::DrawingOrigin) {
    // The rotated drawing's own corner: already in drawing units.
    const TPointXY reference = TPlacement::ReferenceOf(placement.PlacedBox, mode);
    tx = -reference.X;
    ty = -reference.Y;
  }
  if (tx != 0 || ty != 0) {
    const TMatrix2D move = TranslationMatrix2D(tx, ty);
    for (TObject2D* object : objects) object->Transform(move);
  }
}

}  // namespace vorlan
