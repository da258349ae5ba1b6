// The main window as a whole: its menu bar built from the command table, the states of its commands,
// the view's popup menu, the status bar's right click, the About box and the user guide, and the order
// in which it starts and closes.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "editing/CommandTable.h"
#include "editing/UndoRedo.h"
#include "model/Entities.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/ToolWindow.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

// Closes every modal dialog that opens while it lives (the grid dialog, a file dialog, the
// post-processor editor), counting them.
class TModalCloser {
 public:
  TModalCloser() {
    Timer.setInterval(20);
    QObject::connect(&Timer, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        Names.insert(modal->objectName().toStdString());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
          dialog->reject();
        else
          modal->close();
      }
    });
    Timer.start();
  }
  std::set<std::string> Names;

 private:
  QTimer Timer;
};

struct MainWindowMenus : ::testing::Test {
  MainWindowMenus() {
    window.OpenUrl = [this](const QUrl& url) {
      Opened.push_back(url.toLocalFile().toStdString());
      return true;
    };
    window.resize(1100, 760);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QAction* Action(const char* name) {
    auto* action = window.findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  QMenu* Menu(const char* name) {
    auto* menu = window.menuBar()->findChild<QMenu*>(name);
    EXPECT_NE(menu, nullptr) << name;
    return menu;
  }
  // Every entry of a menu and of its sub-menus, sub-menus themselves left out.
  static void Entries(QMenu* menu, std::vector<QAction*>& out) {
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      if (action->menu())
        Entries(action->menu(), out);
      else
        out.push_back(action);
    }
  }

  test::TTempDir user;
  test::TScriptedUserServices services;
  TAppContext context{services, user.Path().string(), VORLAN_PROGRAM_DIR};
  TMainWindow window{context};
  std::vector<std::string> Opened;
};

TEST_F(MainWindowMenus, TheMenuBarHoldsTheToolbarsActionsAndEveryCommandOfTheTable) {
  QStringList titles;
  for (QAction* menu : window.menuBar()->actions()) titles << menu->text();
  EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Draw", "&Modify", "&Construct", "Mac&hining", "He&lp"}));

  std::vector<QAction*> all;
  for (QAction* menu : window.menuBar()->actions()) Entries(menu->menu(), all);
  for (QAction* action : all) EXPECT_FALSE(action->text().isEmpty()) << action->objectName().toStdString();
  // Every row of the table is an entry, once, in the menu its kind says; the entry is the very action of
  // the toolbar, so it has the same caption, icon and shortcut.
  for (const TCommandRow& row : context.Commands().Rows()) {
    QAction* action = Action(row.Name.c_str());
    EXPECT_EQ(std::count(all.begin(), all.end(), action), 1) << row.Name;
    std::vector<QAction*> inMenu;
    Entries(Menu(("mnuBar" + MenuOf(row)).c_str()), inMenu);
    EXPECT_NE(std::find(inMenu.begin(), inMenu.end(), action), inMenu.end()) << row.Name << " " << MenuOf(row);
  }
  std::vector<QAction*> file;
  Entries(Menu("mnuBarFile"), file);
  for (const char* name : {"sbtNew", "sbtOpen", "sbtSave", "sbtExit"})
    EXPECT_NE(std::find(file.begin(), file.end(), Action(name)), file.end()) << name;
  EXPECT_EQ(Action("mnuLineEndPt")->shortcut(), QKeySequence(Qt::Key_F4));

  // The machining part is off at start-up: its menu is hidden until it is switched on.
  EXPECT_FALSE(Menu("mnuBarMachining")->menuAction()->isVisible());
  window.SetMachiningOn(true);
  EXPECT_TRUE(Menu("mnuBarMachining")->menuAction()->isVisible());
}

TEST_F(MainWindowMenus, TrimFromTheModifyMenuBecomesTheButtonsCommandAndTheFirstRecentCommand) {
  QAction* trim = Action("mnuTrim");
  std::vector<QAction*> modify;
  Entries(Menu("mnuBarModify"), modify);
  ASSERT_NE(std::find(modify.begin(), modify.end(), trim), modify.end());
  trim->trigger();
  EXPECT_EQ(Action("sbtModify")->data().toInt(), CommandNumber(CommandId::Trim));
  EXPECT_EQ(Action("sbtModify")->text(), trim->text());
  EXPECT_EQ(window.RecentCommands().front(), CommandId::Trim);
  window.Program().StopOperation();
  Action("sbtModify")->trigger();                                               // the button runs Trim now
  EXPECT_EQ(window.RecentCommands(), std::vector<CommandId>{CommandId::Trim});  // not a second Trim
  EXPECT_TRUE(window.Program().IsBusy());
}

TEST_F(MainWindowMenus, CommandsThatCannotRunNowAreDisabled) {
  // Nothing to undo, nothing running to accept or cancel.
  EXPECT_FALSE(Action("sbtUndo")->isEnabled());
  EXPECT_FALSE(window.findChild<QToolButton*>("sbtDone")->isEnabled());
  EXPECT_FALSE(window.findChild<QToolButton*>("sbtCancel")->isEnabled());
  QMenu* popup = window.ViewPopup();
  emit popup->aboutToShow();
  EXPECT_FALSE(popup->findChild<QAction*>("mnuDone")->isEnabled());
  EXPECT_FALSE(popup->findChild<QAction*>("mnuCoordinate")->isEnabled());
  EXPECT_TRUE(popup->findChild<QAction*>("mnuZoomIn")->isEnabled());

  Action("mnuLineEndPt")->trigger();
  EXPECT_TRUE(window.findChild<QToolButton*>("sbtDone")->isEnabled());
  emit popup->aboutToShow();
  EXPECT_TRUE(popup->findChild<QAction*>("mnuDone")->isEnabled());
  EXPECT_TRUE(popup->findChild<QAction*>("mnuCancel")->isEnabled());
  EXPECT_TRUE(popup->findChild<QAction*>("mnuCoordinate")->isEnabled());
  // A pan over the command: the view entries wait for it.
  window.PanCommand();
  emit popup->aboutToShow();
  for (const char* name : {"mnuPan", "mnuAutozoom", "mnuZoomWin", "mnuZoomIn", "mnuZoomOut"})
    EXPECT_FALSE(popup->findChild<QAction*>(name)->isEnabled()) << name;
  window.CancelInteraction();
  window.CancelInteraction();
  EXPECT_FALSE(window.Program().IsBusy());

  // A drawn line: undo comes on; undone: it goes off again.
  TObject2D* added =
      window.Document().AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(10, 0)));
  const std::int32_t id = added->ID;
  window.UndoManager().Record(UndoKind::Create, std::span<const std::int32_t>(&id, 1));
  window.UpdateCommandStates();
  EXPECT_TRUE(Action("sbtUndo")->isEnabled());
  Action("sbtUndo")->trigger();
  EXPECT_EQ(window.Document().ObjectsCount(), 0);
  EXPECT_FALSE(Action("sbtUndo")->isEnabled());
}

TEST_F(MainWindowMenus, TheViewPopupMirrorsTheSnapModeAndTheStatusBarSwitches) {
  QMenu* popup = window.ViewPopup();
  window.SetSnapMode(3);
  emit popup->aboutToShow();
  EXPECT_TRUE(popup->findChild<QAction*>("mnuPopSnapCenter")->isChecked());
  popup->findChild<QAction*>("mnuPopSnapEndPoint")->trigger();
  EXPECT_EQ(window.SnapModeIndex(), 1);
  popup->findChild<QAction*>("mnuOrtho")->trigger();
  EXPECT_TRUE(window.findChild<QToolButton*>("sbtUseOrtho")->isChecked());
  EXPECT_TRUE(window.Program().UseOrto);
  EXPECT_TRUE(Action("mnuViewOrtho")->isChecked());
  // A right click in the view opens it.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50), window.GraphicView().mapToGlobal(QPoint(50, 50)));
  QApplication::sendEvent(&window.GraphicView(), &event);
  EXPECT_TRUE(popup->isVisible());
  popup->close();
}

TEST_F(MainWindowMenus, ARightClickOnTheStatusBarOpensTheGridDialogOnlyAtItsPlaces) {
  for (const auto& [x, opens] : {std::pair{100, true}, std::pair{50, false}, std::pair{10, true}, std::pair{92, false},
                                 std::pair{114, true}, std::pair{115, false}}) {
    TModalCloser closer;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(x, 5), window.statusBar()->mapToGlobal(QPoint(x, 5)));
    QApplication::sendEvent(window.statusBar(), &event);
    EXPECT_EQ(closer.Names.count("frmGrid") == 1, opens) << x;
  }
}

TEST_F(MainWindowMenus, HelpOpensTheGuideOfTheProgramFolderAndAboutNamesTheVersion) {
  const bool present = std::filesystem::exists(window.UserGuidePath());
  EXPECT_EQ(std::filesystem::path(window.UserGuidePath()),
            std::filesystem::path(VORLAN_PROGRAM_DIR) / "help" / "index.html");
  Action("mnuHelp")->trigger();
  if (present) {
    EXPECT_EQ(Opened, std::vector<std::string>{window.UserGuidePath()});
  } else {
    ASSERT_EQ(services.Messages.size(), 1u);
    EXPECT_NE(services.Messages[0].Text.find(window.UserGuidePath()), std::string::npos);
    EXPECT_TRUE(Opened.empty());
  }
  Action("mnuAbout")->trigger();
  ASSERT_NE(window.AboutDialog(), nullptr);
  EXPECT_TRUE(window.AboutDialog()->isVisible());
  EXPECT_EQ(window.AboutDialog()->windowTitle().toStdString(),
            context.Language().Lookup("frmAbout", "frmAbout.Caption"));
  const auto* text = window.AboutDialog()->findChild<QLabel*>("lblAboutText");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->text().contains(QRegularExpression("Vorlan \\d+\\.\\d+\\.\\d+"))) << text->text().toStdString();
}

// A user folder and services that answer No / Cancel / nothing to everything, for the walk.
class TRefusingServices : public TUserServices {
 public:
  TMessageResult MessageBox(const std::string&, const std::string&, TMessageIcon, TMessageButtons buttons) override {
    ++Questions;
    switch (buttons) {
      case TMessageButtons::YesNo:
        return TMessageResult::No;
      case TMessageButtons::Ok:
        return TMessageResult::Ok;
      default:
        return TMessageResult::Cancel;
    }
  }
  std::string OpenFileDialog(const std::string&, const std::string&, const std::string&) override { return ""; }
  std::string SaveFileDialog(const std::string&, const std::string&, const std::string&, int*) override { return ""; }
  void SetStatusText(const std::string&) override {}
  void SetBusy(bool) override {}
  void SetProgress(int) override {}
  int Questions = 0;
};

TEST(MainWindowMenuWalk, EveryEntryOfTheMenuBarRunsWithoutHarm) {
  test::TTempDir user;
  std::ofstream(user.File("vorlan.ini")) << "[Default]\nMachining=1\n";
  TRefusingServices services;
  TAppContext context(services, user.Path().string(), VORLAN_PROGRAM_DIR);
  TMainWindow window(context);
  window.OpenUrl = [](const QUrl&) { return true; };
  window.resize(1100, 760);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Something to work on: a line and a circle.
  window.Document().AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(50, 0)));
  window.Document().AddObject(-1, std::make_unique<TCerchio2D>(-1, MakePoint2D(20, 20), MakePoint2D(30, 20)));
  window.Viewport().ZoomToExtension();

  std::vector<QAction*> entries;
  for (QAction* menu : window.menuBar()->actions()) MainWindowMenus::Entries(menu->menu(), entries);
  ASSERT_GT(entries.size(), 60u);
  TModalCloser closer;
  int started = 0;
  for (QAction* action : entries) {
    SCOPED_TRACE(action->objectName().toStdString());
    const CommandId id{action->data().isValid() ? action->data().toInt() : 0};
    if (action->isEnabled()) action->trigger();
    QApplication::processEvents();
    // A command of the table either runs, shows its panel, or (an instant one) is done and remembered.
    if (const TCommandRow* row = context.Commands().Find(id); row && action->isEnabled()) {
      if (row->Kind != TCommandKind::View) {
        EXPECT_EQ(window.RecentCommands().front(), id);
        ++started;
      }
    }
    window.CancelInteraction();
    window.CancelInteraction();
    window.ToolWindow().HideNow();
    EXPECT_TRUE(window.isVisible());  // Exit was answered Cancel
  }
  EXPECT_GT(started, 40);
  EXPECT_GT(services.Questions, 0);  // Exit asked about the unsaved drawing
}

TEST(MainWindowLife, StartsInOrderAndClosesTheEditorBeforeTheConfigurationIsWritten) {
  test::TTempDir user;
  test::TScriptedUserServices services;
  TAppContext context(services, user.Path().string(), VORLAN_PROGRAM_DIR);
  const std::string ini = user.File("vorlan.ini");
  {
    auto* window = new TMainWindow(context);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TMainWindow> guard(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(context.Steps(), (std::vector<std::string>{"window", "block library", "commands", "language",
                                                         "machining off", "toolbar layout", "shown"}));
    // The recent-commands toolbar moved by the user.
    window->addToolBar(Qt::RightToolBarArea, window->findChild<QToolBar*>("tbrMRU"));

    // Unsaved work: Cancel to the question keeps everything.
    window->Document().AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(5, 0)));
    services.Answer(TMessageResult::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(std::filesystem::exists(ini));
    // Discard, but the editor keeps a program the user did not want to lose: the window stays.
    int editorAsked = 0;
    window->CloseEditor = [&] {
      ++editorAsked;
      return false;
    };
    services.Answer(TMessageResult::No);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(editorAsked, 1);
    EXPECT_FALSE(std::filesystem::exists(ini));
    // Discard, and the editor lets go: it goes before the configuration is written.
    bool written = true;
    window->CloseEditor = [&] {
      written = std::filesystem::exists(ini);
      return true;
    };
    services.Answer(TMessageResult::No);
    EXPECT_TRUE(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(written);
    EXPECT_TRUE(std::filesystem::exists(ini));
  }
  const std::vector<std::string>& steps = context.Steps();
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(steps.end() - 3, steps.end()),
            (std::vector<std::string>{"close confirmed", "editor closed", "configuration saved"}));
  ASSERT_EQ(services.Messages.size(), 3u);
  EXPECT_EQ(services.Messages[0].Text, "Save the changes to " + context.Language().LangString(LangKey::Untitled) + "?");
  EXPECT_EQ(services.Messages[0].Buttons, TMessageButtons::SaveDiscardCancel);

  // The next run finds the toolbars where they were left.
  test::TScriptedUserServices again;
  TAppContext next(again, user.Path().string(), VORLAN_PROGRAM_DIR);
  EXPECT_FALSE(next.Config().ToolbarLayout.empty());
  TMainWindow window(next);
  EXPECT_EQ(window.toolBarArea(window.findChild<QToolBar*>("tbrMRU")), Qt::RightToolBarArea);
}

}  // namespace
}  // namespace vorlan
