/*
 * Builds the G-code editor's four small dialogs from Qt widgets and gives each child an object
 * name so it can be found by name. The find dialog holds no search logic: its buttons only call
 * the OnFindNext, OnReplace and OnReplaceAll hooks its owner sets, and the owner reads FindText,
 * ReplaceText and Options back while a hook runs. The go-to-line and base-convert dialogs limit
 * their boxes with regular-expression validators, so Line and Convert only ever parse digit
 * strings, and ConvertBase does the arithmetic for all three bases.
 */
#include "shell/editor/LedrapadDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "nc/BaseConvert.h"
#include "nc/EditorText.h"

namespace vorlan {

// The replace row is always built; SetReplaceMode(false) at the end hides it, so one dialog serves
// both Find and Replace and only its visibility changes between them.
TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmFind");
  setWindowTitle("Find");
  FindEdit = new QLineEdit(this);
  FindEdit->setObjectName("txtFind");
  ReplaceEdit = new QLineEdit(this);
  ReplaceEdit->setObjectName("txtReplace");
  MatchCase = new QCheckBox("Match case", this);
  MatchCase->setObjectName("chkMatchCase");
  WholeWord = new QCheckBox("Whole words only", this);
  WholeWord->setObjectName("chkWholeWord");
  Upward = new QCheckBox("Search up", this);
  Upward->setObjectName("chkUp");
  auto* next = new QPushButton("Find next", this);
  next->setObjectName("btnFindNext");
  next->setDefault(true);
  ReplaceButton = new QPushButton("Replace", this);
  ReplaceButton->setObjectName("btnReplace");
  ReplaceAllButton = new QPushButton("Replace all", this);
  ReplaceAllButton->setObjectName("btnReplaceAll");
  auto* close = new QPushButton("Close", this);
  close->setObjectName("btnClose");
  auto* findLabel = new QLabel("Find what:", this);
  auto* replaceLabel = new QLabel("Replace with:", this);
  ReplaceLabel = replaceLabel;
  auto* grid = new QGridLayout(this);
  grid->addWidget(findLabel, 0, 0);
  grid->addWidget(FindEdit, 0, 1);
  grid->addWidget(next, 0, 2);
  grid->addWidget(replaceLabel, 1, 0);
  grid->addWidget(ReplaceEdit, 1, 1);
  grid->addWidget(ReplaceButton, 1, 2);
  grid->addWidget(MatchCase, 2, 0, 1, 2);
  grid->addWidget(ReplaceAllButton, 2, 2);
  grid->addWidget(WholeWord, 3, 0, 1, 2);
  grid->addWidget(close, 3, 2);
  grid->addWidget(Upward, 4, 0, 1, 2);
  // Each hook is tested before the call, because the owner may leave one unset; a click then does
  // nothing.
  connect(next, &QPushButton::clicked, this, [this] {
    if (OnFindNext) OnFindNext();
  });
  connect(ReplaceButton, &QPushButton::clicked, this, [this] {
    if (OnReplace) OnReplace();
  });
  connect(ReplaceAllButton, &QPushButton::clicked, this, [this] {
    if (OnReplaceAll) OnReplaceAll();
  });
  // Close hides the dialog instead of destroying it, so the search text and the ticked options are
  // still there for the next Find or find-again.
  connect(close, &QPushButton::clicked, this, &QDialog::hide);
  SetReplaceMode(false);
}

// Only the title and the visibility of the replace widgets change; the texts and options stay, so
// switching between Find and Replace keeps the current search.
void TFindDialog::SetReplaceMode(bool on) {
  setWindowTitle(on ? "Replace" : "Find");
  ReplaceEdit->setVisible(on);
  ReplaceLabel->setVisible(on);
  ReplaceButton->setVisible(on);
  ReplaceAllButton->setVisible(on);
}

QString TFindDialog::FindText() const {
  return FindEdit->text();
}

QString TFindDialog::ReplaceText() const {
  return ReplaceEdit->text();
}

// The "Search up" box becomes Backward; the three options are read at the moment of the call, not
// stored.
TFindOptions TFindDialog::Options() const {
  TFindOptions options;
  options.MatchCase = MatchCase->isChecked();
  options.WholeWord = WholeWord->isChecked();
  options.Backward = Upward->isChecked();
  return options;
}

TGoToLineDialog::TGoToLineDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmGoTo");
  setWindowTitle("Go to line");
  Box = new QLineEdit(this);
  Box->setObjectName("txtLine");
  // At most nine digits, so toInt in Line cannot overflow an int (999999999 is below 2147483647);
  // the pattern also accepts an empty box, which is why OK starts disabled.
  Box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), Box));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Ok = buttons->button(QDialogButtonBox::Ok);
  Ok->setObjectName("btnOk");
  Ok->setEnabled(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Line number:", this));
  layout->addWidget(Box);
  layout->addWidget(buttons);
  // OK follows the box: enabled as soon as it holds at least one digit, disabled again when it is
  // emptied.
  connect(Box, &QLineEdit::textChanged, this, [this](const QString& text) { Ok->setEnabled(!text.isEmpty()); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// toInt of an empty box gives 0, the value the header documents for "no line".
int TGoToLineDialog::Line() const {
  return Box->text().toInt();
}

TBaseConvertDialog::TBaseConvertDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmBaseConvert");
  setWindowTitle("Base convert");
  // The validator is parented to its own box, so it is deleted together with the box.
  auto box = [this](const char* name, const char* pattern) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    return edit;
  };
  Dec = box("txtDec", "[0-9]*");
  Bin = box("txtBin", "[01]*");
  Hex = box("txtHex", "[0-9A-Fa-f]*");
  auto* grid = new QGridLayout(this);
  // Each row of this table gives one grid row: the caption in column 0, the box in column 1 and a
  // Convert button for that base in column 2.
  const struct {
    const char* Caption;
    QLineEdit* Edit;
    int Base;
    const char* Button;
  } rows[] = {{"Dec", Dec, 10, "btnDec"}, {"Bin", Bin, 2, "btnBin"}, {"Hex", Hex, 16, "btnHex"}};
  int r = 0;
  for (const auto& row : rows) {
    grid->addWidget(new QLabel(row.Caption, this), r, 0);
    grid->addWidget(row.Edit, r, 1);
    auto* button = new QPushButton("Convert", this);
    button->setObjectName(row.Button);
    // Keeps the Convert buttons from acting as the dialog's default button, so pressing Return in
    // a box does not click one of them.
    button->setAutoDefault(false);
    // The base is copied into the lambda because the rows array exists only while the constructor
    // runs.
    const int base = row.Base;
    connect(button, &QPushButton::clicked, this, [this, base] { Convert(base); });
    grid->addWidget(button, r, 2);
    ++r;
  }
}

bool TBaseConvertDialog::Convert(int base) {
  // Base 10 reads the Dec box, base 2 the Bin box; any other base falls through to the Hex box.
  QLineEdit* from = base == 10 ? Dec : base == 2 ? Bin : Hex;
  const auto numbers = ConvertBase(from->text().toStdString(), base);
  // When ConvertBase finds no number, nothing is written, so all three boxes keep what they held.
  if (!numbers) return false;
  Dec->setText(QString::fromStdString(numbers->Dec));
  Bin->setText(QString::fromStdString(numbers->Bin));
  Hex->setText(QString::fromStdString(numbers->Hex));
  return true;
}

TShortcutsDialog::TShortcutsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmShortcuts");
  setWindowTitle("Keyboard shortcuts");
  auto* text = new QPlainTextEdit(this);
  text->setReadOnly(true);
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The list is a literal string: when a menu shortcut changes, this text has to be changed by
  // hand to match.
  text->setPlainText(
      "Ctrl+N          New\n"
      "Ctrl+O          Open\n"
      "Ctrl+R          Open read-only\n"
      "Ctrl+S          Save\n"
      "Ctrl+W          Close\n"
      "Ctrl+P          Print\n"
      "Ctrl+Z          Undo\n"
      "Ctrl+Y          Redo\n"
      "Ctrl+X          Cut\n"
      "Ctrl+C          Copy\n"
      "Ctrl+V          Paste\n"
      "Ctrl+A          Select all\n"
      "Ctrl+F          Search\n"
      "F3              Search again\n"
      "Ctrl+Alt+R      Replace\n"
      "Ctrl+G          Go to line\n"
      "F4, Ctrl+Tab    Next tab\n"
      "F5              Simulation: one line\n"
      "Space           Next page (read-only)\n"
      "Ctrl+Home/End   Start / end of the text\n");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // A Close-only button box emits rejected, which here hides the dialog so it can be shown again
  // later.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(buttons);
  resize(380, 420);
}

}  // namespace vorlan
