/*
 * Builds the tool page's fields and its draggable tool list, and moves tool records between the
 * fields, the list items and library files. Each list item is a TToolItem that holds its own
 * TDatiUtensile. ReadToolPanel copies the fields into a record, and ShowTool copies a record back
 * into the fields; ApplyToolType then redraws the picture and shows or hides the shape fields for
 * the chosen type. AddTool and ModifyTool go through ReadToolPanel and then RefreshItem, which
 * sets the caption and icon. LoadLibrary and Tools convert between the list and a TToolList, and
 * the constructor wires every signal before it loads the configured library.
 */
#include "shell/machining/ToolPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "model/TesrakException.h"
#include "platform/IniFile.h"
#include "platform/Language.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"
#include "shell/main/AppContext.h"

namespace vorlan {

namespace {

// Messages of the String section.

constexpr const char* ToolFileFilter = "Tool files (*.tlb)|*.tlb";

// A list item owns its tool; the item travels with it when the list is reordered.
class TToolItem : public QListWidgetItem {
 public:
  // The item is created outside any list; AddTool and LoadLibrary add it, after which the list
  // owns it and deletes it together with its tool.
  explicit TToolItem(const TDatiUtensile& tool) : QListWidgetItem(nullptr, QListWidgetItem::UserType), Tool(tool) {}
  TDatiUtensile Tool;
};

// The cast is unchecked. It holds because AddTool and LoadLibrary are the only places in this file
// that put items into the list, and both add TToolItem objects.
TToolItem& ToolOf(QListWidgetItem& item) {
  return static_cast<TToolItem&>(item);
}

// The picture of a tool type, drawn on a 90 x 90 grid: the shank, then the cutting part in the shape of
// its end.
QPixmap ToolPicture(std::int32_t type, int size) {
  // size is in pixels: 90 for the page picture and 32 for the list icons.
  QPixmap pixmap(size, size);
  // The pixmap starts transparent so that the label or list background shows around the drawing.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The scale maps the 90-unit grid onto size pixels. For a 32-pixel icon the factor is 32/90,
  // about 0.36, so the shank's x range 35..55 lands near 12.4..19.6.
  painter.scale(size / 90.0, size / 90.0);
  const QColor shank(170, 170, 175), steel(70, 110, 160), edge(30, 40, 60);
  painter.setPen(QPen(edge, 1.5));
  painter.setBrush(shank);
  // The shank is drawn before the switch, so even an unknown type shows it above the question
  // mark.
  painter.drawRect(QRectF(35, 4, 20, 36));
  QPainterPath body;
  switch (type) {
    case ToolType::Flat:
      body.addRect(QRectF(31, 40, 28, 42));
      break;
    case ToolType::Toroidal:
      body.addRoundedRect(QRectF(31, 40, 28, 42), 8, 8);
      // A rounded rectangle rounds all four corners, so a plain rectangle over the top 20 units
      // squares the upper corners again. simplified() then merges the two into one outline,
      // leaving only the bottom corners round.
      body.addRect(QRectF(31, 40, 28, 20));
      body = body.simplified();
      break;
    case ToolType::Ball:
      body.moveTo(31, 40);
      body.lineTo(59, 40);
      body.lineTo(59, 68);
      // The arc starts at angle 0, the point (59, 68) where the side line ended, and sweeps -180
      // degrees through the bottom (45, 82) to (31, 68). This closes the body as a half circle.
      body.arcTo(QRectF(31, 54, 28, 28), 0, -180);
      body.closeSubpath();
      break;
    case ToolType::Conical:
      body.moveTo(31, 40);
      body.lineTo(59, 40);
      body.lineTo(59, 50);
      body.lineTo(45, 84);
      body.lineTo(31, 50);
      body.closeSubpath();
      break;
    case ToolType::Drill:
      body.moveTo(37, 40);
      body.lineTo(53, 40);
      body.lineTo(53, 76);
      body.lineTo(45, 82);
      body.lineTo(37, 76);
      body.closeSubpath();
      break;
    default:
      // Any other value, including -1 from a combo with no current item, gets a question mark
      // under the shank. It returns before the flutes are drawn.
      painter.setFont(QFont(painter.font().family(), 28, QFont::Bold));
      painter.drawText(QRectF(0, 40, 90, 46), Qt::AlignCenter, QStringLiteral("?"));
      return pixmap;
  }
  painter.setBrush(steel);
  painter.drawPath(body);
  // Flutes.
  painter.setClipPath(body);
  painter.setPen(QPen(edge, 1.2));
  // y runs 36, 46, ... 86, which gives six parallel lines, each rising 10 units over the 30-unit
  // width. The first runs from (30, 46) to (60, 36), so the lines cover the body from its top at
  // 40 down to its tip.
  for (int y = 36; y < 90; y += 10) painter.drawLine(QLineF(30, y + 10, 60, y));
  return pixmap;
}

QLineEdit* NumberField(const char* name, const char* text, QWidget* parent) {
  // The validator is parented to the field, so it is deleted with it. The pattern accepts an empty
  // text and any number of points, such as "2.5.". Those texts are refused later by ParseFloat,
  // not while typing.
  auto* field = new QLineEdit(QString::fromLatin1(text), parent);
  field->setObjectName(QString::fromLatin1(name));
  // Digits, the decimal point and deletions only.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
  return field;
}

QLabel* Label(const char* name, const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QPushButton* Button(const char* name, const char* text, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

std::string Text(const QLineEdit& field) {
  return field.text().toStdString();
}

}  // namespace

// ------------------------------------------------------------------------------------------ the list

TToolListWidget::TToolListWidget(QWidget* parent) : QListWidget(parent) {
  // The object name is the key ApplyLanguage looks up for this list's texts.
  setObjectName(QStringLiteral("lsvTools"));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  // Drag and drop is enabled in both directions, but the overrides below accept only drags that
  // start in this same list.
  setDragDropMode(QAbstractItemView::DragDrop);
  setIconSize(QSize(16, 16));
}

void TToolListWidget::mousePressEvent(QMouseEvent* event) {
  // DropAt finds the dragged item from this press position, not from the drag's data, so the
  // position must be stored before the base handler starts any drag.
  PressPosition = event->position().toPoint();
  QListWidget::mousePressEvent(event);
}

void TToolListWidget::dragEnterEvent(QDragEnterEvent* event) {
  // A drag from another widget is ignored, so the cursor shows that no drop is possible here.
  if (event->source() != this) {
    event->ignore();
    return;
  }
  QListWidget::dragEnterEvent(event);
}

void TToolListWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (event->source() != this) {
    event->ignore();
    return;
  }
  QListWidget::dragMoveEvent(event);
}

void TToolListWidget::dropEvent(QDropEvent* event) {
  // The base dropEvent is never called, so the view's auto-scroll and drag state are ended here.
  // This happens before the source check, so an ignored drop also leaves the view idle.
  stopAutoScroll();
  setState(NoState);
  viewport()->update();
  if (event->source() != this) {
    event->ignore();
    return;
  }
  DropAt(event->position().toPoint());
  // Reported as a copy, so that the drag does not remove the dragged item afterwards: the move is done.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void TToolListWidget::DropAt(const QPoint& position) {
  QListWidgetItem* dragged = itemAt(PressPosition);
  QListWidgetItem* target = itemAt(position);
  // A drop below the last row, or a press that hit no row, finds no item and changes nothing.
  if (!dragged || !target) return;
  const int from = row(dragged), to = row(target);
  if (from == to) return;
  // Example with rows A, B, C, D: dragging A (0) onto C (2) takes A out, leaving B, C, D, then
  // inserts it at 2, giving B, C, A, D. Dragging D (3) onto B (1) gives A, D, B, C.
  QListWidgetItem* item = takeItem(from);
  insertItem(to, item);
  // The moved item becomes the current one again after it is taken out and reinserted.
  setCurrentItem(item);
  // The signal carries the row before and after the move; this file connects nothing to it.
  emit ToolMoved(from, to);
}

// ------------------------------------------------------------------------------------------ the page

TToolPage::TToolPage(TAppContext& context, QWidget* parent) : QWidget(parent), Context(context) {
  // When the page sits in a tab widget, ApplyLanguage sets the tab's text from this name's Caption
  // entry.
  setObjectName(QStringLiteral("tabTool"));

  ToolNumber = new QSpinBox(this);
  ToolNumber->setObjectName(QStringLiteral("sedToolNum"));
  // The full int range lets any stored tool number be shown; QSpinBox's default range of 0..99
  // would clamp it.
  ToolNumber->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  Speed = NumberField("txtGiri", "300", this);
  Spindle = new QComboBox(this);
  Spindle->setObjectName(QStringLiteral("cboSpindle"));
  // The item order is the stored SpindleDir value: ReadToolPanel saves currentIndex, and ShowTool
  // restores it as the index.
  Spindle->addItems({QStringLiteral("spindle CW"), QStringLiteral("spindle CCW"), QStringLiteral("spindle Off")});
  FeedRate = NumberField("txtFeedrate", "100", this);
  PlungeRate = NumberField("txtPlungeRate", "50", this);
  Coolant = new QCheckBox(QStringLiteral("Coolant"), this);
  Coolant->setObjectName(QStringLiteral("chkCoolant"));
  Name = new QLineEdit(this);
  Name->setObjectName(QStringLiteral("txtUtName"));
  Type = new QComboBox(this);
  Type->setObjectName(QStringLiteral("cboToolType"));
  // The index of this combo is the ToolType value that ToolPicture and ShapeFieldsFor receive.
  Type->addItems({QStringLiteral("Flat"), QStringLiteral("Toro"), QStringLiteral("Sferico"), QStringLiteral("Conico"),
                  QStringLiteral("Punta"), QStringLiteral("Undefined")});
  Diameter = NumberField("txtDiametro", "4", this);
  // The shape labels are kept as members so that ApplyToolType can hide each one together with its
  // field.
  CornerRadiusLabel = Label("lblC_Raggio", "Corner radius", this);
  CornerRadius = NumberField("txtC_Raggio", "0", this);
  AngleLabel = Label("lblAngolo", "Angle", this);
  Angle = NumberField("txtAngolo", "0", this);
  FlatDiameterLabel = Label("lblDiamFlat", "Flat diameter", this);
  FlatDiameter = NumberField("txtDiamFlat", "0", this);
  PassZ = NumberField("txtPassZ", "1", this);
  Picture = new QLabel(this);
  Picture->setObjectName(QStringLiteral("imgTool"));
  // With a fixed width of 90, ApplyToolType draws the page picture at a grid scale of exactly 1.
  Picture->setFixedSize(90, 90);

  auto* fields = new QGridLayout;
  int row = 0;
  // row is captured by reference, so each call fills the next grid row. After the twelve calls it
  // is 12, and the checkbox takes that row's field column without a label.
  auto addRow = [&](QWidget* label, QWidget* field) {
    fields->addWidget(label, row, 0);
    fields->addWidget(field, row, 1);
    ++row;
  };
  addRow(Label("lblToolNum", "Tool number", this), ToolNumber);
  addRow(Label("lblUtName", "Name", this), Name);
  addRow(Label("lblToolType", "Type", this), Type);
  addRow(Label("lblDiametro", "Diameter", this), Diameter);
  addRow(CornerRadiusLabel, CornerRadius);
  addRow(AngleLabel, Angle);
  addRow(FlatDiameterLabel, FlatDiameter);
  addRow(Label("lblPassZ", "Depth per pass", this), PassZ);
  addRow(Label("lblGiri", "Speed (rpm)", this), Speed);
  addRow(Label("lblSpindle", "Spindle", this), Spindle);
  addRow(Label("lblFeedrate", "Feed rate", this), FeedRate);
  addRow(Label("lblPlungeRate", "Plunge rate", this), PlungeRate);
  fields->addWidget(Coolant, row, 1);

  List = new TToolListWidget(this);
  // This makes the list emit customContextMenuRequested instead of showing a built-in menu; the
  // connection below pops up ListMenu.
  List->setContextMenuPolicy(Qt::CustomContextMenu);
  ListMenu = new QMenu(this);
  ListMenu->setObjectName(QStringLiteral("mnuTools"));
  QAction* deleteAction = ListMenu->addAction(QStringLiteral("Delete tool"));
  deleteAction->setObjectName(QStringLiteral("mnuToolDelete"));

  auto* addButton = Button("sbtAddTool", "Add", this);
  auto* modifyButton = Button("sbtModifyTool", "Modify", this);
  auto* openButton = Button("sbtOpenLib", "Open...", this);
  auto* saveButton = Button("sbtSaveLib", "Save...", this);
  auto* buttons = new QGridLayout;
  buttons->addWidget(addButton, 0, 0);
  buttons->addWidget(modifyButton, 0, 1);
  buttons->addWidget(openButton, 1, 0);
  buttons->addWidget(saveButton, 1, 1);

  auto* left = new QVBoxLayout;
  left->addLayout(fields);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(Picture, 0, Qt::AlignHCenter);
  right->addWidget(List, 1);
  right->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(right, 1);

  connect(Type, &QComboBox::currentIndexChanged, this, [this] { ApplyToolType(); });
  connect(Diameter, &QLineEdit::textChanged, this, [this](const QString& text) { DiameterChanged(text); });
  connect(addButton, &QPushButton::clicked, this, [this] { AddTool(); });
  connect(modifyButton, &QPushButton::clicked, this, [this] { ModifyTool(); });
  connect(openButton, &QPushButton::clicked, this, [this] { OpenLibrary(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { SaveLibrary(); });
  connect(deleteAction, &QAction::triggered, this, [this] { DeleteTool(); });
  connect(List, &QListWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ListMenu->popup(List->viewport()->mapToGlobal(at)); });
  // The item is null when the list is cleared or its last item is deleted. The fields then keep
  // what they showed.
  connect(List, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item) ShowTool(ToolOf(*item).Tool);
  });

  // Applies the starting type (index 0) before any tool is shown, so the picture and the visible
  // fields match the combo.
  ApplyToolType();
  const std::string library = ToolLibraryPath(Context.UserFolder(), Context.Config().ToolsLib);
  std::error_code ec;
  // The error_code overload makes an unreadable path count as missing instead of throwing.
  // LoadLibrary reports a file that exists but cannot be read.
  if (std::filesystem::exists(library, ec)) LoadLibrary(library);
}

TToolPage::~TToolPage() = default;

std::string TToolPage::Message(LangKey key) const {
  return Context.Language().LangString(key);
}

void TToolPage::Warn(const std::string& text) {
  Context.Services().MessageBox(text, Message(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
}

// Every real-valued field, feed rates and angle included, is shown through the configuration's
// FormatLength.
QString TToolPage::Length(double value) const {
  return QString::fromStdString(Context.Config().FormatLength(value));
}

bool TToolPage::ReadToolPanel(TDatiUtensile& target) {
  // value is written only when the text parses, and the result tells the caller whether it did.
  const auto real = [&](const QLineEdit& field, double& value) {
    const auto parsed = ParseFloat(Text(field));
    if (parsed) value = *parsed;
    return parsed.has_value();
  };
  target.ToolNumber = ToolNumber->value();
  // The speed is parsed into a wider integer and range-checked before narrowing. For example,
  // "3000000000" parses but exceeds 2147483647, so the whole read fails.
  const auto speed = ParseInteger(Text(*Speed));
  // The immediately called lambda gives a single exit, so exactly one warning appears whichever
  // field fails.
  const bool ok = [&] {
    if (!speed || *speed > std::numeric_limits<std::int32_t>::max() ||
        *speed < std::numeric_limits<std::int32_t>::min())
      return false;
    target.SpindleSpeed = static_cast<std::int32_t>(*speed);
    // currentIndex is -1 when the combo has no current item, and the stored value is clamped to 0
    // in that case.
    target.SpindleDir = std::max(Spindle->currentIndex(), 0);
    if (!real(*FeedRate, target.FeedRate) || !real(*PlungeRate, target.PlungeRate)) return false;
    target.Coolant = Coolant->isChecked();
    target.ToolName = CutToolName(Name->text().toStdString());
    target.ToolType = std::max(Type->currentIndex(), 0);
    // && stops at the first field that is not a number, so the fields after it are left as they
    // were in target.
    return real(*Diameter, target.Diameter) && real(*CornerRadius, target.CornerRadius) && real(*Angle, target.Angle) &&
           real(*FlatDiameter, target.FlatDiameter) && real(*PassZ, target.PassZ);
  }();
  if (!ok) Warn(Message(LangKey::InvalidNumber));
  return ok;
}

void TToolPage::ShowTool(const TDatiUtensile& tool) {
  ToolNumber->setValue(tool.ToolNumber);
  Speed->setText(QString::number(tool.SpindleSpeed));
  // ShownChoice turns the stored direction into a combo index, given the number of directions.
  Spindle->setCurrentIndex(ShownChoice(tool.SpindleDir, SpindleDirection::Count));
  FeedRate->setText(Length(tool.FeedRate));
  PlungeRate->setText(Length(tool.PlungeRate));
  Coolant->setChecked(tool.Coolant);
  Name->setText(QString::fromStdString(tool.ToolName));
  // Setting Type fires ApplyToolType only when the index actually changes. Setting Diameter next
  // fires DiameterChanged, which emits a new compensation offset.
  Type->setCurrentIndex(ShownChoice(tool.ToolType, ToolType::Count));
  Diameter->setText(Length(tool.Diameter));
  CornerRadius->setText(Length(tool.CornerRadius));
  Angle->setText(Length(tool.Angle));
  FlatDiameter->setText(Length(tool.FlatDiameter));
  PassZ->setText(Length(tool.PassZ));
  // Called explicitly because no signal fires when the type is unchanged. When the type derives
  // the corner radius, this call also replaces the radius set above with half the diameter.
  ApplyToolType();
}

void TToolPage::ApplyToolType() {
  // The index is -1 when the combo has no current item, which ToolPicture draws as a question
  // mark.
  const std::int32_t type = Type->currentIndex();
  Picture->setPixmap(ToolPicture(type, Picture->width()));
  const TToolShapeFields shape = ShapeFieldsFor(type);
  CornerRadiusLabel->setVisible(shape.CornerRadiusShown);
  CornerRadius->setVisible(shape.CornerRadiusShown);
  // A corner radius derived from the diameter is shown but cannot be edited.
  CornerRadius->setEnabled(!shape.CornerRadiusFromDiameter);
  if (shape.CornerRadiusFromDiameter) {
    // Nothing is written while the diameter does not parse. Diameter "6" shows Length(3).
    if (const auto diameter = ParseFloat(Text(*Diameter))) CornerRadius->setText(Length(*diameter / 2));
  }
  AngleLabel->setVisible(shape.AngleShown);
  Angle->setVisible(shape.AngleShown);
  // The flat diameter is hidden for every type. ReadToolPanel still reads it, so it keeps whatever
  // number ShowTool last put there.
  FlatDiameterLabel->setVisible(false);
  FlatDiameter->setVisible(false);
}

void TToolPage::DiameterChanged(const QString& text) {
  if (text.isEmpty()) return;
  // A text that is not yet a number ("2.5." while typing) changes nothing; Add and Modify refuse it.
  const auto diameter = ParseFloat(text.toStdString());
  if (!diameter) return;
  if (ShapeFieldsFor(Type->currentIndex()).CornerRadiusFromDiameter) CornerRadius->setText(Length(*diameter / 2));
  // Emitted for every diameter that parses, whatever the type. Diameter "8" emits Length(4).
  emit CompensationOffsetChanged(Length(*diameter / 2));
}

void TToolPage::RefreshItem(QListWidgetItem& item) {
  const TDatiUtensile& tool = ToolOf(item).Tool;
  // The caption is built by ToolCaption from the tool, the translated word for the diameter and
  // the configuration's formatting.
  item.setText(QString::fromStdString(ToolCaption(tool, Message(LangKey::Diameter), Context.Config())));
  // The icon is drawn at 32 pixels; the list shows it at its 16-pixel icon size.
  item.setIcon(QIcon(ToolPicture(tool.ToolType, 32)));
}

bool TToolPage::AddTool() {
  TDatiUtensile tool;
  // A failed read discards the half-filled record, and nothing is added.
  if (!ReadToolPanel(tool)) return false;
  auto* item = new TToolItem(tool);
  RefreshItem(*item);
  // The new item goes at the end of the list and is not made current.
  List->addItem(item);
  return true;
}

bool TToolPage::ModifyTool() {
  QListWidgetItem* item = List->currentItem();
  // Without a current item, nothing happens and no warning is shown.
  if (!item) return false;
  // Read into a copy: a field that is not a number must not leave the listed tool half changed.
  TDatiUtensile tool = ToolOf(*item).Tool;
  if (!ReadToolPanel(tool)) return false;
  ToolOf(*item).Tool = tool;
  RefreshItem(*item);
  return true;
}

void TToolPage::DeleteTool() {
  // takeItem hands the item back from the list, so delete frees the item together with its tool.
  // Nothing happens when no item is current.
  if (QListWidgetItem* item = List->currentItem()) delete List->takeItem(List->row(item));
}

TToolList TToolPage::Tools() const {
  TToolList tools;
  // The records are copied in display order, so a drag reorder is reflected in what gets saved.
  for (int i = 0; i < List->count(); ++i) tools.push_back(ToolOf(*List->item(i)).Tool);
  return tools;
}

bool TToolPage::LoadLibrary(const std::string& fileName) {
  TToolList tools;
  try {
    // The library is read into a local list first, so a failure leaves the shown list untouched.
    // Exceptions of other types are not caught here.
    tools = LoadToolLibrary(fileName);
  } catch (const ECADFileNotValid&) {
    Warn(Message(LangKey::ToolLibraryNotValid) + std::string(LanguageLineBreak) + fileName);
    return false;
  } catch (const EStreamError& e) {
    Warn(Message(LangKey::ToolLibraryNotOpened) + std::string(LanguageLineBreak) + e.what());
    return false;
  }
  // clear deletes the old items, and the null current item it leaves is skipped by the ShowTool
  // connection.
  List->clear();
  for (const TDatiUtensile& tool : tools) {
    auto* item = new TToolItem(tool);
    RefreshItem(*item);
    List->addItem(item);
  }
  return true;
}

bool TToolPage::SaveLibraryTo(const std::string& fileName) {
  try {
    // Any std::exception from writing is caught and shown to the user with its message.
    SaveToolLibrary(fileName, Tools());
    return true;
  } catch (const std::exception& e) {
    Warn(Message(LangKey::ToolLibraryNotSaved) + std::string(LanguageLineBreak) + e.what());
    return false;
  }
}

void TToolPage::OpenLibrary() {
  namespace fs = std::filesystem;
  // The dialog starts in the user's tools folder, using only the file-name part of ToolsLib,
  // whatever folder ToolsLib names.
  const fs::path initial = fs::path(Context.UserFolder()) / "tools" / fs::path(Context.Config().ToolsLib).filename();
  const std::string path =
      Context.Services().OpenFileDialog(Message(LangKey::OpenToolLibrary), ToolFileFilter, initial.string());
  // An empty path means the dialog was cancelled.
  if (path.empty()) return;
  // The configuration remembers the full chosen path, but only after it loaded successfully.
  if (LoadLibrary(path)) Context.Config().ToolsLib = path;
}

void TToolPage::SaveLibrary() {
  std::string path =
      Context.Services().SaveFileDialog(Message(LangKey::SaveToolLibrary), ToolFileFilter,
                                        ToolLibraryPath(Context.UserFolder(), Context.Config().ToolsLib));
  if (path.empty()) return;
  // The extension is added only when there is none: "mylib" becomes "mylib.tlb", while "mylib.txt"
  // is kept as typed.
  if (std::filesystem::path(path).extension().empty()) path += ".tlb";
  SaveLibraryTo(path);
}

void TToolPage::FocusDiameter() {
  Diameter->setFocus(Qt::OtherFocusReason);
  // Selecting the old value makes the first keystroke replace it.
  Diameter->selectAll();
}

}  // namespace vorlan
