/*
 * Builds the four-page settings panel and keeps it in step with the application configuration. The
 * constructor makes the window's toolbar and hint boxes itself. It makes one control for each
 * settings-table row that names a widget kind, through AddControl, and then calls Fill. Each
 * control handler writes its value through the row's Set at once and passes the row to Changed,
 * which forwards the consequences to the On... callbacks. The Filling flag, raised while Fill
 * writes into the controls, stops those handlers from writing back. Fill finds controls by the
 * row's Control object name, so AddControl and Fill must agree on names.
 */
#include "shell/panels/SettingsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTabWidget>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "platform/UserServices.h"
#include "shell/main/AppContext.h"
#include "shell/panels/NumberFilters.h"

namespace vorlan {

namespace {

// One entry of the colour list: the text shown in the box and the packed colour kept as the item's
// data.
struct TNamedColour {
  const char* Name;
  TColorRef Colour;
};
// The fixed colours every colour box offers, in this order; a configured colour outside the list
// gets its own item from ShowColour.
const TNamedColour Colours[] = {
    {"Black", MakeColorRef(0, 0, 0)},         {"Gray", MakeColorRef(128, 128, 128)},
    {"Silver", MakeColorRef(192, 192, 192)},  {"White", MakeColorRef(255, 255, 255)},
    {"Navy", MakeColorRef(0, 0, 128)},        {"Blue", MakeColorRef(0, 0, 255)},
    {"Teal", MakeColorRef(0, 128, 128)},      {"Green", MakeColorRef(0, 128, 0)},
    {"Lime", MakeColorRef(0, 255, 0)},        {"Olive", MakeColorRef(128, 128, 0)},
    {"Yellow", MakeColorRef(255, 255, 0)},    {"Maroon", MakeColorRef(128, 0, 0)},
    {"Red", MakeColorRef(255, 0, 0)},         {"Purple", MakeColorRef(128, 0, 128)},
    {"Dark slate", MakeColorRef(40, 44, 52)}, {"Paper", MakeColorRef(250, 250, 245)},
};

// One item per Colours entry, each with a 24 by 12 swatch and the packed value as item data, so
// findData can locate a colour later.
QComboBox* ColourBox(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (const TNamedColour& c : Colours) {
    QPixmap swatch(24, 12);
    // Red is taken from the low byte, green from the next and blue from the third; for example,
    // Teal (0, 128, 128) gives a teal swatch.
    swatch.fill(QColor(c.Colour & 0xFF, (c.Colour >> 8) & 0xFF, (c.Colour >> 16) & 0xFF));
    box->addItem(QIcon(swatch), c.Name, QVariant::fromValue<uint>(c.Colour));
  }
  return box;
}

// When no item carries this colour, an item named by the value in six hex digits is appended and
// selected, so any stored colour can be shown.
void ShowColour(QComboBox* box, TColorRef colour) {
  int index = box->findData(QVariant::fromValue<uint>(colour));
  if (index < 0) {
    QPixmap swatch(24, 12);
    swatch.fill(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    box->addItem(QIcon(swatch), QString::asprintf("#%06x", colour), QVariant::fromValue<uint>(colour));
    index = box->count() - 1;
  }
  box->setCurrentIndex(index);
}

// For example, 0.01 with 3 decimals gives "0.010" and with 6 gives "0.010000".
QString Fixed(double value, int decimals) {
  return QString::fromStdString(fmt::format("{:.{}f}", value, decimals));
}

// The curve precision, the panel's one whole number, goes up to this.
constexpr int IntegerLimit = 1000;

// The member pointer is wrapped into TField first, so two variants are compared and only the same
// member in the same alternative matches.
bool IsField(const TSetting& setting, auto field) {
  return setting.Field == TSetting::TField(field);
}

// The texts of a row's Choices, split at '|'.
QStringList ChoicesOf(const TSetting& setting) {
  // Empty pieces are dropped, so "a||b" yields two texts and an empty Choices yields none.
  return QString::fromUtf8(setting.Choices).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

}  // namespace

TSettingsPanel::TSettingsPanel(TAppContext& context, QWidget* parent) : QWidget(parent), Context(context) {
  setObjectName("tabSettings");
  PageTabs = new QTabWidget(this);
  PageTabs->setObjectName("pgCtrSettings");

  struct TPageText {
    const char* Name;
    const char* Help;
    const char* Caption;
  };
  // Pages are later picked by casting a TSettingPage to an index into this array, so the order
  // here must match that enum.
  const TPageText pageTexts[] = {{"sheetCnfGen", "Help context 1031", "General"},
                                 {"sheetCnfCol", "Help context 1032", "Colours"},
                                 {"sheetCnfTbr", "Help context 1033", "Toolbars"},
                                 {"sheetCnfEdi", "Help context 1034", "Editor"}};
  QWidget* pages[std::size(pageTexts)] = {};
  QFormLayout* forms[std::size(pageTexts)] = {};
  for (std::size_t i = 0; i < std::size(pageTexts); ++i) {
    // The pages get no parent here; addTab below hands them to the tab widget.
    pages[i] = new QWidget;
    pages[i]->setObjectName(pageTexts[i].Name);
    pages[i]->setWhatsThis(pageTexts[i].Help);
    forms[i] = new QFormLayout(pages[i]);
  }

  // The toolbars shown are the window's, not settings of the file; they come first on their page.
  QFormLayout* toolbarForm = forms[static_cast<int>(TSettingPage::Toolbars)];
  const char* toolbarTexts[6] = {"File", "View", "Create", "Edit", "Trees", "Recent commands"};
  for (int i = 0; i < 6; ++i) {
    ToolbarBoxes[i] = new QCheckBox(toolbarTexts[i], pages[static_cast<int>(TSettingPage::Toolbars)]);
    ToolbarBoxes[i]->setObjectName(QString("chkViewTbr%1").arg(i + 1));
    ToolbarBoxes[i]->setChecked(true);
    toolbarForm->addRow(ToolbarBoxes[i]);
    // The Filling check silences reports while Fill runs; Reset checks the boxes after its Fill,
    // so those changes do reach OnToolbarShown.
    connect(ToolbarBoxes[i], &QCheckBox::toggled, this, [this, i](bool on) {
      if (!Filling && OnToolbarShown) OnToolbarShown(i, on);
    });
  }
  ToolbarBoxes[0]->setEnabled(false);  // the File toolbar always shows

  // Every setting the table puts on the panel, page by page in its place.
  std::vector<const TSetting*> rows;
  // Rows with no widget kind stay off the panel.
  for (const TSetting& setting : SettingsTable())
    if (setting.Widget != TSettingWidget::None) rows.push_back(&setting);
  // Ordering is by page, then place; the stable sort keeps table order for rows that share both.
  std::stable_sort(rows.begin(), rows.end(), [](const TSetting* a, const TSetting* b) {
    return std::pair(a->Page, a->Place) < std::pair(b->Page, b->Place);
  });
  for (const TSetting* row : rows) {
    const int page = static_cast<int>(row->Page);
    AddControl(*row, pages[page], forms[page]);
  }

  // The hints are the window's too.
  QWidget* colours = pages[static_cast<int>(TSettingPage::Colours)];
  // Made after the table's rows, so the hint box is the last row of the colours page.
  Hints = new QCheckBox("Show hints", colours);
  Hints->setObjectName("chkShowHints");
  Hints->setChecked(true);
  forms[static_cast<int>(TSettingPage::Colours)]->addRow(Hints);
  connect(Hints, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling && OnHints) OnHints(on);
  });
  // Tabs are added only now, in pageTexts order, once every page has its rows.
  for (std::size_t i = 0; i < std::size(pageTexts); ++i) PageTabs->addTab(pages[i], pageTexts[i].Caption);

  auto* reset = new QPushButton("Reset", this);
  reset->setObjectName("sbtReset");
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("sbtSettingsOk");
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset);
  buttons->addStretch();
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageTabs);
  layout->addLayout(buttons);
  connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
  connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
  // Fill runs with Filling raised, so the initial values reach no handler and nothing is written
  // back.
  Fill();
}

void TSettingsPanel::AddControl(const TSetting& setting, QWidget* page, QFormLayout* form) {
  TAppConfig& config = Context.Config();
  const QString name = QString::fromUtf8(setting.Control);
  const QString caption = QString::fromUtf8(setting.Caption);
  // The label is named by the row's Label and is the control's buddy, in one labelled form row.
  auto addLabelled = [&](QWidget* control) {
    auto* label = new QLabel(caption, page);
    label->setObjectName(QString::fromUtf8(setting.Label));
    label->setBuddy(control);
    form->addRow(label, control);
  };
  // A change goes into the configuration at once, and to whoever follows the setting.
  auto apply = [this, &setting, &config](const TSettingValue& value) {
    // This return ignores the signals the controls raise while Fill sets them.
    if (Filling) return;
    // Set stores the value first, so Changed and the callbacks read the new configuration.
    setting.Set(config, value);
    Changed(setting);
  };
  switch (setting.Widget) {
    case TSettingWidget::None:
      break;
    case TSettingWidget::Check: {
      auto* box = new QCheckBox(caption, page);
      box->setObjectName(name);
      form->addRow(box);
      connect(box, &QCheckBox::toggled, this, [apply](bool on) { apply(on); });
      break;
    }
    case TSettingWidget::Colour: {
      QComboBox* box = ColourBox(page, setting.Control);
      addLabelled(box);
      connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [box, apply](int index) {
        // An index of -1 comes when the box is emptied and carries no colour; items ShowColour
        // appended give their own value.
        if (index >= 0) apply(TColorRef{box->itemData(index).toUInt()});
      });
      break;
    }
    case TSettingWidget::Number:
    case TSettingWidget::Integer: {
      const bool whole = setting.Widget == TSettingWidget::Integer;
      auto* box = new QLineEdit(page);
      box->setObjectName(name);
      AttachNumberKeys(*box, whole ? TNumberKeys::Integers : TNumberKeys::Positive);
      addLabelled(box);
      // The label's object name goes with the box, so Ok can name the field in its message.
      NumberBoxes.emplace_back(box, QString::fromUtf8(setting.Label));
      // The field takes the typed value at each change; text that is no number changes nothing.
      connect(box, &QLineEdit::textEdited, this, [this, box, whole, apply](const QString& text) {
        if (Filling) return;
        const std::optional<double> v = ParseNumberField(text.toStdString());
        if (!v) return;
        if (!whole) {
          // Negative reals are ignored, so the configuration keeps its last value.
          if (*v >= 0) apply(*v);
        } else if (*v > IntegerLimit) {
          apply(IntegerLimit);
          box->setText(QString::number(IntegerLimit));
        } else {
          // Other values are truncated toward zero, so 12.7 stores 12.
          apply(static_cast<int>(*v));
        }
      });
      break;
    }
    case TSettingWidget::Choice: {
      auto* box = new QComboBox(page);
      box->setObjectName(name);
      box->addItems(ChoicesOf(setting));
      addLabelled(box);
      // Over a bool field index 0 means true and 1 false; over an int field the index is stored,
      // the same mapping Fill uses to select.
      const bool isBool = std::holds_alternative<bool TAppConfig::*>(setting.Field);
      connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [isBool, apply](int index) {
        if (index < 0) return;
        if (isBool)
          apply(index == 0);
        else
          apply(index);
      });
      break;
    }
    case TSettingWidget::Language: {
      auto* box = new QComboBox(page);
      box->setObjectName(name);
      addLabelled(box);
      // The window switches the language file, and keeps the setting when that worked.
      connect(box, &QComboBox::textActivated, this, [this](const QString& language) {
        if (!Filling && OnLanguage) OnLanguage(language.toStdString());
      });
      break;
    }
    case TSettingWidget::Skin: {
      auto* box = new QComboBox(page);
      box->setObjectName(name);
      // Default comes first, ahead of the style names QStyleFactory reports.
      box->addItem("Default");
      box->addItems(QStyleFactory::keys());
      addLabelled(box);
      connect(box, &QComboBox::textActivated, this, [apply](const QString& skin) { apply(skin.toStdString()); });
      break;
    }
    case TSettingWidget::Radio: {
      // From Choices, the first text becomes the second button's object name and the second text
      // becomes its caption.
      const QStringList other = ChoicesOf(setting);
      auto* on = new QRadioButton(caption, page);
      on->setObjectName(name);
      auto* off = new QRadioButton(other.value(1), page);
      off->setObjectName(other.value(0));
      form->addRow(on);
      form->addRow(off);
      // Only the first button is connected; choosing the other unchecks this one through the
      // buttons' shared parent, which applies false.
      connect(on, &QRadioButton::toggled, this, [apply](bool checked) { apply(checked); });
      break;
    }
    case TSettingWidget::Text: {
      auto* box = new QLineEdit(page);
      box->setObjectName(name);
      auto* choose = new QPushButton("Choose editor...", page);
      choose->setObjectName("sbtExtEditor");
      auto* line = new QHBoxLayout;
      line->addWidget(box, 1);
      line->addWidget(choose);
      auto* label = new QLabel(caption, page);
      label->setObjectName(QString::fromUtf8(setting.Label));
      label->setBuddy(box);
      form->addRow(label, line);
      // setText from the chooser emits no textEdited, hence the explicit apply in the handler
      // below.
      connect(box, &QLineEdit::textEdited, this, [apply](const QString& text) { apply(text.toStdString()); });
      connect(choose, &QPushButton::clicked, this, [this, box, choose, apply] {
        const std::string file = Context.Services().OpenFileDialog(
            choose->text().remove(QLatin1Char('&')).toStdString(), "All files (*)|*", box->text().toStdString());
        // An empty result leaves both box and setting as they were.
        if (file.empty()) return;
        box->setText(QString::fromStdString(file));
        apply(file);
      });
      break;
    }
  }
}

void TSettingsPanel::Changed(const TSetting& setting) {
  TAppConfig& config = Context.Config();
  // Tests the unit first; rows matching none of these branches need nothing beyond the stored
  // value.
  if (IsField(setting, &TAppConfig::UnitIsMM)) {
    // The unit brings its tolerances, shown at once.
    config.SetUnit(config.UnitIsMM);
    // Fill raises Filling, so the refilled tolerance boxes do not apply their values again.
    Fill();
    if (OnViewChanged) OnViewChanged();
  } else if (setting.Widget == TSettingWidget::Colour) {
    // Any colour row only asks for a redraw.
    if (OnViewChanged) OnViewChanged();
  } else if (IsField(setting, &TAppConfig::Theme)) {
    if (OnTheme) OnTheme(config.Theme);
  } else if (IsField(setting, &TAppConfig::SkinName)) {
    if (OnSkin) OnSkin(config.SkinName);
  } else if (IsField(setting, &TAppConfig::TbrImagesOnly)) {
    if (OnToolbarStyle) OnToolbarStyle(config.TbrImagesOnly);
  } else if (IsField(setting, &TAppConfig::Machining)) {
    if (OnMachining) OnMachining(config.Machining);
  }
}

void TSettingsPanel::Fill(bool afterReset) {
  Filling = true;
  const TAppConfig& config = Context.Config();
  // Every control shows the setting the table names it for.
  for (const TSetting& setting : SettingsTable()) {
    if (setting.Widget == TSettingWidget::None) continue;
    // Fill uses std::get below, so each row's value alternative must match its widget kind.
    const TSettingValue value = setting.Get(config);
    const QString name = QString::fromUtf8(setting.Control);
    switch (setting.Widget) {
      case TSettingWidget::None:
        break;
      case TSettingWidget::Check:
        findChild<QCheckBox*>(name)->setChecked(std::get<bool>(value));
        break;
      case TSettingWidget::Colour:
        ShowColour(findChild<QComboBox*>(name), std::get<TColorRef>(value));
        break;
      case TSettingWidget::Number:
        // A reset shows the simulation tolerance as the unit gives it, with three decimals.
        findChild<QLineEdit*>(name)->setText(
            Fixed(std::get<double>(value), afterReset && IsField(setting, &TAppConfig::SimulTol) ? 3 : 6));
        break;
      case TSettingWidget::Integer:
        findChild<QLineEdit*>(name)->setText(QString::number(std::get<int>(value)));
        break;
      case TSettingWidget::Choice:
        // True selects index 0 and false index 1; an int value is the index itself.
        if (const bool* on = std::get_if<bool>(&value))
          findChild<QComboBox*>(name)->setCurrentIndex(*on ? 0 : 1);
        else if (const int* index = std::get_if<int>(&value))
          findChild<QComboBox*>(name)->setCurrentIndex(*index);
        break;
      case TSettingWidget::Language: {
        auto* box = findChild<QComboBox*>(name);
        // The list is rebuilt at each Fill, so files added to the folder appear at the next one.
        box->clear();
        std::vector<std::string> names;
        std::error_code error;
        // The error_code overload yields no entries, rather than throwing, when the languages
        // folder is missing or unreadable.
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(Context.ProgramFolder()) / "languages", error))
          if (entry.path().extension() == ".lng") names.push_back(entry.path().stem().string());
        // Directory order is unspecified, so names are sorted.
        std::sort(names.begin(), names.end());
        for (const std::string& language : names) box->addItem(QString::fromStdString(language));
        box->setCurrentText(QString::fromStdString(std::get<std::string>(value)));
        break;
      }
      case TSettingWidget::Skin: {
        const std::string& skin = std::get<std::string>(value);
        // An empty skin is shown as Default.
        findChild<QComboBox*>(name)->setCurrentText(skin.empty() ? QString("Default") : QString::fromStdString(skin));
        break;
      }
      case TSettingWidget::Radio: {
        const bool on = std::get<bool>(value);
        findChild<QRadioButton*>(name)->setChecked(on);
        // The second button is found by the first Choices text, the object name AddControl gave
        // it.
        findChild<QRadioButton*>(ChoicesOf(setting).value(0))->setChecked(!on);
        break;
      }
      case TSettingWidget::Text:
        findChild<QLineEdit*>(name)->setText(QString::fromStdString(std::get<std::string>(value)));
        break;
    }
  }
  Filling = false;
}

void TSettingsPanel::Reset() {
  TAppConfig& config = Context.Config();
  for (const TSetting& setting : SettingsTable())
    if (setting.Reset) setting.Set(config, setting.DefaultOf(config));
  // The tolerances of the unit; the curve precision goes to the coarse 50 segments of a fresh panel.
  config.ReapplyUnit();
  config.MaxCurveSeg = 50;
  // Passing true shows the simulation tolerance with three decimals.
  Fill(true);
  // This runs outside Filling, so each check that changes a box reaches OnToolbarShown.
  for (int i = 0; i < 5; ++i) ToolbarBoxes[i]->setChecked(true);
  if (OnViewChanged) OnViewChanged();
}

// Return and Enter run the same check as the OK button.
void TSettingsPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Ok();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Boxes are checked in creation order; the first that fails stops the check, and OnClose is not
// called.
bool TSettingsPanel::Ok() {
  TUserServices& services = Context.Services();
  for (const auto& [box, labelName] : NumberBoxes) {
    // When no label has that object name, the object name itself names the field.
    const auto* caption = findChild<QLabel*>(labelName);
    if (!ReadNumberField(*box, caption ? caption->text().toStdString() : labelName.toStdString(), services,
                         Context.Language().LangString(LangKey::WarningCaption)))
      return false;
  }
  if (OnClose) OnClose();
  return true;
}

}  // namespace vorlan
