/*
 * Shows a tree of drawing statistics inside a group box. Show discards the previous tree and
 * rebuilds a fresh, fully expanded one from a TInfoTreeNode.
 */
#include "shell/panels/StatisticsView.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editing/DrawingStatistics.h"

namespace vorlan {

namespace {

// Depth first: each child becomes an item under its parent's item, and its own children follow
// under it.
void AddChildren(QTreeWidgetItem* item, const TInfoTreeNode& node) {
  for (const TInfoTreeNode& child : node.Children)
    AddChildren(new QTreeWidgetItem(item, {QString::fromStdString(child.Text)}), child);
}

}  // namespace

TStatisticsView::TStatisticsView(QWidget* parent) : QWidget(parent) {
  setObjectName("sheetInfoDb");
  auto* layout = new QVBoxLayout(this);
  Group = new QGroupBox(this);
  Group->setObjectName("grpInfoEnt");
  layout->addWidget(Group);
  new QVBoxLayout(Group);
}

void TStatisticsView::Show(const TInfoTreeNode& root) {
  // A new tree each time, in place of the one of an earlier run.
  delete TreeWidget;
  // Deleting the old widget also takes it out of the group's layout; on the first call the pointer
  // is null and delete does nothing.
  TreeWidget = new QTreeWidget(Group);
  TreeWidget->setObjectName("treeInfoEnt");
  TreeWidget->header()->hide();
  TreeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* top = new QTreeWidgetItem(TreeWidget, {QString::fromStdString(root.Text)});
  AddChildren(top, root);
  TreeWidget->expandAll();
  Group->layout()->addWidget(TreeWidget);
}

}  // namespace vorlan
