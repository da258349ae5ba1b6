/*
 * A non-modal guide viewer. ShowPage records the page as the Contents target and loads it, and the
 * browser's link signal decides whether a link stays in the window or goes to the desktop.
 */
#include "shell/dialogs/HelpWindow.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vorlan {

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent), View(new QTextBrowser(this)) {
  setObjectName("frmHelp");
  setWindowTitle("Vorlan user guide");
  setModal(false);
  resize(820, 640);
  View->setObjectName("txtHelp");
  // Pages of the guide open here; other addresses (the project's web pages) go to the desktop.
  View->setOpenLinks(false);
  connect(View, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // Relative or local links are resolved against the current page, so a link such as
    // "tools.html" opens beside it.
    if (url.isLocalFile() || url.isRelative())
      View->setSource(View->source().resolved(url));
    else
      QDesktopServices::openUrl(url);
  });

  auto* back = new QPushButton("Back", this);
  back->setObjectName("btnHelpBack");
  // Back and Forward start disabled and then follow the browser's history signals.
  back->setEnabled(false);
  auto* forward = new QPushButton("Forward", this);
  forward->setObjectName("btnHelpForward");
  forward->setEnabled(false);
  auto* contents = new QPushButton("Contents", this);
  contents->setObjectName("btnHelpContents");
  connect(back, &QPushButton::clicked, View, &QTextBrowser::backward);
  connect(forward, &QPushButton::clicked, View, &QTextBrowser::forward);
  // Home stays empty until ShowPage sets it.
  connect(contents, &QPushButton::clicked, this, [this] { View->setSource(Home); });
  connect(View, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  connect(View, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close calls close() rather than ending a modal result.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

  auto* bar = new QHBoxLayout;
  bar->addWidget(back);
  bar->addWidget(forward);
  bar->addWidget(contents);
  bar->addStretch(1);
  bar->addWidget(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(View, 1);
  layout->addLayout(bar);
}

void THelpWindow::ShowPage(const QUrl& page) {
  Home = page;
  View->setSource(page);
  show();
  raise();
  activateWindow();
}

}  // namespace vorlan
