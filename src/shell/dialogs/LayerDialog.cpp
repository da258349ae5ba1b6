/*
 * Two dialogs over the drawing's layers. The layer dialog shows one table row per layer, which
 * FillRow rebuilds from the layer itself. Clicks on the current, visible, colour and pen-width
 * cells and name edits apply to the drawing at once, repainting the view or calling
 * OnLayersChanged as each change needs. Load first takes a snapshot of every layer's name,
 * visibility, colour, width and the current layer, and done() restores that snapshot on any result
 * other than Accepted. The attribute dialog is loaded with a layer's pen, and its Colour() and
 * PenWidth() are read back only when it is accepted.
 */
#include "shell/dialogs/LayerDialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "interaction/QZViewport2D.h"
#include "model/QZCmp2D.h"
#include "platform/Language.h"
#include "shell/main/GeometryTreeView.h"

namespace vorlan {

namespace {

// The resulting QColor is fully opaque; only the three channels of the TColor are used.
QColor ToQColor(TColor c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
// Only red, green and blue are read back, so a round trip through QColor keeps just those
// channels.
TColor FromQColor(const QColor& c) {
  return RGBColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                  static_cast<std::uint8_t>(c.blue()));
}

// The standard colours of the colour box, then a custom entry.
struct TNamedColour {
  const char* Name;
  TColor Colour;
};
// TLayerAttrDialog::Load matches these by exact TColor value; a layer colour not in the list gets
// an entry of its own.
constexpr TNamedColour StandardColours[] = {
    {"Black", RGBColor(0, 0, 0)},
    {"Maroon", RGBColor(128, 0, 0)},
    {"Green", RGBColor(0, 128, 0)},
    {"Olive", RGBColor(128, 128, 0)},
    {"Navy", RGBColor(0, 0, 128)},
    {"Purple", RGBColor(128, 0, 128)},
    {"Teal", RGBColor(0, 128, 128)},
    {"Gray", RGBColor(128, 128, 128)},
    {"Silver", RGBColor(192, 192, 192)},
    {"Red", RGBColor(255, 0, 0)},
    {"Lime", RGBColor(0, 255, 0)},
    {"Yellow", RGBColor(255, 255, 0)},
    {"Blue", RGBColor(0, 0, 255)},
    {"Fuchsia", RGBColor(255, 0, 255)},
    {"Aqua", RGBColor(0, 255, 255)},
    {"White", RGBColor(255, 255, 255)},
    {"Money green", RGBColor(192, 220, 192)},
    {"Sky blue", RGBColor(166, 202, 240)},
    {"Cream", RGBColor(255, 251, 240)},
    {"Medium gray", RGBColor(160, 160, 164)},
};

// A solid fill with a one-pixel black frame; the frame ends at width - 1 and height - 1 so it fits
// inside the pixmap.
QIcon Swatch(TColor colour, int width = 48, int height = 16) {
  QPixmap pixmap(width, height);
  pixmap.fill(ToQColor(colour));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, width - 1, height - 1);
  return QIcon(pixmap);
}

// A horizontal stroke of the given width. Flat caps keep its length at 32 pixels whatever the
// width.
QIcon PenLine(int penWidth) {
  QPixmap pixmap(40, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::black, penWidth, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(4, 8, 36, 8);
  return QIcon(pixmap);
}

// When off, the icon is empty but keeps the same size, so rows stay aligned; when on, it shows a
// filled dot.
QIcon Mark(bool on, QColor colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  if (on) {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(3, 3, 10, 10);
  }
  return QIcon(pixmap);
}

// A dark outline with a blue pupil when the layer is visible; a grey outline crossed by a diagonal
// when it is hidden.
QIcon Eye(bool visible) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(visible ? QColor(0x2b, 0x2f, 0x36) : QColor(160, 160, 160), 1.5));
  painter.drawEllipse(QRectF(1.5, 4.5, 13, 7));
  if (visible) {
    painter.setBrush(QColor(0x1f, 0x78, 0xd1));
    painter.drawEllipse(QRectF(5.5, 5.5, 5, 5));
  } else {
    painter.drawLine(2, 14, 14, 2);
  }
  return QIcon(pixmap);
}

}  // namespace

// ------------------------------------------------------------------------------------------ attributes

TLayerAttrDialog::TLayerAttrDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmLayerAttr");
  setModal(true);
  auto* form = new QFormLayout;
  ColourCombo = new QComboBox(this);
  ColourCombo->setObjectName("ColorBox1");
  WidthCombo = new QComboBox(this);
  WidthCombo->setObjectName("penwidthcombo1");
  // Item index i holds width i+1, which is how the index handler and Load's setCurrentIndex
  // translate between the two.
  for (int w = 1; w <= 10; ++w) WidthCombo->addItem(PenLine(w), QString::number(w));
  form->addRow(new QLabel("Colour", this), ColourCombo);
  form->addRow(new QLabel("Pen width", this), WidthCombo);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // activated fires only on user choices, so Load's setCurrentIndex never opens the colour picker.
  connect(ColourCombo, qOverload<int>(&QComboBox::activated), this, [this](int i) { ColourChosen(i); });
  connect(WidthCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) { WorkingWidth = i + 1; });
  setWhatsThis("Help context 1050");
}

void TLayerAttrDialog::Load(TColor colour, int penWidth) {
  WorkingColour = colour;
  // Widths outside 1 to 10 are clamped to fit the list; for example, 12 is shown and returned as
  // 10.
  WorkingWidth = std::clamp(penWidth, 1, 10);
  // Signals are blocked while the list is cleared and rebuilt, so the index changes this causes go
  // nowhere.
  ColourCombo->blockSignals(true);
  ColourCombo->clear();
  int chosen = -1;
  for (const TNamedColour& named : StandardColours) {
    ColourCombo->addItem(Swatch(named.Colour, 24, 12), named.Name, QVariant::fromValue<uint>(named.Colour));
    if (named.Colour == colour) chosen = ColourCombo->count() - 1;
  }
  // For example, a colour missing from the 20-entry table becomes entry 20, named by QColor as
  // "#rrggbb", and "Custom..." moves to index 21.
  if (chosen < 0) {
    // A colour of its own shows as itself before the custom entry.
    ColourCombo->addItem(Swatch(colour, 24, 12), QColor(ToQColor(colour)).name(), QVariant::fromValue<uint>(colour));
    chosen = ColourCombo->count() - 1;
  }
  // "Custom..." is added without item data, which is how ColourChosen tells it apart.
  ColourCombo->addItem("Custom...");
  ColourCombo->setCurrentIndex(chosen);
  ColourCombo->blockSignals(false);
  WidthCombo->setCurrentIndex(WorkingWidth - 1);
}

void TLayerAttrDialog::ColourChosen(int index) {
  const QVariant value = ColourCombo->itemData(index);
  if (value.isValid()) {
    WorkingColour = value.toUInt();
    return;
  }
  // Reached only for "Custom...". The picker opens on the working colour, and if the user cancels
  // it, the working colour is kept.
  const QColor picked = QColorDialog::getColor(ToQColor(WorkingColour), this);
  if (picked.isValid()) {
    WorkingColour = FromQColor(picked);
    // The picked colour is inserted at the Custom entry's index, which pushes "Custom..." down one
    // place.
    ColourCombo->insertItem(index, Swatch(WorkingColour, 24, 12), picked.name(),
                            QVariant::fromValue<uint>(WorkingColour));
    ColourCombo->setCurrentIndex(index);
  }
}

// ------------------------------------------------------------------------------------------- layers

TLayerDialog::TLayerDialog(TQZCmp2D& drawing, TQZViewport2D& view, const TLanguage& language, QWidget* parent)
    : QDialog(parent), Drawing(drawing), View(view), Language(language) {
  setObjectName("frmLayer");
  setWindowTitle("Layers");
  setModal(true);
  setWhatsThis("Help context 1050");
  // One row per layer and six columns, in the order of the Column enum.
  Table = new QTableWidget(TLayers::Count, 6, this);
  Table->setObjectName("StringGrid1");
  Table->verticalHeader()->hide();
  Table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Only the name column gets ItemIsEditable in FillRow, so these triggers can only edit names.
  Table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  Table->setIconSize(QSize(48, 16));
  // The header texts are the captions of six labels, translated with the form.
  const char* headers[6][2] = {{"lblLayerNum", "N."},      {"lblLayerCurr", "Current"}, {"lblLayerName", "Name"},
                               {"lblLayerVis", "Visible"}, {"lblLayerCol", "Colour"},   {"lblLayerPenW", "Pen width"}};
  // These labels are never shown; Load copies their texts into the header.
  for (int c = 0; c < 6; ++c) {
    auto* label = new QLabel(headers[c][1], this);
    label->setObjectName(headers[c][0]);
    label->hide();
  }
  const int widths[6] = {40, 60, 160, 60, 70, 80};
  for (int c = 0; c < 6; ++c) Table->setColumnWidth(c, widths[c]);
  connect(Table, &QTableWidget::cellClicked, this, [this](int row, int column) { CellClicked(row, column); });
  connect(Table, &QTableWidget::cellChanged, this, [this](int row, int column) { NameEdited(row, column); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Table);
  layout->addWidget(buttons);
  resize(520, 460);
  Attr = new TLayerAttrDialog(this);
}

int TLayerDialog::exec() {
  Load();
  return QDialog::exec();
}

void TLayerDialog::Load() {
  for (int c = 0; c < 6; ++c) {
    static const char* names[6] = {"lblLayerNum", "lblLayerCurr", "lblLayerName",
                                   "lblLayerVis", "lblLayerCol",  "lblLayerPenW"};
    auto* label = findChild<QLabel*>(names[c]);
    // The header is read again on each Load, so a caption changed after construction still
    // appears.
    Table->setHorizontalHeaderItem(c, new QTableWidgetItem(label ? label->text() : QString()));
  }
  // The snapshot is taken before any row is filled; done() restores from it on cancel.
  SavedCurrent = Drawing.CurrentLayer;
  for (int i = 0; i < TLayers::Count; ++i) {
    const TLayer& layer = Drawing.Layers.Item(i);
    Saved[static_cast<std::size_t>(i)] = {layer.Name(), layer.Visible, layer.Pen.Color, layer.Pen.Width};
  }
  SelectedRow = -1;
  // Each setText into a row fires cellChanged, and Filling keeps NameEdited from treating those as
  // renames.
  Filling = true;
  for (int row = 0; row < TLayers::Count; ++row) FillRow(row);
  Filling = false;
  Table->scrollToItem(Table->item(Drawing.CurrentLayer, ColName));
}

void TLayerDialog::FillRow(int row) {
  // The flag is saved and restored rather than cleared, so a call from inside Load leaves Load's
  // Filling set.
  const bool filling = Filling;
  Filling = true;
  const TLayer& layer = Drawing.Layers.Item(row);
  auto item = [&](int column) {
    QTableWidgetItem* it = Table->item(row, column);
    // Items are created on the first fill and reused after that.
    if (!it) {
      it = new QTableWidgetItem;
      Table->setItem(row, column, it);
    }
    it->setFlags(column == ColName ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                   : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return it;
  };
  const bool current = row == Drawing.CurrentLayer;
  item(ColNumber)->setText(QString::number(row));
  item(ColCurrent)->setIcon(Mark(current, QColor(0x1f, 0x78, 0xd1)));
  item(ColName)->setText(QString::fromStdString(layer.Name()));
  item(ColVisible)->setIcon(Eye(layer.Visible));
  item(ColColour)->setIcon(Swatch(layer.Pen.Color));
  item(ColPenWidth)->setIcon(PenLine(layer.Pen.Width));
  item(ColPenWidth)->setText(QString::number(layer.Pen.Width));
  const QBrush background = current ? QBrush(QColor(255, 255, 170)) : QBrush();
  // The current row is tinted. Other rows get a default brush, which clears an earlier tint.
  for (int c = 0; c < 6; ++c) Table->item(row, c)->setBackground(background);
  Filling = filling;
}

void TLayerDialog::CellClicked(int row, int column) {
  if (row < 0 || row >= TLayers::Count) return;
  SelectedRow = row;
  TLayer& layer = Drawing.Layers.Item(row);
  switch (column) {
    case ColCurrent: {
      // The previous row is refilled as well, so its mark and tint are removed.
      const int previous = Drawing.CurrentLayer;
      Drawing.CurrentLayer = static_cast<std::uint8_t>(row);
      FillRow(previous);
      FillRow(row);
      if (OnLayersChanged) OnLayersChanged();
      break;
    }
    case ColVisible:
      // Each click in this column flips visibility and is shown at once.
      layer.Visible = !layer.Visible;
      FillRow(row);
      View.Repaint();
      break;
    case ColColour:
    case ColPenWidth: {
      Attr->setWindowTitle(windowTitle());
      Attr->Load(layer.Pen.Color, layer.Pen.Width);
      if (Attr->exec() == QDialog::Accepted) {
        TPen pen = layer.Pen;
        pen.Color = Attr->Colour();
        pen.Width = Attr->PenWidth();
        // The pen changes through SetPen only when the attribute dialog is accepted; the row is
        // refilled and OnLayersChanged runs either way.
        layer.SetPen(pen);
        View.Repaint();
      }
      FillRow(row);
      if (OnLayersChanged) OnLayersChanged();
      break;
    }
    default:
      break;
  }
}

void TLayerDialog::NameEdited(int row, int column) {
  // Skips writes made while filling, edits in other columns and rows outside the layer range.
  if (Filling || column != ColName || row < 0 || row >= TLayers::Count) return;
  TLayer& layer = Drawing.Layers.Item(row);
  layer.SetName(Table->item(row, column)->text().toStdString());
  RenameTreeNode(row);
  if (OnLayersChanged) OnLayersChanged();
}

void TLayerDialog::RenameTreeNode(int layer) {
  if (!Tree) return;
  // If the layer has no tree node, the tree is left alone; otherwise the caption is a translated
  // prefix, a space and the layer name.
  if (QTreeWidgetItem* node = Tree->LayerItem(layer))
    node->setText(0, QString::fromStdString(Language.LangMain("twGeo10") + " " + Drawing.Layers.Item(layer).Name()));
}

void TLayerDialog::done(int result) {
  // Any result other than Accepted, which covers Cancel, Escape and the close button.
  if (result != QDialog::Accepted) {
    // Everything goes back as it was when the dialog opened.
    for (int i = 0; i < TLayers::Count; ++i) {
      TLayer& layer = Drawing.Layers.Item(i);
      const TSavedLayer& saved = Saved[static_cast<std::size_t>(i)];
      // Names are rewritten, and tree nodes renamed, only where they differ from the snapshot.
      if (layer.Name() != saved.Name) {
        layer.SetName(saved.Name);
        RenameTreeNode(i);
      }
      layer.Visible = saved.Visible;
      if (layer.Pen.Color != saved.Colour || layer.Pen.Width != saved.PenWidth) {
        TPen pen = layer.Pen;
        pen.Color = saved.Colour;
        pen.Width = saved.PenWidth;
        layer.Pen = pen;
      }
    }
    // The current layer is put back after every layer is restored.
    Drawing.CurrentLayer = static_cast<std::uint8_t>(SavedCurrent);
    View.Repaint();
  }
  // Called on both paths, so the main window's indicator matches the final state.
  if (OnLayersChanged) OnLayersChanged();
  QDialog::done(result);
}

}  // namespace vorlan
