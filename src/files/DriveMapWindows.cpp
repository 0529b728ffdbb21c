#include "DriveMap.h"

#include <QDir>

// On Windows a path text is the native path: the file system itself ignores letter case.
// Tests point the drives at a folder instead: drive x: is then its subfolder "drive_x".
namespace DriveMap
{
namespace
{
int g_depth = 0;
int g_generation = 0;
int g_changes = 0;
QString g_prefix;
} // namespace

void setPrefix(const QString &hostFolder)
{
    g_prefix = hostFolder.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(hostFolder));
}

QString prefix()
{
    return g_prefix;
}

QString toHost(const QString &pathText, Kind *kind)
{
    if (kind)
        *kind = Kind::Unknown;
    if (pathText.isEmpty())
        return {};
    QString path = QDir::fromNativeSeparators(pathText);
    // Only a path on a drive: relative texts have no fixed meaning.
    if (path.size() < 2 || path[1] != QLatin1Char(':') || !path[0].isLetter())
        return {};
    const QString root = g_prefix.isEmpty()
                             ? QString(path.left(2) + QLatin1Char('/'))
                             : QString(g_prefix + QStringLiteral("/drive_") + path[0].toLower());
    if (!QDir(root).exists())
        return {};
    QString host = g_prefix.isEmpty() ? path : root + path.mid(2);
    while (host.size() > 3 && host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString fromHost(const QString &hostPath)
{
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(hostPath));
    const QString drives = g_prefix + QStringLiteral("/drive_");
    if (!g_prefix.isEmpty() && path.startsWith(drives, Qt::CaseInsensitive) && path.size() > drives.size()) {
        const QString rest = path.mid(drives.size() + 1);
        path = path[drives.size()] + QStringLiteral(":") + (rest.isEmpty() ? QStringLiteral("/") : rest);
    }
    return QDir::toNativeSeparators(path);
}

void noteCreated(const QString &, Kind)
{
    ++g_changes;
}
void noteFolderChanged(const QString &)
{
    ++g_changes;
}
void noteFolderChanged(const QString &, NameIndex &&)
{
    ++g_changes;
}

ReadStamp stampBeforeRead(const QString &)
{
    return {};
}

void noteFolderRead(const QString &, const ReadStamp &, NameIndex &&) {}

bool takeFolderListing(const QString &, NameIndex *)
{
    return false;
}

void noteRemoved(const QString &)
{
    ++g_changes;
}
void clearCache() {}
int batchGeneration()
{
    return g_depth > 0 ? g_generation : 0;
}
int changeCount()
{
    return g_changes;
}
Batch::Batch()
{
    if (g_depth++ == 0)
        ++g_generation;
}
Batch::~Batch()
{
    --g_depth;
}

} // namespace DriveMap
