// The main window's interactive commands, built from the command table: the drop-down buttons that
// remember their last command, the plain command buttons, and the recent-commands toolbar with Enter to
// repeat. Nothing here names a command: a row added to the table gets its button, its menu entry, its
// shortcut and its place among the recent commands.

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <map>

#include "editing/CommandTable.h"
#include "editing/InfoEdit.h"
#include "shell/main/AppContext.h"
#include "shell/main/CommandController.h"
#include "shell/main/Icons.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/ToolWindow.h"

namespace vorlan {

namespace {

constexpr int MaxRecentCommands = 10;

}  // namespace

TCommandController::TCommandController(TMainWindow& window, TAppContext& context) : Window(window), Context(context) {}

QAction* TCommandController::CommandAction(CommandId id) {
  const TCommandRow& row = *Context.Commands().Find(id);
  auto* action = new QAction(CommandIcon(row.Icon.c_str()), QString::fromStdString(row.Name), &Window);
  action->setObjectName(QString::fromStdString(row.Name));
  action->setData(CommandNumber(id));
  if (!row.Shortcut.empty()) {
    QList<QKeySequence> keys{
        QKeySequence::fromString(QString::fromStdString(row.Shortcut), QKeySequence::PortableText)};
    for (const std::string& more : row.MoreShortcuts)
      keys << QKeySequence::fromString(QString::fromStdString(more), QKeySequence::PortableText);
    action->setShortcuts(keys);
    Window.addAction(action);  // a shortcut needs a widget that is shown; the menu is not, most of the time
  }
  return action;
}

QString TCommandController::CommandHint(const QAction& action) const {
  const TCommandRow* row = Context.Commands().Find(CommandId{action.data().toInt()});
  if (row && !row->HintKey.empty()) return QString::fromStdString(Context.Language().LangMain(row->HintKey));
  return action.text().remove(QLatin1Char('&'));
}

QAction* TCommandController::AddDropDown(QToolBar* toolbar, const std::string& name, const std::string& text) {
  auto* button = new QAction(QString::fromStdString(text), &Window);
  button->setObjectName(QString::fromStdString(name));
  button->setMenu(new QMenu(&Window));
  QObject::connect(button, &QAction::triggered, &Window, [this, button] {
    if (button->data().isValid()) RunCommand(CommandId{button->data().toInt()});
  });
  toolbar->addAction(button);
  if (auto* tool = qobject_cast<QToolButton*>(toolbar->widgetForAction(button)))
    tool->setPopupMode(QToolButton::MenuButtonPopup);
  return button;
}

void TCommandController::AddDropDownEntry(QAction* button, CommandId id) {
  QAction* entry = CommandAction(id);
  button->menu()->addAction(entry);
  // The first entry is the button's command until another one is chosen.
  if (!button->data().isValid()) {
    button->setIcon(entry->icon());
    button->setData(entry->data());
  }
  // Choosing an entry makes it the button's command: its caption, image and hint go to the button.
  QObject::connect(entry, &QAction::triggered, &Window, [this, button, entry] {
    button->setText(entry->text());
    button->setIcon(entry->icon());
    button->setToolTip(CommandHint(*entry));
    button->setData(entry->data());
    RunCommand(CommandId{entry->data().toInt()});
  });
}

void TCommandController::AddCommandButton(QToolBar* toolbar, CommandId id) {
  QAction* action = CommandAction(id);
  QObject::connect(action, &QAction::triggered, &Window, [this, id] { RunCommand(id); });
  toolbar->addAction(action);
}

QToolBar* TCommandController::CommandToolbar(const std::string& name) {
  if (auto* existing = Window.findChild<QToolBar*>(QString::fromStdString(name), Qt::FindDirectChildrenOnly))
    return existing;
  QToolBar* toolbar = Window.addToolBar(QString::fromStdString(name));
  toolbar->setObjectName(QString::fromStdString(name));
  return toolbar;
}

void TCommandController::BuildTableCommands() {
  // Each row goes to its toolbar, as a button of its own or as an entry of its drop-down button; rows
  // keep the table's order within a toolbar.
  std::map<std::string, QAction*> dropDowns;
  for (const TCommandRow& row : Context.Commands().Rows()) {
    QToolBar* toolbar = CommandToolbar(row.Toolbar.empty() ? std::string("tbrCommands") : row.Toolbar);
    if (row.Group.empty()) {
      AddCommandButton(toolbar, row.Id);
      continue;
    }
    QAction*& button = dropDowns[row.Group];
    if (!button) button = AddDropDown(toolbar, row.Group, row.GroupText.empty() ? row.Group : row.GroupText);
    AddDropDownEntry(button, row.Id);
  }
}

void TCommandController::RunCommand(CommandId id) {
  const TCommandRow* row = Context.Commands().Find(id);
  if (!row) return;
  // One panel command at a time, whichever way the next one is started (toolbar, menu bar, shortcut,
  // recent commands): the panel on screen is cancelled first. A zoom or pan runs over it.
  if (row->Kind != TCommandKind::View && Window.ToolWin && Window.ToolWin->PanelShowing()) Window.ToolWin->HideNow();
  StartTableCommand(id);
}

void TCommandController::StartTableCommand(CommandId id) {
  const TCommandRow* row = Context.Commands().Find(id);
  if (!row) return;
  if (row->Kind != TCommandKind::View) {
    QAction* source = Window.findChild<QAction*>(QString::fromStdString(row->Name));
    MRUAdd(id, CommandIcon(row->Icon.c_str()), source ? CommandHint(*source) : QString::fromStdString(row->Name),
           [this, id] { RunCommand(id); });
  }
  TCommandContext commandContext{*Window.LocalPrg,      Window.InfoPanel(),     &Context.Chains(),
                                 &Context.Transforms(), &Context.PointsAlong(), &Context.TextCommands()};
  commandContext.CleanUp = &Context.CleanUp();
  commandContext.Offset = &Context.Offset();
  Context.Commands().Run(id, commandContext);
}

void TCommandController::ReserveRecentCommandsRoom() {
  // The toolbar holds the room of one button across from the start, so the view does not move when
  // the first command joins it (an empty toolbar takes no room at all).
  const auto reserve = [this](Qt::Orientation orientation) {
    QToolBar probe;
    probe.setOrientation(orientation);
    probe.setIconSize(RecentToolbar->iconSize());
    probe.addAction(CommandIcon("undo"), "");
    const QSize room = probe.sizeHint();
    if (orientation == Qt::Vertical) {
      RecentToolbar->setMinimumSize(room.width(), 0);
    } else {
      RecentToolbar->setMinimumSize(0, room.height());
    }
  };
  reserve(RecentToolbar->orientation());
  QObject::connect(RecentToolbar, &QToolBar::orientationChanged, &Window, reserve);
}

void TCommandController::MRUAdd(CommandId id, const QIcon& image, const QString& hint, std::function<void()> command) {
  // A button may be removed while its own click runs (the command repeated from this toolbar): the
  // toolbar lets go of its widget later, and the action goes the same way.
  auto remove = [this](QAction* action) {
    RecentToolbar->removeAction(action);
    action->deleteLater();
  };
  for (QAction* action : RecentToolbar->actions())
    if (action->data().toInt() == CommandNumber(id)) remove(action);
  QList<QAction*> actions = RecentToolbar->actions();
  if (actions.size() > MaxRecentCommands - 1) remove(actions.back());
  auto* button = new QAction(image, hint, RecentToolbar);
  button->setToolTip(hint);
  button->setData(CommandNumber(id));
  QObject::connect(button, &QAction::triggered, &Window, [command = std::move(command)] { command(); });
  actions = RecentToolbar->actions();
  RecentToolbar->insertAction(actions.isEmpty() ? nullptr : actions.front(), button);
}

std::vector<CommandId> TCommandController::RecentCommands() const {
  std::vector<CommandId> ids;
  for (QAction* action : RecentToolbar->actions()) ids.push_back(CommandId{action->data().toInt()});
  return ids;
}

void TCommandController::RepeatLastCommand() {
  // A panel on screen waits for its own OK or Cancel: Enter must not throw away what it holds.
  if (Window.ToolWin && Window.ToolWin->PanelShowing()) return;
  const QList<QAction*> actions = RecentToolbar->actions();
  if (!actions.isEmpty()) actions.front()->trigger();
}

}  // namespace vorlan
