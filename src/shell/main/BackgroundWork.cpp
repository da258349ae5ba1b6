#include "shell/main/BackgroundWork.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <limits>
#include <memory>

#include "platform/Progress.h"

namespace vorlan {

namespace {

// Work shorter than this ends without a dialog flashing up.
constexpr int ShowDialogAfterMs = 300;
constexpr int PollMs = 20;

}  // namespace

bool RunInBackground(QWidget* parent, const QString& caption, TProgress& progress, const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::exception_ptr error;
  std::unique_ptr<QThread> worker(QThread::create([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    done.store(true, std::memory_order_release);
  }));
  worker->start();

  QElapsedTimer clock;
  clock.start();
  // Until the dialog is up the window takes no input at all: a click would otherwise reach a drawing
  // the worker is reading.
  while (!done.load(std::memory_order_acquire) && clock.elapsed() < ShowDialogAfterMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, PollMs);
    if (!done.load(std::memory_order_acquire)) QThread::msleep(5);
  }
  if (!done.load(std::memory_order_acquire)) {
    QProgressDialog dialog(caption, QObject::tr("Cancel"), 0, 100, parent);
    dialog.setObjectName("dlgWorking");
    dialog.setWindowTitle(QApplication::applicationDisplayName());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Shown here, not by the dialog's own timer.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.setMinimumWidth(360);
    // A bar that does not move yet still shows that something runs.
    dialog.setRange(0, 0);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(PollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (done.load(std::memory_order_acquire)) {
        loop.quit();
        return;
      }
      if (const int percent = progress.Percent(); percent >= 0 && !progress.Cancelled()) {
        if (dialog.maximum() == 0) dialog.setRange(0, 100);
        dialog.setValue(percent);
      }
    });
    // The dialog hides on Cancel: the loop ends at once, so that no input gets through while the
    // worker winds down.
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
      progress.Cancel();
      loop.quit();
    });
    poll.start();
    dialog.show();
    // Cancel may have come in before the loop ran.
    if (!dialog.wasCanceled()) loop.exec();
    poll.stop();
  }
  // After Cancel the worker answers within a fraction of a second; the window paints meanwhile.
  while (!done.load(std::memory_order_acquire)) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, PollMs);
    if (!done.load(std::memory_order_acquire)) QThread::msleep(5);
  }
  worker->wait();
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const ECancelled&) {
      return false;
    }
  }
  return !progress.Cancelled();
}

}  // namespace vorlan
