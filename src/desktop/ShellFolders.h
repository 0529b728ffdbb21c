#pragma once

#include <QString>

// The shell's special folders as path texts without a trailing "\": "Desktop", "Startup",
// "StartMenu". Away from Windows they follow the desktop's conventions: the user's desktop
// folder, the autostart folder and the applications menu folder.
namespace ShellFolders {

QString path(const QString &name);
// Tests point every special folder below one folder (a path text); empty restores the real ones.
void setRootForTests(const QString &pathText);

} // namespace ShellFolders
