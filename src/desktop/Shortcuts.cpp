#include "Shortcuts.h"

#include "ShellFolders.h"
#include "core/AppInfo.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Shortcuts {

QString desktopLink()
{
    return ShellFolders::path(QStringLiteral("Desktop")) + QLatin1Char('\\') + AppInfo::productName() +
           QStringLiteral(".lnk");
}

QString autostartLink()
{
    return ShellFolders::path(QStringLiteral("Startup")) + QLatin1Char('\\') + AppInfo::productName() +
           QStringLiteral(".lnk");
}

QString startMenuLink()
{
    return ShellFolders::path(QStringLiteral("StartMenu")) + QStringLiteral("\\programme\\") +
           AppInfo::productName() + QStringLiteral(".lnk");
}

ShellLink forThisProgram()
{
    // The running executable's own file name (".exe" on Windows).
    const QString exe = AppInfo::programFolder() + QLatin1Char('\\') +
                        QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    ShellLink link;
    link.targetPath = expandEnvironmentStrings(exe);
    link.workingDirectory = expandEnvironmentStrings(AppInfo::programFolder());
    link.windowStyle = 4;
    link.iconLocation = expandEnvironmentStrings(exe + QStringLiteral(", 0"));
    return link;
}

bool create(const QString &linkPath)
{
    const QString folder = Fs::parentFolderName(linkPath);
    if (!Fs::folderExists(folder))
        return false;
    return Fs::writeFileAtomic(linkPath, forThisProgram().bytes());
}

bool remove(const QString &linkPath)
{
    return Fs::deleteFile(linkPath);
}

bool exists(const QString &linkPath)
{
    return Fs::fileExists(linkPath);
}

} // namespace Shortcuts
