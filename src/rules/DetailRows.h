#pragma once

#include "batch/SetNames.h"
#include "files/FileSystem.h"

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
    QString name;
    qint64 length = -1; // -1 where the file could not be read
    qint64 created = 0, modified = 0; // seconds since the epoch
    int nr = 0;
};

// The rows for the entries of a folder, numbered from 0.
std::vector<Row> makeRows(const QString &folder, const QStringList &names, const Fs::HostNames *hostNames = nullptr);

// The texts of a row's cells, made when they are shown: a list of a hundred thousand models
// would otherwise hold seven texts for each.
class CellTexts
{
public:
    explicit CellTexts(const QLocale &locale);
    // Columns 0 to 6: Dateiname, Größe, erstellt, Dateiformat, geändert, Nr., Len. The cells
    // that need the file's details stay empty where it could not be read.
    QString text(const Row &row, int column) const;
    QString size(qint64 bytes) const;
    QString date(const Fs::LocalTime &t) const;

private:
    QString m_group;
    SetNames::LocalePieces m_pieces; // a copy: the shared one follows the last locale asked for
};

// Row order for sorting by one column's texts, ignoring letter case; the size column (key 1)
// sorts by exact byte count when byBytes is set. Ties keep their order.
std::vector<int> sortedOrder(const std::vector<Row> &rows, const CellTexts &texts, const std::vector<int> &current,
                             int key, bool ascending, bool byBytes);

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
