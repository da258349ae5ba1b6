// The main window's files: New, Open with the open panel, Save (as a project, DXF or HPGL file), the
// question about unsaved changes, the Vectorize command with its panel, and the recent files.

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

#include "editing/UndoRedo.h"
#include "files/DxfExport.h"
#include "files/HpglExport.h"
#include "files/OpenFile.h"
#include "interaction/QZViewport2D.h"
#include "model/Frame2D.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/UserServices.h"
#include "shell/main/AppContext.h"
#include "shell/main/GraphicView.h"
#include "shell/main/MainWindow.h"
#include "shell/panels/OpenPanel.h"
#include "shell/panels/ToolWindow.h"
#include "shell/panels/VectorizePanel.h"

namespace vorlan {

namespace {

constexpr const char* RecentSection = "MRURF";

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

TOpenedFile& TMainWindow::OpenedFile() const {
  return OpenCmds->Opened;
}
TOpenPanel& TMainWindow::OpenPanel() const {
  return *OpenCmds->Open;
}
TVectorizePanel& TMainWindow::VectorizePanel() const {
  return *OpenCmds->Vectorize;
}
std::vector<std::string> TMainWindow::RecentFiles() const {
  return context.Config().RecentFiles;
}

void TMainWindow::BuildOpenPanels() {
  OpenCmds = {new TOpenCommands, [](TOpenCommands* c) { delete c; }};
  TOpenCommands& commands = *OpenCmds;

  commands.Open = new TOpenPanel(context, *LocalCad, commands.Opened);
  ToolWin->AddSheet(commands.Open, "Open");
  commands.Open->OnPlaced = [this] { Viewport().ZoomToExtension(); };
  commands.Open->OnClose = [this] {
    ToolWin->HidePanel();
    SetStatus("");
  };
  View->installEventFilter(new TOriginPick(
      this, [this] { return ToolWin->PanelShowing() && OpenCmds->Open->PickArmed() && !LocalPrg->IsBusy(); },
      [this](const QPoint& at) {
        OpenCmds->Open->OriginPicked(Viewport().ScreenToWorld(MakePoint2D(at.x(), at.y())));
      }));

  commands.Vectorize = new TVectorizePanel(context, *LocalCad, Viewport(), commands.Opened, commands.Runner);
  ToolWin->AddSheet(commands.Vectorize, "Vectorize");
  commands.Vectorize->OnClose = [this] { ToolWin->HidePanel(); };
  commands.Vectorize->OnChooseLayer = [this] { OpenLayerDialog(); };
  Viewport().OnEndRedraw = [this] {
    if (OpenCmds) OpenCmds->Vectorize->DrawPreview();
  };
  ToolWin->AddCleanUp([this] {
    OpenCmds->Vectorize->CleanUp();
    OpenCmds->Open->DisarmPick();
  });

  // The recent files hang under the Open button (and in the File menu); the Open action itself stays a
  // plain command, so that the menu bar can show it as an entry.
  commands.Recent = new QMenu("Recent files", this);
  commands.Recent->setObjectName("mruRecentFiles");
  if (auto* open = findChild<QAction*>("sbtOpen"))
    if (auto* file = findChild<QToolBar*>("tbrFile"))
      if (auto* button = qobject_cast<QToolButton*>(file->widgetForAction(open))) {
        button->setMenu(commands.Recent);
        button->setPopupMode(QToolButton::MenuButtonPopup);
      }
  AddRecentFile("");
}

void TMainWindow::AddRecentFile(const std::string& fileName) {
  // The list lives in the configuration (read at start, written at exit with the settings).
  TAppConfig& config = context.Config();
  const std::vector<std::string>& files = config.RecentFiles;
  if (!fileName.empty()) {
    config.AddRecentFile(fileName);
    // Kept in the configuration file at once too, so that a program that ends abruptly keeps it.
    try {
      const std::string ini = ConfigFileName(context.UserFolder());
      TIniFile file = std::filesystem::exists(ini) ? TIniFile::LoadFromFile(ini) : TIniFile();
      file.EraseSection(RecentSection);
      for (std::size_t i = 0; i < files.size(); ++i)
        file.WriteString(RecentSection, "File" + std::to_string(i + 1), files[i]);
      EnsureUserFolder(context.UserFolder());
      file.SaveToFile(ini);
    } catch (const std::exception&) {
      // The list is a convenience: a folder that cannot be written loses it, nothing else.
    }
  }
  if (QMenu* menu = OpenCmds->Recent) {
    menu->clear();
    for (const std::string& name : files)
      menu->addAction(QString::fromStdString(name), this, [this, name] { OpenGeo(name); });
  }
}

void TMainWindow::OpenGeo(const std::string& requested) {
  StopInteraction();
  SetStatus(Lang(LangKey::ChooseFileToOpen));
  std::string fileName = requested;
  if (fileName.empty()) {
    fileName = context.Services().OpenFileDialog(
        Lang(LangKey::ChooseFileToOpen),
        "Bitmap/Vector files (*.fwp,*.bmp,*.jpg,*.dxf,*.svg)|*.FWP;*.BMP;*.JPG;*.JPEG;*.DXF;*.SVG|"
        "Ferrowyn/Vorlan files (*.fwp)|*.FWP|Dxf files (*.dxf)|*.DXF|Svg files (*.svg)|*.SVG|"
        "Image files (*.bmp,*.jpg)|*.BMP;*.JPG;*.JPEG",
        context.Config().FilePathGeo);
    if (fileName.empty()) {
      SetStatus("");
      return;
    }
    context.Config().FilePathGeo = std::filesystem::path(fileName).parent_path().string();
  }
  const auto progress = [this](int percent) { context.Services().SetProgress(percent); };
  // The file is read on the side first: only one that reads completely goes on to replace the drawing,
  // and the question about unsaved changes comes only then, so that a file that cannot be opened costs
  // the user nothing.
  {
    context.Services().SetBusy(true);
    TQZCmp2D trial;
    TGestioneID trialIds;
    TOpManager trialOperations(trialIds);
    trial.SetMachiningHook(&trialOperations);
    TOpenedFile trialState;
    const TOpenOutcome trialOutcome =
        OpenGeoFile(fileName, trial, trialState, context.Config(), context.Language(), progress);
    context.Services().SetProgress(0);
    context.Services().SetBusy(false);
    if (trialOutcome.Kind == TFileKind::Failed) {
      ReportOpenFailure(trialOutcome);
      return;
    }
  }
  if (!AskToSaveChanges()) {
    SetStatus("");
    return;
  }
  ToolWin->HideNow();
  ClearDrawing();
  ForgetDrawingHistory();
  context.Services().SetBusy(true);
  TOpenedFile& opened = OpenCmds->Opened;
  const auto open = [&] {
    return OpenGeoFile(fileName, *LocalCad, opened, context.Config(), context.Language(), progress);
  };
  TOpenOutcome outcome;
  if (FileKindOfName(fileName) == TFileKind::Project) {
    // The project's operations take the place of those present; a project that fails to open leaves them
    // as they were.
    struct TNotOpened {};
    try {
      context.Operations().ReplaceOperations([&] {
        outcome = open();
        if (outcome.Kind == TFileKind::Failed) throw TNotOpened();
      });
    } catch (const TNotOpened&) {
    }
  } else {
    outcome = open();
  }
  context.Services().SetProgress(0);
  context.Services().SetBusy(false);
  RefreshStatistics();
  UpdateLayerIndicator();
  if (outcome.Kind == TFileKind::Failed) {
    // The file changed between the two reads: what was there has been cleared already.
    FileKind = outcome.Kind;
    MarkDrawingSaved();
    ReportOpenFailure(outcome);
    return;
  }
  FileKind = outcome.Kind;
  FileName = fileName;
  MarkDrawingSaved();
  AddRecentFile(fileName);
  if (outcome.Kind == TFileKind::Project) {
    Viewport().ZoomAll();
    SetStatus("");
    if (LocalCad->MachiningUnread())
      context.Services().MessageBox(Lang(LangKey::OperationsNotRead), Lang(LangKey::WarningCaption),
                                    TMessageIcon::Warning, TMessageButtons::Ok);
    return;
  }
  Viewport().ZoomToExtension();
  SetStatus(Lang(LangKey::PlaceDrawingHint));
  if (!outcome.Notice.empty())
    context.Services().MessageBox(outcome.Notice, Lang(LangKey::WarningCaption), TMessageIcon::Information,
                                  TMessageButtons::Ok);
  OpenCmds->Open->Fill(outcome);
  ToolWin->ShowPanel({"tabOpen"}, outcome.PanelKey, 424, 420);
  if (!opened.IsRaster()) {
    // The box of the drawing as read, as a frame until the next redraw.
    TFrame2D frame(-1, opened.Placement.SourceBox.Corner1, opened.Placement.SourceBox.Corner2);
    Viewport().DrawObjectXor(frame, false);
  }
}

void TMainWindow::ReportOpenFailure(const TOpenOutcome& outcome) {
  // The reader's own message first (what went wrong, where), then the general one. A file that did not
  // open does not join the recent files.
  if (!outcome.Error.empty()) {
    context.Services().MessageBox(outcome.Error, Lang(LangKey::WarningCaption), TMessageIcon::Warning,
                                  TMessageButtons::Ok);
    SetStatus(outcome.Error);
  } else {
    SetStatus("");
  }
  context.Services().MessageBox(Lang(LangKey::FileNotOpened), Lang(LangKey::WarningCaption), TMessageIcon::Warning,
                                TMessageButtons::Ok);
}

void TMainWindow::VectorizeCommand() {
  StopInteraction();
  if (FileKind != TFileKind::Bmp && FileKind != TFileKind::Jpeg) {
    context.Services().MessageBox(Lang(LangKey::VectorizeNeedsImage), Lang(LangKey::Vectorize), TMessageIcon::Warning,
                                  TMessageButtons::Ok);
    return;
  }
  if (ToolWin->PanelShowing()) return;
  OpenCmds->Vectorize->Start();
  ToolWin->ShowPanel({"tabVectorize"}, "twVect", 432, 452);
  SetStatus(Lang(LangKey::SetThresholdsHint));
}

bool TMainWindow::DrawingModified() const {
  // Steps of the undo history since the save, or objects that came or went without one (a traced
  // picture, an opened drawing placed).
  return UndoManager().Modified() || LocalCad->SavedObjectsSignature() != SavedSignature;
}

void TMainWindow::MarkDrawingSaved() {
  SavedSignature = LocalCad->SavedObjectsSignature();
  UndoManager().MarkSaved();
  UpdateTitle();
}

bool TMainWindow::AskToSaveChanges() {
  if (!DrawingModified()) return true;
  const std::string name =
      FileName.empty() ? Lang(LangKey::Untitled) : std::filesystem::path(FileName).filename().string();
  std::string question = Lang(LangKey::SaveChangesQuestion);
  if (const std::size_t at = question.find("%s"); at != std::string::npos)
    question.replace(at, 2, name);
  else
    question = "Save the changes to " + name + "?";
  const TMessageResult answer =
      context.Services().MessageBox(question, "Vorlan", TMessageIcon::Question, TMessageButtons::SaveDiscardCancel);
  if (answer == TMessageResult::No) return true;
  if (answer != TMessageResult::Yes) return false;
  return SaveProject() && !DrawingModified();
}

void TMainWindow::ClearDrawing() {
  // The clear confirmation's box "also delete the machining operations" is always ticked. The pages of
  // an operation close as they always do, taking their tab markers with them.
  if (ToolWin && ToolWin->PanelShowing()) ToolWin->HideNow();
  context.Operations().DeleteAllOperations();
  context.Chains().SavedChains.reset();
  context.Chains().WorkingChains.Clear();
  LocalCad->DeleteAllObjects();
  const TColor color = context.Config().DefLayersColor;
  LocalCad->Layers = TLayers();
  LocalCad->SetDefaultLayersColor(color);
  LocalCad->CurrentLayer = 0;
  LocalCad->ForgetUnreadMachining();
  Viewport().Repaint();
  UpdateLayerIndicator();
  FileKind = TFileKind::None;
  FileName.clear();
  UpdateTitle();
}

void TMainWindow::NewDrawing() {
  StopInteraction();
  if (!AskToSaveChanges()) return;
  ClearDrawing();
  ForgetDrawingHistory();
  MarkDrawingSaved();
  RefreshStatistics();
}

bool TMainWindow::SaveProject() {
  if (LocalCad->ObjectsCount() == 0) {
    context.Services().MessageBox(Lang(LangKey::NothingToWriteText), Lang(LangKey::NothingToWrite),
                                  TMessageIcon::Warning, TMessageButtons::Ok);
    return false;
  }
  SetStatus(Lang(LangKey::ChooseProjectToSave));
  std::string proposed = "t";
  if (!FileName.empty() && FileName != "*.*") proposed = std::filesystem::path(FileName).replace_extension().string();
  int filter = 1;
  // Only the types that are written are offered.
  std::string chosen = context.Services().SaveFileDialog(
      Lang(LangKey::ChooseProjectToSave),
      "Ferrowyn/Vorlan files (*.fwp)|*.FWP|Dxf files (*.dxf)|*.DXF|Hpgl files (*.hgl)|*.HGL", proposed, &filter);
  SetStatus("");
  if (chosen.empty()) return false;
  filter = std::clamp(filter, 1, 3);
  // The extension of the chosen file type, when the name has none.
  if (std::filesystem::path(chosen).extension().empty()) {
    static const char* const extensions[] = {".fwp", ".dxf", ".hgl"};
    chosen += extensions[filter - 1];
  }
  if (filter == 1 && LocalCad->MachiningUnread() &&
      context.Services().MessageBox(Lang(LangKey::OperationsNotReadSaveAnyway), Lang(LangKey::WarningCaption),
                                    TMessageIcon::Warning, TMessageButtons::YesNo) != TMessageResult::Yes)
    return false;
  try {
    if (filter == 1) LocalCad->SaveToFile(chosen);
    if (filter == 2) WriteDxfFile(chosen, *LocalCad);
    if (filter == 3) WriteHpglFile(chosen, *LocalCad);
  } catch (const std::exception& e) {
    context.Services().MessageBox(chosen + ": " + e.what(), Lang(LangKey::WarningCaption), TMessageIcon::Error,
                                  TMessageButtons::Ok);
    return false;
  }
  if (filter == 3) {
    // A plot cannot be opened again: it is reported, and the drawing keeps its name.
    SetStatus(Lang(LangKey::PlotWritten) + " " + chosen);
    return false;
  }
  FileName = chosen;
  // The project holds everything; a DXF file holds the drawing, which is what the user chose to keep.
  if (filter == 1) LocalCad->ForgetUnreadMachining();
  MarkDrawingSaved();
  AddRecentFile(chosen);
  UpdateTitle();
  return true;
}

}  // namespace vorlan
