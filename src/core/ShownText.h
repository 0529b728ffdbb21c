#pragma once

#include <QByteArrayView>

#include <algorithm>

// How much text a pane takes. Laying out more, or a longer line, would hold up the window for
// seconds to minutes.
namespace ShownText {

constexpr qint64 maxBytes = 4 * 1024 * 1024;
constexpr qsizetype maxLine = 10000;

// The longest run of characters between two line breaks (CR or LF) of a single-byte text.
inline qsizetype longestLine(QByteArrayView bytes)
{
    qsizetype longest = 0, current = 0;
    for (const char c : bytes) {
        current = (c == '\n' || c == '\r') ? 0 : current + 1;
        longest = std::max(longest, current);
    }
    return longest;
}

} // namespace ShownText
