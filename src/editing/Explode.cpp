/*
 * Breaks blocks, frames and polylines into simpler entities. Each object exploded becomes one
 * Explode step that removes it and adds its parts. Block members are carried through the combined
 * transform. Arcs and circles stay round only when that transform is a similarity; otherwise they
 * become their outline. PlanExplode gathers the steps and counts, TQZ2D_Esplode applies each step
 * at once, and ExplodeReport turns the counts into text.
 */
#include "editing/Explode.h"

#include <cmath>

#include "editing/EditEntity.h"
#include "editing/Transforms.h"
#include "interaction/QZViewport2D.h"
#include "model/ClassRegistry.h"
#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "platform/Language.h"

namespace vorlan {

namespace {

// The transform keeps circles round: a turn and a uniform scale, mirrored or not.
bool KeepsCirclesRound(const TMatrix2D& f) {
  // Treats [[a,b],[c,d]] as a turn with a uniform scale when a=d and b=-c, and as a mirrored one
  // when a=-d and b=c. Both tests hold for the transpose too. For example, a 90° turn scaled by 2
  // (0,2,-2,0) passes, while a scale of (2,1) fails both tests.
  const double a = f.M[0][0], b = f.M[0][1], c = f.M[1][0], d = f.M[1][1];
  // The tolerance is relative to the largest entry, so it holds at any scale.
  const double tol = 1e-9 * std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
  return (std::fabs(a - d) <= tol && std::fabs(b + c) <= tol) || (std::fabs(a + d) <= tol && std::fabs(b - c) <= tol);
}

// A copy of any registered class that carries the matrix after its own transform.
std::unique_ptr<TObject2D> CarriedCopy(const TObject2D& member, const TMatrix2D& m) {
  // Returns null when the class is not registered or does not create a TObject2D.
  const int index = TesrakFindClassIndex(ModelClasses(), member.ClassName());
  if (index < 0) return nullptr;
  std::unique_ptr<TGraphicObject> object = ModelClasses().CreateObject(index);
  auto* copy = dynamic_cast<TObject2D*>(object.get());
  if (!copy) return nullptr;
  object.release();
  std::unique_ptr<TObject2D> result(copy);
  result->Assign(member);
  result->ID = -1;
  result->SetModelMatrix(ComposeMatrix2D(member.GetModelMatrix(), m));
  result->UpdateAndNotify();
  return result;
}

// An arc or a circle in world coordinates, under a transform that keeps it round.
std::unique_ptr<TObject2D> RoundCopy(TObject2D& member, const TMatrix2D& m) {
  // Returns null when the carried copy is not read as an arc or a circle.
  std::unique_ptr<TObject2D> carried = CarriedCopy(member, m);
  if (!carried) return nullptr;
  const TEditEntity world = EditEntityOf(*carried);
  if (world.Kind != TEditEntityKind::Arc) return nullptr;
  const TArcGeometry& a = world.Arc;
  // The circle point at angle 0 fixes the radius for the new object.
  const TPointXY onCircle{a.Centre.X + a.Radius, a.Centre.Y};
  if (world.FromCircle) {
    // A filled circle keeps its filled class; any other circle comes back as a plain TCerchio2D.
    if (member.Is<TFilledCerchio2D>())
      return std::make_unique<TFilledCerchio2D>(-1, MakePoint2D(a.Centre.X, a.Centre.Y),
                                                MakePoint2D(onCircle.X, onCircle.Y));
    return std::make_unique<TCerchio2D>(-1, MakePoint2D(a.Centre.X, a.Centre.Y), MakePoint2D(onCircle.X, onCircle.Y));
  }
  return ArcGeometry(a.Centre, onCircle, a.StartAngle, a.StartAngle + a.Sweep);
}

std::unique_ptr<TLine2D> Side(const TPoint2D& a, const TPoint2D& b) {
  return std::make_unique<TLine2D>(-1, a, b);
}

}  // namespace

// Without a source block, nothing is made.
std::vector<std::unique_ptr<TObject2D>> ExplodeBlock(const TBlock2D& block, TExplodeCounts& counts) {
  std::vector<std::unique_ptr<TObject2D>> parts;
  TSourceBlock2D* source = block.SourceBlock();
  if (!source) return parts;
  // Members are drawn through the definition's own transform, then the reference's.
  const TMatrix2D m = source->HasTransform() ? ComposeMatrix2D(source->GetModelMatrix(), block.GetModelMatrix())
                                             : block.GetModelMatrix();
  auto it = source->Objects.GetIterator();
  for (TGraphicObject* item : it) {
    auto* member = dynamic_cast<TObject2D*>(item);
    if (!member) continue;
    std::unique_ptr<TObject2D> part;
    // Points, B-splines and unmatched classes are counted as Others.
    int* count = &counts.Others;
    if (member->Is<TLine2D>()) {
      part = TransformedCopy(*member, m, false);
      count = &counts.Lines;
    } else if (member->Is<TArco2D>() || member->Is<TCerchio2D>()) {
      const TMatrix2D f = ComposeMatrix2D(member->GetModelMatrix(), m);
      if (KeepsCirclesRound(f)) {
        part = RoundCopy(*member, m);
        count = &counts.ArcsAndCircles;
      } else {
        // A circle stretched unevenly is no circle: its outline, as the drawing showed it.
        part = TransformedCopy(*member, m, true);
        count = &counts.Polylines;
      }
    } else if (member->Is<TPolyline2D>()) {
      part = TransformedCopy(*member, m, false);
      count = &counts.Polylines;
    } else if (member->Is<TPunto2D>() || member->Is<TBSpline2D>()) {
      part = TransformedCopy(*member, m, false);
    }
    // A member that no branch could convert is carried with its own class. When RoundCopy fails,
    // this fallback still counts the member as an arc or circle.
    if (!part) part = CarriedCopy(*member, m);
    if (!part) continue;
    part->UpdateAndNotify();
    parts.push_back(std::move(part));
    // A count rises only when a part was made, so unregistered members are neither added nor
    // counted.
    ++*count;
  }
  return parts;
}

// The frame's first two control points are opposite corners in object space. p0=(0,0) and p1=(4,2)
// give c0 (0,0), c1 (0,2), c2 (4,2) and c3 (4,0), each then taken to world coordinates. Fewer than
// two points give no sides.
std::vector<std::unique_ptr<TObject2D>> ExplodeFrame(const TObject2D& frame) {
  std::vector<std::unique_ptr<TObject2D>> sides;
  const auto* primitive = dynamic_cast<const TPrimitive2D*>(&frame);
  if (!primitive || primitive->ControlPoints().Count() < 2) return sides;
  const TPoint2D p0 = NormalizePoint2D(primitive->ControlPoints().Data()[0]);
  const TPoint2D p1 = NormalizePoint2D(primitive->ControlPoints().Data()[1]);
  const TMatrix2D m = frame.GetModelMatrix();
  auto world = [&](double x, double y) { return NormalizePoint2D(ApplyMatrix2D(MakePoint2D(x, y), m)); };
  const TPoint2D c0 = world(p0.X, p0.Y), c1 = world(p0.X, p1.Y), c2 = world(p1.X, p1.Y), c3 = world(p1.X, p0.Y);
  sides.push_back(Side(c0, c1));
  sides.push_back(Side(c1, c2));
  sides.push_back(Side(c2, c3));
  sides.push_back(Side(c3, c0));
  return sides;
}

// n points give n-1 segments, and none for fewer than two. The closing side of a polygon is added
// only when its first and last points differ exactly.
std::vector<std::unique_ptr<TObject2D>> ExplodePolyline(const TObject2D& polyline) {
  std::vector<std::unique_ptr<TObject2D>> segments;
  const auto* primitive = dynamic_cast<const TPrimitive2D*>(&polyline);
  if (!primitive) return segments;
  const std::uint32_t n = primitive->ControlPoints().Count();
  for (std::uint32_t i = 1; i < n; ++i)
    segments.push_back(Side(primitive->WorldPoint(i - 1), primitive->WorldPoint(i)));
  // A polygon closes without repeating its first vertex: its closing side would be lost otherwise.
  if (polyline.Is<TPolygon2D>() && n >= 3) {
    const TPoint2D first = primitive->WorldPoint(0), last = primitive->WorldPoint(n - 1);
    if (first.X != last.X || first.Y != last.Y) segments.push_back(Side(last, first));
  }
  return segments;
}

// Bitmaps are skipped without being counted. Other objects are counted as processed even when
// their class gives no step. Block parts go to the current layer, while frame and polyline sides
// keep the object's layer. A step is made even when no parts were, and then it only removes the
// object.
TExplodePlan PlanExplode(const std::vector<TObject2D*>& objects, std::uint8_t currentLayer) {
  TExplodePlan plan;
  for (TObject2D* object : objects) {
    if (!object || object->Is<TBitmap2D>()) continue;
    ++plan.Counts.Processed;
    std::vector<std::unique_ptr<TObject2D>> parts;
    std::uint8_t layer = object->Layer;
    if (auto* block = dynamic_cast<TBlock2D*>(object)) {
      parts = ExplodeBlock(*block, plan.Counts);
      layer = currentLayer;
    } else if (object->Is<TFrame2D>()) {
      parts = ExplodeFrame(*object);
      plan.Counts.Lines += static_cast<int>(parts.size());
    } else if (object->Is<TPolyline2D>()) {
      parts = ExplodePolyline(*object);
      plan.Counts.Lines += static_cast<int>(parts.size());
    } else {
      continue;
    }
    TEditResult step;
    step.Kind = UndoKind::Explode;
    step.Removed.push_back(object->ID);
    for (auto& part : parts) step.Added.push_back({std::move(part), layer});
    plan.Steps.push_back(std::move(step));
  }
  return plan;
}

// Without a language the texts are empty and the report holds only the numbers.
std::string ExplodeReport(const TExplodeCounts& counts, const TLanguage* language) {
  auto text = [language](std::string_view key) { return language ? language->LangToolWin(key) : std::string(); };
  if (!counts.MadeAnything()) return text(ExplodeText::NothingToExplode);
  std::string report = std::to_string(counts.Processed) + " " + text(ExplodeText::ObjectsExplodedInto) + " ";
  if (counts.Lines > 0) report += std::to_string(counts.Lines) + " " + text(ExplodeText::Lines) + " ";
  if (counts.ArcsAndCircles > 0)
    report += std::to_string(counts.ArcsAndCircles) + " " + text(ExplodeText::ArcsAndCircles) + " ";
  if (counts.Polylines > 0) report += std::to_string(counts.Polylines) + " " + text(ExplodeText::Polylines);
  return report;
}

// All the work happens in the constructor. Each plan step is applied as its own undo step, and the
// settings' callback gets the counts before the state hands over to the default one.
TQZ2D_Esplode::TQZ2D_Esplode(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
    : TCADState(program, next, std::move(param)) {
  auto* select = dynamic_cast<TQZD2D_SelectObjectsParam*>(Param.get());
  if (!select) throw ETesrakException("TQZ2D_Esplode: Invalid param");
  auto& prg = static_cast<TQZPrg2D&>(program);
  auto* settings = select->Link.Get<TExplodeSettings>();
  TQZCmp2D* drawing = prg.Viewport2D() ? prg.Viewport2D()->CADCmp2D() : nullptr;
  const std::vector<TObject2D*> objects = TakeSelectedObjects(*select, drawing);
  if (!objects.empty()) {
    TExplodePlan plan = PlanExplode(objects, drawing->CurrentLayer);
    // The definition of an exploded block stays in the drawing, so that undo can bring the reference back.
    for (TEditResult& step : plan.Steps) ApplyEditResult(*drawing, dynamic_cast<TUndoRedo*>(prg.Undo), std::move(step));
    if (settings && settings->OnExploded) settings->OnExploded(plan.Counts);
  }
  FreeParam();
  next = program.DefaultState;
}

}  // namespace vorlan
