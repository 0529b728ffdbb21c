#include "DriveMap.h"

#include <QDir>

// On Windows a path text is the native path: the file system itself ignores letter case.
namespace DriveMap {

void setPrefix(const QString &) {}
QString prefix() { return {}; }

QString toHost(const QString &pathText)
{
    return pathText.isEmpty() ? QString() : QDir::fromNativeSeparators(pathText);
}

QString fromHost(const QString &hostPath)
{
    return QDir::toNativeSeparators(QDir::cleanPath(hostPath));
}

void noteCreated(const QString &) {}
void noteRemoved(const QString &) {}
void clearCache() {}

} // namespace DriveMap
