/*
 * Edits a post-processor definition held in a TPstEdit. Each section named by Edit.Tabs() becomes
 * a tab, and the chosen section's rows fill a one-column grid whose gutter shows the row keys, or
 * line numbers for template sections. Grid edits only mark the grid dirty. StoreSection copies the
 * grid back into Edit before the section changes and before a save, a Save as or closing. Test
 * stays disabled from the first unsaved edit until a save succeeds. Filling brackets each
 * programmatic change to the tab bar and grid, so those changes are not read as user edits.
 */
#include "shell/dialogs/PstEditDialog.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "nc/PostProcessor.h"
#include "platform/AppConfig.h"
#include "platform/Language.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"
#include "shell/main/AppContext.h"
#include "shell/main/Icons.h"

namespace vorlan {

namespace fs = std::filesystem;

namespace {

// The template variables, in groups separated by empty lines.
constexpr const char* VariableLines[] = {"[progname] File name of the program being written",
                                         "",
                                         "[n] Output the block/line number",
                                         "",
                                         "[x] Output X value",
                                         "[y] Output Y value",
                                         "[z] Output Z value",
                                         "[a] Output 4th axis value (N/A)",
                                         "",
                                         "[xrapid] Output first X rapid move",
                                         "[yrapid] Output first Y rapid move",
                                         "[zrapid] Output first Z rapid move",
                                         "",
                                         "[f_xrapid] Forced output first X rapid move",
                                         "[f_yrapid] Forced output first Y rapid move",
                                         "[f_zrapid] Forced output first Z rapid move",
                                         "",
                                         "[tool] Output number of tool",
                                         "[toolnumber] Number of tool without its letter (tool change by hand)",
                                         "[tool_info] Output tool info (TLDIA for Simulation)",
                                         "[offlen] Output tool length compensation",
                                         "",
                                         "[speed] Spindle speed",
                                         "[spindle_on] Code for Spindle On",
                                         "[spindle_off] Code for Spindle Off",
                                         "[spindle_and_coolant_on] Code for Spindle and Coolant On",
                                         "",
                                         "[feed] Feedrate in XY move",
                                         "[feedplunge] Feedrate of Z move",
                                         "",
                                         "[coolant_on] Code for Coolant On",
                                         "[coolant_off] Code for Coolant Off",
                                         "",
                                         "[focus] Rapid move to the laser's focus height (FocusZ)",
                                         "",
                                         "[depth] Output depth of cycle",
                                         "[ref_height] Output rapid plane of cycle",
                                         "[peck_increment] Output increment in G83 cycle",
                                         "[pitch] Output pitch in thread cycle"};

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Paths that both exist and name the same file match through equivalent. Otherwise their weakly
// canonical forms are compared, which also covers a file that does not exist yet.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

}  // namespace

TPstEditDialog::TPstEditDialog(TAppContext& context, QWidget* parent) : QDialog(parent), Context(context) {
  setObjectName("frmPstEdit");
  setModal(true);
  resize(784, 562);
  setWindowTitle(Q(Text("Caption", "Post-processor editor")));

  TabBar = new QTabBar(this);
  TabBar->setObjectName("PstTab");
  TabBar->setUsesScrollButtons(true);
  TabBar->setExpanding(false);
  // Guarded because addTab and setCurrentIndex both emit currentChanged while tabs are built or
  // switched.
  connect(TabBar, &QTabBar::currentChanged, this, [this](int tab) {
    if (!Filling) ShowSection(tab);
  });

  auto* sectionGroup = new QGroupBox(Q(Text("grpSection", "Section")), this);
  sectionGroup->setObjectName("grpSection");
  SectionGrid = new QTableWidget(0, 1, sectionGroup);
  SectionGrid->setObjectName("PstGrid");
  SectionGrid->horizontalHeader()->setStretchLastSection(true);
  SectionGrid->setWordWrap(false);
  SectionGrid->verticalHeader()->setFixedWidth(110);
  SectionGrid->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  SectionGrid->setStyleSheet("QTableWidget { background: #ffffc0; }");
  SectionGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  (new QVBoxLayout(sectionGroup))->addWidget(SectionGrid);
  connect(SectionGrid, &QTableWidget::cellChanged, this, [this] {
    if (!Filling) GridEdited();
  });
  InsertAction = new QAction(Q(Text("mnuEdPstIns", "Insert row")), this);
  InsertAction->setObjectName("mnuEdPstIns");
  connect(InsertAction, &QAction::triggered, this, &TPstEditDialog::InsertRow);
  DeleteAction = new QAction(Q(Text("mnuEdPstDel", "Delete row")), this);
  DeleteAction->setObjectName("mnuEdPstDel");
  connect(DeleteAction, &QAction::triggered, this, &TPstEditDialog::DeleteRow);
  connect(SectionGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Only the numbered lines of a template section can be inserted and deleted.
    if (!TPstEdit::IsTemplateSection(Section)) return;
    QMenu menu(this);
    menu.addAction(InsertAction);
    menu.addAction(DeleteAction);
    menu.exec(SectionGrid->viewport()->mapToGlobal(at));
  });

  auto* memoGroup = new QGroupBox(Q(Text("grpMemo", "Description")), this);
  memoGroup->setObjectName("grpMemo");
  MemoBox = new QPlainTextEdit(memoGroup);
  MemoBox->setObjectName("MemoPst");
  MemoBox->setReadOnly(true);
  MemoBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  (new QVBoxLayout(memoGroup))->addWidget(MemoBox);

  auto* variableGroup = new QGroupBox(Q(Text("grpVar", "Variables")), this);
  variableGroup->setObjectName("grpVar");
  VariableList = new QListWidget(variableGroup);
  VariableList->setObjectName("lstVar");
  for (const char* line : VariableLines) VariableList->addItem(QString::fromLatin1(line));
  (new QVBoxLayout(variableGroup))->addWidget(VariableList);

  ButtonsGroup = new QGroupBox(this);
  ButtonsGroup->setObjectName("grpBtn");
  ButtonsGroup->setTitle(Q(Text("grpBtn", "Post-processor") + " " + Context.Config().Pst));
  Test = new QPushButton(Q(Text("sbtPstTestM", "Test")), ButtonsGroup);
  Test->setObjectName("sbtPstTest");
  Save = new QPushButton(Q(Text("sbtPstSave", "Save")), ButtonsGroup);
  Save->setObjectName("sbtPstSave");
  SaveAs = new QPushButton(Q(Text("sbtPstSaveAs", "Save as...")), ButtonsGroup);
  SaveAs->setObjectName("sbtPstSaveAs");
  Ok = new QPushButton(Q(Text("sbtPstOk", "Close")), ButtonsGroup);
  Ok->setObjectName("sbtPstOk");
  auto* picture = new QLabel(ButtonsGroup);
  picture->setObjectName("imgPst");
  picture->setPixmap(CommandIcon("machining").pixmap(32, 32));
  // Nothing is unsaved yet; GridEdited turns these buttons on.
  Save->setEnabled(false);
  SaveAs->setEnabled(false);
  connect(Test, &QPushButton::clicked, this, &TPstEditDialog::TestClick);
  connect(Save, &QPushButton::clicked, this, &TPstEditDialog::SaveClick);
  connect(SaveAs, &QPushButton::clicked, this, &TPstEditDialog::SaveAsClick);
  connect(Ok, &QPushButton::clicked, this, &TPstEditDialog::OkClick);
  auto* buttons = new QHBoxLayout(ButtonsGroup);
  buttons->addWidget(Test);
  buttons->addWidget(picture);
  buttons->addStretch();
  buttons->addWidget(Save);
  buttons->addWidget(SaveAs);
  buttons->addWidget(Ok);

  auto* grid = new QGridLayout;
  grid->addWidget(sectionGroup, 0, 0);
  grid->addWidget(variableGroup, 0, 1, 2, 1);
  grid->addWidget(memoGroup, 1, 0);
  grid->addWidget(ButtonsGroup, 2, 0, 1, 2);
  grid->setColumnStretch(0, 420);
  grid->setColumnStretch(1, 340);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TabBar);
  layout->addLayout(grid, 1);

  const std::string fileName = PostFileName(Context.UserFolder(), Context.Config().Pst);
  const std::string comments = (fs::path(PostFolder(Context.UserFolder())) / "PstComment.txt").string();
  try {
    // Open is given the definition file and two comment-file paths, one under the user folder and
    // one under the program folder.
    Edit.Open(fileName, comments, (fs::path(PostFolder(Context.ProgramFolder())) / "PstComment.txt").string());
  } catch (const std::exception& e) {
    // What cannot be read is not shown as an empty definition that a save would then write over it.
    Message(Text("msgOpenFailed", "The post-processor definition could not be read:") + "\n" + e.what());
    // Save and Save as are already disabled, so with these also disabled only Close stays usable.
    Test->setEnabled(false);
    TabBar->setEnabled(false);
    SectionGrid->setEnabled(false);
    return;
  }
  // Without this, the first addTab, which makes tab 0 current, would call ShowSection before the
  // explicit call below.
  Filling = true;
  for (const std::string& tab : Edit.Tabs()) {
    const int index = TabBar->addTab(Q(tab));
    TabBar->setTabToolTip(index, Q(tab));
  }
  Filling = false;
  ShowSection(0);
}

// Looks the key up in the PstEdit section of the language; an empty result falls back to the
// built-in English text.
std::string TPstEditDialog::Text(const char* key, const char* fallback) const {
  std::string text = Context.Language().Lookup("PstEdit", key);
  return text.empty() ? fallback : text;
}

void TPstEditDialog::Message(const std::string& text) {
  Context.Services().MessageBox(text, Text("Caption", "Post-processor editor"), TMessageIcon::Warning,
                                TMessageButtons::Ok);
}

void TPstEditDialog::ShowSection(int tab) {
  // An out-of-range tab, such as -1 from an empty bar, is ignored.
  if (tab < 0 || tab >= TabBar->count()) return;
  // The grid must be stored before Section changes, because StoreSection writes under the section
  // name Section still holds.
  if (GridDirty) StoreSection();
  Filling = true;
  // Filling keeps this switch from calling ShowSection again through currentChanged.
  if (TabBar->currentIndex() != tab) TabBar->setCurrentIndex(tab);
  Section = TabBar->tabText(tab).toStdString();
  TestCycle = TPstEdit::TestsCycle(Section);
  Test->setText(TestCycle ? Q(Text("sbtPstTestC", "Test cycle")) : Q(Text("sbtPstTestM", "Test")));
  SectionGrid->setHorizontalHeaderLabels({Q(Section)});
  const std::vector<TPstRow> rows = Edit.Rows(Section);
  const bool numbered = TPstEdit::IsTemplateSection(Section);
  // setRowCount followed by setItem replaces every cell; Filling mutes the cellChanged that
  // setItem raises.
  SectionGrid->setRowCount(static_cast<int>(rows.size()));
  QStringList gutter;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // For example, a template section with three rows gets the gutter 1, 2, 3; any other section
    // shows each row's key.
    gutter << (numbered ? QString::number(static_cast<int>(i) + 1) : Q(rows[i].Key));
    SectionGrid->setItem(static_cast<int>(i), 0, new QTableWidgetItem(Q(rows[i].Value)));
  }
  SectionGrid->setVerticalHeaderLabels(gutter);
  MemoBox->setPlainText(Q(Edit.Description(Section)));
  Filling = false;
}

void TPstEditDialog::StoreSection() {
  const bool numbered = TPstEdit::IsTemplateSection(Section);
  std::vector<TPstRow> rows;
  for (int i = 0; i < SectionGrid->rowCount(); ++i) {
    const QTableWidgetItem* header = SectionGrid->verticalHeaderItem(i);
    const QTableWidgetItem* cell = SectionGrid->item(i, 0);
    // Template keys are regenerated from row position, so after an insert or delete they run from
    // 1 again. Other sections keep the key shown in the gutter, and a missing cell is stored as an
    // empty value.
    rows.push_back({numbered ? std::to_string(i + 1) : (header ? header->text().toStdString() : std::string()),
                    cell ? cell->text().toStdString() : std::string()});
  }
  Edit.StoreSection(Section, rows);
  GridDirty = false;
}

void TPstEditDialog::GridEdited() {
  GridDirty = true;
  Save->setEnabled(true);
  SaveAs->setEnabled(true);
  // Test stays disabled until SaveClick or SaveAsClick succeeds.
  Test->setEnabled(false);
}

void TPstEditDialog::InsertRow() {
  if (!TPstEdit::IsTemplateSection(Section)) return;
  const int at = std::max(0, SectionGrid->currentRow());
  Filling = true;
  SectionGrid->insertRow(at);
  SectionGrid->setItem(at, 0, new QTableWidgetItem);
  QStringList gutter;
  for (int i = 0; i < SectionGrid->rowCount(); ++i) gutter << QString::number(i + 1);
  SectionGrid->setVerticalHeaderLabels(gutter);
  Filling = false;
  // Marks the grid dirty once for the whole insert, since its cellChanged signals were muted.
  GridEdited();
}

void TPstEditDialog::DeleteRow() {
  if (!TPstEdit::IsTemplateSection(Section) || SectionGrid->rowCount() == 0) return;
  // With no current row, the last row is removed.
  const int at = SectionGrid->currentRow() < 0 ? SectionGrid->rowCount() - 1 : SectionGrid->currentRow();
  Filling = true;
  SectionGrid->removeRow(at);
  QStringList gutter;
  for (int i = 0; i < SectionGrid->rowCount(); ++i) gutter << QString::number(i + 1);
  SectionGrid->setVerticalHeaderLabels(gutter);
  Filling = false;
  GridEdited();
}

void TPstEditDialog::TestClick() {
  try {
    // The test output replaces the section description in the memo until ShowSection runs again.
    // Only EPstTestError is caught here.
    MemoBox->setPlainText(Q(Edit.Test(TestCycle, Context.Config())));
  } catch (const EPstTestError& e) {
    Message(Text("msgTestFailed", "The test program could not be written:") + "\n" + e.what());
  }
}

// Returns whether the save succeeded, so OkClick can keep the dialog open when it fails.
bool TPstEditDialog::SaveClick() {
  if (GridDirty) StoreSection();
  try {
    Edit.Save();
  } catch (const std::exception& e) {
    Message(Text("msgSaveFailed", "The post-processor definition could not be saved:") + "\n" + e.what());
    // On failure, Save and Test keep their current state.
    return false;
  }
  Save->setEnabled(false);
  Test->setEnabled(true);
  return true;
}

bool TPstEditDialog::SaveAsClick() {
  if (GridDirty) StoreSection();
  const std::string folder = PostFolder(Context.UserFolder());
  std::string chosen = Context.Services().SaveFileDialog(Text("sbtPstSaveAs", "Save as..."), "Pst files (*.pst)|*.pst",
                                                         (fs::path(folder) / (Context.Config().Pst + ".pst")).string());
  if (chosen.empty()) return false;
  // For example, "Mill3" becomes "Mill3.pst"; a name that already has any extension is kept as
  // typed.
  if (!fs::path(chosen).has_extension()) chosen += ".pst";
  // Compares the chosen file's folder, not the file itself, so any name inside the post-processor
  // folder counts.
  const bool inPstFolder = SameFile(fs::path(chosen).parent_path().string(), folder);
  try {
    // Inside that folder, or onto the edited file itself, Edit saves under the chosen name;
    // anywhere else only the file's contents are written.
    if (inPstFolder || SameFile(chosen, Edit.FileName()))
      Edit.SaveAs(chosen);
    else
      Edit.File().SaveToFile(chosen);  // a copy: the configured definition stays the one edited
  } catch (const std::exception& e) {
    Message(Text("msgSaveFailed", "The post-processor definition could not be saved:") + "\n" + e.what());
    return false;
  }
  // Only a file in the post-processor folder becomes the configured definition, by its stem; for
  // example, "Mill3.pst" sets Pst to "Mill3". Outside that folder, Save is left as it was.
  if (inPstFolder) {
    Context.Config().Pst = fs::path(chosen).stem().string();
    ButtonsGroup->setTitle(Q(Text("grpBtn", "Post-processor") + " " + Context.Config().Pst));
    Save->setEnabled(false);
  }
  Test->setEnabled(true);
  return true;
}

bool TPstEditDialog::OkClick() {
  if (GridDirty) StoreSection();
  // Yes saves and closes, No closes without saving, and Cancel keeps the dialog open; a failed
  // save also keeps it open.
  if (Edit.Unsaved()) {
    const TMessageResult answer = Context.Services().MessageBox(
        Text("msgSaveChanges", "Save the changes to the post-processor definition?"),
        Text("Caption", "Post-processor editor"), TMessageIcon::Question, TMessageButtons::YesNoCancel);
    if (answer == TMessageResult::Cancel) return false;
    if (answer == TMessageResult::Yes && !SaveClick()) return false;
  }
  // The dialog closes as Accepted even when the changes were discarded.
  QDialog::accept();
  return true;
}

// Escape and the close button go through the same save prompt; if the user answers Cancel, the
// dialog stays open.
void TPstEditDialog::reject() {
  OkClick();
}

}  // namespace vorlan
