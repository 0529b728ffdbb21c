/*
 * Checks the text of a run file piece by piece. feed() walks each byte and tracks the line number,
 * the current line's length, its last four bytes and whether a carriage return awaits its line
 * feed. endLine() checks each finished line, and finish() refuses text that ends inside a line.
 * refuse() keeps only the first reason, and once one is set, feed() and finish() return false at
 * once.
 */
#include "RunLines.h"

namespace
{

// Bytes a queue line may hold: printable Windows-1252, none of its five unused codes.
bool printable(unsigned char c)
{
    if (c < 0x20 || c == 0x7f)
        return false;
    return c != 0x81 && c != 0x8d && c != 0x8f && c != 0x90 && c != 0x9d;
}

} // namespace

bool RunLines::refuse(const QString &why)
{
    if (m_why.isEmpty())
        m_why = why;
    return false;
}

bool RunLines::endLine()
{
    const QString where = QStringLiteral("Zeile %1").arg(m_lines + 1);
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
    // At least five bytes are needed, so something must stand before ".SET": "a.set" passes, while
    // ".SET" alone (length 4) is refused.
    if (m_length < 5 || m_tail[0] != '.' || upper(m_tail[1]) != 'S' || upper(m_tail[2]) != 'E' ||
        upper(m_tail[3]) != 'T')
        return refuse(where + QStringLiteral(" nennt keine Set-Datei (.SET)"));
    ++m_lines;
    m_length = 0;
    return true;
}

bool RunLines::feed(QByteArrayView bytes)
{
    if (!m_why.isEmpty())
        return false;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // A carriage return must be followed directly by a line feed, so "\r\r\n" is refused.
        if (m_carriageReturn && c != '\n')
            return refuse(QStringLiteral("Zeile %1: Wagenrücklauf ohne Zeilenende").arg(m_lines + 1));
        if (c == '\r') {
            m_carriageReturn = true;
            continue;
        }
        if (c == '\n') {
            m_carriageReturn = false;
            if (!endLine())
                return false;
            continue;
        }
        if (!printable(c))
            return refuse(QStringLiteral("Zeile %1: Steuerzeichen 0x%2")
                              .arg(m_lines + 1)
                              .arg(int(c), 2, 16, QLatin1Char('0')));
        // Only printable bytes count: a line of 32768 bytes passes, and the 32769th byte is
        // refused.
        if (++m_length > maxLine)
            return refuse(QStringLiteral("Zeile %1 länger als 32 KB").arg(m_lines + 1));
        m_tail[0] = m_tail[1];
        m_tail[1] = m_tail[2];
        m_tail[2] = m_tail[3];
        m_tail[3] = ch;
    }
    return true;
}

bool RunLines::finish()
{
    if (!m_why.isEmpty())
        return false;
    // A carriage return still pending counts as an unfinished line. Empty text passes with zero
    // lines.
    if (m_length > 0 || m_carriageReturn)
        return refuse(QStringLiteral("letzte Zeile ohne Zeilenende"));
    return true;
}
