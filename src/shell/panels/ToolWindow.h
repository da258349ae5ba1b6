#pragma once
// The floating tool window: commands that need parameters show them here, one sheet per kind of panel,
// instead of in dialogs of their own. A command asks for a panel with ShowPanel (its tabs, title and
// client size); the window hides again when the command is accepted, cancelled or closed, and every hide
// runs the same clean-up. While it shows, the main window's command toolbars are disabled, so that one
// panel command at a time is in progress. A panel is one sheet added with AddSheet.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QTabWidget;

namespace vorlan {

class TLanguage;

class TToolWindow : public QWidget {
  Q_OBJECT

 public:
  TToolWindow(const TLanguage& language, QWidget* parent = nullptr);

  // Adds a sheet; its object name is the tab's name ("tabSettings") and its caption comes from the
  // language file like any other. The sheet's tab is hidden until a panel shows it.
  void AddSheet(QWidget* sheet, const QString& caption);
  QWidget* Sheet(const std::string& tabName) const;
  QTabWidget* Tabs() const { return TabControl; }

  // Shows the window with exactly these tabs, the first one active, the caption of the title key
  // (section frmToolWin) and the client size. Ignored while a panel is showing.
  void ShowPanel(const std::vector<std::string>& tabs, const std::string& titleKey, int clientWidth, int clientHeight);
  bool PanelShowing() const { return Showing; }
  const std::string& PanelTitleKey() const { return TitleKey; }
  // Hides the window and runs the clean-up. Safe from inside a handler of the window's own widgets: the
  // hide happens once that handler has returned.
  void HidePanel();
  // Hides at once (what HidePanel leads to).
  void HideNow();

  // Called when a panel appears (the command toolbars go off) and, in the clean-up, when it goes: the
  // toolbars come back, a running interaction is cancelled, temporary objects are freed.
  std::function<void()> OnShown;
  std::function<void()> OnHidden;
  // Escape was pressed in the window (in a box of its panel too): the command the panel serves goes.
  std::function<void()> OnEscape;
  // Clean-up steps of the panels (a preview, a working object), run in the order added at every hide.
  void AddCleanUp(std::function<void()> step) { CleanUps.push_back(std::move(step)); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Escape closes the panel as its Cancel does, and OnEscape follows. Enter and Escape belong to the
  // panel while it has the keyboard, not to the main window's shortcuts.
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  const TLanguage& Language;
  QTabWidget* TabControl = nullptr;
  bool Showing = false;
  bool HidePending = false;
  std::string TitleKey;
  std::vector<std::function<void()>> CleanUps;
};

}  // namespace vorlan
