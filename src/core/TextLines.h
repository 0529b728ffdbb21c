#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TextLines {

// Lines of a Windows-1252 file; a line ends at CR LF, CR or LF, and the end is not part of it.
QStringList split(const QByteArray &bytes);
// The same of a text already decoded.
QStringList splitText(const QString &text);

// How a settings file that an editor may have saved is encoded: Windows-1252 (the program's
// own), or UTF-8 with or without a byte-order mark (Notepad's default).
enum class Encoding { Windows1252, Utf8, Utf8WithMark };
// UTF-8 when the bytes begin with its byte-order mark or are valid UTF-8 with a byte beyond
// ASCII; otherwise Windows-1252, which every byte sequence is.
Encoding encodingOf(const QByteArray &bytes);
QString decode(const QByteArray &bytes, Encoding encoding);
// Each line followed by CR LF, in the encoding.
QByteArray join(const QStringList &lines, Encoding encoding);
// The bytes without a leading UTF-8 byte-order mark: one left by an editor is no part of the
// first line.
QByteArray withoutByteOrderMark(QByteArray bytes);
// Each line followed by CR LF, as Windows-1252.
QByteArray join(const QStringList &lines);

// The lines of a small settings file. A leading UTF-8 byte-order mark (left by an editor) is
// dropped; a line longer than any setting can be, and whatever lies beyond the first megabyte,
// is left out but keeps its place as an empty line, so that lines read by position stay put.
// So is a line with a control character or a byte that Windows-1252 leaves undefined: it
// would reach every set file (a folder name, an option) as it is.
struct SettingsFile {
    bool found = false;
    Encoding encoding = Encoding::Windows1252;
    QStringList lines;
    int skippedLines = 0;
    QList<int> refusedLines; // counted from 1
};
// With `editorsEncodings`, a file in UTF-8 is read as such (see encodingOf); otherwise every
// file is Windows-1252.
SettingsFile readSettingsFile(const QString &path, bool editorsEncodings = false);
// What the message line says of the lines the file had to leave out, naming the file.
QStringList leftOutNotes(const QString &fileName, const SettingsFile &file);
// A control character, or what an undefined byte of Windows-1252 decodes to.
bool hasControlCharacter(QStringView text);

} // namespace TextLines

// The numeric value of the longest leading part of a text that forms a decimal number:
// blanks are skipped, a sign may lead, the decimal separator is the period. "7 Tage" gives 7,
// "2,5" gives 2, "abc" gives 0.
double leadingNumber(const QString &text);
