#include "SetNames.h"

#include "platform/Win1252.h"

namespace SetNames {

QString modelStem(const QString &entry)
{
    if (entry.size() <= 4)
        return {};
    QString stem = entry;
    stem.remove(entry.right(4), Qt::CaseSensitive);
    return stem.toLower();
}

QString setName(const QString &entry)
{
    if (entry.size() <= 4)
        return QStringLiteral(".set");
    QString name = entry;
    name.replace(entry.right(4), QStringLiteral(".set"), Qt::CaseSensitive);
    return name;
}

QString dateSuffix(const QDateTime &t)
{
    return QLatin1Char('[') + t.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) + QLatin1Char(']');
}

QString shortWeekday(const QLocale &locale, const QDate &d)
{
    QString name = locale.dayName(d.dayOfWeek(), QLocale::ShortFormat);
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

QString timeSeparator(const QLocale &locale)
{
    const QString f = locale.timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < f.size() && f[i] != QLatin1Char('h') && f[i] != QLatin1Char('H'))
        ++i;
    while (i < f.size() && (f[i] == QLatin1Char('h') || f[i] == QLatin1Char('H')))
        ++i;
    QString sep;
    while (i < f.size() && f[i] != QLatin1Char('m') && !f[i].isLetter() && f[i] != QLatin1Char('\''))
        sep += f[i++];
    return sep.isEmpty() ? QStringLiteral(":") : sep;
}

QString stampText(const QLocale &locale, const QDateTime &t)
{
    const QString sep = timeSeparator(locale);
    return shortWeekday(locale, t.date()) + QLatin1Char(' ') +
           t.toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char(' ') +
           t.toString(QStringLiteral("HH")) + sep + t.toString(QStringLiteral("mm")) + sep +
           t.toString(QStringLiteral("ss")) + QStringLiteral("Uhr");
}

int progressPercent(int i, int n)
{
    if (n <= 0)
        return 0;
    const qint64 p = qint64(i) * 100;
    qint64 whole = p / n;
    const qint64 twiceRest = (p % n) * 2;
    if (twiceRest > n || (twiceRest == n && whole % 2 == 1))
        ++whole;
    return int(whole);
}

bool isSafeModelName(const QString &entry)
{
    for (QChar c : entry) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || c == QLatin1Char('\\') ||
            c == QLatin1Char('/') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
        // Windows cannot open such a name, so Topas could not either.
        if (QStringView(u"<>:\"|?*").contains(c))
            return false;
    }
    return Win1252::canEncode(entry);
}

} // namespace SetNames
