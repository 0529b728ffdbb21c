#pragma once

#include "platform/FileSystem.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// The rows of the details list and the texts of their cells.
namespace DetailRows {

// Bytes as whole kilobytes, halves rounded upward, grouped by the locale: "1.024 KB".
QString sizeText(const QLocale &locale, qint64 bytes);
// "2005-02-13 21:48:05 So"
QString dateText(const QLocale &locale, const QDateTime &t);
// "000042"
QString numberText(int nr);

struct Row {
    QString cells[7]; // Dateiname, Größe, erstellt, Dateiformat, geändert, Nr., Len
    qint64 length = -1;
    int nr = 0;
};

// The rows for the entries of a folder, numbered from 0; cells that cannot be read stay empty.
std::vector<Row> makeRows(const QLocale &locale, const QString &folder, const QStringList &names,
                          const Fs::HostNames *hostNames = nullptr);

// Row order for sorting by one column's texts, ignoring letter case; the size column (key 1)
// sorts by exact byte count when byBytes is set. Ties keep their order.
std::vector<int> sortedOrder(const std::vector<Row> &rows, const std::vector<int> &current, int key,
                             bool ascending, bool byBytes);

// Which row texts are marked: exactly the selected names ("a.mdl" is not marked by "Xa.mdl").
class Marker
{
public:
    explicit Marker(const QStringList &selectedNames);
    bool marks(const QString &rowText) const;

private:
    QSet<QString> m_names;
};

} // namespace DetailRows
