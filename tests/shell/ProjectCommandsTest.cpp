// Open and Save of project files through the main window, answered by scripted user services.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "interaction/QZViewport2D.h"
#include "model/Entities.h"
#include "platform/Stream.h"
#include "shell/AppContext.h"
#include "shell/GraphicView.h"
#include "shell/MainWindow.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

struct ProjectCommands : ::testing::Test {
  test::TTempDir user, files;
  test::TScriptedUserServices services;
  TAppContext context{services, user.Path().string(), VORLAN_PROGRAM_DIR};
  TMainWindow window{context};

  void Draw() {
    window.Document().AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(100, 50)));
    window.Document().AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(50, 25), MakePoint2D(60, 25)));
  }
};

TEST_F(ProjectCommands, SavingAnEmptyDrawingAsksNothing) {
  window.SaveProject();
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, context.Language().LangString("405"));
  EXPECT_TRUE(services.FileDialogs.empty());
}

TEST_F(ProjectCommands, ANameWithoutExtensionGetsTheProjectOne) {
  Draw();
  services.ReturnPath(files.File("part"));
  services.ChooseFilter(1);
  window.SaveProject();
  EXPECT_TRUE(std::filesystem::exists(files.File("part.fwp")));
  EXPECT_EQ(window.windowTitle().toStdString(), "Vorlan - " + files.File("part.fwp"));
  ASSERT_EQ(services.FileDialogs.size(), 1u);
  EXPECT_EQ(services.FileDialogs[0].InitialFolder, "t");  // no file yet: proposed as "t"
}

TEST_F(ProjectCommands, TextFilesWriteNothing) {
  Draw();
  services.ReturnPath(files.File("part"));
  services.ChooseFilter(3);
  window.SaveProject();
  EXPECT_FALSE(std::filesystem::exists(files.File("part.txt")));
  EXPECT_FALSE(std::filesystem::exists(files.File("part.fwp")));
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, context.Language().LangString("403"));
  // Nothing was written: the title names no file that does not exist, and the list of recent files
  // does not offer it.
  EXPECT_EQ(window.windowTitle().toStdString(), "Vorlan");
  EXPECT_TRUE(window.CurrentFileName().empty());
  EXPECT_TRUE(context.Config().RecentFiles.empty());
}

TEST_F(ProjectCommands, DxfAndHpglFiltersWriteTheirFiles) {
  Draw();
  services.ReturnPath(files.File("part"));
  services.ChooseFilter(4);
  window.SaveProject();
  const std::string plot = ReadWholeFile(files.File("part.hgl"));
  EXPECT_EQ(plot.substr(0, 6), "IN;PA;");
  EXPECT_NE(plot.find("PD"), std::string::npos);
  // A plot cannot be opened: the drawing keeps its (lack of a) name.
  EXPECT_EQ(window.windowTitle().toStdString(), "Vorlan");
  EXPECT_TRUE(services.Messages.empty());

  services.ReturnPath(files.File("part"));
  services.ChooseFilter(2);
  window.SaveProject();
  const std::string dxf = files.File("part.dxf");
  EXPECT_TRUE(services.Messages.empty());
  EXPECT_EQ(window.windowTitle().toStdString(), "Vorlan - " + dxf);
  EXPECT_EQ(context.Config().RecentFiles, std::vector<std::string>{dxf});

  // The DXF opens again with the same line and circle.
  test::TScriptedUserServices otherServices;
  TAppContext otherContext(otherServices, user.Path().string(), VORLAN_PROGRAM_DIR);
  TMainWindow other(otherContext);
  other.OpenGeo(dxf);
  EXPECT_EQ(other.CurrentFileKind(), TFileKind::Dxf);
  ASSERT_EQ(other.Document().ObjectsCount(), 2);
  std::vector<std::string> classes;
  auto it = other.Document().ObjectsIterator();
  for (TGraphicObject* o : it) classes.emplace_back(o->ClassName());
  EXPECT_EQ(classes, (std::vector<std::string>{"TLine2D", "TCerchio2D"}));
}

TEST_F(ProjectCommands, AFailedSaveKeepsTheNameTitleAndPreviousFile) {
  Draw();
  const std::string file = files.File("part.fwp");
  services.ReturnPath(file);
  window.SaveProject();
  const std::string saved = ReadWholeFile(file);
  EXPECT_EQ(context.Config().RecentFiles, std::vector<std::string>{file});
  // A folder that does not exist cannot take the file.
  window.Document().AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(1, 1), MakePoint2D(2, 2)));
  services.ReturnPath(files.File("missing/other.fwp"));
  window.SaveProject();
  EXPECT_EQ(window.CurrentFileName(), file);
  EXPECT_EQ(window.windowTitle().toStdString(), "Vorlan - " + file);
  EXPECT_EQ(context.Config().RecentFiles, std::vector<std::string>{file});
  EXPECT_EQ(ReadWholeFile(file), saved);
  ASSERT_FALSE(services.Messages.empty());
  EXPECT_EQ(services.Messages.back().Icon, TMessageIcon::Error);
}

TEST_F(ProjectCommands, ASavedProjectOpensAgainWithTheSameDrawing) {
  Draw();
  window.Document().Layers.Item(0).SetName("Cut");
  const std::string file = files.File("part.fwp");
  services.ReturnPath(file);
  window.SaveProject();

  test::TScriptedUserServices otherServices;
  TAppContext otherContext(otherServices, user.Path().string(), VORLAN_PROGRAM_DIR);
  TMainWindow other(otherContext);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  other.OpenGeo(file);
  EXPECT_EQ(other.CurrentFileKind(), TFileKind::Project);
  EXPECT_EQ(other.Document().ObjectsCount(), 2);
  EXPECT_EQ(other.Document().Layers.Item(0).Name(), "Cut");
  EXPECT_EQ(other.windowTitle().toStdString(), "Vorlan - " + file);
  // Zoomed to the drawing: the circle's centre is in the middle of the view.
  const TPoint2D centre = other.Viewport().WorldToScreen(MakePoint2D(50, 25));
  const TScreenRect client = other.Viewport().ClientRect();
  EXPECT_NEAR(centre.X, (client.Right - client.Left) / 2.0, client.Right * 0.05);
}

TEST_F(ProjectCommands, OpeningAskToClearAndRefusesWhatItCannotRead) {
  Draw();
  services.Answer(TMessageResult::No);
  window.OpenGeo(files.File("x.fwp"));
  EXPECT_EQ(window.Document().ObjectsCount(), 2);  // No keeps the drawing

  const std::string broken = files.File("broken.fwp");
  WriteFileAtomically(broken, "QZ-001 not a drawing");
  services.Answer(TMessageResult::Yes);
  window.OpenGeo(broken);
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::Failed);
  EXPECT_EQ(services.Messages.back().Text, context.Language().LangString("458"));
  EXPECT_EQ(window.windowTitle().toStdString(), "Vorlan");

  window.OpenGeo(files.File("picture.png"));  // empty drawing now: nothing to ask
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::Failed);
}

TEST_F(ProjectCommands, DxfDrawingsOpenAndBrokenOnesAreReported) {
  window.OpenGeo(std::string(VORLAN_TEST_DATA_DIR) + "/files/layers.dxf");
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::Dxf);
  EXPECT_GT(window.Document().ObjectsCount(), 0);
  services.Answer(TMessageResult::Yes);  // clear the drawing for the next file
  window.OpenGeo(std::string(VORLAN_TEST_DATA_DIR) + "/files/truncated.dxf");
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::Failed);
  ASSERT_GE(services.Messages.size(), 3u);
  EXPECT_NE(services.Messages[services.Messages.size() - 2].Text.find("truncated"), std::string::npos);
  EXPECT_EQ(services.Messages.back().Text, context.Language().LangString("458"));
}

TEST_F(ProjectCommands, SvgDrawingsOpenZoomedAndBrokenOnesAreReported) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::string file = std::string(VORLAN_TEST_DATA_DIR) + "/files/svg_shapes.svg";
  window.OpenGeo(file);
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::Svg);
  EXPECT_EQ(window.Document().ObjectsCount(), 5);
  EXPECT_EQ(window.windowTitle().toStdString(), "Vorlan - " + file);
  EXPECT_EQ(services.Progress, (std::vector<int>{20, 0}));
  // Zoomed to the drawing's extents, (0, -50)-(100, 0): all of it in the view, and filling it in one
  // direction but for the margin.
  const TPoint2D corner1 = window.Viewport().WorldToScreen(MakePoint2D(0, -50));
  const TPoint2D corner2 = window.Viewport().WorldToScreen(MakePoint2D(100, 0));
  const TScreenRect client = window.Viewport().ClientRect();
  for (const TPoint2D& p : {corner1, corner2}) {
    EXPECT_GE(p.X, client.Left);
    EXPECT_LE(p.X, client.Right);
    EXPECT_GE(p.Y, client.Top);
    EXPECT_LE(p.Y, client.Bottom);
  }
  const double fill = std::max(std::abs(corner2.X - corner1.X) / (client.Right - client.Left),
                               std::abs(corner2.Y - corner1.Y) / (client.Bottom - client.Top));
  EXPECT_GT(fill, 0.8);

  // A broken file after clearing: the reader's message with its line, then the general one; nothing of
  // the file in the drawing and the layers untouched.
  services.Answer(TMessageResult::Yes);
  const std::size_t before = services.Messages.size();
  window.OpenGeo(std::string(VORLAN_TEST_DATA_DIR) + "/files/svg_broken.svg");
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::Failed);
  ASSERT_EQ(services.Messages.size(), before + 3);  // the question, the reader's message, String/458
  EXPECT_EQ(services.Messages[before + 1].Text, "not well-formed (invalid token) at line 5");
  EXPECT_EQ(services.Messages.back().Text, context.Language().LangString("458"));
  EXPECT_EQ(window.Document().ObjectsCount(), 0);
  EXPECT_FALSE(window.Document().Layers.Item(155).Modified);
  EXPECT_EQ(window.windowTitle().toStdString(), "Vorlan");
}

}  // namespace
}  // namespace vorlan
