#pragma once
// The machining tree of the main window's dock ("TreeCnc"): the post-processor at the root, one node
// per operation below it with two child lines (its parameters and its toolpath). The operation manager
// keeps it in step through TOperationTree. An operation's node shows whether it is on or off; its text
// may be edited, the root's and the child lines' may not.

#include <QTreeWidget>

#include <functional>
#include <string>

#include "machining/OpManager.h"

namespace vorlan {

class TAppConfig;
class TLanguage;

class TMachiningTreeView : public QTreeWidget, public TOperationTree {
  Q_OBJECT

 public:
  static constexpr int LevelRole = Qt::UserRole + 1;  // 0 root, 1 operation, 2 child line
  // Images: 1 operation, 2 operation expanded, 3 parameters, 4 toolpath, 5 operation off.
  static QIcon NodeIcon(int image);

  TMachiningTreeView(const TLanguage& language, const TAppConfig& config, QWidget* parent = nullptr);

  // Creates the root when the tree is empty; its text names the post-processor of the configuration.
  void EnsureRoot();
  // The root's text again (the post-processor or the language changed), and every operation's caption.
  void Retranslate();

  // TOperationTree
  void AddOperationNode(TOpManagerField& op) override;
  void DeleteOperationNode(TOpManagerField& op) override;

  QTreeWidgetItem* Root() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }
  static int Level(const QTreeWidgetItem* item);
  // The operation of a level-1 node, or of the parent of a level-2 node; none for the root.
  static TOpManagerField* OperationOf(const QTreeWidgetItem* item);
  QTreeWidgetItem* ItemOf(const TOpManagerField& op) const;
  // Shows the node of op switched on (expanded) or off (collapsed).
  void ShowOnOff(TOpManagerField& op);

  // The kind word, the tool number, the diameter word and diameter, and the tool name in parentheses.
  std::string OperationCaption(const TOpManagerField& op) const;

 private:
  const TLanguage& Language;
  const TAppConfig& Config;
};

}  // namespace vorlan
