// The post-processor editor on the real widgets, over a copy of a shipped definition in the user's pst
// folder: tabs and gutters, edits that enable save and hold back the test, deleted template rows that
// leave the file, save as into the pst folder (the new definition is configured) and elsewhere (a copy),
// the drilling sample of a cycle section, and closing with unsaved edits.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

#include <filesystem>

#include "nc/PostProcessor.h"
#include "platform/AppConfig.h"
#include "platform/IniFile.h"
#include "shell/dialogs/PstEditDialog.h"
#include "shell/main/AppContext.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

struct PstEditor : ::testing::Test {
  PstEditor() { context.Config().Pst = "Fanuc_mm"; }
  int TabOf(TPstEditDialog& dialog, const char* name) {
    for (int i = 0; i < dialog.Tabs()->count(); ++i)
      if (dialog.Tabs()->tabText(i) == name) return i;
    ADD_FAILURE() << name << " has no tab";
    return 0;
  }
  int RowOf(TPstEditDialog& dialog, const char* key) {
    for (int i = 0; i < dialog.Grid()->rowCount(); ++i)
      if (dialog.Grid()->verticalHeaderItem(i)->text() == key) return i;
    ADD_FAILURE() << key << " has no row";
    return 0;
  }
  std::string PstFile(const std::string& name) const { return PostFileName(user.Path().string(), name); }

  test::TTempDir user;
  test::TScriptedUserServices services;
  TAppContext context{services, user.Path().string(), VORLAN_PROGRAM_DIR};
};

TEST_F(PstEditor, EditsSaveAsIntoThePstFolderAndTheConfiguredDefinitionFollows) {
  TPstEditDialog dialog(context);
  EXPECT_EQ(dialog.Tabs()->tabText(0), "Post Comment");
  // The variables of the templates, with [toolnumber] and [focus] for the controls of small machines.
  EXPECT_EQ(dialog.Variables()->count(), 39);
  EXPECT_EQ(dialog.Variables()->findItems("[focus]", Qt::MatchStartsWith).size(), 1);
  EXPECT_EQ(dialog.Variables()->findItems("[toolnumber]", Qt::MatchStartsWith).size(), 1);
  EXPECT_FALSE(dialog.SaveButton()->isEnabled());
  EXPECT_TRUE(dialog.TestButton()->isEnabled());

  dialog.ShowSection(TabOf(dialog, "Block Numbering"));
  EXPECT_TRUE(dialog.Memo()->toPlainText().startsWith("Block Numbering\n"));
  dialog.Grid()->item(RowOf(dialog, "SeqInc"), 0)->setText("5");
  EXPECT_TRUE(dialog.SaveButton()->isEnabled());
  EXPECT_TRUE(dialog.SaveAsButton()->isEnabled());
  EXPECT_FALSE(dialog.TestButton()->isEnabled());

  services.ReturnPath(PstFile("Mine"));
  ASSERT_TRUE(dialog.SaveAsClick());
  EXPECT_EQ(context.Config().Pst, "Mine");
  EXPECT_EQ(TIniFile::LoadFromFile(PstFile("Mine")).ReadString("Block Numbering", "SeqInc", ""), "5");
  EXPECT_EQ(TIniFile::LoadFromFile(PstFile("Fanuc_mm")).ReadString("Block Numbering", "SeqInc", ""), "10");
  EXPECT_TRUE(dialog.TestButton()->isEnabled());
  // The test posts the saved definition: block numbers step by 5.
  dialog.TestClick();
  EXPECT_TRUE(dialog.Memo()->toPlainText().contains("N15 ")) << dialog.Memo()->toPlainText().toStdString();
  EXPECT_TRUE(dialog.OkClick());
  EXPECT_TRUE(services.Messages.empty());
}

TEST_F(PstEditor, DeletedTemplateRowsLeaveTheFileAndCycleSectionsTestDrilling) {
  TPstEditDialog dialog(context);
  dialog.ShowSection(TabOf(dialog, "End_of_file"));
  ASSERT_EQ(dialog.Grid()->rowCount(), 6);
  EXPECT_EQ(dialog.Grid()->verticalHeaderItem(5)->text(), "6");
  for (int i = 0; i < 2; ++i) {
    dialog.Grid()->setCurrentCell(1, 0);
    dialog.DeleteRow();
  }
  EXPECT_EQ(dialog.Grid()->rowCount(), 4);
  EXPECT_EQ(dialog.Grid()->verticalHeaderItem(3)->text(), "4");
  ASSERT_TRUE(dialog.SaveClick());
  const TIniFile saved = TIniFile::LoadFromFile(PstFile("Fanuc_mm"));
  EXPECT_EQ(saved.Keys("End_of_file"), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(saved.ReadString("End_of_file", "4", ""), "%");

  dialog.ShowSection(TabOf(dialog, "Cycle_2"));
  EXPECT_EQ(dialog.TestButton()->text(), "Test cycle");
  dialog.TestClick();
  EXPECT_TRUE(dialog.Memo()->toPlainText().contains("G98 G81")) << dialog.Memo()->toPlainText().toStdString();
  EXPECT_TRUE(dialog.Memo()->toPlainText().contains("M5"));
  EXPECT_FALSE(dialog.Memo()->toPlainText().contains("G91 G28"));
  EXPECT_FALSE(fs::exists("test.nc"));
}

TEST_F(PstEditor, SaveAsElsewhereIsACopyAndClosingAsksAboutUnsavedEdits) {
  TPstEditDialog dialog(context);
  dialog.ShowSection(TabOf(dialog, "Default"));
  dialog.Grid()->item(RowOf(dialog, "Spaces"), 0)->setText("0");
  test::TTempDir elsewhere;
  services.ReturnPath((elsewhere.Path() / "Copy").string());
  ASSERT_TRUE(dialog.SaveAsClick());
  EXPECT_EQ(context.Config().Pst, "Fanuc_mm");
  EXPECT_EQ(TIniFile::LoadFromFile((elsewhere.Path() / "Copy.pst").string()).ReadString("Default", "Spaces", ""), "0");

  // The configured file still has the edit unsaved: Cancel stays, No closes without writing.
  services.Answer(TMessageResult::Cancel);
  EXPECT_FALSE(dialog.OkClick());
  services.Answer(TMessageResult::No);
  EXPECT_TRUE(dialog.OkClick());
  EXPECT_EQ(TIniFile::LoadFromFile(PstFile("Fanuc_mm")).ReadString("Default", "Spaces", ""), "1");
  ASSERT_EQ(services.Messages.size(), 2u);
  EXPECT_EQ(services.Messages[0].Buttons, TMessageButtons::YesNoCancel);
}

}  // namespace
}  // namespace vorlan
