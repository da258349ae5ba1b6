#pragma once
// The user guide inside Vorlan, for a desktop where no web browser opens it: the shipped HTML pages in a
// text browser that follows the guide's own links, with Back, Forward and Contents. Links out of the
// guide go to the desktop as they would from a browser.

#include <QDialog>
#include <QUrl>

class QTextBrowser;

namespace vorlan {

class THelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit THelpWindow(QWidget* parent = nullptr);

  // Shows the page (a local file) and brings the window up.
  void ShowPage(const QUrl& page);
  QTextBrowser* Browser() const { return View; }

 private:
  QTextBrowser* View;
  QUrl Home;
};

}  // namespace vorlan
