// The main window's 3D view of the simulation: the one window, the "3D" check boxes that show and hide
// it, and the simulators that feed its path while it is shown.

#include <QCheckBox>
#include <QSignalBlocker>

#include "nc/SimPath3D.h"
#include "nc/Simulatore2D.h"
#include "shell/main/AppContext.h"
#include "shell/main/MainWindow.h"
#include "shell/simulation/GlViewWindow.h"

namespace vorlan {

void TMainWindow::BuildView3D() {
  View3DWin = new TGlViewWindow(context, this);
  View3DWin->hide();
  // Closed by its own button or from here: every box follows.
  connect(View3DWin, &TGlViewWindow::Closed, this, [this] { emit View3DShownChanged(false); });
}

bool TMainWindow::View3DShown() const {
  return View3DWin->isVisible();
}

void TMainWindow::SetView3DShown(bool shown) {
  if (shown) {
    View3DWin->show();
    View3DWin->raise();
    emit View3DShownChanged(true);
  } else if (View3DWin->isVisible()) {
    View3DWin->close();  // its Closed signal tells the boxes
  } else {
    emit View3DShownChanged(false);
  }
}

void TMainWindow::ShowExtentsBox(bool on, const TSimExtents& extents) {
  if (on)
    View3DWin->Path().ShowBox(extents);
  else
    View3DWin->Path().HideBox();
}

void TMainWindow::Attach3DBox(QCheckBox& box, TSimulatore2D& simulator) {
  TSimPath3D& path = View3DWin->Path();
  if (View3DShown()) simulator.AddSink(path);
  {
    const QSignalBlocker quiet(&box);
    box.setChecked(simulator.Feeds(path));
  }
  connect(&box, &QCheckBox::toggled, this, [this](bool on) { SetView3DShown(on); });
  // The box is the context: when it goes, so does the connection, and the simulator with it.
  connect(this, &TMainWindow::View3DShownChanged, &box, [&box, &simulator, &path](bool shown) {
    const QSignalBlocker quiet(&box);
    box.setChecked(shown);
    if (shown)
      simulator.AddSink(path);
    else
      simulator.RemoveSink(path);
    // A play already summed up sizes the marker now; later plays do it as they finish.
    if (shown && simulator.ExtentsDone) path.ScaleMarker(simulator.Extents());
  });
}

}  // namespace vorlan
