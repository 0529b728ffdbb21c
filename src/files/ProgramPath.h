#pragma once

#include <QString>
#include <QStringList>

// The program path of the folder settings ("c:\topas\tpdta.exe") as Windows would open it, so
// that the start of Topas and the look for a running Topas agree on one path: surrounding blanks
// and quotes go, either slash is a separator, "." and ".." are resolved, and short names
// ("PROGRA~1") are spelt out where the file system knows the long name.
namespace ProgramPath
{

// Blanks, quotes, slashes, "." and "..": the text alone, nothing is looked up.
QString tidy(const QString &pathText);

// tidy() and then each short name replaced by the long name of the entry it stands for, as far
// as the folders exist; what cannot be found stays as written.
QString normal(const QString &pathText);

// Whether `shortName` ("PROGRA~1", "TOPAS~1.EXE", Wine's "TPD~5F2Q.EXE") may stand for the entry
// `longName` of a folder whose entries, in name order, are `siblings` (the numbered form counts
// the entries that share its first letters). Ignores letter case.
bool isShortNameOf(const QString &shortName, const QString &longName, const QStringList &siblings);

} // namespace ProgramPath
