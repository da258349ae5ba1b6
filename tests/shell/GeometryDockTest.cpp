// The dock of the main window with a project opened: the geometry tree lists layers and objects, a
// click on an object shows it in the information grid, the statistics count the drawing; undo through
// the button and Ctrl+Z; batches of many objects change the tree once.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "editing/EditResult.h"
#include "editing/InfoEdit.h"
#include "editing/UndoRedo.h"
#include "model/Entities.h"
#include "shell/main/AppContext.h"
#include "shell/main/GeometryTreeView.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/InfoGridView.h"
#include "shell/panels/StatisticsView.h"
#include "support/ScriptedUserServices.h"
#include "support/TempDir.h"

namespace vorlan {
namespace {

// Members are built in the order they are declared: the context takes the scripted services and
// the user folder, and the window takes the context, so moving them around would build something
// from a member that does not exist yet.
struct GeometryDock : ::testing::Test {
  test::TTempDir user, files;
  test::TScriptedUserServices services;
  TAppContext context{services, user.Path().string(), VORLAN_PROGRAM_DIR};
  TMainWindow window{context};

  // Expected texts come from the loaded language through these helpers, so the checks follow the
  // language file rather than fixed wording.
  std::string S(LangKey key) const { return context.Language().LangString(key); }
  std::string Main(const char* key) const { return context.Language().LangMain(key); }

  // A project with two lines on layer 0 ("Cut") and a circle on layer 2, opened in the window.
  void OpenProject() {
    const std::string file = files.File("part.fwp");
    {
      TQZCmp2D drawing;
      drawing.Layers.Item(0).SetName("Cut");
      drawing.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(100, 50)));
      drawing.AddObject(-1, std::make_unique<TLine2D>(0, MakePoint2D(0, 50), MakePoint2D(100, 0)));
      // The circle is given by its centre (50,25) and a point on it (60,25), so its radius is 10,
      // as the information grid shows later.
      drawing.AddObjectOnLayer(-1, 2, std::make_unique<TCerchio2D>(0, MakePoint2D(50, 25), MakePoint2D(60, 25)));
      drawing.SaveToFile(file);
    }
    // The window is shown and exposed before the file opens, so the tree and grid have real
    // geometry for the mouse clicks below.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.OpenGeo(file);
    ASSERT_EQ(window.Document().ObjectsCount(), 3);
  }

  void Click(QTreeWidgetItem* item) {
    TGeometryTreeView& tree = window.GeometryTree();
    // Scrolling first puts the item's visual rectangle inside the viewport, so the click at its
    // centre lands on the item.
    tree.scrollToItem(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
  }
  QString Cell(int row, int column) {
    // A missing cell gives an empty string, so a wrong row count fails the comparison instead of
    // dereferencing null.
    QTableWidgetItem* item = window.InfoGrid().Grid()->item(row, column);
    return item ? item->text() : QString();
  }
};

TEST_F(GeometryDock, TheTreeListsTheLayersAndObjectsOfAnOpenedProject) {
  OpenProject();
  TGeometryTreeView& tree = window.GeometryTree();
  EXPECT_EQ(tree.Root()->text(0).toStdString(), Main("twGeo00"));
  // Only layers 0 and 2 hold objects, and the root has just two children, so layer 1 gets no node.
  ASSERT_EQ(tree.Root()->childCount(), 2);
  QTreeWidgetItem* cut = tree.LayerItem(0);
  QTreeWidgetItem* two = tree.LayerItem(2);
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(cut->text(0).toStdString(), Main("twGeo10") + " Cut");
  EXPECT_EQ(cut->data(0, Qt::UserRole).toInt(), 1);
  ASSERT_EQ(cut->childCount(), 2);
  ASSERT_EQ(two->childCount(), 1);
  EXPECT_TRUE(cut->child(0)->text(0).startsWith(QString::fromStdString(Main("twGeo30"))));
  EXPECT_TRUE(two->child(0)->text(0).startsWith(QString::fromStdString(Main("twGeo60"))));
  EXPECT_EQ(two->child(0)->data(0, Qt::UserRole).toInt(), 2);
}

TEST_F(GeometryDock, AClickOnAnObjectShowsItsInformationReadOnly) {
  OpenProject();
  TGeometryTreeView& tree = window.GeometryTree();
  Click(tree.LayerItem(0)->child(0));
  TInfoGridView& grid = window.InfoGrid();
  EXPECT_TRUE(grid.isVisible());
  EXPECT_EQ(grid.title().toStdString(), S(LangKey::LineTitle));
  // A line shows two rows, start and end, with X and Y in the columns: (0,0) and (100,50) for the
  // first line added.
  ASSERT_EQ(grid.Grid()->rowCount(), 2);
  EXPECT_EQ(grid.Grid()->verticalHeaderItem(1)->text().toStdString(), S(LangKey::LineEnd));
  EXPECT_EQ(Cell(0, 0), "0");
  EXPECT_EQ(Cell(0, 1), "0");
  EXPECT_EQ(Cell(1, 0), "100");
  EXPECT_EQ(Cell(1, 1), "50");
  EXPECT_EQ(grid.Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);

  Click(tree.LayerItem(2)->child(0));
  EXPECT_EQ(grid.title().toStdString(), S(LangKey::CircleTitle));
  // For the circle, row 0 holds the centre X of 50 and row 1 holds the radius 10, which is 60 -
  // 50.
  EXPECT_EQ(Cell(0, 0), "50");
  EXPECT_EQ(Cell(1, 0), "10");

  // A command makes the grid editable again; an edit reaches the parameters.
  window.InfoPanel().SetMode(PanelMode::Fillet);
  EXPECT_NE(grid.Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
  grid.Grid()->item(0, 0)->setText("3");
  EXPECT_DOUBLE_EQ(window.InfoPanel().GetParameter(0), 3);
}

TEST_F(GeometryDock, TheStatisticsCountTheDrawingAndShowItsExtent) {
  OpenProject();
  window.ShowStatistics();
  QTreeWidget* tree = window.Statistics().Tree();
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(window.Statistics().isVisible());
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0).toStdString(), S(LangKey::Drawing));
  QStringList lines;
  for (int i = 0; i < root->childCount(); ++i) lines << root->child(i)->text(0);
  EXPECT_TRUE(lines.contains(QString::fromStdString(S(LangKey::CountLines) + " 2")));
  EXPECT_TRUE(lines.contains(QString::fromStdString(S(LangKey::CountArcsAndCircles) + " 1")));
  // The extent covers the two lines, (0,0) to (100,50); the circle spans 40..60 by 15..35, which
  // lies inside.
  EXPECT_EQ(root->child(0)->child(0)->text(0).toStdString(), S(LangKey::ExtentLowerLeftX) + "0, Y:0");
  EXPECT_EQ(root->child(0)->child(1)->text(0).toStdString(), S(LangKey::ExtentUpperRightX) + "100, Y:50");
  EXPECT_EQ(root->child(root->childCount() - 1)->child(0)->text(0), "6");
  EXPECT_TRUE(root->isExpanded());
}

TEST_F(GeometryDock, UndoByButtonAndShortcutAndNewForgetsTheSteps) {
  OpenProject();
  TEditResult result;
  result.Kind = UndoKind::Delete;
  // Id 2 is the third object added, the circle; the undo check below finds it again on layer 2.
  result.Removed = {2};
  ApplyEditResult(window.Document(), &window.UndoManager(), std::move(result));
  EXPECT_EQ(window.GeometryTree().LayerItem(2)->childCount(), 0);

  // The shortcut is sent to the main window, so Ctrl+Z reaches undo through the window's own key
  // handling.
  QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_NE(window.Document().GetObject(2), nullptr);
  EXPECT_EQ(window.Document().GetObject(2)->Layer, 2);
  EXPECT_EQ(window.GeometryTree().LayerItem(2)->childCount(), 1);

  TEditResult create;
  create.Added.push_back({std::make_unique<TPunto2D>(-1, MakePoint2D(1, 1)), 0});
  ApplyEditResult(window.Document(), &window.UndoManager(), std::move(create));
  // Undo through the toolbar action removes the added point and leaves the three original objects.
  window.findChild<QAction*>("sbtUndo")->trigger();
  EXPECT_EQ(window.Document().ObjectsCount(), 3);

  ApplyEditResult(window.Document(), &window.UndoManager(), TEditResult{});
  // No is queued before NewDrawing so that any question about unsaved changes is answered with
  // discard; after that the undo steps, the layer nodes and the info group are all gone.
  services.Answer(TMessageResult::No);  // discard the changes
  window.NewDrawing();
  EXPECT_EQ(window.UndoManager().StepCount(), 0u);
  EXPECT_EQ(window.GeometryTree().Root()->childCount(), 0);
  EXPECT_FALSE(window.InfoPanel().GroupVisible());
}

TEST_F(GeometryDock, ManyObjectsOfOneCommandChangeTheTreeOnce) {
  QAbstractItemModel* model = window.GeometryTree().model();
  int inserts = 0, removals = 0;
  // Counting the model's row signals shows whether the tree changed in batches or once per object.
  QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });

  constexpr int count = 20000;
  TEditResult create;
  for (int k = 0; k < count; ++k)
    create.Added.push_back({std::make_unique<TLine2D>(-1, MakePoint2D(k, 0), MakePoint2D(k, 1)), std::uint8_t(k % 2)});
  ApplyEditResult(window.Document(), &window.UndoManager(), std::move(create));
  EXPECT_EQ(window.GeometryTree().LayerItem(0)->childCount() + window.GeometryTree().LayerItem(1)->childCount(), count);
  EXPECT_LE(inserts, 4);  // the two layer nodes and one batch of object nodes under each

  inserts = 0;
  TEditResult erase;
  erase.Kind = UndoKind::Delete;
  // In this empty document the ids run 0..19999 in the order added, so the even ids are exactly
  // the layer 0 lines, and layer 0 ends up empty.
  for (int id = 0; id < count; id += 2) erase.Removed.push_back(id);
  ApplyEditResult(window.Document(), &window.UndoManager(), std::move(erase));
  EXPECT_EQ(window.GeometryTree().LayerItem(0)->childCount(), 0);
  EXPECT_EQ(window.GeometryTree().LayerItem(1)->childCount(), count / 2);
  EXPECT_LE(removals, 2);
  // Inserts are checked too, because a remove may rebuild nodes as well as take them away.
  EXPECT_LE(inserts, 2);

  // The first undo brings back the 10000 deleted lines; the second undoes the creation and leaves
  // the drawing empty.
  window.UndoClick();
  EXPECT_EQ(window.GeometryTree().LayerItem(0)->childCount(), count / 2);
  EXPECT_EQ(window.Document().ObjectsCount(), count);
  window.UndoClick();
  EXPECT_EQ(window.Document().ObjectsCount(), 0);
  EXPECT_EQ(window.GeometryTree().LayerItem(1)->childCount(), 0);
}

}  // namespace
}  // namespace vorlan
