// The clean-up commands in the main window as a user runs them: the small entities page finds and
// deletes specks (and the undo button brings them back), the layer page lists every layer and moves
// what a window takes to the chosen one, and explode shows its report once it has run.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "interaction/QZViewport2D.h"
#include "model/Entities.h"
#include "platform/Stream.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/ToolWindow.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

// Each test starts from the window shown over the square from (-50,-50) to (150,150), so every
// point the tests draw or click lies in view.
struct CleanUpPages : test::TWindowTest {
  CleanUpPages() { ShowWindow(MakeRect2D(-50, -50, 150, 150)); }
  // The -1 lets the document choose the ID, which is read back from the added object. The repaint
  // makes the new object visible to later clicks and window selections.
  std::int32_t Add(std::unique_ptr<TObject2D> object, std::uint8_t layer = 0) {
    const std::int32_t id = window.Document().AddObjectOnLayer(-1, layer, std::move(object))->ID;
    window.Viewport().Repaint();
    return id;
  }
  // The label is looked up by its object name. The result is compared as a std::string so the
  // expectations can be built with Lang.
  std::string Text(const char* label) { return Find<QLabel>(label)->text().toStdString(); }
  // One overload is looked up by language-file section and key. The other takes a fixed LangKey,
  // so expected report texts follow the loaded language.
  std::string Lang(const char* section, std::string_view key) { return context.Language().Lookup(section, key); }
  std::string Lang(LangKey key) { return context.Language().LangString(key); }
};

// The middle line runs from (10,10) to (10.02,10.001), about 0.02 long. That is below the default
// size of 0.025, so it is the only speck. The two 40-long lines stay.
TEST_F(CleanUpPages, SmallEntitiesAreFoundThenDeletedAndTheUndoButtonBringsThemBack) {
  Add(std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(40, 0)));
  // The speck goes on layer 2, so finding it does not depend on the current layer.
  const std::int32_t speck = Add(std::make_unique<TLine2D>(-1, MakePoint2D(10, 10), MakePoint2D(10.02, 10.001)), 2);
  Add(std::make_unique<TLine2D>(-1, MakePoint2D(0, 20), MakePoint2D(40, 20)));
  // This snapshot of the document's bytes is later compared after identifying (nothing may change)
  // and after undo (everything must come back).
  const std::string before = Bytes();

  Find("mnuDeleteSmall")->trigger();
  TToolWindow& tools = window.ToolWindow();
  EXPECT_TRUE(tools.PanelShowing());
  EXPECT_EQ(tools.PanelTitleKey(), "twDelSmall");
  EXPECT_EQ(Find<QLineEdit>("txtSmallX")->text(), "0.025");
  EXPECT_EQ(Text("stxReportSmall"), "");

  // Identify only counts: the report gives 1 found, and the bytes still match the snapshot.
  Find<QPushButton>("sbtIdentSmallEnt")->click();
  EXPECT_EQ(Text("stxReportSmall"), "1 " + Lang(LangKey::SmallEntitiesFound));
  EXPECT_EQ(Bytes(), before);

  // A size that is not a number is refused and changes nothing.
  Find<QLineEdit>("txtSmallX")->setText("0.0.1");
  // Delete with the malformed size "0.0.1" gives exactly one message and leaves the document
  // untouched.
  Find<QPushButton>("sbtDelSmall")->click();
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(Bytes(), before);

  Find<QLineEdit>("txtSmallX")->setText("0.025");
  Find<QPushButton>("sbtDelSmall")->click();
  EXPECT_EQ(Text("stxReportSmall"), "1 " + Lang(LangKey::SmallEntitiesDeleted));
  EXPECT_EQ(window.Document().GetObject(speck), nullptr);
  tools.HideNow();
  Find("sbtUndo")->trigger();
  EXPECT_EQ(Bytes(), before);
}

// Line a is on layer 1 and circle b on layer 2. Layer 7 gets a name so its combo entry shows "7 -
// Cut". Current layer 3 decides which entry the combo starts on.
TEST_F(CleanUpPages, TheLayerPageListsEveryLayerAndMovesWhatAWindowTakes) {
  const std::int32_t a = Add(std::make_unique<TLine2D>(-1, MakePoint2D(10, 10), MakePoint2D(30, 10)), 1);
  const std::int32_t b = Add(std::make_unique<TCerchio2D>(-1, MakePoint2D(20, 30), MakePoint2D(25, 30)), 2);
  window.Document().Layers.Item(7).SetName("Cut");
  window.Document().CurrentLayer = 3;
  const std::string before = Bytes();
  // Window selection is chosen before the command, so the layer change takes its objects from a
  // dragged window.
  Find<QToolButton>("sbtWinSel")->click();

  Find("mnuChangeLayer")->trigger();
  TToolWindow& tools = window.ToolWindow();
  EXPECT_EQ(tools.PanelTitleKey(), "twCaLayer");
  auto* layers = Find<QComboBox>("cboLayerTo");
  // One entry per layer number, 0 to 255, which is the full range of the uint8_t layer.
  ASSERT_EQ(layers->count(), 256);
  EXPECT_EQ(layers->currentIndex(), 3);
  EXPECT_EQ(layers->itemText(7), "7 - Cut");
  layers->setCurrentIndex(7);
  // The window from (0,0) to (50,45) holds the line (x 10..30 at y 10) and the circle (centre
  // (20,30), radius 5, so 15..25 by 25..35). Both are moved to layer 7.
  ClickAt(0, 0);
  ClickAt(50, 45);
  EXPECT_EQ(State(), "TCADIdleState");
  EXPECT_FALSE(tools.PanelShowing());  // the page went with its command
  EXPECT_EQ(window.Document().GetObject(a)->Layer, 7);
  EXPECT_EQ(window.Document().GetObject(b)->Layer, 7);
  Find("sbtUndo")->trigger();
  EXPECT_EQ(Bytes(), before);
}

// A four-vertex polyline has three segments. Exploding it leaves three lines, and the report reads
// "1 … 3 …".
TEST_F(CleanUpPages, ExplodeShowsItsReportOnceItHasRun) {
  Add(std::make_unique<TPolyline2D>(
      -1, std::vector{MakePoint2D(10, 10), MakePoint2D(20, 10), MakePoint2D(20, 20), MakePoint2D(30, 25)}));
  Find<QToolButton>("sbtWinSel")->click();
  Find("mnuExplode")->trigger();
  TToolWindow& tools = window.ToolWindow();
  EXPECT_FALSE(tools.PanelShowing());  // the selection keeps the toolbars
  // The same (0,0)–(50,45) window encloses every vertex of the polyline.
  ClickAt(0, 0);
  ClickAt(50, 45);
  EXPECT_EQ(window.Document().ObjectsCount(), 3);
  EXPECT_TRUE(tools.PanelShowing());
  EXPECT_EQ(tools.PanelTitleKey(), "twExplode");
  EXPECT_EQ(Text("stxInfoEsplode"), "1 " + Lang("frmToolWin", ExplodeText::ObjectsExplodedInto) + " 3 " +
                                        Lang("frmToolWin", ExplodeText::Lines) + " ");
}

}  // namespace
}  // namespace vorlan
