/*
 * Builds the offset sheet in the tool window and ties its controls to the shared TOffsetSettings
 * and to its working object, Settings.Current. Typing a distance runs DistanceChanged, which
 * stores the parsed value in the settings and passes it on to the working object. Other side calls
 * FlipSide, and OK or Return commits with the chosen copy or move mode and hides the panel. The
 * settings' OnShowPanel callback opens the panel. A clean-up registered with the tool window drops
 * the working object and repaints the 2D viewport when it had a preview. The destructor unhooks
 * the callback and discards any working object.
 */
#include "shell/panels/OffsetPanel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <cmath>
#include <optional>

#include "interaction/QZPrg2D.h"
#include "interaction/QZViewport2D.h"
#include "shell/panels/NumberFilters.h"
#include "shell/panels/ToolWindow.h"

namespace vorlan {

TOffsetPanel::TOffsetPanel(TOffsetSettings& settings, TToolWindow& tools, TQZPrg2D& program, QObject* parent)
    : TToolPanel(tools, parent), Settings(settings), Program(program) {
  setObjectName("OffsetPanel");
  QWidget* sheet = NewSheet("tabOffset", "Offset");
  auto* grid = static_cast<QGridLayout*>(sheet->layout());

  auto* help = new QLabel("Pick the entity, set the distance and the side, then press OK.", sheet);
  help->setObjectName("lblOffsetHelp");
  help->setWordWrap(true);
  grid->addWidget(help, 0, 0, 1, 2);
  auto* label = new QLabel("Distance", sheet);
  label->setObjectName("lblOffsetDist");
  Distance = new QLineEdit("1", sheet);
  Distance->setObjectName("txtOffsetDist");
  AttachNumberKeys(*Distance, TNumberKeys::Positive);
  grid->addWidget(label, 1, 0);
  grid->addWidget(Distance, 1, 1);
  Copy = new QRadioButton("Copy", sheet);
  Copy->setObjectName("rbtOffsetCopy");
  Move = new QRadioButton("Move", sheet);
  Move->setObjectName("rbtOffsetMove");
  auto* group = new QButtonGroup(sheet);
  group->addButton(Copy);
  group->addButton(Move);
  // The radio states come from the settings, so the panel opens in the mode last used. Only Move's
  // toggle writes back, which is enough: the group is exclusive, so checking Copy also toggles
  // Move off.
  Copy->setChecked(!Settings.MoveMode);
  Move->setChecked(Settings.MoveMode);
  grid->addWidget(Copy, 2, 0);
  grid->addWidget(Move, 2, 1);
  auto* flip = new QPushButton("Other side", sheet);
  flip->setObjectName("sbtFlipOffset");
  flip->setToolTip("Offset to the other side");
  auto* ok = new QPushButton("OK", sheet);
  ok->setObjectName("sbtOffsetOk");
  grid->addWidget(flip, 3, 0);
  grid->addWidget(ok, 3, 1);
  grid->setRowStretch(4, 1);

  connect(Distance, &QLineEdit::textChanged, this, &TOffsetPanel::DistanceChanged);
  connect(Move, &QRadioButton::toggled, this, [this](bool on) { Settings.MoveMode = on; });
  connect(flip, &QPushButton::clicked, this, [this] {
    if (Settings.Current) Settings.Current->FlipSide();
  });
  connect(ok, &QPushButton::clicked, this, &TOffsetPanel::Commit);
  connect(Distance, &QLineEdit::returnPressed, this, &TOffsetPanel::Commit);

  Settings.OnShowPanel = [this] { Show(); };
  // However the panel goes, the command's working object goes with it, and so does its preview.
  Tools.AddCleanUp([this] {
    if (!Settings.Current) return;
    // This is read before the reset, because the working object is gone afterwards. A SourceID of
    // 0 or more decides whether the view must be repainted.
    const bool previewed = Settings.Current->SourceID >= 0;
    Settings.Current.reset();
    if (previewed && Program.Viewport2D()) Program.Viewport2D()->Repaint();
  });
}

TOffsetPanel::~TOffsetPanel() {
  // Clearing the callback keeps the settings from calling Show on a destroyed panel. Resetting
  // Current discards any working object that was never committed.
  Settings.OnShowPanel = nullptr;
  Settings.Current.reset();
}

void TOffsetPanel::Show() {
  // The command starts with what the field holds.
  DistanceChanged(Distance->text());
  Tools.ShowPanel({"tabOffset"}, "twOffset", 250, 180);
}

void TOffsetPanel::DistanceChanged(const QString& text) {
  // While the field is empty or holds only a point, the distance stays as it was.
  const std::optional<double> value = ParseNumberField(text.toStdString());
  // A text that parses to no number, or to an infinite or NaN value, returns here.
  // Settings.Distance and the working object then keep the last good distance.
  if (!value || !std::isfinite(*value)) return;
  Settings.Distance = *value;
  if (Settings.Current) Settings.Current->SetDistance(*value);
}

void TOffsetPanel::Commit() {
  // Commit reads MoveMode as it stands at this moment. With no working object, OK still hides the
  // panel.
  if (Settings.Current) Settings.Current->Commit(Settings.MoveMode);
  Tools.HidePanel();
}

}  // namespace vorlan
