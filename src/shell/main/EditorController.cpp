/*
 * Builds the G-code editor window on first use, wires its current layer, its dock's 3D box and its
 * extents box to the main window, and opens files into it, either directly or through the post
 * runner when that exists. Close only asks a shown editor to close, while Release and the
 * destructor delete it.
 */
#include "shell/main/EditorController.h"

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
#include "shell/main/MachiningController.h"
#include "shell/main/MainWindow.h"
#include "shell/simulation/SimPlayer.h"
#include "shell/simulation/SimulatePanel.h"

namespace vorlan {

namespace fs = std::filesystem;

TEditorController::TEditorController(TMainWindow& window, TAppContext& context) : Window(window), Context(context) {}

TEditorController::~TEditorController() {
  Release();
}

TLedrapad& TEditorController::Editor() {
  if (!Ledra) {
    Ledra = new TLedrapad(Context, &Window.SimulationPlayer(), &Window);
    // The flag makes the editor a top-level window of its own instead of a child drawn inside its
    // parent.
    Ledra->setWindowFlag(Qt::Window);
    // The layer is read on each call, so the editor follows layer changes made after it was built.
    Ledra->CurrentLayer = [this] { return static_cast<int>(Window.Document().CurrentLayer); };
    // The dock's "3D" box and its limits drive the one 3D view, as the simulation page's do.
    TEditorSimDock& dock = Ledra->SimDock();
    if (auto* box = dock.findChild<QCheckBox*>("chkSim3d"))
      Window.Attach3DBox(*box, Window.SimulationPlayer().Simulator());
    dock.OnExtentsBox = [this](bool shown, const TSimExtents& extents) { Window.ShowExtentsBox(shown, extents); };
  }
  return *Ledra;
}

bool TEditorController::Open(const std::string& fileName) {
  return Editor().OpenFromMain(fileName);
}

void TEditorController::EditNcFile() {
  TAppConfig& config = Context.Config();
  // The definition names the extension; a definition that cannot be read leaves the usual one.
  TPostProcessor definition;
  try {
    definition.LoadPostFile(PostFileName(Context.UserFolder(), config.Pst), config.SystemTol);
  } catch (const EPostProcessorError&) {
  }
  // A definition that failed to load or named no extension gives nc, so the filter becomes "GCode
  // files (*.nc)|*.nc|All files (*.*)|*".
  const std::string extension = definition.FileExtension.empty() ? "nc" : definition.FileExtension;
  const std::string filter = "GCode files (*." + extension + ")|*." + extension + "|All files (*.*)|*";
  // The writer's last program is proposed in the NC folder.
  TPostRunner* postRunner = Window.MachiningCtl->PostRunnerIfBuilt();
  const std::string last = postRunner ? fs::path(postRunner->Writer().OutputFile()).filename().string() : std::string();
  // With folder /w and last program out.nc the dialog starts at /w/out.nc. An empty folder gives
  // only the name, and no last program gives only the folder.
  const std::string initial = last.empty()                 ? config.FilePathCnc
                              : config.FilePathCnc.empty() ? last
                                                           : (fs::path(config.FilePathCnc) / last).string();
  std::string caption = Context.Language().Lookup("String", "mnuEditNc.Caption");
  if (caption.empty()) caption = "Edit G-code file";
  const std::string file = Context.Services().OpenFileDialog(caption, filter, initial);
  if (file.empty()) return;
  // The chosen file's folder is remembered for the next dialog.
  config.FilePathCnc = fs::path(file).parent_path().string();
  if (postRunner)
    postRunner->OpenProgram(file);
  else
    Open(file);
}

bool TEditorController::Close() {
  // True also when there is nothing to close: no editor yet, or a hidden one.
  return !Ledra || !Ledra->isVisible() || Ledra->close();
}

void TEditorController::Release() {
  delete Ledra;
  Ledra = nullptr;
}

}  // namespace vorlan
