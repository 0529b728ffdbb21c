#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace RunningPrograms
{

// What the system shows of one process.
struct Process {
    QStringList arguments; // its command line as the process shows it
    QString workingFolder; // host path
    QString winePrefix;    // host path of the Wine prefix it runs in (away from Windows)
    bool sameUser = true;  // it belongs to this user (on Windows: this session)
};

// Whether `p` runs the Windows program `pathText` of this prefix. Wine shows a program's path as
// it was given to wine: a Windows path in any case and with either slash ("C:\topas\tpdta.exe"),
// a Unix path into the prefix's drives, or one relative to the folder it was started in, after
// Wine's own loaders ("wine64-preloader /usr/lib/wine/wine64 …"). Each form is resolved to the
// file it names in the prefix and compared with the program's file; a process of another prefix
// or another user is never this prefix's Topas.
bool isProgram(const Process &p, const QString &pathText, const QString &prefix);
// The cheap first half of isProgram: whether the command line may name the program at all (its
// file's name, or a short name), before anything else of the process is read.
bool mayBeProgram(const QStringList &arguments, const QString &pathText);

// Whether a process of this user and prefix (on Windows: this session) runs the program
// `pathText`, its path taken as Windows would open it (see ProgramPath).
bool runs(const QString &pathText);

// Lets tests say which programs run; nullptr looks at the machine's processes again.
void setForTests(std::function<bool(const QString &pathText)> runs);

// How the system is asked (one file per system); `pathText` is normal already.
bool runsOnThisMachine(const QString &pathText);

#ifndef Q_OS_WIN
// What the system shows of the process `pid` of this user; no arguments when it has ended or
// belongs to another user. `fully` false reads its command line only.
Process process(const QString &pid, bool fully = true);
#endif

} // namespace RunningPrograms
