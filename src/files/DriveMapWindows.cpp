#include "DriveMap.h"

#include "FolderReads.h"

#include <QDir>

// On Windows a path text is the native path: the file system itself ignores letter case.
// Tests point the drives at a folder instead: drive x: is then its subfolder "drive_x".
namespace DriveMap
{

namespace
{

QString testDrives()
{
    const QString drives = qEnvironmentVariable("ZERBALO_DRIVES");
    return drives.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(drives));
}

} // namespace

QString prefix()
{
    return testDrives();
}

QString driveRoot(QChar letter)
{
    const QString drives = testDrives();
    const QString root = drives.isEmpty() ? QString(letter + QStringLiteral(":/"))
                                          : QString(drives + QStringLiteral("/drive_") + letter.toLower());
    return QDir(root).exists() ? root : QString();
}

QString toHost(const QString &pathText, Kind *kind, FolderReads *reads)
{
    if (kind)
        *kind = Kind::Unknown;
    if (pathText.isEmpty())
        return {};
    QString path = QDir::fromNativeSeparators(pathText);
    // Only a path on a drive: relative texts have no fixed meaning.
    if (path.size() < 2 || path[1] != QLatin1Char(':') || !path[0].isLetter())
        return {};
    const QString root = reads ? reads->driveRoot(path[0]) : driveRoot(path[0]);
    if (root.isEmpty())
        return {};
    QString host = testDrives().isEmpty() ? path : root + path.mid(2);
    while (host.size() > 3 && host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString fromHost(const QString &hostPath)
{
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(hostPath));
    const QString drives = testDrives();
    const QString prefixText = drives + QStringLiteral("/drive_");
    if (!drives.isEmpty() && path.startsWith(prefixText, Qt::CaseInsensitive) && path.size() > prefixText.size()) {
        const QString rest = path.mid(prefixText.size() + 1);
        path = path[prefixText.size()] + QStringLiteral(":") + (rest.isEmpty() ? QStringLiteral("/") : rest);
    }
    return QDir::toNativeSeparators(path);
}

} // namespace DriveMap
