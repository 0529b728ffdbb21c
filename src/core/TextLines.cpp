/*
 * Splits, joins and decodes the lines of small text files in Windows-1252 or UTF-8, and reads
 * settings files within limits on size and content. readSettingsFile chooses the encoding, splits
 * the text and blanks each line that is too long, cut off or holds a control character, keeping
 * its place; leftOutNotes turns those counts into German messages. leadingNumber, outside the
 * namespace, reads a number from the start of a text.
 */
#include "TextLines.h"

#include "files/FileSystem.h"
#include "core/Win1252.h"

#include <QStringDecoder>

#include <algorithm>

namespace TextLines {

QStringList split(const QByteArray &bytes)
{
    return splitText(Win1252::decode(bytes));
}

// Each terminator ends a line, so "a\r\n\r\nb" gives "a", "" and "b"; a final terminator adds no
// empty line, and an empty text gives no lines.
QStringList splitText(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QByteArray join(const QStringList &lines)
{
    QString text;
    for (const QString &l : lines)
        text += l + QLatin1String("\r\n");
    return Win1252::encode(text);
}

Encoding encodingOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8WithMark;
    // Pure ASCII reads the same either way, so it stays Windows-1252 and is written back so.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return Encoding::Windows1252;
    // Decodes the whole buffer at once; any invalid sequence sets hasError, and Windows-1252 is
    // chosen.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? Encoding::Windows1252 : Encoding::Utf8;
}

QString decode(const QByteArray &bytes, Encoding encoding)
{
    if (encoding == Encoding::Windows1252)
        return Win1252::decode(bytes);
    return QString::fromUtf8(withoutByteOrderMark(bytes));
}

QByteArray join(const QStringList &lines, Encoding encoding)
{
    if (encoding == Encoding::Windows1252)
        return join(lines);
    QString text;
    for (const QString &l : lines)
        text += l + QLatin1String("\r\n");
    // The byte-order mark is written back only for a file that had one.
    return (encoding == Encoding::Utf8WithMark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
}

QByteArray withoutByteOrderMark(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return bytes;
}

SettingsFile readSettingsFile(const QString &path, bool editorsEncodings)
{
    // Reads one megabyte at most; a line over 4096 characters counts as skipped.
    constexpr qint64 maxBytes = 1 << 20;
    constexpr qsizetype maxLine = 4096;
    SettingsFile file;
    bool truncated = false;
    Fs::ReadResult r = Fs::readHead(path, maxBytes, &truncated);
    if (r.status != Fs::ReadStatus::Ok)
        return file;
    file.found = true;
    file.encoding = editorsEncodings ? encodingOf(r.bytes) : Encoding::Windows1252;
    // The mark is stripped on both paths: here directly, and inside decode for UTF-8.
    file.lines = file.encoding == Encoding::Windows1252 ? split(withoutByteOrderMark(r.bytes))
                                                        : splitText(decode(r.bytes, file.encoding));
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        // Cut off at the first megabyte, the last line is not whole either.
        const bool cut = truncated && i == file.lines.size() - 1;
        if (file.lines[i].size() > maxLine || cut) {
            file.lines[i].clear();
            ++file.skippedLines;
        } else if (hasControlCharacter(file.lines[i])) {
            file.lines[i].clear();
            // Lines with a control character are recorded by number, counted from 1; over-long
            // ones are only counted.
            file.refusedLines.append(int(i) + 1);
        }
    }
    return file;
}

QStringList leftOutNotes(const QString &fileName, const SettingsFile &file)
{
    QStringList notes;
    if (file.skippedLines > 0)
        notes << fileName + QStringLiteral(": %1 zu lange Zeile(n) übersprungen").arg(file.skippedLines);
    if (!file.refusedLines.isEmpty()) {
        QStringList numbers;
        for (int n : file.refusedLines)
            numbers << QString::number(n);
        notes << fileName + (numbers.size() == 1 ? QStringLiteral(": Zeile ") : QStringLiteral(": Zeilen ")) +
                     numbers.join(QStringLiteral(", ")) + QStringLiteral(" mit Steuerzeichen verworfen");
    }
    return notes;
}

bool hasControlCharacter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        // C0 controls (tab included), DEL and the C1 range; the last is also what the undefined
        // Windows-1252 bytes decode to.
        return u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0);
    });
}

} // namespace TextLines

// Blanks and tabs are skipped anywhere, even between digits ("1 2" gives 12); only ASCII digits
// count, and a late sign or a second point ends the number ("-3.5.1" gives -3.5).
double leadingNumber(const QString &text)
{
    QString digits;
    bool seenDigit = false, seenPoint = false, seenSign = false;
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && !seenSign && !seenDigit && !seenPoint) {
            seenSign = true;
            digits += c;
        } else if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
            digits += c;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            digits += c;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return 0;
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0;
}
