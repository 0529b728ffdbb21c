/*
 * Derives from a model list entry its stem and set file name, the date suffix and numbered
 * candidate names cut to the file systems' length limits, and the stamp for a set file. Locale
 * lookups for the stamp are cached in one static shared by all callers. The file also rounds a
 * run's progress to whole percents and decides whether a name may become a set file.
 */
#include "SetNames.h"

#include <QFile>

#include "core/Win1252.h"

#include <algorithm>

namespace SetNames
{

namespace
{

// Almost every name holds its last four characters once, at the end.
bool endingOccursOnce(const QString &entry)
{
    const QStringView ending = QStringView(entry).right(4);
    const QChar first = ending[0];
    // The scan stops before the last four characters, so only an earlier copy counts: "a.mdl.mdl"
    // finds ".mdl" at index 1 and returns false. Comparing the first character first skips most
    // positions cheaply.
    for (qsizetype i = 0; i < entry.size() - 4; ++i)
        if (entry[i] == first && QStringView(entry).mid(i, 4) == ending)
            return false;
    return true;
}

} // namespace

QString modelStem(const QString &entry)
{
    if (entry.size() <= 4)
        return {};
    // With a single occurrence, cutting the last four gives the same result as removing every
    // occurrence, without a copy.
    if (endingOccursOnce(entry))
        return entry.left(entry.size() - 4).toLower();
    QString stem = entry;
    stem.remove(entry.right(4), Qt::CaseSensitive);
    return stem.toLower();
}

QString setName(const QString &entry)
{
    if (entry.size() <= 4)
        return QStringLiteral(".set");
    if (endingOccursOnce(entry))
        return entry.left(entry.size() - 4) + QLatin1String(".set");
    QString name = entry;
    name.replace(entry.right(4), QStringLiteral(".set"), Qt::CaseSensitive);
    return name;
}

void appendSetName(QString &out, const QString &entry)
{
    // The common case appends the view and ".set" with no temporary string. Every other entry,
    // including those of four characters or fewer, goes through setName.
    if (entry.size() > 4 && endingOccursOnce(entry)) {
        out += QStringView(entry).left(entry.size() - 4);
        out += QLatin1String(".set");
        return;
    }
    out += setName(entry);
}

// QDateTime's format strings would parse the pattern again for every file of a run.
void appendDigits(QString &out, int value, int width)
{
    // Digits beyond the width are dropped from the front: 7 at width 2 gives "07", and 12345 at
    // width 4 gives "2345".
    width = std::clamp(width, 1, 11);
    const qsizetype at = out.size();
    out.resize(at + width);
    QChar *d = out.data() + at;
    for (int i = width - 1; i >= 0; --i) {
        d[i] = QChar(char16_t(u'0' + value % 10));
        value /= 10;
    }
}

void appendDateTime(QString &out, const QDate &date, int hour, int minute, int second, QStringView sep)
{
    appendDigits(out, date.year(), 4);
    out += QLatin1Char('-');
    appendDigits(out, date.month(), 2);
    out += QLatin1Char('-');
    appendDigits(out, date.day(), 2);
    out += QLatin1Char(' ');
    appendDigits(out, hour, 2);
    out += sep;
    appendDigits(out, minute, 2);
    out += sep;
    appendDigits(out, second, 2);
}

QString dateSuffix(const QDateTime &t)
{
    const QTime h = t.time();
    QString out;
    // 21 is the two brackets plus the 19 characters of "yyyy-mm-dd hh.nn.ss".
    out.reserve(21);
    out += QLatin1Char('[');
    appendDateTime(out, t.date(), h.hour(), h.minute(), h.second(), u".");
    out += QLatin1Char(']');
    return out;
}

QString fittedStem(const QString &stem, const QString &tailAndExtension)
{
    constexpr qsizetype longestName = 255;
    const auto fits = [&](qsizetype length) {
        const QString name = stem.left(length) + tailAndExtension;
        // A name must fit both limits. The UTF-16 count and the byte count in the host encoding
        // differ for non-ASCII stems.
        return name.size() <= longestName && QFile::encodeName(name).size() <= longestName;
    };
    qsizetype length = stem.size();
    // The stem shrinks one unit at a time. If not even an empty stem fits, the result is "".
    while (length > 0 && !fits(length))
        --length;
    // Never between the two halves of a character outside the basic plane.
    if (length > 0 && length < stem.size() && stem[length - 1].isHighSurrogate())
        --length;
    return stem.left(length);
}

QString candidateStem(const QString &stem, const QString &suffix, int n)
{
    if (n == 0)
        return stem;
    // n = 1 adds only the suffix, and n = 3 adds the suffix and "_3". ".set" is counted while
    // fitting but is not part of the returned stem.
    const QString tail = n == 1 ? suffix : suffix + QLatin1Char('_') + QString::number(n);
    return fittedStem(stem, tail + QStringLiteral(".set")) + tail;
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
    // The scan passes the hour letters and collects what follows up to the minutes. "HH:mm" gives
    // ":", and "h.mm" gives ".". A format with nothing between them falls back to ":".
    while (i < f.size() && f[i] != QLatin1Char('h') && f[i] != QLatin1Char('H'))
        ++i;
    while (i < f.size() && (f[i] == QLatin1Char('h') || f[i] == QLatin1Char('H')))
        ++i;
    QString sep;
    while (i < f.size() && f[i] != QLatin1Char('m') && !f[i].isLetter() && f[i] != QLatin1Char('\''))
        sep += f[i++];
    return sep.isEmpty() ? QStringLiteral(":") : sep;
}

const LocalePieces &localePieces(const QLocale &locale)
{
    static LocalePieces cached;
    const QString name = locale.bcp47Name();
    // The cache is refreshed when the locale changes. An empty separator marks a cache never
    // filled, since timeSeparator never returns "". A reference from an earlier call then shows
    // the new locale's pieces.
    if (cached.locale != name || cached.timeSeparator.isEmpty()) {
        cached.locale = name;
        cached.timeSeparator = timeSeparator(locale);
        // Index d matches QDate::dayOfWeek. Slot 0 stays empty.
        for (int d = 1; d <= 7; ++d)
            cached.weekdays[d] = shortWeekday(locale, QDate(2024, 1, d)); // 1 January 2024 was a Monday
    }
    return cached;
}

QString stampText(const QLocale &locale, const QDateTime &t)
{
    const LocalePieces &cached = localePieces(locale);
    const QDate d = t.date();
    const QTime h = t.time();
    QString out = cached.weekdays[d.dayOfWeek()];
    out.reserve(out.size() + 24);
    out += QLatin1Char(' ');
    appendDigits(out, d.day(), 2);
    out += QLatin1Char('-');
    appendDigits(out, d.month(), 2);
    out += QLatin1Char('-');
    appendDigits(out, d.year(), 4);
    out += QLatin1Char(' ');
    appendDigits(out, h.hour(), 2);
    out += cached.timeSeparator;
    appendDigits(out, h.minute(), 2);
    out += cached.timeSeparator;
    appendDigits(out, h.second(), 2);
    out += QStringLiteral("Uhr");
    return out;
}

int progressPercent(int i, int n)
{
    if (n <= 0)
        return 0;
    // The product is taken in 64 bits so that i * 100 cannot overflow. For i = 3 and n = 8: whole
    // = 37, twice the rest = 8 = n, and 37 is odd, so the result is 38. For i = 1 the result stays
    // 12.
    const qint64 p = qint64(i) * 100;
    qint64 whole = p / n;
    const qint64 twiceRest = (p % n) * 2;
    if (twiceRest > n || (twiceRest == n && whole % 2 == 1))
        ++whole;
    return int(whole);
}

namespace
{

// Windows opens a device, not a file, for these names, with any extension ("con.set",
// "NUL.txt.set"); Topas would hang on such a set file. Windows counts the superscript digits
// one to three (which Windows-1252 carries) as the digits for COM and LPT too.
bool isDeviceName(QStringView stem)
{
    // Without a dot, indexOf gives -1 and left keeps the whole stem. Trailing spaces go too, so
    // "con .x" counts as "con".
    QStringView base = stem.left(stem.indexOf(QLatin1Char('.')));
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    // The comparison is case-sensitive against lower case. It therefore relies on a lower-cased
    // stem such as the one modelStem gives.
    for (const char *device : {"con", "prn", "aux", "nul"})
        if (base == QLatin1String(device))
            return true;
    // Only four-character names count, so "com0" and "com10" pass.
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("com")) || base.startsWith(QLatin1String("lpt"))) &&
           ((base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9')) ||
            QStringView(u"\u00b9\u00b2\u00b3").contains(base[3]));
}

} // namespace

bool isSafeModelName(const QString &entry)
{
    return isSafeModelName(entry, modelStem(entry));
}

bool isSafeModelName(const QString &entry, QStringView stem)
{
    if (isDeviceName(stem))
        return false;
    // Each UTF-16 unit is checked: the C0 and C1 controls, DEL, both slashes and the Unicode line
    // and paragraph separators are refused.
    for (QChar c : entry) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || c == QLatin1Char('\\') ||
            c == QLatin1Char('/') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
        // Windows cannot open such a name, so Topas could not either.
        if (QStringView(u"<>:\"|?*").contains(c))
            return false;
    }
    // The entry must also be encodable, because the set file's bytes are written in Windows-1252.
    return Win1252::canEncode(entry);
}

} // namespace SetNames
