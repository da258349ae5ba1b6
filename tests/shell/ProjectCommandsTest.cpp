// Open and Save of project files through the main window, answered by scripted user services.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "editing/UndoRedo.h"
#include "interaction/QZViewport2D.h"
#include "model/Entities.h"
#include "platform/Stream.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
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
  EXPECT_EQ(services.Messages[0].Text, context.Language().LangString(LangKey::NothingToWriteText));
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
  // No file yet: proposed under the name the title bar shows.
  EXPECT_EQ(services.FileDialogs[0].InitialFolder, context.Language().LangString(LangKey::Untitled));
}

TEST_F(ProjectCommands, TheSaveDialogOffersOnlyTheTypesItWrites) {
  Draw();
  services.ReturnPath(files.File("part"));
  window.SaveProject();
  ASSERT_EQ(services.FileDialogs.size(), 1u);
  const std::string& filter = services.FileDialogs[0].Filter;
  EXPECT_EQ(filter.find("Txt"), std::string::npos) << filter;
  EXPECT_EQ(filter.find("*.TXT"), std::string::npos) << filter;
  // Three types, each one written.
  EXPECT_EQ(std::count(filter.begin(), filter.end(), '|'), 5) << filter;
  EXPECT_TRUE(std::filesystem::exists(files.File("part.fwp")));
}

TEST_F(ProjectCommands, DxfAndHpglFiltersWriteTheirFiles) {
  Draw();
  services.ReturnPath(files.File("part"));
  services.ChooseFilter(3);
  EXPECT_FALSE(window.SaveProject());
  const std::string plot = ReadWholeFile(files.File("part.hgl"));
  EXPECT_EQ(plot.substr(0, 6), "IN;PA;");
  EXPECT_NE(plot.find("PD"), std::string::npos);
  // A plot cannot be opened: the drawing keeps its (lack of a) name and stays unsaved.
  EXPECT_TRUE(window.CurrentFileName().empty());
  EXPECT_TRUE(window.DrawingModified());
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

TEST_F(ProjectCommands, WhatCannotBeOpenedLeavesTheDrawingItsHistoryAndTitleAsTheyWere) {
  // A drawn line with its undo step, and a name.
  services.ReturnPath(files.File("mine.fwp"));
  Draw();
  window.SaveProject();
  // As a command does it: the step first, then the change.
  const std::int32_t id = 1000;
  window.UndoManager().Record(UndoKind::Create, std::span<const std::int32_t>(&id, 1));
  window.Document().AddObject(id, std::make_unique<TLine2D>(0, MakePoint2D(5, 5), MakePoint2D(9, 9)));
  ASSERT_TRUE(window.DrawingModified());
  const std::string title = window.windowTitle().toStdString();
  EXPECT_EQ(title, "Vorlan - " + files.File("mine.fwp") + " *");

  const std::string brokenDxf = std::string(VORLAN_TEST_DATA_DIR) + "/files/truncated.dxf";
  const std::string brokenProject = files.File("cut.fwp");
  {
    // A project cut short inside its drawing.
    TQZCmp2D other;
    other.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 1)));
    other.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(1, 1), MakePoint2D(2, 0)));
    TMemoryStream bytes;
    other.SaveToStream(bytes);
    WriteFileAtomically(brokenProject, bytes.Bytes().substr(0, bytes.Bytes().size() - 30));
  }
  struct TCase {
    const char* what;
    std::string path;  // empty: Escape in the open dialog
    std::size_t messages;
  };
  const TCase cases[] = {
      {"Escape in the open dialog", "", 0},
      {"a broken DXF file", brokenDxf, 1},
      {"a project cut short", brokenProject, 1},
      {"a file of no known kind", files.File("picture.png"), 1},
      {"a file that is not there", files.File("missing.fwp"), 1},
  };
  for (const TCase& c : cases) {
    services.Messages.clear();
    services.ReturnPath(c.path);
    window.OpenGeo("");
    EXPECT_EQ(window.Document().ObjectsCount(), 3) << c.what;
    EXPECT_NE(window.Document().GetObject(id), nullptr) << c.what;
    EXPECT_EQ(window.UndoManager().StepCount(), 1u) << c.what;
    EXPECT_TRUE(window.DrawingModified()) << c.what;
    EXPECT_EQ(window.windowTitle().toStdString(), title) << c.what;
    EXPECT_EQ(window.CurrentFileName(), files.File("mine.fwp")) << c.what;
    EXPECT_EQ(window.CurrentFileKind(), TFileKind::None) << c.what;
    // No question about saving: nothing would replace the drawing.
    ASSERT_EQ(services.Messages.size(), c.messages) << c.what;
    if (c.messages > 0) {
      EXPECT_EQ(services.Messages.back().Text.rfind(c.path + "\n\n", 0), 0u) << c.what;
    }
  }
  // The undo history still works on the drawing it was made for.
  window.UndoClick();
  EXPECT_EQ(window.Document().GetObject(id), nullptr);
  EXPECT_FALSE(window.DrawingModified());
  EXPECT_EQ(window.windowTitle().toStdString(), "Vorlan - " + files.File("mine.fwp"));
}

TEST_F(ProjectCommands, NewOpenAndQuitAskToSaveOnlyWhenThereAreChanges) {
  const std::string project = files.File("saved.fwp");
  // Nothing changed: no question anywhere.
  window.NewDrawing();
  EXPECT_TRUE(services.Messages.empty());
  Draw();
  services.ReturnPath(project);
  ASSERT_TRUE(window.SaveProject());
  EXPECT_FALSE(window.DrawingModified());
  window.OpenGeo(project);
  EXPECT_TRUE(services.Messages.empty());
  EXPECT_EQ(window.Document().ObjectsCount(), 2);

  // A change: New asks. Cancel keeps everything.
  Draw();
  window.UpdateCommandStates();
  EXPECT_EQ(window.windowTitle().toStdString(), "Vorlan - " + project + " *");
  services.Answer(TMessageResult::Cancel);
  window.NewDrawing();
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, "Save the changes to saved.fwp?");
  EXPECT_EQ(services.Messages[0].Buttons, TMessageButtons::SaveDiscardCancel);
  EXPECT_EQ(window.Document().ObjectsCount(), 4);
  // Open asks after the file was read; Save saves, then the file opens.
  services.Answer(TMessageResult::Yes);
  const std::string copy = files.File("copy.fwp");
  services.ReturnPath(copy);
  window.OpenGeo(project);
  EXPECT_EQ(window.Document().ObjectsCount(), 2);
  EXPECT_EQ(window.CurrentFileName(), project);
  EXPECT_FALSE(window.DrawingModified());
  {
    TQZCmp2D saved;
    TMemoryStream in(ReadWholeFile(copy));
    saved.LoadFromStream(in);
    EXPECT_EQ(saved.ObjectsCount(), 4);
  }
  // Discard lets the changes go.
  Draw();
  services.Answer(TMessageResult::No);
  window.NewDrawing();
  EXPECT_EQ(window.Document().ObjectsCount(), 0);
  EXPECT_FALSE(window.DrawingModified());
  EXPECT_EQ(window.windowTitle().toStdString(), "Vorlan");
  // Quit: Cancel keeps the window, an unchanged drawing closes without a word.
  Draw();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::size_t asked = services.Messages.size();
  services.Answer(TMessageResult::Cancel);
  EXPECT_FALSE(window.close());
  EXPECT_EQ(services.Messages.size(), asked + 1);
  EXPECT_EQ(services.Messages.back().Text,
            "Save the changes to " + context.Language().LangString(LangKey::Untitled) + "?");
  services.Answer(TMessageResult::No);
  window.NewDrawing();
  EXPECT_EQ(services.Messages.size(), asked + 2);
  EXPECT_TRUE(window.close());
  EXPECT_EQ(services.Messages.size(), asked + 2);
}

TEST_F(ProjectCommands, AProjectWhoseOperationsCannotBeReadOpensWithItsDrawingAndSavingAsksFirst) {
  const std::string source = std::string(VORLAN_TEST_DATA_DIR) + "/machining/three-operations.fwp";
  const std::string bytes = ReadWholeFile(source);
  const std::string cut = files.File("cut.fwp");
  WriteFileAtomically(cut, bytes.substr(0, bytes.size() - 40));
  window.OpenGeo(cut);
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::Project);
  EXPECT_EQ(window.Document().ObjectsCount(), 5);
  EXPECT_TRUE(context.Operations().Empty());
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, context.Language().LangString(LangKey::OperationsNotRead));
  // Saving asks before the operations are left out: No writes nothing.
  services.ReturnPath(cut);
  services.Answer(TMessageResult::No);
  EXPECT_FALSE(window.SaveProject());
  EXPECT_EQ(services.Messages.back().Text, context.Language().LangString(LangKey::OperationsNotReadSaveAnyway));
  EXPECT_EQ(ReadWholeFile(cut), bytes.substr(0, bytes.size() - 40));
  // Yes writes the drawing without them, and the next save asks no more.
  services.ReturnPath(cut);
  services.Answer(TMessageResult::Yes);
  EXPECT_TRUE(window.SaveProject());
  const std::size_t asked = services.Messages.size();
  services.ReturnPath(cut);
  EXPECT_TRUE(window.SaveProject());
  EXPECT_EQ(services.Messages.size(), asked);
}

TEST_F(ProjectCommands, DxfDrawingsOpenAndBrokenOnesAreReported) {
  window.OpenGeo(std::string(VORLAN_TEST_DATA_DIR) + "/files/layers.dxf");
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::Dxf);
  EXPECT_GT(window.Document().ObjectsCount(), 0);
  const int count = window.Document().ObjectsCount();
  window.OpenGeo(std::string(VORLAN_TEST_DATA_DIR) + "/files/truncated.dxf");
  // The drawing that was open stays, with its kind.
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::Dxf);
  EXPECT_EQ(window.Document().ObjectsCount(), count);
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages.back().Text,
            std::string(VORLAN_TEST_DATA_DIR) +
                "/files/truncated.dxf\n\nThe DXF file is truncated: it ends at line 24 inside a section.");
}

TEST_F(ProjectCommands, SvgDrawingsOpenZoomedAndBrokenOnesAreReported) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::string file = std::string(VORLAN_TEST_DATA_DIR) + "/files/svg_shapes.svg";
  window.OpenGeo(file);
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::Svg);
  EXPECT_EQ(window.Document().ObjectsCount(), 5);
  EXPECT_EQ(window.windowTitle().toStdString(), "Vorlan - " + file);
  // Read once, on the side on a worker (whose progress its dialog shows), and moved into the drawing: the
  // status bar's progress is only cleared.
  EXPECT_EQ(services.Progress, (std::vector<int>{0}));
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

  // A broken file: the reader's message with its line, then the general one; nothing of the file in
  // the drawing, which stays as it was, and the layers untouched.
  window.Document().AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 1)));
  window.UpdateCommandStates();
  const bool layerModified = window.Document().Layers.Item(155).Modified;
  const std::size_t before = services.Messages.size();
  window.OpenGeo(std::string(VORLAN_TEST_DATA_DIR) + "/files/svg_broken.svg");
  EXPECT_EQ(window.CurrentFileKind(), TFileKind::Svg);
  ASSERT_EQ(services.Messages.size(), before + 1);  // one message: the file, what is wrong and where
  EXPECT_EQ(services.Messages[before].Text,
            std::string(VORLAN_TEST_DATA_DIR) + "/files/svg_broken.svg\n\nnot well-formed (invalid token) at line 5");
  EXPECT_EQ(window.Document().ObjectsCount(), 6);
  EXPECT_EQ(window.Document().Layers.Item(155).Modified, layerModified);
  EXPECT_EQ(window.windowTitle().toStdString(), "Vorlan - " + file + " *");
}

}  // namespace
}  // namespace vorlan
