#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Names and texts that the set writer, the preview and the date filters derive from a
// model list entry.
namespace SetNames {

// The entry without every occurrence of its last four characters (case-sensitive), lower-cased:
// "Stuhl_A.MDL" gives "stuhl_a", "a.mdl.mdl" gives "a", four characters or fewer give "".
QString modelStem(const QString &entry);

// The entry with every occurrence of its last four characters replaced by ".set", case kept:
// "Stuhl_A.MDL" gives "Stuhl_A.set", "bild.jpeg" gives "bild..set".
QString setName(const QString &entry);
// The same appended to `out`, without a string of its own: the date filters list thousands.
void appendSetName(QString &out, const QString &entry);

// "[2005-02-13 21.48.05]"
QString dateSuffix(const QDateTime &t);
// The n-th name a set file of `stem` may take: the stem itself, then the stem with the date
// suffix, and from the third on the suffix and a number ("stuhl[2005-02-13 21.48.05]_3"), for
// runs and writers that save one model more than once within a second.
// A stem too long to carry the suffix within the longest name a file may have is cut short
// from its end (the suffix and number stay whole), so that a model whose plain set file fits
// can be queued again.
QString candidateStem(const QString &stem, const QString &suffix, int n);
// The stem cut from its end until stem + tail + extension is a name the file systems take:
// 255 bytes in the host's encoding and 255 UTF-16 units (Windows).
QString fittedStem(const QString &stem, const QString &tailAndExtension);

// The locale's short weekday name without a trailing period ("So", not "So.").
QString shortWeekday(const QLocale &locale, const QDate &d);
// The locale's separator between hours and minutes.
QString timeSeparator(const QLocale &locale);

// The locale's time separator and short weekday names (index 1 = Monday ... 7 = Sunday),
// looked up once per locale: runs format thousands of dates.
struct LocalePieces {
    QString locale;
    QString timeSeparator;
    QString weekdays[8];
};
const LocalePieces &localePieces(const QLocale &locale);
// "So 13-02-2005 21:48:05Uhr" (line 3 of a set file, without "#Zerbalo ").
QString stampText(const QLocale &locale, const QDateTime &t);

// Appends a number with leading zeros to the given width (the fixed-width date fields).
void appendDigits(QString &out, int value, int width);
// Appends "yyyy-mm-dd hh" + sep + "nn" + sep + "ss".
void appendDateTime(QString &out, const QDate &date, int hour, int minute, int second, QStringView sep);

// Progress of index i of n as a whole percentage, a half rounding to the even neighbour.
int progressPercent(int i, int n);

// True when a model name can become a set file safely: no separators, no control
// characters and nothing that Windows-1252 cannot carry.
bool isSafeModelName(const QString &entry);
// The same where the caller has the entry's modelStem already.
bool isSafeModelName(const QString &entry, QStringView stem);

} // namespace SetNames
