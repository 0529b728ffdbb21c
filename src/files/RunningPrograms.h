#pragma once

#include <QString>

#include <functional>

namespace RunningPrograms
{

// Whether a process of this machine runs the Windows program `pathText` ("c:\topas\tpdta.exe"):
// on Windows a process whose image is that file; elsewhere a Wine process of it (Wine shows a
// Windows program's path as its process's command line, "C:\topas\tpdta.exe"). Compared
// ignoring letter case and the kind of slash.
bool runs(const QString &pathText);

// Lets tests say which programs run; nullptr looks at the machine's processes again.
void setForTests(std::function<bool(const QString &pathText)> runs);

// How the system is asked (one file per system).
bool runsOnThisMachine(const QString &pathText);

} // namespace RunningPrograms
