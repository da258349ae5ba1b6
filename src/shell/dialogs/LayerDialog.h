#pragma once
// The layer dialog: one row for each of the 256 layers with its number, the current-layer mark, its
// name (edited in place), whether it is shown, its colour and its pen width. Changes apply at once; OK
// keeps them, Cancel (or Escape, or the close button) gives every layer and the current layer back as
// they were when the dialog opened. Colour and width are chosen in the layer attribute dialog.

#include <QDialog>

#include <array>
#include <functional>
#include <string>

#include "platform/Canvas.h"

class QComboBox;
class QTableWidget;

namespace vorlan {

class TGeometryTreeView;
class TLanguage;
class TQZCmp2D;
class TQZViewport2D;

class TLayerAttrDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TLayerAttrDialog(QWidget* parent = nullptr);

  // Shows the layer's pen; after exec, Colour() and PenWidth() hold what the user chose.
  void Load(TColor colour, int penWidth);
  TColor Colour() const { return WorkingColour; }
  int PenWidth() const { return WorkingWidth; }
  QComboBox* ColourBox() const { return ColourCombo; }
  QComboBox* WidthBox() const { return WidthCombo; }

 private:
  void ColourChosen(int index);
  QComboBox* ColourCombo = nullptr;
  QComboBox* WidthCombo = nullptr;
  TColor WorkingColour = ColorBlack;
  int WorkingWidth = 1;
};

class TLayerDialog : public QDialog {
  Q_OBJECT

 public:
  enum Column { ColNumber, ColCurrent, ColName, ColVisible, ColColour, ColPenWidth };

  TLayerDialog(TQZCmp2D& drawing, TQZViewport2D& view, const TLanguage& language, QWidget* parent = nullptr);

  // The geometry tree whose layer captions follow renamed layers; may be none.
  void SetTree(TGeometryTreeView* tree) { Tree = tree; }
  // The main window's layer indicator: called whenever the current layer or its pen may have changed.
  std::function<void()> OnLayersChanged;

  // Takes the layers' state (what Cancel gives back) and fills the rows; exec() calls it.
  void Load();
  QTableWidget* Grid() const { return Table; }
  TLayerAttrDialog& AttrDialog() const { return *Attr; }
  // A click on a cell, as the grid's own clicks do.
  void CellClicked(int row, int column);

  int exec() override;
  void done(int result) override;

 private:
  struct TSavedLayer {
    std::string Name;
    bool Visible = true;
    TColor Colour = ColorBlack;
    int PenWidth = 1;
  };
  void FillRow(int row);
  void NameEdited(int row, int column);
  void RenameTreeNode(int layer);

  TQZCmp2D& Drawing;
  TQZViewport2D& View;
  const TLanguage& Language;
  TGeometryTreeView* Tree = nullptr;
  QTableWidget* Table = nullptr;
  TLayerAttrDialog* Attr = nullptr;
  std::array<TSavedLayer, 256> Saved;
  int SavedCurrent = 0;
  int SelectedRow = -1;
  bool Filling = false;
};

}  // namespace vorlan
