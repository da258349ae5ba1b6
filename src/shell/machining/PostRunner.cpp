/*
 * Posts machining operations to an NC program file and opens it, or posts one operation to a
 * temporary file that the simulation reads. TPostRunner loads the configured post-processor
 * definition first, then asks for a file name, then has its writer GCode build the program on a
 * background worker while a progress dialog waits. TProgressOn ties the writer to that dialog's
 * progress token for one scope. The opener callbacks show the written program in the built-in
 * editor, the desktop's default program or a configured external editor. RunPost and
 * ConfiguredPostCutsInOnePass work on a fresh runner or a fresh definition.
 */
#include "shell/machining/PostRunner.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QTemporaryFile>
#include <QUrl>

#include <filesystem>

#include "machining/OpManager.h"
#include "nc/EditorText.h"
#include "nc/ProgramLines.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"
#include "platform/Language.h"
#include "platform/Progress.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"
#include "shell/main/AppContext.h"
#include "shell/main/BackgroundWork.h"

namespace vorlan {

namespace fs = std::filesystem;

namespace {

// The writer looks at the progress token from construction to the end of the scope.
class TProgressOn {
 public:
  TProgressOn(TScriveGCode& writer, TProgress& progress) : Writer(writer) { Writer.SetProgress(&progress); }
  // Clearing on destruction, also when an exception leaves the scope, keeps the writer from
  // holding a pointer to a token that dies with the scope; copying is deleted so only one object
  // clears it.
  ~TProgressOn() { Writer.SetProgress(nullptr); }
  TProgressOn(const TProgressOn&) = delete;
  TProgressOn& operator=(const TProgressOn&) = delete;

 private:
  TScriveGCode& Writer;
};

}  // namespace

TPostRunner::TPostRunner(TAppContext& context) : Context(context) {
  // The default openers are member functions objects, so another way of opening can be put in
  // their place.
  OpenWithDesktop = [](const QString& fileName) { return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); };
  StartProgram = [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
}

std::string TPostRunner::Message(LangKey key) const {
  return Context.Language().LangString(key);
}

// True when the definition loads; false after a warning when it is malformed; when the file is not
// found, the user's yes or no to posting with defaults decides.
bool TPostRunner::LoadDefinition() {
  // A first run gives the user the shipped definitions; without a writable folder the defaults apply.
  try {
    // Folder errors are swallowed: posting goes on with whatever definition file exists.
    InstallShippedFiles(Context.ProgramFolder(), Context.UserFolder(), "pst");
  } catch (const EFolderError&) {
  }
  TUserServices& services = Context.Services();
  const std::string fileName = PostFileName(Context.UserFolder(), Context.Config().Pst);
  try {
    if (GCode.LoadPostFile(fileName, Context.Config().SystemTol)) return true;
  } catch (const EPostProcessorError& e) {
    services.MessageBox(Message(LangKey::PostNotReadNothingWritten) + std::string(LanguageLineBreak) + e.what(),
                        Message(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
    return false;
  }
  // A misspelt name must not quietly post plain ISO to a machine that speaks something else.
  const std::string text = Message(LangKey::PostNotFound) + std::string(LanguageLineBreak) + fileName +
                           std::string(LanguageLineBreak) + Message(LangKey::PostWithDefaultsQuestion);
  return services.MessageBox(text, Message(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::YesNo) ==
         TMessageResult::Yes;
}

std::string TPostRunner::AskForFile() {
  const std::string extension = GCode.Definition().FileExtension;
  // The name follows the project: the program last written for this same project, else the project's
  // own name, else the name a new drawing has in the title bar.
  const std::string project = ProjectFileName ? ProjectFileName() : std::string();
  std::string proposed;
  // A stored output name is proposed only when the project is the one it was written for: after
  // posting project "frame" to "frame-rough", the next proposal for "frame" is "frame-rough", and
  // for any other project it is that project's stem.
  if (!GCode.OutputFile().empty() && project == OutputProject) proposed = fs::path(GCode.OutputFile()).stem().string();
  if (proposed.empty()) proposed = fs::path(project).stem().string();
  if (proposed.empty()) proposed = Message(LangKey::Untitled);
  // Fallback for an empty language string, so the dialog never starts with no name.
  if (proposed.empty()) proposed = "Untitled";
  const std::string folder = Context.Config().FilePathCnc;
  const std::string initial = folder.empty() ? proposed : (fs::path(folder) / proposed).string();
  std::string chosen = Context.Services().SaveFileDialog(Message(LangKey::SaveProgram),
                                                         "GCode files (*." + extension + ")|*." + extension, initial);
  if (chosen.empty()) return chosen;
  // Only a name with no extension at all gets the definition's one; a name with another extension
  // keeps it.
  if (!fs::path(chosen).has_extension()) chosen += "." + extension;
  return chosen;
}

bool TPostRunner::Run(TOpManager& operations, TOpManagerField* onlyThis) {
  TUserServices& services = Context.Services();
  if (operations.Empty()) {
    services.MessageBox(Message(LangKey::NothingToWriteText), Message(LangKey::NothingToWrite), TMessageIcon::Warning,
                        TMessageButtons::Ok);
    return false;
  }
  // IndexOf is zero-based; the writer is given index + 1 as the operation's number.
  const int index = onlyThis ? operations.IndexOf(onlyThis) : -1;
  // An operation not in the list, or switched off, fails without a message.
  if (onlyThis && (index < 0 || onlyThis->Off)) return false;
  if (!LoadDefinition()) return false;

  const std::string fileName = AskForFile();
  if (fileName.empty()) return false;
  GCode.SetOutputFile(fileName);
  // Stored before posting, so the next AskForFile proposes this name for the same project even if
  // this posting then fails.
  OutputProject = ProjectFileName ? ProjectFileName() : std::string();
  // The folder is remembered as soon as the name is chosen, before the program is written.
  Context.Config().FilePathCnc = fs::path(fileName).parent_path().string();

  {
    GCode.UseSettings(Context.Config());
    try {
      // The program is built and written on a worker while the window waits with a progress dialog: the
      // operations are only read. A cancelled posting leaves no file, or the previous one whole.
      TProgress progress;
      TPostResult result = TPostResult::Written;
      TProgressOn progressOn(GCode, progress);
      // RunInBackground returns false when the user cancels; the lambda captures result by
      // reference, so it is read only after the worker is done.
      const bool finished = RunInBackground(DialogParent, "Posting...", progress, [&] {
        // Straight into the file as it is made: a picture engraving is millions of lines.
        result =
            onlyThis ? GCode.PostOneToFile(*onlyThis, fileName, index + 1) : GCode.PostListToFile(operations, fileName);
      });
      if (!finished) {
        // The writer's lines are cleared before returning, so nothing of the cancelled run stays
        // in GCode.
        GCode.ClearLines();
        services.SetStatusText("The posting was cancelled; no program was written.");
        return false;
      }
      // A program with no toolpath is not opened and Run reports false.
      if (result == TPostResult::NoToolpath) {
        services.MessageBox(Message(LangKey::FirstOperationNoToolpath), Message(LangKey::WarningCaption),
                            TMessageIcon::Information, TMessageButtons::Ok);
        return false;
      }
    } catch (const std::exception& e) {
      services.MessageBox(Message(LangKey::ProgramNotWritten) + std::string(LanguageLineBreak) + e.what(),
                          Message(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
      return false;
    }
  }
  // Whether the program opens does not change Run's true: the file is already written.
  OpenProgram(fileName);
  return true;
}

std::unique_ptr<TProgramLines> TPostRunner::ProgramOf(TOpManager& operations, const TOpManagerField& operation,
                                                      std::uint64_t inMemoryBytes) {
  TUserServices& services = Context.Services();
  const int index = operations.IndexOf(&operation);
  // LoadDefinition shows its own warnings; an unknown or switched-off operation gets none.
  if (index < 0 || operation.Off || !LoadDefinition()) return {};
  GCode.UseSettings(Context.Config());
  // The program goes into a temporary file as it is made (a picture engraving is millions of lines),
  // which the simulation reads from, and deletes once it lets go of it.
  QTemporaryFile reserved(QDir(QDir::tempPath()).filePath(QStringLiteral("vorlan-simulated-XXXXXX.nc")));
  // Without this, QTemporaryFile would delete the file when reserved goes out of scope; here it
  // only reserves a unique name, and the writer writes that path after close.
  reserved.setAutoRemove(false);
  if (!reserved.open()) {
    services.MessageBox(
        Message(LangKey::ProgramNotWritten) + std::string(LanguageLineBreak) + reserved.errorString().toStdString(),
        Message(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
    return {};
  }
  const std::string fileName = reserved.fileName().toStdString();
  reserved.close();
  // Set inside the worker just before the lines take the file, so removeFile deletes it only while
  // nobody else owns it.
  bool handedOver = false;  // from then on the lines delete the file
  const auto removeFile = [&] {
    std::error_code ec;
    if (!handedOver) fs::remove(fileName, ec);
  };
  std::unique_ptr<TProgramLines> lines;
  TPostResult result = TPostResult::Written;
  try {
    TProgress progress;
    TProgressOn progressOn(GCode, progress);
    const bool finished = RunInBackground(DialogParent, "Posting...", progress, [&] {
      result = GCode.PostOneToFile(operation, fileName, index + 1);
      if (result != TPostResult::Written) return;
      handedOver = true;
      // The same progress token carries on into reading the file, so one dialog covers writing and
      // loading.
      lines = OpenProgramLines(fileName, inMemoryBytes, &progress, true);
    });
    // Cleared on the finished and the cancelled path alike; the exception path clears it itself.
    GCode.ClearLines();
    if (!finished) {
      removeFile();
      services.SetStatusText("The posting was cancelled; nothing is simulated.");
      return {};
    }
  } catch (const std::exception& e) {
    removeFile();
    GCode.ClearLines();
    services.MessageBox(Message(LangKey::ProgramNotWritten) + std::string(LanguageLineBreak) + e.what(),
                        Message(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
    return {};
  }
  if (result == TPostResult::NoToolpath) {
    // The lines never took the file here, so it is deleted.
    removeFile();
    services.MessageBox(Message(LangKey::FirstOperationNoToolpath), Message(LangKey::WarningCaption),
                        TMessageIcon::Information, TMessageButtons::Ok);
    return {};
  }
  return lines;
}

bool TPostRunner::OpenProgram(const std::string& fileName) {
  const std::string editor = Context.Config().ExtEditor;
  // The built-in editor is used when the external one is off or the setting names the built-in
  // one, and only if OpenInEditor is set; otherwise the desktop or external opener is tried.
  if ((!Context.Config().UseExtEditor || IsBuiltInEditorSetting(editor)) && OpenInEditor) {
    // A picture engraving's program of millions of lines is written, not opened: the status says so.
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(fileName, ec);
    // If the size cannot be read, ec is set and the editor is tried anyway; a file above
    // EditorMaxBytes only gets a status line and still counts as opened.
    if (!ec && size > EditorMaxBytes) {
      Context.Services().SetStatusText(fs::path(fileName).filename().string() + ": " +
                                       EditorTooLargeText(size, EditorMaxBytes));
      return true;
    }
    return OpenInEditor(fileName);
  }
  const QString file = QString::fromStdString(fileName);
  // With the built-in setting but no OpenInEditor, the desktop's default program for the file
  // opens it.
  const bool opened = IsBuiltInEditorSetting(editor) ? OpenWithDesktop(file)
                                                     : StartProgram(QString::fromStdString(editor), QStringList{file});
  if (!opened) {
    // The message names the file, or the editor command followed by the file, so the user can run
    // it by hand.
    Context.Services().MessageBox(Message(LangKey::ProgramWrittenNotOpened) + std::string(LanguageLineBreak) +
                                      (IsBuiltInEditorSetting(editor) ? fileName : editor + " " + fileName),
                                  Message(LangKey::WarningCaption), TMessageIcon::Warning, TMessageButtons::Ok);
  }
  return opened;
}

bool RunPost(TAppContext& context, TOpManager& operations, TOpManagerField* onlyThis) {
  // A fresh runner has no previous output, so its proposed name is always the project's stem or
  // the untitled name.
  TPostRunner runner(context);
  return runner.Run(operations, onlyThis);
}

bool ConfiguredPostCutsInOnePass(const TAppContext& context) {
  // A separate definition from any runner's; a missing or unreadable file counts as not cutting in
  // one pass.
  TPostProcessor definition;
  try {
    return definition.LoadPostFile(PostFileName(context.UserFolder(), context.Config().Pst),
                                   context.Config().SystemTol) &&
           definition.SinglePass();
  } catch (const EPostProcessorError&) {
    return false;
  }
}

}  // namespace vorlan
