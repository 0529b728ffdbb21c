/*
 * Produces the cell texts of the details list from the files' sizes and times, orders rows by one
 * column, and decides which row texts count as selected names. makeRow fills a Row from one file.
 * sortedOrder only permutes row indexes and leaves the rows untouched. Marker prepares the
 * selected names once, so that each row test afterwards is a lookup.
 */
#include "DetailRows.h"

#include "batch/SetNames.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"

#include <QFileInfo>

#include <algorithm>

namespace {
QString reversed(const QString &s)
{
    QString r(s.size(), Qt::Uninitialized);
    std::reverse_copy(s.begin(), s.end(), r.begin());
    return r;
}
} // namespace

namespace DetailRows {

QString sizeText(const QLocale &locale, qint64 bytes)
{
    // Adding 512 before the integer division rounds halves upward: 1535 bytes give 1 KB, and 1536
    // bytes give 2 KB.
    const qint64 kb = (bytes + 512) / 1024;
    QLocale l = locale;
    // Default options keep group separators on even when the given locale omits them.
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    return l.toString(kb) + QStringLiteral(" KB");
}

QString dateText(const QLocale &locale, const QDateTime &t)
{
    if (!t.isValid())
        return {};
    const QString sep = SetNames::timeSeparator(locale);
    return t.toString(QStringLiteral("yyyy-MM-dd HH")) + sep + t.toString(QStringLiteral("mm")) + sep +
           t.toString(QStringLiteral("ss")) + QLatin1Char(' ') + SetNames::shortWeekday(locale, t.date());
}

QString numberText(int nr)
{
    // Six is a minimum width: 42 gives "000042", and a seven-digit number keeps all its digits.
    return QStringLiteral("%1").arg(nr, 6, 10, QLatin1Char('0'));
}

Row makeRow(const QLocale &locale, const QString &folder, const QString &name, int nr)
{
    Row r;
    r.nr = nr;
    r.cells[0] = name;
    r.cells[3] = Fs::extensionName(name).toLower();
    r.cells[5] = numberText(nr);
    const QFileInfo fi(DriveMap::toHost(folder + name));
    // For anything that is not a file, such as a missing entry or a folder, the size and date
    // cells stay empty and length stays -1.
    if (fi.isFile()) {
        r.length = fi.size();
        r.cells[1] = sizeText(locale, r.length);
        const QDateTime born = fi.birthTime();
        // Where the file system reports no creation time, the modification time stands in.
        r.cells[2] = dateText(locale, born.isValid() ? born : fi.lastModified());
        r.cells[4] = dateText(locale, fi.lastModified());
        r.cells[6] = QString::number(r.length);
    }
    return r;
}

std::vector<int> sortedOrder(const std::vector<Row> &rows, const std::vector<int> &current, int key,
                             bool ascending, bool byBytes)
{
    std::vector<int> order = current;
    if (key == 1 && byBytes) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // An unreadable file (empty length) sorts like an empty text: first.
            return ascending ? rows[a].length < rows[b].length : rows[b].length < rows[a].length;
        });
        return order;
    }
    std::vector<QString> keys(rows.size());
    // Each key is lowered once per row rather than in every comparison. Only the indexes listed in
    // current get a key.
    for (int i : order)
        keys[i] = rows[i].cells[key].toLower();
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
    });
    return order;
}

Marker::Marker(const QStringList &selectedNames)
{
    for (const QString &n : selectedNames) {
        // Each name is followed by "#". A text containing "#" is then looked up, with a "#" added,
        // as a substring of this joined string.
        m_joined += n + QLatin1Char('#');
        m_reversed.push_back(reversed(n));
    }
    // Sorted so that marks can find a suffix with one binary search.
    std::sort(m_reversed.begin(), m_reversed.end());
}

bool Marker::marks(const QString &rowText) const
{
    if (rowText.contains(QLatin1Char('#')))
        return m_joined.contains(rowText + QLatin1Char('#'));
    // Without a "#" in it, the text matches exactly where it ends one of the names: it is a
    // suffix of that name. Reversed, a prefix, found by one binary search.
    const QString rev = reversed(rowText);
    const auto it = std::lower_bound(m_reversed.begin(), m_reversed.end(), rev);
    return it != m_reversed.end() && it->startsWith(rev);
}

} // namespace DetailRows
