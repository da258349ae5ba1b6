#pragma once
// The undo manager of the drawing: before a command changes the drawing it records a step (a kind that
// says how the step is taken back, and what is needed for that: entity snapshots in their drawing-stream
// form, or bare IDs); Undo takes back the most recent step and keeps what it took back for Redo, which
// does the step again. Recording a new step forgets what could be redone.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "interaction/UndoRecorder.h"
#include "platform/Stream.h"

namespace vorlan {

class TInfoEdit;
class TObject2D;
class TQZCmp2D;

struct TUndoObj {
  std::uint8_t Kind = 0;
  std::int32_t Count = 0;      // the number of IDs passed when recording
  std::uint64_t Position = 0;  // where the step's data begins in the data stream
};

class TUndoRedo : public TUndoRecorder {
 public:
  explicit TUndoRedo(TQZCmp2D& drawing);

  TQZCmp2D& Drawing() const { return *DrawingRef; }
  // The command parameter panel, switched off and hidden when a step is undone; may be none.
  void SetPanel(TInfoEdit* panel) { Panel = panel; }

  // Records a step for the IDs. Kind 18 takes pairs (entity ID, previous layer), kind 20 bare IDs;
  // every other kind snapshots the entity of each ID, and an ID without an entity gets a placeholder so
  // that the step always holds one snapshot per ID. pending lists entities that are about to be added
  // under IDs already given to them: they are looked up there when the drawing does not hold them yet.
  void Record(std::uint8_t kind, std::span<const std::int32_t> ids, std::span<TObject2D* const> pending);
  void Record(std::uint8_t kind, std::span<const std::int32_t> ids) override { Record(kind, ids, {}); }
  // The form the commands have always used: IDs[0 .. highIndex].
  void Record(std::uint8_t kind, const std::int32_t* ids, int highIndex) {
    Record(kind, std::span<const std::int32_t>(ids, highIndex < 0 ? 0 : std::size_t(highIndex) + 1));
  }
  // Takes back the most recent step; nothing when there is none. IDs whose entity is gone are skipped
  // and the rest of the step is still undone. Repaints the drawing at the end.
  void Undo();
  // Records a step that is not the drawing's (the machining operations): undoing it runs undo, doing it
  // again runs redo. A step without a redo cannot be done again: undoing it forgets what could be redone.
  void RecordAction(std::function<void()> undo, std::function<void()> redo = {});
  // Does again the step the last Undo took back; nothing when there is none. The step can then be undone
  // as before. Repaints the drawing at the end.
  void Redo();
  std::size_t RedoCount() const { return Redos.size(); }
  // Forgets every step (the drawing was discarded); the data buffer is kept for reuse. The empty history
  // counts as saved.
  void Clear();

  std::size_t StepCount() const { return Steps.size(); }
  // The work was saved or opened: Modified is false until a step is recorded, or one of the steps
  // before this point is undone.
  void MarkSaved();
  bool Modified() const { return Steps.size() != SavedAt; }
  // Called after a step is recorded, undone or redone and after Clear: the window's Undo command follows it.
  std::function<void()> OnChanged;
  const std::vector<TUndoObj>& StepList() const { return Steps; }
  // The end of the recorded data: where the next step is written.
  std::uint64_t DataSize() const { return DataEnd; }

 private:
  void WriteSnapshot(std::int32_t id, const std::unordered_map<std::int32_t, TObject2D*>& pending);
  void UndoSnapshots(const TUndoObj& step, TStream& in);
  void UndoRecords(const TUndoObj& step, TStream& in);
  void HidePanel();

  // A step taken back: the step as it was recorded (its data, its IDs, its actions) and the entities of
  // its IDs as they stood before the undo (a class index and the entity's stream, or none).
  struct TRedoStep {
    TUndoObj Step;
    std::string StepData;
    std::vector<std::int32_t> Ids;
    std::vector<std::pair<std::int32_t, std::string>> Entities;
    std::function<void()> UndoAction, RedoAction;
  };
  void RedoEntities(const TRedoStep& redo);

  TQZCmp2D* DrawingRef;
  std::vector<TUndoObj> Steps;
  TMemoryStream Data;
  std::uint64_t DataEnd = 0;
  TInfoEdit* Panel = nullptr;
  std::vector<std::function<void()>> Actions;      // of the Action steps, in order
  std::vector<std::function<void()>> RedoActions;  // beside Actions: how each is done again
  std::vector<std::vector<std::int32_t>> StepIds;  // beside Steps: the entities each step touches
  std::vector<TRedoStep> Redos;                    // the steps undone, the most recent last
  // The step count at the last save; none (the saved state cannot come back) after a step was recorded
  // below it.
  std::size_t SavedAt = 0;
};

// Puts the geometry of a snapshot into the live entity with the same ID: its control points and its
// transform. Used by undo and by commands that change entities in place.
void RestoreGeometry(TObject2D& live, const TObject2D& snapshot);
// The same, and for geometry of another class (a circle that a command cut into an arc, and back) the
// live entity is replaced in its place by the given object, keeping its ID and layer.
void PutGeometry(TQZCmp2D& drawing, TObject2D& live, std::unique_ptr<TObject2D> geometry);

}  // namespace vorlan
