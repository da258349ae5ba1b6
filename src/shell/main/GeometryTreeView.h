#pragma once
// The geometry tree of the main window's dock: the drawing at the root, one node per layer that holds
// objects, one node per object below its layer. The document keeps it in step through TGeometryTree;
// during a batch (a command that adds or deletes many objects) nodes are collected and the tree changes
// once at the end, so a hundred thousand objects never rebuild it object by object.

#include <QIcon>
#include <QTreeWidget>

#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/QZCmp2D.h"

namespace vorlan {

class TLanguage;

class TGeometryTreeView : public QTreeWidget, public TGeometryTree {
  Q_OBJECT

 public:
  // Node data (Qt::UserRole): layer index + 1 on a layer node, the object's ID on an object node.
  static constexpr int LevelRole = Qt::UserRole + 1;  // 0 root, 1 layer, 2 object
  static constexpr int HiddenLayerImage = 11;

  TGeometryTreeView(const TLanguage& language, QWidget* parent = nullptr);

  // TGeometryTree
  TTreeNodeHandle AddLayerNode(int layerIndex, const std::string& captionKey, const std::string& layerName) override;
  TTreeNodeHandle AddObjectNode(TTreeNodeHandle layerNode, std::int32_t id, const std::string& captionKey,
                                int image) override;
  void DeleteNode(TTreeNodeHandle node) override;
  void Clear() override;
  void BeginUpdate() override;
  void EndUpdate() override;

  QTreeWidgetItem* Root() const { return RootItem; }
  // The node of a layer, or none while the layer holds no objects.
  QTreeWidgetItem* LayerItem(int layerIndex) const;
  QTreeWidgetItem* ObjectItem(std::int32_t id) const;
  // Shows a layer node as visible or hidden.
  void SetLayerShown(int layerIndex, bool visible);
  static QIcon NodeIcon(int image);

  // A click on an object node (its ID) or on a layer node (its index).
  std::function<void(std::int32_t id)> OnObjectClicked;
  std::function<void(int layer)> OnLayerClicked;

 private:
  void ItemClicked(QTreeWidgetItem* item);
  void Flush();
  // NodeIcon drawn once for each image: a big drawing makes a node for every object.
  const QIcon& ObjectIcon(int image);

  const TLanguage& Language;
  QTreeWidgetItem* RootItem = nullptr;
  std::unordered_map<int, QTreeWidgetItem*> Layers;
  std::unordered_map<int, QIcon> ObjectIcons;
  int Depth = 0;
  // Nodes made during a batch, not yet in the tree, with their layer node.
  std::vector<std::pair<QTreeWidgetItem*, QTreeWidgetItem*>> Pending;
  std::unordered_map<QTreeWidgetItem*, std::size_t> PendingIndex;
  // Nodes in the tree that go at the end of the batch.
  std::unordered_set<QTreeWidgetItem*> Doomed;
};

}  // namespace vorlan
