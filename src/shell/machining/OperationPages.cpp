/*
 * Builds the parameter pages of a machining operation in the tool window (chains, point chains,
 * contour, pocket, drilling, rotary, V-carve), fills them from an operation and reads them back.
 * EditParams is the entry point: it remembers the operation, copies its chains into the shared
 * working chains, fills every page through ShowParams, and asks the tool window to show the tool
 * page with the two pages that fit the kind. While widgets are filled by code, the Filling flag
 * stops change handlers from writing into the operation or firing callbacks; the rule methods
 * enable, hide or reset dependent widgets. The owner sets the std::function members (RunCommand,
 * OnAccept, RefreshChains and the others), and each is tested for emptiness before it is called.
 * ReadParams checks every box before it stores anything.
 */
#include "shell/machining/OperationPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "editing/ChainCommands.h"
#include "editing/CommandTable.h"
#include "machining/DepthPasses.h"
#include "machining/Engrave.h"
#include "machining/EntryMoves.h"
#include "machining/OpManager.h"
#include "platform/NumberText.h"
#include "platform/UserServices.h"
#include "shell/machining/ToolPage.h"
#include "shell/main/AppContext.h"
#include "shell/panels/NumberFilters.h"
#include "shell/panels/ToolWindow.h"

namespace vorlan {

namespace {

// The size, in pixels, that ShowPanel is given for every set of machining pages.
constexpr int MachiningWidth = 494;
constexpr int MachiningHeight = 388;

// The object name also appears in ReadNumberBox's warning, so it identifies the faulty box to the
// user.
QLineEdit* Box(QWidget* parent, const char* name, TNumberKeys keys) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  AttachNumberKeys(*box, keys);
  return box;
}

QLabel* Label(QWidget* parent, const char* name, const char* text) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

QComboBox* Combo(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  for (const char* item : items) combo->addItem(QString::fromLatin1(item));
  return combo;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* text) {
  auto* check = new QCheckBox(QString::fromLatin1(text), parent);
  check->setObjectName(QString::fromLatin1(name));
  return check;
}

// The range 0 to 99 bounds the cut counts and the clearing tool number.
QSpinBox* Spin(QWidget* parent, const char* name) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(0, 99);
  return spin;
}

// The object name is what EditParams passes to ShowPanel to pick this page.
QWidget* Page(const char* name) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(name));
  return page;
}

}  // namespace

// The tab dialog's pictures: the part cut through on both sides of a bridge that stands the full
// height of the part (a full tab) or only its lower part (a partial tab).
QPixmap TabPixmap(bool partial) {
  // The part is 100×50 with its top at y 50. White cuts run at x 25–45 and 75–95, and the tab
  // between them is drawn darker, either the full 50 high or only the lower 25 when partial. The
  // red line at y 104 marks the tab's width.
  QPixmap pixmap(120, 110);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  const QColor part(200, 180, 140);
  p.fillRect(10, 50, 100, 50, part);
  p.fillRect(25, 50, 20, 50, Qt::white);  // the cut beside the tab
  p.fillRect(75, 50, 20, 50, Qt::white);
  p.fillRect(45, partial ? 75 : 50, 30, partial ? 25 : 50, part.darker(130));
  p.setPen(QPen(Qt::red, 2));
  p.drawLine(45, 104, 75, 104);  // the tab width
  return pixmap;
}

// The help pictures of the height boxes: the part, the tool and the height the box sets, drawn here so
// that they follow the window's colours. 0 feed plane, 1 top of the part, 2 depth, 3 depth per pass,
// 7 a post-processor that cuts the whole depth at once; 9 a full tab, 10 a partial tab.
QPixmap HelpPixmap(int image) {
  // Image 10 is the partial tab and image 9 the full one.
  if (image == 9 || image == 10) return TabPixmap(image == 10);
  QPixmap pixmap(120, 110);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(10, 50, 100, 50, QColor(200, 180, 140));  // the part, top at y 50
  p.setBrush(QColor(150, 150, 160));
  p.setPen(Qt::black);
  // The tool's lowest point follows the image: 90 (the full depth) for 2 and 7, 65 for one pass,
  // 50 touching the top for 1, and 20 above the part for 0.
  const int toolBottom = image == 2 || image == 7 ? 90 : image == 3 ? 65 : image == 1 ? 50 : 20;
  // For the cutting images, a white slot from the top down to the tool shows the material removed.
  if (image == 2 || image == 3 || image == 7) p.fillRect(52, 50, 16, toolBottom - 50, Qt::white);
  // The tool body is 40 high and ends at toolBottom; for image 0 it spans y −20 to 20.
  p.drawRect(52, toolBottom - 40, 16, 40);
  QPen marker(Qt::red, 2);
  p.setPen(marker);
  // The red line marks the height the box sets.
  const int y = image == 0 ? 20 : image == 1 ? 50 : image == 3 ? 65 : 90;
  p.drawLine(0, y, 120, y);
  // Depth per pass also gets a line at the top, so the pass appears as the band from 50 to 65.
  if (image == 3) p.drawLine(0, 50, 120, 50);
  return pixmap;
}

// All pages are built before any rule can run. CompensationSideRule, which is connected in
// BuildChainPage, also touches the contour page's widgets.
TOperationPages::TOperationPages(TAppContext& context, TToolWindow& toolWindow, TToolPage& toolPage)
    : QObject(&toolWindow), Context(context), ToolWin(toolWindow), ToolPg(toolPage) {
  BuildChainPage();
  BuildChainPointPage();
  BuildContourPage();
  BuildPocketPage();
  BuildDrillPage();
  BuildCammaPage();
  BuildVCarvePage();
  // The tool page's diameter gives the compensation offset.
  connect(&ToolPg, &TToolPage::CompensationOffsetChanged, this, [this](const QString& text) {
    // A diameter typed on the tool page becomes the compensation offset, except while the pages
    // are being filled.
    if (!Filling) CCOffset->setText(text);
  });
}

QString TOperationPages::Length(double value) const {
  return QString::fromStdString(Context.Config().FormatLength(value));
}

std::string TOperationPages::Message(LangKey key) const {
  return Context.Language().LangString(key);
}

// ------------------------------------------------------------------------------------------ building

void TOperationPages::BuildChainPage() {
  // Seven command buttons sit four to a row (row i/4, column i%4), filling row 0 and three cells
  // of row 1.
  ChainPage = Page("tabChain");
  auto* layout = new QVBoxLayout(ChainPage);
  auto* group = new QGroupBox(QStringLiteral("Chains"), ChainPage);
  group->setObjectName(QStringLiteral("grpChain"));
  auto* grid = new QGridLayout(group);
  const std::pair<const char*, CommandId> buttons[] = {{"sbtChain", CommandId::ChainPick},
                                                       {"sbtChainAll", CommandId::ChainAll},
                                                       {"sbtChainSel", CommandId::ChainSelect},
                                                       {"sbtChainWSel", CommandId::ChainWindow},
                                                       {"sbtChainRev", CommandId::ChainReverse},
                                                       {"sbtDelLastChain", CommandId::ChainDeleteLast},
                                                       {"sbtDelAllChains", CommandId::ChainDeleteAll}};
  int i = 0;
  for (auto [name, id] : buttons) {
    // name + 3 skips the three-letter prefix, so "sbtChainAll" shows "ChainAll".
    QPushButton* button = Button(group, name, name + 3);
    connect(button, &QPushButton::clicked, this, [this, id] {
      if (RunCommand) RunCommand(id);
    });
    grid->addWidget(button, i / 4, i % 4);
    ++i;
  }
  // Stays disabled until SyncStartScroll applies the chain context's Enabled state.
  StartScroll = new QScrollBar(Qt::Horizontal, group);
  StartScroll->setObjectName(QStringLiteral("ScrollBar1"));
  StartScroll->setEnabled(false);
  connect(StartScroll, &QScrollBar::valueChanged, this, [this](int position) {
    // Values set while Filling or while the chain context's ScrollGuard is up are not passed on to
    // OnStartScroll.
    if (!Filling && !Context.Chains().ScrollGuard && OnStartScroll) OnStartScroll(position);
  });
  grid->addWidget(StartScroll, 2, 0, 1, 4);
  ChainInfo = Label(group, "lblChainInfo", "");
  grid->addWidget(ChainInfo, 3, 0, 1, 3);
  LayerPriority = Check(group, "chkLayerPriority", "Layer order");
  LayerPriority->setEnabled(false);
  grid->addWidget(LayerPriority, 3, 3);
  layout->addWidget(group);

  auto* comp = new QGroupBox(QStringLiteral("Compensation"), ChainPage);
  comp->setObjectName(QStringLiteral("grpCompensation"));
  auto* cg = new QGridLayout(comp);
  cg->addWidget(Label(comp, "lblCCDir", "Side"), 0, 0);
  // Index 0 none, 1 outside, 2 inside, 3 part. ShowParams and ReadParams map the stored side to
  // and from these positions.
  CCDir = Combo(comp, "cboCCDir", {"None", "Outside", "Inside", "Part (holes inside, outlines outside)"});
  cg->addWidget(CCDir, 0, 1);
  cg->addWidget(Label(comp, "lblCCOffset", "Offset"), 0, 2);
  CCOffset = Box(comp, "txtCCOffset", TNumberKeys::Positive);
  cg->addWidget(CCOffset, 0, 3);
  QPushButton* toolButton = Button(comp, "sbtCCOffset", "Tool");
  connect(toolButton, &QPushButton::clicked, this, [this] {
    // Sends the user to the tool page's diameter; a change there comes back into CCOffset through
    // CompensationOffsetChanged.
    ToolWin.Tabs()->setCurrentWidget(&ToolPg);
    ToolPg.FocusDiameter();
  });
  cg->addWidget(toolButton, 0, 4);
  LeadInLabel = Label(comp, "lblLeadIn", "Lead in");
  cg->addWidget(LeadInLabel, 1, 0);
  LeadIn = Combo(comp, "cboLeadIn", {"None", "Line", "Arc"});
  cg->addWidget(LeadIn, 1, 1);
  LeadInSize = Box(comp, "txtLinSize", TNumberKeys::Positive);
  cg->addWidget(LeadInSize, 1, 3);
  LeadOutLabel = Label(comp, "lblLeadOut", "Lead out");
  cg->addWidget(LeadOutLabel, 2, 0);
  LeadOut = Combo(comp, "cboLeadOut", {"None", "Line", "Arc"});
  cg->addWidget(LeadOut, 2, 1);
  LeadOutSize = Box(comp, "txtLoutSize", TNumberKeys::Positive);
  cg->addWidget(LeadOutSize, 2, 3);
  InOutMid = Check(comp, "chkInOutMid", "Lead in and out at the middle");
  cg->addWidget(InOutMid, 3, 0, 1, 4);
  layout->addWidget(comp);

  // How the tool goes into the material at the start of each cut.
  auto* entry = new QGroupBox(QStringLiteral("Entry"), ChainPage);
  entry->setObjectName(QStringLiteral("grpEntry"));
  auto* eg = new QGridLayout(entry);
  eg->addWidget(Label(entry, "lblEntry", "Entry"), 0, 0);
  Entry = Combo(entry, "cboEntry", {"Plunge", "Ramp", "Helix"});
  eg->addWidget(Entry, 0, 1);
  eg->addWidget(Label(entry, "lblRampAngle", "Ramp angle"), 1, 0);
  RampAngle = Box(entry, "txtRampAngle", TNumberKeys::Positive);
  eg->addWidget(RampAngle, 1, 1);
  eg->addWidget(Label(entry, "lblRampAngleUnit", "degrees at most"), 1, 2);
  eg->addWidget(Label(entry, "lblHelixPercent", "Helix radius"), 2, 0);
  HelixPercent = Box(entry, "txtHelixPercent", TNumberKeys::Positive);
  eg->addWidget(HelixPercent, 2, 1);
  eg->addWidget(Label(entry, "lblHelixPercentUnit", "% of the tool diameter"), 2, 2);
  auto entryRule = [this] {
    // The combo index is compared with EntryKind values, so the item order must match them. Ramp
    // and helix both use the angle; only helix uses the radius percent.
    RampAngle->setEnabled(Entry->currentIndex() != EntryKind::Plunge);
    HelixPercent->setEnabled(Entry->currentIndex() == EntryKind::Helix);
  };
  connect(Entry, &QComboBox::currentIndexChanged, this, entryRule);
  // Run once so the boxes start in the state of the initial choice.
  entryRule();
  layout->addWidget(entry);
  layout->addStretch();
  connect(CCDir, &QComboBox::currentIndexChanged, this, [this] { CompensationSideRule(); });
}

void TOperationPages::BuildChainPointPage() {
  ChainPointPage = Page("tabChainPt");
  auto* layout = new QVBoxLayout(ChainPointPage);
  auto* group = new QGroupBox(QStringLiteral("Point chains"), ChainPointPage);
  group->setObjectName(QStringLiteral("grpChainPoints"));
  auto* grid = new QGridLayout(group);
  const std::pair<const char*, CommandId> buttons[] = {{"sbtChainPt", CommandId::ChainSelectPoints},
                                                       {"sbtChainSelArcs", CommandId::ChainSelectArcs},
                                                       {"sbtChainSelAllArcs", CommandId::ChainAllArcs},
                                                       {"sbtChainAllPt", CommandId::ChainAllPoints},
                                                       {"sbtChainDelPt", CommandId::ChainDeleteAll}};
  int i = 0;
  for (auto [name, id] : buttons) {
    QPushButton* button = Button(group, name, name + 3);
    connect(button, &QPushButton::clicked, this, [this, id] {
      if (RunCommand) RunCommand(id);
    });
    // Five buttons, three to a row, so the sort buttons start at row 2.
    grid->addWidget(button, i / 3, i % 3);
    ++i;
  }
  for (int b = 1; b <= 4; ++b) {
    const std::string name = "sbtDrilSort" + std::to_string(b);
    // Buttons 1 and 4 get readable captions, while 2 and 3 show their name without the prefix
    // ("DrilSort2", "DrilSort3").
    QPushButton* sort = Button(group, name.c_str(), b == 1 ? "Sort X" : b == 4 ? "Shortest" : name.c_str() + 3);
    sort->setCheckable(true);
    connect(sort, &QPushButton::toggled, this, [this, b](bool on) {
      // Passes the button's number 1–4 and its new state.
      if (!Filling && OnDrillOrder) OnDrillOrder(b, on);
    });
    grid->addWidget(sort, 2, b - 1);
  }
  MaskArcs = Check(group, "chkMaskArcs", "Mask arcs");
  grid->addWidget(MaskArcs, 3, 0);
  grid->addWidget(Label(group, "lblMaskDia", "Diameter"), 3, 1);
  MaskDia = Box(group, "txtMaskDia", TNumberKeys::Positive);
  // Starting values only; ShowParams replaces them with the operation's.
  MaskDia->setText(QStringLiteral("0"));
  grid->addWidget(MaskDia, 3, 2);
  grid->addWidget(Label(group, "lblMaskTol", "Tolerance"), 4, 1);
  MaskTol = Box(group, "txtMaskTol", TNumberKeys::Positive);
  MaskTol->setText(QStringLiteral("0.02"));
  grid->addWidget(MaskTol, 4, 2);
  ChainPtInfo = Label(group, "lblChainPtInfo", "");
  grid->addWidget(ChainPtInfo, 5, 0, 1, 4);
  layout->addWidget(group);
  layout->addStretch();
  // Mask settings go straight into the operation as they change, without waiting for Accept.
  connect(MaskArcs, &QCheckBox::toggled, this, [this] { MaskChanged(); });
  connect(MaskDia, &QLineEdit::textChanged, this, [this] { MaskChanged(); });
  connect(MaskTol, &QLineEdit::textChanged, this, [this] { MaskChanged(); });
}

void TOperationPages::BuildContourPage() {
  ContourPage = Page("tabContour");
  auto* grid = new QGridLayout(ContourPage);
  const char* names[5] = {"txtConZRapid", "txtConTopStock", "txtConZDepthTot", "txtConIncPassZ", "txtConStockXY"};
  const char* labels[5] = {"lblConZRapid", "lblConTopStock", "lblConZDepthTot", "lblConIncPassZ", "lblConStockXY"};
  const char* texts[5] = {"Feed plane", "Top of part", "Depth", "Depth per pass", "Stock to leave"};
  for (int b = 0; b < 5; ++b) {
    grid->addWidget(Label(ContourPage, labels[b], texts[b]), b, 0);
    // Boxes 0–3 are heights and may be negative; box 4, the stock to leave, takes only positive
    // keys.
    ConBoxes[b] = Box(ContourPage, names[b], b == 4 ? TNumberKeys::Positive : TNumberKeys::Signed);
    grid->addWidget(ConBoxes[b], b, 1);
    if (b < 4) {
      // Only the four heights recompute passes and show a help picture on focus. Index b selects
      // the TPassBox kind in HeightChanged.
      connect(ConBoxes[b], &QLineEdit::textChanged, this, [this, b] { HeightChanged(false, b); });
      ConBoxes[b]->installEventFilter(this);
    }
  }
  ConRoughLabel = Label(ContourPage, "lblConNRoughCuts", "Rough cuts");
  grid->addWidget(ConRoughLabel, 5, 0);
  ConRoughCuts = Spin(ContourPage, "speConNRoughCuts");
  grid->addWidget(ConRoughCuts, 5, 1);
  ConRoughSize = Box(ContourPage, "txtConRoughSize", TNumberKeys::Positive);
  grid->addWidget(ConRoughSize, 5, 2);
  ConFinishLabel = Label(ContourPage, "lblConNFinishCuts", "Finish cuts");
  grid->addWidget(ConFinishLabel, 6, 0);
  ConFinishCuts = Spin(ContourPage, "speConNFinishCuts");
  grid->addWidget(ConFinishCuts, 6, 1);
  ConFinishSize = Box(ContourPage, "txtConFinishSize", TNumberKeys::Positive);
  grid->addWidget(ConFinishSize, 6, 2);
  DepthCutOrderLabel = Label(ContourPage, "lblDepthCutOrder", "Depth order");
  grid->addWidget(DepthCutOrderLabel, 7, 0);
  DepthCutOrder = Combo(ContourPage, "cboDepthCutOrder", {"Depth first", "Level by level"});
  grid->addWidget(DepthCutOrder, 7, 1);
  grid->addWidget(Label(ContourPage, "lblMethod", "Method"), 8, 0);
  Method = Combo(ContourPage, "cboMethod", {"Climb", "Zig-zag", "Conventional"});
  grid->addWidget(Method, 8, 1);
  grid->addWidget(Label(ContourPage, "lblCutRules", "Order"), 9, 0);
  CutRules = Combo(ContourPage, "cboCutRules", {"Standard"});
  grid->addWidget(CutRules, 9, 1);
  MakeTab = Check(ContourPage, "chkMakeTab", "Tabs");
  grid->addWidget(MakeTab, 10, 0);
  CncTab = Button(ContourPage, "sbtCncTab", "Tabs...");
  CncTab->setEnabled(false);
  grid->addWidget(CncTab, 10, 1);
  // The two pass labels are created here but placed at rows 13 and 14, below the line-width row.
  ConPass[0] = Label(ContourPage, "lblConNumDCuts", "");
  ConPass[1] = Label(ContourPage, "lblConNumFCuts", "");
  KeepDownCheck = Check(ContourPage, "chkKeepDown", "Keep down");
  grid->addWidget(KeepDownCheck, 11, 0);
  KeepDownBox = Box(ContourPage, "txtKeepDown", TNumberKeys::Positive);
  grid->addWidget(KeepDownBox, 11, 1);
  grid->addWidget(Label(ContourPage, "lblKeepDown", "above the top between cuts"), 11, 2);
  connect(KeepDownCheck, &QCheckBox::toggled, KeepDownBox, &QWidget::setEnabled);
  // Engraving with a V-bit: the width of the line gives the depth.
  grid->addWidget(Label(ContourPage, "lblConLineWidth", "V-bit line width"), 12, 0);
  LineWidthBox = Box(ContourPage, "txtConLineWidth", TNumberKeys::Positive);
  grid->addWidget(LineWidthBox, 12, 1);
  LineWidthInfo = Label(ContourPage, "lblConLineWidthInfo", "");
  grid->addWidget(LineWidthInfo, 12, 2);
  // A line width typed here rewrites the depth box (see LineWidthChanged).
  connect(LineWidthBox, &QLineEdit::textChanged, this, [this] { LineWidthChanged(); });
  grid->addWidget(ConPass[0], 13, 0, 1, 3);
  grid->addWidget(ConPass[1], 14, 0, 1, 3);
  HelpPicture = new QLabel(ContourPage);
  HelpPicture->setObjectName(QStringLiteral("imgConHelp"));
  HelpPicture->setFixedSize(120, 110);
  // The help picture spans the five height rows beside the boxes.
  grid->addWidget(HelpPicture, 0, 2, 5, 1);
  grid->addWidget(CalculateButtons(ContourPage, "sbtConCalculate", "sbtConAccept"), 15, 1, 1, 2);
  grid->setRowStretch(15, 1);
  connect(ConRoughCuts, &QSpinBox::valueChanged, this, [this] { RoughCutsRule(); });
  connect(ConFinishCuts, &QSpinBox::valueChanged, this, [this] { FinishCutsRule(); });
  connect(Method, &QComboBox::currentIndexChanged, this, [this] { MethodRule(); });
  connect(MakeTab, &QCheckBox::toggled, CncTab, &QPushButton::setEnabled);
  connect(CncTab, &QPushButton::clicked, this, [this] {
    if (OnTabs) OnTabs();
  });
}

void TOperationPages::BuildPocketPage() {
  PocketPage = Page("tabPocket");
  auto* grid = new QGridLayout(PocketPage);
  const char* names[5] = {"txtPocZRapid", "txtPocTopStock", "txtPocZDepthTot", "txtPocIncPassZ", "txtPocStockXY"};
  const char* labels[5] = {"lblPocZRapid", "lblPocTopStock", "lblPocZDepthTot", "lblPocIncPassZ", "lblPocStockXY"};
  const char* texts[5] = {"Feed plane", "Top of part", "Depth", "Depth per pass", "Stock to leave"};
  for (int b = 0; b < 5; ++b) {
    grid->addWidget(Label(PocketPage, labels[b], texts[b]), b, 0);
    PocBoxes[b] = Box(PocketPage, names[b], b == 4 ? TNumberKeys::Positive : TNumberKeys::Signed);
    grid->addWidget(PocBoxes[b], b, 1);
    // The pocket heights also recompute passes, but install no event filter, so focusing them
    // shows no help picture.
    if (b < 4) connect(PocBoxes[b], &QLineEdit::textChanged, this, [this, b] { HeightChanged(true, b); });
  }
  grid->addWidget(Label(PocketPage, "lblPocNFinishCuts", "Finish cuts"), 5, 0);
  PocFinishCuts = Spin(PocketPage, "spePocNFinishCuts");
  grid->addWidget(PocFinishCuts, 5, 1);
  PocFinishSize = Box(PocketPage, "txtPocFinishSize", TNumberKeys::Positive);
  grid->addWidget(PocFinishSize, 5, 2);
  grid->addWidget(Label(PocketPage, "lblPocStepOverPer", "Step-over %"), 6, 0);
  PocStepOver = Box(PocketPage, "txtPocStepOverPer", TNumberKeys::Positive);
  grid->addWidget(PocStepOver, 6, 1);
  grid->addWidget(Label(PocketPage, "lblPocType", "Pocket type"), 7, 0);
  PocType = Combo(PocketPage, "cboPocType", {"Zig-zag", "Spiral"});
  grid->addWidget(PocType, 7, 1);
  AngZigZagLabel = Label(PocketPage, "lblAngZigZag", "Angle");
  grid->addWidget(AngZigZagLabel, 8, 0);
  AngZigZag = Box(PocketPage, "txtAngZigZag", TNumberKeys::Signed);
  grid->addWidget(AngZigZag, 8, 1);
  PocSpiralInOut = Check(PocketPage, "chkPocSpiralInOut", "Spiral in and out");
  grid->addWidget(PocSpiralInOut, 9, 0, 1, 2);
  PocPass[0] = Label(PocketPage, "lblPocNumDCuts", "");
  PocPass[1] = Label(PocketPage, "lblPocNumFCuts", "");
  grid->addWidget(PocPass[0], 10, 0, 1, 3);
  grid->addWidget(PocPass[1], 11, 0, 1, 3);
  grid->addWidget(CalculateButtons(PocketPage, "sbtPocCalculate", "sbtPocAccept"), 12, 1, 1, 2);
  grid->setRowStretch(13, 1);
  connect(PocType, &QComboBox::currentIndexChanged, this, [this] { PocketTypeRule(); });
}

void TOperationPages::BuildDrillPage() {
  DrillPage = Page("tabDrill");
  auto* grid = new QGridLayout(DrillPage);
  const char* names[4] = {"txtDriZRapid", "txtDriTopStock", "txtDriZDepthTot", "txtDriIncPassZ"};
  // Only three labels are made here; row 3's label is DriIncLabel, whose text and visibility
  // CycleRule sets.
  const char* labels[3] = {"lblDriZRapid", "lblDriTopStock", "lblDriZDepthTot"};
  const char* texts[3] = {"Feed plane", "Top of part", "Depth"};
  for (int b = 0; b < 3; ++b) grid->addWidget(Label(DrillPage, labels[b], texts[b]), b, 0);
  for (int b = 0; b < 4; ++b) {
    // Box 3, the peck increment, is positive only.
    DriBoxes[b] = Box(DrillPage, names[b], b == 3 ? TNumberKeys::Positive : TNumberKeys::Signed);
    grid->addWidget(DriBoxes[b], b, 1);
  }
  grid->addWidget(Label(DrillPage, "lblCycle", "Cycle"), 4, 0);
  Cycle = Combo(DrillPage, "cboCycle", {"Drilling", "Peck drilling", "Tapping", "Helical boring"});
  grid->addWidget(Cycle, 4, 1);
  DriAngleLabel = Label(DrillPage, "lblDriRampAngle", "Helix angle");
  grid->addWidget(DriAngleLabel, 5, 0);
  DriAngle = Box(DrillPage, "txtDriRampAngle", TNumberKeys::Positive);
  grid->addWidget(DriAngle, 5, 1);
  DriIncLabel = Label(DrillPage, "lblDriIncPassZ", "");
  grid->addWidget(DriIncLabel, 3, 0);
  DriPitch = Box(DrillPage, "dri_txtPasso", TNumberKeys::Positive);
  // The pitch box shares row 3 with the increment box; CycleRule shows one of them.
  grid->addWidget(DriPitch, 3, 2);
  grid->addWidget(CalculateButtons(DrillPage, "sbtDriCalculate", "sbtDriAccept"), 6, 1, 1, 2);
  grid->setRowStretch(7, 1);
  connect(Cycle, &QComboBox::currentIndexChanged, this, [this] { CycleRule(); });
}

void TOperationPages::BuildCammaPage() {
  CammaPage = Page("tabCamma");
  auto* layout = new QVBoxLayout(CammaPage);
  layout->addWidget(Label(CammaPage, "lblCamma", "The toolpath is wrapped around the rotary axis."));
  layout->addWidget(Button(CammaPage, "sbtCammaCalculate", "Calculate"));
  layout->addStretch();
}

void TOperationPages::BuildVCarvePage() {
  VCarvePage = Page("tabVCarve");
  auto* grid = new QGridLayout(VCarvePage);
  const char* names[3] = {"txtVcZRapid", "txtVcTopStock", "txtVcZDepthTot"};
  const char* labels[3] = {"lblVcZRapid", "lblVcTopStock", "lblVcZDepthTot"};
  const char* texts[3] = {"Feed plane", "Top of part", "Deepest Z"};
  for (int b = 0; b < 3; ++b) {
    grid->addWidget(Label(VCarvePage, labels[b], texts[b]), b, 0);
    VcBoxes[b] = Box(VCarvePage, names[b], TNumberKeys::Signed);
    grid->addWidget(VcBoxes[b], b, 1);
  }
  grid->addWidget(Label(VCarvePage, "lblVcFlat", "Flat tip diameter"), 3, 0);
  VcFlat = Box(VCarvePage, "txtVcFlat", TNumberKeys::Positive);
  grid->addWidget(VcFlat, 3, 1);
  grid->addWidget(Label(VCarvePage, "lblVcPrune", "Ignore details below"), 4, 0);
  VcPrune = Box(VCarvePage, "txtVcPrune", TNumberKeys::Positive);
  grid->addWidget(VcPrune, 4, 1);
  VcClear = Check(VCarvePage, "chkVcClear", "Clear the floor with an end mill");
  grid->addWidget(VcClear, 5, 0, 1, 3);
  grid->addWidget(Label(VCarvePage, "lblVcClearDia", "End mill diameter"), 6, 0);
  VcClearDia = Box(VCarvePage, "txtVcClearDia", TNumberKeys::Positive);
  grid->addWidget(VcClearDia, 6, 1);
  grid->addWidget(Label(VCarvePage, "lblVcClearNumber", "Tool number"), 7, 0);
  VcClearNumber = Spin(VCarvePage, "speVcClearNumber");
  grid->addWidget(VcClearNumber, 7, 1);
  grid->addWidget(Label(VCarvePage, "lblVcClearPass", "Depth per pass"), 8, 0);
  VcClearPass = Box(VCarvePage, "txtVcClearPass", TNumberKeys::Positive);
  grid->addWidget(VcClearPass, 8, 1);
  grid->addWidget(Label(VCarvePage, "lblVcStepOver", "Step-over %"), 9, 0);
  VcStepOver = Box(VCarvePage, "txtVcStepOver", TNumberKeys::Positive);
  grid->addWidget(VcStepOver, 9, 1);
  grid->addWidget(CalculateButtons(VCarvePage, "sbtVcCalculate", "sbtVcAccept"), 10, 1, 1, 2);
  grid->setRowStretch(11, 1);
  // The four clearing-tool widgets follow the check box. The rule runs once so they start disabled
  // while it is unchecked.
  auto clearRule = [this] {
    for (QWidget* w : std::initializer_list<QWidget*>{VcClearDia, VcClearNumber, VcClearPass, VcStepOver})
      w->setEnabled(VcClear->isChecked());
  };
  connect(VcClear, &QCheckBox::toggled, this, clearRule);
  clearRule();
}

void TOperationPages::ShowVCarve(const TOpManagerField& op) {
  // Filling keeps the V-carve boxes' signals from reaching any handler during the fill.
  Filling = true;
  const TParametriOperazione& params = op.Params;
  const double heights[3] = {params.ZRapid, params.TopStock, params.DepthTotal};
  for (int b = 0; b < 3; ++b) VcBoxes[b]->setText(Length(heights[b]));
  VcFlat->setText(Length(params.Tool.FlatDiameter));
  VcPrune->setText(Length(PruneToleranceOf(op.VCarve)));
  const TDatiUtensile& clear = op.VCarve.ClearTool;
  VcClear->setChecked(op.VCarve.HasClearTool);
  VcClearDia->setText(Length(clear.Diameter));
  // A new end mill is offered the number after the V-bit's: the two must differ.
  VcClearNumber->setValue(op.VCarve.HasClearTool ? clear.ToolNumber : params.Tool.ToolNumber + 1);
  VcClearPass->setText(Length(clear.PassZ));
  // An operation without a step-over shows 40 %.
  VcStepOver->setText(Length(params.StepOverPercent > 0 ? params.StepOverPercent : 40));
  Filling = false;
}

// ok works both as input and as output: once one box fails, later calls return 0 without parsing
// or warning.
double TOperationPages::ReadNumberBox(const QLineEdit* box, bool& ok) {
  // After the first bad box the others are not looked at, so the user hears of one at a time.
  if (!ok) return 0.0;
  const std::optional<double> value = ParseNumberField(box->text().toStdString());
  if (!value) {
    ok = false;
    // For example, letters in the depth box give the invalid-number text followed by
    // (txtConZDepthTot: "abc").
    Context.Services().MessageBox(Message(LangKey::InvalidNumber) + " (" + box->objectName().toStdString() + ": \"" +
                                      box->text().toStdString() + "\")",
                                  Message(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
    return 0.0;
  }
  return *value;
}

bool TOperationPages::ReadVCarve(TOpManagerField& op) {
  bool ok = true;
  auto number = [&](const QLineEdit* box) { return ReadNumberBox(box, ok); };
  const double flat = number(VcFlat);
  const double prune = number(VcPrune);
  const bool clear = VcClear->isChecked();
  // The clearing boxes are read only when the check box is on; otherwise the stored clearing
  // values are carried through unchanged.
  const double clearDiameter = clear ? number(VcClearDia) : op.VCarve.ClearTool.Diameter;
  const double clearPass = clear ? number(VcClearPass) : op.VCarve.ClearTool.PassZ;
  const double stepOver = clear ? number(VcStepOver) : op.Params.StepOverPercent;
  // Nothing has been written yet, so a bad box leaves the operation as it was.
  if (!ok) return false;
  op.Params.Tool.FlatDiameter = flat;
  // The default is kept as 0, so that an operation that never changed it stays as it was stored.
  op.VCarve.PruneTolerance = op.VCarve.PruneTolerance == 0 && prune == DefaultPruneTolerance ? 0 : prune;
  op.VCarve.HasClearTool = clear;
  if (clear) {
    // The end mill runs at the V-bit's speeds unless the project holds its own.
    TDatiUtensile& tool = op.VCarve.ClearTool;
    // An empty name marks a clearing tool never set up. Because the name is filled in below, the
    // V-bit's speeds are copied only the first time.
    if (tool.ToolName.empty()) {
      const TDatiUtensile vbit = op.Params.Tool;
      tool.SpindleSpeed = vbit.SpindleSpeed;
      tool.SpindleDir = vbit.SpindleDir;
      tool.FeedRate = vbit.FeedRate;
      tool.PlungeRate = vbit.PlungeRate;
      tool.Coolant = vbit.Coolant;
    }
    tool.ToolType = ToolType::Flat;
    tool.Diameter = clearDiameter;
    tool.ToolNumber = VcClearNumber->value();
    tool.PassZ = clearPass;
    // The name is rebuilt from the diameter on each accept, so it follows a changed diameter.
    tool.ToolName = "End mill " + Context.Config().FormatLength(clearDiameter);
    op.Params.StepOverPercent = stepOver;
  }
  return true;
}

// ------------------------------------------------------------------------------------------- showing

void TOperationPages::EditParams(TOpManagerField& op) {
  Operation = &op;
  // The operation counts as accepted as soon as its pages are opened.
  op.Accepted = true;
  ShowParams(op.Params, op.OpKind);
  TChainContext& chains = Context.Chains();
  chains.SavedChains.reset();
  // Editing works on a copy in WorkingChains; SavedChains is cleared so no earlier edit's snapshot
  // remains.
  CopyChains(chains.WorkingChains, op.Chains);
  SetupStartScroll(chains);
  SyncStartScroll();
  UpdateChainInfo();
  const bool drilling = op.OpKind == OpKind::Drill;
  // Point markers are shown only for drilling.
  if (RefreshChains) RefreshChains(Display(drilling));

  struct TKindPages {
    const char* chainPage;
    const char* kindPage;
    const char* title;
  };
  // Any kind not matched, such as the rotary one, gets the chain page and the rotary page.
  const TKindPages pages = op.OpKind == OpKind::Contour  ? TKindPages{"tabChain", "tabContour", "twContour"}
                           : op.OpKind == OpKind::Pocket ? TKindPages{"tabChain", "tabPocket", "twPocket"}
                           : op.OpKind == OpKind::VCarve ? TKindPages{"tabChain", "tabVCarve", "twVCarve"}
                           : drilling                    ? TKindPages{"tabChainPt", "tabDrill", "twDrill"}
                                                         : TKindPages{"tabChain", "tabCamma", "twCamma"};
  // A pocket is always cut inside and a rotary or V-carve operation has no side, so the combo is
  // locked. A contour gets it back enabled.
  if (op.OpKind == OpKind::Pocket) {
    CCDir->setCurrentIndex(2);
    CCDir->setEnabled(false);
  } else if (op.OpKind == OpKind::FourAxis || op.OpKind == OpKind::VCarve) {
    // The V-carve boxes are filled before the side change, which may fire CompensationSideRule
    // with Filling off.
    if (op.OpKind == OpKind::VCarve) ShowVCarve(op);
    CCDir->setCurrentIndex(0);
    CCDir->setEnabled(false);
  } else if (op.OpKind == OpKind::Contour) {
    CCDir->setEnabled(true);
  }
  // Another panel may be showing (the pages of another operation): this one takes its place.
  if (ToolWin.PanelShowing()) ToolWin.HideNow();
  // Pages are named by object name, tool page first.
  ToolWin.ShowPanel({"tabTool", pages.chainPage, pages.kindPage}, pages.title, MachiningWidth, MachiningHeight);
  ToolWin.raise();
}

void TOperationPages::Forget(const TOpManagerField* op) {
  // Only the operation being edited is forgotten, so later handlers see no operation instead of a
  // stale pointer.
  if (op && Operation == op) Operation = nullptr;
}

void TOperationPages::ShowParams(const TParametriOperazione& params, std::uint8_t kind) {
  Filling = true;
  ToolPg.ShowTool(params.Tool);
  LineWidthBox->clear();
  LineWidthInfo->clear();
  CCOffset->setText(Length(params.CompOffset));
  // "Part" (3) is shown only for a contour whose parameters carry the part-side mark; otherwise
  // the stored side maps to 1, 2 or 0.
  CCDir->setCurrentIndex(PartSides(params) && kind == OpKind::Contour   ? 3
                         : params.CompSide == CompensationSide::Outside ? 1
                         : params.CompSide == CompensationSide::Inside  ? 2
                                                                        : 0);
  LeadIn->setCurrentIndex(ShownChoice(params.LeadInType, ParamChoices::LeadKinds));
  LeadInSize->setText(Length(params.LeadInSize));
  LeadOut->setCurrentIndex(ShownChoice(params.LeadOutType, ParamChoices::LeadKinds));
  LeadOutSize->setText(Length(params.LeadOutSize));
  InOutMid->setChecked(params.LeadInOutMid);
  MaskArcs->setChecked(params.MaskArcs);
  MaskTol->setText(Length(params.MaskTolerance));
  MaskDia->setText(Length(params.MaskDiameter));
  LayerPriority->setChecked(params.LayerPriority);
  Entry->setCurrentIndex(EntryOf(params));
  RampAngle->setText(Length(RampAngleOf(params)));
  HelixPercent->setText(Length(HelixPercentOf(params)));
  DriAngle->setText(Length(RampAngleOf(params)));
  Filling = false;
  // Filling is lowered so that the rule's RefreshChains redraws the chains with the shown side.
  CompensationSideRule();
  Filling = true;
  // The compensation rule resets the leads of "none"; what the operation holds is shown all the same.
  LeadIn->setCurrentIndex(ShownChoice(params.LeadInType, ParamChoices::LeadKinds));
  LeadOut->setCurrentIndex(ShownChoice(params.LeadOutType, ParamChoices::LeadKinds));

  // The order matches box indices 0–4 on every page; drilling uses only the first four.
  const double heights[5] = {params.ZRapid, params.TopStock, params.DepthTotal, params.DepthIncrement, params.StockXY};
  if (kind == OpKind::Contour) {
    for (int b = 0; b < 5; ++b) ConBoxes[b]->setText(Length(heights[b]));
    ConRoughCuts->setValue(params.RoughCuts);
    ConRoughSize->setText(Length(params.RoughSize));
    ConFinishCuts->setValue(params.FinishCuts);
    ConFinishSize->setText(Length(params.FinishSize));
    DepthCutOrder->setCurrentIndex(ShownChoice(params.DepthCutOrder, ParamChoices::DepthCutOrders));
    // The method rule restores the remembered order for methods 0 and 2: the operation's own, so that
    // showing it loses nothing.
    RememberedDepthCutOrder = ShownChoice(params.DepthCutOrder, ParamChoices::DepthCutOrders);
    Method->setCurrentIndex(ShownChoice(params.Method, ParamChoices::Methods));
    // The rules run with Filling off: MethodRule then restores RememberedDepthCutOrder, the
    // operation's own, and the cut rules set the size boxes.
    Filling = false;
    MethodRule();
    RoughCutsRule();
    FinishCutsRule();
    Filling = true;
    // MethodRule has just refilled CutRules (three items for zig-zag, one otherwise), so its count
    // bounds the stored choice.
    CutRules->setCurrentIndex(ShownChoice(params.CutRules, CutRules->count()));
    MakeTab->setChecked(params.MakeTabs);
    CncTab->setEnabled(params.MakeTabs);
    KeepDownCheck->setChecked(KeepDown(params));
    KeepDownBox->setText(Length(KeepDownHeight(params)));
    KeepDownBox->setEnabled(KeepDown(params));
  } else if (kind == OpKind::Pocket) {
    for (int b = 0; b < 5; ++b) PocBoxes[b]->setText(Length(heights[b]));
    PocFinishCuts->setValue(params.FinishCuts);
    PocFinishSize->setText(Length(params.FinishSize));
    DepthCutOrder->setCurrentIndex(ShownChoice(params.DepthCutOrder, ParamChoices::DepthCutOrders));
    // A pocket always shows zig-zag; ReadParams stores this index as the pocket's method.
    Method->setCurrentIndex(MethodZigZag);
    PocStepOver->setText(Length(params.StepOverPercent));
    PocSpiralInOut->setChecked(params.SpiralInOut);
    AngZigZag->setText(Length(params.ZigZagAngle));
    PocType->setCurrentIndex(ShownChoice(params.PocketType, ParamChoices::PocketTypes));
    Filling = false;
    PocketTypeRule();
    Filling = true;
  } else if (kind == OpKind::Drill) {
    for (int b = 0; b < 4; ++b) DriBoxes[b]->setText(Length(heights[b]));
    // Drilling keeps the tapping pitch in StockXY.
    DriPitch->setText(Length(params.StockXY));
    Cycle->setCurrentIndex(ShownChoice(params.DrillCycle, ParamChoices::DrillCycles));
    Filling = false;
    CycleRule();
    Filling = true;
  }
  Filling = false;
  // Opening the contour or pocket page runs the pass calculator.
  RunPassCalculator();
}

void TOperationPages::RunPassCalculator() {
  // Other kinds have no pass labels.
  if (!Operation || (Operation->OpKind != OpKind::Contour && Operation->OpKind != OpKind::Pocket)) return;
  const bool pocket = Operation->OpKind == OpKind::Pocket;
  QLineEdit* const* boxes = pocket ? PocBoxes : ConBoxes;
  // The top, depth and increment texts go in unparsed. ShowPassLabels then shows the operation's
  // PassInfo1 and PassInfo2.
  ComputePasses(
      *Operation, boxes[1]->text().toStdString(), boxes[2]->text().toStdString(), boxes[3]->text().toStdString(),
      CutsInOnePass(),
      {[this](LangKey key) { return Message(key); }, [this](double v) { return Context.Config().FormatLength(v); }},
      {Context.Config().SystemTol, Context.Config().ChainTol});
  ShowPassLabels(pocket);
}

// Every page's Calculate and Accept buttons call the same OnCalculate and OnAccept.
QWidget* TOperationPages::CalculateButtons(QWidget* page, const char* calculateName, const char* acceptName) {
  auto* row = new QWidget(page);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  QPushButton* calculate = Button(row, calculateName, "Calculate");
  QPushButton* accept = Button(row, acceptName, "Accept");
  layout->addStretch();
  layout->addWidget(calculate);
  layout->addWidget(accept);
  connect(calculate, &QPushButton::clicked, this, [this] {
    if (OnCalculate) OnCalculate();
  });
  connect(accept, &QPushButton::clicked, this, [this] {
    if (OnAccept) OnAccept();
  });
  return row;
}

bool TOperationPages::ReadParams(TParametriOperazione& params, std::uint8_t kind) {
  // Every box is read before anything is stored, so a bad one leaves the parameters whole.
  bool ok = true;
  auto number = [&](const QLineEdit* box) { return ReadNumberBox(box, ok); };
  // The tool is read into a copy; params.Tool changes only at CopyTool below.
  TDatiUtensile tool = params.Tool;
  // A failed tool panel stops here, before any box warning.
  if (!ToolPg.ReadToolPanel(tool)) return false;
  const double compOffset = number(CCOffset);
  const double leadInSize = number(LeadInSize);
  const double leadOutSize = number(LeadOutSize);
  const double maskTolerance = number(MaskTol);
  const double maskDiameter = number(MaskDia);
  // Each value starts as the stored one, so kinds without a box for it keep it; V-carve overwrites
  // only the first three heights.
  double heights[5] = {params.ZRapid, params.TopStock, params.DepthTotal, params.DepthIncrement, params.StockXY};
  double roughSize = params.RoughSize, finishSize = params.FinishSize, stepOver = params.StepOverPercent;
  double zigZag = params.ZigZagAngle;
  double keepDownClearance = KeepDownHeight(params);
  if (kind == OpKind::Contour) {
    for (int b = 0; b < 5; ++b) heights[b] = number(ConBoxes[b]);
    roughSize = number(ConRoughSize);
    finishSize = number(ConFinishSize);
    if (KeepDownCheck->isChecked()) {
      keepDownClearance = number(KeepDownBox);
      // The clearance must be above 0. Its warning appears only when every earlier box was valid,
      // so just one warning shows.
      if (ok && !(keepDownClearance > 0)) {
        ok = false;
        Context.Services().MessageBox(
            Message(LangKey::InvalidNumber) + " (txtKeepDown: \"" + KeepDownBox->text().toStdString() + "\")",
            Message(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
      }
    }
  } else if (kind == OpKind::Pocket) {
    for (int b = 0; b < 5; ++b) heights[b] = number(PocBoxes[b]);
    finishSize = number(PocFinishSize);
    stepOver = number(PocStepOver);
    zigZag = number(AngZigZag);
  } else if (kind == OpKind::Drill) {
    for (int b = 0; b < 4; ++b) heights[b] = number(DriBoxes[b]);
    heights[4] = number(DriPitch);
  } else if (kind == OpKind::VCarve) {
    for (int b = 0; b < 3; ++b) heights[b] = number(VcBoxes[b]);
  }
  if (!ok) return false;
  // The entry's values, checked where they are used: a refused value computes nothing.
  const bool paths = kind == OpKind::Contour || kind == OpKind::Pocket;
  // The entry is taken from the combo only for contours and pockets; other kinds keep the stored
  // entry.
  const std::uint8_t entry = paths ? static_cast<std::uint8_t>(std::max(Entry->currentIndex(), 0)) : EntryOf(params);
  const bool boring = kind == OpKind::Drill && Cycle->currentIndex() == DrillCycleHelicalBoring;
  double rampAngle = params.RampAngle, helixPercent = params.HelixPercent;
  auto refuse = [this](const std::string& text) {
    Context.Services().MessageBox(text, Message(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
    return false;
  };
  // The angle is checked only when something uses it: a ramp or helix entry, or helical boring,
  // which reads the drill page's angle box. For example, 45 passes and 90 is refused.
  if ((paths && entry != EntryKind::Plunge) || boring) {
    QLineEdit* box = boring ? DriAngle : RampAngle;
    const std::optional<double> angle = ParseNumberText(box->text().toStdString());
    if (!angle || !(*angle > 0 && *angle < 90))
      return refuse("The ramp angle must lie between 0 and 90 degrees (both excluded), not \"" +
                    box->text().toStdString() + "\"; nothing was computed.");
    rampAngle = *angle;
  }
  if (paths && entry == EntryKind::Helix) {
    const std::optional<double> percent = ParseNumberText(HelixPercent->text().toStdString());
    if (!percent || !(*percent > 0))
      return refuse("The helix radius must be more than 0 % of the tool diameter, not \"" +
                    HelixPercent->text().toStdString() + "\"; nothing was computed.");
    helixPercent = *percent;
  }

  // Storing starts here; every return above leaves params untouched.
  CopyTool(tool, params.Tool);
  params.CompOffset = compOffset;
  const int side = CCDir->currentIndex();
  // "Part" is stored as outside with the nesting bit, so that an older reader shows "Outside".
  params.CompSide = side == 1 || side == 3 ? CompensationSide::Outside
                    : side == 2            ? CompensationSide::Inside
                                           : CompensationSide::None;
  SetReservedFlag(params, PartSideBit, side == 3 && kind == OpKind::Contour);
  // std::max turns -1, a combo with no current item, into 0.
  params.LeadInType = std::max(LeadIn->currentIndex(), 0);
  params.LeadInSize = leadInSize;
  params.LeadOutType = std::max(LeadOut->currentIndex(), 0);
  params.LeadOutSize = leadOutSize;
  params.LeadInOutMid = InOutMid->isChecked();
  params.MaskArcs = MaskArcs->isChecked();
  params.MaskTolerance = maskTolerance;
  params.MaskDiameter = maskDiameter;
  params.LayerPriority = LayerPriority->isChecked();
  if (paths) SetEntry(params, entry);
  // The defaults are kept as 0, so that an operation that never changed them stays as it was stored.
  params.RampAngle = params.RampAngle == 0 && rampAngle == DefaultRampAngle ? 0 : rampAngle;
  params.HelixPercent = params.HelixPercent == 0 && helixPercent == DefaultHelixPercent ? 0 : helixPercent;
  // Only these four kinds store heights; other kinds keep theirs.
  if (kind == OpKind::Contour || kind == OpKind::Pocket || kind == OpKind::Drill || kind == OpKind::VCarve) {
    params.ZRapid = heights[0];
    params.TopStock = heights[1];
    params.DepthTotal = heights[2];
    params.DepthIncrement = heights[3];
    params.StockXY = heights[4];
  }
  if (kind == OpKind::Contour) {
    params.RoughCuts = ConRoughCuts->value();
    params.RoughSize = roughSize;
    params.FinishCuts = ConFinishCuts->value();
    params.FinishSize = finishSize;
    params.DepthCutOrder = static_cast<std::uint8_t>(std::max(DepthCutOrder->currentIndex(), 0));
    params.Method = static_cast<std::uint8_t>(std::max(Method->currentIndex(), 0));
    params.CutRules = static_cast<std::uint16_t>(std::max(CutRules->currentIndex(), 0));
    params.MakeTabs = MakeTab->isChecked();
    SetReservedFlag(params, KeepDownBit, KeepDownCheck->isChecked());
    // The default clearance is stored as 0; any other value is stored as typed.
    params.KeepDownClearance = keepDownClearance == DefaultKeepDownClearance ? 0 : keepDownClearance;
  } else if (kind == OpKind::Pocket) {
    params.FinishCuts = PocFinishCuts->value();
    params.FinishSize = finishSize;
    params.DepthCutOrder = static_cast<std::uint8_t>(std::max(DepthCutOrder->currentIndex(), 0));
    params.Method = static_cast<std::uint8_t>(std::max(Method->currentIndex(), 0));
    params.StepOverPercent = stepOver;
    params.SpiralInOut = PocSpiralInOut->isChecked();
    params.ZigZagAngle = zigZag;
    params.PocketType = std::max(PocType->currentIndex(), 0);
  } else if (kind == OpKind::Drill) {
    params.DrillCycle = std::max(Cycle->currentIndex(), 0);
  }
  return true;
}

// --------------------------------------------------------------------------------------------- rules

void TOperationPages::CompensationSideRule() {
  const bool none = CCDir->currentIndex() == 0;
  // With no side there are no leads, one rough cut and no finish cuts. The spin box changes fire
  // RoughCutsRule and FinishCutsRule, which reset both sizes to 0.0.
  if (none) {
    LeadIn->setCurrentIndex(0);
    LeadOut->setCurrentIndex(0);
    ConRoughCuts->setValue(1);
    ConFinishCuts->setValue(0);
  }
  for (QWidget* w :
       std::initializer_list<QWidget*>{LeadIn, LeadOut, LeadInSize, LeadOutSize, LeadInLabel, LeadOutLabel, InOutMid,
                                       ConRoughCuts, ConFinishCuts, ConRoughLabel, ConFinishLabel})
    w->setEnabled(!none);
  // Chains are redrawn for the new side, but not during a fill.
  if (!Filling && RefreshChains) RefreshChains(Display(false));
}

void TOperationPages::RoughCutsRule() {
  // For example, 3 rough cuts enable the size box, while 1 disables it and sets it to 0.0.
  const bool several = ConRoughCuts->value() > 1;
  ConRoughSize->setEnabled(several);
  if (!several) ConRoughSize->setText(QStringLiteral("0.0"));
}

void TOperationPages::FinishCutsRule() {
  // Any number of finish cuts other than 0 enables the size box; 0 disables it and resets it.
  const bool some = ConFinishCuts->value() != 0;
  ConFinishSize->setEnabled(some);
  if (!some) ConFinishSize->setText(QStringLiteral("0.0"));
}

void TOperationPages::MethodRule() {
  const int method = Method->currentIndex();
  const bool zigZag = method == MethodZigZag;
  DepthCutOrder->setEnabled(!zigZag);
  DepthCutOrderLabel->setEnabled(!zigZag);
  MakeTab->setEnabled(!zigZag);
  // The blocker keeps the clear-and-refill of CutRules from emitting index changes.
  const QSignalBlocker block(CutRules);
  CutRules->clear();
  auto rule = [this](int i) {
    // Cut rule texts come from the keys "cboCutRules0" to "cboCutRules2" and replace the
    // "Standard" item set at build time.
    return QString::fromStdString(Context.Language().LangToolWin("cboCutRules" + std::to_string(i)));
  };
  if (zigZag) {
    MakeTab->setChecked(false);
    // For example, switching from climb with depth order 1 to zig-zag remembers 1 and shows 0;
    // switching to conventional brings 1 back.
    RememberedDepthCutOrder = DepthCutOrder->currentIndex();
    DepthCutOrder->setCurrentIndex(0);
    for (int i = 0; i < 3; ++i) CutRules->addItem(rule(i));
  } else {
    // During a fill, nothing is restored: the order being shown is the operation's own.
    if (!Filling) DepthCutOrder->setCurrentIndex(RememberedDepthCutOrder);
    CutRules->addItem(rule(0));
  }
  CutRules->setCurrentIndex(0);
}

void TOperationPages::PocketTypeRule() {
  const bool zigZag = PocType->currentIndex() == 0;
  AngZigZag->setVisible(zigZag);
  AngZigZagLabel->setVisible(zigZag);
  PocSpiralInOut->setVisible(!zigZag);
  // A zig-zag pocket needs at least one finish cut, so 0 is raised to 1.
  if (zigZag && PocFinishCuts->value() == 0) PocFinishCuts->setValue(1);
}

void TOperationPages::CycleRule() {
  const int cycle = Cycle->currentIndex();
  // Cycle 1, peck drilling, shows the increment box; cycle 2, tapping, shows the pitch box;
  // helical boring shows the angle.
  DriBoxes[3]->setVisible(cycle == 1);
  DriAngleLabel->setVisible(cycle == DrillCycleHelicalBoring);
  DriAngle->setVisible(cycle == DrillCycleHelicalBoring);
  DriPitch->setVisible(cycle == 2);
  // The label row is hidden only for plain drilling, and its text is set only for cycles 1 and 2.
  DriIncLabel->setVisible(cycle != 0);
  if (cycle == 1) DriIncLabel->setText(QString::fromStdString(Message(LangKey::Increment)));
  if (cycle == 2) DriIncLabel->setText(QString::fromStdString(Message(LangKey::Pitch)));
}

void TOperationPages::MaskChanged() {
  if (Filling || !Operation) return;
  TParametriOperazione& params = Operation->Params;
  params.MaskArcs = MaskArcs->isChecked();
  // Text that does not parse leaves the stored value as it was.
  if (const auto tol = ParseNumberText(MaskTol->text().toStdString())) params.MaskTolerance = *tol;
  if (const auto dia = ParseNumberText(MaskDia->text().toStdString())) params.MaskDiameter = *dia;
}

void TOperationPages::HeightChanged(bool pocket, int box) {
  if (Filling || !Operation) return;
  QLineEdit* const* boxes = pocket ? PocBoxes : ConBoxes;
  // Box index 0–3 maps to the TPassBox kind. All four texts are passed, whichever one changed.
  static constexpr TPassBox kinds[4] = {TPassBox::FeedPlane, TPassBox::Top, TPassBox::Depth, TPassBox::Increment};
  const bool changed = PassBoxChanged(
      *Operation, kinds[box], boxes[0]->text().toStdString(), boxes[1]->text().toStdString(),
      boxes[2]->text().toStdString(), boxes[3]->text().toStdString(), CutsInOnePass(),
      {[this](LangKey key) { return Message(key); }, [this](double v) { return Context.Config().FormatLength(v); }},
      {Context.Config().SystemTol, Context.Config().ChainTol});
  // Labels are redrawn only when PassBoxChanged reports a change.
  if (changed) ShowPassLabels(pocket);
}

void TOperationPages::LineWidthChanged() {
  if (Filling || !Operation) return;
  LineWidthInfo->clear();
  const std::optional<double> width = ParseNumberText(LineWidthBox->text().toStdString());
  // An empty, unparsable or non-positive width leaves the info cleared and changes nothing.
  if (!width || !(*width > 0)) return;
  const TDatiUtensile& tool = Operation->Params.Tool;
  if (tool.ToolType != ToolType::Conical || !ValidConeAngle(tool.Angle)) {
    LineWidthInfo->setText(QStringLiteral("needs a V-bit: a conical tool with its angle"));
    return;
  }
  // A line wider than the V-bit's diameter cannot be cut by it.
  if (*width > tool.Diameter) {
    LineWidthInfo->setText(QStringLiteral("wider than the V-bit cuts"));
    return;
  }
  const std::optional<double> top = ParseNumberText(ConBoxes[1]->text().toStdString());
  if (!top) return;
  // The depth box takes it, and the passes follow as when it is typed.
  const double depth = *top - EngraveDepth(tool, *width);
  ConBoxes[2]->setText(QString::fromStdString(Context.Config().FormatLength(depth)));
}

void TOperationPages::ShowPassLabels(bool pocket) {
  // The pass text lives on the operation, so there is nothing to show without one.
  if (!Operation) return;
  QLabel* const* labels = pocket ? PocPass : ConPass;
  labels[0]->setText(QString::fromStdString(Operation->PassInfo1));
  labels[1]->setText(QString::fromStdString(Operation->PassInfo2));
}

void TOperationPages::ShowHelpPicture(int image) {
  // With LpjPost set, every height box shows picture 7, since that post-processor cuts the whole
  // depth at once.
  HelpPicture->setPixmap(HelpPixmap(LpjPost() ? 7 : image));
  ShowPassLabels(false);
}

// Only the contour's four height boxes are watched: focusing box b shows picture b. The event
// still goes on to the base handler.
bool TOperationPages::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn)
    for (int b = 0; b < 4; ++b)
      if (watched == ConBoxes[b]) ShowHelpPicture(b);
  return QObject::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------------------- chains

TChainDisplayOptions TOperationPages::Display(bool markers) const {
  TChainDisplayOptions options;
  options.ShowMarkers = markers;
  // SideIndex is the combo's position 0–3, part side included.
  options.SideIndex = CCDir->currentIndex();
  return options;
}

void TOperationPages::UpdateChainInfo() {
  if (!Operation) return;
  const auto text = [this](LangKey key) { return Message(key); };
  const bool drilling = Operation->OpKind == OpKind::Drill;
  // Drilling writes to the point-chain page's label; other kinds write to the chain page's.
  const QString info = QString::fromStdString(ChainInfoText(Context.Chains().WorkingChains, drilling, text));
  (drilling ? ChainPtInfo : ChainInfo)->setText(info);
}

void TOperationPages::SyncStartScroll() {
  const TStartScroll& scroll = Context.Chains().StartScroll;
  // Filling keeps setValue from reaching OnStartScroll, since the position comes from the chain
  // context itself.
  Filling = true;
  StartScroll->setRange(0, scroll.Max);
  StartScroll->setValue(scroll.Position);
  StartScroll->setEnabled(scroll.Enabled);
  Filling = false;
}

}  // namespace vorlan
