/*
 * Turns the program's arguments into absolute file paths with QCommandLineParser, then opens the
 * first file through the main window and names any others in one information message.
 * ParseCommandLine runs first, and its paths feed OpenCommandLineFiles.
 */
#include "shell/main/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include "platform/Language.h"
#include "platform/UserServices.h"
#include "shell/main/MainWindow.h"

namespace vorlan {

std::vector<std::string> ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QCoreApplication::translate("vorlan", "Vorlan prepares work for small CNC machines from pictures and drawings."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(
      "file",
      QCoreApplication::translate("vorlan", "A project (.fwp), a DXF or SVG drawing or a BMP or JPEG image to open."),
      "[file...]");
  parser.process(arguments);
  std::vector<std::string> files;
  for (const QString& name : parser.positionalArguments())
    files.push_back(QFileInfo(name).absoluteFilePath().toStdString());
  return files;
}

void OpenCommandLineFiles(TMainWindow& window, TUserServices& services, const TLanguage& language,
                          const std::vector<std::string>& files) {
  if (files.empty()) return;
  window.OpenGeo(files.front());
  if (files.size() == 1) return;
  // The language file's text is used when it is not empty, else the built-in sentence; each
  // skipped path follows on its own line, so three files give the text and two lines.
  std::string text = language.Lookup("CommandLine", "msgIgnored");
  if (text.empty()) text = "Vorlan opens one file at a time. These files were not opened:";
  for (std::size_t i = 1; i < files.size(); ++i) text += "\n" + files[i];
  std::string caption = language.LangString(LangKey::WarningCaption);
  services.MessageBox(text, caption.empty() ? "Vorlan" : caption, TMessageIcon::Information, TMessageButtons::Ok);
}

}  // namespace vorlan
