/*
 * Turns queue bytes into pane text, and counts batch.que's non-blank lines in one streamed pass
 * over at most 16 MiB.
 */
#include "QueueText.h"

#include "core/TextLines.h"
#include "core/Win1252.h"
#include "files/FileSystem.h"

namespace QueueText
{

QString decode(const QByteArray &bytes)
{
    return Win1252::decode(TextLines::withoutByteOrderMark(bytes));
}

qsizetype countEntries(const QString &queuePath, FolderReads *reads)
{
    constexpr qint64 maxCounted = 16 * 1024 * 1024;
    bool truncated = false;
    qsizetype entries = 0;
    bool blank = true;
    const Fs::ReadStatus status =
        Fs::readHeadInChunks(queuePath, maxCounted, &truncated, [&](QByteArrayView bytes) {
            for (const char c : bytes) {
                // CR and LF each end a line, so for CR LF the LF meets `blank` still set and adds
                // nothing.
                if (c == '\n' || c == '\r') {
                    entries += blank ? 0 : 1;
                    blank = true;
                } else if (c != ' ' && c != '\t') {
                    blank = false;
                }
            }
        }, reads);
    if (status != Fs::ReadStatus::Ok)
        return -1;
    if (truncated)
        return -2;
    // A last line without a line end still counts.
    return entries + (blank ? 0 : 1);
}

} // namespace QueueText
