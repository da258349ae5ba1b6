// The main window's menu bar, the view's popup menu, the About box and the user guide, and the states of
// the commands that cannot run at every moment. The menu bar holds the very actions of the toolbars and
// of the command table, so that a command has one caption, icon, shortcut and hint wherever it shows.

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <map>
#include <string>

#include "editing/CommandTable.h"
#include "editing/UndoRedo.h"
#include "interaction/ViewTasks.h"
#include "platform/UserServices.h"
#include "shell/dialogs/HelpWindow.h"
#include "shell/machine/MachineDock.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/Icons.h"
#include "shell/main/MainWindow.h"

namespace vorlan {

namespace {

// The menus of the bar, in order: object name (the key of its caption) and built-in title.
struct TBarMenu {
  // The object name, which is also the key of the menu's caption.
  const char* Name;
  // The built-in title; the character after & is the menu's keyboard accelerator.
  const char* Title;
  // An empty string means no rows of the command table are placed in this menu.
  const char* Table;  // the menu the command table's rows name
};
// The order here is the order of the menu bar. File and Help name no table menu, so table rows
// never land in them.
constexpr TBarMenu BarMenus[] = {{"mnuBarFile", "&File", ""},
                                 {"mnuBarEdit", "&Edit", "Edit"},
                                 {"mnuBarView", "&View", "View"},
                                 {"mnuBarDraw", "&Draw", "Draw"},
                                 {"mnuBarModify", "&Modify", "Modify"},
                                 {"mnuBarConstruct", "&Construct", "Construct"},
                                 {"mnuBarMachining", "Mac&hining", "Machining"},
                                 {"mnuBarHelp", "He&lp", ""}};

}  // namespace

// findChild searches all descendants of the window by object name and returns null when none
// matches.
QAction* TMainWindow::NamedAction(const char* name) const {
  return findChild<QAction*>(QString::fromLatin1(name));
}

// Needs the toolbar actions, the popCnc menu and MachineDockWin to be built first; menus or
// actions missing at that point are left out.
void TMainWindow::BuildMenuBar() {
  std::map<std::string, QMenu*> menus;
  for (const TBarMenu& entry : BarMenus) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(entry.Title));
    menu->setObjectName(QString::fromLatin1(entry.Name));
    // Only menus that name a table menu enter the map used to place command rows.
    if (*entry.Table) menus[entry.Table] = menu;
  }
  QMenu* file = findChild<QMenu*>("mnuBarFile");
  QMenu* help = findChild<QMenu*>("mnuBarHelp");
  auto addNamed = [this](QMenu* menu, const char* name) {
    // A name with no matching action adds nothing.
    if (QAction* action = NamedAction(name)) menu->addAction(action);
  };

  // File: the file toolbar's commands, the recent files, and Exit.
  addNamed(file, "sbtNew");
  addNamed(file, "sbtOpen");
  if (auto* recent = findChild<QMenu*>("mruRecentFiles")) file->addMenu(recent);
  addNamed(file, "sbtSave");
  file->addSeparator();
  addNamed(file, "sbtVect");
  addNamed(file, "sbtSetting");
  file->addSeparator();
  auto* exitAction = new QAction(CommandIcon("cancel"), "Exit", this);
  exitAction->setObjectName("sbtExit");
  exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(exitAction, &QAction::triggered, this, [this] { close(); });
  file->addAction(exitAction);
  // Adding the action to the window as well binds Ctrl+Q to the window itself.
  addAction(exitAction);

  // Edit: undo first, then the delete commands of the table.
  addNamed(menus["Edit"], "sbtUndo");
  addNamed(menus["Edit"], "sbtRedo");
  menus["Edit"]->addSeparator();

  // The rows of the table, each in its menu; the entries of a drop-down button stay together, as a
  // sub-menu in the Draw menu (where there are many) and between separators elsewhere.
  std::map<std::pair<std::string, std::string>, QMenu*> subMenus;
  std::map<std::string, std::string> lastGroup;
  // Rows without an action, or whose menu is not in the map, are skipped. Looking up an unknown
  // name inserts a null entry, which the check below then skips.
  for (const TCommandRow& row : context.Commands().Rows()) {
    QAction* action = NamedAction(row.Name.c_str());
    if (!action) continue;
    const std::string menuName = MenuOf(row);
    QMenu* menu = menus[menuName];
    if (!menu) continue;
    // Machining rows are collected into sub-menus per group that are not yet attached. They are
    // added to the Machining menu further down.
    if (menuName == "Machining") {
      QMenu*& chains = subMenus[{menuName, row.Group}];
      if (!chains) {
        chains = new QMenu(QString::fromStdString(row.GroupText.empty() ? row.Group : row.GroupText), this);
        chains->setObjectName(QString::fromStdString(row.Group));
      }
      chains->addAction(action);
      continue;
    }
    // The first row of a group creates its sub-menu. The sub-menu takes the icon of the drop-down
    // button action named after the group, if there is one.
    if (menuName == "Draw" && !row.Group.empty()) {
      QMenu*& sub = subMenus[{menuName, row.Group}];
      if (!sub) {
        sub = menu->addMenu(QString::fromStdString(row.GroupText.empty() ? row.Group : row.GroupText));
        sub->setObjectName(QString::fromStdString(row.Group));
        if (auto* button = NamedAction(row.Group.c_str())) sub->setIcon(button->icon());
      }
      sub->addAction(action);
      continue;
    }
    std::string& previous = lastGroup[menuName];
    // Suppose Modify's rows have the groups A, A and B. A1 goes in with no separator because the
    // menu is empty, A2 shares A1's group, and a separator comes before B1. A menu that already
    // ends in a separator never gets a second one.
    if (!menu->actions().isEmpty() && !menu->actions().back()->isSeparator() && previous != row.Group)
      menu->addSeparator();
    previous = row.Group;
    menu->addAction(action);
  }

  // View: the statistics and the switches of the status bar, mirrored both ways.
  QMenu* view = menus["View"];
  addNamed(view, "mnuInfoEntities");
  view->addSeparator();
  struct TMirror {
    const char* Action;
    const char* Button;
    const char* Text;
  };
  for (const TMirror& mirror :
       {TMirror{"mnuViewGrid", "sbtGridOnOff", "Grid"}, TMirror{"mnuViewAxes", "sbtAxisOnOff", "Axes"},
        TMirror{"mnuViewOrtho", "sbtUseOrtho", "Ortho"}, TMirror{"mnuViewWinSelect", "sbtWinSel", "Window select"}}) {
    auto* button = findChild<QToolButton*>(QString::fromLatin1(mirror.Button));
    if (!button) continue;
    QAction* action = view->addAction(button->icon(), QString::fromLatin1(mirror.Text));
    action->setObjectName(QString::fromLatin1(mirror.Action));
    action->setCheckable(true);
    action->setChecked(button->isChecked());
    connect(action, &QAction::toggled, button, &QToolButton::setChecked);
    // The two links cannot loop, because setChecked emits toggled only when the state really
    // changes.
    connect(button, &QToolButton::toggled, action, &QAction::setChecked);
  }

  // Machining: the machining button's menu, the chains, and the post-processor's commands.
  QMenu* machining = menus["Machining"];
  // The same actions as the machining button's menu are added here, so both places share one
  // action each.
  if (auto* cnc = findChild<QMenu*>("popCnc")) machining->addActions(cnc->actions());
  machining->addSeparator();
  for (auto& [key, sub] : subMenus)
    if (key.first == "Machining") machining->addMenu(sub);
  machining->addSeparator();
  auto addMachining = [this, machining](const char* name, const char* text, std::function<void()> run) {
    QAction* action = machining->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
  };
  addMachining("mnuSelPostBar", "Choose post-processor", [this] { ChoosePostProcessor(); });
  addMachining("mnuPostAllBar", "Post", [this] { PostAll(); });
  addMachining("mnuPstEditBar", "Edit post-processor", [this] { EditPostProcessor(); });
  addNamed(machining, "sbtSimProgram");
  // The machine: the sender's dock, shown and hidden from the Machining and the View menu.
  QAction* machine = MachineDockWin->toggleViewAction();
  machine->setObjectName("mnuMachine");
  machine->setText("Machine");
  machine->setIcon(CommandIcon("simulate"));
  machining->addSeparator();
  machining->addAction(machine);
  view->addSeparator();
  view->addAction(machine);

  // Help: the user guide and the About box.
  auto* guide = new QAction(CommandIcon("help"), "User guide", this);
  guide->setObjectName("mnuHelp");
  guide->setShortcut(QKeySequence(Qt::Key_F1));
  connect(guide, &QAction::triggered, this, [this] { OpenUserGuide(); });
  help->addAction(guide);
  // Adding the action to the window as well binds F1 to the window itself.
  addAction(guide);
  auto* about = new QAction("About Vorlan", this);
  about->setObjectName("mnuAbout");
  connect(about, &QAction::triggered, this, [this] { ShowAbout(); });
  help->addAction(about);

  // Builds the view popup now, so its actions exist by name from this point on.
  ViewPopup();
  // The commands that need a state say so before their menu opens.
  for (QMenu* menu : menuBar()->findChildren<QMenu*>())
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
}

std::string TMainWindow::UserGuidePath() const {
  // The result is the program folder joined with help/index.html.
  return (std::filesystem::path(context.ProgramFolder()) / "help" / "index.html").string();
}

bool TMainWindow::OpenUserGuide() {
  const std::string path = UserGuidePath();
  // A missing guide gets a warning that shows the path looked for, and the call returns false.
  if (!std::filesystem::exists(path)) {
    context.Services().MessageBox(Lang(LangKey::UserGuideNotFound) + "\r\n" + path, Lang(LangKey::WarningCaption),
                                  TMessageIcon::Warning, TMessageButtons::Ok);
    return false;
  }
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
  // A custom OpenUrl, when set, takes the place of the desktop service.
  if (OpenUrl ? OpenUrl(url) : QDesktopServices::openUrl(url)) return true;
  // No browser opened it: the guide is shown here instead.
  auto* help = findChild<THelpWindow*>("frmHelp");
  // An existing help window is found by object name and reused; one is created only if none
  // exists.
  if (!help) help = new THelpWindow(this);
  help->ShowPage(url);
  return true;
}

void TMainWindow::ShowAbout() {
  // The box is built once and shown again later. The caption falls back to a built-in title when
  // the language has none.
  if (!AboutBox) {
    AboutBox = new QDialog(this);
    AboutBox->setObjectName("frmAbout");
    const std::string caption = context.Language().Lookup("frmAbout", "frmAbout.Caption");
    AboutBox->setWindowTitle(caption.empty() ? QStringLiteral("About Vorlan") : QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(AboutBox);
    auto* text = new QLabel(AboutBox);
    text->setObjectName("lblAboutText");
    text->setTextFormat(Qt::RichText);
    text->setText(QStringLiteral("<h2>Vorlan %1</h2>"
                                 "<p>Prepares work for small CNC machines from pictures and drawings:<br>"
                                 "tracing, 2D drawing, chains, machining operations, G-code and simulation.</p>"
                                 "<p>Built with Qt %2.</p>")
                      .arg(QStringLiteral(VORLAN_VERSION), QString::fromLatin1(qVersion())));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, AboutBox);
    connect(buttons, &QDialogButtonBox::rejected, AboutBox, &QDialog::close);
    layout->addWidget(buttons);
  }
  AboutBox->show();
  AboutBox->raise();
}

void TMainWindow::UpdateCommandStates() {
  // With no program object, running is false; Cancel, Done and Coordinate are enabled only while a
  // command is busy.
  const bool running = LocalPrg && LocalPrg->IsBusy();
  for (const char* name : {"sbtCancel", "sbtDone", "sbtCoordinate"})
    if (auto* button = findChild<QToolButton*>(QString::fromLatin1(name))) button->setEnabled(running);
  if (QAction* undo = NamedAction("sbtUndo")) undo->setEnabled(Dock && UndoManager().StepCount() > 0);
  if (QAction* redo = NamedAction("sbtRedo")) redo->setEnabled(Dock && UndoManager().RedoCount() > 0);
  const bool hasOperations = context.Operations().Count() != 0;
  // Posting everything and deleting all operations are enabled only when the manager holds at
  // least one operation.
  for (const char* name : {"mnuPostAllBar", "mnuCncNew"})
    if (QAction* action = NamedAction(name)) action->setEnabled(hasOperations);
  UpdateTitle();
}

QMenu* TMainWindow::ViewPopup() {
  // Built on the first call; every later call returns the same menu.
  if (PopupDestro) return PopupDestro;
  PopupDestro = new QMenu(this);
  PopupDestro->setObjectName("PopupDestro");
  auto add = [this](const char* name, const char* text, std::function<void()> run) {
    QAction* action = PopupDestro->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
  };
  add("mnuDone", "Done", [this] { AcceptInteraction(); });
  add("mnuCancel", "Cancel", [this] { CancelInteraction(); });
  add("mnuCoordinate", "Coordinate", [this] { OpenCoordDialog(); });
  PopupDestro->addSeparator();
  // The snap modes, one at a time, the same as the status bar's.
  QMenu* snap = PopupDestro->addMenu("Snap");
  snap->setObjectName("mnuSnap");
  const char* names[5] = {"EndPoint", "MidPoint", "Center", "Point", "Auto"};
  for (int i = 0; i < 5; ++i) {
    QAction* action = snap->addAction(QString::fromLatin1(names[i]));
    action->setObjectName(QStringLiteral("mnuPopSnap%1").arg(QString::fromLatin1(names[i])));
    action->setCheckable(true);
    // Checking entry i sets snap mode i+1, and unchecking sets mode 0. For example, Center is i=2
    // and gives mode 3. UpdateViewPopup then re-checks only the mode in effect.
    connect(action, &QAction::triggered, this, [this, i](bool checked) { SetSnapMode(checked ? i + 1 : 0); });
  }
  snap->addSeparator();
  QAction* grid = snap->addAction("Grid");
  grid->setObjectName("mnuSnap2Grid");
  grid->setCheckable(true);
  connect(grid, &QAction::triggered, this, [this](bool checked) { SetSnapToGrid(checked); });
  PopupDestro->addSeparator();
  add("mnuPan", "Pan", [this] { PanCommand(); });
  add("mnuAutozoom", "Autozoom", [this] { RunCommand(CommandId::ZoomAll); });
  add("mnuZoomWin", "Zoom Win", [this] { ZoomWindowCommand(); });
  add("mnuZoomIn", "Zoom +", [this] { RunCommand(CommandId::ZoomIn); });
  add("mnuZoomOut", "Zoom -", [this] { RunCommand(CommandId::ZoomBack); });
  PopupDestro->addSeparator();
  for (const auto& [name, button, text] :
       {std::tuple{"mnuWinSelect", "sbtWinSel", "Window select"}, std::tuple{"mnuOrtho", "sbtUseOrtho", "Ortho"}}) {
    QAction* action = PopupDestro->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    // Without the status bar button, the action stays checkable but is linked to nothing.
    if (auto* source = findChild<QToolButton*>(QString::fromLatin1(button))) {
      connect(action, &QAction::toggled, source, &QToolButton::setChecked);
      connect(source, &QToolButton::toggled, action, &QAction::setChecked);
    }
  }
  connect(PopupDestro, &QMenu::aboutToShow, this, [this] { UpdateViewPopup(); });
  return PopupDestro;
}

void TMainWindow::UpdateViewPopup() {
  QMenu* popup = ViewPopup();
  const bool running = LocalPrg->IsBusy();
  for (const char* name : {"mnuDone", "mnuCancel", "mnuCoordinate"})
    popup->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(running);
  // The view commands wait while a zoom window or a pan runs, or a command is busy with the mouse.
  const TCADStateClass* current = LocalPrg->CurrentOperation();
  // The view commands are blocked while the program is suspended, or while its current state is a
  // real-time pan or a zoom-area.
  const bool viewBusy = LocalPrg->IsSuspended() || current == &TCADPrgRealTimePan::StaticClass() ||
                        current == &TCADPrgZoomArea::StaticClass();
  for (const char* name : {"mnuPan", "mnuAutozoom", "mnuZoomWin", "mnuZoomIn", "mnuZoomOut"})
    popup->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(!viewBusy);
  for (int i = 0; i < 5; ++i) {
    const char* names[5] = {"EndPoint", "MidPoint", "Center", "Point", "Auto"};
    popup->findChild<QAction*>(QStringLiteral("mnuPopSnap%1").arg(QString::fromLatin1(names[i])))
        ->setChecked(i + 1 == SnapModeValue);
  }
  popup->findChild<QAction*>("mnuSnap2Grid")->setChecked(context.Config().SnapToGrid);
}

// popup returns at once, unlike the tree menu's exec. The states are refreshed first and again on
// aboutToShow.
void TMainWindow::ShowViewPopup(const QPoint& globalPosition) {
  ViewPopup();
  UpdateViewPopup();
  PopupDestro->popup(globalPosition);
}

}  // namespace vorlan
