#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TextLines {

// Lines of a Windows-1252 file; a line ends at CR LF, CR or LF, and the end is not part of it.
QStringList split(const QByteArray &bytes);
// Each line followed by CR LF, as Windows-1252.
QByteArray join(const QStringList &lines);

} // namespace TextLines

// The numeric value of the longest leading part of a text that forms a decimal number:
// blanks are skipped, a sign may lead, the decimal separator is the period. "7 Tage" gives 7,
// "2,5" gives 2, "abc" gives 0.
double leadingNumber(const QString &text);
