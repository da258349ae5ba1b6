// The creation and delete commands of the main window driven as a user would: menu entries and
// buttons, F4 and Enter, clicks in the view, the recent-commands toolbar and undo.

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "editing/DrawCommands.h"
#include "editing/InfoEdit.h"
#include "editing/UndoRedo.h"
#include "interaction/DrawTasks.h"
#include "interaction/QZViewport2D.h"
#include "model/Entities.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

struct WindowCommands : test::TWindowTest {
  WindowCommands() { ShowWindow(MakeRect2D(0, 0, 100, 100)); }
  QAction* Action(const char* name) {
    auto* action = window.findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  TObject2D* Last() { return static_cast<TObject2D*>(window.Document().ObjectList().LastObject()); }
};

TEST_F(WindowCommands, DrawLineCirclePolylineAndArcThenUndoTheLast) {
  QTest::keyClick(&window, Qt::Key_F4);  // line by two points
  ClickAt(10, 10);
  ClickAt(40, 10);
  Action("mnuCircleCtPt")->trigger();
  ClickAt(70, 70);
  ClickAt(80, 70);
  Action("sbtPoly")->trigger();
  ClickAt(10, 50);
  ClickAt(30, 60);
  ClickAt(50, 50);
  QTest::keyClick(&window, Qt::Key_Return);  // Done
  Action("mnuArc3Pt")->trigger();
  ClickAt(60, 20);
  ClickAt(70, 30);
  ClickAt(80, 20);

  TQZCmp2D& doc = window.Document();
  ASSERT_EQ(doc.ObjectsCount(), 4);
  EXPECT_NE(dynamic_cast<TLine2D*>(doc.GetObject(0)), nullptr);
  EXPECT_NE(dynamic_cast<TCerchio2D*>(doc.GetObject(1)), nullptr);
  auto* polyline = dynamic_cast<TPolyline2D*>(doc.GetObject(2));
  ASSERT_NE(polyline, nullptr);
  EXPECT_EQ(polyline->ControlPoints().Count(), 4u);  // the vertex under the resting cursor is kept
  EXPECT_NE(dynamic_cast<TArco2D*>(doc.GetObject(3)), nullptr);
  EXPECT_EQ(window.UndoManager().StepCount(), 4u);
  EXPECT_EQ(window.InfoPanel().Mode(), PanelMode::None);  // the end of each command resets the panel

  // Newest first.
  EXPECT_EQ(window.RecentCommands(), (std::vector<CommandId>{CommandId::Arc3Points, CommandId::Polyline,
                                                             CommandId::CircleCentrePoint, CommandId::LineEndPoints}));

  Action("sbtUndo")->trigger();
  EXPECT_EQ(doc.ObjectsCount(), 3);
  EXPECT_EQ(doc.GetObject(3), nullptr);

  // Enter with nothing running repeats the newest command.
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_EQ(State(), "TQZ2D_DrawArco3Pt");
  EXPECT_EQ(window.RecentCommands().size(), 4u);
}

TEST_F(WindowCommands, DropDownButtonsRememberTheirLastCommand) {
  QAction* arc = Action("sbtArc");
  EXPECT_EQ(arc->data().toInt(), CommandNumber(CommandId::CircleCentrePoint));
  QAction* entry = Action("mnuCircle3Pt");
  entry->trigger();
  EXPECT_EQ(arc->data().toInt(), CommandNumber(CommandId::Circle3Points));
  EXPECT_EQ(arc->text(), entry->text());
  EXPECT_EQ(arc->toolTip(), entry->text());
  window.Program().StopOperation();
  arc->trigger();
  EXPECT_EQ(State(), "TQZ2D_DrawArco3Pt");
  // A hint named by the command table comes from the language file.
  Action("mnuPointPosition")->trigger();
  EXPECT_EQ(Action("sbtPoint")->toolTip().toStdString(), context.Language().LangMain(MainHint::Point));
}

TEST_F(WindowCommands, TheRecentCommandsToolbarKeepsTenWithoutRepeats) {
  // Its room is kept from the start: the first command joining it does not move the view.
  QCoreApplication::processEvents();
  const QPoint viewBefore = window.GraphicView().mapTo(&window, QPoint(0, 0));
  window.RunCommand(CommandId::Point);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.GraphicView().mapTo(&window, QPoint(0, 0)), viewBefore);

  const CommandId ids[] = {CommandId::Point,         CommandId::LineEndPoints,        CommandId::LinePolar,
                           CommandId::Rectangle,     CommandId::CircleCentrePoint,    CommandId::CircleCentreDiameter,
                           CommandId::Circle3Points, CommandId::ArcCentrePointAngles, CommandId::ArcPolar,
                           CommandId::Arc3Points,    CommandId::EllipseClosed};
  for (CommandId id : ids) window.RunCommand(id);
  std::vector<CommandId> recent = window.RecentCommands();
  ASSERT_EQ(recent.size(), 10u);
  EXPECT_EQ(recent.front(), CommandId::EllipseClosed);
  EXPECT_EQ(recent.back(), CommandId::LineEndPoints);  // the oldest went
  window.RunCommand(CommandId::Rectangle);
  recent = window.RecentCommands();
  ASSERT_EQ(recent.size(), 10u);
  EXPECT_EQ(recent.front(), CommandId::Rectangle);
  EXPECT_EQ(std::count(recent.begin(), recent.end(), CommandId::Rectangle), 1);

  // A button of the toolbar runs its command again and moves to the front, though it is removed
  // while its own click runs.
  auto* mru = window.findChild<QToolBar*>("tbrMRU");
  ASSERT_NE(mru, nullptr);
  ASSERT_EQ(recent.at(5), CommandId::Circle3Points);
  mru->actions().at(5)->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(window.RecentCommands().front(), CommandId::Circle3Points);
  EXPECT_EQ(State(), "TQZ2D_DrawArco3Pt");
}

TEST_F(WindowCommands, PanelButtonsAndEditsReachTheRunningCommand) {
  Action("sbtPoly")->trigger();
  ClickAt(10, 10);
  ClickAt(40, 10);
  ClickAt(40, 40);
  auto* close = window.findChild<QPushButton*>("btnInfoEdit1");
  ASSERT_NE(close, nullptr);
  close->click();
  auto* polyline = dynamic_cast<TPolyline2D*>(Last());
  ASSERT_NE(polyline, nullptr);
  const auto& points = polyline->ControlPoints();
  ASSERT_EQ(points.Count(), 4u);
  EXPECT_EQ(points[3].X, points[0].X);
  EXPECT_EQ(points[3].Y, points[0].Y);

  Action("mnuLinePolar")->trigger();
  window.InfoPanel().CellChanged(0, "30");  // the length: the command starts again with it
  EXPECT_EQ(State(), "TQZ2D_PositionObject");
  ClickAt(20, 20);
  auto* line = dynamic_cast<TLine2D*>(Last());
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(PointsDistance2D(line->WorldPoint(0), line->WorldPoint(1)), 30, 1e-9);
}

TEST_F(WindowCommands, ObjectsAreDeletedByClickingAndByWindow) {
  TQZCmp2D& doc = window.Document();
  doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(10, 10), MakePoint2D(40, 10)));
  doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(10, 30), MakePoint2D(40, 30)));
  doc.AddObject(-1, std::make_unique<TCerchio2D>(-1, MakePoint2D(70, 70), MakePoint2D(80, 70)));
  window.Viewport().Repaint();

  Action("mnuDelete")->trigger();
  EXPECT_FALSE(window.Program().ObjectSnapOn);
  ClickAt(25, 10);
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_EQ(doc.ObjectsCount(), 2);
  EXPECT_EQ(doc.GetObject(0), nullptr);

  Action("mnuWindowDelete")->trigger();
  ClickAt(5, 25);
  ClickAt(45, 35);
  EXPECT_EQ(doc.ObjectsCount(), 1);
  EXPECT_NE(doc.GetObject(2), nullptr);
  EXPECT_EQ(Action("sbtDelete")->data().toInt(), CommandNumber(CommandId::WindowDelete));

  Action("sbtUndo")->trigger();
  EXPECT_EQ(doc.ObjectsCount(), 2);
}

}  // namespace
}  // namespace vorlan
