/*
 * Computes parallel copies of an entity and runs the offset command around them. OffsetEntity does
 * the geometry, turning outlines into straight-vertex contours for the contour offsetter.
 * TGeoOffset holds a source ID, a distance and a side, and redraws the offset as a preview after
 * each change. Commit adds the same result to the drawing through one edit result. The selection
 * hands the picked ID over through a weak pointer, which keeps the pick apart from the working
 * object's lifetime.
 */
#include "editing/Offset.h"

#include <cmath>

#include "editing/EditResult.h"
#include "editing/InfoEdit.h"
#include "editing/UndoRedo.h"
#include "geometry/ContourOffset.h"
#include "geometry/EntityGeometry.h"
#include "geometry/Vector2D.h"
#include "interaction/QZPrg2D.h"
#include "interaction/QZViewport2D.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"

namespace vorlan {

namespace {

constexpr std::uint16_t OffsetAperture = 5;

// Each path point becomes a world point of a new polyline with ID -1, as for every entity
// OffsetEntity makes.
std::unique_ptr<TPolyline2D> PolylineOf(const std::vector<TPointXY>& points) {
  std::vector<TPoint2D> world;
  world.reserve(points.size());
  for (const TPointXY& p : points) world.push_back(MakePoint2D(p.X, p.Y));
  return std::make_unique<TPolyline2D>(-1, world);
}

// The path of an outline in world coordinates as a contour of straight vertices.
bool ContourOf(TOutline2D& outline, TACurva& contour) {
  TPolylineConversion polyline = ToPolyline(outline);
  if (!polyline.Polyline) return false;
  // World positions come from the polyline's transform only for an existing polyline that has one;
  // a polyline the conversion built is read from its control points.
  const bool transformed = !polyline.IsNew() && polyline.Polyline->HasTransform();
  const TPointsSet2D& points = polyline.Polyline->ControlPoints();
  for (std::uint32_t i = 0; i < points.Count(); ++i) {
    const TPoint2D p = transformed ? polyline.Polyline->WorldPoint(i) : NormalizePoint2D(points.Data()[i]);
    AddVertex(contour, StraightVertex(MakeXY(p.X, p.Y)));
  }
  // A frame is a rectangle whatever its points say; the rest are closed when they end where they start.
  contour.Closed = outline.Is<TFrame2D>() || outline.IsClosed();
  return !contour.Vertices.empty();
}

}  // namespace

std::vector<std::unique_ptr<TObject2D>> OffsetEntity(TObject2D& source, double distance, bool flipped,
                                                     double chordTol) {
  std::vector<std::unique_ptr<TObject2D>> out;
  if (auto* line = dynamic_cast<TLine2D*>(&source)) {
    out.push_back(OffsetLineEntity(*line, flipped ? -distance : distance));
    return out;
  }
  // An arc or a circle offset inwards by its radius or more would have no radius left: it gives nothing
  // rather than an entity with a radius of zero or less.
  if (auto* arc = dynamic_cast<TArco2D*>(&source)) {
    // Unflipped, an arc of radius 10 offset by 3 gets radius 7, and offset by 12 gets -2, which
    // yields nothing; flipped, 3 gives 13. The same signed change goes to OffsetArcEntity.
    const double r = arc->GetArcGeometry().Radius + (flipped ? distance : -distance);
    if (r > 0 && std::isfinite(r)) out.push_back(OffsetArcEntity(*arc, flipped ? distance : -distance));
    return out;
  }
  if (auto* circle = dynamic_cast<TCerchio2D*>(&source)) {
    const TArcGeometry g = FullCircleArcGeometry(*circle);
    const double r = g.Radius + (flipped ? distance : -distance);
    if (r > 0 && std::isfinite(r))
      out.push_back(std::make_unique<TCerchio2D>(-1, MakePoint2D(g.Centre.X, g.Centre.Y),
                                                 MakePoint2D(g.Centre.X + r, g.Centre.Y)));
    return out;
  }
  auto* outline = dynamic_cast<TOutline2D*>(&source);
  if (!outline) return out;
  TACurva contour;
  if (!ContourOf(*outline, contour)) return out;
  const double d = flipped ? -distance : distance;
  const auto paths =
      contour.Closed ? OffsetClosedContour(contour, d, chordTol) : OffsetOpenContour(contour, d, chordTol);
  // One contour can give several paths. Each path with at least two points becomes a separate
  // polyline, and shorter paths are dropped.
  for (const std::vector<TPointXY>& path : paths)
    if (path.size() >= 2) out.push_back(PolylineOf(path));
  return out;
}

TGeoOffset::TGeoOffset(TQZPrg2D& program, double distance, double arcChordTol)
    : Distance(distance), ArcChordTol(arcChordTol), Program(program) {}

TObject2D* TGeoOffset::Source() const {
  // The ID is looked up on every use, so a deleted source or a missing viewport or drawing gives
  // null.
  if (SourceID < 0 || !Program.Viewport2D()) return nullptr;
  TQZCmp2D* drawing = Program.Viewport2D()->CADCmp2D();
  return drawing ? drawing->GetObject(SourceID) : nullptr;
}

void TGeoOffset::SetSource(std::int32_t id) {
  SourceID = id;
  Preview();
}

void TGeoOffset::SetDistance(double d) {
  Distance = d;
  Preview();
}

void TGeoOffset::FlipSide() {
  Flipped = !Flipped;
  Preview();
}

void TGeoOffset::Preview() {
  TObject2D* source = Source();
  if (!source) return;
  TQZViewport2D& view = *Program.Viewport2D();
  // The repaint wipes the previous preview before the new one is drawn.
  view.Repaint();
  const std::uint8_t layer = view.CADCmp2D()->CurrentLayer;
  for (std::unique_ptr<TObject2D>& object : OffsetEntity(*source, Distance, Flipped, ArcChordTol)) {
    // Each temporary entity gets the current layer and a fresh extent before it is drawn. All are
    // destroyed when the loop ends, and none enters the drawing.
    object->Layer = layer;
    object->UpdateExtent();
    view.DrawObjectNow(*object, false);
  }
}

std::vector<std::int32_t> TGeoOffset::Commit(bool moveMode) {
  TObject2D* source = Source();
  if (!source) return {};
  TQZCmp2D& drawing = *Program.Viewport2D()->CADCmp2D();
  // Committing is set only while the offset is computed. It is cleared again if the computation
  // throws, and the exception then goes on.
  Committing = true;
  std::vector<std::unique_ptr<TObject2D>> objects;
  try {
    objects = OffsetEntity(*source, Distance, Flipped, ArcChordTol);
  } catch (...) {
    Committing = false;
    throw;
  }
  Committing = false;
  // Nothing to add: the source stays, whatever the mode, and no step is recorded.
  if (objects.empty()) return {};
  TEditResult result;
  result.Kind = moveMode ? UndoKind::OffsetMove : UndoKind::OffsetCopy;
  for (std::unique_ptr<TObject2D>& object : objects) result.Added.push_back({std::move(object), drawing.CurrentLayer});
  // In move mode the source's removal goes into the same result as the additions, so they form one
  // undo step.
  if (moveMode) result.Removed.push_back(SourceID);
  std::vector<std::int32_t> ids = ApplyEditResult(drawing, dynamic_cast<TUndoRedo*>(Program.Undo), std::move(result));
  // The source ID is dropped after a move, so a second Commit finds no source and gives nothing.
  if (moveMode) SourceID = -1;
  return ids;
}

TOffsetSelectParam::TOffsetSelectParam(const TCADStateClass* afterState, std::weak_ptr<TGeoOffset> offset)
    : TQZD2D_SelectObjectsParam(OffsetAperture, afterState), Offset(std::move(offset)) {}

TQZ2D_SelOffset::TQZ2D_SelOffset(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto* select = dynamic_cast<TOffsetSelectParam*>(Param.get());
  if (!select) throw ETesrakException("TQZ2D_SelOffset: Invalid param");
  // The IDs are copied before the parameter is freed. Each SetSource previews, so with several
  // picks the last one stays as the source.
  std::vector<std::int32_t> ids;
  {
    auto it = select->SelectedObjects.GetIterator();
    for (TGraphicObject* item : it) ids.push_back(item->ID);
  }
  // If the working object is gone, the picked IDs are ignored.
  if (const std::shared_ptr<TGeoOffset> offset = select->Offset.lock())
    for (const std::int32_t id : ids) offset->SetSource(id);
  FreeParam();
  next = program.DefaultState;
}

void StartOffsetCommand(TQZPrg2D& program, TInfoEdit& panel, TOffsetSettings* settings) {
  panel.SetLiveInfo(false);
  panel.SetPanelVisible(false);
  std::unique_ptr<TOffsetSelectParam> param;
  if (settings) {
    if (settings->OnShowPanel) settings->OnShowPanel();
    // The new working object replaces any earlier one in the settings. The selection holds it only
    // weakly, so the settings keep it alive.
    settings->Current = std::make_shared<TGeoOffset>(program, settings->Distance, settings->ArcChordTol);
    param = std::make_unique<TOffsetSelectParam>(&TQZ2D_SelOffset::StaticClass(), settings->Current);
  } else {
    auto own = std::make_shared<TGeoOffset>(program, 1.0);
    param = std::make_unique<TOffsetSelectParam>(&TQZ2D_SelOffset::StaticClass(), own);
    // Without settings the parameter itself owns the working object, which keeps the weak pointer
    // valid while the selection runs.
    param->Owned = std::move(own);
  }
  program.StartOperation(TQZ2D_Select1Object::StaticClass(), std::move(param));
}

TCommandRow OffsetCommandRow() {
  TCommandRow row =
      MakeCommandRow(CommandId::Offset, "mnuOffset", "offset", TCommandKind::Edit, "tbrEdit", "sbtModify", "Modify",
                     [](TCommandContext& c) { StartOffsetCommand(c.Program, c.Panel, c.Offset); });
  row.HintKey = std::string(MainHint::Offset);
  return row;
}

}  // namespace vorlan
