#pragma once
// Posting from the window: the run-post button writes every operation, "post this operation" one. The
// runner reads the configured post-processor definition afresh (so edits of the file count), asks for
// the program file, writes the program and opens it in the external editor. Everything it has to say
// goes through the user services: an empty manager (String/405), a definition that is missing (the user
// decides whether the defaults may be used) or invalid (String/783), a first operation without toolpath
// (String/468), a program that cannot be built or saved, an editor that does not start.
//
// The editor: the program opens in the built-in G-code editor when the window installed it, unless the
// external editor is switched on (UseExtEditor) and named (ExtEditor; empty, or the Windows default
// "Notepad.exe" of older configurations, names none). Without a built-in editor an unnamed one opens the
// file with the desktop's default application. A named program is started with the file as its one
// argument, never through a shell.

#include <QString>
#include <QStringList>

class QWidget;

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nc/EditorText.h"
#include "nc/ScriveGCode.h"
#include "platform/LanguageKeys.h"

namespace vorlan {

class TAppContext;
class TOpManager;
class TOpManagerField;
class TProgramLines;

class TPostRunner {
 public:
  explicit TPostRunner(TAppContext& context);

  // Posts every operation of operations, or only onlyThis (one of them, not off). Returns whether a
  // program was written. The writer keeps the last file name, which the next save dialog proposes.
  bool Run(TOpManager& operations, TOpManagerField* onlyThis);

  // The program of operation (one of operations, not off) as the configured definition writes it, for
  // the simulator: no file is asked for; it is written on a worker (progress dialog, Cancel) into a
  // temporary file, held in memory when it is at most inMemoryBytes long and otherwise read from that
  // file, which goes with the lines. Null, after telling the user, when there is nothing to write, the
  // definition cannot be read or the posting was cancelled.
  std::unique_ptr<TProgramLines> ProgramOf(TOpManager& operations, const TOpManagerField& operation,
                                           std::uint64_t inMemoryBytes);

  // Opens a written program as the configuration says; false (after telling the user) when that fails.
  // The built-in editor does not open a program longer than EditorMaxBytes; the status says so.
  bool OpenProgram(const std::string& fileName);
  std::uint64_t EditorMaxBytes = vorlan::EditorMaxBytes;

  TScriveGCode& Writer() { return GCode; }

  // How files are opened; the tests put recorders here.
  std::function<bool(const QString& fileName)> OpenWithDesktop;
  std::function<bool(const QString& program, const QStringList& arguments)> StartProgram;
  // The built-in G-code editor; none: the external way is taken whatever the setting.
  std::function<bool(const std::string& fileName)> OpenInEditor;
  // The window the progress dialog of a long posting belongs to (none: a window of its own).
  QWidget* DialogParent = nullptr;
  // The file of the drawing or project being worked on (empty for a new one): the save dialog's
  // program name follows it.
  std::function<std::string()> ProjectFileName;

 private:
  std::string Message(LangKey key) const;
  bool LoadDefinition();
  std::string AskForFile();

  TAppContext& Context;
  TScriveGCode GCode;
  // The project the last program was written for.
  std::string OutputProject;
};

// One posting with a runner of its own (the save dialog then proposes "Untitled" in the last NC folder).
bool RunPost(TAppContext& context, TOpManager& operations, TOpManagerField* onlyThis);

// Whether the configured definition cuts the whole depth in one pass (Omit_Z or LPJ_Post): the
// singlePass argument of the depth-pass calculator. A definition that is missing or cannot be read
// counts as not.
bool ConfiguredPostCutsInOnePass(const TAppContext& context);

}  // namespace vorlan
