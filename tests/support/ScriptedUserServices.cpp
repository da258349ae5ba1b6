/*
 * Answers user-service calls from queues that a test fills beforehand and records each call
 * together with its answer. MessageBox and the file dialogs take the front of their queue. A
 * dialog, or a question that has more than an OK button, fails the test when its queue is empty
 * but still returns, so the code under test carries on. The destructor checks the other side and
 * fails the test for any answers left unused.
 */
#include "support/ScriptedUserServices.h"

#include <gtest/gtest.h>

namespace vorlan::test {

TScriptedUserServices::~TScriptedUserServices() {
  // Answers scripted for questions that never came are a test that did not go where it meant to.
  EXPECT_TRUE(MessageAnswers.empty()) << MessageAnswers.size() << " scripted answer(s) left unused";
  EXPECT_TRUE(PathAnswers.empty()) << PathAnswers.size() << " scripted path(s) left unused";
}

TMessageResult TScriptedUserServices::MessageBox(const std::string& text, const std::string& caption, TMessageIcon icon,
                                                 TMessageButtons buttons) {
  TMessageResult answer = TMessageResult::Ok;
  // A scripted answer is taken even for an OK-only box. With none left, an OK box returns Ok,
  // while other boxes fail and get No for Yes/No or Cancel otherwise.
  if (!MessageAnswers.empty()) {
    answer = MessageAnswers.front();
    MessageAnswers.pop_front();
  } else if (buttons != TMessageButtons::Ok) {
    ADD_FAILURE() << "unscripted question: \"" << text << "\"";
    answer = buttons == TMessageButtons::YesNo ? TMessageResult::No : TMessageResult::Cancel;
  }
  // The check box set by SetNextMessageCheckBox is stored with this message and then reset, so it
  // applies to one message only.
  Messages.push_back({text, caption, icon, buttons, answer, NextCheck.Text, NextCheck.Checked, NextCheck.Enabled});
  NextCheck = {};
  return answer;
}

std::string TScriptedUserServices::NextPath(bool save, const std::string& title, const std::string& filter,
                                            const std::string& folder) {
  std::string answer;
  // With no scripted path the failure is reported and an empty path is returned.
  if (PathAnswers.empty()) {
    ADD_FAILURE() << "unscripted file dialog: \"" << title << "\"";
  } else {
    answer = PathAnswers.front();
    PathAnswers.pop_front();
  }
  FileDialogs.push_back({save, title, filter, folder, answer});
  return answer;
}

std::string TScriptedUserServices::OpenFileDialog(const std::string& title, const std::string& filter,
                                                  const std::string& initialFolder) {
  return NextPath(false, title, filter, initialFolder);
}

std::string TScriptedUserServices::SaveFileDialog(const std::string& title, const std::string& filter,
                                                  const std::string& initialPath, int* filterIndex) {
  std::string answer = NextPath(true, title, filter, initialPath);
  if (filterIndex) {
    // The caller's index is recorded before it is changed. A scripted 0 or less leaves the index
    // unchanged but is still taken from the queue.
    FileDialogs.back().FilterIndex = *filterIndex;
    if (!FilterAnswers.empty()) {
      if (FilterAnswers.front() > 0) *filterIndex = FilterAnswers.front();
      FilterAnswers.pop_front();
    }
  }
  return answer;
}

}  // namespace vorlan::test
