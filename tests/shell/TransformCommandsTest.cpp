// The transform commands in the main window as a user runs them: the Transform drop-down shows each
// command's panel (and the panel goes when the command ends), a traced outline taken by window is
// scaled to a typed factor, turned by a typed angle and mirrored across an axis, each undone by the undo
// button; node editing and measuring sit in the Modify and Analyse drop-downs.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "editing/InfoEdit.h"
#include "editing/Transforms.h"
#include "interaction/QZViewport2D.h"
#include "model/Entities.h"
#include "platform/Stream.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/ToolWindow.h"
#include "shell/panels/TransformPanels.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

struct TransformMenu : test::TWindowTest {
  TransformMenu() {
    ShowWindow(MakeRect2D(-50, -50, 150, 150));
    // The typed values go to the command as when the mouse has left the view for the panel.
    auto* panels = window.findChild<TTransformPanels*>("TransformPanels");
    EXPECT_NE(panels, nullptr);
    if (panels) panels->MouseOverView = [] { return false; };
  }
  // The traced outline: a closed polyline, taken by a window around it.
  std::int32_t AddOutline() {
    const std::vector<TPoint2D> points{MakePoint2D(20, 20), MakePoint2D(40, 20), MakePoint2D(40, 30),
                                       MakePoint2D(20, 30), MakePoint2D(20, 20)};
    const std::int32_t id = window.Document().AddObject(-1, std::make_unique<TPolyline2D>(-1, points))->ID;
    window.Viewport().Repaint();
    return id;
  }
  void SelectByWindow() {
    ClickAt(10, 10);
    ClickAt(50, 45);
    ASSERT_EQ(State(), "TSCTransformaOggetti");
  }
  TPoint2D Vertex(std::int32_t id, std::uint32_t i) {
    return static_cast<TPolyline2D*>(window.Document().GetObject(id))->WorldPoint(i);
  }
};

TEST_F(TransformMenu, EachEntryShowsItsPanelWhichGoesWithTheCommand) {
  TToolWindow& tools = window.ToolWindow();
  const std::pair<const char*, const char*> entries[] = {
      {"mnuTranslate", "twTrans"}, {"mnuRotate", "twRotate"}, {"mnuMirror", "twMirror"}, {"mnuScale", "twScale"}};
  for (const auto& [entry, title] : entries) {
    SCOPED_TRACE(entry);
    Find(entry)->trigger();
    EXPECT_TRUE(tools.PanelShowing());
    EXPECT_EQ(tools.PanelTitleKey(), title);
    EXPECT_FALSE(Find<QToolBar>("tbrEdit")->isEnabled());
    EXPECT_EQ(State(), "TCAD2DSelectObjects");
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(tools.PanelShowing());
    EXPECT_TRUE(Find<QToolBar>("tbrEdit")->isEnabled());
    EXPECT_EQ(State(), "TCADIdleState");
  }
  EXPECT_EQ(Find("sbtXform")->data().toInt(), CommandNumber(CommandId::Scale));  // the last chosen
  EXPECT_EQ(window.RecentCommands().front(), CommandId::Scale);
  QStringList modify, analyse;
  for (QAction* action : Find("sbtModify")->menu()->actions()) modify << action->objectName();
  for (QAction* action : Find("sbtAnalyze")->menu()->actions()) analyse << action->objectName();
  EXPECT_TRUE(modify.contains("mnuMoveNode"));
  EXPECT_TRUE(analyse.contains("mnuDistance"));
}

TEST_F(TransformMenu, ATracedOutlineScaledTurnedAndMirroredByTypedValuesThenUndone) {
  const std::int32_t outline = AddOutline();
  const std::string before = Bytes();
  Find<QToolButton>("sbtWinSel")->click();  // select by window
  ASSERT_TRUE(context.Transforms().WindowSelect);

  // Scale to twice the size about (20, 20).
  Find("mnuScale")->trigger();
  SelectByWindow();
  ClickAt(20, 20);
  Type("txtScaleX", "2");
  Find<QPushButton>("sbtScaleOk")->click();
  EXPECT_EQ(State(), "TCADIdleState");
  EXPECT_FALSE(window.ToolWindow().PanelShowing());
  EXPECT_NEAR(Vertex(outline, 2).X, 60, 1e-6);
  EXPECT_NEAR(Vertex(outline, 2).Y, 40, 1e-6);
  const std::string scaled = Bytes();

  // A quarter turn about (20, 20).
  Find("mnuRotate")->trigger();
  ClickAt(5, 5);
  ClickAt(95, 95);
  ASSERT_EQ(State(), "TSCTransformaOggetti");
  ClickAt(20, 20);
  Type("txtRotateAngle", "90");
  Find<QPushButton>("sbtRotateOk")->click();
  EXPECT_NEAR(Vertex(outline, 1).X, 20, 1e-4);
  EXPECT_NEAR(Vertex(outline, 1).Y, 60, 1e-4);
  const std::string turned = Bytes();

  // Mirrored across the Y axis: the first move over the view applies it.
  Find("mnuMirror")->trigger();
  Find<QListWidget>("gprMirrorAxis")->setCurrentRow(2);
  ClickAt(-40, -40);
  ClickAt(140, 140);
  QTest::mouseMove(&window.GraphicView(), QPoint(30, 30));
  EXPECT_EQ(State(), "TCADIdleState");
  EXPECT_NEAR(Vertex(outline, 1).X, -20, 1e-4);
  context.Transforms().MirrorAxis = TMirrorAxis::TwoPoints;

  Find("sbtUndo")->trigger();
  EXPECT_EQ(Bytes(), turned);
  Find("sbtUndo")->trigger();
  EXPECT_EQ(Bytes(), scaled);
  Find("sbtUndo")->trigger();
  EXPECT_EQ(Bytes(), before);
  EXPECT_TRUE(services.Messages.empty());
}

TEST_F(TransformMenu, CopiesAndTheirCountComeFromThePanelAndTheCursorFillsTheFields) {
  AddOutline();
  Find<QToolButton>("sbtWinSel")->click();
  Find("mnuTranslate")->trigger();
  Find<QRadioButton>("rbtTransCopy")->click();
  Type("txtTransRepeat", "2");
  EXPECT_TRUE(context.Transforms().CopyMode);
  EXPECT_EQ(context.Transforms().Copies, 2);
  SelectByWindow();
  ClickAt(20, 20);
  const TPoint2D p = window.Viewport().WorldToScreen(MakePoint2D(30, 25));
  QTest::mouseMove(&window.GraphicView(), QPoint(int(std::lround(p.X)), int(std::lround(p.Y))));
  EXPECT_EQ(Find<QLineEdit>("txtTransDx")->text().toStdString(),
            context.Config().FormatLength(window.Program().GetSnappedPoint().X - 20));
  ClickAt(30, 25);
  EXPECT_EQ(window.Document().ObjectsCount(), 3);
  // The other panels show the same choice.
  Find("mnuRotate")->trigger();
  EXPECT_TRUE(Find<QRadioButton>("rbtRotateCopy")->isChecked());
  EXPECT_EQ(Find<QLineEdit>("txtRotateRepeat")->text(), "2");
  QTest::keyClick(&window, Qt::Key_Escape);
}

}  // namespace
}  // namespace vorlan
