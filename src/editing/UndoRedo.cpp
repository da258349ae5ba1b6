#include "editing/UndoRedo.h"

#include <unordered_map>
#include <unordered_set>

#include "editing/InfoEdit.h"
#include "model/Arco2D.h"
#include "model/ClassRegistry.h"
#include "model/Container2D.h"
#include "model/Primitive2D.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"

namespace vorlan {

namespace {

// A saved state that no sequence of undos can bring back.
constexpr std::size_t NeverSaved = static_cast<std::size_t>(-1);

constexpr std::int16_t NoEntity = -1;
constexpr const char* ClassNotFound = "Object class not found. Object not load";

// What undo does with the snapshot at position i of a step of n snapshots.
enum class TUndoAction { Restore, ReAdd, Remove, None };

TUndoAction ActionOf(std::uint8_t kind, std::int32_t i, std::int32_t n) {
  using namespace UndoKind;
  switch (kind) {
    case Delete:
      return TUndoAction::ReAdd;
    case TrimLines:
    case TrimLineArc:
    case TrimArcs:
    case Extend:
    case NodeEdit:
    case TransformMove:
      return TUndoAction::Restore;
    case FilletLines:
    case FilletLineArc:
    case FilletArcs:
      return i < 2 ? TUndoAction::Restore : TUndoAction::Remove;
    case Break:
      return i < 2 ? TUndoAction::ReAdd : TUndoAction::Remove;
    case Divide:
      return i == 0 ? TUndoAction::Restore : TUndoAction::Remove;
    case Join:
      return i == 0 ? TUndoAction::Restore : i == 1 ? TUndoAction::ReAdd : TUndoAction::None;
    case Explode:
      return i == 0 ? TUndoAction::ReAdd : TUndoAction::Remove;
    case TransformCopy:
    case OffsetCopy:
      return TUndoAction::Remove;
    case TransformReplace:
    case Simplify:
      return i % 2 == 0 ? TUndoAction::ReAdd : TUndoAction::Remove;
    case OffsetMove:
      return i < n - 1 ? TUndoAction::Remove : TUndoAction::ReAdd;
    default:
      return TUndoAction::None;
  }
}

std::int16_t ClassIndexOf(const TGraphicObject& object) {
  return static_cast<std::int16_t>(TesrakFindClassIndex(ModelClasses(), object.ClassName()));
}

// Keeps the geometry tree in one batch for the whole undo, on every path.
class TTreeBatch {
 public:
  explicit TTreeBatch(TQZCmp2D& drawing) : Tree(drawing.TreeGeoSink()) {
    if (Tree) Tree->BeginUpdate();
  }
  ~TTreeBatch() {
    if (Tree) Tree->EndUpdate();
  }
  TTreeBatch(const TTreeBatch&) = delete;
  TTreeBatch& operator=(const TTreeBatch&) = delete;

 private:
  TGeometryTree* Tree;
};

}  // namespace

void RestoreGeometry(TObject2D& live, const TObject2D& snapshot) {
  auto* target = dynamic_cast<TPrimitive2D*>(&live);
  const auto* source = dynamic_cast<const TPrimitive2D*>(&snapshot);
  if (target && source) {
    TPointsSet2D& points = target->ControlPoints();
    const bool growing = points.GrowingEnabled;
    points.GrowingEnabled = true;
    points.DisableNotifications(true);
    points.Clear();
    const TPointsSet2D& from = source->ControlPoints();
    for (std::uint32_t i = 0; i < from.Count(); ++i) points.Put(i, from.Data()[i]);
    points.DisableNotifications(false);
    points.GrowingEnabled = growing;
  }
  // An arc's direction is geometry too: a command rewrites a clockwise arc as a counter-clockwise one.
  auto* arc = dynamic_cast<TArcBase2D*>(&live);
  const auto* arcSource = dynamic_cast<const TArcBase2D*>(&snapshot);
  if (arc && arcSource && arc->Direction() != arcSource->Direction()) arc->SetDirection(arcSource->Direction());
  live.SetModelMatrix(snapshot.GetModelMatrix());
  live.UpdateAndNotify();
}

void PutGeometry(TQZCmp2D& drawing, TObject2D& live, std::unique_ptr<TObject2D> geometry) {
  if (live.ClassName() == geometry->ClassName())
    RestoreGeometry(live, *geometry);
  else
    drawing.ReplaceObject(live.ID, std::move(geometry));
}

TUndoRedo::TUndoRedo(TQZCmp2D& drawing) : DrawingRef(&drawing) {}

void TUndoRedo::WriteSnapshot(std::int32_t id, const std::unordered_map<std::int32_t, TObject2D*>& pending) {
  TObject2D* object = DrawingRef->GetObject(id);
  if (!object) {
    const auto found = pending.find(id);
    if (found != pending.end()) object = found->second;
  }
  // A class the registry does not know could not be created again: it is kept as a placeholder too.
  const std::int16_t index = object ? ClassIndexOf(*object) : NoEntity;
  Data.WriteI16(index < 0 ? NoEntity : index);
  if (index >= 0) object->SaveToStream(Data);
}

void TUndoRedo::Record(std::uint8_t kind, std::span<const std::int32_t> ids, std::span<TObject2D* const> pending) {
  if (Steps.size() < SavedAt) SavedAt = NeverSaved;
  Redos.clear();
  Data.Seek(DataEnd);
  Steps.push_back({kind, static_cast<std::int32_t>(ids.size()), DataEnd});
  // The entities the step touches, for a redo: a layer move records pairs (entity, layer).
  std::vector<std::int32_t>& touched = StepIds.emplace_back();
  std::unordered_set<std::int32_t> seen;
  for (std::size_t k = 0; k < ids.size(); k += kind == UndoKind::MoveToLayer ? 2 : 1)
    if (seen.insert(ids[k]).second) touched.push_back(ids[k]);
  if (kind == UndoKind::MoveToLayer) {
    for (std::size_t k = 0; k + 1 < ids.size(); k += 2) {
      Data.WriteI32(ids[k]);
      Data.WriteI32(ids[k + 1]);
    }
  } else if (kind == UndoKind::Create) {
    for (const std::int32_t id : ids) {
      Data.WriteI32(id);
      Data.WriteI32(id);
    }
  } else {
    std::unordered_map<std::int32_t, TObject2D*> byId;
    byId.reserve(pending.size());
    for (TObject2D* object : pending)
      if (object) byId.emplace(object->ID, object);
    for (const std::int32_t id : ids) WriteSnapshot(id, byId);
  }
  DataEnd = Data.Position();
  if (OnChanged) OnChanged();
}

void TUndoRedo::UndoRecords(const TUndoObj& step, TStream& in) {
  TQZCmp2D& drawing = *DrawingRef;
  const std::int32_t records = step.Kind == UndoKind::MoveToLayer ? step.Count / 2 : step.Count;
  std::vector<std::int32_t> removed;
  for (std::int32_t k = 0; k < records; ++k) {
    std::int32_t id = 0, second = 0;
    try {
      id = in.ReadI32();
      second = in.ReadI32();
    } catch (const EStreamError&) {
      break;  // a short step: the records before the end are undone
    }
    if (step.Kind == UndoKind::Create) {
      removed.push_back(id);
      continue;
    }
    if (TObject2D* object = drawing.GetObject(id)) {
      object->Layer = static_cast<std::uint8_t>(second);
      drawing.UpdateTreeNode(*object);
    }
  }
  drawing.DeleteObjects(removed);
}

void TUndoRedo::UndoSnapshots(const TUndoObj& step, TStream& in) {
  TQZCmp2D& drawing = *DrawingRef;
  std::vector<std::int32_t> removed;
  std::vector<std::unique_ptr<TObject2D>> readded;
  for (std::int32_t i = 0; i < step.Count; ++i) {
    std::unique_ptr<TObject2D> snapshot;
    try {
      const std::int16_t index = in.ReadI16();
      if (index == NoEntity) continue;
      if (!ModelClasses().IsRegistered(index)) {
        // Snapshots carry no length: nothing after an unknown class can be trusted.
        if (drawing.OnMessage) drawing.OnMessage(ClassNotFound);
        break;
      }
      std::unique_ptr<TGraphicObject> object = ModelClasses().CreateObject(index);
      object->LoadFromStream(in, TQZCmp2D::CurrentVersion);
      if (auto* object2d = dynamic_cast<TObject2D*>(object.get())) {
        object.release();
        snapshot.reset(object2d);
      }
    } catch (const std::exception&) {
      break;  // a damaged step: what was read so far is still undone
    }
    if (!snapshot) continue;
    switch (ActionOf(step.Kind, i, step.Count)) {
      case TUndoAction::Restore:
        if (TObject2D* live = drawing.GetObject(snapshot->ID)) PutGeometry(drawing, *live, std::move(snapshot));
        break;
      case TUndoAction::ReAdd:
        readded.push_back(std::move(snapshot));
        break;
      case TUndoAction::Remove:
        removed.push_back(snapshot->ID);
        break;
      case TUndoAction::None:
        break;
    }
  }
  // New entities go first, so that an entity put back never meets another one under its ID.
  drawing.DeleteObjects(removed);
  std::vector<std::unique_ptr<TObject2D>> back;
  back.reserve(readded.size());
  for (auto& object : readded) {
    if (drawing.GetObject(object->ID)) continue;  // already back: a second copy would duplicate the ID
    // A block reference comes back linked to its definition, which the document still holds.
    if (auto* block = dynamic_cast<TBlock2D*>(object.get())) {
      try {
        block->UpdateReference(drawing.SourceBlockList());
      } catch (const ETesrakException&) {
        // Its definition is gone: it comes back unresolved, as a drawing with such a reference loads.
      }
    }
    back.push_back(std::move(object));
  }
  // Each goes back to its place in the drawing, so that the drawing is as it was before the step.
  drawing.RestoreObjects(std::move(back));
}

void TUndoRedo::RecordAction(std::function<void()> undo, std::function<void()> redo) {
  if (Steps.size() < SavedAt) SavedAt = NeverSaved;
  Redos.clear();
  Steps.push_back({UndoKind::Action, 0, DataEnd});
  StepIds.emplace_back();
  Actions.push_back(std::move(undo));
  RedoActions.push_back(std::move(redo));
  if (OnChanged) OnChanged();
}

void TUndoRedo::HidePanel() {
  if (Panel) {
    Panel->SetLiveInfo(false);
    Panel->SetPanelVisible(false);
  }
}

void TUndoRedo::MarkSaved() {
  SavedAt = Steps.size();
  if (OnChanged) OnChanged();
}

void TUndoRedo::Undo() {
  if (Steps.empty()) return;
  TRedoStep redo;
  redo.Step = Steps.back();
  redo.Ids = std::move(StepIds.back());
  StepIds.pop_back();
  if (Steps.back().Kind == UndoKind::Action) {
    Steps.pop_back();
    std::function<void()> action = std::move(Actions.back());
    Actions.pop_back();
    redo.UndoAction = action;
    redo.RedoAction = std::move(RedoActions.back());
    RedoActions.pop_back();
    // A step that cannot be done again stands between the drawing and the steps undone before it.
    if (redo.RedoAction)
      Redos.push_back(std::move(redo));
    else
      Redos.clear();
    if (action) action();
    DrawingRef->RepaintViewports();
    if (OnChanged) OnChanged();
    return;
  }
  HidePanel();
  const TUndoObj step = Steps.back();
  Steps.pop_back();
  // What the step made of its entities, so that a redo puts them back as they are now.
  for (const std::int32_t id : redo.Ids) {
    std::string bytes;
    if (TObject2D* object = DrawingRef->GetObject(id)) {
      const std::int16_t index = ClassIndexOf(*object);
      if (index >= 0) {
        TMemoryStream out;
        out.WriteI16(index);
        object->SaveToStream(out);
        bytes = out.TakeBytes();
      }
    }
    redo.Entities.emplace_back(id, std::move(bytes));
  }
  redo.StepData =
      Data.Bytes().substr(static_cast<std::size_t>(step.Position), static_cast<std::size_t>(DataEnd - step.Position));
  Redos.push_back(std::move(redo));
  // The step reads only its own bytes: a read past them fails instead of running into stale data.
  TMemoryStream in(
      Data.Bytes().substr(static_cast<std::size_t>(step.Position), static_cast<std::size_t>(DataEnd - step.Position)));
  DataEnd = step.Position;
  {
    TTreeBatch batch(*DrawingRef);
    try {
      if (step.Kind == UndoKind::MoveToLayer || step.Kind == UndoKind::Create)
        UndoRecords(step, in);
      else
        UndoSnapshots(step, in);
    } catch (const EStreamError&) {
      // A short step: the records before the end are undone.
    }
  }
  DrawingRef->RepaintViewports();
  if (OnChanged) OnChanged();
}

void TUndoRedo::RedoEntities(const TRedoStep& redo) {
  TQZCmp2D& drawing = *DrawingRef;
  std::vector<std::int32_t> removed;
  std::vector<std::unique_ptr<TObject2D>> readded;
  for (const auto& [id, bytes] : redo.Entities) {
    TObject2D* live = drawing.GetObject(id);
    if (bytes.empty()) {
      if (live) removed.push_back(id);
      continue;
    }
    std::unique_ptr<TObject2D> entity;
    try {
      TMemoryStream in(bytes);
      std::unique_ptr<TGraphicObject> object = ModelClasses().CreateObject(in.ReadI16());
      object->LoadFromStream(in, TQZCmp2D::CurrentVersion);
      if (auto* object2d = dynamic_cast<TObject2D*>(object.get())) {
        object.release();
        entity.reset(object2d);
      }
    } catch (const std::exception&) {
      continue;  // written by this run, it reads back; should it not, the entity stays as the undo left it
    }
    if (!entity) continue;
    if (live) {
      const std::uint8_t layer = entity->Layer;
      PutGeometry(drawing, *live, std::move(entity));
      if (TObject2D* now = drawing.GetObject(id); now && now->Layer != layer) {
        now->Layer = layer;
        drawing.UpdateTreeNode(*now);
      }
    } else {
      if (auto* block = dynamic_cast<TBlock2D*>(entity.get())) {
        try {
          block->UpdateReference(drawing.SourceBlockList());
        } catch (const ETesrakException&) {
          // Its definition is gone: it comes back unresolved.
        }
      }
      readded.push_back(std::move(entity));
    }
  }
  drawing.DeleteObjects(removed);
  drawing.RestoreObjects(std::move(readded));
}

void TUndoRedo::Redo() {
  if (Redos.empty()) return;
  TRedoStep redo = std::move(Redos.back());
  Redos.pop_back();
  if (redo.Step.Kind == UndoKind::Action) {
    Steps.push_back({UndoKind::Action, 0, DataEnd});
    StepIds.emplace_back();
    Actions.push_back(redo.UndoAction);
    RedoActions.push_back(redo.RedoAction);
    if (redo.RedoAction) redo.RedoAction();
  } else {
    HidePanel();
    {
      TTreeBatch batch(*DrawingRef);
      RedoEntities(redo);
    }
    // The step's data is what it was: the drawing stands again where the step was recorded.
    Data.Seek(DataEnd);
    redo.Step.Position = DataEnd;
    Data.WriteBytes(redo.StepData);
    DataEnd = Data.Position();
    Steps.push_back(redo.Step);
    StepIds.push_back(std::move(redo.Ids));
  }
  DrawingRef->RepaintViewports();
  if (OnChanged) OnChanged();
}

void TUndoRedo::Clear() {
  Steps.clear();
  StepIds.clear();
  Redos.clear();
  RedoActions.clear();
  Actions.clear();
  SavedAt = 0;
  DataEnd = 0;
  if (OnChanged) OnChanged();
}

}  // namespace vorlan
