// The main window's interaction program, the input of the view, and the status bar.

#include <QAction>
#include <QBitmap>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "editing/CommandTable.h"
#include "editing/InfoEdit.h"
#include "interaction/ViewTasks.h"
#include "platform/UserServices.h"
#include "shell/dialogs/GridDialog.h"
#include "shell/machining/OperationPages.h"
#include "shell/main/AppContext.h"
#include "shell/main/ElidedLabel.h"
#include "shell/main/GraphicView.h"
#include "shell/main/Icons.h"
#include "shell/main/MachiningController.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/ToolWindow.h"

namespace vorlan {

namespace {

// The snap cursors: a cross with a mark for what it snaps to (end point square, mid point triangle,
// centre circle, point diagonal cross).
QCursor SnapCursorShape(int cursor) {
  // Pan gives the open hand. Cross, and any value outside 1–6, gives the system cross.
  if (cursor == SnapCursor::Pan) return QCursor(Qt::OpenHandCursor);
  if (cursor == SnapCursor::Cross || cursor < 1 || cursor > 6) return QCursor(Qt::CrossCursor);
  // A 32×32 transparent image holds a black cross through (16,16) and a red mark. The hotspot
  // (16,16) sits at the crossing.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawLine(16, 2, 16, 30);
  painter.drawLine(2, 16, 30, 16);
  painter.setPen(QPen(QColor(200, 0, 0), 2));
  switch (cursor) {
    case SnapCursor::EndPoint:
      painter.drawRect(11, 11, 10, 10);
      break;
    case SnapCursor::MidPoint:
      painter.drawPolygon(QPolygon({QPoint(16, 9), QPoint(23, 22), QPoint(9, 22)}));
      break;
    case SnapCursor::Centre:
      painter.drawEllipse(QPoint(16, 16), 6, 6);
      break;
    case SnapCursor::Point:
      painter.drawLine(11, 11, 21, 21);
      painter.drawLine(21, 11, 11, 21);
      break;
    // A value in 1–6 with no case here gets only the black cross.
    default:
      break;
  }
  painter.end();
  return QCursor(pixmap, 16, 16);
}

// Indexed by the window's snap mode 0–5 and mapped to the program's object snap mode. SnapTargets
// runs in parallel, with index 0 meaning none.
constexpr int SnapMarkers[6] = {SnapMode::None,   SnapMode::EndPoint, SnapMode::MidPoint,
                                SnapMode::Centre, SnapMode::Point,    SnapMode::Auto};
// The points a click snaps to in each mode, as the snap button says them.
constexpr const char* SnapTargets[6] = {"", "end", "mid", "centre", "point", "end, mid, centre, point"};

// The snap button says what a click snaps to and shows pressed while anything snaps.
void ShowSnapState(QToolButton* button, int mode, bool grid) {
  // The button is null before BuildStatusBar has run.
  if (!button) return;
  QString text = QString::fromLatin1(SnapTargets[mode]);
  // Mode 0 with grid gives "Snap: grid", mode 1 with grid gives "Snap: end, grid", and mode 0
  // without grid gives "Snap: off".
  if (grid) text += text.isEmpty() ? QStringLiteral("grid") : QStringLiteral(", grid");
  button->setText(QStringLiteral("Snap: ") + (text.isEmpty() ? QStringLiteral("off") : text));
  button->setChecked(mode != 0 || grid);
}

}  // namespace

void TMainWindow::BuildInteraction() {
  // The program takes its grid steps and grid snap from the config when it is built.
  LocalPrg = std::make_unique<TQZPrg2D>();
  TQZPrg2D& prg = *LocalPrg;
  prg.XSnap = context.Config().SnapX;
  prg.YSnap = context.Config().SnapY;
  prg.UseSnap = context.Config().SnapToGrid;
  prg.SetLanguage(&context.Language());
  prg.OnDescriptionChanged = [this](const std::string& text) { SetStatus(text); };
  prg.Services = &context.Services();
  // The coordinate button is enabled while a command runs; OnIdle disables it again.
  prg.OnStartOperation = [this](const TCADStateClass* operation, TCADPrgParam*) {
    if (operation == &TCADPrgRealTimePan::StaticClass()) ApplyCursor(SnapCursor::Pan);
    coordButton->setEnabled(true);
    UpdateCommandStates();
  };
  prg.OnEndOperation = [this](const TCADStateClass*, TCADPrgParam*) {
    ApplyCursor(SnapCursor::Cross);
    // After a chain command, the operation pages show the new chains' numbers and the scroll bar.
    TOperationPages* pages = MachiningCtl ? MachiningCtl->OperationPagesIfBuilt() : nullptr;
    // The pages are only refreshed when they have been built and are showing an operation in a
    // visible tool window.
    if (pages && ToolWin && ToolWin->PanelShowing() && pages->Shown()) {
      pages->UpdateChainInfo();
      pages->SyncStartScroll();
    }
  };
  prg.OnStopOperation = [this](const TCADStateClass*, TCADPrgParam*) { ApplyCursor(SnapCursor::Cross); };
  // Whatever way a command ends (finished, cancelled, stopped from outside), the panel leaves its mode
  // once nothing runs any more; a zoom or pan that ends over a command leaves the command's mode alone.
  prg.OnIdle = [this] {
    SetStatus("");
    coordButton->setEnabled(false);
    UpdateCommandStates();
    // Dock is checked because InfoPanel dereferences it.
    if (Dock && InfoPanel().ActiveTab() == TInfoEdit::GeometryTab) InfoPanel().SetMode(PanelMode::None);
  };
  prg.OnError = [this](const std::string& message) {
    context.Services().MessageBox(message, Lang(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
  };
  prg.OnCursorChanged = [this](int cursor) { ApplyCursor(cursor); };
  // Drawing commands snap to ends, middles and centres from the start.
  SetSnapMode(5);
  prg.SetViewport(&Viewport());
  // The view hands its mouse input to this program.
  View->SetProgram(&prg);

  // Each mouse move shows the drawing coordinates, formatted in the configured unit.
  Viewport().OnMouseMove2D = [this](std::uint32_t, double x, double y, int, int) { ShowCoordinates(x, y); };

  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] { CancelInteraction(); });
  auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
  connect(enter, &QShortcut::activated, this, [this] { AcceptInteraction(); });
  // Key_Enter is the keypad key; Return and Enter both accept.
  auto* enterPad = new QShortcut(QKeySequence(Qt::Key_Enter), this);
  connect(enterPad, &QShortcut::activated, this, [this] { AcceptInteraction(); });
}

void TMainWindow::keyPressEvent(QKeyEvent* event) {
  // A plain Escape cancels the running command. Escape with modifiers, and every other key, goes
  // to QMainWindow.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    CancelInteraction();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TMainWindow::ApplyCursor(int cursor) {
  View->setCursor(SnapCursorShape(cursor));
}

void TMainWindow::ShowCoordinates(double x, double y) {
  const TAppConfig& config = context.Config();
  statusCoord->setText(QString::fromStdString("X: " + config.FormatLength(x) + " Y: " + config.FormatLength(y)));
}

void TMainWindow::ZoomWindowCommand() {
  RunCommand(CommandId::ZoomWindow);
}

void TMainWindow::PanCommand() {
  RunCommand(CommandId::Pan);
}

void TMainWindow::CancelInteraction() {
  LocalPrg->CancelOperation();
}

void TMainWindow::StopInteraction() {
  LocalPrg->StopOperation();
}

void TMainWindow::AcceptInteraction() {
  // While a command runs, Return tells it the input is done; when idle, Return repeats the last
  // command.
  if (LocalPrg->IsBusy())
    LocalPrg->SendUserEvent(UserCode::Done);
  else
    RepeatLastCommand();
}

void TMainWindow::SetSnapMode(int mode) {
  // An out-of-range mode becomes 0, which means off. SnapImage adds 6 when grid snap is on, so
  // mode 2 with grid gives 8.
  SnapModeValue = (mode >= 0 && mode <= 5) ? mode : 0;
  SnapImage = SnapModeValue + (context.Config().SnapToGrid ? 6 : 0);
  LocalPrg->ObjectSnapMode = SnapMarkers[SnapModeValue];
  // Action i stands for mode i+1, so mode 0 unchecks every action.
  for (std::size_t i = 0; i < snapActions.size(); ++i) snapActions[i]->setChecked(int(i) + 1 == SnapModeValue);
  ShowSnapState(snapButton, SnapModeValue, context.Config().SnapToGrid);
}

void TMainWindow::SetSnapToGrid(bool on) {
  // An unchanged value returns at once. SetGridReady is false while the widgets are updated, so a
  // widget that reports the change back cannot re-enter.
  if (!SetGridReady || on == context.Config().SnapToGrid) return;
  SetGridReady = false;
  context.Config().SnapToGrid = on;
  if (LocalPrg) LocalPrg->UseSnap = on;
  if (GridDlg) GridDlg->SnapToGridBox()->setChecked(on);
  if (gridSnapAction) gridSnapAction->setChecked(on);
  SnapImage = SnapModeValue + (on ? 6 : 0);
  // The icon shows whether grid snap is on.
  if (snapButton) snapButton->setIcon(CommandIcon(on ? "grid" : "snap"));
  ShowSnapState(snapButton, SnapModeValue, on);
  SetGridReady = true;
}

void TMainWindow::BuildStatusBar() {
  statusBar()->setObjectName("StatusBar");
  statusCoord = new QLabel(this);
  statusCoord->setObjectName("statusBarCoord");
  statusCoord->setMinimumWidth(220);
  statusBar()->addWidget(statusCoord);
  statusText = new TElidedLabel(this);  // a long hint ends in "…" and shows whole on hovering
  statusText->setObjectName("StatusBarMess");
  // However many buttons the status bar carries, a hint keeps room to be read (cut short, whole on hovering).
  statusText->setMinimumWidth(160);
  statusBar()->addWidget(statusText, 1);

  // Snap: one object-snap mode at a time (choosing the checked one again switches snapping off), and
  // the grid snap.
  // The layer indicator: the current layer's name and colour; a click opens the layer dialog.
  layerButton = new QToolButton(this);
  layerButton->setObjectName("sbtLayer");
  layerButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(layerButton, &QToolButton::clicked, this, [this] { OpenLayerDialog(); });
  statusBar()->addPermanentWidget(layerButton);
  snapButton = new QToolButton(this);
  snapButton->setObjectName("sbtSnap");
  snapButton->setText("Snap");
  snapButton->setCheckable(true);
  snapButton->setIcon(CommandIcon("snap"));
  snapButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  snapButton->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(snapButton);
  menu->addSection("Snap to:");
  const char* names[5] = {"EndPoint", "MidPoint", "Center", "Point", "Auto"};
  for (int i = 0; i < 5; ++i) {
    QAction* action = menu->addAction(names[i]);
    action->setObjectName(QString("mnuSnap%1").arg(names[i]));
    action->setCheckable(true);
    // An entry that is checked gives its mode; unchecking the current entry gives 0.
    connect(action, &QAction::triggered, this, [this, i](bool checked) { SetSnapMode(checked ? i + 1 : 0); });
    snapActions.push_back(action);
  }
  menu->addSeparator();
  gridSnapAction = menu->addAction("Grid");
  gridSnapAction->setObjectName("mnuSBSnap2Grid");
  gridSnapAction->setCheckable(true);
  // The grid entry starts from the configured grid snap.
  gridSnapAction->setChecked(context.Config().SnapToGrid);
  connect(gridSnapAction, &QAction::triggered, this, [this](bool checked) { SetSnapToGrid(checked); });
  QAction* gridSettings = menu->addAction("Grid Settings");
  gridSettings->setObjectName("mnuGridSettings");
  connect(gridSettings, &QAction::triggered, this, [this] { OpenGridDialog(); });
  snapButton->setMenu(menu);
  statusBar()->addPermanentWidget(snapButton);

  // Makes a checkable status-bar button that passes each toggle to run. setChecked comes before
  // connect, so building the button runs nothing.
  auto addToggle = [&](const char* name, const char* icon, const char* text, bool checked,
                       std::function<void(bool)> run) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(CommandIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setChecked(checked);
    connect(button, &QToolButton::toggled, this, [run = std::move(run)](bool on) { run(on); });
    statusBar()->addPermanentWidget(button);
    return button;
  };
  // Ortho and window select always start off. The axes and grid toggles start from the config and
  // write back to it.
  addToggle("sbtUseOrtho", "ortho", "Ortho", false, [this](bool on) { LocalPrg->UseOrto = on; });
  addToggle("sbtWinSel", "window-select", "Window select", false,
            [this](bool on) { context.Transforms().WindowSelect = on; });
  addToggle("sbtAxisOnOff", "axes", "Axes", context.Config().ShowAxis, [this](bool on) {
    context.Config().ShowAxis = on;
    Viewport().ShowAssi = on;
    Viewport().Repaint();
  });
  addToggle("sbtGridOnOff", "grid", "Grid", context.Config().ShowGrid, [this](bool on) {
    context.Config().ShowGrid = on;
    Viewport().ShowGrid = on;
    Viewport().Repaint();
  });
  // Makes a plain status-bar button that calls run on each click.
  auto addButton = [&](const char* name, const char* icon, const char* text, std::function<void()> run) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(CommandIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(button, &QToolButton::clicked, this, [run = std::move(run)] { run(); });
    statusBar()->addPermanentWidget(button);
  };
  coordButton = new QToolButton(this);
  coordButton->setObjectName("sbtCoordinate");
  coordButton->setText("Coordinate");
  coordButton->setToolTip("Type the next point of the running command");
  // The button stays disabled until a command starts.
  coordButton->setEnabled(false);
  connect(coordButton, &QToolButton::clicked, this, [this] { OpenCoordDialog(); });
  statusBar()->addPermanentWidget(coordButton);
  addButton("sbtCancel", "cancel", "Cancel", [this] { CancelInteraction(); });
  addButton("sbtDone", "done", "Done", [this] { AcceptInteraction(); });
}

}  // namespace vorlan
