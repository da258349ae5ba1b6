// The main window's creation and delete commands: the drop-down buttons that remember their last
// command, the plain command buttons, and the recent-commands toolbar with Enter to repeat.

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "editing/DeleteObjects.h"
#include "editing/DrawCommands.h"
#include "editing/InfoEdit.h"
#include "shell/AppContext.h"
#include "shell/Icons.h"
#include "shell/MainWindow.h"

namespace vorlan {

namespace {

// A row of the command table as the buttons need it.
struct TCommandEntry {
  int Id;
  const char* Name;     // the menu entry or button, also its key in the language file
  const char* Icon;     // the file in the icon set
  const char* HintKey;  // a message of section frmMain for the hint; none: the entry's own caption
  QKeySequence Key = {};
};

const TCommandEntry Commands[] = {
    {CommandId::Point, "mnuPointPosition", "point", "242"},
    {CommandId::LineEndPoints, "mnuLineEndPt", "line-two-points", nullptr, QKeySequence(Qt::Key_F4)},
    {CommandId::LinePolar, "mnuLinePolar", "line-polar", nullptr},
    {CommandId::Rectangle, "sbtRectangle", "rectangle", nullptr},
    {CommandId::CircleCentrePoint, "mnuCircleCtPt", "circle-centre-point", nullptr},
    {CommandId::CircleCentreDiameter, "mnuCircleCtDia", "circle-diameter", nullptr},
    {CommandId::Circle3Points, "mnuCircle3Pt", "circle-three-points", nullptr},
    {CommandId::ArcCentrePointAngles, "mnuArcCtPtSaEa", "arc-centre-angles", nullptr},
    {CommandId::ArcPolar, "mnuArcPolar", "arc-polar", nullptr},
    {CommandId::Arc3Points, "mnuArc3Pt", "arc-three-points", nullptr},
    {CommandId::EllipseClosed, "mnuEllipseClose", "ellipse", nullptr},
    {CommandId::EllipseOpen, "mnuEllipseOpen", "ellipse-open", nullptr},
    {CommandId::Polyline, "sbtPoly", "polyline", nullptr},
    {CommandId::Spline, "sbtSpline", "spline", nullptr},
    {CommandId::Delete, "mnuDelete", "delete", "220"},
    {CommandId::WindowDelete, "mnuWindowDelete", "delete-window", "221"},
};

// The row of the id; none for an id that is not in the table.
const TCommandEntry* FindEntry(int id) {
  const auto* found =
      std::find_if(std::begin(Commands), std::end(Commands), [id](const auto& e) { return e.Id == id; });
  return found == std::end(Commands) ? nullptr : found;
}

// The row of an id that the window's own buttons carry: always in the table.
const TCommandEntry& Entry(int id) {
  return *FindEntry(id);
}

constexpr int MaxRecentCommands = 10;

}  // namespace

QAction* TMainWindow::CommandAction(int id) {
  const TCommandEntry& entry = Entry(id);
  auto* action = new QAction(CommandIcon(entry.Icon), QString::fromUtf8(entry.Name), this);
  action->setObjectName(entry.Name);
  action->setData(id);
  if (!entry.Key.isEmpty()) {
    action->setShortcut(entry.Key);
    action->setShortcutContext(Qt::ApplicationShortcut);
    addAction(action);  // a shortcut needs a widget that is shown; the menu is not, most of the time
  }
  return action;
}

QString TMainWindow::CommandHint(const QAction& action) const {
  const TCommandEntry& entry = Entry(action.data().toInt());
  if (entry.HintKey) return QString::fromStdString(context.Language().LangMain(entry.HintKey));
  return action.text().remove(QLatin1Char('&'));
}

void TMainWindow::AddDropDown(QToolBar* toolbar, const char* name, const char* text, std::initializer_list<int> ids) {
  auto* button = new QAction(QString::fromUtf8(text), this);
  button->setObjectName(name);
  auto* menu = new QMenu(this);
  for (int id : ids) {
    QAction* entry = CommandAction(id);
    menu->addAction(entry);
    // Choosing an entry makes it the button's command: its caption, image and hint go to the button.
    connect(entry, &QAction::triggered, this, [this, button, entry] {
      button->setText(entry->text());
      button->setIcon(entry->icon());
      button->setToolTip(CommandHint(*entry));
      button->setData(entry->data());
      RunCommand(entry->data().toInt());
    });
  }
  QAction* first = menu->actions().front();
  button->setIcon(first->icon());
  button->setData(first->data());
  button->setMenu(menu);
  connect(button, &QAction::triggered, this, [this, button] { RunCommand(button->data().toInt()); });
  toolbar->addAction(button);
  if (auto* tool = qobject_cast<QToolButton*>(toolbar->widgetForAction(button)))
    tool->setPopupMode(QToolButton::MenuButtonPopup);
}

void TMainWindow::AddCommandButton(QToolBar* toolbar, int id) {
  QAction* action = CommandAction(id);
  connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
  toolbar->addAction(action);
}

void TMainWindow::BuildCreateCommands() {
  QToolBar* create = addToolBar("Create");
  create->setObjectName("tbrCreate");
  AddDropDown(create, "sbtPoint", "Point", {CommandId::Point});
  AddDropDown(create, "sbtLine", "Line", {CommandId::LineEndPoints, CommandId::LinePolar});
  AddCommandButton(create, CommandId::Rectangle);
  AddDropDown(create, "sbtArc", "Circle and arc",
              {CommandId::CircleCentrePoint, CommandId::CircleCentreDiameter, CommandId::Circle3Points,
               CommandId::ArcCentrePointAngles, CommandId::ArcPolar, CommandId::Arc3Points, CommandId::EllipseClosed,
               CommandId::EllipseOpen});
  AddCommandButton(create, CommandId::Polyline);
  AddCommandButton(create, CommandId::Spline);

  mruToolbar = new QToolBar("Recent commands", this);
  mruToolbar->setObjectName("tbrMRU");
  addToolBar(Qt::LeftToolBarArea, mruToolbar);
}

void TMainWindow::AddDeleteCommands(QToolBar* edit) {
  AddDropDown(edit, "sbtDelete", "Delete", {CommandId::Delete, CommandId::WindowDelete});
}

void TMainWindow::RunCommand(int id) {
  const TCommandEntry* row = FindEntry(id);
  if (!row) return;
  const TCommandEntry& entry = *row;
  QAction* source = findChild<QAction*>(entry.Name);
  MRUAdd(id, CommandIcon(entry.Icon), source ? CommandHint(*source) : QString::fromUtf8(entry.Name),
         [this, id] { RunCommand(id); });
  if (id == CommandId::Delete || id == CommandId::WindowDelete)
    StartDeleteCommand(*LocalPrg, InfoPanel(), id == CommandId::WindowDelete);
  else
    StartDrawCommand(id, *LocalPrg, InfoPanel());
}

void TMainWindow::MRUAdd(int id, const QIcon& image, const QString& hint, std::function<void()> command) {
  // A button may be removed while its own click runs (the command repeated from this toolbar): the
  // toolbar lets go of its widget later, and the action goes the same way.
  auto remove = [this](QAction* action) {
    mruToolbar->removeAction(action);
    action->deleteLater();
  };
  for (QAction* action : mruToolbar->actions())
    if (action->data().toInt() == id) remove(action);
  QList<QAction*> actions = mruToolbar->actions();
  if (actions.size() > MaxRecentCommands - 1) remove(actions.back());
  auto* button = new QAction(image, hint, mruToolbar);
  button->setToolTip(hint);
  button->setData(id);
  connect(button, &QAction::triggered, this, [command = std::move(command)] { command(); });
  actions = mruToolbar->actions();
  mruToolbar->insertAction(actions.isEmpty() ? nullptr : actions.front(), button);
}

std::vector<int> TMainWindow::RecentCommands() const {
  std::vector<int> ids;
  for (QAction* action : mruToolbar->actions()) ids.push_back(action->data().toInt());
  return ids;
}

void TMainWindow::RepeatLastCommand() {
  const QList<QAction*> actions = mruToolbar->actions();
  if (!actions.isEmpty()) actions.front()->trigger();
}

}  // namespace vorlan
