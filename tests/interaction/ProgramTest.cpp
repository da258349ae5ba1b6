/*
 * Drives the interaction program through a test harness: each test starts or suspends operations
 * made of CAD states, feeds clicks, moves, keys and user events, then checks the current state's
 * name, the busy and suspended flags and a shared log. The states defined here show the event
 * protocol. OnEvent returns true when it took the event, and it sets next to another state class,
 * to the program's DefaultState, or to nullptr to end the operation. The states write to TestLog,
 * which the fixture points at the harness log for the lifetime of one test. Later tests cover grid
 * and object snapping, the XOR cursor cross and the typed link carried by a parameter.
 */
#include "interaction/QZPrg2D.h"

#include <gtest/gtest.h>

#include <cmath>

#include "interaction/ViewTasks.h"
#include "model/Entities.h"
#include "support/InteractionHarness.h"

namespace vorlan {
namespace {

// Not owning: ProgramFixture sets it on construction and resets it to null on destruction, so the
// states check it before writing.
std::vector<std::string>* TestLog = nullptr;

// A command of two states, like drawing a line: the first click leads to the second state, which waits
// for the second click and ends the operation.
class TSecondPoint : public TCADState {
  VORLAN_CAD_STATE(TSecondPoint)
 public:
  TSecondPoint(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
      : TCADState(program, next, std::move(param)) {}
  // Cancel frees the parameter and ends the whole operation. A left button down moves to
  // DefaultState, which the first test shows ends the operation and enters the idle state. Every
  // other event is refused by returning false, which leaves the state in place.
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int key, std::uint32_t) override {
    if (IsUserEvent(kind, key, UserCode::Cancel)) {
      FreeParam();
      next = nullptr;
      return true;
    }
    if (kind != ceMouseDown || button != mbLeft) return false;
    next = CADPrg.DefaultState;
    return true;
  }
  // Called when a suspending operation such as a zoom finishes; ended is that operation's class,
  // whose Name the zoom test expects to read "TCADPrgZoomArea".
  void OnResume(const TCADStateClass* ended) override {
    if (TestLog) TestLog->push_back("resume TSecondPoint after " + std::string(ended->Name));
  }
};

class TFirstPoint : public TCADState {
  VORLAN_CAD_STATE(TFirstPoint)
 public:
  TFirstPoint(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
      : TCADState(program, next, std::move(param)) {}
  // Cancel is not handled here, so only a left button down moves on, always to TSecondPoint.
  bool OnEvent(std::uint8_t kind, std::uint8_t button, const TCADStateClass*& next, int, std::uint32_t) override {
    if (kind != ceMouseDown || button != mbLeft) return false;
    next = &TSecondPoint::StaticClass();
    return true;
  }
};

// A state whose handler sends a Cancel from inside (as a panel that hides does), and one that fails.
class TCancelsFromInside : public TCADState {
  VORLAN_CAD_STATE(TCancelsFromInside)
 public:
  TCancelsFromInside(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
      : TCADState(program, next, std::move(param)) {}
  bool OnEvent(std::uint8_t kind, std::uint8_t, const TCADStateClass*& next, int key, std::uint32_t) override {
    if (IsUserEvent(kind, key, UserCode::Cancel)) {
      FreeParam();
      next = nullptr;
      return true;
    }
    if (kind != ceMouseDown) return false;
    CADPrg.SendUserEvent(UserCode::Cancel);  // waits until this handler has returned
    if (TestLog) TestLog->push_back("handler done with " + std::string(Param ? "its param" : "no param"));
    next = nullptr;
    return false;
  }
};

class TFailingState : public TCADState {
  VORLAN_CAD_STATE(TFailingState)
 public:
  TFailingState(TCADPrg& program, const TCADStateClass*& next, TCADPrgParamPtr param)
      : TCADState(program, next, std::move(param)) {}
  bool OnEvent(std::uint8_t kind, std::uint8_t, const TCADStateClass*&, int, std::uint32_t) override {
    if (kind == ceMouseDown) throw std::runtime_error("broken state");
    return false;
  }
};

// Gives each test a fresh harness and points TestLog at its log, so entries never leak between
// tests.
struct ProgramFixture : ::testing::Test {
  ProgramFixture() { TestLog = &h.Log; }
  ~ProgramFixture() override { TestLog = nullptr; }
  test::TInteractionHarness h;
};

TEST_F(ProgramFixture, StartsIdleAndRunsAnOperationToItsEnd) {
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_FALSE(h.Prg.IsBusy());
  ASSERT_TRUE(h.Prg.StartOperation(TFirstPoint::StaticClass(), std::make_unique<TCADPrgParam>()));
  EXPECT_TRUE(h.Prg.IsBusy());
  h.Click(10, 10);
  EXPECT_EQ(h.StateName(), "TSecondPoint");
  h.Click(20, 20);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_FALSE(h.Prg.IsBusy());
  // Start comes before enter, and each exit comes before the next enter. The end entry names the
  // operation by the class it started with, even though TSecondPoint ended it.
  EXPECT_EQ(h.Log, (std::vector<std::string>{"start TFirstPoint", "enter TFirstPoint", "exit TFirstPoint",
                                             "enter TSecondPoint", "exit TSecondPoint", "end TFirstPoint",
                                             "enter TCADIdleState", "idle"}));
}

TEST_F(ProgramFixture, CancelEndsTheOperationAndRefreshesTheView) {
  h.Prg.StartOperation(TFirstPoint::StaticClass(), nullptr);
  h.Click(10, 10);
  // Cleared so that only what Cancel draws is compared below.
  h.Surface.Log.clear();
  h.User(UserCode::Cancel);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_TRUE(h.Logged("end TFirstPoint"));
  EXPECT_EQ(h.Surface.Log, std::vector<std::string>{"copy"});  // the XOR feedback is wiped
}

TEST_F(ProgramFixture, AZoomSuspendsACommandThatThenResumes) {
  h.Prg.StartOperation(TFirstPoint::StaticClass(), std::make_unique<TCADPrgParam>());
  h.Click(10, 10);  // waiting for the second point
  ASSERT_TRUE(h.Prg.SuspendOperation(TCADPrgZoomArea::StaticClass(), nullptr));
  EXPECT_TRUE(h.Prg.IsSuspended());
  EXPECT_EQ(h.StateName(), "TCADPrgSelectArea");
  // Zoom cannot be suspended by another zoom, and nothing starts while one is suspended.
  EXPECT_FALSE(h.Prg.SuspendOperation(TCADPrgRealTimePan::StaticClass(), nullptr));
  EXPECT_FALSE(h.Prg.StartOperation(TFirstPoint::StaticClass(), std::make_unique<TCADPrgParam>()));
  // Two downs with a move between give the zoom rectangle corners (20,20) and (60,40), so the
  // view's left edge becomes 20.
  h.Down(20, 20);
  h.MoveTo(60, 40);
  h.Down(60, 40);
  EXPECT_FALSE(h.Prg.IsSuspended());
  EXPECT_EQ(h.StateName(), "TSecondPoint");  // the command goes on, not to its follow-up
  EXPECT_TRUE(h.Logged("resume TSecondPoint after TCADPrgZoomArea"));
  EXPECT_NEAR(h.View.VisualRect().Left(), 20, 1e-9);
  h.Click(30, 30);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

TEST_F(ProgramFixture, EventsSentFromInsideAHandlerWaitForIt) {
  h.Prg.StartOperation(TCancelsFromInside::StaticClass(), std::make_unique<TCADPrgParam>());
  h.Click(10, 10);
  // The handler finished with its parameter intact; then the Cancel ended the operation.
  EXPECT_EQ(h.Log[2], "handler done with its param");
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

TEST_F(ProgramFixture, AFailingStateAbortsItsOperationAndTheProgramGoesOn) {
  h.Prg.StartOperation(TFailingState::StaticClass(), std::make_unique<TCADPrgParam>());
  h.Click(1, 1);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  EXPECT_TRUE(h.Logged("error broken state"));
  // An idle state given a parameter refuses it with its text.
  h.Prg.StartOperation(*h.Prg.DefaultState, std::make_unique<TCADPrgParam>());
  EXPECT_TRUE(h.Logged("error TCADIdleState.Create: Non all objects were destroied"));
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

TEST_F(ProgramFixture, StartingAnotherCommandStopsTheRunningOne) {
  h.Prg.StartOperation(TFirstPoint::StaticClass(), std::make_unique<TCADPrgParam>());
  // Starting while busy logs "stop" for the running operation, and the new one then runs.
  h.Prg.StartOperation(TFirstPoint::StaticClass(), std::make_unique<TCADPrgParam>());
  EXPECT_TRUE(h.Logged("stop TFirstPoint"));
  EXPECT_TRUE(h.Prg.IsBusy());
}

TEST_F(ProgramFixture, GridSnapRoundsHalfAwayFromZero) {
  h.Prg.UseSnap = true;
  h.Prg.XSnap = h.Prg.YSnap = 10;
  // 14.9 / 10 = 1.49 rounds to 1, giving 10; 25 / 10 = 2.5 rounds away from zero to 3, giving 30.
  // Likewise -25 gives -30 and -14.9 gives -10.
  h.MoveTo(14.9, 25);
  TPoint2D p = h.Prg.GetSnappedPoint();
  EXPECT_EQ(p.X, 10);
  EXPECT_EQ(p.Y, 30);
  h.MoveTo(-25, -14.9);
  p = h.Prg.GetSnappedPoint();
  EXPECT_EQ(p.X, -30);
  EXPECT_EQ(p.Y, -10);
  // The filter runs after rounding and may change the point: the snapped Y of -10 becomes -9.
  h.Prg.SnapFilter = [](const TCADState*, const TPoint2D&, TPoint2D& q) { q.Y += 1; };
  EXPECT_EQ(h.Prg.GetSnappedPoint().Y, -9);
}

TEST_F(ProgramFixture, ObjectSnapPicksThePointAndTheCursor) {
  h.Doc.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(10, 0)));
  h.Doc.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(100, 50), MakePoint2D(120, 50)));
  h.Doc.AddObject(-1, std::make_unique<TArco2D>(0, MakePoint2D(150, 50), MakePoint2D(160, 50), 0, Pi / 2));
  std::vector<int> cursors;
  h.Prg.OnCursorChanged = [&](int c) { cursors.push_back(c); };
  h.Prg.ObjectSnapOn = true;
  // cos(pi/4), so 10 * Half is the offset of the arc's middle point from its centre on each axis.
  const double Half = std::sqrt(0.5);
  struct Case {
    int mode;
    double x, y, sx, sy;
    int cursor;
  };
  // The line runs (0,0)-(10,0). The circle has centre (100,50) and passes through (120,50), so its
  // radius is 20; the midpoint case near x 80.5 snaps to (80,50), the point opposite (120,50). The
  // arc has centre (150,50), radius 10 and runs from 0 to pi/2, so it ends at (150,60) and its
  // middle lies at angle pi/4.
  for (const Case& c : {Case{SnapMode::Auto, 4.8, 0.1, 5, 0, SnapCursor::MidPoint},
                        Case{SnapMode::Auto, 1, 0.2, 0, 0, SnapCursor::EndPoint},
                        Case{SnapMode::EndPoint, 5, 0.2, 10, 0, SnapCursor::EndPoint},  // equally near: P1
                        Case{SnapMode::MidPoint, 1, 0, 5, 0, SnapCursor::MidPoint},
                        Case{SnapMode::Centre, 119, 50, 100, 50, SnapCursor::Centre},
                        Case{SnapMode::EndPoint, 80.5, 50, 120, 50, SnapCursor::EndPoint},
                        Case{SnapMode::MidPoint, 80.5, 50, 80, 50, SnapCursor::MidPoint},
                        Case{SnapMode::MidPoint, 157.07, 57.07, 150 + 10 * Half, 50 + 10 * Half, SnapCursor::MidPoint},
                        Case{SnapMode::EndPoint, 152, 59.8, 150, 60, SnapCursor::EndPoint},
                        Case{SnapMode::Centre, 158, 56, 150, 50, SnapCursor::Centre}}) {
    SCOPED_TRACE(testing::Message() << c.mode << " at " << c.x << "," << c.y);
    h.Prg.ObjectSnapMode = c.mode;
    h.Prg.SetCurrentViewportPoint(MakePoint2D(c.x, c.y));
    const TPoint2D p = h.Prg.GetSnappedPoint();
    EXPECT_NEAR(p.X, c.sx, 1e-9);
    EXPECT_NEAR(p.Y, c.sy, 1e-9);
    EXPECT_EQ(h.Prg.SnapCursorShown(), c.cursor);
  }
  h.Prg.ObjectSnapMode = SnapMode::Auto;
  // With no object near the cursor nothing snaps, and the plain cross cursor is shown.
  h.Prg.SetCurrentViewportPoint(MakePoint2D(60, 90));  // nothing there
  h.Prg.GetSnappedPoint();
  EXPECT_EQ(h.Prg.SnapCursorShown(), SnapCursor::Cross);
  h.Prg.ObjectSnapOn = false;  // the command's switch
  h.Prg.SetCurrentViewportPoint(MakePoint2D(4.8, 0.1));
  EXPECT_NEAR(h.Prg.GetSnappedPoint().X, 4.8, 1e-12);
}

TEST_F(ProgramFixture, TheCursorCrossIsDrawnAndErasedWithTheXorPen) {
  h.Prg.SetShowCursorCross(true);
  // The last Polyline is the horizontal stroke of the cross: it runs across the whole 200-pixel
  // width at pixel row 40.
  h.MovePixel(50, 40);
  const auto strokes = h.Surface.Screen.CallsOf("Polyline");
  ASSERT_GE(strokes.size(), 2u);
  EXPECT_EQ(strokes.back().Pen.Mode, TPenMode::Xor);
  EXPECT_EQ(test::PointsText(strokes.back().Points), "0,40 200,40");
  h.Surface.Screen.Clear();
  // XOR drawing the same strokes again restores the pixels, so the two lines are simply drawn a
  // second time.
  h.Prg.SetShowCursorCross(false);  // erased: the same two lines again
  EXPECT_EQ(h.Surface.Screen.CallsOf("Polyline").size(), 2u);
}

// The link hands back a pointer only when asked for the exact type it was set with, and null when
// nothing is set.
TEST(StateLink, GivesBackOnlyTheTypeItWasGiven) {
  TCADPrgParam param;
  EXPECT_EQ(param.Link.Get<TLine2D>(), nullptr);  // nothing handed on
  TLine2D line(0, MakePoint2D(0, 0), MakePoint2D(1, 0));
  param.Link.Set(&line);
  EXPECT_EQ(param.Link.Get<TLine2D>(), &line);
  // A state that expects something else finds nothing instead of a wrong cast, a base class included.
  EXPECT_EQ(param.Link.Get<TCerchio2D>(), nullptr);
  EXPECT_EQ(param.Link.Get<TObject2D>(), nullptr);
  param.Link.Set<TLine2D>(nullptr);
  EXPECT_EQ(param.Link.Get<TLine2D>(), nullptr);
}

}  // namespace
}  // namespace vorlan
