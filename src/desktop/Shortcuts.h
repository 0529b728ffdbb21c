#pragma once

#include "ShellLink.h"

#include <QString>

// The three shortcuts to this program: desktop, autostart and the start menu's "programme".
namespace Shortcuts {

QString desktopLink();
QString autostartLink();
QString startMenuLink();

// The shortcut's fields for the running program, each through ExpandEnvironmentStrings.
ShellLink forThisProgram();

bool create(const QString &linkPath);
bool remove(const QString &linkPath);
bool exists(const QString &linkPath);

} // namespace Shortcuts
