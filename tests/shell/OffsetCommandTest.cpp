// The offset command in the main window as a user runs it: the Modify drop-down's entry shows the offset
// panel, a traced outline picked in the view is previewed at the typed distance, flipped and committed
// by OK (which closes the panel), then undone; in move mode the outline goes and comes back with undo;
// Escape in the panel discards the command without touching the drawing.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

#include "editing/Offset.h"
#include "interaction/QZViewport2D.h"
#include "model/Entities.h"
#include "platform/Stream.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/ToolWindow.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

struct OffsetMenu : test::TWindowTest {
  OffsetMenu() { ShowWindow(MakeRect2D(-50, -50, 150, 150)); }
  // The traced outline: a closed polyline of 20 x 10.
  std::int32_t AddOutline() {
    const std::vector<TPoint2D> points{MakePoint2D(20, 20), MakePoint2D(40, 20), MakePoint2D(40, 30),
                                       MakePoint2D(20, 30), MakePoint2D(20, 20)};
    const std::int32_t id = window.Document().AddObject(-1, std::make_unique<TPolyline2D>(-1, points))->ID;
    window.Viewport().Repaint();
    return id;
  }
  // The box of the entity's world points.
  TRect2D BoxOf(std::int32_t id) {
    auto* polyline = dynamic_cast<TPolyline2D*>(window.Document().GetObject(id));
    EXPECT_NE(polyline, nullptr);
    TRect2D box = MakeRect2D(1e9, 1e9, -1e9, -1e9);
    if (!polyline) return box;
    for (std::uint32_t i = 0; i < polyline->ControlPoints().Count(); ++i) {
      const TPoint2D p = polyline->WorldPoint(i);
      box = MakeRect2D(std::min(box.Corner1.X, p.X), std::min(box.Corner1.Y, p.Y), std::max(box.Corner2.X, p.X),
                       std::max(box.Corner2.Y, p.Y));
    }
    return box;
  }
  void ExpectBox(std::int32_t id, double x0, double y0, double x1, double y1) {
    const TRect2D box = BoxOf(id);
    EXPECT_NEAR(box.Corner1.X, x0, 1e-9);
    EXPECT_NEAR(box.Corner1.Y, y0, 1e-9);
    EXPECT_NEAR(box.Corner2.X, x1, 1e-9);
    EXPECT_NEAR(box.Corner2.Y, y1, 1e-9);
  }
};

TEST_F(OffsetMenu, ATracedOutlineOffsetPreviewedFlippedCommittedAndUndone) {
  const std::int32_t outline = AddOutline();
  const std::string before = Bytes();
  QStringList modify;
  for (QAction* action : Find("sbtModify")->menu()->actions()) modify << action->objectName();
  EXPECT_TRUE(modify.contains("mnuOffset"));

  Find("mnuOffset")->trigger();
  TToolWindow& tools = window.ToolWindow();
  EXPECT_TRUE(tools.PanelShowing());
  EXPECT_EQ(tools.PanelTitleKey(), "twOffset");
  EXPECT_EQ(Find<QLineEdit>("txtOffsetDist")->text(), "1");
  EXPECT_EQ(State(), "TQZ2D_Select1Object");
  ClickAt(30, 20);
  // The pick ends the selection; the panel stays for the distance, the side and OK.
  EXPECT_EQ(State(), "TCADIdleState");
  EXPECT_TRUE(tools.PanelShowing());
  ASSERT_NE(context.Offset().Current, nullptr);
  EXPECT_EQ(context.Offset().Current->SourceID, outline);
  Type("txtOffsetDist", "2");
  EXPECT_EQ(context.Offset().Current->Distance, 2);
  Find<QPushButton>("sbtFlipOffset")->click();
  EXPECT_EQ(Bytes(), before);  // only previewed so far
  Find<QPushButton>("sbtOffsetOk")->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !tools.PanelShowing(); }));
  EXPECT_EQ(context.Offset().Current, nullptr);
  ASSERT_EQ(window.Document().ObjectsCount(), 2);
  const std::int32_t copy = window.Document().NextObjectID() - 1;
  ExpectBox(copy, 22, 22, 38, 28);  // flipped: inside by 2
  ExpectBox(outline, 20, 20, 40, 30);
  Find("sbtUndo")->trigger();
  EXPECT_EQ(Bytes(), before);
}

TEST_F(OffsetMenu, MoveModeReplacesTheOutlineUntilUndone) {
  const std::int32_t outline = AddOutline();
  const std::string before = Bytes();
  Find("mnuOffset")->trigger();
  Find<QRadioButton>("rbtOffsetMove")->click();
  ClickAt(40, 25);
  Find<QPushButton>("sbtOffsetOk")->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.Document().GetObject(outline) == nullptr; }));
  ASSERT_EQ(window.Document().ObjectsCount(), 1);
  ExpectBox(window.Document().NextObjectID() - 1, 19, 19, 41, 31);  // grown by the field's 1
  Find("sbtUndo")->trigger();
  EXPECT_EQ(Bytes(), before);
  Find<QRadioButton>("rbtOffsetCopy")->click();
  EXPECT_FALSE(context.Offset().MoveMode);
}

TEST_F(OffsetMenu, EscapeDiscardsTheCommand) {
  AddOutline();
  const std::string before = Bytes();
  Find("mnuOffset")->trigger();
  ClickAt(30, 30);
  ASSERT_NE(context.Offset().Current, nullptr);
  // The pick has ended the selection: Escape goes to the panel, which closes as its Cancel does.
  QTest::keyClick(&window.ToolWindow(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.ToolWindow().PanelShowing(); }));
  EXPECT_EQ(context.Offset().Current, nullptr);
  EXPECT_EQ(Bytes(), before);
  EXPECT_TRUE(Find<QToolBar>("tbrEdit")->isEnabled());
}

}  // namespace
}  // namespace vorlan
