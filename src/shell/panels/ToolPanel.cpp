/*
 * NewSheet gives each panel sheet a two-column grid and puts it on the tool window; AddRow then
 * appends rows to that grid.
 */
#include "shell/panels/ToolPanel.h"

#include <QGridLayout>
#include <QWidget>

#include "shell/panels/ToolWindow.h"

namespace vorlan {

TToolPanel::TToolPanel(TToolWindow& tools, QObject* parent) : QObject(parent), Tools(tools) {}

QWidget* TToolPanel::NewSheet(const char* name, const char* caption) {
  auto* sheet = new QWidget;
  sheet->setObjectName(name);
  auto* grid = new QGridLayout(sheet);
  grid->setColumnStretch(1, 1);
  Tools.AddSheet(sheet, caption);
  return sheet;
}

void TToolPanel::AddRow(QWidget* sheet, QWidget* left, QWidget* right) {
  // The cast holds only for sheets made by NewSheet, whose layout is a QGridLayout.
  auto* grid = static_cast<QGridLayout*>(sheet->layout());
  const int row = grid->rowCount();
  if (right) {
    grid->addWidget(left, row, 0);
    grid->addWidget(right, row, 1);
  } else {
    grid->addWidget(left, row, 0, 1, 2);
  }
}

}  // namespace vorlan
