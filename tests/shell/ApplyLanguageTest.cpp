/*
 * Tests how a language file's texts are put onto live Qt widgets. Each test writes .lng files into
 * the languages folder of a temporary program directory, opens one through TLanguage, calls
 * ApplyLanguage on a form of real widgets and reads back texts, tool tips and item lists. The
 * section named after a form's object name reaches that form's controls by their object names,
 * nested ones included. Empty values, keys past the last item and captions for edit fields change
 * nothing. Switching files keeps translated controls, and a missing file is reported once for each
 * form it was applied to.
 */
#include "shell/main/ApplyLanguage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/Language.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

// A small form with one control of each kind the language file reaches, named as the Parts name
// controls, and a dialog of its own inside it.
struct TForm {
  // Every widget ends up owned by form, through the layout, a parent argument or the tab widget,
  // so destroying form deletes them all; the raw pointer fields only read them back.
  TForm() {
    form.setObjectName("frmTest");
    form.setWindowTitle("built-in title");
    auto* layout = new QVBoxLayout(&form);
    const auto add = [&](QWidget* widget, const char* name) {
      widget->setObjectName(name);
      layout->addWidget(widget);
    };
    add(label = new QLabel("built-in label"), "lblInfo");
    add(keep = new QPushButton("built-in button"), "sbtKeep");
    add(check = new QCheckBox("built-in check"), "chkShow");
    add(group = new QGroupBox("built-in group"), "grpBox");
    // nested lies inside the group box and is never added to the layout, so the test shows that
    // controls are found below the form's direct children too.
    nested = new QLabel("built-in nested", group);
    nested->setObjectName("lblNested");
    add(combo = new QComboBox, "cboUnits");
    combo->addItems({"a", "b", "c"});
    add(list = new QListWidget, "rbgSide");
    list->addItems({"left", "right"});
    add(edit = new QLineEdit("typed"), "txtValue");
    add(tabs = new QTabWidget, "pgCtr");
    page = new QWidget;
    page->setObjectName("tabFirst");
    tabs->addTab(page, "built-in tab");
    // An action is not a widget, yet its Caption and Hint keys reach its text and tool tip.
    action = new QAction("built-in action", &form);
    action->setObjectName("mnuSave");
    // The dialog has its own section name, and its label shares the name lblInfo with the form's
    // label, so which text each label gets shows whose section was applied.
    other = new QDialog(&form);
    other->setObjectName("frmOther");
    otherLabel = new QLabel("built-in other", other);
    otherLabel->setObjectName("lblInfo");
  }
  QWidget form;
  QLabel* label;
  QPushButton* keep;
  QCheckBox* check;
  QGroupBox* group;
  QLabel* nested;
  QComboBox* combo;
  QListWidget* list;
  QLineEdit* edit;
  QTabWidget* tabs;
  QWidget* page;
  QAction* action;
  QDialog* other;
  QLabel* otherLabel;
};

class ApplyLanguageTest : public ::testing::Test {
 protected:
  // Write puts files at languages/<name>.lng, and Open hands TLanguage the folder and the bare
  // name, so this folder must exist first.
  void SetUp() override { std::filesystem::create_directory(Program.File("languages")); }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Program.File("languages/" + name + ".lng")) << text;
  }
  bool Open(const std::string& name) { return Language.Open(Program.Path().string(), name); }

  test::TTempDir Program;
  TLanguage Language;
  test::TScriptedUserServices Services;
};

// "*|*" stands for a line break (see the check of the label's text), items[2] is empty so "c"
// stays, and items[3] and items[4] lie past the combo's three entries. rbgSide gives only item 1.
const char* const English =
    "[frmTest]\n"
    "frmTest.Caption=Test form\n"
    "lblInfo.Caption=First line*|*second line\n"
    "lblInfo.Hint=About the drawing\n"
    "sbtKeep.Caption=\n"
    "sbtKeep.Hint=\n"
    "chkShow.Caption=Show hints\n"
    "chkShow.Hint=Shows the hints\n"
    "grpBox.Caption=Settings\n"
    "lblNested.Caption=Nested\n"
    "cboUnits.items[0]=mm\n"
    "cboUnits.items[1]=inch\n"
    "cboUnits.items[2]=\n"
    "cboUnits.items[3]=feet\n"
    "cboUnits.items[4]=yards\n"
    "rbgSide.items[1]=Right side\n"
    "txtValue.Caption=not for edits\n"
    "txtValue.Hint=Type a value\n"
    "tabFirst.Caption=General\n"
    "mnuSave.Caption=Save\n"
    "mnuSave.Hint=Saves the drawing\n"
    "[frmOther]\n"
    "lblInfo.Caption=Other form\n";

TEST_F(ApplyLanguageTest, TranslatesCaptionsHintsAndExistingItemsOfRealWidgets) {
  Write("english", English);
  ASSERT_TRUE(Open("english"));
  TForm f;
  // Measured on a separate label before translating, so the label's later size hint can be
  // compared with one line: more than 1.5 lines means the break took effect.
  const int oneLine = QLabel("one line").sizeHint().height();
  ApplyLanguage(f.form, Language, Services);

  EXPECT_EQ(f.form.windowTitle(), "Test form");
  EXPECT_EQ(f.label->text(), "First line\r\nsecond line");
  EXPECT_GT(f.label->sizeHint().height(), oneLine * 3 / 2);  // laid out as two lines
  EXPECT_EQ(f.label->toolTip(), "About the drawing");
  EXPECT_EQ(f.keep->text(), "built-in button");  // empty values keep the built-in text
  EXPECT_EQ(f.keep->toolTip(), "");
  EXPECT_EQ(f.check->text(), "Show hints");
  EXPECT_EQ(f.check->toolTip(), "Shows the hints");
  EXPECT_EQ(f.group->title(), "Settings");
  EXPECT_EQ(f.nested->text(), "Nested");
  ASSERT_EQ(f.combo->count(), 3);  // keys for items 3 and 4 add nothing
  EXPECT_EQ(f.combo->itemText(0), "mm");
  EXPECT_EQ(f.combo->itemText(1), "inch");
  EXPECT_EQ(f.combo->itemText(2), "c");
  ASSERT_EQ(f.list->count(), 2);
  EXPECT_EQ(f.list->item(0)->text(), "left");
  EXPECT_EQ(f.list->item(1)->text(), "Right side");
  EXPECT_EQ(f.edit->text(), "typed");  // an edit field has no caption
  EXPECT_EQ(f.edit->toolTip(), "Type a value");
  EXPECT_EQ(f.tabs->tabText(0), "General");
  EXPECT_EQ(f.action->text(), "Save");
  EXPECT_EQ(f.action->toolTip(), "Saves the drawing");
  EXPECT_EQ(f.otherLabel->text(), "built-in other");  // another form is left to its own section
  EXPECT_TRUE(Services.Messages.empty());

  // Only now does [frmOther] reach the dialog, though the dialog is a child of the form translated
  // above.
  ApplyLanguage(*f.other, Language, Services);
  EXPECT_EQ(f.otherLabel->text(), "Other form");
}

TEST_F(ApplyLanguageTest, ASwitchedLanguageLackingAKeyKeepsTheTranslatedControlButEmptiesTheMessage) {
  // Only the English file has a [String] section entry besides 450, and the terse file has a
  // single control key.
  Write("english", std::string(English) + "[String]\n451=Quit?\n");
  Write("terse", "[frmTest]\nchkShow.Caption=Hints\n[String]\n450=Warning\n");
  ASSERT_TRUE(Open("english"));
  TForm f;
  ApplyLanguage(f.form, Language, Services);
  ASSERT_TRUE(Open("terse"));
  // Controls the terse file does not name keep the English text rather than going back to the
  // built-in one, while LangString reads only the file now open and comes back empty.
  ApplyLanguage(f.form, Language, Services);
  EXPECT_EQ(f.check->text(), "Hints");
  EXPECT_EQ(f.label->text(), "First line\r\nsecond line");
  EXPECT_EQ(f.form.windowTitle(), "Test form");
  EXPECT_EQ(Language.LangString(LangKey::QuitQuestion), "");
}

TEST_F(ApplyLanguageTest, AMissingFileIsReportedOnceForEachFormAndChangesNothing) {
  ASSERT_FALSE(Open("missing"));
  TForm first, second;
  // Open failed, yet both forms are passed in one call; each gets its own error message with the
  // full path of the missing file.
  ApplyLanguage({&first.form, &second.form}, Language, Services);
  ASSERT_EQ(Services.Messages.size(), 2u);
  for (const auto& message : Services.Messages) {
    EXPECT_EQ(message.Text, "Language file not found!\r\n" + Program.File("languages/missing.lng"));
    EXPECT_EQ(message.Icon, TMessageIcon::Error);
    EXPECT_EQ(message.Buttons, TMessageButtons::Ok);
  }
  EXPECT_EQ(first.form.windowTitle(), "built-in title");
  EXPECT_EQ(first.label->text(), "built-in label");
}

}  // namespace
}  // namespace vorlan
