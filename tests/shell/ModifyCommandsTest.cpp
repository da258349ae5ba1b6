// The Modify drop-down of the main window driven as a user would: its entries make the button run the
// chosen command and join the recent commands once, and trim and fillet run by clicks in the view, the
// radius typed into the grid while picking, each taken back by the undo button.

#include <gtest/gtest.h>

#include <QAction>
#include <QTableWidget>
#include <QTest>

#include "editing/CommandTable.h"
#include "editing/InfoEdit.h"
#include "interaction/QZViewport2D.h"
#include "model/Entities.h"
#include "platform/Stream.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/InfoGridView.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

struct ModifyMenu : test::TWindowTest {
  ModifyMenu() { ShowWindow(MakeRect2D(0, 0, 100, 100)); }
  QAction* Action(const char* name) {
    auto* action = window.findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  // A line's world end points, rounded to what a click can settle.
  void ExpectLine(std::int32_t id, double x0, double y0, double x1, double y1) {
    auto* line = dynamic_cast<TLine2D*>(window.Document().GetObject(id));
    ASSERT_NE(line, nullptr) << id;
    EXPECT_NEAR(line->WorldPoint(0).X, x0, 1e-6);
    EXPECT_NEAR(line->WorldPoint(0).Y, y0, 1e-6);
    EXPECT_NEAR(line->WorldPoint(1).X, x1, 1e-6);
    EXPECT_NEAR(line->WorldPoint(1).Y, y1, 1e-6);
  }
};

TEST_F(ModifyMenu, AChosenEntryBecomesTheButtonsCommandAndARecentCommandOnce) {
  QAction* modify = Action("sbtModify");
  EXPECT_EQ(modify->data().toInt(), CommandNumber(CommandId::Fillet));  // the first entry until another is chosen
  Action("mnuTrim")->trigger();
  EXPECT_EQ(State(), "TCAD2DSeleziona2Ogg");
  EXPECT_EQ(window.InfoPanel().Mode(), PanelMode::Trim);
  EXPECT_EQ(modify->data().toInt(), CommandNumber(CommandId::Trim));
  EXPECT_EQ(modify->toolTip().toStdString(), context.Language().LangMain(MainHint::Trim));
  EXPECT_EQ(window.RecentCommands(), std::vector<CommandId>{CommandId::Trim});
  QTest::keyClick(&window, Qt::Key_Escape);

  Action("mnuTrim")->trigger();
  QTest::keyClick(&window, Qt::Key_Escape);
  modify->trigger();  // the button now runs Trim
  EXPECT_EQ(State(), "TCAD2DSeleziona2Ogg");
  EXPECT_EQ(window.RecentCommands(), std::vector<CommandId>{CommandId::Trim});

  Action("mnuExtend")->trigger();
  EXPECT_EQ(window.InfoPanel().Mode(), PanelMode::Extend);
  EXPECT_EQ(State(), "TQZ2D_Select1Object");
  EXPECT_EQ(window.RecentCommands(), (std::vector<CommandId>{CommandId::Extend, CommandId::Trim}));
}

TEST_F(ModifyMenu, TrimAndFilletByClicksThenUndoBoth) {
  TQZCmp2D& doc = window.Document();
  doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(5, 20), MakePoint2D(45, 20)));
  doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(25, 5), MakePoint2D(25, 45)));
  doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(55, 55), MakePoint2D(95, 55)));
  doc.AddObject(-1, std::make_unique<TLine2D>(-1, MakePoint2D(55, 55), MakePoint2D(55, 95)));
  window.Viewport().Repaint();
  const std::string before = Bytes();

  Action("mnuTrim")->trigger();
  ClickAt(40, 20);
  ClickAt(25, 40);
  EXPECT_EQ(State(), "TCADIdleState");
  ExpectLine(0, 25, 20, 45, 20);
  ExpectLine(1, 25, 20, 25, 45);

  Action("mnuFillet")->trigger();
  EXPECT_EQ(window.InfoPanel().Mode(), PanelMode::Fillet);
  ClickAt(80, 55);
  QTableWidget* grid = window.InfoGrid().Grid();
  ASSERT_NE(grid->item(0, 0), nullptr);
  grid->item(0, 0)->setText("5");  // the radius, typed between the picks
  ClickAt(55, 80);
  EXPECT_EQ(State(), "TCADIdleState");
  ExpectLine(2, 60, 55, 95, 55);
  ExpectLine(3, 55, 60, 55, 95);
  auto* arc = dynamic_cast<TArco2D*>(doc.GetObject(4));
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->GetArcGeometry().Radius, 5, 1e-9);
  EXPECT_TRUE(services.Messages.empty());

  Action("sbtUndo")->trigger();
  Action("sbtUndo")->trigger();
  EXPECT_EQ(Bytes(), before);
}

}  // namespace
}  // namespace vorlan
