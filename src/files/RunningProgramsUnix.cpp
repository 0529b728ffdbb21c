/*
 * Finds out on Unix whether a process of this user runs the program by walking the numbered
 * entries under /proc. runsOnThisMachine first reads only a process's command line, through
 * process with fully false. Only when mayBeProgram lets that command line through does it read the
 * process again in full, with working folder and Wine prefix, and let isProgram decide. process
 * takes the prefix from the process's own environment, not from this program's.
 */
#include "RunningPrograms.h"

#include "DriveMap.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace RunningPrograms
{

namespace
{

// Reads at most 64 KiB, so a longer command line or environment is cut there; a file that cannot
// be opened gives an empty array.
QByteArray readSmall(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(64 * 1024) : QByteArray();
}

// `environ` holds NUL-separated NAME=value entries, and the first entry starting with name plus
// "=" gives the value. For example, "HOME=/home/a" asked for HOME gives "/home/a". A missing name
// gives an empty string.
QString environmentValue(const QByteArray &environ, const QByteArray &name)
{
    for (const QByteArray &entry : environ.split('\0'))
        if (entry.startsWith(QByteArray(name + '=')))
            return QFile::decodeName(entry.mid(name.size() + 1));
    return {};
}

} // namespace

Process process(const QString &pid, bool fully)
{
    Process p;
    const QString dir = QStringLiteral("/proc/") + pid;
    struct stat st;
    // Another user's processes are not this user's Topas (and do not show their environment).
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != ::getuid())
        return p;
    // Splitting at NUL leaves an empty piece after the closing NUL; empty pieces are skipped, so
    // an empty argument is dropped as well.
    for (const QByteArray &a : readSmall(dir + QStringLiteral("/cmdline")).split('\0'))
        if (!a.isEmpty())
            p.arguments << QString::fromLocal8Bit(a);
    if (!fully)
        return p;
    p.workingFolder = QFileInfo(dir + QStringLiteral("/cwd")).symLinkTarget();
    const QByteArray environ = readSmall(dir + QStringLiteral("/environ"));
    p.winePrefix = environmentValue(environ, "WINEPREFIX");
    // Without WINEPREFIX the prefix is .wine in the process's HOME, or in this program's home when
    // the process shows none. A relative WINEPREFIX is resolved against the process's working
    // folder.
    if (p.winePrefix.isEmpty()) {
        const QString home = environmentValue(environ, "HOME");
        p.winePrefix = (home.isEmpty() ? QDir::homePath() : home) + QStringLiteral("/.wine");
    } else if (QDir::isRelativePath(p.winePrefix))
        p.winePrefix = QDir(p.workingFolder).filePath(p.winePrefix);
    return p;
}

bool runsOnThisMachine(const QString &pathText)
{
    const QString prefix = DriveMap::prefix();
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : processes) {
        // Only entries that start with a digit are processes.
        if (pid.isEmpty() || !pid[0].isDigit())
            continue;
        // The command line alone tells most processes apart.
        if (!mayBeProgram(process(pid, false).arguments, pathText))
            continue;
        // /proc is read a second time here; a process that ended in between shows no arguments.
        if (isProgram(process(pid), pathText, prefix))
            return true;
    }
    return false;
}

} // namespace RunningPrograms
