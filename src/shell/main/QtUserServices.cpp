#include "shell/main/QtUserServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QStringList>

#include <algorithm>

namespace vorlan {

// For example, the name "Programs (*.nc)" with pattern "*.nc" becomes "Programs (*.nc *.NC)": the
// lowercase form equals the original and is added once. Entries are joined with ";;".
QString QtFileFilter(const std::string& filter) {
  QStringList entries;
  for (const auto& entry : ParseFileFilter(filter)) {
    // Qt reads the patterns from the parentheses at the end of the name, separated by blanks: write
    // them there whatever the name showed.
    QString name = QString::fromStdString(entry.Name).trimmed();
    if (name.endsWith(')')) {
      // Only the last parenthesis group is cut: "Files (v2) (*.a)" keeps the name "Files (v2)".
      const auto open = name.lastIndexOf('(');
      if (open >= 0) name = name.left(open).trimmed();
    }
    // Patterns are matched case-sensitively on Linux: "*.FWP" must also find "part.fwp".
    QStringList patterns;
    for (const auto& pattern : entry.Patterns) {
      const QString p = QString::fromStdString(pattern);
      for (const QString& variant : {p, p.toLower(), p.toUpper()})
        if (!patterns.contains(variant)) patterns << variant;
    }
    entries << QStringLiteral("%1 (%2)").arg(name, patterns.join(' '));
  }
  return entries.join(QStringLiteral(";;"));
}

// The values wait for the next MessageBox; only while the text is non-empty do the two flags
// matter.
void TQtUserServices::SetNextMessageCheckBox(const std::string& text, bool checked, bool enabled) {
  NextCheckText = text;
  NextCheckChecked = checked;
  NextCheckEnabled = enabled;
}

void TQtUserServices::SetParentWindow(QWidget* window) {
  Parent = window;
}
void TQtUserServices::SetStatusLabel(QLabel* label) {
  StatusLabel = label;
}
void TQtUserServices::SetProgressBar(QProgressBar* bar) {
  ProgressBar = bar;
}

// Pops every cursor this object pushed, so none stays on the application.
TQtUserServices::~TQtUserServices() {
  while (BusyDepth > 0) SetBusy(false);
}

TMessageResult TQtUserServices::MessageBox(const std::string& text, const std::string& caption, TMessageIcon icon,
                                           TMessageButtons buttons) {
  QMessageBox box(Parent);
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(QString::fromStdString(text));
  switch (icon) {
    case TMessageIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case TMessageIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case TMessageIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case TMessageIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
  }
  // Ok is the escape answer unless the button set has a Cancel or No, which then takes its place.
  QMessageBox::StandardButton escape = QMessageBox::Ok;
  switch (buttons) {
    case TMessageButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case TMessageButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      escape = QMessageBox::Cancel;
      break;
    case TMessageButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      escape = QMessageBox::No;
      break;
    case TMessageButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      escape = QMessageBox::Cancel;
      break;
    case TMessageButtons::SaveDiscardCancel:
      box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Save);
      escape = QMessageBox::Cancel;
      break;
  }
  box.setEscapeButton(escape);
  if (!NextCheckText.empty()) {
    // The message box owns the check box; clearing the text keeps it off any later box.
    auto* check = new QCheckBox(QString::fromStdString(NextCheckText), &box);
    check->setObjectName("chkMessageBox");
    check->setChecked(NextCheckChecked);
    check->setEnabled(NextCheckEnabled);
    box.setCheckBox(check);
    NextCheckText.clear();
  }
  // A busy cursor must not hide that the program waits for an answer.
  if (BusyDepth > 0) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  if (BusyDepth > 0) QApplication::restoreOverrideCursor();
  switch (pressed) {
    case QMessageBox::Ok:
      return TMessageResult::Ok;
    case QMessageBox::Yes:
    case QMessageBox::Save:
      return TMessageResult::Yes;
    case QMessageBox::No:
    case QMessageBox::Discard:
      return TMessageResult::No;
    case QMessageBox::Cancel:
      return TMessageResult::Cancel;
    // Any other result is mapped through the escape button: No gives No, Ok gives Ok, anything
    // else gives Cancel.
    default:
      return escape == QMessageBox::Ok   ? TMessageResult::Ok
             : escape == QMessageBox::No ? TMessageResult::No
                                         : TMessageResult::Cancel;
  }
}

std::string TQtUserServices::OpenFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& initialFolder) {
  return QFileDialog::getOpenFileName(Parent, QString::fromStdString(title), QString::fromStdString(initialFolder),
                                      QtFileFilter(filter))
      .toStdString();
}

std::string TQtUserServices::SaveFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& initialPath, int* filterIndex) {
  const QStringList filters = QtFileFilter(filter).split(QStringLiteral(";;"));
  QString selected;
  // filterIndex is 1-based: 2 preselects the second entry, and an index out of range preselects
  // none.
  if (filterIndex && *filterIndex >= 1 && *filterIndex <= filters.size()) selected = filters[*filterIndex - 1];
  const QString chosen = QFileDialog::getSaveFileName(
      Parent, QString::fromStdString(title), QString::fromStdString(initialPath), filters.join(";;"), &selected);
  // Written back as the 1-based position of the chosen filter, or 0 if that filter is not among
  // the entries. A cancelled dialog returns an empty string.
  if (filterIndex) *filterIndex = static_cast<int>(filters.indexOf(selected)) + 1;
  return chosen.toStdString();
}

void TQtUserServices::SetStatusText(const std::string& text) {
  if (StatusLabel) StatusLabel->setText(QString::fromStdString(text));
}

void TQtUserServices::SetBusy(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++BusyDepth;
  } else if (BusyDepth > 0) {
    QApplication::restoreOverrideCursor();
    --BusyDepth;
  }
}

void TQtUserServices::SetProgress(int percent) {
  // Out-of-range values are clamped: 150 shows as 100, and -5 as 0.
  if (ProgressBar) ProgressBar->setValue(std::clamp(percent, 0, 100));
}

}  // namespace vorlan
