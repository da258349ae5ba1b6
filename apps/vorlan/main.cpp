// The Vorlan desktop program.

#include <QApplication>
#include <QTimer>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "platform/VectorState.h"
#include "shell/main/AppContext.h"
#include "shell/main/CommandLine.h"
#include "shell/main/MainWindow.h"
#include "shell/main/QtUserServices.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Creating the application hashes long keys with Qt's 256-bit AES code (on processors that have it),
  // which leaves the upper halves of the vector registers dirty: our SSE code would run several times
  // slower in that state. Later returns from Qt are cleared where they reach our loops.
  vorlan::ClearUpperVectorState();
  // Qt takes the user's locale for the C library too; numbers of ours never go through it, but
  // libraries below us may, and a comma there would corrupt the files they write.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Vorlan");
  QApplication::setApplicationVersion(VORLAN_VERSION);
  // --help and --version end here, before anything is read or created in the user's folder.
  const std::vector<std::string> files = vorlan::ParseCommandLine(QApplication::arguments());

  vorlan::TQtUserServices services;
  std::unique_ptr<vorlan::TAppContext> context;
  try {
    context = std::make_unique<vorlan::TAppContext>(services, vorlan::UserFolder(), vorlan::ProgramFolder());
  } catch (const vorlan::EFolderError& e) {
    services.MessageBox(e.what(), "Vorlan", vorlan::TMessageIcon::Error, vorlan::TMessageButtons::Ok);
    return 1;
  }

  vorlan::TMainWindow window(*context);
  services.SetParentWindow(&window);
  services.SetStatusLabel(window.StatusLabel());
  window.show();
  // The files of the command line open once the window has its size, so that the drawing fits the view.
  QTimer::singleShot(0, &window, [&] { vorlan::OpenCommandLineFiles(window, services, context->Language(), files); });
  return QApplication::exec();
}
