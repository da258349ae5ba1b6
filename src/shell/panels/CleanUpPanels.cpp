/*
 * Builds the clean-up pages of the tool window: the small-entities sheet, the move-to-layer sheet
 * and the explode report sheet. The pages are not shown directly; the constructor puts lambdas
 * into the settings' callbacks, and the clean-up commands call those to fill and show a page. The
 * destructor empties the same callbacks, because each lambda captures this panel. The layer choice
 * goes straight into Settings.MoveToLayer.TargetLayer. The small-entities buttons run the search
 * over the drawing, write its report and, for Find, mark the entities in the view.
 */
#include "shell/panels/CleanUpPanels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <fmt/format.h>

#include "editing/SmallEntities.h"
#include "editing/UndoRedo.h"
#include "interaction/QZPrg2D.h"
#include "interaction/QZViewport2D.h"
#include "model/Punto2D.h"
#include "model/QZCmp2D.h"
#include "platform/Language.h"
#include "platform/UserServices.h"
#include "shell/panels/NumberFilters.h"
#include "shell/panels/ToolWindow.h"

namespace vorlan {

namespace {

constexpr const char* DefaultSmallSize = "0.025";

// Makes a read-only report area: the text wraps, sits in a frame, and is at least 40 pixels tall
// so the box shows even when it is empty.
QLabel* Report(QWidget* sheet, const char* name) {
  auto* label = new QLabel(sheet);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setFrameShape(QFrame::StyledPanel);
  label->setMinimumHeight(40);
  return label;
}

}  // namespace

TCleanUpPanels::TCleanUpPanels(TCleanUpSettings& settings, TToolWindow& tools, TQZPrg2D& program, TQZCmp2D& drawing,
                               TUndoRedo& undo, const TLanguage& language, QObject* parent)
    : TToolPanel(tools, parent),
      Settings(settings),
      Program(program),
      Drawing(drawing),
      Undo(undo),
      Language(language) {
  setObjectName("CleanUpPanels");

  QWidget* small = NewSheet("tabDelSmall", "Small entities");
  // The cast relies on NewSheet giving each sheet a grid layout.
  auto* grid = static_cast<QGridLayout*>(small->layout());
  auto* sizeLabel = new QLabel("Size", small);
  sizeLabel->setObjectName("lblSmallX");
  SmallSize = new QLineEdit(DefaultSmallSize, small);
  SmallSize->setObjectName("txtSmallX");
  // Only positive numbers can be typed; RunSmallEntities checks the value again.
  AttachNumberKeys(*SmallSize, TNumberKeys::Positive);
  grid->addWidget(sizeLabel, 0, 0);
  grid->addWidget(SmallSize, 0, 1);
  auto* find = new QPushButton("Find", small);
  find->setObjectName("sbtIdentSmallEnt");
  auto* remove = new QPushButton("Delete", small);
  remove->setObjectName("sbtDelSmall");
  grid->addWidget(find, 1, 0);
  grid->addWidget(remove, 1, 1);
  SmallReport = Report(small, "stxReportSmall");
  grid->addWidget(SmallReport, 2, 0, 1, 2);
  connect(find, &QPushButton::clicked, this, [this] { RunSmallEntities(false); });
  connect(remove, &QPushButton::clicked, this, [this] { RunSmallEntities(true); });

  QWidget* layers = NewSheet("tabChangeLayer", "Move to layer");
  auto* layerGrid = static_cast<QGridLayout*>(layers->layout());
  auto* layerLabel = new QLabel("To layer", layers);
  layerLabel->setObjectName("lblLayerTo");
  LayerTo = new QComboBox(layers);
  LayerTo->setObjectName("cboLayerTo");
  layerGrid->addWidget(layerLabel, 0, 0);
  layerGrid->addWidget(LayerTo, 0, 1);
  layerGrid->setRowStretch(1, 1);
  connect(LayerTo, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Clearing the list sends index -1. The bound check skips that and any index outside the layer
    // range, so TargetLayer always holds a valid layer.
    if (index >= 0 && index < TLayers::Count) Settings.MoveToLayer.TargetLayer = static_cast<std::uint8_t>(index);
  });

  QWidget* explode = NewSheet("tabExplode", "Explode");
  ExplodeReportLabel = Report(explode, "stxInfoEsplode");
  static_cast<QGridLayout*>(explode->layout())->addWidget(ExplodeReportLabel, 0, 0, 1, 2);

  Settings.OnShowLayerPage = [this] { ShowLayerPage(); };
  Settings.OnShowSmallEntitiesPage = [this] {
    SmallReport->clear();
    // The old report is cleared so a previous result is not read as belonging to the new run.
    Tools.ShowPanel({"tabDelSmall"}, "twDelSmall", 272, 220);
  };
  // The report shows once the explode has run; the selection before it keeps the toolbars.
  Settings.Explode.OnExploded = [this](const TExplodeCounts& counts) {
    ExplodeReportLabel->setText(QString::fromStdString(ExplodeReport(counts, &Language)));
    Tools.ShowPanel({"tabExplode"}, "twExplode", 224, 160);
  };
  // The layer page belongs to its command: when nothing runs any more, it goes.
  Program.OnIdle = [this, previous = std::move(Program.OnIdle)] {
    if (previous) previous();
    if (Tools.PanelShowing() && Tools.PanelTitleKey() == "twCaLayer") Tools.HideNow();
  };
}

TCleanUpPanels::~TCleanUpPanels() {
  // The lambdas capture this, so they must be removed before the panel is gone.
  Settings.OnShowLayerPage = nullptr;
  Settings.OnShowSmallEntitiesPage = nullptr;
  Settings.Explode.OnExploded = nullptr;
}

void TCleanUpPanels::ShowLayerPage() {
  // Refilled each time: layer names change in the layer dialog.
  const QSignalBlocker quiet(LayerTo);
  LayerTo->clear();
  for (int i = 0; i < TLayers::Count; ++i)
    LayerTo->addItem(QString::fromStdString(fmt::format("{} - {}", i, Drawing.Layers.Item(i).Name())));
  LayerTo->setCurrentIndex(Drawing.CurrentLayer);
  Settings.MoveToLayer.TargetLayer = Drawing.CurrentLayer;
  Tools.ShowPanel({"tabChangeLayer"}, "twCaLayer", 272, 100);
}

void TCleanUpPanels::RunSmallEntities(bool remove) {
  const std::optional<double> size = ParseNumberField(SmallSize->text().toStdString());
  // The negated comparison also rejects NaN; zero is accepted. Example: "-1" and "abc" are both
  // refused, and nothing is searched or deleted.
  if (!size || !(*size >= 0)) {
    if (Program.Services)
      Program.Services->MessageBox(Language.LangString(LangKey::InvalidNumber),
                                   Language.LangString(LangKey::WarningCaption), TMessageIcon::Warning,
                                   TMessageButtons::Ok);
    return;
  }
  std::vector<TSmallEntity> found;
  const std::string report = IdentifySmallEntities(Drawing, &Undo, remove, *size, &Language, &found);
  SmallReport->setText(QString::fromStdString(report));
  TQZViewport2D* view = Program.Viewport2D();
  // Without a 2D view the report is still written; only the repaint and the marks are skipped.
  if (!view) return;
  if (remove) {
    // After a delete the repaint shows the drawing without the removed entities; no marks are
    // drawn because the entities are gone.
    view->Repaint();
    return;
  }
  // The marks are temporary: drawn over the view, gone at the next repaint.
  view->Repaint();
  for (const TSmallEntity& entity : found) {
    TPunto2D mark(-1, entity.Corner);
    view->DrawObjectXor(mark, false);
  }
}

}  // namespace vorlan
