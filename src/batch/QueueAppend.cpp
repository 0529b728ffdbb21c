/*
 * Writes new lines into batch.que and works out what the batch pane shows afterwards. write
 * encodes the lines as Windows-1252 and hands them to the file system's atomic append, whose
 * status outcomeOf turns into an outcome. append passes that outcome to shown, which reads the
 * queue back only after a save.
 */
#include "QueueAppend.h"

#include "QueueText.h"
#include "core/ShownText.h"
#include "core/TextLines.h"
#include "core/Win1252.h"

QueueAppend::Outcome QueueAppend::write(const QString &batchFolder, const QString &newLines,
                                        const Fs::FolderId &folder, int lockWaitMs, const std::function<bool()> &stillMay)
{
    // A missing batch folder is reported before any append is tried.
    if (!Fs::folderExists(batchFolder))
        return Outcome::FolderMissing;
    return outcomeOf(Fs::appendAtomic(batchFolder + QStringLiteral("batch.que"), Win1252::encode(newLines),
                                      lockWaitMs, folder, stillMay)
                         .status);
}

QueueAppend::Outcome QueueAppend::outcomeOf(Fs::AppendStatus status)
{
    switch (status) {
    case Fs::AppendStatus::Unreadable:
        // Writing the new lines alone would drop every entry still waiting in the queue.
        return Outcome::Unreadable;
    case Fs::AppendStatus::WriteFailed:
        return Outcome::WriteFailed;
    case Fs::AppendStatus::Locked:
        return Outcome::Locked;
    case Fs::AppendStatus::ReadOnly:
        return Outcome::ReadOnly;
    case Fs::AppendStatus::IsLink:
        return Outcome::IsLink;
    case Fs::AppendStatus::FolderMoved:
        return Outcome::FolderMoved;
    case Fs::AppendStatus::Refused:
        return Outcome::Refused;
    case Fs::AppendStatus::LockDenied:
        return Outcome::LockDenied;
    case Fs::AppendStatus::LockNotAFile:
        return Outcome::LockNotAFile;
    case Fs::AppendStatus::SavedUnsynced:
        return Outcome::SavedUnsynced;
    case Fs::AppendStatus::Saved:
        // Saved leaves the switch for the single Saved return below it.
        break;
    }
    return Outcome::Saved;
}

QueueAppend QueueAppend::append(const QString &batchFolder, const QString &newLines, const Fs::FolderId &folder,
                                int lockWaitMs)
{
    return shown(batchFolder, newLines, write(batchFolder, newLines, folder, lockWaitMs));
}

QueueAppend QueueAppend::shown(const QString &batchFolder, const QString &newLines, Outcome outcome)
{
    QueueAppend q;
    q.text = newLines;
    q.outcome = outcome;
    // Nothing is read back after a failed append: `text` keeps the new lines alone and newStart
    // stays 0.
    if (q.outcome != Outcome::Saved && q.outcome != Outcome::SavedUnsynced)
        return q;
    const QString path = batchFolder + QStringLiteral("batch.que");
    // The pane shows the whole queue when it is small enough to show; otherwise the new lines.
    bool truncated = false;
    // A queue too large to show is not read for it.
    const Fs::ReadResult shown = Fs::fileLen(path) > ShownText::maxBytes
                                     ? Fs::ReadResult{Fs::ReadStatus::TooLarge, {}}
                                     : Fs::readHead(path, ShownText::maxBytes, &truncated);
    // The whole queue is shown only when it was read completely and no line is longer than the
    // pane allows.
    if (shown.status == Fs::ReadStatus::Ok && !truncated &&
        ShownText::longestLine(TextLines::withoutByteOrderMark(shown.bytes)) <= ShownText::maxLine) {
        const QString text = QueueText::decode(shown.bytes);
        // newStart can point at the new lines only when the queue ends with them: a text of 100
        // characters ending in 30 new ones gives newStart 70.
        if (text.endsWith(newLines)) {
            q.text = text;
            q.newStart = text.size() - newLines.size();
            return q;
        }
    }
    // Reached when the queue is too large, unreadable, holds too long a line or does not end with
    // the new lines.
    q.wholeQueueShown = false;
    return q;
}
