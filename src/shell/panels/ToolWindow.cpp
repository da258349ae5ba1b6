#include "shell/panels/ToolWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Language.h"

namespace vorlan {

TToolWindow::TToolWindow(const TLanguage& language, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowContextHelpButtonHint),
      Language(language) {
  setObjectName("frmToolWin");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  TabControl = new QTabWidget(this);
  TabControl->setObjectName("pgCtrToolWin");
  layout->addWidget(TabControl);
}

void TToolWindow::AddSheet(QWidget* sheet, const QString& caption) {
  const int index = TabControl->addTab(sheet, caption);
  TabControl->setTabVisible(index, false);
}

QWidget* TToolWindow::Sheet(const std::string& tabName) const {
  for (int i = 0; i < TabControl->count(); ++i)
    if (TabControl->widget(i)->objectName().toStdString() == tabName) return TabControl->widget(i);
  return nullptr;
}

void TToolWindow::ShowPanel(const std::vector<std::string>& tabs, const std::string& titleKey, int clientWidth,
                            int clientHeight) {
  if (Showing || tabs.empty()) return;  // the panel on screen stays
  TabControl->tabBar()->hide();
  TitleKey = titleKey;
  setWindowTitle(QString::fromStdString(Language.LangToolWin(titleKey)));
  // Only the sheets shown count for the window's size: the others would hold it at the size of the
  // largest panel whatever size this one asks for.
  for (int i = 0; i < TabControl->count(); ++i) {
    TabControl->setTabVisible(i, false);
    TabControl->widget(i)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  }
  QWidget* first = nullptr;
  for (const std::string& name : tabs) {
    QWidget* sheet = Sheet(name);
    if (!sheet) continue;
    TabControl->setTabVisible(TabControl->indexOf(sheet), true);
    sheet->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (!first) first = sheet;
  }
  if (first) TabControl->setCurrentWidget(first);
  if (tabs.size() > 1) TabControl->tabBar()->show();
  // The panel's own size; a panel whose content needs more gets that much (a text is never cut).
  TabControl->updateGeometry();
  layout()->activate();
  resize(clientWidth, clientHeight);
  Showing = true;
  HidePending = false;
  if (OnShown) OnShown();
  show();
  raise();
}

void TToolWindow::HidePanel() {
  if (!Showing || HidePending) return;
  // A button of the window may be asking: the hide (and the cancel it sends) follows once its handler
  // has returned, so nothing re-enters the window while it is still in the handler.
  HidePending = true;
  QTimer::singleShot(0, this, [this] {
    if (HidePending) HideNow();
  });
}

void TToolWindow::HideNow() {
  HidePending = false;
  if (!Showing) return;
  Showing = false;
  hide();
  if (OnHidden) OnHidden();
  for (const auto& step : CleanUps) step();
  lower();
}

bool TToolWindow::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void TToolWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    HidePanel();
    if (OnEscape) OnEscape();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TToolWindow::closeEvent(QCloseEvent* event) {
  // The close button only hides the window (with its clean-up); the window lives as long as the program.
  event->ignore();
  HideNow();
}

}  // namespace vorlan
