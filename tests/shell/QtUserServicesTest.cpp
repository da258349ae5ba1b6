/*
 * Checks the Qt side of the user services. File filters written as label|patterns pairs become Qt
 * name filters, message boxes report the button pressed, and status text, progress and the busy
 * cursor reach the widgets handed over. Each box is answered by a zero-delay timer queued before
 * the modal box opens, so the timer fires inside the box's own event loop.
 */
#include "shell/main/QtUserServices.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace vorlan {
namespace {

TEST(QtUserServices, TurnsOurFiltersIntoQtFilters) {
  // Linux matches patterns case-sensitively: each pattern comes in its written, lower and upper case.
  EXPECT_EQ(QtFileFilter("Drawings (*.dxf;*.svg)|*.dxf;*.svg|All files (*.*)|*.*").toStdString(),
            "Drawings (*.dxf *.DXF *.svg *.SVG);;All files (*.*)");
  EXPECT_EQ(QtFileFilter("Executable files|*.exe").toStdString(), "Executable files (*.exe *.EXE)");
  // A label's own parenthesised list is replaced by the one built from the patterns, written case
  // first, so *.FWP comes before *.fwp.
  EXPECT_EQ(QtFileFilter("Projects (*.fwp)|*.FWP").toStdString(), "Projects (*.FWP *.fwp)");
}

// Presses a button of the message box that is about to open.
void PressWhenShown(QMessageBox::StandardButton which) {
  QTimer::singleShot(0, [which] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // Only a visible message box is pressed.
      if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
        box->button(which)->click();
        return;
      }
    }
  });
}

TEST(QtUserServices, ShowsMessageBoxesAndReportsTheButtonPressed) {
  TQtUserServices services;
  PressWhenShown(QMessageBox::No);
  EXPECT_EQ(services.MessageBox("Quit?", "Vorlan", TMessageIcon::Question, TMessageButtons::YesNo), TMessageResult::No);
  PressWhenShown(QMessageBox::Cancel);
  EXPECT_EQ(services.MessageBox("Save?", "Vorlan", TMessageIcon::Warning, TMessageButtons::YesNoCancel),
            TMessageResult::Cancel);
  PressWhenShown(QMessageBox::Ok);
  EXPECT_EQ(services.MessageBox("Done", "Vorlan", TMessageIcon::Information, TMessageButtons::Ok), TMessageResult::Ok);
}

TEST(QtUserServices, StatusProgressAndBusyCursorReachTheirWidgets) {
  TQtUserServices services;
  QLabel status;
  QProgressBar progress;
  // Before a label is set, status text is dropped without failing.
  services.SetStatusText("ignored without a label");
  services.SetStatusLabel(&status);
  services.SetProgressBar(&progress);
  services.SetStatusText("Ready");
  EXPECT_EQ(status.text(), "Ready");
  // Progress past the end reaches the bar as 100.
  services.SetProgress(150);
  EXPECT_EQ(progress.value(), 100);
  services.SetBusy(true);
  services.SetBusy(true);
  services.SetBusy(false);
  // Busy calls nest: two on and one off still leave the wait cursor.
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  services.SetBusy(false);
  services.SetBusy(false);  // one "off" too many does not pop someone else's cursor
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace vorlan
