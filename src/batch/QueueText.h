#pragma once

#include <QByteArray>
#include <QString>

class FolderReads;

// Queue text as the panes show it.
namespace QueueText {
// Windows-1252 without a leading UTF-8 byte-order mark.
QString decode(const QByteArray &bytes);
// The entries (lines that are not blank) of batch.que; -1 when it is missing or unreadable,
// -2 when it is too large to count quickly.
qsizetype countEntries(const QString &queuePath, FolderReads *reads = nullptr);
} // namespace QueueText
