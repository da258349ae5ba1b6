// Contour tabs in the window: the tab dialog from the contour page, three clicks placing two tabs, a new
// width redrawing the markers, markers that never reach the saved drawing and that come and go with the
// operation's pages.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>

#include "editing/UndoRedo.h"
#include "interaction/QZPrg2D.h"
#include "interaction/QZViewport2D.h"
#include "machining/OpManager.h"
#include "machining/TabPlacement.h"
#include "model/Container2D.h"
#include "model/Frame2D.h"
#include "model/QZCmp2D.h"
#include "platform/Stream.h"
#include "shell/machining/MachiningTree.h"
#include "shell/machining/OperationPages.h"
#include "shell/machining/TabDialog.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/ToolWindow.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"
#include "support/shell/WindowFixture.h"

namespace vorlan {
namespace {

struct Tabs : test::TWindowTest {
  Tabs() {
    ShowWindow(MakeRect2D(0, 0, 40, 40));
    auto chain = std::make_unique<TCatena>();
    for (const TPointXY& p : {TPointXY{10, 10}, TPointXY{30, 10}, TPointXY{30, 30}, TPointXY{10, 30}, TPointXY{10, 10}})
      AddVertex(*chain, StraightVertex(p));
    chain->Closed = true;
    chain->ID = context.Chains().ChainIDCounter.Next();
    context.Chains().WorkingChains.Add(std::move(chain));
  }
  void MoveTo(double x, double y) {
    const TPoint2D p = window.Viewport().WorldToScreen(MakePoint2D(x, y));
    QTest::mouseMove(&window.GraphicView(), QPoint(int(std::lround(p.X)), int(std::lround(p.Y))));
  }
  double MarkerRadius(std::int32_t id) {
    auto* marker = dynamic_cast<TContainer2D*>(window.Document().GetObject(id));
    if (!marker) return -1;
    for (TGraphicObject* member : marker->Objects.GetIterator())
      if (auto* circle = dynamic_cast<TCerchio2D*>(member)) return circle->GetCircle().Radius;
    return -1;
  }
};

TEST_F(Tabs, ThreeClicksPlaceTwoTabsWhoseMarkersAreNeverSaved) {
  window.CreateOperation(OpKind::Contour);
  TOpManagerField* op = window.PendingOperation();
  ASSERT_NE(op, nullptr);
  auto* makeTabs = window.ToolWindow().findChild<QCheckBox*>("chkMakeTab");
  auto* tabsButton = window.ToolWindow().findChild<QPushButton*>("sbtCncTab");
  ASSERT_TRUE(makeTabs && tabsButton);
  makeTabs->setChecked(true);
  ASSERT_TRUE(tabsButton->isEnabled());
  QTest::mouseClick(tabsButton, Qt::LeftButton);
  TTabDialog* dialog = window.TabDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->windowTitle().endsWith(" in development..."));

  QTest::mouseClick(dialog->PlaceButton(), Qt::LeftButton);
  EXPECT_EQ(window.Program().CurrentState()->Class().Name, "TMuoveDinamico");
  ClickAt(20, 9);
  MoveTo(31, 20);
  ClickAt(31, 20);
  MoveTo(20, 31.5);
  ClickAt(20, 31.5);
  MoveTo(9, 20);
  window.StopInteraction();
  const TListaTab& tabs = op->Params.Tabs;
  ASSERT_EQ(tabs.Count(), 2u);
  EXPECT_NEAR(tabs.Tabs[0].ChainPoint.X, 30, 1e-9);
  EXPECT_NEAR(tabs.Tabs[1].ChainPoint.Y, 30, 1e-9);
  ASSERT_EQ(dialog->List()->count(), 2);
  EXPECT_TRUE(dialog->List()->item(0)->text().startsWith("X30 Y"));
  EXPECT_EQ(window.Document().ObjectsCount(), 2);
  EXPECT_DOUBLE_EQ(MarkerRadius(tabs.Tabs[0].Marker), 0.5);

  // A width of 2 redraws the markers; none of them is ever saved.
  dialog->WidthBox()->setText("2");
  QMetaObject::invokeMethod(dialog->WidthBox(), "editingFinished");
  EXPECT_DOUBLE_EQ(tabs.TabWidth, 2);
  EXPECT_EQ(window.Document().ObjectsCount(), 2);
  EXPECT_DOUBLE_EQ(MarkerRadius(tabs.Tabs[1].Marker), 1);
  {
    TMemoryStream saved(Bytes());
    TQZCmp2D reread;
    reread.LoadFromStream(saved);
    EXPECT_EQ(reread.ObjectsCount(), 0);
  }

  // Accepted, the operation keeps its tabs; its markers go with its pages and come back with them.
  QTest::mouseClick(window.ToolWindow().findChild<QPushButton*>("sbtConAccept"), Qt::LeftButton);
  TOpManager& ops = context.Operations();
  ASSERT_EQ(ops.Count(), 1u);
  EXPECT_EQ(ops.Operation(0).Params.Tabs.Count(), 2u);
  window.ToolWindow().HideNow();
  EXPECT_EQ(window.Document().ObjectsCount(), 0);
  EXPECT_FALSE(dialog->isVisible());
  window.EditOperation(window.MachiningTree().Root()->child(0));
  EXPECT_EQ(window.Document().ObjectsCount(), 2);
  // Opened again, the pages' tabs lie on the chain itself (picked where they lie); opening and closing
  // the pages changes nothing that is saved.
  EXPECT_EQ(window.OperationPages().Shown()->Params.Tabs.Tabs[0].Distance, 0);
  window.ToolWindow().HideNow();
  const std::string saved = Bytes();
  window.EditOperation(window.MachiningTree().Root()->child(0));
  window.ToolWindow().HideNow();
  EXPECT_EQ(Bytes(), saved);
  window.EditOperation(window.MachiningTree().Root()->child(0));

  // Deleting all tabs takes their markers too; the operation keeps its tabs until the pages are accepted.
  QTest::mouseClick(window.ToolWindow().findChild<QPushButton*>("sbtCncTab"), Qt::LeftButton);
  dialog->DeleteAll();
  EXPECT_TRUE(window.OperationPages().Shown()->Params.Tabs.Empty());
  EXPECT_EQ(ops.Operation(0).Params.Tabs.Count(), 2u);
  EXPECT_EQ(window.Document().ObjectsCount(), 0);
  EXPECT_EQ(dialog->List()->count(), 0);
}

TEST_F(Tabs, MarkersGoWithThePagesWhateverClosesThemAndTabsGoWithTheirChains) {
  TOpManager& ops = context.Operations();
  // Two accepted contours on the chain, each with a tab on it.
  for (int i = 0; i < 2; ++i) {
    window.CreateOperation(OpKind::Contour);
    QTest::mouseClick(window.ToolWindow().findChild<QPushButton*>("sbtConAccept"), Qt::LeftButton);
  }
  ASSERT_EQ(ops.Count(), 2u);
  const std::int32_t chain = context.Chains().WorkingChains[0].ID;
  for (std::size_t i = 0; i < 2; ++i) {
    TListaTab& tabs = ops.Operation(i).Params.Tabs;
    tabs.TabWidth = 1;
    tabs.Tabs.push_back({{20, 9}, {20, 10}, 1, chain, 1, -1});
  }
  const auto item = [&](int i) { return window.MachiningTree().Root()->child(i); };
  const int none = window.Document().ObjectsCount();

  // Straight from one operation's pages to the other's: only the shown one's marker is there.
  window.EditOperation(item(0));
  EXPECT_EQ(window.Document().ObjectsCount(), none + 1);
  window.EditOperation(item(1));
  EXPECT_EQ(window.Document().ObjectsCount(), none + 1);
  // Deleting the shown operation takes its marker.
  window.DeleteOperation(item(1));
  EXPECT_EQ(window.Document().ObjectsCount(), none);
  // Deleting every operation with the pages open.
  window.EditOperation(item(0));
  EXPECT_EQ(window.Document().ObjectsCount(), none + 1);
  services.Answer(TMessageResult::Yes);
  window.NewMachining();
  EXPECT_EQ(window.Document().ObjectsCount(), none);
  window.UndoClick();
  ASSERT_EQ(ops.Count(), 1u);

  // Deleting the working chains on the pages removes the tabs on them, markers and all.
  window.EditOperation(item(0));
  EXPECT_EQ(window.Document().ObjectsCount(), none + 1);
  QTest::mouseClick(window.ToolWindow().findChild<QPushButton*>("sbtDelAllChains"), Qt::LeftButton);
  EXPECT_TRUE(context.Chains().WorkingChains.Empty());
  EXPECT_TRUE(window.OperationPages().Shown()->Params.Tabs.Empty());
  EXPECT_EQ(window.Document().ObjectsCount(), none);
  // Not accepted: the operation keeps its chain and its tab.
  window.ToolWindow().HideNow();
  EXPECT_EQ(ops.Operation(0).Params.Tabs.Count(), 1u);
  EXPECT_EQ(ops.Operation(0).Chains.Count(), 1u);
  // New with the pages open.
  window.EditOperation(item(0));
  EXPECT_EQ(window.Document().ObjectsCount(), none + 1);
  services.Answer(TMessageResult::No);  // the operations' changes are not saved
  window.NewDrawing();
  EXPECT_EQ(window.Document().ObjectsCount(), 0);
  EXPECT_FALSE(window.ToolWindow().PanelShowing());
}

TEST_F(Tabs, TheWidthReachesTheMarkersAsItIsTypedAndTheShapePictureFollowsTheShape) {
  window.CreateOperation(OpKind::Contour);
  TOpManagerField* op = window.PendingOperation();
  ASSERT_NE(op, nullptr);
  op->Params.Tabs.TabWidth = 1;
  op->Params.Tabs.Tabs.push_back({{20, 9}, {20, 10}, 1, context.Chains().WorkingChains[0].ID, 1, -1});
  context.Config().TabHeight = 1.5;
  window.ToolWindow().findChild<QCheckBox*>("chkMakeTab")->setChecked(true);
  window.ShowTabDialog();
  TTabDialog* dialog = window.TabDialog();
  ASSERT_NE(dialog, nullptr);
  // The width as the window formats lengths, a blank before it; the tab height in a row of its own.
  EXPECT_EQ(dialog->WidthBox()->text().toStdString(), " 1.");
  EXPECT_EQ(dialog->HeightBox()->text(), "1.5");
  EXPECT_NE(dialog->HeightBox(), dialog->ThicknessBox());

  DrawTabs(window.Document(), op->Params.Tabs, context.Chains().WorkingChains, &context.Fonts());
  dialog->WidthBox()->setFocus();
  dialog->WidthBox()->selectAll();
  QTest::keyClick(dialog->WidthBox(), Qt::Key_3);
  EXPECT_DOUBLE_EQ(op->Params.Tabs.TabWidth, 3) << "applied without leaving the box";
  EXPECT_DOUBLE_EQ(MarkerRadius(op->Params.Tabs.Tabs[0].Marker), 1.5);
  QTest::keyClicks(dialog->WidthBox(), ".5");
  EXPECT_DOUBLE_EQ(op->Params.Tabs.TabWidth, 3.5);

  dialog->HeightBox()->setText("0.8");
  QMetaObject::invokeMethod(dialog->HeightBox(), "editingFinished");
  EXPECT_DOUBLE_EQ(context.Config().TabHeight, 0.8);

  // The thickness belongs to partial tabs, which stay disabled; the picture is image 9 or 10.
  auto* partial = dialog->findChild<QRadioButton*>("rbtTabPartial");
  ASSERT_NE(partial, nullptr);
  EXPECT_FALSE(partial->isEnabled());
  EXPECT_FALSE(dialog->ThicknessBox()->isEnabled());
  EXPECT_EQ(dialog->ShapeImage(), 9);
  partial->setEnabled(true);
  partial->setChecked(true);
  EXPECT_TRUE(dialog->ThicknessBox()->isEnabled());
  EXPECT_EQ(dialog->ShapeImage(), 10);
  dialog->findChild<QRadioButton*>("rbtTabFull")->setChecked(true);
  EXPECT_FALSE(dialog->ThicknessBox()->isEnabled());
  EXPECT_EQ(dialog->ShapeImage(), 9);
}

TEST_F(Tabs, PlacingNeedsAChain) {
  window.CreateOperation(OpKind::Contour);
  window.ToolWindow().findChild<QCheckBox*>("chkMakeTab")->setChecked(true);
  window.ShowTabDialog();
  context.Chains().WorkingChains.Clear();
  services.Answer(TMessageResult::Ok);
  QTest::mouseClick(window.TabDialog()->PlaceButton(), Qt::LeftButton);
  ASSERT_EQ(services.Messages.size(), 1u);
  EXPECT_EQ(services.Messages[0].Text, "Select the chain to put tabs on first.");
  EXPECT_NE(window.Program().CurrentState()->Class().Name, "TMuoveDinamico");
}

}  // namespace
}  // namespace vorlan
