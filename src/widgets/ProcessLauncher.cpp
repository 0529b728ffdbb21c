#include "ProcessLauncher.h"

#include "files/DriveMap.h"
#include "files/ProgramPath.h"
#include "files/RunningPrograms.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#ifdef Q_OS_WIN
// windows.h before shellapi.h, which builds on it.
#include <windows.h>

#include <shellapi.h>
#include <string>
#endif

namespace
{

bool fail(Launcher::Failure *failure, int number, const QString &text)
{
    if (failure)
        *failure = {number, text};
    return false;
}

bool isWebAddress(const QString &c)
{
    return c.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           c.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
           c.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}

#ifndef Q_OS_WIN
// What Wine said of a start that has ended: started (the program ran and ended by itself), or
// its complaint.
bool wineEnded(const QString &watchFolder, Launcher::Failure *failure)
{
    QFile codeFile(watchFolder + QStringLiteral("/code")), errorFile(watchFolder + QStringLiteral("/stderr"));
    const int exitCode = codeFile.open(QIODevice::ReadOnly) ? codeFile.readAll().trimmed().toInt() : 0;
    const QString said =
        errorFile.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(errorFile.read(64 * 1024)) : QString();
    QDir(watchFolder).removeRecursively();
    QString complaint;
    for (const QString &line : said.split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (l.startsWith(QLatin1String("wine: ")) || l.contains(QLatin1String("wine32 is missing"))) {
            complaint = l;
            break;
        }
    }
    if (exitCode == 0 && complaint.isEmpty())
        return true;
    return fail(failure, 5,
                complaint.isEmpty() ? QStringLiteral("wine beendet mit Code %1").arg(exitCode) : complaint);
}

// Wine starts even when it cannot run the program (a 32-bit program on a 64-bit-only Wine, a
// DOS program): it says so on stderr and ends, often with code 0, and may show the program's
// path for an instant before. The start is watched through a small shell that outlives this
// program: it keeps Wine's process number, complaints and exit code in files. The start counts
// once Wine's own process (not any process of the machine) has shown the program for a settle
// time, or Wine has ended; however long Wine's first set-up of a prefix takes: the caller asks
// the watch now and then, and may stop asking.
constexpr qint64 settleMs = 1000;

bool startThroughWine(const QString &wine, const QString &host, const QString &folder, const QString &pathText,
                      Launcher::Failure *failure, Launcher::Watch *watch)
{
    QTemporaryDir watchFolder;
    if (!watchFolder.isValid())
        return QProcess::startDetached(wine, {host}, folder) ||
               fail(failure, 5, QStringLiteral("Start über wine fehlgeschlagen"));
    watchFolder.setAutoRemove(false);
    const QString errors = watchFolder.filePath(QStringLiteral("stderr"));
    const QString code = watchFolder.filePath(QStringLiteral("code"));
    const QString pid = watchFolder.filePath(QStringLiteral("pid"));
    const QString script = QStringLiteral("\"$1\" \"$2\" 2>\"$3\" & echo $! >\"$5\"; wait $!; "
                                          "echo $? >\"$4.part\"; mv \"$4.part\" \"$4\"");
    if (!QProcess::startDetached(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), script, QStringLiteral("sh"), wine, host, errors, code, pid}, folder))
        return fail(failure, 5, QStringLiteral("Start über wine fehlgeschlagen"));
    if (watch) {
        *watch = [dir = watchFolder.path(), code, pid, pathText,
                  shown = QElapsedTimer()](Launcher::Failure *f) mutable -> std::optional<bool> {
            if (QFileInfo::exists(code))
                return wineEnded(dir, f);
            QFile pidFile(pid);
            const QString number =
                pidFile.open(QIODevice::ReadOnly) ? QString::fromLatin1(pidFile.readAll().trimmed()) : QString();
            if (!number.isEmpty() &&
                RunningPrograms::isProgram(RunningPrograms::process(number), pathText, DriveMap::prefix())) {
                if (!shown.isValid())
                    shown.start();
                // It runs; the shell leaves its files for the system's cleanup of /tmp.
                if (shown.elapsed() >= settleMs)
                    return true;
            } else
                shown.invalidate();
            return std::nullopt;
        };
    }
    return true;
}
#endif

} // namespace

bool ProcessLauncher::run(const QString &command, Failure *failure, Watch *watch)
{
    if (isWebAddress(command)) {
        const QUrl url = QUrl::fromUserInput(command);
        return QDesktopServices::openUrl(url) || fail(failure, 5, QStringLiteral("Browser nicht gefunden"));
    }
    if (command.startsWith(QLatin1String("explorer "), Qt::CaseInsensitive)) {
        const QString host = DriveMap::toHost(command.mid(9));
        if (host.isEmpty() || !QFileInfo(host).isDir())
            return fail(failure, 76, QStringLiteral("Pfad nicht gefunden"));
        return QDesktopServices::openUrl(QUrl::fromLocalFile(host)) ||
               fail(failure, 53, QStringLiteral("Datei nicht gefunden"));
    }
    QString path = command;
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    return startProgram(path, failure, watch);
}

bool ProcessLauncher::startProgram(const QString &given, Failure *failure, Watch *watch)
{
    // The path as the look for a running Topas takes it, so that both mean one file.
    const QString pathText = ProgramPath::normal(given);
    const QString host = DriveMap::toHost(pathText);
    const QFileInfo fi(host);
    if (host.isEmpty() || !fi.isFile())
        return fail(failure, 53, QStringLiteral("Datei nicht gefunden"));
    const QString folder = fi.absolutePath();
#ifndef Q_OS_WIN
    QFile f(host);
    QByteArray head;
    if (f.open(QIODevice::ReadOnly))
        head = f.read(4);
    const bool elf = head.startsWith("\x7f" "ELF");
    const bool native = fi.isExecutable() && (head.startsWith("#!") || elf);
    if (!native) {
        const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        if (wine.isEmpty())
            return fail(failure, 5, QStringLiteral("Windows-Programm, aber wine ist nicht installiert"));
        return startThroughWine(wine, host, folder, pathText, failure, watch);
    }
#endif
#ifdef Q_OS_WIN
    Q_UNUSED(watch);
    // The shell starts a program as Explorer would: with its own window, a batch file through
    // the command interpreter, a program that needs more rights with the system's question.
    const std::wstring file = QDir::toNativeSeparators(host).toStdWString();
    const std::wstring directory = QDir::toNativeSeparators(folder).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpDirectory = directory.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) || fail(failure, 5, QStringLiteral("Start fehlgeschlagen"));
#else
    return QProcess::startDetached(host, {}, folder) ||
           fail(failure, 5, QStringLiteral("Start fehlgeschlagen"));
#endif
}

QString ProcessLauncher::shortPath(const QString &pathText)
{
    // Hosts without 8.3 names: the path itself, as long as the file is there.
    const QString host = DriveMap::toHost(pathText);
    return !host.isEmpty() && QFileInfo(host).isFile() ? pathText : QString();
}
