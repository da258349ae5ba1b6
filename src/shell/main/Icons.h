#pragma once
// The icons of the commands on toolbars and menus: our own SVG drawings, compiled into the program
// (data/icons, resource prefix ":/icons"), so they scale cleanly to any toolbar size. Their dark lines
// turn light while the window has a dark palette.

#include <QByteArray>
#include <QIcon>

namespace vorlan {

// The icon of a command by its name ("line-two-points"); a null icon when the command has none, so the
// caller can show its text instead.
QIcon CommandIcon(const char* name);

// The drawing as it is shown on a light or a dark palette; whether the application's palette is dark.
QByteArray CommandIconSvg(const QByteArray& svg, bool dark);
bool OnDarkPalette();

}  // namespace vorlan
