/*
 * Builds the TrueType and single-line text panels as sheets of the tool window and drives text
 * placing from them. The text commands open a panel through the Show hooks set in the constructor.
 * Showing fills the number fields from Text, refreshes the glyph preview and converts the memo
 * text into a container that Program starts placing. While the panel shows, edits to the memo, a
 * number field, the font or the curve steps convert again, and each conversion first stops the
 * running operation. OK converts once more and sends a mouse-down that places the text; Filling
 * silences handlers while fields are set.
 */
#include "shell/panels/TextPanels.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QWidget>

#include <algorithm>

#include "editing/TextCommands.h"
#include "files/TTFConv.h"
#include "interaction/QZPrg2D.h"
#include "model/Container2D.h"
#include "platform/UserServices.h"
#include "shell/main/AppContext.h"
#include "shell/panels/GlyphPreview.h"
#include "shell/panels/NumberFilters.h"
#include "shell/panels/ToolWindow.h"

namespace vorlan {

namespace {

constexpr int PanelWidth = 248;
constexpr int PanelHeight = 476;
constexpr const char* DefaultText = "type text here..";
// Set both in Text and in the steps widgets so the two start equal.
constexpr int ShownSteps = 4;
// The glyph boxes show the letter "b".
constexpr char32_t PreviewCode = 98;

QLabel* NewLabel(QWidget* sheet, const std::string& name, const char* caption) {
  auto* label = new QLabel(caption, sheet);
  label->setObjectName(QString::fromStdString(name));
  return label;
}

}  // namespace

TTextPanels::TTextPanels(TAppContext& context, TToolWindow& tools, TQZPrg2D& program, QObject* parent)
    : TToolPanel(tools, parent),
      Context(context),
      Program(program),
      Hooks(context.TextCommands()),
      SingleLineFonts(context.SingleLineFonts()) {
  setObjectName("TextPanels");
  Text.SetCurveSteps(ShownSteps);
  BuildTrueType();
  BuildSingleLine();
  // The destructor clears these hooks, so the commands never call into a destroyed panel.
  Hooks.ShowTrueType = [this] { ShowTrueType(); };
  Hooks.ShowSingleLine = [this] { ShowSingleLine(); };
}

TTextPanels::~TTextPanels() {
  Hooks.ShowTrueType = nullptr;
  Hooks.ShowSingleLine = nullptr;
}

// Object names join a stem and the suffix, as "txtAltTT" with label "lblAltTT"; the returned
// fields point at the memo and the four boxes.
TTextPanels::TFields TTextPanels::AddCommonFields(QWidget* sheet, const std::string& suffix, bool trueType) {
  TFields fields;
  AddRow(sheet, NewLabel(sheet, "lblText" + suffix, "Text"));
  fields.Memo = new QPlainTextEdit(DefaultText, sheet);
  fields.Memo->setObjectName(QString::fromStdString(suffix == "TT" ? "memoTT" : "MemoSL"));
  fields.Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  AddRow(sheet, fields.Memo);
  struct TNumberField {
    QLineEdit*& Box;
    const char* Name;
    const char* Caption;
    TNumberKeys Keys;
  };
  // Heights and gaps are positive amounts (the single-line line gap keeps the sign, as it always had);
  // the rotation is signed.
  const TNumberField numbers[] = {
      {fields.Height, "Alt", "Height", TNumberKeys::Positive},
      {fields.CharGap, "HSpa", "Character gap", TNumberKeys::Positive},
      {fields.LineGap, "VSpa", "Line gap", trueType ? TNumberKeys::Positive : TNumberKeys::SignedWithEnter},
      {fields.Rotation, "Rot", "Rotation (degrees)", TNumberKeys::SignedWithEnter}};
  for (const TNumberField& number : numbers) {
    const std::string labelName = std::string("lbl") + number.Name + suffix;
    auto* box = new QLineEdit(sheet);
    box->setObjectName(QString::fromStdString(std::string("txt") + number.Name + suffix));
    AttachNumberKeys(*box, number.Keys);
    AddRow(sheet, NewLabel(sheet, labelName, number.Caption), box);
    // Box refers to the member of fields, so this fills the pointer that is returned.
    number.Box = box;
    // The label name is captured by value, so its c_str stays valid for each call of the lambda.
    connect(box, &QLineEdit::editingFinished, this,
            [this, box, labelName, trueType] { NumberEdited(box, labelName.c_str(), trueType); });
  }
  // The text as it is typed is converted again and follows the mouse.
  connect(fields.Memo, &QPlainTextEdit::textChanged, this, [this, trueType] {
    if (Filling || !Tools.PanelShowing()) return;
    if (trueType)
      RebuildTrueType();
    else
      RebuildSingleLine();
  });
  return fields;
}

void TTextPanels::AddButtons(QWidget* sheet, const std::string& suffix, bool trueType) {
  auto* row = new QWidget(sheet);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* ok = new QPushButton("OK", row);
  ok->setObjectName(QString::fromStdString("sbtOk" + suffix));
  auto* cancel = new QPushButton("Cancel", row);
  cancel->setObjectName(QString::fromStdString("sbtCancel" + suffix));
  layout->addWidget(ok);
  layout->addWidget(cancel);
  AddRow(sheet, row);
  auto* grid = static_cast<QGridLayout*>(sheet->layout());
  // A stretch on the row after the buttons keeps all rows packed at the top.
  grid->setRowStretch(grid->rowCount(), 1);
  connect(ok, &QPushButton::clicked, this, [this, trueType] { PlaceNow(trueType); });
  connect(cancel, &QPushButton::clicked, this, [this] { Tools.HidePanel(); });
}

void TTextPanels::BuildTrueType() {
  QWidget* sheet = NewSheet("tabTextTT", "TrueType text");
  TrueTypeFields = AddCommonFields(sheet, "TT", true);

  StepsBox = new QSpinBox(sheet);
  StepsBox->setObjectName("sedApprFont");
  StepsBox->setRange(1, 10);
  StepsBox->setValue(ShownSteps);
  AddRow(sheet, NewLabel(sheet, "lblApprFont", "Curve steps"), StepsBox);
  StepsBar = new QSlider(Qt::Horizontal, sheet);
  StepsBar->setObjectName("trkBarTT");
  StepsBar->setRange(1, 10);
  StepsBar->setValue(ShownSteps);
  AddRow(sheet, StepsBar);
  // The bar and the box follow each other; the text is converted again once the value settles.
  connect(StepsBar, &QSlider::valueChanged, StepsBox, &QSpinBox::setValue);
  // The slider emits only on a real change, so bar and box do not loop. Conversion waits for
  // editingFinished or release, so dragging only redraws the preview.
  connect(StepsBox, &QSpinBox::valueChanged, this, [this](int steps) {
    StepsBar->setValue(steps);
    Text.SetCurveSteps(steps);
    UpdateTrueTypePreview();
  });
  connect(StepsBox, &QSpinBox::editingFinished, this, [this] {
    if (Tools.PanelShowing()) RebuildTrueType();
  });
  connect(StepsBar, &QSlider::sliderReleased, this, [this] {
    if (Tools.PanelShowing()) RebuildTrueType();
  });

  // The installed outline fonts by family; the sample shows the chosen one.
  FontFamily = new QComboBox(sheet);
  FontFamily->setObjectName("cboFontTT");
  for (const std::string& family : InstalledFontFamilies()) FontFamily->addItem(QString::fromStdString(family));
  // DejaVu Sans is chosen when installed; otherwise the first family stays selected.
  const int dejaVu = FontFamily->findText("DejaVu Sans");
  if (dejaVu >= 0) FontFamily->setCurrentIndex(dejaVu);
  FontFamily->setToolTip("Choose the TrueType font");
  AddRow(sheet, NewLabel(sheet, "lblFontTT", "Font"), FontFamily);
  TrueTypeGlyph = new TGlyphPreview(sheet);
  TrueTypeGlyph->setObjectName("pbxCharTT");
  TrueTypeGlyph->setFixedHeight(96);
  AddRow(sheet, TrueTypeGlyph);
  connect(FontFamily, &QComboBox::currentTextChanged, this, [this] {
    UpdateTrueTypePreview();
    if (!Filling && Tools.PanelShowing()) RebuildTrueType();
  });
  AddButtons(sheet, "TT", true);
}

void TTextPanels::BuildSingleLine() {
  QWidget* sheet = NewSheet("tabTextSL", "Single-line text");
  SingleLineFields = AddCommonFields(sheet, "SL", false);
  SingleLineFont = new QComboBox(sheet);
  SingleLineFont->setObjectName("cboTextSL");
  // The fonts of the SFonts folder in the order the registry gave them their indices (1, 2, ...).
  for (const TSingleLineFontEntry& entry : SingleLineFonts)
    SingleLineFont->addItem(QString::fromStdString(entry.Name), entry.Index);
  // Set directly because the box selected its first item before the handler below was connected.
  Text.SetSingleLineFont(1);
  AddRow(sheet, NewLabel(sheet, "lblFontSL", "Font"), SingleLineFont);
  connect(SingleLineFont, &QComboBox::currentIndexChanged, this, [this](int item) {
    if (item < 0) return;
    Text.SetSingleLineFont(static_cast<std::int16_t>(SingleLineFont->itemData(item).toInt()));
    UpdateSingleLinePreview();
    if (!Filling && Tools.PanelShowing()) RebuildSingleLine();
  });
  SingleLineGlyph = new TGlyphPreview(sheet);
  SingleLineGlyph->setObjectName("pbxCharSL");
  SingleLineGlyph->setFixedHeight(124);
  AddRow(sheet, SingleLineGlyph);
  AddButtons(sheet, "SL", false);
}

void TTextPanels::Fill(const TFields& fields) {
  // Filling keeps NumberEdited and the memo handler from acting while Text's values are written
  // in.
  Filling = true;
  fields.Height->setText(QString::number(Text.TextHeight()));
  fields.CharGap->setText(QString::number(Text.CharGap()));
  fields.LineGap->setText(QString::number(Text.LineGap()));
  fields.Rotation->setText(QString::number(Text.Rotation()));
  Filling = false;
}

void TTextPanels::UpdateTrueTypePreview() {
  std::unique_ptr<TStrokeCollection> strokes;
  if (FontFamily && FontFamily->count() > 0) {
    try {
      TTTFConv converter;
      converter.SetFont(TTrueTypeFont::FromFamily(FontFamily->currentText().toStdString()));
      converter.SetSteps(Text.CurveSteps());
      // strokes stays null when no family is listed or the font cannot be read, and the box then
      // shows nothing.
      strokes = converter.GlyphStrokes(PreviewCode);
    } catch (const ETrueTypeFontError&) {
      // The box stays empty; converting the text names the font that cannot be read.
    }
  }
  TrueTypeGlyph->SetOutline(std::move(strokes));
}

void TTextPanels::UpdateSingleLinePreview() {
  TGlyphPicture picture;
  // The picture stays empty when the index has no font or the font lacks the glyph.
  if (const TVectFont* font = Context.Fonts().FontAt(Text.SingleLineFont()))
    if (const TVectChar* glyph = font->GetChar(static_cast<std::int32_t>(PreviewCode)))
      picture = SingleLineGlyphPicture(*glyph);
  SingleLineGlyph->SetPicture(std::move(picture));
}

void TTextPanels::ShowTrueType() {
  // Fields are filled before the panel shows; the preview and placed text then follow the current
  // font and memo.
  Fill(TrueTypeFields);
  Tools.ShowPanel({"tabTextTT"}, "twTextTT", PanelWidth, PanelHeight);
  UpdateTrueTypePreview();
  RebuildTrueType();
}

void TTextPanels::ShowSingleLine() {
  Fill(SingleLineFields);
  Tools.ShowPanel({"tabTextSL"}, "twTextSL", PanelWidth, PanelHeight);
  UpdateSingleLinePreview();
  RebuildSingleLine();
}

std::vector<std::string> TTextPanels::LinesOf(const TFields& fields) const {
  return SplitTextLines(fields.Memo->toPlainText().toStdString());
}

void TTextPanels::Warn(const std::string& message) {
  Context.Services().MessageBox(message, Context.Language().LangString(LangKey::WarningCaption), TMessageIcon::Warning,
                                TMessageButtons::Ok);
}

bool TTextPanels::RebuildTrueType() {
  // Stopping first ends any placing still running before a new one starts.
  Program.StopOperation();
  if (!FontFamily || FontFamily->count() == 0) {
    // With no outline font installed a warning is shown and nothing is placed.
    Warn(Context.Language().LangString(LangKey::NoOutlineFont));
    return false;
  }
  std::unique_ptr<TContainer2D> text;
  try {
    text = Text.TrueTypeToContainer(LinesOf(TrueTypeFields),
                                    TTrueTypeFont::FromFamily(FontFamily->currentText().toStdString()));
  } catch (const ETrueTypeFontError& e) {
    // The error's own text is shown, naming the font that cannot be read.
    Warn(e.what());
    return false;
  }
  return StartPlacingText(Program, std::move(text));
}

bool TTextPanels::RebuildSingleLine() {
  Program.StopOperation();
  return StartPlacingText(Program, Text.SingleLineToContainer(LinesOf(SingleLineFields), Context.Fonts()));
}

void TTextPanels::PlaceNow(bool trueType) {
  // A failed conversion leaves the panel open and sends no click.
  if (!(trueType ? RebuildTrueType() : RebuildSingleLine())) return;
  // The text lands where it follows the mouse now, as a click there would place it (at the origin when
  // the mouse has not been over the view), and the command is done.
  Program.SendCADEvent(ceMouseDown, mbLeft, 0, 0);
  Tools.HidePanel();
}

// Takes an edited number into Text. When the input is no number or the setter refuses it, all four
// fields are restored from Text.
void TTextPanels::NumberEdited(QLineEdit* box, const char* labelName, bool trueType) {
  if (Filling) return;
  const TFields& fields = trueType ? TrueTypeFields : SingleLineFields;
  QWidget* sheet = box->parentWidget();
  const QLabel* label = sheet->findChild<QLabel*>(labelName);
  const std::optional<double> number =
      ReadNumberField(*box, label ? label->text().toStdString() : std::string(labelName), Context.Services(),
                      Context.Language().LangString(LangKey::WarningCaption));
  bool taken = false;
  // Leaving a field that was not changed converts nothing again.
  const double current = box == fields.Height    ? Text.TextHeight()
                         : box == fields.CharGap ? Text.CharGap()
                         : box == fields.LineGap ? Text.LineGap()
                                                 : Text.Rotation();
  // For example, with height 5 shown, leaving the field with "5" returns here and converts
  // nothing.
  if (number && *number == current) return;
  if (number) {
    if (box == fields.Height)
      taken = Text.SetTextHeight(*number);
    else if (box == fields.CharGap)
      taken = Text.SetCharGap(*number);
    else if (box == fields.LineGap)
      taken = Text.SetLineGap(*number);
    else if (box == fields.Rotation)
      taken = Text.SetRotation(*number);
    if (!taken) Warn(Context.Language().LangString(LangKey::TextHeightNotPositive));
  }
  if (!taken) {
    // Rewrites all four fields from Text, replacing the rejected input.
    Fill(fields);
    return;
  }
  // A value taken while the panel is hidden is used when the next Show converts.
  if (!Tools.PanelShowing()) return;
  if (trueType)
    RebuildTrueType();
  else
    RebuildSingleLine();
}

}  // namespace vorlan
