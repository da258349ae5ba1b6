#include "shell/panels/InfoGridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>

#include "editing/InfoEdit.h"

namespace vorlan {

namespace {

// The cell editor keeps Return, Enter and Escape for itself: Return commits the value and Escape drops
// the edit, instead of the window's shortcuts accepting or cancelling the running command.
class TCellKeysFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->accept();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

class TCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor) editor->installEventFilter(new TCellKeysFilter(editor));
    return editor;
  }
};

}  // namespace

TInfoGridView::TInfoGridView(TInfoEdit& model, QWidget* parent) : QGroupBox(parent), Model(model) {
  setObjectName("grpInfoEdit");
  GridWidget = new QTableWidget(this);
  GridWidget->setObjectName("SGInfoEdit");
  GridWidget->setItemDelegate(new TCellDelegate(GridWidget));
  GridWidget->move(8, 20);
  // Rows and the title row share one height, so that the model's grid height (rows + 1 of them) fits.
  GridWidget->verticalHeader()->setDefaultSectionSize(RowHeight);
  GridWidget->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  GridWidget->horizontalHeader()->setFixedHeight(RowHeight);
  GridWidget->horizontalHeader()->setStretchLastSection(true);
  GridWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  GridWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Model.SetGridMetrics(GridWidth(), RowHeight);
  connect(GridWidget, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (Refreshing || Detached) return;
    const QTableWidgetItem* item = GridWidget->item(row, column);
    Model.CellChanged(row, item ? item->text().toStdString() : std::string());
  });
  Model.OnChanged = [this] { Refresh(); };
  Refresh();
}

// The model may be gone already: whoever owns it unhooks this view (the main window's dock does).
TInfoGridView::~TInfoGridView() = default;

int TInfoGridView::GridWidth() const {
  return GridWidget->width() - 2 * GridWidget->frameWidth();
}

void TInfoGridView::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  GridWidget->resize(width() - 16, GridWidget->height());
  Model.SetGridMetrics(GridWidth(), RowHeight);
}

void TInfoGridView::Refresh() {
  Refreshing = true;
  setTitle(QString::fromStdString(Model.Caption()));
  setVisible(Model.GroupVisible());
  setFixedHeight(Model.GroupHeight());

  const int rows = Model.RowCount();
  const int columns = Model.ColumnCount();
  GridWidget->setVisible(Model.GridVisible());
  GridWidget->setRowCount(rows);
  GridWidget->setColumnCount(columns);
  QStringList rowTitles, columnTitles;
  for (const std::string& t : Model.RowTitleList()) rowTitles << QString::fromStdString(t);
  for (const std::string& t : Model.ColumnTitleList()) columnTitles << QString::fromStdString(t);
  GridWidget->setVerticalHeaderLabels(rowTitles);
  GridWidget->setHorizontalHeaderLabels(columnTitles);
  // The row titles get the room they need ("Angle (degrees)"), up to half the grid so that the numbers
  // stay readable; a title longer still ends in "…" and shows whole on hovering.
  const QFontMetrics metrics(GridWidget->verticalHeader()->font());
  int gutter = Model.GutterWidth();
  for (const QString& title : rowTitles) gutter = std::max(gutter, metrics.horizontalAdvance(title) + 14);
  gutter = std::max(Model.GutterWidth(), std::min(gutter, GridWidth() / 2));
  GridWidget->verticalHeader()->setFixedWidth(gutter);
  for (int c = 0; c < columns; ++c)
    GridWidget->setColumnWidth(
        c, gutter == Model.GutterWidth() ? Model.ColumnWidths()[std::size_t(c)] : (GridWidth() - gutter) / columns);
  for (int r = 0; r < rows; ++r)
    if (QTableWidgetItem* title = GridWidget->verticalHeaderItem(r)) title->setToolTip(title->text());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const QString text = QString::fromStdString(Model.Cell(r, c));
      QTableWidgetItem* item = GridWidget->item(r, c);
      if (!item) {
        GridWidget->setItem(r, c, new QTableWidgetItem(text));
      } else if (item->text() != text) {
        item->setText(text);
      }
    }
  }
  GridWidget->setEditTriggers(Model.ReadOnly() ? QAbstractItemView::NoEditTriggers
                                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                     QAbstractItemView::AnyKeyPressed);
  GridWidget->resize(width() - 16, Model.GridHeight() + 2 * GridWidget->frameWidth());

  // The buttons are replaced as a whole, but only when they changed.
  const auto& buttons = Model.Buttons();
  bool same = buttons.size() == ButtonWidgets.size();
  for (std::size_t i = 0; same && i < buttons.size(); ++i)
    same = ButtonWidgets[i]->text() == QString::fromStdString(buttons[i].Caption);
  if (!same) {
    for (QPushButton* b : ButtonWidgets) b->deleteLater();
    ButtonWidgets.clear();
    for (const TInfoButton& spec : buttons) {
      auto* button = new QPushButton(QString::fromStdString(spec.Caption), this);
      button->setObjectName(QString("btnInfoEdit%1").arg(spec.Tag));
      button->setGeometry(spec.Left, spec.Top, spec.Width, 26);
      const int tag = spec.Tag;
      connect(button, &QPushButton::clicked, this, [this, tag] { Model.ButtonClick(tag); });
      button->show();
      ButtonWidgets.push_back(button);
    }
  }
  Refreshing = false;
}

}  // namespace vorlan
