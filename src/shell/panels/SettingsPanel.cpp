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

struct TNamedColour {
  const char* Name;
  TColorRef Colour;
};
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

QComboBox* ColourBox(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (const TNamedColour& c : Colours) {
    QPixmap swatch(24, 12);
    swatch.fill(QColor(c.Colour & 0xFF, (c.Colour >> 8) & 0xFF, (c.Colour >> 16) & 0xFF));
    box->addItem(QIcon(swatch), c.Name, QVariant::fromValue<uint>(c.Colour));
  }
  return box;
}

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

// The colour box that shows the setting, or nullptr for a setting of another kind or not on the panel.
QComboBox* ColourBoxOf(const QWidget& panel, const TSetting& setting) {
  if (!*setting.Control || !std::holds_alternative<TColorRef TAppConfig::*>(setting.Field)) return nullptr;
  return panel.findChild<QComboBox*>(setting.Control);
}

QString Fixed(double value, int decimals) {
  return QString::fromStdString(fmt::format("{:.{}f}", value, decimals));
}

}  // namespace

TSettingsPanel::TSettingsPanel(TAppContext& context, QWidget* parent) : QWidget(parent), Context(context) {
  setObjectName("tabSettings");
  PageTabs = new QTabWidget(this);
  PageTabs->setObjectName("pgCtrSettings");

  // General.
  auto* general = new QWidget;
  general->setObjectName("sheetCnfGen");
  general->setWhatsThis("Help context 1031");
  auto* form = new QFormLayout(general);
  Units = new QComboBox(general);
  Units->setObjectName("cboUnits");
  Units->addItems({"mm", "inch"});
  auto numberBox = [&](const char* name, TNumberKeys keys) {
    auto* box = new QLineEdit(general);
    box->setObjectName(name);
    AttachNumberKeys(*box, keys);
    return box;
  };
  SystemTolBox = numberBox("txtSystemTol", TNumberKeys::Positive);
  ChainTolBox = numberBox("txtChainTol", TNumberKeys::Positive);
  SimulTolBox = numberBox("txtSimulTol", TNumberKeys::Positive);
  MaxCurveSegBox = numberBox("txtMaxCurveSeg", TNumberKeys::Integers);
  Languages = new QComboBox(general);
  Languages->setObjectName("nol_cboLang");
  auto label = [&](const char* name, const char* text, QWidget* page) {
    auto* l = new QLabel(text, page);
    l->setObjectName(name);
    return l;
  };
  form->addRow(label("lblUnits", "Units", general), Units);
  form->addRow(label("lblSystemTol", "System tolerance", general), SystemTolBox);
  form->addRow(label("lblChainTol", "Chain tolerance", general), ChainTolBox);
  form->addRow(label("lblSimulTol", "Simulation tolerance", general), SimulTolBox);
  form->addRow(label("lblMaxCurveSeg", "Curve segments", general), MaxCurveSegBox);
  form->addRow(label("lblLanguage", "Language", general), Languages);
  MachiningBox = new QCheckBox("Machining", general);
  MachiningBox->setObjectName("chkMachining");
  form->addRow(MachiningBox);
  PageTabs->addTab(general, "General");

  // Colours.
  auto* colours = new QWidget;
  colours->setObjectName("sheetCnfCol");
  colours->setWhatsThis("Help context 1032");
  auto* colourForm = new QFormLayout(colours);
  Background = ColourBox(colours, "ColorBoxBackground");
  DefLayers = ColourBox(colours, "ColorBoxDefLayers");
  GridColour = ColourBox(colours, "ColorBoxGrid");
  Skins = new QComboBox(colours);
  Skins->setObjectName("cboSkin");
  Skins->addItem("Default");
  Skins->addItems(QStyleFactory::keys());
  Hints = new QCheckBox("Show hints", colours);
  Hints->setObjectName("chkShowHints");
  Hints->setChecked(true);
  colourForm->addRow(label("lblBackground", "Background", colours), Background);
  colourForm->addRow(label("lblDefLayers", "Layers", colours), DefLayers);
  colourForm->addRow(label("lblGridColour", "Grid", colours), GridColour);
  colourForm->addRow(label("lblSkin", "Skin", colours), Skins);
  colourForm->addRow(Hints);
  PageTabs->addTab(colours, "Colours");

  // Toolbars.
  auto* toolbars = new QWidget;
  toolbars->setObjectName("sheetCnfTbr");
  toolbars->setWhatsThis("Help context 1033");
  auto* toolbarLayout = new QVBoxLayout(toolbars);
  const char* toolbarTexts[6] = {"File", "View", "Create", "Edit", "Trees", "Recent commands"};
  for (int i = 0; i < 6; ++i) {
    ToolbarBoxes[i] = new QCheckBox(toolbarTexts[i], toolbars);
    ToolbarBoxes[i]->setObjectName(QString("chkViewTbr%1").arg(i + 1));
    ToolbarBoxes[i]->setChecked(true);
    toolbarLayout->addWidget(ToolbarBoxes[i]);
    connect(ToolbarBoxes[i], &QCheckBox::toggled, this, [this, i](bool on) {
      if (!Filling && OnToolbarShown) OnToolbarShown(i, on);
    });
  }
  ToolbarBoxes[0]->setEnabled(false);  // the File toolbar always shows
  StyleImages = new QRadioButton("Images only", toolbars);
  StyleImages->setObjectName("rbtTbrSetStyle2");
  StyleText = new QRadioButton("Images and text", toolbars);
  StyleText->setObjectName("rbtTbrSetStyle1");
  toolbarLayout->addWidget(StyleImages);
  toolbarLayout->addWidget(StyleText);
  toolbarLayout->addStretch();
  PageTabs->addTab(toolbars, "Toolbars");

  // The editor page: kept, not shown.
  auto* editor = new QWidget;
  editor->setObjectName("sheetCnfEdi");
  editor->setWhatsThis("Help context 1034");
  auto* editorLayout = new QVBoxLayout(editor);
  UseExtEditor = new QCheckBox("Use an external editor", editor);
  UseExtEditor->setObjectName("chkUseExtEditor");
  editorLayout->addWidget(UseExtEditor);
  PageTabs->setTabVisible(PageTabs->addTab(editor, "Editor"), false);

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

  // Changes apply at once.
  TAppConfig& config = Context.Config();
  connect(Units, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, &config](int index) {
    if (Filling) return;
    config.SetUnit(index == 0);
    Filling = true;
    SystemTolBox->setText(Fixed(config.SystemTol, 6));
    ChainTolBox->setText(Fixed(config.ChainTol, 6));
    Filling = false;
    if (OnViewChanged) OnViewChanged();
  });
  NumberChanged(SystemTolBox, [&config](double v) { config.SystemTol = v; });
  NumberChanged(ChainTolBox, [&config](double v) { config.ChainTol = v; });
  NumberChanged(SimulTolBox, [&config](double v) { config.SimulTol = v; });
  connect(MaxCurveSegBox, &QLineEdit::textEdited, this, [this, &config](const QString& text) {
    if (Filling) return;
    const std::optional<double> v = ParseNumberField(text.toStdString());
    if (!v) return;
    if (*v > 1000) {
      config.MaxCurveSeg = 1000;
      MaxCurveSegBox->setText("1000");
    } else {
      config.MaxCurveSeg = static_cast<int>(*v);
    }
  });
  connect(Languages, &QComboBox::textActivated, this, [this](const QString& name) {
    if (!Filling && OnLanguage) OnLanguage(name.toStdString());
  });
  // A colour box changes the setting the table names it for.
  for (const TSetting& setting : SettingsTable()) {
    auto* box = ColourBoxOf(*this, setting);
    if (!box) continue;
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, box, &setting, &config](int index) {
      if (Filling || index < 0) return;
      setting.Set(config, TColorRef{box->itemData(index).toUInt()});
      if (OnViewChanged) OnViewChanged();
    });
  }
  connect(Skins, &QComboBox::textActivated, this, [this, &config](const QString& name) {
    if (Filling) return;
    config.SkinName = name.toStdString();
    if (OnSkin) OnSkin(config.SkinName);
  });
  connect(Hints, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling && OnHints) OnHints(on);
  });
  connect(StyleImages, &QRadioButton::toggled, this, [this, &config](bool on) {
    if (Filling) return;
    config.TbrImagesOnly = on;
    if (OnToolbarStyle) OnToolbarStyle(on);
  });
  connect(UseExtEditor, &QCheckBox::toggled, this, [this, &config](bool on) {
    if (!Filling) config.UseExtEditor = on;
  });
  connect(MachiningBox, &QCheckBox::toggled, this, [this, &config](bool on) {
    if (Filling) return;
    config.Machining = on;
    if (OnMachining) OnMachining(on);
  });
  connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
  connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
  Fill();
}

void TSettingsPanel::NumberChanged(QLineEdit* box, const std::function<void(double)>& apply) {
  connect(box, &QLineEdit::textEdited, this, [this, apply](const QString& text) {
    if (Filling) return;
    // The field takes the typed value at each change; text that is no number changes nothing.
    if (const std::optional<double> v = ParseNumberField(text.toStdString()); v && *v >= 0) apply(*v);
  });
}

void TSettingsPanel::Fill(bool afterReset) {
  Filling = true;
  const TAppConfig& config = Context.Config();
  Units->setCurrentIndex(config.UnitIsMM ? 0 : 1);
  SystemTolBox->setText(Fixed(config.SystemTol, 6));
  ChainTolBox->setText(Fixed(config.ChainTol, 6));
  SimulTolBox->setText(Fixed(config.SimulTol, afterReset ? 3 : 6));
  MaxCurveSegBox->setText(QString::number(config.MaxCurveSeg));
  Languages->clear();
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(Context.ProgramFolder()) / "languages", error))
    if (entry.path().extension() == ".lng") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) Languages->addItem(QString::fromStdString(name));
  Languages->setCurrentText(QString::fromStdString(config.Language));
  // The colour boxes and check boxes show the settings the table names them for.
  for (const TSetting& setting : SettingsTable()) {
    const TSettingValue value = setting.Get(config);
    if (auto* box = ColourBoxOf(*this, setting))
      ShowColour(box, std::get<TColorRef>(value));
    else if (auto* check = findChild<QCheckBox*>(setting.Control); check && *setting.Control)
      if (const bool* on = std::get_if<bool>(&value)) check->setChecked(*on);
  }
  Skins->setCurrentText(config.SkinName.empty() ? QString("Default") : QString::fromStdString(config.SkinName));
  StyleImages->setChecked(config.TbrImagesOnly);
  StyleText->setChecked(!config.TbrImagesOnly);
  Filling = false;
}

void TSettingsPanel::Reset() {
  TAppConfig& config = Context.Config();
  for (const TSetting& setting : SettingsTable())
    if (setting.Reset) setting.Set(config, setting.DefaultOf(config));
  // The tolerances of the unit; the curve precision goes to the coarse 50 segments of a fresh panel.
  config.ReapplyUnit();
  config.MaxCurveSeg = 50;
  Fill(true);
  for (int i = 0; i < 5; ++i) ToolbarBoxes[i]->setChecked(true);
  if (OnViewChanged) OnViewChanged();
}

void TSettingsPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Ok();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TSettingsPanel::Ok() {
  TUserServices& services = Context.Services();
  const std::pair<QLineEdit*, const char*> boxes[] = {{SystemTolBox, "lblSystemTol"},
                                                      {ChainTolBox, "lblChainTol"},
                                                      {SimulTolBox, "lblSimulTol"},
                                                      {MaxCurveSegBox, "lblMaxCurveSeg"}};
  for (const auto& [box, labelName] : boxes) {
    const auto* caption = findChild<QLabel*>(labelName);
    if (!ReadNumberField(*box, caption ? caption->text().toStdString() : std::string(labelName), services,
                         Context.Language().LangString(LangKey::WarningCaption)))
      return false;
  }
  if (OnClose) OnClose();
  return true;
}

}  // namespace vorlan
