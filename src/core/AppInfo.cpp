#include "AppInfo.h"

#include "files/DriveMap.h"
#include "files/FileSystem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_programFolder;
QString g_userSettings;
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

QString settingsFolder()
{
    const QString program = programFolder();
    for (const char *name : {"BatchOrdner_Optionen.txt", "Batch_Optionen.ini", "Render_Rechner.txt"})
        if (Fs::fileExists(program + QLatin1Char('\\') + QLatin1String(name)))
            return program;
    if (Fs::userMayWrite(program))
        return program;
    QString user = g_userSettings;
    if (user.isEmpty()) {
        user = DriveMap::fromHost(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                  QStringLiteral("/Zerbalo"));
        while (user.endsWith(QLatin1Char('\\')))
            user.chop(1);
    }
    if (!Fs::folderExists(user))
        Fs::createFolders(user);
    return user;
}

void setUserSettingsFolderForTests(const QString &pathText)
{
    g_userSettings = pathText;
}

QString exeBaseName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace AppInfo
