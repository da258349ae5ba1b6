#pragma once
// What the program asks of the person at the screen: message boxes, file dialogs, the status text, the
// busy cursor and the progress bar. Code below the shell talks to this seam only; the shell implements
// it with Qt and the tests with a scripted fake that records each call and answers from a queue.

#include <string>
#include <vector>

namespace vorlan {

enum class TMessageIcon { Information, Warning, Error, Question };
// SaveDiscardCancel answers Save as Yes and Discard as No.
enum class TMessageButtons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel };
enum class TMessageResult { Ok, Cancel, Yes, No };

class TUserServices {
 public:
  virtual ~TUserServices() = default;

  // Shows a modal message box and returns the button pressed. Closing the box without a button counts
  // as Cancel, or as No when the box has no Cancel, or as Ok for a box with only OK.
  virtual TMessageResult MessageBox(const std::string& text, const std::string& caption, TMessageIcon icon,
                                    TMessageButtons buttons) = 0;
  // The next message box shows a check box with this text below its message, checked and enabled as
  // given (a disabled one states what the answer will also do). Only that one box carries it.
  virtual void SetNextMessageCheckBox(const std::string& text, bool checked, bool enabled) {
    (void)text, (void)checked, (void)enabled;
  }
  // File dialogs; filter is "Name (*.ext)|*.ext|Other (*.a;*.b)|*.a;*.b". Each returns the chosen path,
  // or an empty text when the user cancelled.
  virtual std::string OpenFileDialog(const std::string& title, const std::string& filter,
                                     const std::string& initialFolder) = 0;
  // The save dialog starts at initialPath (a folder, or a proposed file name with its folder). With a
  // filter index (1-based), the dialog starts with that filter and the index receives the chosen one.
  virtual std::string SaveFileDialog(const std::string& title, const std::string& filter,
                                     const std::string& initialPath, int* filterIndex = nullptr) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // Busy on and off nest: the cursor returns when every "on" has had its "off".
  virtual void SetBusy(bool busy) = 0;
  // 0 to 100; values outside are clamped.
  virtual void SetProgress(int percent) = 0;
};

// One entry of a file-dialog filter: the text shown and its patterns ("*.dxf", "*.a;*.b").
struct TFileFilter {
  std::string Name;
  std::vector<std::string> Patterns;
};

// Splits "Name|patterns|Name|patterns"; a name without patterns gets "*".
std::vector<TFileFilter> ParseFileFilter(const std::string& filter);

}  // namespace vorlan
