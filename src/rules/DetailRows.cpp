/*
 * Builds the details list's rows from file stats and turns a row into the text of any of its seven
 * cells on demand through CellTexts. sortedOrder returns a new row order sorted by one column,
 * stable so equal keys keep the current order, and Marker tells which row names are selected.
 */
#include "DetailRows.h"

#include "files/DriveMap.h"
#include "files/FileSystem.h"

#include <algorithm>

namespace DetailRows {

CellTexts::CellTexts(const QLocale &locale)
    : m_group(locale.groupSeparator()), m_pieces(SetNames::localePieces(locale))
{
}

QString CellTexts::size(qint64 bytes) const
{
    // Adding 512 rounds halves up: 1535 bytes give 1 KB, 1536 give 2. Group separators go before
    // every third digit from the right: "1234567" becomes "1.234.567" with "." as the separator.
    const QString digits = QString::number((bytes + 512) / 1024);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += m_group;
        out += digits[i];
    }
    return out + QStringLiteral(" KB");
}

QString CellTexts::date(const Fs::LocalTime &t) const
{
    QString out;
    out.reserve(24);
    SetNames::appendDateTime(out, t.date(), t.hour, t.minute, t.second, m_pieces.timeSeparator);
    out += QLatin1Char(' ');
    // A weekday outside 1 to 7 falls back to entry 1.
    out += m_pieces.weekdays[t.weekday >= 1 && t.weekday <= 7 ? t.weekday : 1];
    return out;
}

QString CellTexts::text(const Row &row, int column) const
{
    switch (column) {
    case 0:
        return row.name;
    case 3:
        return Fs::extensionName(row.name).toLower();
    case 5:
        return numberText(row.nr);
    default:
        break;
    }
    // Columns 0, 3 and 5 come from the name and number alone; the rest stay empty for an
    // unreadable file.
    if (row.length < 0)
        return {};
    switch (column) {
    case 1:
        return size(row.length);
    case 2:
        return date(Fs::localTime(row.created));
    case 4:
        return date(Fs::localTime(row.modified));
    case 6:
        return QString::number(row.length);
    default:
        return {};
    }
}

QString sizeText(const QLocale &locale, qint64 bytes)
{
    return CellTexts(locale).size(bytes);
}

QString dateText(const QLocale &locale, const QDateTime &t)
{
    return t.isValid() ? CellTexts(locale).date(Fs::localTime(t)) : QString();
}

QString numberText(int nr)
{
    // Zero-padded to six digits; larger numbers just grow longer.
    return QStringLiteral("%1").arg(nr, 6, 10, QLatin1Char('0'));
}

std::vector<Row> makeRows(const QString &folder, const QStringList &names, const Fs::HostNames *hostNames)
{
    const std::vector<Fs::FileStat> stats = Fs::statFiles(folder, names, hostNames);
    // Each name gets a row even when its stats fail; such a row keeps length -1 and zero dates.
    std::vector<Row> rows(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        Row &r = rows[i];
        r.nr = int(i);
        r.name = names[i];
        const Fs::FileStat &st = stats[i];
        if (!st.ok)
            continue;
        r.length = st.size;
        r.created = st.created;
        r.modified = st.modified;
    }
    return rows;
}

std::vector<int> sortedOrder(const std::vector<Row> &rows, const CellTexts &texts, const std::vector<int> &current,
                             int key, bool ascending, bool byBytes)
{
    std::vector<int> order = current;
    // Ascending, unreadable files (-1) come first.
    if (key == 1 && byBytes) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // An unreadable file (empty length) sorts like an empty text: first.
            return ascending ? rows[a].length < rows[b].length : rows[b].length < rows[a].length;
        });
        return order;
    }
    std::vector<QString> keys(rows.size());
    for (int i : order)
        keys[i] = texts.text(rows[i], key).toLower();
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // As text, "10 KB" comes before "9 KB", since digits compare one by one; byBytes compares
        // the lengths instead.
        return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
    });
    return order;
}

Marker::Marker(const QStringList &selectedNames) : m_names(selectedNames.begin(), selectedNames.end())
{
}

bool Marker::marks(const QString &rowText) const
{
    return m_names.contains(rowText);
}

} // namespace DetailRows
