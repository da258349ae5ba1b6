// "vorlan FILE": the command line read with QCommandLineParser, and the files it names opened in the real
// window as the Open command opens them.

#include "shell/main/CommandLine.h"

#include <gtest/gtest.h>

#include <QDir>

#include <filesystem>
#include <memory>

#include "files/OpenFile.h"
#include "model/QZCmp2D.h"
#include "shell/main/AppContext.h"
#include "shell/main/MainWindow.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

// The data directory comes from a compile definition, so the tests open the repository's sample
// files wherever they are built.
const std::string DataDir = std::string(VORLAN_TEST_DATA_DIR) + "/files";

// Each test gets a fresh temporary user directory, a scripted user-services object that records
// messages instead of showing them, and a real main window.
struct CommandLine : ::testing::Test {
  test::TTempDir user;
  test::TScriptedUserServices services;
  std::unique_ptr<TAppContext> context;
  std::unique_ptr<TMainWindow> window;

  void SetUp() override {
    context = std::make_unique<TAppContext>(services, user.Path().string(), VORLAN_PROGRAM_DIR);
    window = std::make_unique<TMainWindow>(*context);
    window->resize(900, 700);
    // Messages from building the window are dropped, so each test sees only those its own Open
    // produces.
    services.Messages.clear();
  }
  // The window is destroyed before the context because it was built from a reference to that
  // context.
  void TearDown() override {
    window.reset();
    context.reset();
  }
  void Open(const std::vector<std::string>& files) {
    OpenCommandLineFiles(*window, services, context->Language(), files);
  }
};

// The program name is dropped and the order is kept. Relative names are joined to the current
// directory and cleaned, so "../up.fwp" becomes the parent of cwd plus "/up.fwp". Absolute paths,
// spaces included, pass as they are.
TEST_F(CommandLine, FilesComeBackAsAbsolutePathsInTheirOrder) {
  const QString cwd = QDir::currentPath();
  EXPECT_EQ(ParseCommandLine({"vorlan"}), std::vector<std::string>{});
  EXPECT_EQ(ParseCommandLine({"vorlan", "plate.dxf", "/tmp/a b.svg", "../up.fwp"}),
            (std::vector<std::string>{(cwd + "/plate.dxf").toStdString(), "/tmp/a b.svg",
                                      QDir::cleanPath(cwd + "/../up.fwp").toStdString()}));
}

TEST_F(CommandLine, TheFileOpensAsWithTheOpenCommand) {
  for (const char* name : {"layers.dxf", "svg_shapes.svg"}) {
    SCOPED_TRACE(name);
    // Tearing down and setting up again gives each file an empty window, recent list and message
    // list.
    TearDown();
    SetUp();
    const std::string file = DataDir + "/" + name;
    Open({file});
    EXPECT_NE(window->CurrentFileKind(), TFileKind::Failed);
    EXPECT_EQ(window->CurrentFileName(), file);
    EXPECT_GT(window->Document().ObjectsCount(), 0);
    EXPECT_TRUE(services.Messages.empty());
    EXPECT_EQ(window->RecentFiles().front(), file);
  }
}

// A missing file and a file of a type the program does not read: the Open command's messages, the
// empty drawing as it was, and no recent file.
TEST_F(CommandLine, AFileThatCannotBeReadIsSaidAndLeavesAnEmptyDrawing) {
  // Both file names point into an empty temporary directory, so neither file exists.
  test::TTempDir files;
  const std::string missing = files.File("missing.dxf");
  Open({missing});
  EXPECT_EQ(window->CurrentFileKind(), TFileKind::None);
  ASSERT_EQ(services.Messages.size(), 1u);  // one message: the file and what is wrong with it
  // rfind at position 0 checks for a prefix: the text must start with the path followed by a blank
  // line.
  EXPECT_EQ(services.Messages[0].Text.rfind(missing + "\n\n", 0), 0u) << services.Messages[0].Text;
  EXPECT_NE(services.Messages[0].Text.find("No such file or directory"), std::string::npos);
  EXPECT_EQ(window->Document().ObjectsCount(), 0);
  EXPECT_TRUE(window->RecentFiles().empty());
  EXPECT_TRUE(window->isEnabled());

  services.Messages.clear();
  Open({files.File("notes.txt")});
  EXPECT_EQ(window->CurrentFileKind(), TFileKind::None);
  ASSERT_EQ(services.Messages.size(), 1u);
  // For this file the whole text is the path, a blank line, and the language's "file not opened"
  // string.
  EXPECT_EQ(services.Messages[0].Text,
            files.File("notes.txt") + "\n\n" + context->Language().LangString(LangKey::FileNotOpened));
}

TEST_F(CommandLine, OnlyTheFirstOfSeveralFilesOpensAndTheOthersAreNamed) {
  const std::string first = DataDir + "/layers.dxf";
  const std::string second = DataDir + "/svg_shapes.svg";
  // The third path is never opened, so it need not exist. One Information message names the
  // ignored files, each on its own line after the msgIgnored text.
  Open({first, second, "/tmp/third.fwp"});
  EXPECT_EQ(window->CurrentFileName(), first);
  EXPECT_EQ(window->RecentFiles(), std::vector<std::string>{first});
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Icon, TMessageIcon::Information);
  EXPECT_EQ(services.Messages[0].Text,
            context->Language().Lookup("CommandLine", "msgIgnored") + "\n" + second + "\n/tmp/third.fwp");
}

}  // namespace
}  // namespace vorlan
