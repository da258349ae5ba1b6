// The post-processor page and posting from the window: the shipped definitions given to a new user
// without touching the user's own, choosing a definition, and the run-post path through scripted
// dialogs: the program written and opened, one operation alone, and every way it stops with a message.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "machining/OpManager.h"
#include "platform/Stream.h"
#include "shell/machining/PostRunner.h"
#include "shell/machining/PostSelectPanel.h"
#include "shell/main/AppContext.h"
#include "shell/main/ApplyLanguage.h"
#include "support/SampleProject.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

QStringList Items(const QListWidget& list) {
  QStringList items;
  for (int i = 0; i < list.count(); ++i) items << list.item(i)->text();
  return items;
}

QStringList Names(const QComboBox& box) {
  QStringList names;
  for (int i = 0; i < box.count(); ++i) names << box.itemText(i);
  return names;
}

struct TPostPage {
  explicit TPostPage(TAppContext& context) : panel(context) {
    form.setObjectName("frmToolWin");
    panel.setParent(&form);
    ApplyLanguage(form, context.Language(), context.Services());
  }
  QWidget form;
  TPostSelectPanel panel;
};

TEST(PostSelectPanel, ListsTheDefinitionsAndShowsTheChosenOnesDescription) {
  test::TScriptedUserServices services;
  test::TTempDir user;
  TAppContext context{services, user.Path().string(), VORLAN_PROGRAM_DIR};
  // The user's own Fanuc_mm stays as the user wrote it.
  fs::create_directories(user.Path() / "pst");
  WriteFileAtomically(user.File("pst/Fanuc_mm.pst"), "[Post Comment]\n1=My own mill\n");
  context.Config().PstChosen = true;
  TPostPage page(context);
  std::vector<std::string> chosen;
  page.panel.OnPostChosen = [&](const std::string& name) { chosen.push_back(name); };
  page.panel.Fill();

  EXPECT_EQ(ReadWholeFile(user.File("pst/Fanuc_mm.pst")), "[Post Comment]\n1=My own mill\n");
  EXPECT_TRUE(fs::exists(user.Path() / "pst" / "PstComment.txt"));
  // The definitions for small machines first, each with the line on which machines it is for.
  EXPECT_EQ(Names(*page.panel.Names()),
            (QStringList{"GRBL_mm", "GRBL_inch", "GRBL_laser", "LinuxCNC_mm", "Fanuc_inch", "Fanuc_mm", "Heidenhain_mm",
                         "LinuxCNC_laser", "ShopBot_mm", "Xilog_mm"}));
  EXPECT_TRUE(page.panel.Names()->itemData(2, Qt::ToolTipRole).toString().startsWith("GRBL 1.1 diode and CO2 lasers"));
  EXPECT_EQ(page.panel.Names()->itemData(5, Qt::ToolTipRole).toString(), "My own mill");
  EXPECT_EQ(page.panel.Names()->currentText(), "Fanuc_mm");
  EXPECT_EQ(Items(*page.panel.Description()), QStringList{"My own mill"});
  EXPECT_TRUE(chosen.empty());
  // Translated with the tool window; the editor button waits for the editor.
  EXPECT_EQ(page.panel.findChild<QLabel*>("lblPstCommento")->text(), "Description");
  EXPECT_FALSE(page.panel.findChild<QPushButton*>("sbtPstEdit")->isEnabled());

  page.panel.Names()->setCurrentText("Heidenhain_mm");
  EXPECT_EQ(context.Config().Pst, "Heidenhain_mm");
  EXPECT_EQ(chosen, std::vector<std::string>{"Heidenhain_mm"});
  ASSERT_GE(page.panel.Description()->count(), 1);
  EXPECT_TRUE(Items(*page.panel.Description()).front().startsWith("Heidenhain-style conversational"));

  bool closed = false;
  page.panel.OnClose = [&] { closed = true; };
  QTest::mouseClick(page.panel.findChild<QPushButton*>("sbtPstOk"), Qt::LeftButton);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(services.Messages.empty());
}

// Until the user has picked a definition nothing is chosen for them: the page asks, OK waits for the
// pick, and the pick is remembered.
TEST(PostSelectPanel, ANewUserPicksTheDefinition) {
  test::TScriptedUserServices services;
  test::TTempDir user;
  TAppContext context{services, user.Path().string(), VORLAN_PROGRAM_DIR};
  ASSERT_FALSE(context.Config().PstChosen);
  TPostPage page(context);
  bool closed = false;
  page.panel.OnClose = [&] { closed = true; };
  page.panel.OnEdit = [] {};
  page.panel.Fill();
  EXPECT_TRUE(page.panel.AskingForChoice());
  EXPECT_EQ(page.panel.Names()->currentIndex(), -1);
  EXPECT_EQ(page.panel.Description()->count(), 0);
  auto* ask = page.panel.findChild<QLabel*>("lblPstChoose");
  ASSERT_NE(ask, nullptr);
  EXPECT_FALSE(ask->isHidden());
  EXPECT_EQ(ask->text().toStdString(), context.Language().LangString(LangKey::ChoosePostText));
  auto* ok = page.panel.findChild<QPushButton*>("sbtPstOk");
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_FALSE(page.panel.findChild<QPushButton*>("sbtPstEdit")->isEnabled());
  QTest::keyClick(&page.panel, Qt::Key_Return);
  EXPECT_FALSE(closed);
  EXPECT_EQ(context.Config().Pst, "Fanuc_mm");

  page.panel.Names()->setCurrentIndex(0);
  EXPECT_EQ(context.Config().Pst, "GRBL_mm");
  EXPECT_TRUE(context.Config().PstChosen);
  EXPECT_FALSE(page.panel.AskingForChoice());
  EXPECT_TRUE(ask->isHidden());
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_TRUE(Items(*page.panel.Description()).front().startsWith("GRBL 1.1 routers and mills"));
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_TRUE(closed);
  // Filled again later, the page shows the pick.
  page.panel.Fill();
  EXPECT_FALSE(page.panel.AskingForChoice());
  EXPECT_EQ(page.panel.Names()->currentText(), "GRBL_mm");
}

TEST(PostSelectPanel, AMissingOrBrokenDefinitionSaysSoInTheDescription) {
  test::TScriptedUserServices services;
  test::TTempDir user;
  TAppContext context{services, user.Path().string(), VORLAN_PROGRAM_DIR};
  context.Config().PstChosen = true;
  context.Config().Pst = "Old_mill";
  TPostPage page(context);
  page.panel.Fill();
  // The configured name is shown although its file is gone.
  EXPECT_EQ(page.panel.Names()->currentText(), "Old_mill");
  EXPECT_EQ(Items(*page.panel.Description()),
            QStringList{QString::fromStdString(context.Language().LangString(LangKey::PostNotInFolder))});

  WriteFileAtomically(user.File("pst/Broken.pst"), "[X Axis]\nFormat=%s\n");
  page.panel.Fill();
  page.panel.Choose("Broken");
  const QStringList lines = Items(*page.panel.Description());
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].toStdString(), context.Language().LangString(LangKey::PostNotReadNothingWritten));
  EXPECT_TRUE(
      lines[1].endsWith("Broken.pst: [X Axis] Format=%s is not a number format: write the width and the "
                        "precision, such as 1.3 for three decimals"))
      << lines[1].toStdString();
}

// A run of the post button with recorders in place of the desktop and the editor.
struct TPosting {
  TPosting() : context(services, user.Path().string(), VORLAN_PROGRAM_DIR), operations(ids), runner(context) {
    runner.OpenWithDesktop = [this](const QString& file) {
      opened.push_back("desktop " + file.toStdString());
      return openSucceeds;
    };
    runner.StartProgram = [this](const QString& program, const QStringList& arguments) {
      opened.push_back(program.toStdString() + " " + arguments.join('|').toStdString());
      return openSucceeds;
    };
  }
  std::string Message(LangKey key) const { return context.Language().LangString(key); }

  test::TScriptedUserServices services;
  test::TTempDir user, files;
  TAppContext context;
  TGestioneID ids;
  TOpManager operations;
  TPostRunner runner;
  std::vector<std::string> opened;
  bool openSucceeds = true;
};

TEST(PostRunner, WritesTheProgramWhereTheUserSaysAndOpensIt) {
  TPosting p;
  test::AddSampleOperations(p.operations);
  // A name without extension gets the definition's.
  p.services.ReturnPath(p.files.File("three-operations"));
  ASSERT_TRUE(p.runner.Run(p.operations, nullptr));
  const std::string program = p.files.File("three-operations.nc");
  EXPECT_EQ(ReadWholeFile(program), ReadWholeFile(std::string(VORLAN_TEST_DATA_DIR) + "/nc/Fanuc_mm.expected"));
  ASSERT_EQ(p.services.FileDialogs.size(), 1u);
  EXPECT_EQ(p.services.FileDialogs[0].Filter, "GCode files (*.nc)|*.nc");
  EXPECT_EQ(p.services.FileDialogs[0].InitialFolder, "Untitled");  // no NC folder, no project, no program
  EXPECT_EQ(p.services.FileDialogs[0].Title, p.Message(LangKey::SaveProgram));
  EXPECT_EQ(p.context.Config().FilePathCnc, p.files.Path().string());
  // The Windows default editor means nothing here: the desktop opens the file.
  EXPECT_EQ(p.opened, std::vector<std::string>{"desktop " + program});
  EXPECT_TRUE(p.services.Messages.empty());

  // The next posting proposes the last name in the last folder; a set editor gets the file as its one
  // argument, spaces and all.
  p.context.Config().ExtEditor = "/usr/bin/my editor";
  p.context.Config().Pst = "Heidenhain_mm";
  const std::string second = p.files.File("only the drill.h");
  p.services.ReturnPath(second);
  ASSERT_TRUE(p.runner.Run(p.operations, &p.operations.Operation(2)));
  EXPECT_EQ(p.services.FileDialogs[1].InitialFolder, p.files.File("three-operations"));
  EXPECT_EQ(p.services.FileDialogs[1].Filter, "GCode files (*.h)|*.h");
  EXPECT_EQ(p.opened.back(), "/usr/bin/my editor " + second);
  const std::string text = ReadWholeFile(second);
  EXPECT_NE(text.find("TOOL CALL 3 Z S300"), std::string::npos);
  EXPECT_EQ(text.find("TOOL CALL 1"), std::string::npos);
}

// The proposed program name follows the drawing being worked on: its own name, then the name last
// chosen for it; another drawing, or a new one, does not inherit the last program's name.
TEST(PostRunner, TheProposedNameFollowsTheProject) {
  TPosting p;
  test::AddSampleOperations(p.operations);
  std::string project = "/home/me/plate.fwp";
  p.runner.ProjectFileName = [&project] { return project; };
  const auto post = [&p](const std::string& answer) {
    p.services.ReturnPath(p.files.File(answer));
    EXPECT_TRUE(p.runner.Run(p.operations, nullptr)) << answer;
    return p.services.FileDialogs.back().InitialFolder;
  };
  EXPECT_EQ(post("plate roughing"), "plate");
  EXPECT_EQ(post("plate roughing"), p.files.File("plate roughing")) << "the name chosen for this project";
  project.clear();  // File > New
  EXPECT_EQ(post("x"), p.files.File(p.Message(LangKey::Untitled)));
  project = "/home/me/sign.dxf";
  EXPECT_EQ(post("x"), p.files.File("sign"));
}

TEST(PostRunner, StopsWithAMessageAndWritesNothing) {
  {
    TPosting p;  // nothing to post
    EXPECT_FALSE(p.runner.Run(p.operations, nullptr));
    ASSERT_EQ(p.services.Messages.size(), 1u);
    EXPECT_EQ(p.services.Messages[0].Text, p.Message(LangKey::NothingToWriteText));
    EXPECT_EQ(p.services.Messages[0].Caption, p.Message(LangKey::NothingToWrite));
    EXPECT_TRUE(p.services.FileDialogs.empty());
  }
  {
    TPosting p;  // the first operation has no toolpath
    p.operations.AddOperation(std::make_unique<TOpManagerField>(OpKind::Contour));
    test::AddSampleOperations(p.operations);
    p.services.ReturnPath(p.files.File("x.nc"));
    EXPECT_FALSE(p.runner.Run(p.operations, nullptr));
    ASSERT_EQ(p.services.Messages.size(), 1u);
    EXPECT_EQ(p.services.Messages[0].Text, p.Message(LangKey::FirstOperationNoToolpath));
    EXPECT_EQ(p.services.Messages[0].Icon, TMessageIcon::Information);
    EXPECT_FALSE(fs::exists(p.files.File("x.nc")));
  }
  {
    TPosting p;  // the dialog cancelled
    test::AddSampleOperations(p.operations);
    p.services.ReturnPath("");
    EXPECT_FALSE(p.runner.Run(p.operations, nullptr));
    EXPECT_TRUE(p.runner.Writer().OutputFile().empty());
    EXPECT_TRUE(p.opened.empty());
  }
  {
    TPosting p;  // an invalid definition
    test::AddSampleOperations(p.operations);
    fs::create_directories(p.user.Path() / "pst");
    WriteFileAtomically(p.user.File("pst/Fanuc_mm.pst"), "[ArcDef]\nArcOutput=7\n");
    EXPECT_FALSE(p.runner.Run(p.operations, nullptr));
    ASSERT_EQ(p.services.Messages.size(), 1u);
    EXPECT_EQ(p.services.Messages[0].Text.rfind(p.Message(LangKey::PostNotReadNothingWritten), 0), 0u);
    EXPECT_NE(p.services.Messages[0].Text.find("[ArcDef] ArcOutput=7 is outside 0 to 2"), std::string::npos);
    EXPECT_TRUE(p.services.FileDialogs.empty());
  }
  {
    TPosting p;  // a file that cannot be written
    test::AddSampleOperations(p.operations);
    WriteFileAtomically(p.files.File("plain"), "x");
    p.services.ReturnPath(p.files.File("plain/x.nc"));
    EXPECT_FALSE(p.runner.Run(p.operations, nullptr));
    ASSERT_EQ(p.services.Messages.size(), 1u);
    EXPECT_EQ(p.services.Messages[0].Text.rfind(p.Message(LangKey::ProgramNotWritten), 0), 0u);
    EXPECT_TRUE(p.opened.empty());
  }
  {
    TPosting p;  // a drilling cycle the program has no cycle for: drilled with a plain feed
    auto drill = std::make_unique<TOpManagerField>(OpKind::Drill);
    auto holes = std::make_unique<TCurvaNci>();
    AddVertex(*holes, StraightVertex({1, 1}));
    drill->NcCurves.Add(std::move(holes));
    p.operations.AddOperation(std::move(drill));
    p.services.ReturnPath(p.files.File("d.nc"));
    EXPECT_TRUE(p.runner.Run(p.operations, nullptr));
    EXPECT_TRUE(p.services.Messages.empty());
    EXPECT_TRUE(fs::exists(p.files.File("d.nc")));
  }
}

TEST(PostRunner, AMissingDefinitionIsNamedAndTheUserDecides) {
  TPosting p;
  test::AddSampleOperations(p.operations);
  p.context.Config().Pst = "Fanuc_nm";
  p.services.Answer(TMessageResult::No);
  EXPECT_FALSE(p.runner.Run(p.operations, nullptr));
  ASSERT_EQ(p.services.Messages.size(), 1u);
  EXPECT_NE(p.services.Messages[0].Text.find("Fanuc_nm.pst"), std::string::npos);
  EXPECT_EQ(p.services.Messages[0].Buttons, TMessageButtons::YesNo);
  EXPECT_TRUE(p.services.FileDialogs.empty());

  // Yes: the defaults, plain ISO with their own extension.
  p.services.Answer(TMessageResult::Yes);
  p.services.ReturnPath(p.files.File("plain"));
  ASSERT_TRUE(p.runner.Run(p.operations, nullptr));
  const std::string text = ReadWholeFile(p.files.File("plain.nc"));
  EXPECT_EQ(text.rfind("G0 Z5.000\r\nG0 X0.000 Y-3.000\r\n", 0), 0u);
}

// The external editor switched on but naming none (empty, or the Windows editor of older files) leaves
// the program to the built-in editor; a named one gets it.
TEST(PostRunner, AnUnnamedExternalEditorMeansTheBuiltInOne) {
  TPosting p;
  p.runner.OpenInEditor = [&p](const std::string& file) {
    p.opened.push_back("built-in " + file);
    return true;
  };
  p.context.Config().UseExtEditor = true;
  const std::string file = p.files.File("a.nc");
  for (const char* editor : {"", "Notepad.exe", "  notepad "}) {
    p.context.Config().ExtEditor = editor;
    EXPECT_TRUE(p.runner.OpenProgram(file));
    EXPECT_EQ(p.opened.back(), "built-in " + file) << editor;
  }
  p.context.Config().ExtEditor = "kate";
  EXPECT_TRUE(p.runner.OpenProgram(file));
  EXPECT_EQ(p.opened.back(), "kate " + file);
  // Switched off, a named editor waits for the switch.
  p.context.Config().UseExtEditor = false;
  EXPECT_TRUE(p.runner.OpenProgram(file));
  EXPECT_EQ(p.opened.back(), "built-in " + file);
  EXPECT_TRUE(p.services.Messages.empty());
  // A program longer than the built-in editor opens is left written; the status says so.
  WriteFileAtomically(file, "G0 X1\nG1 X2\n");
  p.runner.EditorMaxBytes = 11;
  const std::size_t opened = p.opened.size();
  EXPECT_TRUE(p.runner.OpenProgram(file));
  EXPECT_EQ(p.opened.size(), opened);
  ASSERT_FALSE(p.services.StatusTexts.empty());
  EXPECT_EQ(p.services.StatusTexts.back().rfind("a.nc: The program is 1 MB", 0), 0u) << p.services.StatusTexts.back();
  EXPECT_TRUE(p.services.Messages.empty());
}

TEST(PostRunner, AnEditorThatDoesNotStartIsReportedAfterTheProgramIsWritten) {
  TPosting p;
  test::AddSampleOperations(p.operations);
  p.openSucceeds = false;
  p.context.Config().ExtEditor = "no-such-editor";
  p.services.ReturnPath(p.files.File("a.nc"));
  EXPECT_TRUE(p.runner.Run(p.operations, nullptr));
  EXPECT_TRUE(fs::exists(p.files.File("a.nc")));
  ASSERT_EQ(p.services.Messages.size(), 1u);
  EXPECT_EQ(p.services.Messages[0].Text.rfind(p.Message(LangKey::ProgramWrittenNotOpened), 0), 0u);
  EXPECT_NE(p.services.Messages[0].Text.find("no-such-editor"), std::string::npos);
  // The real opener: a program that does not exist does not start.
  TPostRunner real(p.context);
  p.services.Messages.clear();
  EXPECT_FALSE(real.OpenProgram(p.files.File("a.nc")));
  EXPECT_EQ(p.services.Messages.size(), 1u);
}

TEST(PostRunner, ThePassCalculatorLearnsWhetherTheDefinitionCutsInOnePass) {
  TPosting p;
  fs::create_directories(p.user.Path() / "pst");
  WriteFileAtomically(p.user.File("pst/Lpj.pst"), "[Default]\nLPJ_Post=1\n");
  WriteFileAtomically(p.user.File("pst/Plain.pst"), "[Default]\nOmit_Z=0\n");
  WriteFileAtomically(p.user.File("pst/Bad.pst"), "[Default]\nOmit_Z=perhaps\n");
  const std::pair<const char*, bool> cases[] = {{"Lpj", true}, {"Plain", false}, {"Bad", false}, {"Missing", false}};
  for (const auto& [name, single] : cases) {
    p.context.Config().Pst = name;
    EXPECT_EQ(ConfiguredPostCutsInOnePass(p.context), single) << name;
  }
}

}  // namespace
}  // namespace vorlan
