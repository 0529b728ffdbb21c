#include "AppInfo.h"

#include "files/DriveMap.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString g_programFolder;
}

namespace AppInfo {

QString productName()
{
    return QStringLiteral("Zerbalo");
}

int major() { return ZERBALO_VERSION_MAJOR; }
int minor() { return ZERBALO_VERSION_MINOR; }
int revision() { return ZERBALO_VERSION_PATCH; }

QString versionText()
{
    return QStringLiteral("%1.%2.%3").arg(major()).arg(minor()).arg(revision());
}

QString programFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    QString f = DriveMap::fromHost(QCoreApplication::applicationDirPath());
    while (f.size() > 3 && f.endsWith(QLatin1Char('\\')))
        f.chop(1);
    if (f.size() == 3)
        f.chop(1);
    return f;
}

void setProgramFolder(const QString &pathText)
{
    g_programFolder = pathText;
}

QString exeBaseName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace AppInfo
