#pragma once
// The main window's interactive commands, built from the command table: the toolbars and drop-down
// buttons of the table's rows, starting a row's command (one panel command at a time), and the
// recent-commands toolbar with Enter to repeat. The main window owns it.

#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "editing/CommandIds.h"

class QAction;
class QIcon;
class QToolBar;

namespace vorlan {

class TAppContext;
class TMainWindow;

class TCommandController {
 public:
  TCommandController(TMainWindow& window, TAppContext& context);

  TCommandController(const TCommandController&) = delete;
  TCommandController& operator=(const TCommandController&) = delete;

  // The recent-commands toolbar (made with the window's toolbars, so that it keeps its place) and the
  // buttons of the table's rows.
  void SetRecentToolbar(QToolBar* toolbar) { RecentToolbar = toolbar; }
  void BuildTableCommands();

  void RunCommand(CommandId id);
  // A command of the table, started without ending the panel on screen (the pages' own chain buttons).
  void StartTableCommand(CommandId id);
  void MRUAdd(CommandId id, const QIcon& image, const QString& hint, std::function<void()> command);
  // Keeps room for the recent-commands toolbar before its first button.
  void ReserveRecentCommandsRoom();
  std::vector<CommandId> RecentCommands() const;
  void RepeatLastCommand();

 private:
  QToolBar* CommandToolbar(const std::string& name);
  QAction* CommandAction(CommandId id);
  QString CommandHint(const QAction& action) const;
  QAction* AddDropDown(QToolBar* toolbar, const std::string& name, const std::string& text);
  void AddDropDownEntry(QAction* button, CommandId id);
  void AddCommandButton(QToolBar* toolbar, CommandId id);

  TMainWindow& Window;
  TAppContext& Context;
  QToolBar* RecentToolbar = nullptr;
};

}  // namespace vorlan
