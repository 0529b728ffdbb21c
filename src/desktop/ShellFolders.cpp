/*
 * Maps the shell folder names to path texts in the drive form the program shows. It starts from
 * Qt's standard locations and converts them through DriveMap. Tests can redirect every name below
 * one root.
 */
#include "ShellFolders.h"

#include "files/DriveMap.h"

#include <QDir>
#include <QStandardPaths>

namespace
{
QString g_root;
}

namespace ShellFolders
{

QString path(const QString &name)
{
    // With a test root, any name, known or not, becomes a child of that root.
    if (!g_root.isEmpty())
        return g_root + QLatin1Char('\\') + name;
    QString host;
    if (name == QLatin1String("Desktop")) {
        host = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    } else if (name == QLatin1String("Startup")) {
#ifdef Q_OS_WIN
        host = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
               QStringLiteral("/Startup");
#else
        host = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/autostart");
#endif
    } else if (name == QLatin1String("Programs")) {
        // Windows: the start menu's "Programme"; elsewhere the applications menu's folder.
        host = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    }
    // An unknown name, or a location Qt cannot give, yields an empty text.
    if (host.isEmpty())
        return {};
    QString text = DriveMap::fromHost(host);
    // Trailing backslashes are cut, but a drive root keeps its own: "c:\" stays as it is.
    while (text.size() > 3 && text.endsWith(QLatin1Char('\\')))
        text.chop(1);
    return text;
}

void setRootForTests(const QString &pathText)
{
    g_root = pathText;
}

} // namespace ShellFolders
