// Random sessions of the interaction program as a user drives it: every command of the command table
// started at random moments, mouse and key input, the wheel, the panel's user events, zoom and pan in
// the middle of commands, undo and the geometry tree's delete in the middle, Escape and Enter. After
// every step the invariants of the program are checked. The suite runs a few thousand steps under the
// sanitizers; scripts/stress runs the same sessions for as long as it is asked to
// (VORLAN_STRESS_SECONDS), each with a new seed.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "EditingTestSupport.h"
#include "editing/Chains.h"
#include "editing/CommandTable.h"
#include "editing/DrawCommands.h"
#include "editing/EditResult.h"
#include "editing/InfoEdit.h"
#include "editing/Offset.h"
#include "editing/TextCommands.h"
#include "editing/Transforms.h"
#include "editing/UndoRedo.h"
#include "interaction/ViewTasks.h"
#include "model/Entities.h"
#include "support/InteractionHarness.h"

namespace vorlan {
namespace {

// What a drawing looked like: each entity's ID with its box, for comparing after undoing everything.
using TDrawingShape = std::map<std::int32_t, std::array<double, 4>>;

TDrawingShape ShapeOf(TQZCmp2D& doc) {
  TDrawingShape shape;
  auto it = doc.ObjectsIterator();
  for (TGraphicObject* item : it) {
    const TRect2D box = static_cast<TObject2D*>(item)->Box();
    shape[item->ID] = {box.Left(), box.Bottom(), box.Right(), box.Top()};
  }
  return shape;
}

bool FiniteObject(TObject2D& object) {
  const TRect2D box = object.Box();
  if (!std::isfinite(box.Left()) || !std::isfinite(box.Right()) || !std::isfinite(box.Bottom()) ||
      !std::isfinite(box.Top()))
    return false;
  if (auto* primitive = dynamic_cast<TPrimitive2D*>(&object)) {
    const TPointsSet2D& points = primitive->ControlPoints();
    for (std::uint32_t i = 0; i < points.Count(); ++i) {
      const TPoint2D p = NormalizePoint2D(points[i]);
      if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
    }
  }
  return true;
}

class TStressSession {
 public:
  explicit TStressSession(std::uint32_t seed) : Random(seed), Commands(TCommandTable::Standard()) {
    h.Prg.Undo = &undo;
    undo.SetPanel(&panel);
    h.View.ShowControlPoints = true;
    // The session looks at the program, never at what was drawn: recording every call of hundreds of
    // redraws of a drawing that copies have grown costs minutes under the sanitizers.
    h.Surface.Offscreen.Recording = false;
    h.Surface.Screen.Recording = false;
    h.Prg.ObjectSnapMode = SnapMode::Auto;
    // A small drawing of every kind of curve the commands meet.
    h.Doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(10, 10), MakePoint2D(90, 60)));
    h.Doc.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(140, 50), MakePoint2D(165, 50)));
    h.Doc.AddObject(-1, std::make_unique<TArco2D>(0, MakePoint2D(60, 40), MakePoint2D(80, 40), 0.3, 2.5));
    h.Doc.AddObject(-1, std::make_unique<TPolyline2D>(
                            0, std::vector<TPoint2D>{MakePoint2D(20, 80), MakePoint2D(50, 90), MakePoint2D(70, 75)}));
    h.Doc.AddObject(-1, std::make_unique<TPunto2D>(0, MakePoint2D(180, 10)));
    Initial = ShapeOf(h.Doc);
    for (const TCommandRow& row : Commands.Rows()) Ids.push_back(row.Id);
  }

  // One random action; its description goes to the trail so that a failure can be replayed by reading.
  void Step() {
    const int what = Pick(100);
    std::ostringstream out;
    if (what < 30) {
      const double x = Coordinate(), y = Coordinate();
      const int kind = Pick(4);
      out << "mouse " << kind << " " << x << " " << y;
      if (kind == 0) h.MoveTo(x, y);
      if (kind == 1) h.Click(x, y, Pick(5) == 0 ? mbRight : mbLeft);
      if (kind == 2) h.Down(x, y);
      if (kind == 3) {
        h.Prg.SetCurrentViewportPoint(MakePoint2D(x, y));
        h.Prg.DoubleClick(mbLeft, 0, 0, 0);
      }
    } else if (what < 40) {
      const int x = Pick(220) - 10, y = Pick(120) - 10;
      out << "pixel " << x << " " << y;
      if (Pick(2) == 0)
        h.MovePixel(x, y, Pick(3) == 0 ? ShiftState::Left : 0);
      else
        h.ClickPixel(x, y);
    } else if (what < 55) {
      const CommandId id = Ids[Pick(static_cast<int>(Ids.size()))];
      out << "command " << id;
      TypeParameters();
      Run(id);
    } else if (what < 63) {
      static constexpr UserCode Codes[] = {UserCode::Done,          UserCode::Cancel,     UserCode::Close,
                                           UserCode::TypedRotation, UserCode::TypedScale, UserCode::TypedMove,
                                           UserCode::RemoveLast};
      const UserCode code = Codes[Pick(7)];
      out << "user " << static_cast<int>(code);
      h.User(code);
    } else if (what < 70) {
      static constexpr int Keys[] = {Key::Return, Key::Escape, Key::Delete, Key::Space, 'A', Key::Shift};
      const int key = Keys[Pick(6)];
      out << "key " << key;
      h.Key(key);
    } else if (what < 76) {
      // The wheel, at times far in (a few hundred notches) or far out.
      const int notches = Pick(4) == 0 ? Pick(300) : Pick(5);
      const double factor = Pick(2) == 0 ? 1.25 : 0.8;
      out << "wheel " << notches << " x" << factor;
      for (int i = 0; i < notches; ++i) h.View.ZoomAt({Pick(200), Pick(100)}, factor);
    } else if (what < 80) {
      out << "escape";
      h.Prg.CancelOperation();
    } else if (what < 84) {
      out << "enter";
      if (h.Prg.IsBusy())
        h.Prg.SendUserEvent(UserCode::Done);
      else if (LastCommand)
        Run(*LastCommand);
    } else if (what < 88) {
      out << "undo";
      h.Prg.StopOperation();  // as the window does: the command may hold what the undo takes away
      undo.Undo();
    } else if (what < 92) {
      out << "tree delete";
      TreeDelete();
    } else if (what < 95) {
      out << "paint";
      h.Paint();
    } else if (what < 97) {
      out << "zoom all";
      h.View.ZoomWindow(MakeRect2D(0, 0, 200, 100));
    } else if (what < 98) {
      OffsetPanelAction(out);
    } else {
      out << "stop";
      h.Prg.StopOperation();
    }
    Trail.push_back(out.str());
    if (Trail.size() > 40) Trail.erase(Trail.begin());
    h.Surface.Log.clear();
    h.Surface.Offscreen.Clear();
    h.Surface.Screen.Clear();
  }

  // The invariants; an empty text when they hold.
  std::string Check() {
    TCADPrg& prg = h.Prg;
    if (!prg.CurrentState()) return "no current state";
    if (prg.IsSuspended() != (prg.SuspendedState() != nullptr)) return "suspended without its resumer";
    if (prg.IsSuspended() && !prg.IsBusy()) return "suspended while idle";
    if (!prg.IsBusy() && prg.CurrentOperation() != prg.DefaultState) return "idle with an operation";
    if (undo.StepCount() < StepsBefore && !UndoneThisStep) return "undo steps lost";
    std::set<TObject2D*> live;
    {
      auto it = h.Doc.ObjectsIterator();
      for (TGraphicObject* item : it) {
        auto* object = static_cast<TObject2D*>(item);
        live.insert(object);
        if (!FiniteObject(*object))
          return "an entity with a non-finite coordinate: ID " + std::to_string(object->ID) + " of class " +
                 std::string(object->ClassName());
      }
    }
    for (TCADState* state : {prg.CurrentState(), prg.SuspendedState()}) {
      if (!state) continue;
      auto* select = dynamic_cast<TQZD2D_SelectObjectsParam*>(state->Param.get());
      if (!select) continue;
      auto it = select->SelectedObjects.GetIterator();
      for (TGraphicObject* item : it)
        if (!live.count(static_cast<TObject2D*>(item))) return "a state holds an entity that left the drawing";
    }
    return {};
  }

  // Everything undone gives back the drawing the session began with.
  std::string UndoAll() {
    h.Prg.StopOperation();
    while (undo.StepCount() > 0) undo.Undo();
    return ShapeOf(h.Doc) == Initial ? std::string() : std::string("undoing every step does not restore the drawing");
  }

  void Run(int steps, const std::string& name) {
    for (int i = 0; i < steps; ++i) {
      StepsBefore = undo.StepCount();
      UndoneThisStep = false;
      Step();
      UndoneThisStep = Trail.back() == "undo";
      const std::string fault = Check();
      if (!fault.empty()) {
        ADD_FAILURE() << name << ", step " << i << ": " << fault << "\nlast actions:\n" << TrailText();
        return;
      }
      TakeBackAHugeDrawing();
    }
    const std::string fault = UndoAll();
    if (!fault.empty()) ADD_FAILURE() << name << ": " << fault << "\nlast actions:\n" << TrailText();
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Random); }

  std::size_t EntityCount() {
    std::size_t count = 0;
    auto it = h.Doc.ObjectsIterator();
    for (TGraphicObject* item : it) count += item ? 1 : 0;
    return count;
  }

  // A huge number typed into a pattern's panel places the capped hundred thousand points. The step that
  // made them has run and been checked; the session then takes them back, as a user would, so that the
  // hundreds of redraws of the steps after it do not take minutes under the sanitizers.
  void TakeBackAHugeDrawing() {
    static constexpr std::size_t MaxEntities = 5000;
    if (EntityCount() <= MaxEntities) return;
    h.Prg.StopOperation();
    while (undo.StepCount() > 0 && EntityCount() > MaxEntities) undo.Undo();
    Trail.push_back("undo, the drawing being huge");
  }

  // Mostly on the drawing, sometimes far off it.
  double Coordinate() {
    if (Pick(10) == 0) return std::uniform_real_distribution<double>(-1e7, 1e7)(Random);
    return std::uniform_real_distribution<double>(-20, 220)(Random);
  }

  // What the offset panel sends to a running offset command: a distance, a flip, or OK (and the panel
  // closing, which discards the command).
  void OffsetPanelAction(std::ostringstream& out) {
    if (!offset.Current) {
      out << "offset panel closed";
      return;
    }
    static constexpr double Distances[] = {1, 0, 3.5, 1e300, 1e-9, 40};
    const int what = Pick(4);
    if (what == 0) {
      const double d = Distances[Pick(6)];
      out << "offset distance " << d;
      offset.Distance = d;
      offset.Current->SetDistance(d);
    } else if (what == 1) {
      out << "offset flip";
      offset.Current->FlipSide();
    } else {
      offset.MoveMode = Pick(2) == 0;
      out << "offset ok" << (offset.MoveMode ? " move" : " copy");
      offset.Current->Commit(offset.MoveMode);
      offset.Current.reset();
    }
  }

  // The typed commands read their numbers from the panel: sometimes ordinary, sometimes huge.
  void TypeParameters() {
    static constexpr const char* Texts[] = {"10", "45", "0", "-30", "1e12", "1e300", "0.0001", "360"};
    for (int row = 0; row < 3; ++row) panel.SetParameter(row, Texts[Pick(8)]);
  }

  // The transform panels' settings as a user leaves them: copies or moves, uniform or not, a fixed
  // mirror axis, window selection.
  void TypeTransformSettings() {
    transforms.CopyMode = Pick(3) == 0;
    transforms.Copies = Pick(4);
    transforms.ScaleUniform = Pick(2) == 0;
    transforms.MirrorAxis = static_cast<TMirrorAxis>(Pick(4));
    transforms.WindowSelect = Pick(2) == 0;
    static constexpr double Values[] = {0, 1, -2.5, 90, 1e30, 0.1};
    transforms.Dx = Values[Pick(6)];
    transforms.Dy = Values[Pick(6)];
    transforms.Angle = Values[Pick(6)];
    transforms.ScaleX = Values[Pick(6)];
    transforms.ScaleY = Values[Pick(6)];
  }

  void Run(CommandId id) {
    TypeTransformSettings();
    TCommandContext context{h.Prg, panel, &chains, &transforms};
    context.Text = &textPanels;
    context.Offset = &offset;
    if (Commands.Run(id, context) && Commands.Find(id)->Kind != TCommandKind::View) LastCommand = id;
  }

  void TreeDelete() {
    std::vector<std::int32_t> ids;
    {
      auto it = h.Doc.ObjectsIterator();
      for (TGraphicObject* item : it) ids.push_back(item->ID);
    }
    if (ids.empty()) return;
    h.Prg.StopOperation();  // as the window does before its tree deletes an entity
    TEditResult result;
    result.Kind = UndoKind::Delete;
    result.Removed = {ids[static_cast<std::size_t>(Pick(static_cast<int>(ids.size())))]};
    ApplyEditResult(h.Doc, &undo, std::move(result));
  }

  std::string TrailText() const {
    std::string text;
    for (const std::string& line : Trail) text += "  " + line + "\n";
    return text;
  }

  std::mt19937 Random;
  TCommandTable Commands;
  std::vector<CommandId> Ids;
  test::TInteractionHarness h;
  test::TPanelTexts texts;
  TInfoEdit panel{true, texts.Language, texts.Formatter()};
  TUndoRedo undo{h.Doc};
  TChainContext chains;
  TTransformSettings transforms;
  // The text panels convert at once and start placing: here a two-stroke "text" stands in for the font.
  TTextCommandHooks textPanels{[this] { PlaceText(); }, [this] { PlaceText(); }};
  void PlaceText() {
    std::vector<std::unique_ptr<TObject2D>> strokes;
    strokes.push_back(std::make_unique<TPolyline2D>(-1, std::vector<TPoint2D>{{0, 0, 1}, {0, 10, 1}, {5, 10, 1}}));
    strokes.push_back(std::make_unique<TPolyline2D>(-1, std::vector<TPoint2D>{{8, 0, 1}, {8, 10, 1}}));
    StartPlacingText(h.Prg, std::make_unique<TContainer2D>(-1, std::move(strokes)));
  }
  TOffsetSettings offset;
  TDrawingShape Initial;
  std::optional<CommandId> LastCommand;
  std::vector<std::string> Trail;
  std::size_t StepsBefore = 0;
  bool UndoneThisStep = false;
};

// Twelve sessions of 500 steps, seeds 1 to 12; each session is a test of its own, so that the suite
// spreads them over the cores.
class InteractionStressSession : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(InteractionStressSession, RandomSessionsKeepTheProgramConsistent) {
  const std::uint32_t seed = GetParam();
  TStressSession session(seed);
  session.Run(500, "seed " + std::to_string(seed));
}

INSTANTIATE_TEST_SUITE_P(Seeds, InteractionStressSession, ::testing::Range<std::uint32_t>(1, 13),
                         [](const ::testing::TestParamInfo<std::uint32_t>& seedInfo) {
                           return "Seed" + std::to_string(seedInfo.param);
                         });

// The long mode of scripts/stress: new seeds until the time is up.
TEST(InteractionStress, LongRun) {
  const char* seconds = std::getenv("VORLAN_STRESS_SECONDS");
  if (!seconds) GTEST_SKIP() << "set VORLAN_STRESS_SECONDS to run";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(seconds));
  std::uint32_t seed = 1000;
  if (const char* first = std::getenv("VORLAN_STRESS_SEED")) seed = static_cast<std::uint32_t>(std::atoi(first));
  int sessions = 0;
  while (std::chrono::steady_clock::now() < end && !::testing::Test::HasFailure()) {
    TStressSession session(seed);
    session.Run(2000, "seed " + std::to_string(seed));
    ++seed;
    ++sessions;
  }
  std::printf("%d sessions of 2000 steps\n", sessions);
}

}  // namespace
}  // namespace vorlan
