#include "ShellFolders.h"

#include "platform/DriveMap.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_root;
}

namespace ShellFolders {

QString path(const QString &name)
{
    if (!g_root.isEmpty())
        return g_root + QLatin1Char('\\') + name;
    QString host;
    if (name == QLatin1String("Desktop")) {
        host = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    } else if (name == QLatin1String("Startup")) {
#ifdef Q_OS_WIN
        host = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QStringLiteral("/Startup");
#else
        host = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/autostart");
#endif
    } else if (name == QLatin1String("StartMenu")) {
#ifdef Q_OS_WIN
        host = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)).absolutePath();
#else
        host = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
#endif
    }
    if (host.isEmpty())
        return {};
    QString text = DriveMap::fromHost(host);
    while (text.size() > 3 && text.endsWith(QLatin1Char('\\')))
        text.chop(1);
    return text;
}

void setRootForTests(const QString &pathText)
{
    g_root = pathText;
}

} // namespace ShellFolders
