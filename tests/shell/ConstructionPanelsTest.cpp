// The construction commands in the main window: the points-along page picks a chain, shows its length,
// works out the number of points from a typed spacing and adds the points with OK (Cancel leaves the
// drawing and drops the chain); the point grid from the Point drop-down is run again by an edit of the
// parameter panel while it follows the cursor; the construction entries sit in their drop-downs.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "editing/InfoEdit.h"
#include "editing/PointPatterns.h"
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

struct ConstructionWindow : test::TWindowTest {
  ConstructionWindow() { ShowWindow(MakeRect2D(-50, -50, 150, 150)); }
  // A pick exactly at a world point, as a typed coordinate gives it (a pick aperture is only a few
  // pixels wide).
  void PickAt(double x, double y) {
    window.Program().SetCurrentViewportPoint(MakePoint2D(x, y));
    window.Program().SendCADEvent(ceMouseUp, mbLeft, 0, 0);
  }
  // An open chain of length 100: 40 along, then 60 up.
  void AddChain() {
    window.Document().AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(0, 0), MakePoint2D(40, 0)));
    window.Document().AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(40, 0), MakePoint2D(40, 60)));
    window.Viewport().Repaint();
  }
  std::vector<TPointXY> PointEntities() {
    std::vector<TPointXY> points;
    auto it = window.Document().ObjectsIterator();
    for (TGraphicObject* item : it)
      if (auto* point = dynamic_cast<TPunto2D*>(item)) points.push_back(ToPointXY(point->WorldPoint(0)));
    return points;
  }
};

TEST_F(ConstructionWindow, TheConstructionEntriesSitInTheirDropDowns) {
  QStringList point, line, arc;
  for (QAction* action : Find("sbtPoint")->menu()->actions()) point << action->objectName();
  for (QAction* action : Find("sbtLine")->menu()->actions()) line << action->objectName();
  for (QAction* action : Find("sbtArc")->menu()->actions()) arc << action->objectName();
  EXPECT_EQ(point, QStringList({"mnuPointPosition", "mnuPointGrid", "mnuBoltPoint", "mnuPtAlong"}));
  for (const char* name : {"mnuLinePerp", "mnuLineTangent2Arc", "mnuLineTangentAngle"})
    EXPECT_TRUE(line.contains(name)) << name;
  for (const char* name : {"mnuArcTangent1", "mnuArcTangent2"}) EXPECT_TRUE(arc.contains(name)) << name;
}

TEST_F(ConstructionWindow, PointsAlongAPickedChainAreAddedWithOk) {
  AddChain();
  TToolWindow& tools = window.ToolWindow();
  Find("mnuPtAlong")->trigger();
  ASSERT_TRUE(tools.PanelShowing());
  EXPECT_EQ(tools.PanelTitleKey(), "twPtAlong");
  Find<QCheckBox>("chkAlPoints")->setChecked(true);
  Find<QCheckBox>("chkAlHoles")->setChecked(true);
  Type("txtHoleDia", "2");
  Find<QPushButton>("sbtPtAlongChain")->click();
  PickAt(20, 0);
  EXPECT_EQ(Find<QLineEdit>("txtLength")->text().toStdString(), context.Config().FormatLength(100));
  EXPECT_EQ(Find<QLineEdit>("txtBtPoints")->text().toStdString(), context.Config().FormatLength(50));
  EXPECT_EQ(window.Document().ObjectsCount(), 2);  // the preview adds nothing

  // A spacing of 20 gives 100 / 20 = 5 points.
  Type("txtBtPoints", "20");
  QTest::keyClick(Find<QLineEdit>("txtBtPoints"), Qt::Key_Return);
  EXPECT_EQ(Find<QLineEdit>("txtNumPtAlong")->text(), "5");
  Find<QPushButton>("sbtPtAlongOk")->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !tools.PanelShowing(); }));
  const std::vector<TPointXY> points = PointEntities();
  ASSERT_EQ(points.size(), 5u);
  EXPECT_NEAR(points[2].X, 40, 1e-9);
  EXPECT_NEAR(points[2].Y, 10, 1e-9);
  EXPECT_EQ(window.Document().ObjectsCount(), 12);  // and a hole about each
}

TEST_F(ConstructionWindow, CancelLeavesTheDrawingAndDropsTheChain) {
  AddChain();
  const std::string before = Bytes();
  Find("mnuPtAlong")->trigger();
  Find<QCheckBox>("chkAlPoints")->setChecked(true);
  Find<QPushButton>("sbtPtAlongChain")->click();
  EXPECT_EQ(State(), "TQZ2D_Select1Object");
  PickAt(40, 30);
  EXPECT_EQ(State(), "TCADIdleState");
  EXPECT_EQ(context.Chains().WorkingChains.Count(), 1u);
  Find<QPushButton>("sbtPtAlongCan")->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.ToolWindow().PanelShowing(); }));
  EXPECT_TRUE(context.Chains().WorkingChains.Empty());
  EXPECT_EQ(Bytes(), before);
}

TEST_F(ConstructionWindow, AGridFollowsTheCursorAndAPanelEditMakesItAgain) {
  Find("mnuPointGrid")->trigger();
  EXPECT_EQ(window.InfoPanel().Mode(), PanelMode::PointGrid);
  EXPECT_EQ(State(), "TQZ2D_PositionObject");
  window.InfoPanel().CellChanged(2, "2");  // two points a row
  window.InfoPanel().CellChanged(3, "1");  // one row
  EXPECT_EQ(State(), "TQZ2D_PositionObject");
  ClickAt(50, 50);
  const std::vector<TPointXY> points = PointEntities();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[1].X - points[0].X, 10, 1e-9);
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_EQ(State(), "TCADIdleState");
}

}  // namespace
}  // namespace vorlan
