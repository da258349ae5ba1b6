// The main window's G-code editor: one editor window, made when it is first needed, into which the
// "Edit G-code file" command and posted programs open their files, and whose simulation dock plays over
// this window's drawing.

#include <QCheckBox>

#include <filesystem>

#include "model/QZCmp2D.h"
#include "nc/PostProcessor.h"
#include "nc/Simulatore2D.h"
#include "platform/AppConfig.h"
#include "platform/Language.h"
#include "platform/UserServices.h"
#include "shell/editor/EditorSimDock.h"
#include "shell/editor/Ledrapad.h"
#include "shell/machining/PostRunner.h"
#include "shell/main/AppContext.h"
#include "shell/main/MainWindow.h"
#include "shell/simulation/SimPlayer.h"
#include "shell/simulation/SimulatePanel.h"

namespace vorlan {

namespace fs = std::filesystem;

TLedrapad& TMainWindow::GCodeEditor() {
  if (!Ledra) {
    Ledra = new TLedrapad(context, &SimulationPlayer(), this);
    Ledra->setWindowFlag(Qt::Window);
    Ledra->CurrentLayer = [this] { return static_cast<int>(LocalCad->CurrentLayer); };
    // The dock's "3D" box and its limits drive the one 3D view, as the simulation page's do.
    TEditorSimDock& dock = Ledra->SimDock();
    if (auto* box = dock.findChild<QCheckBox*>("chkSim3d")) Attach3DBox(*box, SimulationPlayer().Simulator());
    dock.OnExtentsBox = [this](bool shown, const TSimExtents& extents) { ShowExtentsBox(shown, extents); };
  }
  return *Ledra;
}

bool TMainWindow::OpenInGCodeEditor(const std::string& fileName) {
  return GCodeEditor().OpenFromMain(fileName);
}

void TMainWindow::EditNcFile() {
  TAppConfig& config = context.Config();
  // The definition names the extension; a definition that cannot be read leaves the usual one.
  TPostProcessor definition;
  try {
    definition.LoadPostFile(PostFileName(context.UserFolder(), config.Pst), config.SystemTol);
  } catch (const EPostProcessorError&) {
  }
  const std::string extension = definition.FileExtension.empty() ? "nc" : definition.FileExtension;
  const std::string filter = "GCode files (*." + extension + ")|*." + extension + "|All files (*.*)|*";
  // The writer's last program is proposed in the NC folder.
  const std::string last = PostRun ? fs::path(PostRun->Writer().OutputFile()).filename().string() : std::string();
  const std::string initial = last.empty()                 ? config.FilePathCnc
                              : config.FilePathCnc.empty() ? last
                                                           : (fs::path(config.FilePathCnc) / last).string();
  std::string caption = context.Language().Lookup("String", "mnuEditNc.Caption");
  if (caption.empty()) caption = "Edit G-code file";
  const std::string file = context.Services().OpenFileDialog(caption, filter, initial);
  if (file.empty()) return;
  config.FilePathCnc = fs::path(file).parent_path().string();
  if (PostRun)
    PostRun->OpenProgram(file);
  else
    OpenInGCodeEditor(file);
}

void TMainWindow::EndSimulations() {
  // The editor and the simulation page let go of the simulator while it is still there.
  delete Ledra;
  Ledra = nullptr;
  if (SimCmds) SimulatePanel().Close();
}

}  // namespace vorlan
