#pragma once
// "Ledrapad", the G-code editor: a small multi-document text editor in which the user reads, changes,
// prints and simulates part programs. Each file lives on its own tab (a TEditorView); a dock at the
// bottom drives the window's simulation player over the active tab's text. One editor window exists;
// the main window opens files into it (OpenFromMain).
//
// Files are read and written as bytes: an unedited text is saved exactly as it was read, a save goes
// through a temporary file renamed over the old one, and the "*" mark goes only after a write that
// worked. Dialogs and questions go through the user services, so tests can answer them.

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nc/EditorText.h"

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QPrinter;
class QTabWidget;

namespace vorlan {

class TAppContext;
class TBaseConvertDialog;
class TEditorSimDock;
class TEditorView;
class TFindDialog;
class TGoToLineDialog;
class TShortcutsDialog;
class TSimPlayer;

class TLedrapad : public QMainWindow {
  Q_OBJECT

 public:
  TLedrapad(TAppContext& context, TSimPlayer* player, QWidget* parent = nullptr);
  ~TLedrapad() override;

  // The main window's way in: shows the window and opens path in a new tab (a tab of the same file is
  // closed first). False when the file could not be read (the user was told).
  bool OpenFromMain(const std::string& path);

  // The commands of the menus.
  void NewTab();
  bool OpenFile(const std::string& path, bool readOnly = false);
  // A file longer than this is not opened (the user is told that the simulation plays it).
  std::uint64_t MaxFileBytes = EditorMaxBytes;
  void OpenDialog(bool readOnly);
  bool Save();
  bool SaveAs();
  bool CloseTab(int index);
  void ToggleReadOnly();
  void Find();
  void FindAgain();
  void ReplaceDialog();
  void GoToLine();
  void GoToLine(int line);
  void ChooseFont();
  void WordCount();
  void AddLineNumbers();
  void RemoveLineNumbers();
  void InsertDateTime();
  void NextTab();
  void Print();
  // Prints the active text to printer (set up by the caller): pages with the margins, the page number
  // and the file name as the printer-setup menu says.
  void PrintTo(QPrinter& printer);
  void ShowBaseConvert();
  void ShowShortcuts();
  void ShowAbout();
  // Closes the window after asking for every modified tab; false when the user cancelled.
  bool CloseAll();

  int TabCount() const;
  TEditorView* ActiveEditor() const;
  TEditorView* Editor(int index) const;
  QString Caption(int index) const;
  std::string FilePath(int index) const;
  QTabWidget* Tabs() const { return TabBar; }
  QString StatusPosition() const;
  QString StatusMessage() const;
  TEditorSimDock& SimDock() const { return *Dock; }
  QDockWidget* SimDockWidget() const { return DockWidget; }
  TFindDialog* FindBox() const { return FindDlg; }

  // Where the simulation draws: the drawing's current layer.
  std::function<int()> CurrentLayer;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct TTab {
    TEditorView* View = nullptr;
    std::string Path;      // empty for a new text
    std::string Untitled;  // "Untitled" + number for a new text
  };

  QAction* AddAction(QMenu* menu, const char* name, const char* text, const QKeySequence& key,
                     std::function<void()> run);
  void BuildMenus();
  TEditorView* AddTab(const std::string& untitled);
  int IndexOf(const std::string& path) const;
  TTab* TabOf(int index);
  const TTab* TabOf(int index) const;
  bool LoadInto(int index, const std::string& path, bool readOnly);
  bool WriteTab(int index, const std::string& path);
  bool SaveTab(int index);
  bool SaveTabAs(int index);
  // Asks "Save changes to ...?" for a modified tab: false when the user cancelled or the save failed.
  bool AskToSave(int index);
  void EmptyTab(int index);
  void UpdateCaption(int index);
  void UpdateStatus();
  void SetMessage(const QString& text);
  void ActiveChanged();
  void AttachSimulation();
  bool FindNext(bool fromDialog);
  void ShowError(const std::string& text);
  // Reads path into bytes; false, after telling the user, when it cannot be read or is too long.
  bool ReadWithinLimit(const std::string& path, std::string& bytes);
  std::string Msg(const char* key, const char* fallback) const;

  TAppContext& Context;
  TSimPlayer* Player;
  QTabWidget* TabBar = nullptr;
  std::vector<TTab> TabList;
  QLabel* PositionLabel = nullptr;
  QLabel* MessageLabel = nullptr;
  QDockWidget* DockWidget = nullptr;
  TEditorSimDock* Dock = nullptr;
  QMenu* EditPopup = nullptr;
  QAction* SimIsoAction = nullptr;
  QAction* PageInHeader = nullptr;
  QAction* NameInHeader = nullptr;
  QAction* NameInFooter = nullptr;
  TFindDialog* FindDlg = nullptr;
  TGoToLineDialog* GoToDlg = nullptr;
  TBaseConvertDialog* BaseDlg = nullptr;
  TShortcutsDialog* ShortcutsDlg = nullptr;
  std::string PendingFile;
  bool Closing = false;
};

}  // namespace vorlan
