#pragma once
// The main window's G-code editor: one editor window, made when it is first needed, into which the
// "Edit G-code file" command and posted programs open their files, and whose simulation dock plays over
// the window's drawing. The main window owns it.

#include <string>

namespace vorlan {

class TAppContext;
class TLedrapad;
class TMainWindow;

class TEditorController {
 public:
  TEditorController(TMainWindow& window, TAppContext& context);
  ~TEditorController();

  TEditorController(const TEditorController&) = delete;
  TEditorController& operator=(const TEditorController&) = delete;

  // The editor, made when first asked for.
  TLedrapad& Editor();
  bool HasEditor() const { return Ledra != nullptr; }
  bool Open(const std::string& fileName);
  // mnuEditNc: asks for a program and opens it as posted programs are opened.
  void EditNcFile();
  // Closes a shown editor, which asks about its changed texts; false: Cancel there, the program stays.
  bool Close();
  // The editor goes; it lets go of the simulator while that is still there.
  void Release();

 private:
  TMainWindow& Window;
  TAppContext& Context;
  TLedrapad* Ledra = nullptr;
};

}  // namespace vorlan
