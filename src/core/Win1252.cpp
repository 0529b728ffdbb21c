/*
 * Converts between Windows-1252 bytes and Qt strings through a 32-entry table for the bytes 0x80
 * to 0x9F; every other byte stands for the character of its own value. Encoding looks characters
 * up in reverse and writes "?" for any without a byte; canEncode tells beforehand whether that
 * would happen.
 */
#include "Win1252.h"

#include <array>

namespace {

// Unicode of the bytes 0x80..0x9F.
constexpr std::array<char16_t, 32> high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The character's byte, or -1: ASCII and 0xA0 to 0xFF map directly, anything else by a linear
// search of the table.
int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (high[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

namespace Win1252 {

QString decode(const QByteArray &bytes)
{
    // One character per byte, so both sizes match exactly.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

QByteArray encode(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteFor(text[i].unicode());
        d[i] = static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

void encodeInto(char *d, QStringView text)
{
    const char16_t *src = text.utf16();
    // Nearly every text the program writes is plain ASCII: two simple passes the compiler can
    // vectorise, and the table only for the rest.
    char16_t high = 0;
    // The OR of all code units stays below 0x80 only when each one is ASCII, which then copies
    // byte for byte.
    for (qsizetype i = 0; i < text.size(); ++i)
        high |= src[i];
    if (high < 0x80) {
        for (qsizetype i = 0; i < text.size(); ++i)
            d[i] = char(src[i]);
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = src[i];
        const int b = (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) ? c : byteFor(c);
        d[i] = static_cast<char>(b < 0 ? '?' : b);
    }
}

void appendEncoded(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    // Grows the array by one byte per character and encodes straight into the new tail.
    out.resize(at + text.size());
    encodeInto(out.data() + at, text);
}

bool canEncode(const QString &text)
{
    for (QChar c : text)
        if (byteFor(c.unicode()) < 0)
            return false;
    return true;
}

} // namespace Win1252
