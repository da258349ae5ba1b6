// The undo manager and the one place that applies a command's result: every kind of step taken back,
// the steps of the examples users meet, and the mends (placeholders for missing IDs, steps that go on
// past entities that are gone).

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <tuple>

#include "EditingTestSupport.h"
#include "editing/EditResult.h"
#include "editing/InfoEdit.h"
#include "editing/UndoRedo.h"
#include "model/Entities.h"
#include "support/DocumentBytes.h"

namespace vorlan {
namespace {

// Everything about the drawing that an undo must bring back: per object its ID, layer, class, world
// control points and flags, in ID order.
using TSignature = std::vector<std::tuple<std::int32_t, int, std::string, std::vector<double>>>;

// Collects one tuple per object and sorts them. Because the tuple starts with the ID, two drawings
// with the same objects compare equal even when the iterator visits them in a different order.
TSignature Signature(TQZCmp2D& drawing) {
  TSignature s;
  auto it = drawing.ObjectsIterator();
  for (TGraphicObject* object : it) {
    std::vector<double> values;
    // Only primitives contribute coordinates. Any other object contributes only its visibility
    // flag.
    if (auto* p = dynamic_cast<TPrimitive2D*>(object))
      for (std::uint32_t i = 0; i < p->ControlPoints().Count(); ++i) {
        const TPoint2D w = p->WorldPoint(i);
        values.push_back(w.X);
        values.push_back(w.Y);
      }
    // Visibility goes in as the last value, so a step that only hides or shows an object still
    // changes the signature.
    values.push_back(object->Visible);
    s.emplace_back(object->ID, object->Layer, std::string(object->ClassName()), values);
  }
  std::sort(s.begin(), s.end());
  return s;
}

// The line is made with ID -1. The tests use the ID that Add or ApplyEditResult returns once the
// line is in the drawing.
std::unique_ptr<TLine2D> UndoLine(double x0, double y0, double x1, double y1) {
  return std::make_unique<TLine2D>(-1, MakePoint2D(x0, y0), MakePoint2D(x1, y1));
}

// Centre (cx, cy), a start point r to its right, and the angles 0 and pi/2 passed to the
// constructor.
std::unique_ptr<TArco2D> Arc(double cx, double cy, double r) {
  return std::make_unique<TArco2D>(-1, MakePoint2D(cx, cy), MakePoint2D(cx + r, cy), 0, std::numbers::pi / 2);
}

// Members are built in declaration order, so the drawing exists before undo is bound to it.
struct Undo : ::testing::Test {
  TQZCmp2D drawing;
  test::TRecordingTree tree;
  TUndoRedo undo{drawing};

  // The recording tree sees every insert, removal and layer move. The tests check its node count
  // and layers against the drawing.
  Undo() { drawing.SetTreeGeo(&tree); }

  // Adds straight to the drawing without recording a step, so set-up objects are never taken back
  // by Undo.
  std::int32_t Add(std::unique_ptr<TObject2D> object, std::uint8_t layer = 0) {
    return drawing.AddObjectOnLayer(-1, layer, std::move(object))->ID;
  }
  // The reference dynamic_cast throws std::bad_cast if the ID does not name a line.
  TLine2D& LineOf(std::int32_t id) { return dynamic_cast<TLine2D&>(*drawing.GetObject(id)); }
  static TChangedObject Changed(std::int32_t id, std::unique_ptr<TObject2D> geometry) {
    return {id, std::move(geometry)};
  }
  static TNewObject New(std::unique_ptr<TObject2D> object, std::uint8_t layer = 0) {
    return {std::move(object), layer};
  }
};

TEST_F(Undo, WithNoStepsOrAfterClearNothingHappens) {
  Add(UndoLine(0, 0, 1, 1));
  const TSignature before = Signature(drawing);
  undo.Undo();
  EXPECT_EQ(Signature(drawing), before);

  TEditResult result;
  result.Kind = UndoKind::Delete;
  // The line added above is the drawing's first object and has ID 0. After Clear the deletion
  // cannot be undone, so the count stays 0 and no step is left.
  result.Removed = {0};
  ApplyEditResult(drawing, &undo, std::move(result));
  undo.Clear();
  undo.Undo();
  EXPECT_EQ(drawing.ObjectsCount(), 0);
  EXPECT_EQ(undo.StepCount(), 0u);
}

TEST_F(Undo, TrimmedLinesGetTheirLengthBackAndASecondUndoTakesTheStepBefore) {
  TEditResult draw;
  draw.Added.push_back(New(UndoLine(0, 0, 10, 0)));
  draw.Added.push_back(New(UndoLine(5, -5, 5, 5)));
  // Returns the IDs of the added objects in the order they were pushed. The trim below uses them
  // to name each line.
  const std::vector<std::int32_t> ids = ApplyEditResult(drawing, &undo, std::move(draw));
  const TSignature drawn = Signature(drawing);

  TEditResult trim;
  trim.Kind = UndoKind::TrimLines;
  trim.Changed.push_back(Changed(ids[0], UndoLine(0, 0, 5, 0)));
  trim.Changed.push_back(Changed(ids[1], UndoLine(5, 0, 5, 5)));
  ApplyEditResult(drawing, &undo, std::move(trim));
  // The first line's end has moved from x = 10 to x = 5.
  EXPECT_DOUBLE_EQ(LineOf(ids[0]).WorldPoint(1).X, 5);

  undo.Undo();
  EXPECT_EQ(Signature(drawing), drawn);
  // The first Undo took back the trim. This one takes back the drawing step, so both lines and
  // their tree nodes go.
  undo.Undo();
  EXPECT_EQ(drawing.ObjectsCount(), 0);
  EXPECT_EQ(tree.Count(), 0u);
}

TEST_F(Undo, BrokenLinesComeBackOnTheirLayersAndThePiecesGo) {
  const std::int32_t a = Add(UndoLine(0, 0, 10, 0), 1);
  const std::int32_t b = Add(UndoLine(0, 5, 10, 5), 3);
  const TSignature before = Signature(drawing);
  TEditResult result;
  result.Kind = UndoKind::Break;
  // Both originals are removed, and four pieces are added on the originals' layers, 1 and 3.
  result.Removed = {a, b};
  result.Added.push_back(New(UndoLine(0, 0, 4, 0), 1));
  result.Added.push_back(New(UndoLine(6, 0, 10, 0), 1));
  result.Added.push_back(New(UndoLine(0, 5, 4, 5), 3));
  result.Added.push_back(New(UndoLine(6, 5, 10, 5), 3));
  ApplyEditResult(drawing, &undo, std::move(result));
  EXPECT_EQ(drawing.ObjectsCount(), 4);
  undo.Undo();
  EXPECT_EQ(Signature(drawing), before);
  EXPECT_EQ(tree.LayerOf(a), 1);
  EXPECT_EQ(tree.LayerOf(b), 3);
}

TEST_F(Undo, AnEntityDeletedOnItsLayerReappearsThereWithItsID) {
  Add(UndoLine(0, 0, 1, 0));
  const std::int32_t id = Add(Arc(5, 5, 2), 4);
  // The current layer differs from the arc's layer 4. This shows the restore uses the object's own
  // layer and leaves the current layer alone.
  drawing.CurrentLayer = 2;
  TEditResult result;
  result.Kind = UndoKind::Delete;
  result.Removed = {id};
  ApplyEditResult(drawing, &undo, std::move(result));
  ASSERT_EQ(drawing.GetObject(id), nullptr);
  undo.Undo();
  TObject2D* back = drawing.GetObject(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Layer, 4);
  EXPECT_TRUE(back->Is<TArco2D>());
  EXPECT_EQ(tree.LayerOf(id), 4);
  EXPECT_EQ(drawing.CurrentLayer, 2);
}

TEST_F(Undo, ObjectsMovedToOneLayerGoBackEachToItsOwn) {
  const std::int32_t ids[] = {Add(UndoLine(0, 0, 1, 0), 1), Add(UndoLine(0, 1, 1, 1), 2), Add(UndoLine(0, 2, 1, 2), 3)};
  TEditResult result;
  result.Kind = UndoKind::MoveToLayer;
  // All three objects go to layer 5. The undo must remember each object's old layer (1, 2, 3), not
  // a single one.
  for (const std::int32_t id : ids) result.LayerMoves.push_back({id, 5});
  ApplyEditResult(drawing, &undo, std::move(result));
  for (const std::int32_t id : ids) EXPECT_EQ(tree.LayerOf(id), 5);
  undo.Undo();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(drawing.GetObject(ids[k])->Layer, k + 1);
    EXPECT_EQ(tree.LayerOf(ids[k]), k + 1);
  }
}

// Every kind, applied through the one place and undone, gives the drawing back exactly.
TEST_F(Undo, EveryKindOfStepIsTakenBackAndDoneAgain) {
  const std::int32_t l1 = Add(UndoLine(0, 0, 10, 0), 1);
  const std::int32_t l2 = Add(UndoLine(0, 0, 0, 10), 2);
  const std::int32_t a1 = Add(Arc(20, 0, 3), 3);
  const std::int32_t a2 = Add(Arc(30, 0, 4), 3);
  const std::int32_t poly = Add(std::make_unique<TPolyline2D>(
      -1, std::vector<TPoint2D>{MakePoint2D(0, 0), MakePoint2D(1, 0), MakePoint2D(1, 1), MakePoint2D(2, 1)}));

  using namespace UndoKind;
  // Shortens both lines. This builder is shared by TrimLines and FilletLines.
  auto changedLines = [&](TEditResult& r) {
    r.Changed.push_back(Changed(l1, UndoLine(0, 0, 7, 0)));
    r.Changed.push_back(Changed(l2, UndoLine(0, 2, 0, 10)));
  };
  // Translates the copy by (3, 4) and bakes the transform into its points, so the changed geometry
  // differs from the object it replaces.
  auto moved = [&](std::int32_t id, std::unique_ptr<TObject2D> copy) {
    copy->Transform(TranslationMatrix2D(3, 4));
    copy->ApplyTransform();
    return Changed(id, std::move(copy));
  };
  std::vector<std::pair<std::uint8_t, std::function<void(TEditResult&)>>> cases = {
      {Delete,
       [&](TEditResult& r) {
         r.Removed = {l1, a1, poly};
       }},
      {TrimLines, changedLines},
      {TrimLineArc, [&](TEditResult& r) { r.Changed.push_back(moved(a1, Arc(20, 0, 3))); }},
      {TrimArcs, [&](TEditResult& r) { r.Changed.push_back(moved(a2, Arc(30, 0, 4))); }},
      {FilletLines,
       [&](TEditResult& r) {
         changedLines(r);
         r.Added.push_back(New(Arc(2, 2, 2), 1));
       }},
      {FilletLineArc,
       [&](TEditResult& r) {
         r.Changed.push_back(Changed(l1, UndoLine(0, 0, 8, 0)));
         r.Changed.push_back(moved(a1, Arc(20, 0, 3)));
         r.Added.push_back(New(Arc(1, 1, 1)));
       }},
      {FilletArcs,
       [&](TEditResult& r) {
         r.Changed.push_back(moved(a1, Arc(20, 0, 3)));
         r.Changed.push_back(moved(a2, Arc(30, 0, 4)));
         r.Added.push_back(New(Arc(25, 5, 1), 3));
       }},
      {Break,
       [&](TEditResult& r) {
         r.Removed = {l1, l2};
         for (int k = 0; k < 3; ++k) r.Added.push_back(New(UndoLine(k, 0, k + 1, 0), 1));
       }},
      {Divide,
       [&](TEditResult& r) {
         r.Changed.push_back(Changed(l1, UndoLine(0, 0, 5, 0)));
         r.Added.push_back(New(UndoLine(5, 0, 10, 0), 1));
       }},
      {Join,
       [&](TEditResult& r) {
         r.Changed.push_back(Changed(a1, Arc(20, 0, 3)));
         r.Removed = {a2};
       }},
      {UndoKind::Extend, [&](TEditResult& r) { r.Changed.push_back(Changed(l2, UndoLine(0, 0, 0, 15))); }},
      {Explode,
       [&](TEditResult& r) {
         r.Removed = {poly};
         for (int k = 0; k < 3; ++k) r.Added.push_back(New(UndoLine(k, 0, k + 1, 1)));
       }},
      {NodeEdit, [&](TEditResult& r) { r.Changed.push_back(Changed(poly, UndoLine(0, 0, 1, 1))); }},
      {TransformCopy, [&](TEditResult& r) { r.Added.push_back(New(UndoLine(3, 4, 13, 4), 1)); }},
      {TransformMove,
       [&](TEditResult& r) {
         r.Changed.push_back(moved(l1, UndoLine(0, 0, 10, 0)));
         r.Changed.push_back(moved(a2, Arc(30, 0, 4)));
       }},
      {TransformReplace,
       [&](TEditResult& r) {
         r.Removed = {l1, l2};
         r.Added.push_back(New(UndoLine(1, 1, 2, 2), 1));
         r.Added.push_back(New(UndoLine(1, 1, 3, 3), 2));
       }},
      {OffsetMove,
       [&](TEditResult& r) {
         r.Added.push_back(New(UndoLine(0, 1, 10, 1), 1));
         r.Added.push_back(New(UndoLine(0, -1, 10, -1), 1));
         r.Removed = {l1};
       }},
      {OffsetCopy, [&](TEditResult& r) { r.Added.push_back(New(UndoLine(0, 1, 10, 1), 1)); }},
      {MoveToLayer,
       [&](TEditResult& r) {
         r.LayerMoves = {{l1, 9}, {a1, 9}};
       }},
      {Simplify,
       [&](TEditResult& r) {
         r.Removed = {poly};
         r.Added.push_back(
             New(std::make_unique<TPolyline2D>(-1, std::vector<TPoint2D>{MakePoint2D(0, 0), MakePoint2D(2, 1)})));
       }},
      {Create, [&](TEditResult& r) { r.Added.push_back(New(UndoLine(9, 9, 8, 8), 7)); }},
  };
  // One case for each of the 21 kinds tested.
  ASSERT_EQ(cases.size(), 21u);
  // Each case starts from the drawing the previous case's undo left, so `before` is read again
  // every round.
  for (auto& [kind, build] : cases) {
    // A failure report shows the kind's number.
    SCOPED_TRACE(int(kind));
    const TSignature before = Signature(drawing);
    const std::size_t nodes = tree.Count();
    TEditResult result;
    result.Kind = kind;
    build(result);
    ApplyEditResult(drawing, &undo, std::move(result));
    const TSignature after = Signature(drawing);
    // Saved bytes are stricter than the signature. They let the redo be compared byte for byte
    // with the state the step made.
    const std::string afterBytes = test::SavedBytes(drawing);
    const std::size_t afterNodes = tree.Count();
    // Without this check, a case that changed nothing would pass the undo check trivially.
    EXPECT_NE(after, before);
    undo.Undo();
    EXPECT_EQ(Signature(drawing), before);
    EXPECT_EQ(tree.Count(), nodes);
    EXPECT_EQ(undo.StepCount(), 0u);
    // Stops the loop if the step cannot be redone, since the redo checks below depend on it.
    ASSERT_EQ(undo.RedoCount(), 1u);
    // Done again, the drawing is byte for byte what the step made of it, and the step undoes as before.
    undo.Redo();
    EXPECT_EQ(test::SavedBytes(drawing), afterBytes);
    EXPECT_EQ(tree.Count(), afterNodes);
    EXPECT_EQ(undo.StepCount(), 1u);
    EXPECT_EQ(undo.RedoCount(), 0u);
    undo.Undo();
    EXPECT_EQ(Signature(drawing), before);
    EXPECT_EQ(tree.Count(), nodes);
  }
}

TEST_F(Undo, RedoFollowsTheHistoryAndANewStepForgetsWhatCouldBeRedone) {
  const std::int32_t l1 = Add(UndoLine(0, 0, 10, 0));
  const std::int32_t l2 = Add(UndoLine(0, 0, 0, 10), 2);
  const std::string start = test::SavedBytes(drawing);
  std::vector<std::string> states;
  // Stores the saved bytes after each step, so states[k] is the drawing after step k.
  auto apply = [&](TEditResult result) {
    ApplyEditResult(drawing, &undo, std::move(result));
    states.push_back(test::SavedBytes(drawing));
  };
  TEditResult trim;
  trim.Kind = UndoKind::TrimLines;
  trim.Changed.push_back(Changed(l1, UndoLine(0, 0, 6, 0)));
  apply(std::move(trim));
  TEditResult layer;
  layer.Kind = UndoKind::MoveToLayer;
  layer.LayerMoves = {{l1, 5}, {l2, 5}};
  apply(std::move(layer));
  TEditResult removal;
  removal.Kind = UndoKind::Delete;
  removal.Removed = {l2};
  apply(std::move(removal));
  // An operations step between them: its own undo and redo.
  int operations = 1;
  // Records an action with both an undo and a redo. The assignment below plays the action having
  // been done.
  undo.RecordAction([&] { operations = 1; }, [&] { operations = 2; });
  operations = 2;
  // The saved point is at four steps.
  undo.MarkSaved();

  // Four undos take back the action, then the three edits in reverse order.
  for (int k = 0; k < 4; ++k) undo.Undo();
  EXPECT_EQ(test::SavedBytes(drawing), start);
  EXPECT_EQ(operations, 1);
  EXPECT_TRUE(undo.Modified());
  // The first three redos redo the edits and are compared with states. The fourth redoes the
  // action, which changes only `operations`.
  for (int k = 0; k < 4; ++k) {
    undo.Redo();
    if (k < 3) {
      EXPECT_EQ(test::SavedBytes(drawing), states[std::size_t(k)]) << k;
    }
  }
  EXPECT_EQ(operations, 2);
  EXPECT_FALSE(undo.Modified());  // back where it was saved
  // Nothing is left to redo, so the step count stays at 4.
  undo.Redo();                    // nothing left to redo
  EXPECT_EQ(undo.StepCount(), 4u);

  // Two undone, one new step: the two cannot come back, and the saved state is gone for good.
  undo.Undo();
  undo.Undo();
  TEditResult create;
  create.Kind = UndoKind::Create;
  create.Added.push_back(New(UndoLine(1, 1, 2, 2)));
  // Two undos left two steps. The new step makes three and drops both undone steps from the redo
  // list.
  ApplyEditResult(drawing, &undo, std::move(create));
  EXPECT_EQ(undo.RedoCount(), 0u);
  undo.Redo();
  EXPECT_EQ(undo.StepCount(), 3u);
  // The saved point was at the fourth step, which can no longer return.
  EXPECT_TRUE(undo.Modified());

  // An action that cannot be done again ends what can be redone behind it.
  undo.RecordAction([] {});
  // Undoing the action leaves nothing to redo, because it cannot be done again.
  undo.Undo();
  EXPECT_EQ(undo.RedoCount(), 0u);
  // Undoing Create makes it redoable, so the redo count becomes 1.
  undo.Undo();
  EXPECT_EQ(undo.RedoCount(), 1u);
  // Clear empties the redo list too.
  undo.Clear();
  EXPECT_EQ(undo.RedoCount(), 0u);
}

TEST_F(Undo, AnIDWithoutAnEntityKeepsItsPlaceInTheStep) {
  const std::int32_t a = Add(UndoLine(0, 0, 1, 0));
  const std::int32_t b = Add(UndoLine(0, 1, 1, 1));
  const TSignature before = Signature(drawing);

  // A fillet step whose first line names nothing: the step still holds three snapshots, so the line
  // is restored and the fillet arc (third) removed, not restored in its place.
  std::unique_ptr<TObject2D> newArc = Arc(0.5, 0.5, 0.5);
  // The ID is reserved before the arc is in the drawing, so the step can name it. The same ID is
  // used when the arc is added below.
  const std::int32_t arc = newArc->ID = drawing.NextObjectID();
  // A snapshot taken from the object before it enters the drawing.
  TObject2D* const pending[] = {newArc.get()};
  const std::int32_t ids[] = {999, a, arc};
  // ID 999 names no object, but it still holds its place, so the arc stays third.
  undo.Record(UndoKind::FilletLines, ids, pending);
  EXPECT_EQ(undo.StepList().back().Count, 3);
  // Shortens a by hand, as the fillet would.
  RestoreGeometry(*drawing.GetObject(a), *UndoLine(0, 0, 0.5, 0));
  // Adds the arc under the ID the step recorded.
  drawing.AddObject(arc, std::move(newArc));
  undo.Undo();
  EXPECT_EQ(Signature(drawing), before);

  // A step after one that ended early starts cleanly: a move of b with a missing ID in front.
  const std::int32_t moveIds[] = {12345, b};
  // The step is recorded before b moves, so it holds b's old place even though the missing ID
  // comes first.
  undo.Record(UndoKind::TransformMove, moveIds, 1);
  drawing.GetObject(b)->Transform(TranslationMatrix2D(0, 7));
  drawing.GetObject(b)->ApplyTransform();
  undo.Undo();
  EXPECT_EQ(Signature(drawing), before);
}

TEST_F(Undo, AStepGoesOnPastEntitiesThatAreGone) {
  TEditResult create;
  for (int k = 0; k < 3; ++k) create.Added.push_back(New(UndoLine(k, 0, k, 1)));
  const std::vector<std::int32_t> ids = ApplyEditResult(drawing, &undo, std::move(create));
  // The first created line is removed without recording a step.
  drawing.DeleteObject(ids[0]);  // the user deleted one of them without a step
  // The undo skips the missing line and still removes the other two.
  EXPECT_NO_THROW(undo.Undo());
  EXPECT_EQ(drawing.ObjectsCount(), 0);

  // The same for snapshots: a moved entity that is gone is skipped, the other is restored.
  const std::int32_t a = Add(UndoLine(0, 0, 1, 0));
  const std::int32_t b = Add(UndoLine(0, 1, 1, 1));
  TEditResult move;
  move.Kind = UndoKind::TransformMove;
  move.Changed.push_back(Changed(a, UndoLine(5, 0, 6, 0)));
  move.Changed.push_back(Changed(b, UndoLine(5, 1, 6, 1)));
  ApplyEditResult(drawing, &undo, std::move(move));
  // a is deleted after the move. The undo skips a and restores b alone.
  drawing.DeleteObject(a);
  undo.Undo();
  EXPECT_DOUBLE_EQ(LineOf(b).WorldPoint(0).X, 0);
}

TEST_F(Undo, UndoSwitchesTheLiveReadOutsOffAndHidesThePanel) {
  test::TPanelTexts texts;
  TInfoEdit panel(true, texts.Language, texts.Formatter());
  undo.SetPanel(&panel);
  // The panel is put into line mode before the step, so there are live read-outs for the undo to
  // switch off.
  panel.SetMode(PanelMode::Line);
  TEditResult create;
  create.Added.push_back(New(UndoLine(0, 0, 1, 1)));
  ApplyEditResult(drawing, &undo, std::move(create));
  undo.Undo();
  EXPECT_FALSE(panel.LiveInfo());
  EXPECT_FALSE(panel.GroupVisible());
}

TEST_F(Undo, ManyNewEntitiesUpdateTheTreeOnceAndTheNextStepReusesTheData) {
  TEditResult create;
  create.Kind = UndoKind::TransformCopy;  // snapshots of entities that exist only once the step is applied
  // 500 lines spread over layers 0, 1 and 2.
  for (int k = 0; k < 500; ++k) create.Added.push_back(New(UndoLine(k, 0, k, 1), std::uint8_t(k % 3)));
  const int batches = tree.Batches;
  ApplyEditResult(drawing, &undo, std::move(create));
  // Adding all 500 lines updates the tree in a single batch, not 500.
  EXPECT_EQ(tree.Batches, batches + 1);
  EXPECT_EQ(tree.Count(), 500u);
  const std::uint64_t size = undo.DataSize();
  // The step's data is more than 80 bytes per line, more than 40000 bytes for 500 lines.
  EXPECT_GT(size, 500u * 80u);
  undo.Undo();
  // Taking the step back costs exactly one more batch.
  EXPECT_EQ(tree.Batches, batches + 2);
  EXPECT_EQ(drawing.ObjectsCount(), 0);
  EXPECT_EQ(tree.Count(), 0u);
  // After the undo, the undone step's data no longer counts in DataSize.
  EXPECT_EQ(undo.DataSize(), 0u);
}

}  // namespace
}  // namespace vorlan
