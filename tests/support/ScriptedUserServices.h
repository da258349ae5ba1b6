#pragma once
// User services for tests: every call is recorded, and questions and file dialogs are answered from
// queues the test fills beforehand ("answer Yes", "return this path"). A question with more than an OK
// button that finds no scripted answer fails the test, so a box nobody expected cannot pass unnoticed.

#include <deque>
#include <string>
#include <vector>

#include "platform/UserServices.h"

namespace vorlan::test {

struct TMessageCall {
  std::string Text;
  std::string Caption;
  TMessageIcon Icon;
  TMessageButtons Buttons;
  TMessageResult Answer;
  // The check box below the message ("" for none), as it was shown.
  std::string CheckText;
  bool CheckChecked = false;
  bool CheckEnabled = true;
};

struct TFileDialogCall {
  bool Save;
  std::string Title;
  std::string Filter;
  std::string InitialFolder;
  std::string Answer;
  int FilterIndex = 0;
};

class TScriptedUserServices : public TUserServices {
 public:
  ~TScriptedUserServices() override;

  void Answer(TMessageResult result) { MessageAnswers.push_back(result); }
  void ReturnPath(std::string path) { PathAnswers.push_back(std::move(path)); }

  TMessageResult MessageBox(const std::string& text, const std::string& caption, TMessageIcon icon,
                            TMessageButtons buttons) override;
  void SetNextMessageCheckBox(const std::string& text, bool checked, bool enabled) override {
    NextCheck = {text, checked, enabled};
  }
  std::string OpenFileDialog(const std::string& title, const std::string& filter,
                             const std::string& initialFolder) override;
  std::string SaveFileDialog(const std::string& title, const std::string& filter, const std::string& initialPath,
                             int* filterIndex = nullptr) override;
  // The filter index the next save dialog reports as chosen (1-based); 0 leaves the caller's.
  void ChooseFilter(int index) { FilterAnswers.push_back(index); }
  void SetStatusText(const std::string& text) override { StatusTexts.push_back(text); }
  void SetBusy(bool busy) override { BusyCalls.push_back(busy); }
  void SetProgress(int percent) override { Progress.push_back(percent); }

  std::vector<TMessageCall> Messages;
  struct {
    std::string Text;
    bool Checked = false;
    bool Enabled = true;
  } NextCheck;
  std::vector<TFileDialogCall> FileDialogs;
  std::vector<std::string> StatusTexts;
  std::vector<bool> BusyCalls;
  std::vector<int> Progress;

 private:
  std::string NextPath(bool save, const std::string& title, const std::string& filter, const std::string& folder);

  std::deque<TMessageResult> MessageAnswers;
  std::deque<std::string> PathAnswers;
  std::deque<int> FilterAnswers;
};

}  // namespace vorlan::test
