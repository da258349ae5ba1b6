// The main window's files: New, Open with the open panel, Save (as a project, DXF or HPGL file), the
// question about unsaved changes, the Vectorize command with its panel, and the recent files.

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

#include "display/ChainDisplay.h"
#include "editing/UndoRedo.h"
#include "files/DxfExport.h"
#include "files/HpglExport.h"
#include "files/OpenFile.h"
#include "interaction/QZViewport2D.h"
#include "model/Frame2D.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/Progress.h"
#include "platform/UserServices.h"
#include "shell/machining/OperationPages.h"
#include "shell/main/AppContext.h"
#include "shell/main/BackgroundWork.h"
#include "shell/main/FileController.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MachiningController.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/OpenPanel.h"
#include "shell/panels/ToolWindow.h"
#include "shell/panels/VectorizePanel.h"

namespace vorlan {

namespace {

constexpr const char* RecentSection = "MRURF";

std::string OpenCancelledText() {
  return "Opening was cancelled; the drawing is as it was.";
}

// A left click in the view while the open panel waits for a reference point picks it, unless a command
// runs there.
class TOriginPick : public QObject {
 public:
  TOriginPick(QObject* parent, std::function<bool()> armed, std::function<void(const QPoint&)> picked)
      : QObject(parent), Armed(std::move(armed)), Picked(std::move(picked)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier && Armed()) {
        Picked(mouse->position().toPoint());
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool()> Armed;
  std::function<void(const QPoint&)> Picked;
};

}  // namespace

struct TOpenCommands {
  TOpenedFile Opened;
  TSystemProcessRunner Runner;
  TOpenPanel* Open = nullptr;
  TVectorizePanel* Vectorize = nullptr;
  QMenu* Recent = nullptr;
};

TFileController::TFileController(TMainWindow& window, TAppContext& context) : Window(window), Context(context) {}

TFileController::~TFileController() = default;

TOpenedFile& TFileController::OpenedFile() const {
  return Commands->Opened;
}
TOpenPanel& TFileController::OpenPanel() const {
  return *Commands->Open;
}
TVectorizePanel& TFileController::VectorizePanel() const {
  return *Commands->Vectorize;
}
std::vector<std::string> TFileController::RecentFiles() const {
  return Context.Config().RecentFiles;
}

void TFileController::Build() {
  Commands = std::make_unique<TOpenCommands>();
  TOpenCommands& commands = *Commands;

  commands.Open = new TOpenPanel(Context, *Window.LocalCad, commands.Opened);
  Window.ToolWin->AddSheet(commands.Open, "Open");
  commands.Open->OnPlaced = [this] { Window.Viewport().ZoomToExtension(); };
  commands.Open->OnClose = [this] {
    Window.ToolWin->HidePanel();
    Window.SetStatus("");
  };
  Window.View->installEventFilter(new TOriginPick(
      &Window,
      [this] { return Window.ToolWin->PanelShowing() && Commands->Open->PickArmed() && !Window.LocalPrg->IsBusy(); },
      [this](const QPoint& at) {
        Commands->Open->OriginPicked(Window.Viewport().ScreenToWorld(MakePoint2D(at.x(), at.y())));
      }));

  commands.Vectorize =
      new TVectorizePanel(Context, *Window.LocalCad, Window.Viewport(), commands.Opened, commands.Runner);
  Window.ToolWin->AddSheet(commands.Vectorize, "Vectorize");
  commands.Vectorize->OnClose = [this] { Window.ToolWin->HidePanel(); };
  commands.Vectorize->OnChooseLayer = [this] { Window.OpenLayerDialog(); };
  Window.Viewport().OnEndRedraw = [&window = Window] {
    if (window.Files) window.Files->VectorizePanel().DrawPreview();
    // The collected chains stay on screen through every redraw (a zoom, a pan), not only while an
    // operation's pages are open.
    const TListaCatene& chains = window.context.Chains().WorkingChains;
    TViewportSurface* surface = window.Viewport().Surface();
    if (chains.Empty() || !surface || !window.LocalCad) return;
    TOperationPages* pages = window.MachiningCtl ? window.MachiningCtl->OperationPagesIfBuilt() : nullptr;
    const TChainDisplayOptions display = pages && pages->Shown() ? pages->Display(false) : TChainDisplayOptions{};
    DrawChainList(surface->OffscreenCanvas(), window.Viewport().ViewMatrix(), window.Viewport().VisualRect(),
                  ScreenToRect2D(window.Viewport().ClientRect()), window.LocalCad->Layers,
                  window.LocalCad->CurrentLayer, chains, display);
    surface->CopyToScreen();
  };
  Window.ToolWin->AddCleanUp([this] {
    Commands->Vectorize->CleanUp();
    Commands->Open->DisarmPick();
  });

  // The recent files hang under the Open button (and in the File menu); the Open action itself stays a
  // plain command, so that the menu bar can show it as an entry.
  commands.Recent = new QMenu("Recent files", &Window);
  commands.Recent->setObjectName("mruRecentFiles");
  if (auto* open = Window.findChild<QAction*>("sbtOpen"))
    if (auto* file = Window.findChild<QToolBar*>("tbrFile"))
      if (auto* button = qobject_cast<QToolButton*>(file->widgetForAction(open))) {
        button->setMenu(commands.Recent);
        button->setPopupMode(QToolButton::MenuButtonPopup);
      }
  AddRecentFile("");
}

void TFileController::AddRecentFile(const std::string& fileName) {
  // The list lives in the configuration (read at start, written at exit with the settings).
  TAppConfig& config = Context.Config();
  const std::vector<std::string>& files = config.RecentFiles;
  if (!fileName.empty()) {
    config.AddRecentFile(fileName);
    // Kept in the configuration file at once too, so that a program that ends abruptly keeps it.
    try {
      const std::string ini = ConfigFileName(Context.UserFolder());
      TIniFile file = std::filesystem::exists(ini) ? TIniFile::LoadFromFile(ini) : TIniFile();
      file.EraseSection(RecentSection);
      for (std::size_t i = 0; i < files.size(); ++i)
        file.WriteString(RecentSection, "File" + std::to_string(i + 1), files[i]);
      EnsureUserFolder(Context.UserFolder());
      file.SaveToFile(ini);
    } catch (const std::exception&) {
      // The list is a convenience: a folder that cannot be written loses it, nothing else.
    }
  }
  if (QMenu* menu = Commands->Recent) {
    menu->clear();
    for (const std::string& name : files)
      menu->addAction(QString::fromStdString(name), &Window, [this, name] { OpenGeo(name); });
  }
}

void TFileController::OpenGeo(const std::string& requested) {
  Window.StopInteraction();
  Window.SetStatus(Window.Lang(LangKey::ChooseFileToOpen));
  std::string fileName = requested;
  if (fileName.empty()) {
    fileName = Context.Services().OpenFileDialog(
        Window.Lang(LangKey::ChooseFileToOpen),
        "Bitmap/Vector files (*.fwp,*.bmp,*.jpg,*.dxf,*.svg)|*.FWP;*.BMP;*.JPG;*.JPEG;*.DXF;*.SVG|"
        "Vorlan projects (*.fwp)|*.FWP|Dxf files (*.dxf)|*.DXF|Svg files (*.svg)|*.SVG|"
        "Image files (*.bmp,*.jpg)|*.BMP;*.JPG;*.JPEG",
        Context.Config().FilePathGeo);
    if (fileName.empty()) {
      Window.SetStatus("");
      return;
    }
    Context.Config().FilePathGeo = std::filesystem::path(fileName).parent_path().string();
  }
  const auto progress = [this](int percent) { Context.Services().SetProgress(percent); };
  // The file is read on the side first, on a worker while the window waits with a progress dialog and
  // Cancel: only one that reads completely goes on to replace the drawing, and the question about
  // unsaved changes comes only then, so that a file that cannot be opened, or whose reading was
  // cancelled, costs the user nothing.
  TQZCmp2D trial;
  TGestioneID trialIds;
  TOpManager trialOperations(trialIds);
  trial.SetMachiningHook(&trialOperations);
  // What the read on the side would have said (an object it skipped, a block of the library it did not
  // have): such a file is read again into the drawing, which says it there.
  bool trialSpoke = false;
  trial.OnMessage = [&trialSpoke](const std::string&) { trialSpoke = true; };
  TOpenedFile trialState;
  TOpenOutcome trialOutcome;
  {
    TProgress reading;
    const bool finished = RunInBackground(
        &Window, QString::fromStdString("Opening " + std::filesystem::path(fileName).filename().string() + "..."),
        reading, [&] {
          trialOutcome = OpenGeoFile(fileName, trial, trialState, Context.Config(), Context.Language(), {}, &reading);
        });
    if (!finished) {
      Window.SetStatus(OpenCancelledText());
      return;
    }
    if (trialOutcome.Kind == TFileKind::Failed) {
      ReportOpenFailure(fileName, trialOutcome);
      return;
    }
  }
  if (!AskToSaveChanges(true)) {
    Window.SetStatus("");
    return;
  }
  Window.ToolWin->HideNow();
  ClearDrawing();
  Window.ForgetDrawingHistory();
  Context.Services().SetBusy(true);
  TOpenedFile& opened = Commands->Opened;
  // A drawing or project read on the side moves over as it is; an image is read again (its pixels are
  // quick to read and the opened state holds them).
  const bool adopt = !trialSpoke && CanAdoptOpenedFile(trial, trialState);
  const auto open = [&] {
    if (!adopt) return OpenGeoFile(fileName, *Window.LocalCad, opened, Context.Config(), Context.Language(), progress);
    AdoptOpenedFile(trial, trialState, *Window.LocalCad, opened);
    return trialOutcome;
  };
  TOpenOutcome outcome;
  if (FileKindOfName(fileName) == TFileKind::Project) {
    // The project's operations take the place of those present; a project that fails to open leaves them
    // as they were.
    struct TNotOpened {};
    try {
      Context.Operations().ReplaceOperations([&] {
        outcome = open();
        if (outcome.Kind == TFileKind::Failed) throw TNotOpened();
      });
    } catch (const TNotOpened&) {
    }
  } else {
    outcome = open();
  }
  Context.Services().SetProgress(0);
  Context.Services().SetBusy(false);
  Window.RefreshStatistics();
  Window.UpdateLayerIndicator();
  if (outcome.Kind == TFileKind::Failed) {
    // The file changed between the two reads: what was there has been cleared already.
    Kind = outcome.Kind;
    MarkDrawingSaved();
    ReportOpenFailure(fileName, outcome);
    return;
  }
  Kind = outcome.Kind;
  Name = fileName;
  MarkDrawingSaved();
  AddRecentFile(fileName);
  if (outcome.Kind == TFileKind::Project) {
    Window.Viewport().ZoomAll();
    Window.SetStatus("");
    if (Window.LocalCad->MachiningUnread())
      Context.Services().MessageBox(Window.Lang(LangKey::OperationsNotRead), Window.Lang(LangKey::WarningCaption),
                                    TMessageIcon::Warning, TMessageButtons::Ok);
    return;
  }
  Window.Viewport().ZoomToExtension();
  Window.SetStatus(Window.Lang(LangKey::PlaceDrawingHint));
  if (!outcome.Notice.empty())
    Context.Services().MessageBox(outcome.Notice, Window.Lang(LangKey::WarningCaption), TMessageIcon::Information,
                                  TMessageButtons::Ok);
  Commands->Open->Fill(outcome);
  Window.ToolWin->ShowPanel({"tabOpen"}, outcome.PanelKey, 424, 420);
  if (!opened.IsRaster()) {
    // The box of the drawing as read, as a frame until the next redraw.
    TFrame2D frame(-1, opened.Placement.SourceBox.Corner1, opened.Placement.SourceBox.Corner2);
    Window.Viewport().DrawObjectXor(frame, false);
  }
}

void TFileController::ReportOpenFailure(const std::string& fileName, const TOpenOutcome& outcome) {
  // One message: the file, then what the reader found wrong and where (its line), or the general text
  // when the reader said nothing. A file that did not open does not join the recent files.
  std::string reason = outcome.Error;
  while (!reason.empty() && reason.front() == ' ') reason.erase(reason.begin());
  if (reason.empty()) reason = Window.Lang(LangKey::FileNotOpened);
  Context.Services().MessageBox(fileName + "\n\n" + reason, Window.Lang(LangKey::WarningCaption), TMessageIcon::Warning,
                                TMessageButtons::Ok);
  Window.SetStatus(outcome.Error.empty() ? std::string() : reason);
}

void TFileController::VectorizeCommand() {
  Window.StopInteraction();
  if (Kind != TFileKind::Bmp && Kind != TFileKind::Jpeg) {
    Context.Services().MessageBox(Window.Lang(LangKey::VectorizeNeedsImage), Window.Lang(LangKey::Vectorize),
                                  TMessageIcon::Warning, TMessageButtons::Ok);
    return;
  }
  if (Window.ToolWin->PanelShowing()) return;
  Commands->Vectorize->Start();
  Window.ToolWin->ShowPanel({"tabVectorize"}, "twVect", 432, 452);
  Window.SetStatus(Window.Lang(LangKey::SetThresholdsHint));
}

bool TFileController::DrawingModified() const {
  // Steps of the undo history since the save, or objects that came or went without one (a traced
  // picture, an opened drawing placed).
  return Window.UndoManager().Modified() || Window.LocalCad->SavedObjectsSignature() != SavedSignature;
}

void TFileController::MarkDrawingSaved() {
  SavedSignature = Window.LocalCad->SavedObjectsSignature();
  Window.UndoManager().MarkSaved();
  Window.UpdateTitle();
}

bool TFileController::AskToSaveChanges(bool clearsDrawing) {
  if (!DrawingModified()) return true;
  const std::string name =
      Name.empty() ? Window.Lang(LangKey::Untitled) : std::filesystem::path(Name).filename().string();
  std::string question = Window.Lang(LangKey::SaveChangesQuestion);
  if (const std::size_t at = question.find("%s"); at != std::string::npos)
    question.replace(at, 2, name);
  else
    question = "Save the changes to " + name + "?";
  // Clearing the drawing always takes the machining operations with it: the box below the question
  // says so and cannot be changed.
  if (clearsDrawing) Context.Services().SetNextMessageCheckBox(Window.Lang(LangKey::AlsoDeleteOperations), true, false);
  const TMessageResult answer =
      Context.Services().MessageBox(question, "Vorlan", TMessageIcon::Question, TMessageButtons::SaveDiscardCancel);
  if (answer == TMessageResult::No) return true;
  if (answer != TMessageResult::Yes) return false;
  return SaveProject() && !DrawingModified();
}

void TFileController::ClearDrawing() {
  // The clear confirmation's box "also delete the machining operations" is always ticked. The pages of
  // an operation close as they always do, taking their tab markers with them.
  if (Window.ToolWin && Window.ToolWin->PanelShowing()) Window.ToolWin->HideNow();
  Context.Operations().DeleteAllOperations();
  Context.Chains().SavedChains.reset();
  Context.Chains().WorkingChains.Clear();
  Window.LocalCad->DeleteAllObjects();
  const TColor color = Context.Config().DefLayersColor;
  Window.LocalCad->Layers = TLayers();
  Window.LocalCad->SetDefaultLayersColor(color);
  Window.LocalCad->CurrentLayer = 0;
  Window.LocalCad->ForgetUnreadMachining();
  Window.Viewport().Repaint();
  Window.UpdateLayerIndicator();
  Kind = TFileKind::None;
  Name.clear();
  Window.UpdateTitle();
}

void TFileController::NewDrawing() {
  Window.StopInteraction();
  if (!AskToSaveChanges(true)) return;
  ClearDrawing();
  Window.ForgetDrawingHistory();
  MarkDrawingSaved();
  Window.RefreshStatistics();
}

bool TFileController::SaveProject() {
  if (Window.LocalCad->ObjectsCount() == 0) {
    Context.Services().MessageBox(Window.Lang(LangKey::NothingToWriteText), Window.Lang(LangKey::NothingToWrite),
                                  TMessageIcon::Warning, TMessageButtons::Ok);
    return false;
  }
  Window.SetStatus(Window.Lang(LangKey::ChooseProjectToSave));
  // A new drawing is proposed under the name its title bar shows.
  std::string proposed = Window.Lang(LangKey::Untitled);
  if (!Name.empty() && Name != "*.*") proposed = std::filesystem::path(Name).replace_extension().string();
  int filter = 1;
  // Only the types that are written are offered.
  std::string chosen = Context.Services().SaveFileDialog(
      Window.Lang(LangKey::ChooseProjectToSave),
      "Vorlan projects (*.fwp)|*.FWP|Dxf files (*.dxf)|*.DXF|Hpgl files (*.hgl)|*.HGL", proposed, &filter);
  Window.SetStatus("");
  if (chosen.empty()) return false;
  filter = std::clamp(filter, 1, 3);
  // The extension of the chosen file type, when the name has none.
  if (std::filesystem::path(chosen).extension().empty()) {
    static const char* const extensions[] = {".fwp", ".dxf", ".hgl"};
    chosen += extensions[filter - 1];
  }
  if (filter == 1 && Window.LocalCad->MachiningUnread() &&
      Context.Services().MessageBox(Window.Lang(LangKey::OperationsNotReadSaveAnyway),
                                    Window.Lang(LangKey::WarningCaption), TMessageIcon::Warning,
                                    TMessageButtons::YesNo) != TMessageResult::Yes)
    return false;
  try {
    if (filter == 1) Window.LocalCad->SaveToFile(chosen);
    if (filter == 2) WriteDxfFile(chosen, *Window.LocalCad);
    if (filter == 3) WriteHpglFile(chosen, *Window.LocalCad);
  } catch (const std::exception& e) {
    Context.Services().MessageBox(chosen + ": " + e.what(), Window.Lang(LangKey::WarningCaption), TMessageIcon::Error,
                                  TMessageButtons::Ok);
    return false;
  }
  if (filter == 3) {
    // A plot cannot be opened again: it is reported, and the drawing keeps its name.
    Window.SetStatus(Window.Lang(LangKey::PlotWritten) + " " + chosen);
    return false;
  }
  Name = chosen;
  // The project holds everything; a DXF file holds the drawing, which is what the user chose to keep.
  if (filter == 1) Window.LocalCad->ForgetUnreadMachining();
  MarkDrawingSaved();
  AddRecentFile(chosen);
  Window.UpdateTitle();
  return true;
}

}  // namespace vorlan
