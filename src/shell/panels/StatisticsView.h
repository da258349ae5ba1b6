#pragma once
// The drawing statistics page: the group "grpInfoEnt" with the summary tree of the drawing, replaced at
// every run of the command and shown fully expanded.

#include <QWidget>

class QGroupBox;
class QTreeWidget;

namespace vorlan {

struct TInfoTreeNode;

class TStatisticsView : public QWidget {
  Q_OBJECT

 public:
  explicit TStatisticsView(QWidget* parent = nullptr);
  void Show(const TInfoTreeNode& root);
  QTreeWidget* Tree() const { return TreeWidget; }

 private:
  QGroupBox* Group = nullptr;
  QTreeWidget* TreeWidget = nullptr;
};

}  // namespace vorlan
