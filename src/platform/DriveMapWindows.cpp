#include "DriveMap.h"

#include <QDir>

// On Windows a path text is the native path: the file system itself ignores letter case.
namespace DriveMap {
namespace {
int g_depth = 0;
int g_generation = 0;
int g_changes = 0;
} // namespace

void setPrefix(const QString &) {}
QString prefix() { return {}; }

QString toHost(const QString &pathText, Kind *kind)
{
    if (kind)
        *kind = Kind::Unknown;
    return pathText.isEmpty() ? QString() : QDir::fromNativeSeparators(pathText);
}

QString fromHost(const QString &hostPath)
{
    return QDir::toNativeSeparators(QDir::cleanPath(hostPath));
}

void noteCreated(const QString &, Kind) { ++g_changes; }
void noteRemoved(const QString &) { ++g_changes; }
void clearCache() {}
int batchGeneration() { return g_depth > 0 ? g_generation : 0; }
int changeCount() { return g_changes; }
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
