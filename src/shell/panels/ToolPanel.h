#pragma once
// The base of the tool window's command panels (transform, text, clean-up, offset, points along): it
// holds the tool window and builds a panel's sheets the one way they all look, a named page with a
// two-column grid (captions left, fields right, the field column stretching) added to the tool window.

#include <QObject>

class QWidget;

namespace vorlan {

class TToolWindow;

class TToolPanel : public QObject {
  Q_OBJECT

 public:
  TToolPanel(TToolWindow& tools, QObject* parent);

 protected:
  // A new sheet with the object name (its tab name) and the caption, already on the tool window.
  QWidget* NewSheet(const char* name, const char* caption);
  // Puts the two widgets as the sheet's next row; a single widget spans both columns.
  static void AddRow(QWidget* sheet, QWidget* left, QWidget* right = nullptr);

  TToolWindow& Tools;
};

}  // namespace vorlan
