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
// The executable's base name, without folder and extension.
QString exeBaseName();

} // namespace AppInfo
