#pragma once

#include <QString>

namespace RunningPrograms
{

#ifdef Q_OS_UNIX
// Whether a process of this host runs the Windows program `pathText` ("c:\topas\tpdta.exe"):
// Wine shows a Windows program's path as its process's command line ("C:\topas\tpdta.exe"),
// compared ignoring letter case and the kind of slash.
bool runs(const QString &pathText);
#endif

} // namespace RunningPrograms
