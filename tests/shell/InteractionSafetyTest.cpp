// The window's ways of interrupting a running command, driven as a user would on the real widgets: a
// zoom or pan in the middle of a command followed by anything that stops it, the geometry tree's delete
// under a running pick, closing the window, Return in a panel cell, Escape during a zoom window, and a
// command added to the command table by one row.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <memory>

#include "editing/CommandTable.h"
#include "editing/InfoEdit.h"
#include "interaction/DrawTasks.h"
#include "interaction/QZViewport2D.h"
#include "model/Entities.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/InfoGridView.h"
#include "shell/panels/StatisticsView.h"
#include "shell/panels/ToolWindow.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

struct TWindowUnderTest {
  explicit TWindowUnderTest(TAppContext& context) : Window(std::make_unique<TMainWindow>(context)) {
    Window->resize(900, 700);
    Window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Window->Viewport().ZoomWindow(MakeRect2D(0, 0, 100, 100));
  }
  TMainWindow& operator*() { return *Window; }
  TMainWindow* operator->() { return Window.get(); }
  std::unique_ptr<TMainWindow> Window;
};

struct InteractionSafety : ::testing::Test {
  void Trigger(const char* name) {
    auto* action = window->findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
  }
  std::string State() { return std::string(window->Program().CurrentState()->Class().Name); }

  test::TTempDir user;
  test::TScriptedUserServices services;
  TAppContext context{services, user.Path().string(), VORLAN_PROGRAM_DIR};
  TWindowUnderTest window{context};
};

// Each way of starting a command, of interrupting it with a view command, and of stopping it from
// outside; every combination must leave a consistent program (the address sanitizer watches the rest).
TEST_F(InteractionSafety, ACommandInterruptedByAViewCommandCanBeStoppedInEveryWay) {
  using TStep = std::pair<const char*, std::function<void(InteractionSafety&)>>;
  const TStep starts[] = {{"F4 and one click",
                           [](InteractionSafety& t) {
                             QTest::keyClick(&*t.window, Qt::Key_F4);
                             test::ClickAt(*t.window, 10, 10);
                           }},
                          {"Spline and one click",
                           [](InteractionSafety& t) {
                             t.Trigger("sbtSpline");
                             test::ClickAt(*t.window, 20, 20);
                           }},
                          {"Delete and a pick", [](InteractionSafety& t) {
                             t.Trigger("mnuDelete");
                             test::ClickAt(*t.window, 50, 50);
                           }}};
  const TStep interruptions[] = {
      {"Pan button", [](InteractionSafety& t) { t.Trigger("sbtPan"); }},
      {"Pan button and a drag",
       [](InteractionSafety& t) {
         t.Trigger("sbtPan");
         QTest::mousePress(&t.window->GraphicView(), Qt::LeftButton, {}, QPoint(200, 200));
         QTest::mouseMove(&t.window->GraphicView(), QPoint(150, 200));
       }},
      {"Zoom window", [](InteractionSafety& t) { QTest::keyClick(&*t.window, Qt::Key_F1, Qt::ControlModifier); }},
      {"Zoom window and a corner",
       [](InteractionSafety& t) {
         t.Trigger("sbtZoomWin");
         test::ClickAt(*t.window, 5, 5);
       }},
      {"Zoom in", [](InteractionSafety& t) { t.Trigger("sbtZoomIn"); }},
      {"Zoom back", [](InteractionSafety& t) { t.Trigger("sbtZoomBack"); }},
      {"drag pan", [](InteractionSafety& t) {
         QTest::mousePress(&t.window->GraphicView(), Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 200));
         QTest::mouseMove(&t.window->GraphicView(), QPoint(240, 200));
         QTest::mouseRelease(&t.window->GraphicView(), Qt::LeftButton, Qt::ShiftModifier, QPoint(240, 200));
       }}};
  const TStep stops[] = {
      {"Ctrl+Z", [](InteractionSafety& t) { QTest::keyClick(&*t.window, Qt::Key_Z, Qt::ControlModifier); }},
      {"F4", [](InteractionSafety& t) { QTest::keyClick(&*t.window, Qt::Key_F4); }},
      {"Polyline button", [](InteractionSafety& t) { t.Trigger("sbtPoly"); }},
      {"recent command",
       [](InteractionSafety& t) {
         QToolBar* recent = t.window->findChild<QToolBar*>("tbrMRU");
         ASSERT_FALSE(recent->actions().isEmpty());
         recent->actions().front()->trigger();
       }},
      {"drop-down entry", [](InteractionSafety& t) { t.Trigger("mnuCircle3Pt"); }},
      // Open shows its dialog first (Escape: nothing happens); New asks about unsaved changes, and
      // Cancel keeps them.
      {"Ctrl+O",
       [](InteractionSafety& t) {
         t.services.ReturnPath("");
         QTest::keyClick(&*t.window, Qt::Key_O, Qt::ControlModifier);
       }},
      {"Ctrl+N",
       [](InteractionSafety& t) {
         if (t.window->DrawingModified()) t.services.Answer(TMessageResult::Cancel);
         QTest::keyClick(&*t.window, Qt::Key_N, Qt::ControlModifier);
       }},
      {"Escape", [](InteractionSafety& t) { QTest::keyClick(&*t.window, Qt::Key_Escape); }},
      {"tree delete", [](InteractionSafety& t) { t.window->DeleteFromTree(0); }},
  };
  for (const auto& [startName, start] : starts)
    for (const auto& [interruptName, interrupt] : interruptions)
      for (const auto& [stopName, stop] : stops) {
        SCOPED_TRACE(std::string(startName) + ", " + interruptName + ", " + stopName);
        if (window->Document().ObjectsCount() == 0)
          window->Document().AddObject(0, std::make_unique<TLine2D>(0, MakePoint2D(30, 70), MakePoint2D(70, 30)));
        start(*this);
        interrupt(*this);
        QTest::mouseRelease(&window->GraphicView(), Qt::LeftButton, {}, QPoint(150, 200));
        stop(*this);
        TQZPrg2D& prg = window->Program();
        EXPECT_EQ(prg.IsSuspended(), prg.SuspendedState() != nullptr);
        prg.StopOperation();
        EXPECT_FALSE(prg.IsBusy());
        EXPECT_FALSE(prg.IsSuspended());
        window->Viewport().ZoomWindow(MakeRect2D(0, 0, 100, 100));
      }
}

// With a panel command's panel on screen (Offset after its pick), every way of starting another
// command ends it first, so that exactly one runs; Enter, which would only repeat the last command, leaves
// the panel and its pick alone.
TEST_F(InteractionSafety, APanelCommandEndsBeforeAnotherStartsWhicheverWayItIsStarted) {
  window->Document().AddObject(0, std::make_unique<TLine2D>(0, MakePoint2D(30, 70), MakePoint2D(70, 30)));
  QAction* moveEntry = nullptr;
  if (auto* modify = window->findChild<QMenu*>("mnuBarModify"))
    for (QAction* action : modify->actions())
      if (action->objectName() == "mnuTranslate") moveEntry = action;
  ASSERT_NE(moveEntry, nullptr);
  struct TWay {
    const char* Name;
    std::function<void()> Start;
    bool Ends;
  };
  const TWay ways[] = {
      {"Modify > Move in the menu bar", [&] { moveEntry->trigger(); }, true},
      {"the F4 shortcut", [&] { QTest::keyClick(&*window, Qt::Key_F4); }, true},
      {"a recent command", [&] { window->findChild<QToolBar*>("tbrMRU")->actions().front()->trigger(); }, true},
      {"Enter", [&] { QTest::keyClick(&*window, Qt::Key_Return); }, false},
      {"Done in the view's popup", [&] { window->AcceptInteraction(); }, false},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    Trigger("mnuOffset");
    test::ClickAt(*window, 50, 50);
    ASSERT_TRUE(window->ToolWindow().PanelShowing());
    ASSERT_EQ(window->ToolWindow().PanelTitleKey(), "twOffset");
    ASSERT_NE(context.Offset().Current, nullptr);
    way.Start();
    QApplication::processEvents();
    if (way.Ends && std::string(way.Name) == "a recent command") {
      // The offset started afresh: waiting for its pick again, with its own panel.
      EXPECT_EQ(State(), "TQZ2D_Select1Object");
      EXPECT_EQ(window->ToolWindow().PanelTitleKey(), "twOffset");
    } else if (way.Ends) {
      // The offset was cancelled: its preview and pick are gone, whatever runs now is the new command's.
      EXPECT_EQ(context.Offset().Current, nullptr);
      EXPECT_TRUE(window->Program().IsBusy());
      if (window->ToolWindow().PanelShowing()) {
        EXPECT_NE(window->ToolWindow().PanelTitleKey(), "twOffset");
      }
    } else {
      EXPECT_TRUE(window->ToolWindow().PanelShowing());
      EXPECT_EQ(window->ToolWindow().PanelTitleKey(), "twOffset");
      EXPECT_NE(context.Offset().Current, nullptr);
    }
    window->Program().StopOperation();
    window->ToolWindow().HideNow();
    EXPECT_EQ(context.Offset().Current, nullptr);
    EXPECT_EQ(window->Document().ObjectsCount(), 1);
  }
}

TEST_F(InteractionSafety, ClosingTheWindowDuringAPanOverACommand) {
  QTest::keyClick(&*window, Qt::Key_F4);
  test::ClickAt(*window, 10, 10);
  Trigger("sbtPan");
  EXPECT_TRUE(window->Program().IsSuspended());
  window->close();
  window.Window.reset();  // the program, its suspended command and the pan go with the window
}

TEST_F(InteractionSafety, TheTreesDeleteStopsAPickThatHoldsTheEntity) {
  QTest::keyClick(&*window, Qt::Key_F4);
  test::ClickAt(*window, 10, 10);
  test::ClickAt(*window, 60, 60);
  ASSERT_EQ(window->Document().ObjectsCount(), 1);
  Trigger("mnuDelete");
  test::ClickAt(*window, 35, 35);  // picked: the selection holds the line
  window->DeleteFromTree(0);
  EXPECT_EQ(window->Document().ObjectsCount(), 0);
  EXPECT_FALSE(window->Program().IsBusy());
  EXPECT_EQ(window->InfoPanel().Mode(), PanelMode::None);
  QTest::keyClick(&*window, Qt::Key_Return);  // repeats Delete, with nothing picked
  QTest::keyClick(&*window, Qt::Key_Return);
  EXPECT_EQ(window->Document().ObjectsCount(), 0);
}

TEST_F(InteractionSafety, EscapeDuringAZoomWindowGivesTheCommandBack) {
  QTest::keyClick(&*window, Qt::Key_F4);
  test::ClickAt(*window, 10, 10);
  QTest::keyClick(&*window, Qt::Key_F1, Qt::ControlModifier);
  EXPECT_EQ(State(), "TCADPrgSelectArea");
  QTest::keyClick(&*window, Qt::Key_Escape);
  EXPECT_EQ(State(), "TQZ2D_DrawSizedPrimitive");
  EXPECT_EQ(window->InfoPanel().Mode(), PanelMode::Line);  // the line's panel stays
  test::ClickAt(*window, 40, 10);
  ASSERT_EQ(window->Document().ObjectsCount(), 1);
  QTest::keyClick(&*window, Qt::Key_Escape);
  EXPECT_FALSE(window->Program().IsBusy());
}

TEST_F(InteractionSafety, ReturnInAPanelCellCommitsTheValueNotTheCommand) {
  window->RunCommand(CommandId::LinePolar);
  ASSERT_EQ(window->InfoPanel().Mode(), PanelMode::LinePolar);
  QTableWidget* grid = window->InfoGrid().Grid();
  grid->setFocus();
  grid->setCurrentCell(0, 0);
  grid->editItem(grid->item(0, 0));
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "25");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the editor commits once it has seen the key
  EXPECT_DOUBLE_EQ(window->InfoPanel().GetParameter(0), 25);
  // The command was started again with the new length and still waits to be placed.
  EXPECT_EQ(State(), "TQZ2D_PositionObject");
  EXPECT_EQ(window->Document().ObjectsCount(), 0);
}

TEST_F(InteractionSafety, TheStatisticsFollowAnOpenedDrawing) {
  window->ShowStatistics();
  auto count = [&] {
    QTreeWidget* tree = window->Statistics().Tree();  // the page builds its tree anew each time
    int total = 0;
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) total += root->child(i)->childCount() + 1;
    return total;
  };
  const int empty = count();
  window->OpenGeo((std::filesystem::path(VORLAN_TEST_DATA_DIR) / "files" / "entities_lf.dxf").string());
  ASSERT_GT(window->Document().ObjectsCount(), 0);
  EXPECT_NE(count(), empty);
}

// One row in the table is all a new command needs: its button, its menu entry and its place among the
// recent commands follow.
TEST(CommandTableRow, ATestOnlyRowAppearsEverywhereTheWindowListsCommands) {
  test::TTempDir user;
  test::TScriptedUserServices services;
  TAppContext context{services, user.Path().string(), VORLAN_PROGRAM_DIR};
  int started = 0;
  TCommandRow own;
  own.Id = CommandId{4242};
  own.Name = "mnuTestOnly";
  own.Icon = "point";
  own.Shortcut = "Ctrl+Shift+T";
  own.Mode = PanelMode::Point;
  own.Kind = TCommandKind::Create;
  own.Toolbar = "tbrCreate";
  own.Group = "sbtLine";
  own.Start = [&started](TCommandContext&) { ++started; };
  context.Commands().Add(own);
  TCommandRow button = own;
  button.Id = CommandId{4243};
  button.Name = "sbtTestOnly";
  button.Group.clear();
  button.Shortcut.clear();
  context.Commands().Add(button);

  TMainWindow window(context);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* entry = window.findChild<QAction*>("mnuTestOnly");
  ASSERT_NE(entry, nullptr);
  QAction* line = window.findChild<QAction*>("sbtLine");
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->menu()->actions().contains(entry));  // an entry of the Line drop-down
  auto* ownButton = window.findChild<QAction*>("sbtTestOnly");
  ASSERT_NE(ownButton, nullptr);
  EXPECT_TRUE(window.findChild<QToolBar*>("tbrCreate")->actions().contains(ownButton));

  QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(window.InfoPanel().Mode(), PanelMode::Point);
  ownButton->trigger();
  EXPECT_EQ(started, 2);
  EXPECT_EQ(window.RecentCommands(), (std::vector<CommandId>{CommandId{4243}, CommandId{4242}}));
  window.findChild<QToolBar*>("tbrMRU")->actions().back()->trigger();
  EXPECT_EQ(started, 3);
}

}  // namespace
}  // namespace vorlan
