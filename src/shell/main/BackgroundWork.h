#pragma once
// Long work of the window (calculating a toolpath, posting, reading a big file) on a worker thread,
// while a modal progress dialog with Cancel keeps the user from changing what the worker reads and the
// window goes on painting and running its timers. The work gets a copy or a read-only view of the
// document; the caller applies its result afterwards on the interface thread, only when it finished.

#include <QString>

#include <functional>

class QWidget;

namespace vorlan {

class TProgress;

// Runs work on a worker thread and returns when it has ended: true when it finished, false when the
// user cancelled it (the work saw progress cancelled and raised ECancelled, or ended anyway: what it
// made is to be thrown away). Any other exception of the work is raised again here. The dialog
// ("dlgWorking", caption as its text) shows only when the work takes longer than a moment; before it
// shows, and after Cancel, the window takes no input but keeps painting and running its timers.
bool RunInBackground(QWidget* parent, const QString& caption, TProgress& progress, const std::function<void()>& work);

}  // namespace vorlan
