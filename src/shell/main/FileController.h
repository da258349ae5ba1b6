#pragma once
// The main window's files: New, Open (with the open panel that places a drawing and the vectorize
// panel that traces a picture), Save as a project, a DXF or an HPGL file, the question about unsaved
// changes, and the recent files. It holds the name and kind of the opened file and what the drawing was
// when it was last saved. The main window owns it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/DocumentFiles.h"

class QMenu;

namespace vorlan {

class TAppContext;
class TMainWindow;
class TOpenPanel;
class TVectorizePanel;
struct TOpenedFile;
struct TOpenOutcome;
struct TOpenCommands;

class TFileController {
 public:
  TFileController(TMainWindow& window, TAppContext& context);
  ~TFileController();

  TFileController(const TFileController&) = delete;
  TFileController& operator=(const TFileController&) = delete;

  // The open and vectorize panels on the tool window, the recent files under the Open button.
  void Build();

  const std::string& FileName() const { return Name; }
  TFileKind FileKind() const { return Kind; }
  TOpenedFile& OpenedFile() const;
  TOpenPanel& OpenPanel() const;
  TVectorizePanel& VectorizePanel() const;
  std::vector<std::string> RecentFiles() const;

  void OpenGeo(const std::string& fileName);
  void VectorizeCommand();
  bool SaveProject();
  void NewDrawing();
  bool DrawingModified() const;
  // clearsDrawing: the answer clears the drawing (New, Open), and the question says that the machining
  // operations go with it.
  bool AskToSaveChanges(bool clearsDrawing = false);
  // The drawing, its layers and the operations go; the file name with them.
  void ClearDrawing();
  // The present work counts as saved: after a save, an open or New.
  void MarkDrawingSaved();

 private:
  void ReportOpenFailure(const std::string& fileName, const TOpenOutcome& outcome);
  void AddRecentFile(const std::string& fileName);

  TMainWindow& Window;
  TAppContext& Context;
  std::unique_ptr<TOpenCommands> Commands;
  std::string Name;
  TFileKind Kind = TFileKind::None;
  // Which objects the drawing held when it was last saved or opened.
  std::uint64_t SavedSignature = 0;
};

}  // namespace vorlan
