/*
 * Builds and keeps a Qt tree of machining operations: a root item for the post-processor, one item
 * per operation and two child lines under each. Each item is tagged with its depth in LevelRole,
 * and an operation item also holds a pointer to its TOpManagerField in Qt::UserRole. The operation
 * points back to its item through TreeNode, which AddOperationNode sets and DeleteOperationNode
 * clears, so ShowOnOff and ItemOf find nothing before the node is added. Icons are painted at run
 * time, and Retranslate rewrites every caption from the language table and the configuration.
 */
#include "shell/machining/MachiningTree.h"

#include <QPainter>

#include "platform/AppConfig.h"
#include "platform/Language.h"

namespace vorlan {

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

// Paints a 16×16 transparent pixmap in a dark blue pen. An image number outside 0 to 5 falls to
// the default branch and gives an empty, transparent icon.
QIcon TMachiningTreeView::NodeIcon(int image) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 160), 1.5));
  switch (image) {
    case 0:  // the post-processor
      p.drawRect(2, 3, 12, 10);
      p.drawLine(4, 6, 12, 6);
      p.drawLine(4, 9, 10, 9);
      break;
    case 1:  // an operation
    case 2:  // an operation, opened
      // The same arrow shape serves both states: image 1 is filled darker, image 2 (expanded)
      // lighter.
      p.setBrush(image == 1 ? QColor(120, 170, 230) : QColor(170, 210, 250));
      p.drawRect(6, 1, 4, 9);
      p.drawPolygon(QPolygon({QPoint(6, 10), QPoint(10, 10), QPoint(8, 15)}));
      break;
    case 3:  // parameters
      p.drawLine(3, 4, 13, 4);
      p.drawLine(3, 8, 13, 8);
      p.drawLine(3, 12, 13, 12);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(6, 4), 1.8, 1.8);
      p.drawEllipse(QPointF(10, 8), 1.8, 1.8);
      p.drawEllipse(QPointF(5, 12), 1.8, 1.8);
      break;
    case 4:  // toolpath
      p.setPen(QPen(QColor(200, 0, 0), 1.5));
      p.drawPolyline(QPolygon({QPoint(2, 13), QPoint(6, 4), QPoint(10, 12), QPoint(14, 3)}));
      break;
    case 5:  // an operation switched off
      p.setPen(QPen(Qt::gray, 1.5));
      p.drawRect(6, 1, 4, 9);
      p.drawPolygon(QPolygon({QPoint(6, 10), QPoint(10, 10), QPoint(8, 15)}));
      p.setPen(QPen(QColor(200, 0, 0), 2));
      p.drawLine(2, 2, 14, 14);
      break;
    default:
      break;
  }
  return QIcon(pixmap);
}

// The root is created here, so it already exists when the first AddOperationNode needs it.
TMachiningTreeView::TMachiningTreeView(const TLanguage& language, const TAppConfig& config, QWidget* parent)
    : QTreeWidget(parent), Language(language), Config(config) {
  setObjectName(QStringLiteral("TreeCnc"));
  setHeaderHidden(true);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  EnsureRoot();
  // Only an operation's text may be edited: the first click selects, a second one on it edits.
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    // Edit triggers belong to the whole view, so the last clicked item decides whether a second
    // click edits. A click on the root or a child line turns editing off again.
    setEditTriggers(Level(item) == 1 ? QAbstractItemView::SelectedClicked : QAbstractItemView::NoEditTriggers);
  });
  // Only a level-1 item whose operation is on changes its icon. A switched-off operation keeps
  // icon 5 even when the user expands it.
  auto openClose = [this](QTreeWidgetItem* item, bool expanded) {
    if (Level(item) != 1) return;
    if (TOpManagerField* op = OperationOf(item); op && !op->Off) item->setIcon(0, NodeIcon(expanded ? 2 : 1));
  };
  connect(this, &QTreeWidget::itemExpanded, this, [openClose](QTreeWidgetItem* item) { openClose(item, true); });
  connect(this, &QTreeWidget::itemCollapsed, this, [openClose](QTreeWidgetItem* item) { openClose(item, false); });
}

int TMachiningTreeView::Level(const QTreeWidgetItem* item) {
  // A null item gives -1. An item that was never tagged reads as 0, the root's level, because an
  // invalid QVariant converts to 0.
  return item ? item->data(0, LevelRole).toInt() : -1;
}

TOpManagerField* TMachiningTreeView::OperationOf(const QTreeWidgetItem* item) {
  if (!item) return nullptr;
  // A child line stands for its parent's operation.
  if (Level(item) == 2) item = item->parent();
  if (Level(item) != 1) return nullptr;
  return item->data(0, Qt::UserRole).value<TOpManagerField*>();
}

QTreeWidgetItem* TMachiningTreeView::ItemOf(const TOpManagerField& op) const {
  return static_cast<QTreeWidgetItem*>(op.TreeNode);
}

// Does nothing when a top-level item exists, so it may be called repeatedly. Retranslate supplies
// the new root's text.
void TMachiningTreeView::EnsureRoot() {
  if (Root()) return;
  auto* root = new QTreeWidgetItem(this);
  root->setData(0, LevelRole, 0);
  root->setIcon(0, NodeIcon(0));
  Retranslate();
}

void TMachiningTreeView::Retranslate() {
  if (QTreeWidgetItem* root = Root()) {
    // The root reads as the language word, a space, and the configured post-processor name.
    root->setText(0, Text(Language.LangMain("twCnc01") + " " + Config.Pst));
    for (int i = 0; i < root->childCount(); ++i) {
      QTreeWidgetItem* item = root->child(i);
      if (TOpManagerField* op = OperationOf(item)) {
        item->setText(0, Text(OperationCaption(*op)));
        item->setToolTip(0, item->text(0));  // the tree may elide a long caption
      }
      // Only items with exactly two children get their child lines renamed.
      if (item->childCount() == 2) {
        item->child(0)->setText(0, Text(Language.LangMain("twCnc03")));
        item->child(1)->setText(0, Text(Language.LangMain("twCnc04")));
      }
    }
  }
}

std::string TMachiningTreeView::OperationCaption(const TOpManagerField& op) const {
  // Any kind not listed, other than a laser kind, falls to "twCnc30".
  const char* kind = op.OpKind == OpKind::Contour  ? "twCnc10"
                     : op.OpKind == OpKind::Pocket ? "twCnc20"
                     : op.OpKind == OpKind::VCarve ? "twCnc50"
                     : IsLaserKind(op.OpKind)      ? "twCnc60"
                                                   : "twCnc30";
  const TDatiUtensile& tool = op.Params.Tool;
  // A tool without a name (a laser's, often) has no empty brackets after it.
  return Language.LangMain(kind) + std::to_string(tool.ToolNumber) + " " + Language.LangMain("twCnc09") +
         Config.FormatLength(tool.Diameter) + (tool.ToolName.empty() ? "" : " (" + tool.ToolName + ")");
}

void TMachiningTreeView::AddOperationNode(TOpManagerField& op) {
  QTreeWidgetItem* root = Root();
  if (!root) return;
  auto* item = new QTreeWidgetItem(root);
  item->setText(0, Text(OperationCaption(op)));
  item->setToolTip(0, item->text(0));  // the tree may elide a long caption
  // The item keeps a raw pointer, so op must stay at this address until DeleteOperationNode
  // removes the item.
  item->setData(0, Qt::UserRole, QVariant::fromValue(&op));
  item->setData(0, LevelRole, 1);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  item->setIcon(0, NodeIcon(1));
  const std::pair<const char*, int> lines[] = {{"twCnc03", 3}, {"twCnc04", 4}};
  for (auto [key, image] : lines) {
    auto* child = new QTreeWidgetItem(item);
    child->setText(0, Text(Language.LangMain(key)));
    child->setData(0, LevelRole, 2);
    child->setIcon(0, NodeIcon(image));
  }
  op.TreeNode = item;
  // expandAll opens every item so that the new node shows its two lines. A switched-off operation
  // is collapsed again just after.
  expandAll();
  if (op.Off) ShowOnOff(op);
}

void TMachiningTreeView::DeleteOperationNode(TOpManagerField& op) {
  // Deleting the item also removes it from the tree and deletes its two child lines. A second call
  // deletes nothing, because TreeNode is then null.
  delete ItemOf(op);
  op.TreeNode = nullptr;
}

void TMachiningTreeView::ShowOnOff(TOpManagerField& op) {
  QTreeWidgetItem* item = ItemOf(op);
  if (!item) return;
  if (op.Off) {
    item->setIcon(0, NodeIcon(5));
    item->setExpanded(false);
  } else {
    // An operation switched back on shows the expanded icon, because it is expanded on the next
    // line.
    item->setIcon(0, NodeIcon(2));
    item->setExpanded(true);
  }
}

}  // namespace vorlan
