/*
 * Starts what a command text names: a web address opens in the desktop's browser, "explorer" with
 * a path opens that folder, and anything else is a program path, with one pair of surrounding
 * quotes removed. Programs start detached with their own folder as working directory; on
 * non-Windows hosts files that are not native executables are handed to wine. Failures return
 * false and, when asked for, a number and a text.
 */
#include "ProcessLauncher.h"

#include "DriveMap.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Always returns false, so callers can write "started || fail(...)".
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

} // namespace

bool ProcessLauncher::run(const QString &command, Failure *failure)
{
    if (isWebAddress(command)) {
        const QUrl url = QUrl::fromUserInput(command);
        return QDesktopServices::openUrl(url) || fail(failure, 5, QStringLiteral("Browser nicht gefunden"));
    }
    if (command.startsWith(QLatin1String("explorer "), Qt::CaseInsensitive)) {
        // The text after the nine characters of "explorer " is a drive-letter path and must name
        // an existing folder.
        const QString host = DriveMap::toHost(command.mid(9));
        if (host.isEmpty() || !QFileInfo(host).isDir())
            return fail(failure, 76, QStringLiteral("Pfad nicht gefunden"));
        return QDesktopServices::openUrl(QUrl::fromLocalFile(host)) ||
               fail(failure, 53, QStringLiteral("Datei nicht gefunden"));
    }
    QString path = command;
    // Only a pair of quotes around the whole text is removed; the rest, spaces included, is taken
    // as one path.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    return startProgram(path, failure);
}

bool ProcessLauncher::startProgram(const QString &pathText, Failure *failure)
{
#ifdef Q_OS_WIN
    const QString host = pathText;
#else
    const QString host = DriveMap::toHost(pathText);
#endif
    const QFileInfo fi(host);
    if (host.isEmpty() || !fi.isFile())
        return fail(failure, 53, QStringLiteral("Datei nicht gefunden"));
    const QString folder = fi.absolutePath();
#ifndef Q_OS_WIN
    QFile f(host);
    QByteArray head;
    if (f.open(QIODevice::ReadOnly))
        head = f.read(4);
    // Only a file with the executable bit that starts with "#!" or the ELF signature runs
    // directly; anything else, such as an .exe, goes to wine.
    const bool native = fi.isExecutable() && (head.startsWith("#!") || head.startsWith("\x7f" "ELF"));
    if (!native) {
        const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        if (wine.isEmpty())
            return fail(failure, 5, QStringLiteral("Windows-Programm, aber wine ist nicht installiert"));
        return QProcess::startDetached(wine, {host}, folder) ||
               fail(failure, 5, QStringLiteral("Start über wine fehlgeschlagen"));
    }
#endif
    return QProcess::startDetached(host, {}, folder) || fail(failure, 5, QStringLiteral("Start fehlgeschlagen"));
}

QString ProcessLauncher::shortPath(const QString &pathText)
{
    // Hosts without 8.3 names: the path itself, as long as the file is there.
    const QString host = DriveMap::toHost(pathText);
    // Gives the text unchanged when it names an existing file, otherwise an empty text.
    return !host.isEmpty() && QFileInfo(host).isFile() ? pathText : QString();
}
