/*
 * Answers which version runs and where the program and its settings live. Two module-level strings
 * can place the program folder and the per-user settings folder from outside; while they are
 * empty, the real locations are worked out on each call. settingsFolder builds on programFolder.
 * As a side effect it creates the per-user folder, and on Windows copies settings files into it
 * from the local folder once.
 */
#include "AppInfo.h"

#include "files/DriveMap.h"
#include "files/FileSystem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDir>
#include <QStandardPaths>

namespace {
// While empty, programFolder derives the folder from the executable. Once set, it is returned as
// given, without trimming.
QString g_programFolder;
QString g_userSettings;
}

namespace AppInfo {

QString productName()
{
    return QStringLiteral("Zerbalo");
}

// The three numbers come from the build's ZERBALO_VERSION_* definitions.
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
    // Trailing separators are trimmed, but a drive root keeps only its drive. "c:\app\\" becomes
    // "c:\app", and "c:\" becomes "c:", so appending "\name" still gives "c:\name".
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
    // Any one of the three settings files beside the program keeps the settings there, even when
    // that folder is not writable.
    for (const char *name : {"BatchOrdner_Optionen.txt", "Batch_Optionen.ini", "Render_Rechner.txt"})
        if (Fs::fileExists(program + QLatin1Char('\\') + QLatin1String(name)))
            return program;
    if (Fs::userMayWrite(program))
        return program;
    QString user = g_userSettings;
    const auto folderOf = [](const QString &host) {
        QString text = DriveMap::fromHost(host + QStringLiteral("/Zerbalo"));
        while (text.endsWith(QLatin1Char('\\')))
            text.chop(1);
        return text;
    };
    if (user.isEmpty()) {
        const QString local = folderOf(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
#ifdef Q_OS_WIN
        // Settings that follow the user from machine to machine live in the roaming profile,
        // where Windows users look for them (%APPDATA%).
        const QString roaming = qEnvironmentVariable("APPDATA");
        // Without APPDATA the generic config location is used, and no copying happens because user
        // then equals local.
        user = roaming.isEmpty() ? local : folderOf(QDir::fromNativeSeparators(roaming));
        // Earlier versions kept them in AppData\Local: moved over once, by copying.
        if (user != local && !Fs::folderExists(user) && Fs::folderExists(local) && Fs::createFolders(user))
            for (const char *name : {"BatchOrdner_Optionen.txt", "Batch_Optionen.ini", "Render_Rechner.txt"}) {
                const QString from = local + QLatin1Char('\\') + QLatin1String(name);
                // Each file is read up to 1 MiB. A file that cannot be read is not copied, and the
                // others still are.
                const Fs::ReadResult r = Fs::readAll(from, 1 << 20);
                if (r.status == Fs::ReadStatus::Ok)
                    Fs::createFile(user + QLatin1Char('\\') + QLatin1String(name), r.bytes);
            }
#else
        user = local;
#endif
    }
    // This is tried on every call while the folder is missing. The path is returned whether or not
    // it could be made.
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
