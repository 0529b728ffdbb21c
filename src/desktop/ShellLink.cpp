#include "ShellLink.h"

#include "core/Win1252.h"

#include <QRegularExpression>
#include <QtEndian>

namespace {

void put32(QByteArray &b, quint32 v)
{
    char d[4];
    qToLittleEndian(v, d);
    b.append(d, 4);
}

void put16(QByteArray &b, quint16 v)
{
    char d[2];
    qToLittleEndian(v, d);
    b.append(d, 2);
}

void putUnicodeString(QByteArray &b, const QString &s)
{
    put16(b, quint16(s.size()));
    for (QChar c : s)
        put16(b, c.unicode());
}

constexpr quint32 HasLinkInfo = 0x02;
constexpr quint32 HasWorkingDir = 0x10;
constexpr quint32 HasIconLocation = 0x40;
constexpr quint32 IsUnicode = 0x80;

QByteArray utf16z(const QString &s)
{
    QByteArray b;
    for (QChar c : s)
        put16(b, c.unicode());
    put16(b, 0);
    return b;
}

// The target's location. The path is stored twice: in the code page for old readers, and as
// UTF-16, so that a folder such as "c:\Apps\Łódź\" survives (the shell prefers that copy).
QByteArray linkInfo(const QString &localBasePath)
{
    const QByteArray path = Win1252::encode(localBasePath) + '\0';
    const QByteArray unicodePath = utf16z(localBasePath);
    QByteArray volume;
    put32(volume, 0x11);       // VolumeIDSize: 16 bytes and an empty label
    put32(volume, 3);          // DRIVE_FIXED
    put32(volume, 0);          // serial number
    put32(volume, 0x10);       // VolumeLabelOffset
    volume.append('\0');
    const quint32 headerSize = 0x24; // with the two Unicode offsets
    const quint32 volumeOffset = headerSize;
    const quint32 pathOffset = volumeOffset + quint32(volume.size());
    const quint32 suffixOffset = pathOffset + quint32(path.size());
    const quint32 unicodePathOffset = suffixOffset + 1;
    const quint32 unicodeSuffixOffset = unicodePathOffset + quint32(unicodePath.size());
    const quint32 total = unicodeSuffixOffset + 2;
    QByteArray info;
    put32(info, total);
    put32(info, headerSize);
    put32(info, 1);            // VolumeIDAndLocalBasePath
    put32(info, volumeOffset);
    put32(info, pathOffset);
    put32(info, 0);            // no network location
    put32(info, suffixOffset);
    put32(info, unicodePathOffset);
    put32(info, unicodeSuffixOffset);
    info += volume;
    info += path;
    info.append('\0');         // empty common path suffix
    info += unicodePath;
    put16(info, 0);            // empty Unicode common path suffix
    return info;
}

} // namespace

QByteArray ShellLink::bytes() const
{
    QString iconPath = iconLocation;
    int iconIndex = 0;
    const qsizetype comma = iconLocation.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        iconPath = iconLocation.left(comma).trimmed();
        iconIndex = iconLocation.mid(comma + 1).trimmed().toInt();
    }
    QByteArray b;
    put32(b, 0x4C);
    // LinkCLSID 00021401-0000-0000-C000-000000000046
    b.append(QByteArray::fromHex("0114020000000000c000000000000046"));
    put32(b, HasLinkInfo | HasWorkingDir | HasIconLocation | IsUnicode);
    put32(b, 0x20);            // FILE_ATTRIBUTE_ARCHIVE
    for (int i = 0; i < 6; ++i)
        put32(b, 0);           // creation, access and write times
    put32(b, 0);               // file size
    put32(b, quint32(iconIndex));
    put32(b, quint32(windowStyle));
    put16(b, 0);               // hot key
    put16(b, 0);
    put32(b, 0);
    put32(b, 0);
    b += linkInfo(targetPath);
    putUnicodeString(b, workingDirectory);
    putUnicodeString(b, iconPath);
    put32(b, 0);               // terminal block
    return b;
}

QString expandEnvironmentStrings(const QString &text)
{
    static const QRegularExpression ref(QStringLiteral("%([^%]+)%"));
    QString out;
    qsizetype last = 0;
    auto it = ref.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        out += qEnvironmentVariableIsSet(name.toLocal8Bit().constData())
                   ? qEnvironmentVariable(name.toLocal8Bit().constData())
                   : m.captured(0);
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}
