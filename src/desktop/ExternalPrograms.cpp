/*
 * Builds the command lines and confirmation texts for starting an external program, its setup
 * program and the file explorer, and takes the quotes off such a command again. Every function
 * only assembles strings; nothing is started here.
 */
#include "ExternalPrograms.h"

#include "files/FileSystem.h"

namespace ExternalPrograms
{

QString homepage()
{
    return QStringLiteral("https://www.zerbalo.example");
}

QString topasCommand(const QString &programPath)
{
    return QLatin1Char('"') + programPath + QLatin1Char('"');
}

QString setupCommand(const QString &programPath)
{
    // The setup program is taken from the folder that holds the program file. The backslash
    // between the two is added here, and the whole path is quoted.
    return QLatin1Char('"') + Fs::parentFolderName(programPath) + QStringLiteral("\\setup.exe\"");
}

QString explorerCommand(const QString &modelsFolder)
{
    return QStringLiteral("explorer ") + modelsFolder;
}

QString topasQuestion(const QString &programPath)
{
    return programPath + QStringLiteral("\r\n\r\n") +
           QStringLiteral(
               "Achtung: Einstellungen beachten (>Neustart. Alle offenen Dokumente vorher beenden.)\r\n") +
           QStringLiteral(
               "Siehe Programmdatei tpdta.exe, rechte Maustaste, Eigenschaften, Programme, Erweitert, "
               "MS-DOS-Modus, Konfiguration)\r\n") +
           QStringLiteral("Wegen Speicherbedarf Programm allein starten.\r\n\r\n") +
           QStringLiteral("Beenden und CAD-Programm starten?\r\n");
}

QString setupQuestion(const QString &programPath)
{
    return programPath + QStringLiteral(" Setup.exe\r\n\r\n") +
           QStringLiteral(
               "Achtung: Einstellungen beachten. (>Neustart. Alle offenen Dokumente vorher beenden.)\r\n") +
           QStringLiteral(
               "Siehe Programmdatei setup.exe, rechte Maustaste, Eigenschaften, Programme, Erweitert, "
               "MS-DOS-Modus, Konfiguration)\r\n\r\n") +
           QStringLiteral("CAD-Setup-Programm starten?\r\n");
}

QString unquoted(const QString &command)
{
    // Strips exactly one pair of enclosing quotes, so "\"c:\a b\"" gives c:\a b. A lone quote
    // character (size 1) comes back unchanged, and so does a text quoted on one side only.
    if (command.size() >= 2 && command.startsWith(QLatin1Char('"')) && command.endsWith(QLatin1Char('"')))
        return command.mid(1, command.size() - 2);
    return command;
}

} // namespace ExternalPrograms
