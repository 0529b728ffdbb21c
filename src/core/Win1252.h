#pragma once

#include <QByteArray>
#include <QString>

// Single-byte Windows-1252 text, the code page that Topas and the settings files use.
// The five bytes that Windows-1252 leaves undefined map to the C1 controls of the same
// value, so any byte sequence survives a decode/encode round trip unchanged.
namespace Win1252 {

QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);
// Appends the text's bytes to `out`.
void appendEncoded(QByteArray &out, QStringView text);
// Writes the text's bytes to `out`, which has room for text.size() bytes.
void encodeInto(char *out, QStringView text);
// True when every character of the text has a Windows-1252 byte.
bool canEncode(const QString &text);

} // namespace Win1252
