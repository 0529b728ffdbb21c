#pragma once

#include "ShellLink.h"

#include <QByteArray>
#include <QString>

// The three shortcuts to this program: on the desktop, in autostart and in the start menu's
// programs. On Windows they are shell links (.lnk); elsewhere freedesktop entries (.desktop),
// the only kind Linux desktops read.
namespace Shortcuts {

QString desktopLink();
QString autostartLink();
QString startMenuLink();
// The menu entry the installed package brings, where there is one (away from Windows): a
// start-menu entry of the program's own would stand beside it as a second "Zerbalo".
QString packagedEntry();

// The shortcut's fields for the running program, each through ExpandEnvironmentStrings.
ShellLink forThisProgram();
// A freedesktop entry that starts the program at the host path `executable`.
QByteArray desktopEntry(const QString &executable);

bool create(const QString &linkPath);
bool remove(const QString &linkPath);
bool exists(const QString &linkPath);

} // namespace Shortcuts
