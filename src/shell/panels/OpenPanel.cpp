/*
 * Builds the open sheet and keeps it in step with the opened file's placement (Opened.Placement)
 * and the document. Fill loads a new file's information and placement with Filling set, so the
 * edit handlers ignore these updates. User edits then write into the placement and call Changed,
 * which enables Apply and disables Done until an Apply succeeds. Apply first checks every visible
 * number box, then has Opened.Target place the geometry into the document, refreshes the origin
 * boxes, repaints and calls OnPlaced. Reference points come from the radio buttons through
 * ReferenceChosen, from the X and Y boxes, or from the view through OriginPicked once Select Pt.
 * has set PickPending.
 */
#include "shell/panels/OpenPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/QZCmp2D.h"
#include "platform/UserServices.h"
#include "shell/main/AppContext.h"
#include "shell/panels/NumberFilters.h"

namespace vorlan {

namespace {

// Builds the tree recursively: one item per node, with the node's children added below it. The
// caller takes over the returned item by adding it to a tree.
QTreeWidgetItem* TreeItem(const TInfoNode& node) {
  auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(node.Text)));
  for (const TInfoNode& child : node.Children) item->addChild(TreeItem(child));
  return item;
}

// Each number box gets the key filter of its kind: the sizes use Positive, while the rotation and
// the origin coordinates use Signed.
QLineEdit* NumberBox(const char* name, TNumberKeys keys, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  AttachNumberKeys(*box, keys);
  return box;
}

}  // namespace

TOpenPanel::TOpenPanel(TAppContext& context, TQZCmp2D& document, TOpenedFile& opened, QWidget* parent)
    : QWidget(parent), Context(context), Document(document), Opened(opened) {
  setObjectName("tabOpen");
  setWhatsThis("Help context 1010");

  InfoGroup = new QGroupBox("File information", this);
  InfoGroup->setObjectName("grpInfoFile");
  InfoTree = new QTreeWidget(InfoGroup);
  InfoTree->setObjectName("treInfoRas");
  InfoTree->setHeaderHidden(true);
  (new QVBoxLayout(InfoGroup))->addWidget(InfoTree);

  auto* scaleGroup = new QGroupBox("Scale to:", this);
  scaleGroup->setObjectName("grpScale");
  WidthBox = NumberBox("txtVecLarg", TNumberKeys::Positive, scaleGroup);
  HeightBox = NumberBox("txtVecAlt", TNumberKeys::Positive, scaleGroup);
  WidthUnit = new QLabel(scaleGroup);
  WidthUnit->setObjectName("lblUnitLarg");
  HeightUnit = new QLabel(scaleGroup);
  HeightUnit->setObjectName("lblUnitAlt");
  KeepRatio = new QCheckBox("Keep ratio", scaleGroup);
  KeepRatio->setObjectName("chkRatio");
  KeepRatio->setChecked(true);
  auto* scale = new QGridLayout(scaleGroup);
  auto* widthLabel = new QLabel("Width:", scaleGroup);
  widthLabel->setObjectName("lblVecLarg");
  auto* heightLabel = new QLabel("Height:", scaleGroup);
  heightLabel->setObjectName("lblVecAlt");
  scale->addWidget(widthLabel, 0, 0);
  scale->addWidget(WidthBox, 0, 1);
  scale->addWidget(WidthUnit, 0, 2);
  scale->addWidget(heightLabel, 1, 0);
  scale->addWidget(HeightBox, 1, 1);
  scale->addWidget(HeightUnit, 1, 2);
  scale->addWidget(KeepRatio, 2, 0, 1, 3);

  RotateGroup = new QGroupBox("Rotate:", this);
  RotateGroup->setObjectName("grpRotate");
  RotateBox = NumberBox("txtDxfRotate", TNumberKeys::Signed, RotateGroup);
  (new QHBoxLayout(RotateGroup))->addWidget(RotateBox);

  auto* originGroup = new QGroupBox("Reference Point", this);
  originGroup->setObjectName("grpOrigin");
  auto* origin = new QGridLayout(originGroup);
  DrawingOrigin = new QRadioButton("Use drawing origin and orientation", originGroup);
  DrawingOrigin->setObjectName("rbtOriginDxf");
  origin->addWidget(DrawingOrigin, 0, 0, 1, 3);
  // The three arrays line up by index. The button at index i stands for origin mode i + 1 and sits
  // at cells[i] in the grid. For example, "Centre" at index 4 is mode 5, placed in row 1, column
  // 1, between the two upper corners.
  const char* names[5] = {"rbtOrigine1", "rbtOrigine2", "rbtOrigine3", "rbtOrigine4", "rbtOrigine0"};
  const char* texts[5] = {"Lower left", "Upper left", "Upper right", "Lower right", "Centre"};
  const int cells[5][2] = {{2, 0}, {1, 0}, {1, 2}, {2, 2}, {1, 1}};
  auto* buttons = new QButtonGroup(this);
  buttons->setExclusive(false);  // typed and picked points leave every button unchecked
  buttons->addButton(DrawingOrigin);
  for (int i = 0; i < 5; ++i) {
    // Auto-exclusivity is off, so only ReferenceChosen and the typed or picked origin set the
    // checked states, and they can leave none checked.
    Corners[static_cast<std::size_t>(i)] = new QRadioButton(texts[i], originGroup);
    Corners[static_cast<std::size_t>(i)]->setObjectName(names[i]);
    Corners[static_cast<std::size_t>(i)]->setAutoExclusive(false);
    origin->addWidget(Corners[static_cast<std::size_t>(i)], cells[i][0], cells[i][1]);
    // i is captured by value, so each button reports its own mode rather than the loop's final
    // value.
    connect(Corners[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { ReferenceChosen(i + 1); });
  }
  DrawingOrigin->setAutoExclusive(false);
  connect(DrawingOrigin, &QRadioButton::clicked, this, [this] { ReferenceChosen(OriginModes::DrawingOrigin); });
  OriginXBox = NumberBox("txtOriginX", TNumberKeys::Signed, originGroup);
  OriginYBox = NumberBox("txtOriginY", TNumberKeys::Signed, originGroup);
  SetOrigin = new QPushButton("Select Pt.", originGroup);
  SetOrigin->setObjectName("sbtSetOrigin");
  origin->addWidget(OriginXBox, 3, 0);
  origin->addWidget(OriginYBox, 3, 1);
  origin->addWidget(SetOrigin, 3, 2);

  ColoursBox = new QCheckBox("Colours by number", this);
  ColoursBox->setObjectName("chkDxfACI");
  ApplyButton = new QPushButton("Apply", this);
  ApplyButton->setObjectName("sbtOpenApply");
  DoneButton = new QPushButton("Done", this);
  DoneButton->setObjectName("sbtOpenDone");
  auto* actions = new QHBoxLayout;
  actions->addWidget(ColoursBox);
  actions->addStretch();
  actions->addWidget(ApplyButton);
  actions->addWidget(DoneButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(InfoGroup, 1);
  layout->addWidget(scaleGroup);
  layout->addWidget(RotateGroup);
  layout->addWidget(originGroup);
  layout->addLayout(actions);

  // Both size handlers skip updates made by the code and skip empty text. ShowSizes runs only when
  // the placement accepts the new size, so with Keep ratio the other box shows the matching value.
  // Changed runs even when the text did not parse.
  connect(WidthBox, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (Filling || text.isEmpty()) return;
    if (const auto v = ParseNumberField(text.toStdString());
        v && Opened.Placement.SetTargetWidth(*v, KeepRatio->isChecked()))
      ShowSizes();
    Changed();
  });
  connect(HeightBox, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (Filling || text.isEmpty()) return;
    if (const auto v = ParseNumberField(text.toStdString());
        v && Opened.Placement.SetTargetHeight(*v, KeepRatio->isChecked()))
      ShowSizes();
    Changed();
  });
  connect(RotateBox, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (Filling) return;
    // Rotation applies only to DXF and SVG files. A text of "." or "-" alone returns before
    // Changed, and the stored rotation changes only when the text parses.
    const bool drawing = Opened.CurrentFileKind == TFileKind::Dxf || Opened.CurrentFileKind == TFileKind::Svg;
    if (!drawing || text.isEmpty() || text == "." || text == "-") return;
    if (const auto v = ParseNumberField(text.toStdString())) Opened.Placement.Rotation = *v;
    Changed();
  });
  // A typed origin coordinate means no preset reference point applies, so every reference button
  // is unchecked. The handler is hooked to textEdited, so the setText calls in ShowOrigin never
  // come back here.
  auto originTyped = [this](bool x, const QString& text) {
    if (Filling) return;
    const auto v = ParseNumberField(text.toStdString());
    if (!v) return;
    if (x)
      Opened.Placement.SetShownOriginX(*v);
    else
      Opened.Placement.SetShownOriginY(*v);
    DrawingOrigin->setChecked(false);
    for (QRadioButton* corner : Corners) corner->setChecked(false);
    Changed();
  };
  connect(OriginXBox, &QLineEdit::textEdited, this, [originTyped](const QString& text) { originTyped(true, text); });
  connect(OriginYBox, &QLineEdit::textEdited, this, [originTyped](const QString& text) { originTyped(false, text); });
  // This only arms the pick. The view has to check PickArmed and call OriginPicked with the
  // clicked point.
  connect(SetOrigin, &QPushButton::clicked, this, [this] { PickPending = true; });
  connect(ColoursBox, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling) ColoursByNumber(on);
  });
  connect(ApplyButton, &QPushButton::clicked, this, [this] { Apply(); });
  connect(DoneButton, &QPushButton::clicked, this, [this] { Done(); });
}

void TOpenPanel::Fill(const TOpenOutcome& outcome) {
  Filling = true;
  PickPending = false;
  SavedColours.reset();
  InfoTree->clear();
  InfoTree->addTopLevelItem(TreeItem(outcome.Info));
  InfoTree->expandAll();
  InfoGroup->setTitle(QString::fromStdString(outcome.InfoCaption));
  const bool drawing = !Opened.IsRaster();
  const QString unit = QString::fromStdString(Context.Config().UnitName);
  WidthUnit->setText(unit);
  HeightUnit->setText(unit);
  KeepRatio->setChecked(true);
  RotateGroup->setVisible(drawing);
  // The rotation box is reset to zero, formatted by the configuration like the other lengths.
  RotateBox->setText(QString::fromStdString(Context.Config().FormatLength(0)));
  DrawingOrigin->setVisible(drawing);
  const int mode = Opened.Placement.OriginMode;
  DrawingOrigin->setChecked(mode == OriginModes::DrawingOrigin);
  // Modes 1 to 5 check the matching corner; any other mode leaves all five unchecked.
  for (int i = 0; i < 5; ++i) Corners[static_cast<std::size_t>(i)]->setChecked(mode == i + 1);
  ColoursBox->setVisible(outcome.Kind == TFileKind::Dxf);
  // Colours start on with nothing saved, so switching them off later first saves the layer colours
  // as the file set them.
  ColoursBox->setChecked(true);
  ShowSizes();
  ShowOrigin();
  // Nothing has been edited yet, so only Done is offered.
  ApplyButton->setEnabled(false);
  DoneButton->setEnabled(true);
  Filling = false;
}

void TOpenPanel::ShowSizes() {
  // The flag is saved and restored rather than cleared, because ShowSizes also runs inside Fill,
  // where Filling must stay set until Fill ends.
  const bool filling = Filling;
  Filling = true;
  const TAppConfig& config = Context.Config();
  const QString width = QString::fromStdString(config.FormatLength(Opened.Placement.TargetWidth));
  const QString height = QString::fromStdString(config.FormatLength(Opened.Placement.TargetHeight));
  // The field being typed in keeps the user's text.
  if (!WidthBox->hasFocus() || filling) WidthBox->setText(width);
  // During Fill, both boxes are overwritten whichever one has focus.
  if (!HeightBox->hasFocus() || filling) HeightBox->setText(height);
  Filling = filling;
}

void TOpenPanel::ShowOrigin() {
  const bool filling = Filling;
  // This uses the same save and restore of Filling as ShowSizes, so a call from within Fill leaves
  // the flag set.
  Filling = true;
  OriginXBox->setText(QString::fromStdString(Context.Config().FormatLength(Opened.Placement.ShownOriginX())));
  OriginYBox->setText(QString::fromStdString(Context.Config().FormatLength(Opened.Placement.ShownOriginY())));
  Filling = filling;
}

void TOpenPanel::Changed() {
  ApplyButton->setEnabled(true);
  DoneButton->setEnabled(false);
}

void TOpenPanel::ReferenceChosen(int mode) {
  Opened.Placement.OriginMode = mode;
  DrawingOrigin->setChecked(mode == OriginModes::DrawingOrigin);
  for (int i = 0; i < 5; ++i) Corners[static_cast<std::size_t>(i)]->setChecked(mode == i + 1);
  if (mode == OriginModes::DrawingOrigin) {
    // The drawing's own origin means no shift, so the stored origin is zeroed and the boxes show
    // the zeros. A corner mode leaves OriginX and OriginY as they are.
    Opened.Placement.OriginX = Opened.Placement.OriginY = 0;
    ShowOrigin();
  }
  Changed();
}

bool TOpenPanel::Apply() {
  // Every number field must hold a number before anything moves.
  const std::string caption = Context.Language().LangString(LangKey::WarningCaption);
  for (QLineEdit* box : {WidthBox, HeightBox, RotateBox, OriginXBox, OriginYBox}) {
    // Hidden boxes are skipped. For a raster file the rotation group is hidden, so its text cannot
    // block Apply.
    if (!box->isVisibleTo(this)) continue;
    if (!ParseNumberField(box->text().toStdString())) {
      std::string message = Context.Language().LangString(LangKey::InvalidNumber);
      // When the translation is empty, a built-in English message is used. The box's object name,
      // such as "txtVecLarg", and its text are added so the failing field can be found.
      if (message.empty()) message = "A value is not a valid number. Correct it and try again.";
      Context.Services().MessageBox(message + "\n" + box->objectName().toStdString() + ": " + box->text().toStdString(),
                                    caption.empty() ? "Vorlan" : caption, TMessageIcon::Warning, TMessageButtons::Ok);
      box->setFocus();
      return false;
    }
  }
  // The geometry is placed with the panel's current placement values. The origin boxes are then
  // filled from ShownOriginX and ShownOriginY, read after placing.
  Opened.Target.Apply(Document, Opened.Placement);
  ShowOrigin();
  Document.RepaintViewports();
  if (OnPlaced) OnPlaced();
  ApplyButton->setEnabled(false);
  DoneButton->setEnabled(true);
  return true;
}

void TOpenPanel::Done() {
  // A failed Apply keeps the panel open, with the failing box focused.
  if (!Apply()) return;
  // Dropping the saved colours makes the current layer colours final: ticking the box again later
  // restores nothing.
  SavedColours.reset();
  PickPending = false;
  if (OnClose) OnClose();
}

void TOpenPanel::OriginPicked(const TPoint2D& point) {
  // The pick is disarmed first, so a point the placement refuses needs another Select Pt. click,
  // and nothing else changes.
  PickPending = false;
  if (!Opened.Placement.AddPickedOrigin(point)) return;
  DrawingOrigin->setChecked(false);
  for (QRadioButton* corner : Corners) corner->setChecked(false);
  // Unlike a typed origin, a picked one places the geometry at once, without waiting for Apply.
  Opened.Target.Apply(Document, Opened.Placement);
  ShowOrigin();
  Document.RepaintViewports();
  if (OnPlaced) OnPlaced();
}

void TOpenPanel::ColoursByNumber(bool on) {
  TLayers& layers = Document.Layers;
  // Switching off saves each of the 256 layer colours, then makes every layer visible with the
  // configured default colour.
  if (!on) {
    std::array<TColor, 256> colours{};
    for (int i = 0; i < 256; ++i) {
      TLayer& layer = layers.Item(static_cast<std::uint8_t>(i));
      colours[static_cast<std::size_t>(i)] = layer.Pen.Color;
      layer.Visible = true;
      layer.Pen.Color = Context.Config().DefLayersColor;
    }
    SavedColours = colours;
  } else if (SavedColours) {
    for (int i = 0; i < 256; ++i)
      layers.Item(static_cast<std::uint8_t>(i)).Pen.Color = (*SavedColours)[static_cast<std::size_t>(i)];
    SavedColours.reset();
  }
  Document.RepaintViewports();
}

}  // namespace vorlan
