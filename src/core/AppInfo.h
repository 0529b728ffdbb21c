#pragma once

#include <QString>

// Facts about the running program: name, version and where it lives.
namespace AppInfo {

QString productName();
int major();
int minor();
int revision();
// "1.0.23"
QString versionText();

// The program's folder as a path text, without a trailing "\".
QString programFolder();
// Tests and the demo place the settings files elsewhere.
void setProgramFolder(const QString &pathText);
// Where the settings files are read and written, as a path text without a trailing "\":
// beside the program (a portable copy), unless the program's folder is not the user's to write
// (installed under /usr or "C:\Program Files") and holds none of them; then the per-user folder
// ($XDG_CONFIG_HOME/Zerbalo, %APPDATA%\Zerbalo in the roaming profile), made when first asked
// for.
QString settingsFolder();
// Tests place the per-user folder (a path text); empty restores the real one.
void setUserSettingsFolderForTests(const QString &pathText);
// The executable's base name, without folder and extension.
QString exeBaseName();

} // namespace AppInfo
