#include "RunningPrograms.h"

#include "DriveMap.h"
#include "ProgramPath.h"

#include <QDir>
#include <QFileInfo>

namespace RunningPrograms
{

namespace
{

std::function<bool(const QString &)> g_forTests;

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

QString lastComponent(const QString &path)
{
    qsizetype i = path.size();
    while (i > 0 && !isSeparator(path[i - 1]))
        --i;
    return path.mid(i);
}

// Wine's own programs that stand before the Windows program on a command line.
bool isWineLoader(const QString &argument)
{
    const QString name = lastComponent(argument);
    return name.startsWith(QLatin1String("wine"), Qt::CaseInsensitive) && !name.contains(QLatin1Char('.'));
}

bool isWindowsPath(const QString &p)
{
    return (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter()) ||
           (p.size() >= 2 && p[0] == QLatin1Char('\\') && p[1] == QLatin1Char('\\'));
}

// The program file a command line names, as a host path; empty when it names none.
QString programFile(const QString &argument, const QString &workingFolder)
{
    QString a = argument;
    // The system's own prefixes for a plain path.
    for (const QLatin1String nt : {QLatin1String("\\\\?\\"), QLatin1String("\\??\\")})
        if (a.startsWith(nt))
            a = a.mid(nt.size());
    if (isWindowsPath(a))
        return DriveMap::toHost(ProgramPath::normal(a));
    if (a.startsWith(QLatin1Char('/')))
        return a;
    if (workingFolder.isEmpty())
        return {};
    a.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(workingFolder).filePath(a);
}

QString sameFileKey(const QString &host)
{
    const QString canonical = QFileInfo(host).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(host) : canonical;
}

// The argument that names the program: the first after Wine's loaders.
QString programArgument(const QStringList &arguments)
{
    qsizetype i = 0;
    while (i + 1 < arguments.size() && isWineLoader(arguments[i]))
        ++i;
    return arguments.value(i);
}

} // namespace

bool mayBeProgram(const QStringList &arguments, const QString &pathText)
{
    const QString named = lastComponent(programArgument(arguments));
    // Most processes are told apart by their file's name alone; a short name is looked up.
    return !named.isEmpty() &&
           (named.compare(lastComponent(pathText), Qt::CaseInsensitive) == 0 || named.contains(QLatin1Char('~')));
}

bool isProgram(const Process &p, const QString &pathText, const QString &prefix)
{
    if (!p.sameUser || !mayBeProgram(p.arguments, pathText))
        return false;
    const QString argument = programArgument(p.arguments);
#ifdef Q_OS_WIN
    // Windows has no prefixes; the session is asked where the processes are listed.
    Q_UNUSED(prefix);
#else
    if (sameFileKey(p.winePrefix) != sameFileKey(prefix))
        return false;
#endif
    const QString file = programFile(argument, p.workingFolder);
    const QString program = DriveMap::toHost(pathText);
    if (file.isEmpty() || program.isEmpty())
        return false;
    return sameFileKey(file) == sameFileKey(program);
}

bool runs(const QString &pathText)
{
    return g_forTests ? g_forTests(pathText) : runsOnThisMachine(ProgramPath::normal(pathText));
}

void setForTests(std::function<bool(const QString &)> runs)
{
    g_forTests = std::move(runs);
}

} // namespace RunningPrograms
