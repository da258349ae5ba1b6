#pragma once
// The user services on Qt widgets: QMessageBox, QFileDialog, the main window's status label and
// progress bar, and the application's override cursor.

#include <QPointer>

#include "platform/UserServices.h"

class QLabel;
class QProgressBar;
class QString;
class QWidget;

namespace vorlan {

class TQtUserServices : public TUserServices {
 public:
  TQtUserServices() = default;
  ~TQtUserServices() override;

  // Where boxes and dialogs are centred, and where status and progress go; each may be left unset.
  void SetParentWindow(QWidget* window);
  void SetStatusLabel(QLabel* label);
  void SetProgressBar(QProgressBar* bar);

  TMessageResult MessageBox(const std::string& text, const std::string& caption, TMessageIcon icon,
                            TMessageButtons buttons) override;
  void SetNextMessageCheckBox(const std::string& text, bool checked, bool enabled) override;
  std::string OpenFileDialog(const std::string& title, const std::string& filter,
                             const std::string& initialFolder) override;
  std::string SaveFileDialog(const std::string& title, const std::string& filter, const std::string& initialPath,
                             int* filterIndex = nullptr) override;
  void SetStatusText(const std::string& text) override;
  void SetBusy(bool busy) override;
  void SetProgress(int percent) override;

 private:
  QPointer<QWidget> Parent;
  QPointer<QLabel> StatusLabel;
  QPointer<QProgressBar> ProgressBar;
  int BusyDepth = 0;
  // The check box the next message box carries (none while the text is empty).
  std::string NextCheckText;
  bool NextCheckChecked = false;
  bool NextCheckEnabled = true;
};

// "Name (*.a;*.b)|*.a;*.b|..." as a Qt file-dialog filter "Name (*.a *.b);;...".
QString QtFileFilter(const std::string& filter);

}  // namespace vorlan
