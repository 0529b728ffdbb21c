#include "RunningPrograms.h"

#include <QDir>
#include <QFile>

namespace RunningPrograms
{

bool runsOnThisMachine(const QString &pathText)
{
    const auto normal = [](QString s) { return s.replace(QLatin1Char('/'), QLatin1Char('\\')).toLower(); };
    const QString wanted = normal(pathText);
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : processes) {
        if (pid.isEmpty() || !pid[0].isDigit())
            continue;
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // The first argument, up to its NUL.
        const QByteArray first = cmdline.read(4096).split('\0').value(0);
        if (!first.isEmpty() && normal(QString::fromLocal8Bit(first)) == wanted)
            return true;
    }
    return false;
}

} // namespace RunningPrograms
