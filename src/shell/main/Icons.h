#pragma once
// The icons of the commands on toolbars and menus: our own SVG drawings, compiled into the program
// (data/icons, resource prefix ":/icons"), so they scale cleanly to any toolbar size.

#include <QIcon>

namespace vorlan {

// The icon of a command by its name ("line-two-points"); a null icon when the command has none, so the
// caller can show its text instead.
QIcon CommandIcon(const char* name);

}  // namespace vorlan
