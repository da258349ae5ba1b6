// The Vorlan desktop program.

#include <QApplication>

#include "shell/MainWindow.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Vorlan");
  QApplication::setApplicationVersion(VORLAN_VERSION);
  vorlan::TMainWindow window;
  window.show();
  return QApplication::exec();
}
