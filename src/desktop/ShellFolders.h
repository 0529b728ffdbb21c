#pragma once

#include <QString>

// The shell's special folders as path texts without a trailing "\": "Desktop", "Startup" and
// "Programs" (the start menu's programs). Away from Windows they follow the freedesktop
// conventions: the user's desktop folder (xdg-user-dir DESKTOP), $XDG_CONFIG_HOME/autostart
// and $XDG_DATA_HOME/applications.
namespace ShellFolders {

QString path(const QString &name);
// Tests point every special folder below one folder (a path text); empty restores the real ones.
void setRootForTests(const QString &pathText);

} // namespace ShellFolders
