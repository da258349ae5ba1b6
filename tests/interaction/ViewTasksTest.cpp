/*
 * Tests the view tasks: selection states for one object, two objects, many objects until Done,
 * objects in an area and a point, plus selection in the idle state, zoom to an area and real-time
 * pan. Each selection is started with a TQZD2D_SelectObjectsParam that names TTakeSelection as the
 * state that follows. When the selection completes, TTakeSelection is built with that parameter
 * and copies the selected IDs, in selection order, into Received. The fixture adds a line, a
 * circle and a far line, which the tests expect to get IDs 0, 1 and 2 in that order.
 */
#include "interaction/ViewTasks.h"

#include <gtest/gtest.h>

#include "model/Entities.h"
#include "support/InteractionHarness.h"

namespace vorlan {
namespace {

// The state a selection hands its parameter to: it records what was selected and ends the command.
std::vector<std::int32_t>* Received = nullptr;

class TTakeSelection : public TCADState {
  VORLAN_CAD_STATE(TTakeSelection)
 public:
  TTakeSelection(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
      : TCADState(program, next, std::move(param)) {
    // The cast gives null for any other parameter type, and then nothing is recorded.
    auto* select = dynamic_cast<TQZD2D_SelectObjectsParam*>(Param.get());
    if (select && Received) {
      auto it = select->SelectedObjects.GetIterator();
      for (TGraphicObject* object : it) Received->push_back(object->ID);
    }
    // Set in the constructor, so the state ends at once without waiting for an event.
    next = program.DefaultState;
  }
};

struct TasksFixture : ::testing::Test {
  TasksFixture() {
    Received = &received;
    // The line y = x from 10 to 60, the circle with centre (120,50) and radius 20, and the line
    // along y = 5 from 150 to 190.
    line = h.Doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(10, 10), MakePoint2D(60, 60)));
    circle = h.Doc.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(120, 50), MakePoint2D(140, 50)));
    far = h.Doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(150, 5), MakePoint2D(190, 5)));
  }
  ~TasksFixture() override { Received = nullptr; }
  test::TInteractionHarness h;
  std::vector<std::int32_t> received;
  TObject2D* line;
  TObject2D* circle;
  TObject2D* far;
};

TEST_F(TasksFixture, OneObjectIsSelectedOnItsOutlineNotInItsExtent) {
  auto paramOwned = std::make_unique<TQZD2D_SelectObjectsParam>(5, &TTakeSelection::StaticClass());
  auto* param = paramOwned.get();
  h.Prg.StartOperation(TQZ2D_Select1Object::StaticClass(), std::move(paramOwned));
  // The point lies in the line's 10..60 box, but its distance from y = x is 30 / sqrt 2, about 21,
  // so the pick misses the outline and the state keeps waiting.
  h.Click(50, 20);  // inside the line's extent, far from the line
  EXPECT_EQ(h.StateName(), "TQZ2D_Select1Object");
  EXPECT_EQ(param->PickResult, PickInExtent);
  // At about 0.35 from the line this pick hits it, and the selection is handed on at once.
  h.Click(30.5, 30);
  EXPECT_EQ(received, std::vector<std::int32_t>{0});
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

TEST_F(TasksFixture, TwoObjectsWithPickPointsAndToggling) {
  std::vector<std::string> calls;
  auto paramOwned = std::make_unique<TQZD2D_SelectObjectsParam>(5, &TTakeSelection::StaticClass());
  auto* param = paramOwned.get();
  param->OnSelected = [&](TQZD2D_SelectObjectsParam&, TObject2D* o, bool added, int) {
    calls.push_back(std::to_string(o->ID) + (added ? "+" : "-"));
  };
  h.Prg.StartOperation(TCAD2DSeleziona2Ogg::StaticClass(), std::move(paramOwned));
  h.Click(20, 20);
  // A second pick on a selected object removes it and reports it with "-" through OnSelected.
  h.Click(30, 30);  // the same line again: deselected
  EXPECT_EQ(h.StateName(), "TCAD2DSeleziona2Ogg");
  // (140,50) lies on the circle, 20 from its centre.
  h.Click(140, 50);
  h.Click(40, 40);
  EXPECT_EQ(calls, (std::vector<std::string>{"0+", "0-", "1+", "0+"}));
  // Handed on in the order selected: the circle first, then the line picked again. The pick points
  // are the clicks that selected them, 140 and 40; the earlier click at 20 was undone.
  EXPECT_EQ(received, (std::vector<std::int32_t>{1, 0}));
  EXPECT_DOUBLE_EQ(h.Prg.PickPoint1.X, 140);
  EXPECT_DOUBLE_EQ(h.Prg.PickPoint2.X, 40);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

TEST_F(TasksFixture, SeveralObjectsUntilDone) {
  auto paramOwned = std::make_unique<TQZD2D_SelectObjectsParam>(5, &TTakeSelection::StaticClass());
  auto* param = paramOwned.get();
  param->SelectionFilter = &TLine2D::StaticClass();
  h.Prg.StartOperation(TCAD2DSelectObjects::StaticClass(), std::move(paramOwned));
  h.Click(20, 20);
  // SelectionFilter admits only lines, so this pick adds nothing.
  h.Click(140, 50);  // a circle: filtered out
  h.Click(170, 5);
  h.User(UserCode::Done);
  EXPECT_EQ(received, (std::vector<std::int32_t>{0, 2}));
}

TEST_F(TasksFixture, AreaSelectionInsideOrTouching) {
  // Mode 0 takes only objects wholly inside the area; mode 1 also takes those that touch it.
  for (std::uint8_t mode : {0, 1}) {
    SCOPED_TRACE(int(mode));
    received.clear();
    auto paramOwned = std::make_unique<TCAD2DSelectObjectsInAreaParam>(mode, &TTakeSelection::StaticClass());
    auto* param = paramOwned.get();
    int notified = 0;
    param->OnSelected = [&](TQZD2D_SelectObjectsParam&, TObject2D* o, bool, int result) {
      EXPECT_EQ(o, nullptr);
      EXPECT_EQ(result, PickMiss);
      ++notified;
    };
    h.Prg.StartOperation(TQZ2D_SelectObjectsInArea::StaticClass(), std::move(paramOwned));
    EXPECT_EQ(h.StateName(), "TCADPrgSelectArea");
    // The area is (0,0)-(130,70). The line lies inside it. The circle's box, 100..140 by 30..70,
    // crosses the right edge, so only mode 1 takes it. The far line lies outside.
    h.Down(0, 0);  // two clicks, not a drag
    h.MoveTo(130, 70);
    h.Down(130, 70);
    // An area selection reports once in total, with no object and PickMiss, rather than once per
    // object.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(received, (mode == 0 ? std::vector<std::int32_t>{0} : std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(h.StateName(), "TCADIdleState");
  }
}

// Mouse input at a world point through the pixels, as the window sends it (one unit a pixel, y up).
void Press(test::TInteractionHarness& h, double x, double y, std::uint32_t shift = 0) {
  h.Prg.MouseMove(int(x), 100 - int(y), shift);
  h.Prg.MouseDown(mbLeft, int(x), 100 - int(y), shift);
}
void Release(test::TInteractionHarness& h, double x, double y, std::uint32_t shift = 0) {
  h.Prg.MouseMove(int(x), 100 - int(y), shift);
  h.Prg.MouseUp(mbLeft, int(x), 100 - int(y), shift);
}
void ClickAt(test::TInteractionHarness& h, double x, double y, std::uint32_t shift = 0) {
  Press(h, x, y, shift);
  Release(h, x, y, shift);
}

TEST_F(TasksFixture, WithNothingRunningAClickSelectsShiftAddsADragSelectsByWindow) {
  using V = std::vector<std::int32_t>;
  int changes = 0;
  h.Prg.OnSelectionChanged = [&] { ++changes; };
  ClickAt(h, 30, 30);
  EXPECT_EQ(h.Prg.Selection(), V{0});
  ClickAt(h, 140, 50);  // another pick replaces the selection
  EXPECT_EQ(h.Prg.Selection(), V{1});
  ClickAt(h, 170, 5, ShiftState::Shift);  // Shift adds ...
  EXPECT_EQ(h.Prg.Selection(), (V{1, 2}));
  ClickAt(h, 140, 50, ShiftState::Shift);  // ... and takes out what is in already
  EXPECT_EQ(h.Prg.Selection(), V{2});
  ClickAt(h, 50, 20, ShiftState::Shift);  // nothing there: Shift keeps the selection
  EXPECT_EQ(h.Prg.Selection(), V{2});
  ClickAt(h, 50, 20);  // a click inside the line's extent only is a click on nothing: it clears
  EXPECT_TRUE(h.Prg.Selection().empty());
  // Five changes: the two plain picks, the two Shift picks that changed something, and the clear.
  // The Shift click on nothing left the selection as it was and did not count.
  EXPECT_EQ(changes, 5);

  // A drag selects what lies wholly inside its window; the frame is drawn while it moves.
  Press(h, 5, 65);
  h.Surface.Screen.Clear();
  h.Prg.MouseMove(130, 100 - 5, 0);
  EXPECT_FALSE(h.Surface.Screen.Calls.empty());
  Release(h, 65, 5);
  EXPECT_EQ(h.Prg.Selection(), V{0});
  Press(h, 95, 95, ShiftState::Shift);
  // This window covers x 95..195 and y 1..95, so the circle and the far line are added to the line
  // that was already selected.
  Release(h, 195, 1, ShiftState::Shift);
  EXPECT_EQ(h.Prg.Selection(), (V{0, 1, 2}));
  // A press that moves a pixel or two is still a click.
  Press(h, 30, 30);
  // Moved by one pixel on each axis, which still counts as a click; it replaces the selection with
  // the line alone.
  Release(h, 31, 31);
  EXPECT_EQ(h.Prg.Selection(), V{0});
  // Escape clears it, and the state stays idle throughout.
  h.Prg.CancelOperation();
  EXPECT_TRUE(h.Prg.Selection().empty());
  ClickAt(h, 30, 30);
  h.Key(Key::Escape);
  EXPECT_TRUE(h.Prg.Selection().empty());
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

TEST_F(TasksFixture, ASelectionIsTakenByTheCommandsThatAskForIt) {
  using V = std::vector<std::int32_t>;
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window);
    for (const bool takes : {true, false}) {
      received.clear();
      // Selected are the far line and the circle; the line filter drops the circle, so only ID 2
      // can be taken.
      h.Prg.SetSelection({2, 1});
      std::unique_ptr<TQZD2D_SelectObjectsParam> param;
      if (window)
        param = std::make_unique<TCAD2DSelectObjectsInAreaParam>(0, &TTakeSelection::StaticClass());
      else
        param = std::make_unique<TQZD2D_SelectObjectsParam>(5, &TTakeSelection::StaticClass());
      param->TakesSelection = takes;
      param->SelectionFilter = &TLine2D::StaticClass();  // the circle is left out
      h.Prg.StartOperation(window ? TQZ2D_SelectObjectsInArea::StaticClass() : TCAD2DSelectObjects::StaticClass(),
                           std::move(param));
      // A taking command consumes the selection, hands it on and finishes during StartOperation. A
      // command that does not take it waits for picks and leaves the selection untouched, so it is
      // stopped before the next round.
      if (takes) {
        EXPECT_EQ(received, V{2});
        EXPECT_EQ(h.StateName(), "TCADIdleState");
        EXPECT_TRUE(h.Prg.Selection().empty());
      } else {
        EXPECT_TRUE(received.empty());
        EXPECT_NE(h.StateName(), "TCADIdleState");
        EXPECT_EQ(h.Prg.Selection(), (V{2, 1}));
        h.Prg.StopOperation();
      }
    }
  }
  // A command with a page to fill in first takes the selection and still waits for Done.
  received.clear();
  h.Prg.SetSelection({0});
  auto waiting = std::make_unique<TQZD2D_SelectObjectsParam>(5, &TTakeSelection::StaticClass());
  waiting->TakesSelection = true;
  waiting->WaitsForDone = true;
  // WaitsForDone takes the selection and then waits. The pick of the far line adds ID 2, and Done
  // hands on both, ID 0 first.
  h.Prg.StartOperation(TCAD2DSelectObjects::StaticClass(), std::move(waiting));
  EXPECT_EQ(h.StateName(), "TCAD2DSelectObjects");
  EXPECT_TRUE(h.Prg.Selection().empty());
  h.Click(170, 5);
  h.User(UserCode::Done);
  EXPECT_EQ(received, (V{0, 2}));
  // Entities that went since they were selected are left out; a selection of only such asks as before.
  h.Prg.SetSelection({2, 77});
  // No object has ID 77, so only the far line comes back.
  EXPECT_EQ(h.Prg.TakeSelection(), std::vector<TObject2D*>{far});
  h.Prg.SetSelection({77});
  auto param = std::make_unique<TQZD2D_SelectObjectsParam>(5, &TTakeSelection::StaticClass());
  param->TakesSelection = true;
  // The selection yields no object, so the command waits for picks as if nothing had been
  // selected.
  h.Prg.StartOperation(TCAD2DSelectObjects::StaticClass(), std::move(param));
  EXPECT_EQ(h.StateName(), "TCAD2DSelectObjects");
}

TEST_F(TasksFixture, ZoomToAnAreaAndToAPointThatIsNoArea) {
  h.Prg.SuspendOperation(TCADPrgZoomArea::StaticClass(), nullptr);
  h.Down(50, 50);
  // Two equal corners make no area: the view keeps its 0..200 width and the operation ends.
  h.Down(50, 50);  // the same point: no zoom
  EXPECT_DOUBLE_EQ(h.View.VisualRect().Left(), 0);
  EXPECT_DOUBLE_EQ(h.View.VisualRect().Right(), 200);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  h.Prg.SuspendOperation(TCADPrgZoomArea::StaticClass(), nullptr);
  h.Down(40, 20);
  h.MoveTo(80, 40);
  // The area from (40,20) to (80,40) is 40 by 20, already 2 : 1 like the client, so its edges are
  // kept as given.
  h.Down(80, 40);
  EXPECT_DOUBLE_EQ(h.View.VisualRect().Left(), 40);
  EXPECT_DOUBLE_EQ(h.View.VisualRect().Top(), 40);
}

TEST_F(TasksFixture, PanFollowsTheMouseIgnoresOddStepsAndCancelRestores) {
  h.Prg.SuspendOperation(TCADPrgRealTimePan::StaticClass(), nullptr);
  EXPECT_EQ(h.StateName(), "TCADPrgRealTimePan");
  h.Prg.MouseDown(mbLeft, 100, 50, ShiftState::Left);
  // At one unit a pixel, dragging the drawing 10 pixels left moves the view's left edge from 0 to
  // 10.
  h.MovePixel(90, 50, ShiftState::Left);  // drag left by 10 pixels: the drawing follows the mouse
  EXPECT_NEAR(h.View.VisualRect().Left(), 10, 1e-9);
  const double left = h.View.VisualRect().Left();
  const TPoint2D under = NormalizePoint2D(h.View.ScreenToWorld({90, 50, 1}));
  // The client's diagonal is about 223.6 units, so steps under about 0.022 and over about 447 are
  // dropped; 0.001 and 2000 fall on either side.
  h.MoveTo(under.X + 0.001, under.Y);  // below 1/10000 of the diagonal: ignored
  EXPECT_DOUBLE_EQ(h.View.VisualRect().Left(), left);
  h.MoveTo(under.X + 2000, under.Y);  // beyond twice the diagonal: ignored
  EXPECT_DOUBLE_EQ(h.View.VisualRect().Left(), left);
  h.Prg.MouseUp(mbLeft, 90, 50, 0);
  // Cancel puts back the view the pan started from, with the left edge at 0.
  h.User(UserCode::Cancel);
  EXPECT_DOUBLE_EQ(h.View.VisualRect().Left(), 0);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

TEST_F(TasksFixture, APointIsTakenOnTheButtonUp) {
  h.Prg.StartOperation(TCAD2DSelectPoint::StaticClass(),
                       std::make_unique<TQZD2D_SelectObjectsParam>(5, &TTakeSelection::StaticClass()));
  // Starting this state turns object snapping on.
  EXPECT_TRUE(h.Prg.ObjectSnapOn);
  h.Down(5, 5);
  // The button down alone does not end the state; the point is taken when the button goes up.
  EXPECT_EQ(h.StateName(), "TCAD2DSelectPoint");
  h.Up(5, 5);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

TEST_F(TasksFixture, WrongParametersAreRefusedWithTheirTexts) {
  h.Prg.StartOperation(TQZ2D_Select1Object::StaticClass(), std::make_unique<TCADPrgParam>());
  EXPECT_TRUE(h.Logged("error TQZ2D_Select1Object: Invalid param"));
  h.Prg.StartOperation(TQZ2D_SelectObjectsInArea::StaticClass(),
                       std::make_unique<TQZD2D_SelectObjectsParam>(5, nullptr));
  // This text names TCAD2DSelectObjectsInArea although the state started was
  // TQZ2D_SelectObjectsInArea; the check follows the text as logged.
  EXPECT_TRUE(h.Logged("error TCAD2DSelectObjectsInArea: Invalid param"));
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

}  // namespace
}  // namespace vorlan
