/*
 * Implements the geometry tree as a Qt tree widget: one root item for the drawing, layer items
 * found through the Layers map, and object items found by scanning every layer's children. Each
 * item's level (0, 1 or 2) is stored under LevelRole so clicks can be routed to OnObjectClicked or
 * OnLayerClicked. BeginUpdate and EndUpdate nest through Depth. While Depth is above zero, new
 * object items wait in Pending and deleted ones wait in Doomed. Flush applies both at the
 * outermost EndUpdate, with each parent rebuilt only once.
 */
#include "shell/main/GeometryTreeView.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/Language.h"
#include "platform/VectorState.h"
#include "shell/main/Icons.h"

namespace vorlan {

TGeometryTreeView::TGeometryTreeView(const TLanguage& language, QWidget* parent)
    : QTreeWidget(parent), Language(language) {
  setObjectName("TreeGeo");
  setColumnCount(1);
  header()->hide();
  setUniformRowHeights(true);
  // No built-in menu: right clicks emit customContextMenuRequested for the owner to handle.
  setContextMenuPolicy(Qt::CustomContextMenu);
  RootItem = new QTreeWidgetItem(this, {QString::fromStdString(Language.LangMain("twGeo00"))});
  RootItem->setIcon(0, NodeIcon(0));
  // Level 0 makes ItemClicked ignore clicks on the root.
  RootItem->setData(0, LevelRole, 0);
  RootItem->setExpanded(true);
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { ItemClicked(item); });
}

QIcon TGeometryTreeView::NodeIcon(int image) {
  // Small drawn pictures, one per kind of node: 0 drawing, 1 layer, 2 point, 3 line, 4 rectangle, 5 arc,
  // 6 circle, 7 curve, 8 polyline, 9 spline, 10 image, 11 hidden layer.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Navy lines, light blue on a dark palette.
  p.setPen(QPen(image == 11 ? Qt::gray : OnDarkPalette() ? QColor(140, 170, 255) : QColor(0, 0, 160), 1.5));
  switch (image) {
    case 0:
      p.drawRect(2, 2, 12, 12);
      p.drawLine(2, 6, 14, 6);
      break;
    case 1:
    case 11:
      p.setBrush(image == 1 ? QColor(120, 200, 120) : QColor(200, 200, 200));
      p.drawPolygon(QPolygon({QPoint(1, 8), QPoint(8, 4), QPoint(15, 8), QPoint(8, 12)}));
      break;
    case 2:
      p.drawLine(4, 8, 12, 8);
      p.drawLine(8, 4, 8, 12);
      break;
    case 3:
      p.drawLine(2, 13, 14, 3);
      break;
    case 4:
      p.drawRect(2, 4, 12, 8);
      break;
    case 5:
      // Qt angles are in sixteenths of a degree, so 180 * 16 draws the upper half circle.
      p.drawArc(2, 2, 12, 12, 0, 180 * 16);
      break;
    case 6:
      p.drawEllipse(2, 2, 12, 12);
      break;
    case 7:
      p.drawEllipse(1, 4, 14, 8);
      break;
    case 8:
      p.drawPolyline(QPolygon({QPoint(1, 13), QPoint(5, 3), QPoint(10, 12), QPoint(15, 3)}));
      break;
    case 9: {
      QPainterPath path(QPointF(1, 12));
      path.cubicTo(5, 0, 10, 16, 15, 4);
      p.drawPath(path);
      break;
    }
    case 10:
      p.setBrush(QColor(180, 180, 240));
      p.drawRect(2, 2, 12, 12);
      break;
    // An unknown image number gives a blank, transparent icon.
    default:
      break;
  }
  return QIcon(pixmap);
}

const QIcon& TGeometryTreeView::ObjectIcon(int image) {
  auto it = ObjectIcons.find(image);
  // Elements of an unordered_map keep their addresses through rehashing, so the returned reference
  // stays valid as more images are cached.
  if (it == ObjectIcons.end()) it = ObjectIcons.emplace(image, NodeIcon(image)).first;
  return it->second;
}

QTreeWidgetItem* TGeometryTreeView::LayerItem(int layerIndex) const {
  const auto it = Layers.find(layerIndex);
  return it == Layers.end() ? nullptr : it->second;
}

QTreeWidgetItem* TGeometryTreeView::ObjectItem(std::int32_t id) const {
  // A linear search over every object node. Nodes still in Pending are not children yet and are
  // not found.
  for (const auto& [index, layer] : Layers)
    for (int i = 0; i < layer->childCount(); ++i)
      if (layer->child(i)->data(0, Qt::UserRole).toInt() == id) return layer->child(i);
  return nullptr;
}

TTreeNodeHandle TGeometryTreeView::AddLayerNode(int layerIndex, const std::string& captionKey,
                                                const std::string& layerName) {
  // The document calls these in its loops; Qt may return with the vector registers dirty.
  const TUpperVectorStateGuard clean;
  // A layer that already has a node keeps it, and its caption is not updated from layerName.
  if (QTreeWidgetItem* existing = LayerItem(layerIndex)) return existing;
  // Layer nodes go straight under the root even during a batch; only object nodes are deferred.
  auto* item = new QTreeWidgetItem(RootItem, {QString::fromStdString(Language.LangMain(captionKey) + " " + layerName)});
  item->setIcon(0, NodeIcon(1));
  // The + 1 is undone in ItemClicked, so layer 0 is stored as 1.
  item->setData(0, Qt::UserRole, layerIndex + 1);
  item->setData(0, LevelRole, 1);
  Layers[layerIndex] = item;
  RootItem->setExpanded(true);
  item->setExpanded(true);
  return item;
}

TTreeNodeHandle TGeometryTreeView::AddObjectNode(TTreeNodeHandle layerNode, std::int32_t id,
                                                 const std::string& captionKey, int image) {
  const TUpperVectorStateGuard clean;
  auto* parent = static_cast<QTreeWidgetItem*>(layerNode);
  // Made without a parent, so during a batch it stays outside the tree until Flush.
  auto* item = new QTreeWidgetItem({QString::fromStdString(Language.LangMain(captionKey) + " " + std::to_string(id))});
  item->setIcon(0, ObjectIcon(image));
  item->setData(0, Qt::UserRole, id);
  item->setData(0, LevelRole, 2);
  if (Depth > 0) {
    // The index lets DeleteNode find and cancel this node before it ever reaches the tree.
    PendingIndex[item] = Pending.size();
    Pending.emplace_back(parent, item);
  } else {
    parent->addChild(item);
  }
  return item;
}

void TGeometryTreeView::DeleteNode(TTreeNodeHandle node) {
  const TUpperVectorStateGuard clean;
  auto* item = static_cast<QTreeWidgetItem*>(node);
  if (const auto pending = PendingIndex.find(item); pending != PendingIndex.end()) {
    // The slot is nulled rather than erased so the indices of later pending nodes stay valid;
    // Flush skips null slots.
    Pending[pending->second].second = nullptr;
    PendingIndex.erase(pending);
    // The node never entered the tree, so it can be deleted at once.
    delete item;
    return;
  }
  if (Depth > 0)
    Doomed.insert(item);
  else
    delete item;
}

void TGeometryTreeView::Clear() {
  const TUpperVectorStateGuard clean;
  // Pending nodes have no parent, so takeChildren below would not reach them.
  for (const auto& [item, index] : PendingIndex) delete item;
  Pending.clear();
  PendingIndex.clear();
  // Doomed nodes are still in the tree and are deleted with their layers below.
  Doomed.clear();
  for (QTreeWidgetItem* child : RootItem->takeChildren()) delete child;
  Layers.clear();
}

void TGeometryTreeView::BeginUpdate() {
  // Only the outermost BeginUpdate stops painting.
  if (Depth++ == 0) setUpdatesEnabled(false);
}

void TGeometryTreeView::EndUpdate() {
  const TUpperVectorStateGuard clean;
  // An EndUpdate with no matching BeginUpdate does nothing. Inner ones only count down. For
  // example, Begin, Begin, End leaves Depth at 1 with no flush, and the second End flushes.
  if (Depth == 0 || --Depth > 0) return;
  Flush();
  setUpdatesEnabled(true);
}

void TGeometryTreeView::Flush() {
  // Deleting one child costs a search of its siblings: many go by taking every child out once and
  // putting back those that stay.
  if (!Doomed.empty()) {
    std::unordered_set<QTreeWidgetItem*> parents;
    for (QTreeWidgetItem* item : Doomed) parents.insert(item->parent());
    // With 3 doomed nodes among a layer's 10 children, that layer is emptied once and its 7 other
    // children are put back in order.
    for (QTreeWidgetItem* parent : parents) {
      QList<QTreeWidgetItem*> kept;
      for (QTreeWidgetItem* child : parent->takeChildren()) {
        if (Doomed.count(child))
          delete child;
        else
          kept.append(child);
      }
      parent->addChildren(kept);
    }
    Doomed.clear();
  }
  std::unordered_map<QTreeWidgetItem*, QList<QTreeWidgetItem*>> added;
  std::vector<QTreeWidgetItem*> order;
  for (const auto& [parent, item] : Pending) {
    if (!item) continue;
    auto& list = added[parent];
    // order keeps each parent's first appearance, so layers receive their children in creation
    // order, and each list keeps its own nodes in creation order.
    if (list.isEmpty()) order.push_back(parent);
    list.append(item);
  }
  for (QTreeWidgetItem* parent : order) parent->addChildren(added[parent]);
  Pending.clear();
  PendingIndex.clear();
}

void TGeometryTreeView::SetLayerShown(int layerIndex, bool visible) {
  // A layer with no node is ignored. The icon is drawn again on each call rather than taken from
  // the cache.
  if (QTreeWidgetItem* item = LayerItem(layerIndex)) item->setIcon(0, NodeIcon(visible ? 1 : HiddenLayerImage));
}

void TGeometryTreeView::ItemClicked(QTreeWidgetItem* item) {
  if (!item) return;
  const int level = item->data(0, LevelRole).toInt();
  if (level == 2 && OnObjectClicked) OnObjectClicked(item->data(0, Qt::UserRole).toInt());
  // A root click fires neither callback. A layer click passes the stored value minus 1, the layer
  // index.
  if (level == 1 && OnLayerClicked) OnLayerClicked(item->data(0, Qt::UserRole).toInt() - 1);
}

}  // namespace vorlan
