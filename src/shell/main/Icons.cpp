#include "shell/main/Icons.h"

#include <QString>

// A resource file compiled into a static library is not registered by itself: the linker leaves its
// initialiser out unless something calls it. Q_INIT_RESOURCE must stand outside any namespace.
static bool RegisterIconResources() {
  Q_INIT_RESOURCE(icons);
  return true;
}

namespace vorlan {

QIcon CommandIcon(const char* name) {
  [[maybe_unused]] static const bool registered = RegisterIconResources();
  if (name == nullptr || *name == '\0') return QIcon();
  const QString path = QStringLiteral(":/icons/") + QString::fromUtf8(name) + QStringLiteral(".svg");
  return QIcon(path);  // null when there is no such file
}

}  // namespace vorlan
