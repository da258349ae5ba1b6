// The chain commands on the headless program: picks and selections through the real selection tasks,
// the warning for an entity that cannot be chained, and the one-shot commands, each leaving the
// drawing and its undo steps alone and showing the chains on the view.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditingTestSupport.h"
#include "editing/ChainCommands.h"
#include "editing/UndoRedo.h"
#include "model/Entities.h"
#include "support/InteractionHarness.h"
#include "support/ScriptedUserServices.h"

namespace vorlan {
namespace {

// Fixture that gives the harness program the scripted services, the undo stack and the panel
// texts, so that a test can read back the messages shown, count undo steps and compare texts by
// key.
struct ChainCommands : ::testing::Test {
  ChainCommands() {
    h.Prg.Services = &services;
    h.Prg.Undo = &undo;
    h.Prg.SetLanguage(&texts.Language);
  }
  // Adds a line with ID -1 to the document and returns a pointer to it; the raw pointer is taken
  // before the move because the unique_ptr is empty afterwards.
  TLine2D* Line(double x0, double y0, double x1, double y1) {
    auto line = std::make_unique<TLine2D>(-1, MakePoint2D(x0, y0), MakePoint2D(x1, y1));
    TLine2D* raw = line.get();
    h.Doc.AddObject(-1, std::move(line));
    return raw;
  }
  // Four sides drawn end to start, so each corner is shared exactly; Square(20, 20, 40) gives
  // corners (20,20), (60,20), (60,60) and (20,60).
  void Square(double x0, double y0, double size) {
    Line(x0, y0, x0 + size, y0);
    Line(x0 + size, y0, x0 + size, y0 + size);
    Line(x0 + size, y0 + size, x0, y0 + size);
    Line(x0, y0 + size, x0, y0);
  }
  // Each setup writes into the fixture's chain context and records the kind of every finished
  // command in done, so a test can check which command completed and how often.
  TChainCommandSetup ChainSetup() {
    TChainCommandSetup setup;
    setup.Chains = &chains;
    setup.OnDone = [this](TChainCommandKind kind) { done.push_back(kind); };
    return setup;
  }
  // Blue strokes two pixels wide on the view's off-screen image since its last clear: the chain display.
  std::size_t ChainStrokes() const {
    std::size_t n = 0;
    for (const auto& call : h.Surface.Offscreen.Calls) {
      // A FillRect counts as the clear, so strokes from earlier redraws are dropped and only the
      // latest display is counted.
      if (call.Kind == "FillRect") n = 0;
      if (call.Kind == "Polyline" && call.Pen.Color == ColorBlue && call.Pen.Width == 2) ++n;
    }
    return n;
  }
  std::size_t Count() const { return chains.WorkingChains.Count(); }

  test::TInteractionHarness h;
  test::TScriptedUserServices services;
  test::TPanelTexts texts;
  // undo is declared after h, so h.Doc already exists when the undo stack is built from it; moving
  // this member above h would hand it a document that is not yet constructed.
  TUndoRedo undo{h.Doc};
  TChainContext chains;
  std::vector<TChainCommandKind> done;
};

// The square runs from 20 to 60, so the click at (40, 20) lands on the middle of its bottom side.
TEST_F(ChainCommands, PickingASideBuildsTheSquaresChainAndShowsIt) {
  Square(20, 20, 40);
  StartChainPick(h.Prg, ChainSetup());
  // The pick command waits for one object in the single-object selection state and goes back to
  // idle once the click has been handled.
  EXPECT_EQ(h.StateName(), "TQZ2D_Select1Object");
  h.Click(40, 20);
  EXPECT_EQ(h.StateName(), "TCADIdleState");
  ASSERT_EQ(Count(), 1u);
  EXPECT_TRUE(chains.WorkingChains[0].Closed);
  // A closed chain repeats its first vertex at the end: four corners give five vertices, and the
  // start scroll offers one position per side.
  EXPECT_EQ(chains.WorkingChains[0].Count(), 5u);
  EXPECT_TRUE(chains.StartScroll.Enabled);
  EXPECT_EQ(chains.StartScroll.Max, 4);
  EXPECT_EQ(done, std::vector<TChainCommandKind>{TChainCommandKind::Pick});
  EXPECT_EQ(ChainStrokes(), 4u);
  // Chaining leaves the document's four lines in place and records no undo step.
  EXPECT_EQ(h.Doc.ObjectsCount(), 4);
  EXPECT_EQ(undo.StepCount(), 0u);
  EXPECT_TRUE(services.Messages.empty());
}

TEST_F(ChainCommands, PickingWhatCannotBeChainedWarnsAndBuildsNothing) {
  h.Doc.AddObject(-1, std::make_unique<TPunto2D>(-1, MakePoint2D(50, 50)));
  StartChainPick(h.Prg, ChainSetup());
  // The click lands on a point entity, which cannot be chained.
  h.Click(50, 50);
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, texts.S(LangKey::EntityNotChainable));
  EXPECT_EQ(services.Messages[0].Caption, texts.S(LangKey::WarningCaption));
  EXPECT_EQ(services.Messages[0].Icon, TMessageIcon::Warning);
  EXPECT_EQ(Count(), 0u);
  // No chain was built, so OnDone is never called.
  EXPECT_TRUE(done.empty());
  EXPECT_EQ(h.StateName(), "TCADIdleState");
}

TEST_F(ChainCommands, ThePointsAlongPickReplacesTheChainsAndHandsTheChainOn) {
  Line(10, 10, 60, 10);
  Line(60, 10, 60, 40);
  // An existing chain is added first; a count of one afterwards shows that the pick replaced the
  // working chains rather than adding to them.
  chains.WorkingChains.Add(std::make_unique<TCatena>());
  TChainCommandSetup setup = ChainSetup();
  setup.PointsAlong = true;
  std::vector<std::size_t> handed;
  setup.OnPointsAlong = [&](TCatena& chain) { handed.push_back(chain.Count()); };
  StartChainPick(h.Prg, std::move(setup));
  h.Click(30, 10);
  // The two lines share (60, 10), so the chain handed on has three vertices: (10,10), (60,10) and
  // (60,40).
  EXPECT_EQ(handed, std::vector<std::size_t>{3});
  EXPECT_EQ(Count(), 1u);
  // In this mode the chain goes to OnPointsAlong and OnDone is not called.
  EXPECT_TRUE(done.empty());
}

TEST_F(ChainCommands, PickedOrWindowedEntitiesGiveTheChainsTheyForm) {
  // The first two lines meet at (30, 10) and form one three-vertex chain. The third line stands
  // alone, and the fourth is not picked here.
  Line(10, 10, 30, 10);
  Line(30, 10, 30, 30);
  Line(100, 10, 120, 10);
  Line(150, 80, 190, 80);
  StartChainSelection(h.Prg, false, ChainSetup());
  h.Click(20, 10);
  h.Click(30, 20);
  h.Click(110, 10);
  // Done ends the selection after three picks and builds two chains.
  h.User(UserCode::Done);
  ASSERT_EQ(Count(), 2u);
  EXPECT_EQ(chains.WorkingChains[0].Count(), 3u);
  // Both chains are open, so there is no start to scroll.
  EXPECT_FALSE(chains.StartScroll.Enabled);
  EXPECT_EQ(ChainStrokes(), 3u);

  StartChainSelection(h.Prg, true, ChainSetup());
  // A window from (140, 70) to (195, 90) encloses only the line at y = 80, which becomes a third,
  // two-vertex chain.
  h.Down(140, 70);
  h.MoveTo(195, 90);
  h.Down(195, 90);
  ASSERT_EQ(Count(), 3u);
  EXPECT_EQ(chains.WorkingChains[2].Count(), 2u);
  EXPECT_EQ(done, (std::vector<TChainCommandKind>{TChainCommandKind::Selection, TChainCommandKind::Selection}));
  EXPECT_EQ(undo.StepCount(), 0u);
}

TEST_F(ChainCommands, SelectedCirclesMakeOnePointChainShownWithMarkers) {
  h.Doc.AddObject(-1, std::make_unique<TCerchio2D>(-1, MakePoint2D(30, 30), MakePoint2D(32.5, 30)));
  // Diameters 5 and 8. With the filter enabled for 5 and an allowed difference of 0.02, only the
  // first circle passes.
  h.Doc.AddObject(-1, std::make_unique<TCerchio2D>(-1, MakePoint2D(80, 30), MakePoint2D(84, 30)));
  TChainCommandSetup setup = ChainSetup();
  setup.PointMode = PointChainMode::ArcsAndCircles;
  setup.Filter = {true, 5, 0.02};
  StartPointChainSelection(h.Prg, std::move(setup));
  // A picked circle is highlighted: drawn once more with the rubber pen.
  const auto highlights = [this] {
    std::size_t n = 0;
    for (const auto& call : h.Surface.Screen.Calls)
      n += call.Pen.Mode == TPenMode::Xor && call.Pen.Width == 2 && call.Kind != "Rectangle";
    return n;
  };
  // The cursor is moved first so that the highlight count before the click already includes any
  // hover drawing.
  h.MoveTo(32.5, 30);
  const std::size_t before = highlights();
  h.Click(32.5, 30);
  EXPECT_GT(highlights(), before);
  h.Click(84, 30);
  h.User(UserCode::Done);
  ASSERT_EQ(Count(), 1u);
  const TCatena& holes = chains.WorkingChains[0];
  ASSERT_EQ(holes.Count(), 1u);  // the larger circle is filtered out
  EXPECT_EQ(holes.Vertices[0].Point.X, 30);
  // Point chains carry ID 0 and take no value from the chain ID counter.
  EXPECT_EQ(holes.ID, 0);
  EXPECT_EQ(done, std::vector<TChainCommandKind>{TChainCommandKind::SelectedPoints});
  EXPECT_GT(ChainStrokes(), 0u);  // the marker of the one vertex
}

TEST_F(ChainCommands, TheOneShotCommandsWorkOnTheWorkingChains) {
  // Two separate squares of side 30 give two closed chains of four sides each.
  Square(20, 20, 30);
  Square(120, 20, 30);
  const TChainDisplayOptions display;
  EXPECT_EQ(ChainAllCommand(chains, h.View, display), 2);
  EXPECT_EQ(ChainStrokes(), 8u);

  // Reversing sets the list's direction flag on the working chains.
  ReverseChainsCommand(chains, h.View, display);
  EXPECT_TRUE(chains.WorkingChains.ReverseDirection);
  // Deleting the last chain leaves the first square, which is drawn with four strokes.
  DeleteLastChainCommand(chains, h.View, display);
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(ChainStrokes(), 4u);

  // The drilling order takes every vertex into one chain; releasing the button brings the chain back.
  DrillOrderCommand(chains, h.View, 1, true, display);
  ASSERT_EQ(Count(), 1u);
  EXPECT_EQ(chains.WorkingChains[0].ID, 0);
  EXPECT_NE(chains.SavedChains, nullptr);
  DrillOrderCommand(chains, h.View, 1, false, display);
  EXPECT_EQ(chains.SavedChains, nullptr);
  // The restored chain has ID 1, the ID that the all-chains command gave the first square.
  EXPECT_EQ(chains.WorkingChains[0].ID, 1);

  DrillOrderCommand(chains, h.View, 4, true, display);
  // Deleting the point chains also drops the chains saved by the drilling order, so nothing is
  // left to restore.
  DeletePointChainsCommand(chains, h.View);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(chains.SavedChains, nullptr);
  EXPECT_EQ(ChainStrokes(), 0u);

  h.Doc.AddObject(-1, std::make_unique<TPunto2D>(-1, MakePoint2D(5, 5)));
  // The drawing now has a point, so a Points chain is built; it has no arcs or circles, so the
  // ArcsAndCircles request returns null.
  ASSERT_NE(ChainAllPointsCommand(chains, h.View, PointChainMode::Points, {}, display), nullptr);
  EXPECT_EQ(ChainAllPointsCommand(chains, h.View, PointChainMode::ArcsAndCircles, {}, display), nullptr);
  DeleteAllChainsCommand(chains, h.View);
  EXPECT_EQ(Count(), 0u);
  // Nine objects remain, the eight lines and the point: none of the chain commands removed
  // anything from the drawing.
  EXPECT_EQ(h.Doc.ObjectsCount(), 9);
  EXPECT_EQ(undo.StepCount(), 0u);
}

}  // namespace
}  // namespace vorlan
