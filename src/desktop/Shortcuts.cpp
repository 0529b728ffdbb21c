#include "Shortcuts.h"

#include "ShellFolders.h"
#include "core/AppInfo.h"
#include "files/DriveMap.h"
#include "files/FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Shortcuts {

namespace {

QString linkIn(const QString &folderName)
{
#ifdef Q_OS_WIN
    const QString extension = QStringLiteral(".lnk");
#else
    const QString extension = QStringLiteral(".desktop");
#endif
    return ShellFolders::path(folderName) + QLatin1Char('\\') + AppInfo::productName() + extension;
}

// A value of a desktop entry: backslashes and line breaks escaped.
QString entryValue(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// The program as the one argument of an Exec line: quoted, with the characters that are
// special inside quotes escaped, and "%" doubled.
QString execArgument(const QString &path)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

// The drive c: the program shows comes from the Wine prefix it runs with: the entry starts it
// with that same prefix, whatever the desktop's own environment holds.
QString execLine(const QString &executable)
{
    // A prefix given relative to the folder the program was started in ("WINEPREFIX=p1") means
    // nothing to a menu that starts it elsewhere: the entry holds it absolute.
    return QStringLiteral("env ") +
           execArgument(QStringLiteral("WINEPREFIX=") + QDir(DriveMap::prefix()).absolutePath()) +
           QLatin1Char(' ') + execArgument(executable);
}

} // namespace

QString desktopLink()
{
    return linkIn(QStringLiteral("Desktop"));
}

QString autostartLink()
{
    return linkIn(QStringLiteral("Startup"));
}

QString startMenuLink()
{
    return linkIn(QStringLiteral("Programs"));
}

QString packagedEntry()
{
#ifdef Q_OS_WIN
    return {};
#else
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, QStringLiteral("de.zerbalo.Zerbalo.desktop"));
#endif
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

QByteArray desktopEntry(const QString &executable)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Version=1.0\n"
                                        "Name=") +
                         entryValue(AppInfo::productName()) +
                         QStringLiteral("\n"
                                        "Comment=Batch-Aufträge für Topas vorbereiten\n"
                                        "Exec=") +
                         entryValue(execLine(executable)) + QStringLiteral("\nPath=") +
                         entryValue(QFileInfo(executable).absolutePath()) +
                         QStringLiteral("\n"
                                        // The program's own icon, as the package installs it
                                        // (hicolor); on Windows the program file carries it.
                                        "Icon=zerbalo\n"
                                        // X11 docks match the window by its class.
                                        "StartupWMClass=zerbalo\n"
                                        "Terminal=false\n"
                                        "Categories=Graphics;\n");
    return text.toUtf8();
}

bool create(const QString &linkPath)
{
    const QString folder = Fs::parentFolderName(linkPath);
#ifdef Q_OS_WIN
    if (!Fs::folderExists(folder))
        return false;
    return Fs::writeFileAtomic(linkPath, forThisProgram().bytes());
#else
    // The autostart and applications folders are made on demand by every freedesktop program;
    // a desktop that does not exist is not.
    if (!Fs::folderExists(folder) && (linkPath == desktopLink() || !Fs::createFolders(folder)))
        return false;
    return Fs::writeFileAtomic(linkPath, desktopEntry(QCoreApplication::applicationFilePath()));
#endif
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
