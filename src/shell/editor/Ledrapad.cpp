/*
 * Runs a tabbed G-code editor window in which each tab pairs a TEditorView with its file path and
 * its untitled name, kept in TabList at the same index as the page in TabBar; every place that
 * adds or removes a tab changes both together. Menu actions built once in the constructor look up
 * the active editor only when triggered, so they follow tab switches. Files are read through
 * ReadWithinLimit into an existing tab (LoadInto) or a new one (OpenFile), and written back
 * through WriteTab, while AskToSave stands between the user and any loss of modified text. The
 * simulation dock is attached to the visible active editor by AttachSimulation and detached before
 * a tab's text is replaced or its view deleted.
 */
#include "shell/editor/Ledrapad.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QDockWidget>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>

#include <algorithm>
#include <filesystem>

#include "nc/EditorText.h"
#include "platform/AppConfig.h"
#include "platform/Language.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"
#include "shell/editor/EditorSimDock.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/LedrapadDialogs.h"
#include "shell/main/AppContext.h"
#include "shell/main/ApplyLanguage.h"

namespace vorlan {

namespace {

// Serves both as the window's object name and as the section in which Msg looks up translated
// texts.
constexpr const char* Section = "LedraFrmMain";
// New tabs are named this prefix plus a number; OpenFile loads into the current tab instead of
// adding one only when that tab's name starts with it.
constexpr const char* UntitledPrefix = "Untitled";
// Alternates a label and its patterns, every item separated by '|', and is handed to both the open
// and the save file dialogs.
constexpr const char* FileFilter =
    "All files (*.*)|*|Text files (*.txt)|*.txt|GCode files (*.nc;*.tap;*.ngc;*.cnc;*.iso;*.h;*.xxl;*.sbp)|"
    "*.nc;*.tap;*.ngc;*.cnc;*.iso;*.h;*.xxl;*.sbp|Source files (*.c;*.cpp;*.h;*.pas)|*.c;*.cpp;*.h;*.pas|"
    "Batch files (*.bat;*.sh)|*.bat;*.sh|Include files (*.inc)|*.inc";

// fromStdString reads the bytes as UTF-8, which is how the editor text is kept.
QString FromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

// The line with its tabs as blanks to the next multiple of eight, for printing.
QString Expanded(const std::string& line) {
  // Columns are counted in QChars of the output, so "G1\tX" gives "G1", six blanks to reach column
  // 8, then "X".
  QString out;
  for (const QChar c : QString::fromStdString(line)) {
    if (c == QLatin1Char('\t'))
      out += QString(8 - out.size() % 8, QLatin1Char(' '));
    else
      out += c;
  }
  return out;
}

}  // namespace

// Dialogs and the dock are made before BuildMenus because the menu lambdas call into them, and
// NewTab comes last so the first tab's currentChanged reaches ActiveChanged; as the window is not
// yet visible, that only leaves the dock detached.
TLedrapad::TLedrapad(TAppContext& context, TSimPlayer* player, QWidget* parent)
    : QMainWindow(parent), Context(context), Player(player) {
  setObjectName(Section);
  // The editor is part of Vorlan and has no version of its own.
  setWindowTitle("Ledrapad - G-code editor");
  // Closing only hides the window, and the same object is shown again later; showEvent relies on
  // this to clear Closing.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAcceptDrops(true);
  resize(800, 600);
  TabBar = new QTabWidget(this);
  TabBar->setObjectName("pgcEditors");
  TabBar->setDocumentMode(true);
  setCentralWidget(TabBar);
  PositionLabel = new QLabel(this);
  PositionLabel->setObjectName("stbPosition");
  PositionLabel->setMinimumWidth(160);
  MessageLabel = new QLabel(this);
  MessageLabel->setObjectName("stbMessage");
  statusBar()->addWidget(PositionLabel);
  statusBar()->addWidget(MessageLabel, 1);

  Dock = new TEditorSimDock(context, player, this);
  DockWidget = new QDockWidget(this);
  DockWidget->setObjectName("dckSimulate");
  DockWidget->setWindowTitle("Simulate GCode");
  DockWidget->setWidget(Dock);
  // The user can neither close nor float the dock; its visibility is set only through the Simulate
  // GCode action.
  DockWidget->setFeatures(QDockWidget::NoDockWidgetFeatures);
  addDockWidget(Qt::BottomDockWidgetArea, DockWidget);

  FindDlg = new TFindDialog(this);
  FindDlg->OnFindNext = [this] { FindNext(true); };
  // Find is run from the start of the selection, and the selection counts as a match only when the
  // hit starts and ends exactly at its two ends; otherwise nothing is replaced and the next match
  // is simply selected.
  FindDlg->OnReplace = [this] {
    TEditorView* view = ActiveEditor();
    if (!view || view->ReadOnly()) return;
    const std::string what = FindDlg->FindText().toStdString();
    TTextPos s, e;
    // The selection is replaced when it is a match; then the next one is looked for.
    if (view->HasSelection() &&
        view->Text().Find(what, std::min(view->Anchor(), view->Caret()), FindDlg->Options(), s, e) &&
        s == std::min(view->Anchor(), view->Caret()) && e == std::max(view->Anchor(), view->Caret()))
      view->InsertText(FindDlg->ReplaceText().toStdString());
    FindNext(true);
  };
  FindDlg->OnReplaceAll = [this] {
    TEditorView* view = ActiveEditor();
    if (!view || view->ReadOnly()) return;
    // ReplaceAll changes the text behind the view's back, so Edited must follow to keep caret,
    // scroll range and width in step; with no hits the view is left alone.
    const std::size_t count = view->Text().ReplaceAll(FindDlg->FindText().toStdString(),
                                                      FindDlg->ReplaceText().toStdString(), FindDlg->Options());
    if (count > 0) view->Edited(view->Caret());
    // The count is reported even when it is zero, telling the user that nothing matched.
    SetMessage(QString::number(count) + " " + FromUtf8(Msg("msgReplaced", "replaced")));
  };
  GoToDlg = new TGoToLineDialog(this);
  BaseDlg = new TBaseConvertDialog(this);
  ShortcutsDlg = new TShortcutsDialog(this);

  BuildMenus();
  ApplyLanguage(*this, context.Language(), context.Services());
  connect(TabBar, &QTabWidget::currentChanged, this, [this](int) { ActiveChanged(); });
  NewTab();
}

// Runs while the tab views still exist, because Qt deletes child widgets only after this body, so
// the dock never keeps an editor that is gone.
TLedrapad::~TLedrapad() {
  Dock->Detach();
}

// An empty lookup result falls back, so a translation cannot set a text to nothing.
std::string TLedrapad::Msg(const char* key, const char* fallback) const {
  const std::string text = Context.Language().Lookup(Section, key);
  return text.empty() ? fallback : text;
}

// An empty key sequence leaves the action without a shortcut; with a null menu the action belongs
// to no menu and must be added to a widget by the caller for its shortcut to fire.
QAction* TLedrapad::AddAction(QMenu* menu, const char* name, const char* text, const QKeySequence& key,
                              std::function<void()> run) {
  auto* action = new QAction(QString::fromLatin1(text), this);
  action->setObjectName(name);
  if (!key.isEmpty()) action->setShortcut(key);
  connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
  if (menu) menu->addAction(action);
  return action;
}

void TLedrapad::BuildMenus() {
  // Both the menu and its menu action get the name, so either can be found by object name.
  auto menu = [this](const char* name, const char* title) {
    QMenu* m = menuBar()->addMenu(QString::fromLatin1(title));
    m->setObjectName(name);
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
  };
  QMenu* file = menu("mnuLedraFile", "&File");
  AddAction(file, "LedrapadNew", "New", QKeySequence("Ctrl+N"), [this] { NewTab(); });
  AddAction(file, "LedrapadOpen", "Open...", QKeySequence("Ctrl+O"), [this] { OpenDialog(false); });
  AddAction(file, "LedrapadOpenReadOnly", "Open read-only...", QKeySequence("Ctrl+R"), [this] { OpenDialog(true); });
  AddAction(file, "LedrapadSave", "Save", QKeySequence("Ctrl+S"), [this] { Save(); });
  AddAction(file, "LedrapadSaveAs", "Save as...", QKeySequence(), [this] { SaveAs(); });
  AddAction(file, "LedrapadClose", "Close", QKeySequence("Ctrl+W"), [this] { CloseTab(TabBar->currentIndex()); });
  file->addSeparator();
  AddAction(file, "LedrapadPrint", "Print...", QKeySequence("Ctrl+P"), [this] { Print(); });
  QMenu* setup = file->addMenu("Printer setup");
  setup->setObjectName("LedrapadPrintSetup");
  setup->menuAction()->setObjectName("LedrapadPrintSetup");
  auto* pageGroup = new QActionGroup(this);
  // The two page-number actions form an exclusive group without handlers of their own; PrintTo
  // only reads which one is checked, header by default.
  PageInHeader = AddAction(setup, "LedrapadPageHeader", "Page number in header", QKeySequence(), [] {});
  QAction* pageFooter = AddAction(setup, "LedrapadPageFooter", "Page number in footer", QKeySequence(), [] {});
  for (QAction* a : {PageInHeader, pageFooter}) {
    a->setCheckable(true);
    pageGroup->addAction(a);
  }
  PageInHeader->setChecked(true);
  setup->addSeparator();
  // Exclusive choice of where the file name is printed, none by default.
  auto* nameGroup = new QActionGroup(this);
  NameInHeader = AddAction(setup, "LedrapadNameHeader", "File name in header", QKeySequence(), [] {});
  NameInFooter = AddAction(setup, "LedrapadNameFooter", "File name in footer", QKeySequence(), [] {});
  QAction* noName = AddAction(setup, "LedrapadNameNone", "No file name", QKeySequence(), [] {});
  for (QAction* a : {NameInHeader, NameInFooter, noName}) {
    a->setCheckable(true);
    nameGroup->addAction(a);
  }
  noName->setChecked(true);
  file->addSeparator();
  AddAction(file, "LedrapadReadOnly", "Read-only", QKeySequence(), [this] { ToggleReadOnly(); });
  file->addSeparator();
  AddAction(file, "LedrapadExit", "Exit", QKeySequence(), [this] { close(); });

  QMenu* edit = menu("mnuLedraEdit", "&Edit");
  // Turns a TEditorView member into a handler that picks the active editor at trigger time, and
  // does nothing when no tab exists.
  auto onEditor = [this](void (TEditorView::*method)()) {
    return [this, method] {
      if (TEditorView* view = ActiveEditor()) (view->*method)();
    };
  };
  QAction* undo = AddAction(edit, "LedrapadUndo", "Undo", QKeySequence("Ctrl+Z"), onEditor(&TEditorView::Undo));
  QAction* redo = AddAction(edit, "LedrapadRedo", "Redo", QKeySequence("Ctrl+Y"), onEditor(&TEditorView::Redo));
  edit->addSeparator();
  QAction* cut = AddAction(edit, "LedrapadCut", "Cut", QKeySequence("Ctrl+X"), onEditor(&TEditorView::Cut));
  QAction* copy = AddAction(edit, "LedrapadCopy", "Copy", QKeySequence("Ctrl+C"), onEditor(&TEditorView::Copy));
  QAction* paste = AddAction(edit, "LedrapadPaste", "Paste", QKeySequence("Ctrl+V"), onEditor(&TEditorView::Paste));
  // Runs the same Paste as the plain action.
  AddAction(edit, "LedrapadPasteFormat", "Paste with format", QKeySequence(), onEditor(&TEditorView::Paste));
  QAction* del = AddAction(edit, "LedrapadDelete", "Delete", QKeySequence(), onEditor(&TEditorView::DeleteSelection));
  QAction* all =
      AddAction(edit, "LedrapadSelectAll", "Select all", QKeySequence("Ctrl+A"), onEditor(&TEditorView::SelectAll));
  edit->addSeparator();
  // setShortcuts replaces the single shortcut, so both F4 and Ctrl+Tab move to the next tab.
  QAction* next = AddAction(edit, "LedrapadNextTab", "Next tab", QKeySequence("F4"), [this] { NextTab(); });
  next->setShortcuts({QKeySequence("F4"), QKeySequence("Ctrl+Tab")});
  AddAction(edit, "LedrapadSearch", "Search...", QKeySequence("Ctrl+F"), [this] { Find(); });
  AddAction(edit, "LedrapadSearchAgain", "Search again", QKeySequence("F3"), [this] { FindAgain(); });
  AddAction(edit, "LedrapadReplace", "Replace...", QKeySequence("Ctrl+Alt+R"), [this] { ReplaceDialog(); });
  AddAction(edit, "LedrapadGoTo", "Go to line...", QKeySequence("Ctrl+G"), [this] { GoToLine(); });

  QMenu* text = menu("mnuLedraText", "&Text");
  AddAction(text, "LedrapadFont", "Font...", QKeySequence(), [this] { ChooseFont(); });
  AddAction(text, "LedrapadWordCount", "Word count", QKeySequence(), [this] { WordCount(); });
  AddAction(text, "LedrapadLineNumbers", "Add line numbers", QKeySequence(), [this] { AddLineNumbers(); });
  AddAction(text, "LedrapadNoLineNumbers", "Remove line numbers", QKeySequence(), [this] { RemoveLineNumbers(); });

  QMenu* tools = menu("mnuLedraTools", "T&ools");
  // The check state drives the dock: toggling shows or hides it and attaches or detaches the
  // simulation to match.
  SimIsoAction = AddAction(tools, "mnuSimIso", "Simulate GCode", QKeySequence(), [] {});
  SimIsoAction->setCheckable(true);
  SimIsoAction->setChecked(true);
  connect(SimIsoAction, &QAction::toggled, this, [this](bool on) {
    DockWidget->setVisible(on);
    AttachSimulation();
  });
  AddAction(tools, "LedrapadBaseConvert", "Feed and Speed Calculator", QKeySequence(), [this] { ShowBaseConvert(); });
  AddAction(tools, "LedrapadDateTime", "Insert date and time", QKeySequence(), [this] { InsertDateTime(); });
  // Kept out of every menu and added to the window itself so F5 still steps the simulation while
  // the window has focus.
  QAction* step = AddAction(nullptr, "LedrapadStep", "Step", QKeySequence("F5"), [this] { Dock->StepClick(); });
  addAction(step);

  QMenu* help = menu("mnuLedraHelp", "&Help");
  AddAction(help, "LedrapadShortcuts", "Keyboard shortcuts", QKeySequence(), [this] { ShowShortcuts(); });
  AddAction(help, "LedrapadAbout", "About Ledrapad", QKeySequence(), [this] { ShowAbout(); });

  // The editor's popup menu shares the Edit menu's actions.
  EditPopup = new QMenu(this);
  // Holds the very QAction objects of the Edit menu, so enabling, shortcuts and handlers are
  // shared; AddTab hands it to every view.
  EditPopup->setObjectName("popEditor");
  EditPopup->addActions({undo, redo});
  EditPopup->addSeparator();
  EditPopup->addActions({cut, copy, paste, del});
  EditPopup->addSeparator();
  EditPopup->addAction(all);

  // The tab's popup closes it.
  TabBar->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TabBar->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // tabAt returns -1 off the tabs, and exec returns the chosen action or null when the menu is
    // dismissed.
    const int index = TabBar->tabBar()->tabAt(p);
    if (index < 0) return;
    QMenu popup(this);
    QAction* close = popup.addAction(FromUtf8(Msg("LedrapadClose.Caption", "Close")));
    if (popup.exec(TabBar->tabBar()->mapToGlobal(p)) == close) CloseTab(index);
  });
}

int TLedrapad::TabCount() const {
  return static_cast<int>(TabList.size());
}

// Gives null for any index out of range, including the -1 that currentIndex returns when the tab
// widget is empty, so callers only need to test for null.
TLedrapad::TTab* TLedrapad::TabOf(int index) {
  return index >= 0 && index < TabCount() ? &TabList[static_cast<std::size_t>(index)] : nullptr;
}

const TLedrapad::TTab* TLedrapad::TabOf(int index) const {
  return index >= 0 && index < TabCount() ? &TabList[static_cast<std::size_t>(index)] : nullptr;
}

TEditorView* TLedrapad::ActiveEditor() const {
  const TTab* tab = TabOf(TabBar->currentIndex());
  return tab ? tab->View : nullptr;
}

TEditorView* TLedrapad::Editor(int index) const {
  const TTab* tab = TabOf(index);
  return tab ? tab->View : nullptr;
}

std::string TLedrapad::FilePath(int index) const {
  const TTab* tab = TabOf(index);
  return tab ? tab->Path : std::string();
}

// The text comes from the tab bar, so it carries the "*" that UpdateCaption adds to modified tabs.
QString TLedrapad::Caption(int index) const {
  return index >= 0 && index < TabCount() ? TabBar->tabText(index) : QString();
}

QString TLedrapad::StatusPosition() const {
  return PositionLabel->text();
}

QString TLedrapad::StatusMessage() const {
  return MessageLabel->text();
}

// Tabs without a path are skipped, so an empty path never matches; paths are compared as exact
// strings.
int TLedrapad::IndexOf(const std::string& path) const {
  for (int i = 0; i < TabCount(); ++i)
    if (!TabList[static_cast<std::size_t>(i)].Path.empty() && TabList[static_cast<std::size_t>(i)].Path == path)
      return i;
  return -1;
}

// The new view copies the font of the tab in front before it becomes the current one.
TEditorView* TLedrapad::AddTab(const std::string& untitled) {
  auto* view = new TEditorView(TabBar);
  // A later tab takes the font of the one in front.
  if (TEditorView* current = ActiveEditor()) view->SetEditorFont(current->EditorFont());
  view->SetPopupMenu(EditPopup);
  // The entry is pushed before addTab, because addTab can emit currentChanged, and ActiveChanged
  // then reads TabList at the new index.
  TabList.push_back({view, std::string(), untitled});
  connect(view, &TEditorView::TextChanged, this, [this, view] {
    // The index is searched for each time because closing a tab moves the later ones down.
    for (int i = 0; i < TabCount(); ++i)
      if (TabList[static_cast<std::size_t>(i)].View == view) UpdateCaption(i);
    SetMessage("Modified");
  });
  connect(view, &TEditorView::CaretMoved, this, [this, view] {
    if (view == ActiveEditor()) UpdateStatus();
  });
  // addTab gets the untitled name first; UpdateCaption then sets the final caption.
  const int index = TabBar->addTab(view, FromUtf8(untitled));
  UpdateCaption(index);
  TabBar->setCurrentIndex(index);
  return view;
}

// A caption is the path, or the untitled name without one, plus "*" when modified, as in
// "Untitled2*".
void TLedrapad::UpdateCaption(int index) {
  const TTab* tab = TabOf(index);
  if (!tab) return;
  QString caption = FromUtf8(tab->Path.empty() ? tab->Untitled : tab->Path);
  if (tab->View->Text().Modified()) caption += "*";
  TabBar->setTabText(index, caption);
}

// Without an active editor the position is blanked; otherwise line is shown counted from 1 and
// column counted from 0.
void TLedrapad::UpdateStatus() {
  TEditorView* view = ActiveEditor();
  if (!view) {
    PositionLabel->clear();
    return;
  }
  const TTextPos caret = view->Caret();
  const std::string& line = view->Text().Line(caret.Line);
  // The column in characters, counted from 0.
  int column = 0;
  // Counts bytes before the caret that are not UTF-8 continuation bytes: for "É1" (C3 89 31) and
  // Col 2, C3 counts and 89 does not, giving column 1; a tab counts as one.
  for (int i = 0; i < caret.Col && i < static_cast<int>(line.size()); ++i)
    if ((static_cast<unsigned char>(line[static_cast<std::size_t>(i)]) & 0xC0) != 0x80) ++column;
  PositionLabel->setText(QString("  ln %1 col %2").arg(caret.Line + 1).arg(column));
}

void TLedrapad::SetMessage(const QString& text) {
  MessageLabel->setText(text);
}

void TLedrapad::ShowError(const std::string& text) {
  Context.Services().MessageBox(text, "Ledrapad", TMessageIcon::Error, TMessageButtons::Ok);
}

// Runs on every tab switch and after a tab is closed.
void TLedrapad::ActiveChanged() {
  UpdateStatus();
  SetMessage({});
  if (TEditorView* view = ActiveEditor()) view->setFocus();
  AttachSimulation();
}

// The Closing guard keeps a closing window from attaching again; the layer comes from CurrentLayer
// when that callback is set and is 0 otherwise.
void TLedrapad::AttachSimulation() {
  if (Closing) return;
  if (isVisible() && SimIsoAction && SimIsoAction->isChecked() && ActiveEditor())
    Dock->Attach(ActiveEditor(), CurrentLayer ? CurrentLayer() : 0);
  else
    Dock->Detach();
}

// The window is reused after being closed, so showing it again clears Closing and lets the
// simulation attach.
void TLedrapad::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  Closing = false;
  AttachSimulation();
}

// Names the tab after the number of tabs it brings, so the second tab is Untitled2.
void TLedrapad::NewTab() {
  AddTab(UntitledPrefix + std::to_string(TabCount() + 1));
}

// The size limit is checked only when file_size succeeds; otherwise reading is tried and any
// EStreamError is shown, and false always means an error was reported.
bool TLedrapad::ReadWithinLimit(const std::string& path, std::string& bytes) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > MaxFileBytes) {
    ShowError(EditorTooLargeText(size, MaxFileBytes));
    return false;
  }
  try {
    bytes = ReadWholeFile(path);
  } catch (const EStreamError& e) {
    ShowError(e.what());
    return false;
  }
  return true;
}

// Reads first, so a file that cannot be read leaves the tab as it was; the dock is let go before
// the text it shows is replaced.
bool TLedrapad::LoadInto(int index, const std::string& path, bool readOnly) {
  TTab* tab = TabOf(index);
  if (!tab) return false;
  std::string bytes;
  if (!ReadWithinLimit(path, bytes)) return false;
  if (Dock->Editor() == tab->View) Dock->Detach();
  tab->View->Text().Load(bytes);
  tab->View->SetReadOnly(readOnly);
  // Comes after SetReadOnly and Load so the caret and view are reset on the new text.
  tab->View->TextReplaced();
  tab->Path = path;
  UpdateCaption(index);
  // Only the current tab's status and simulation need refreshing; a tab in the background picks
  // them up when activated.
  if (index == TabBar->currentIndex()) {
    UpdateStatus();
    AttachSimulation();
  }
  SetMessage(readOnly ? "Read-only is ON" : QString());
  return true;
}

bool TLedrapad::OpenFile(const std::string& path, bool readOnly) {
  // A file open in a tab already is read again into that tab.
  const int same = IndexOf(path);
  if (same >= 0) {
    // The user may keep the changes in that tab by cancelling, which leaves it untouched.
    if (!AskToSave(same)) return false;
    if (!LoadInto(same, path, readOnly)) return false;
    TabBar->setCurrentIndex(same);
    return true;
  }
  const int current = TabBar->currentIndex();
  const TTab* active = TabOf(current);
  // A fresh tab, unnamed, unmodified and still carrying the prefix (as EmptyTab leaves it), is
  // reused rather than kept empty beside the file.
  if (active && active->Path.empty() && !active->View->Text().Modified() &&
      active->Untitled.rfind(UntitledPrefix, 0) == 0)
    return LoadInto(current, path, readOnly);
  // Read first, so a file that cannot be read leaves the tabs as they were.
  std::string bytes;
  if (!ReadWithinLimit(path, bytes)) return false;
  // AddTab makes the new tab current, so the status and simulation calls below act on it after its
  // text is loaded.
  TEditorView* view = AddTab(UntitledPrefix + std::to_string(TabCount() + 1));
  const int index = TabBar->indexOf(view);
  view->Text().Load(bytes);
  view->SetReadOnly(readOnly);
  view->TextReplaced();
  TabList[static_cast<std::size_t>(index)].Path = path;
  UpdateCaption(index);
  UpdateStatus();
  AttachSimulation();
  SetMessage(readOnly ? "Read-only is ON" : QString());
  return true;
}

bool TLedrapad::OpenFromMain(const std::string& path) {
  // The window is shown before the open so AttachSimulation finds it visible.
  PendingFile = path;
  show();
  raise();
  activateWindow();
  const bool opened = OpenFile(PendingFile);
  PendingFile.clear();
  return opened;
}

// An empty path is how the dialog reports a cancel.
void TLedrapad::OpenDialog(bool readOnly) {
  const std::string path =
      Context.Services().OpenFileDialog(Msg("dlgOpen", "Open"), FileFilter, Context.Config().FilePathCnc);
  if (!path.empty()) OpenFile(path, readOnly);
}

// On success the modified mark is cleared and the path taken over, so Save as renames the tab.
bool TLedrapad::WriteTab(int index, const std::string& path) {
  TTab* tab = TabOf(index);
  if (!tab) return false;
  try {
    WriteFileAtomically(path, tab->View->Text().Save());
  } catch (const EStreamError& e) {
    // The text and its mark stay as they are; the old file too.
    ShowError(e.what());
    return false;
  }
  tab->View->Text().SetModified(false);
  tab->Path = path;
  UpdateCaption(index);
  SetMessage(FromUtf8("Wrote " + path));
  return true;
}

// A tab without a path goes through Save as; an unmodified tab with a path counts as saved without
// writing.
bool TLedrapad::SaveTab(int index) {
  TTab* tab = TabOf(index);
  if (!tab) return false;
  if (tab->Path.empty()) return SaveTabAs(index);
  if (!tab->View->Text().Modified()) return true;
  return WriteTab(index, tab->Path);
}

bool TLedrapad::SaveTabAs(int index) {
  TTab* tab = TabOf(index);
  if (!tab) return false;
  const std::string initial = tab->Path.empty() ? Context.Config().FilePathCnc : tab->Path;
  const std::string path = Context.Services().SaveFileDialog(Msg("dlgSaveAs", "Save as"), FileFilter, initial);
  if (path.empty()) return false;  // the tab keeps its name and its mark
  return WriteTab(index, path);
}

bool TLedrapad::Save() {
  return SaveTab(TabBar->currentIndex());
}

bool TLedrapad::SaveAs() {
  return SaveTabAs(TabBar->currentIndex());
}

// True means the caller may go on. The tab is brought to the front so the question refers to the
// text the user sees; a failed or cancelled save, like Cancel, returns false.
bool TLedrapad::AskToSave(int index) {
  const TTab* tab = TabOf(index);
  if (!tab || !tab->View->Text().Modified()) return true;
  const std::string name = tab->Path.empty() ? tab->Untitled : tab->Path;
  TabBar->setCurrentIndex(index);
  switch (Context.Services().MessageBox("Save changes to " + name + "?", "Ledrapad", TMessageIcon::Question,
                                        TMessageButtons::YesNoCancel)) {
    case TMessageResult::Yes:
      return SaveTab(index);
    case TMessageResult::No:
      return true;
    default:
      return false;
  }
}

// Resets the last tab instead of removing it: empty, editable, named Untitled1, which lets
// OpenFile reuse it.
void TLedrapad::EmptyTab(int index) {
  TTab* tab = TabOf(index);
  if (!tab) return;
  if (Dock->Editor() == tab->View) Dock->Detach();
  tab->View->Text().Clear();
  tab->View->SetReadOnly(false);
  tab->View->TextReplaced();
  tab->Path.clear();
  tab->Untitled = UntitledPrefix + std::to_string(1);
  UpdateCaption(index);
  SetMessage({});
  AttachSimulation();
}

bool TLedrapad::CloseTab(int index) {
  TTab* tab = TabOf(index);
  // A No answer closes the tab and discards its changes.
  if (!tab || !AskToSave(index)) return false;
  if (TabCount() == 1) {
    EmptyTab(index);
    return true;
  }
  TEditorView* view = tab->View;
  // The order matters: the dock is detached before the view is deleted, and TabList is shortened
  // before removeTab because removeTab can emit currentChanged, whose handler reads TabList by
  // index.
  if (Dock->Editor() == view) Dock->Detach();
  TabList.erase(TabList.begin() + index);
  TabBar->removeTab(index);
  // removeTab does not delete the page widget, so the view is deleted here.
  delete view;
  // Called again because removing a tab after the current one emits no currentChanged.
  ActiveChanged();
  return true;
}

// Asks for every tab in turn and stops at the first cancel; tabs saved before that stay saved. The
// tabs themselves are kept, and the extents box is told to go with empty extents.
bool TLedrapad::CloseAll() {
  for (int i = 0; i < TabCount(); ++i)
    if (!AskToSave(i)) return false;
  Closing = true;
  Dock->Detach();
  if (Dock->OnExtentsBox) Dock->OnExtentsBox(false, TSimExtents{});
  return true;
}

void TLedrapad::closeEvent(QCloseEvent* event) {
  if (CloseAll())
    event->accept();
  else
    event->ignore();
}

void TLedrapad::ToggleReadOnly() {
  TEditorView* view = ActiveEditor();
  if (!view) return;
  view->SetReadOnly(!view->ReadOnly());
  SetMessage(view->ReadOnly() ? "Read-only is ON" : "Read-only is OFF");
}

// Only a selection within one line is taken as the search text.
void TLedrapad::Find() {
  FindDlg->SetReplaceMode(false);
  if (TEditorView* view = ActiveEditor(); view && view->HasSelection() && view->Caret().Line == view->Anchor().Line)
    FindDlg->FindBox()->setText(FromUtf8(view->SelectedText()));
  FindDlg->show();
  FindDlg->raise();
  FindDlg->FindBox()->setFocus();
}

void TLedrapad::ReplaceDialog() {
  // Find also shows the dialog; the mode switch to replace follows.
  Find();
  FindDlg->SetReplaceMode(true);
}

// With nothing to search for, the dialog opens instead.
void TLedrapad::FindAgain() {
  if (FindDlg->FindText().isEmpty())
    Find();
  else
    FindNext(false);
}

bool TLedrapad::FindNext(bool) {
  TEditorView* view = ActiveEditor();
  const std::string what = FindDlg->FindText().toStdString();
  if (!view || what.empty()) return false;
  const TFindOptions options = FindDlg->Options();
  // Searching forward starts from the end of the selection and backward from its start, so the
  // match already selected is not found again.
  const TTextPos from =
      options.Backward ? std::min(view->Anchor(), view->Caret()) : std::max(view->Anchor(), view->Caret());
  TTextPos s, e;
  if (!view->Text().Find(what, from, options, s, e)) {
    Context.Services().MessageBox(Msg("msgNotFound", "Cannot find") + " \"" + what + "\"", "Ledrapad",
                                  TMessageIcon::Information, TMessageButtons::Ok);
    return false;
  }
  // A backward match puts the caret at its start, so the next backward search begins before it.
  if (options.Backward)
    view->Select(e, s);
  else
    view->Select(s, e);
  return true;
}

void TLedrapad::GoToLine() {
  GoToDlg->LineBox()->clear();
  // The dialog's line box is cleared each time, and a line of 0 or below does nothing.
  if (GoToDlg->exec() == QDialog::Accepted && GoToDlg->Line() > 0) GoToLine(GoToDlg->Line());
}

void TLedrapad::GoToLine(int line) {
  TEditorView* view = ActiveEditor();
  if (!view) return;
  // Lines are counted from 1 and clamped: 0 goes to the first line, a number beyond the end to the
  // last.
  view->SetCaret({std::clamp(line, 1, view->Text().LineCount()) - 1, 0});
  view->setFocus();
}

void TLedrapad::ChooseFont() {
  TEditorView* view = ActiveEditor();
  if (!view) return;
  bool ok = false;
  // Only the active editor changes font; tabs opened later copy it from there.
  const QFont font = QFontDialog::getFont(&ok, view->EditorFont(), this);
  if (ok) view->SetEditorFont(font);
}

void TLedrapad::WordCount() {
  TEditorView* view = ActiveEditor();
  if (!view) return;
  std::string text;
  if (view->HasSelection()) {
    text = "Words in selected text: " + std::to_string(TEditorText::CountWords(view->SelectedText()));
  } else {
    const TWordCount count = view->Text().Count();
    text = "Lines: " + std::to_string(count.Lines) + ", words: " + std::to_string(count.Words) + ".";
  }
  Context.Services().MessageBox(text, Msg("msgWordCount", "Word count"), TMessageIcon::Information,
                                TMessageButtons::Ok);
}

// The view is told of the change only when the text actually changed, and the caret then goes to
// the start.
void TLedrapad::AddLineNumbers() {
  TEditorView* view = ActiveEditor();
  if (!view || view->ReadOnly()) return;
  if (view->Text().AddLineNumbers()) view->Edited({0, 0});
}

void TLedrapad::RemoveLineNumbers() {
  TEditorView* view = ActiveEditor();
  if (!view || view->ReadOnly()) return;
  if (view->Text().RemoveLineNumbers()) view->Edited({0, 0});
}

void TLedrapad::InsertDateTime() {
  // Typed in at the caret: the user's clipboard is left as it was.
  if (TEditorView* view = ActiveEditor())
    view->InsertText(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString());
}

void TLedrapad::NextTab() {
  // Wraps from the last tab back to the first.
  if (TabCount() > 1) TabBar->setCurrentIndex((TabBar->currentIndex() + 1) % TabCount());
}

void TLedrapad::Print() {
  if (!ActiveEditor()) return;
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) PrintTo(printer);
}

// With the full page in device pixels, margins are 0.25 inch left and right, 0.75 inch at the top
// and 0.5 inch at the bottom: at 1200 dpi on paper 13200 pixels high, with 100-pixel lines, (12300
// - 900) / 100 gives 114 lines a page.
void TLedrapad::PrintTo(QPrinter& printer) {
  TEditorView* view = ActiveEditor();
  if (!view) return;
  const TTab* tab = TabOf(TabBar->currentIndex());
  printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&printer)) {
    ShowError(Msg("msgNoPrinter", "The printer cannot be used."));
    return;
  }
  const double dpi = printer.resolution();
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  const double left = 0.25 * dpi, right = paper.width() - 0.25 * dpi;
  const double top = 0.75 * dpi, bottom = paper.height() - 0.5 * dpi;
  painter.setFont(view->EditorFont());
  const double lineHeight = painter.fontMetrics().height();
  const double ascent = painter.fontMetrics().ascent();
  const int perPage = std::max(1, static_cast<int>((bottom - top) / lineHeight));
  const TEditorText& text = view->Text();
  // At least one line, so an empty text still prints a page with its header and footer.
  const int lines = std::max<int>(1, static_cast<int>(text.TextLineCount()));
  // The file name printed is the path, the untitled name without one, and empty without a tab.
  const QString fileName = FromUtf8(tab && !tab->Path.empty() ? tab->Path : tab ? tab->Untitled : std::string());
  const bool pageTop = PageInHeader->isChecked();
  for (int page = 0, first = 0; first < lines; ++page, first += perPage) {
    if (page > 0) printer.newPage();
    QString header, footer;
    const QString number = QString("Page: %1").arg(page + 1);
    (pageTop ? header : footer) = number;
    if (NameInHeader->isChecked()) header = header.isEmpty() ? fileName : fileName + "    " + header;
    if (NameInFooter->isChecked()) footer = footer.isEmpty() ? fileName : fileName + "    " + footer;
    painter.setPen(Qt::black);
    // The header sits one and a half lines above the text area and the footer half a line below
    // it, both within the margins.
    if (!header.isEmpty()) painter.drawText(QPointF(left, top - lineHeight * 1.5 + ascent), header);
    if (!footer.isEmpty()) painter.drawText(QPointF(left, bottom + lineHeight * 0.5 + ascent), footer);
    painter.save();
    // The clip cuts long lines at the right margin instead of letting them run off the paper.
    painter.setClipRect(QRectF(left, top, right - left, bottom - top));
    for (int l = first; l < std::min(lines, first + perPage) && l < text.LineCount(); ++l)
      painter.drawText(QPointF(left, top + (l - first) * lineHeight + ascent), Expanded(text.Line(l)));
    painter.restore();
  }
  painter.end();
}

void TLedrapad::ShowBaseConvert() {
  // Shown without blocking, and raised if already open.
  BaseDlg->show();
  BaseDlg->raise();
}

void TLedrapad::ShowShortcuts() {
  ShortcutsDlg->show();
  ShortcutsDlg->raise();
}

void TLedrapad::ShowAbout() {
  QMessageBox::about(this, "Ledrapad",
                     QStringLiteral("Ledrapad, the G-code editor of Vorlan " VORLAN_VERSION
                                    "\n\nRead, change, print and simulate part programs."));
}

void TLedrapad::dragEnterEvent(QDragEnterEvent* event) {
  // Accepts any drag that carries URLs; dropEvent decides which of them can be opened.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TLedrapad::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) OpenFile(url.toLocalFile().toStdString());
  event->acceptProposedAction();
}

}  // namespace vorlan
