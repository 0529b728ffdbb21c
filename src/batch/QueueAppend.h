#pragma once

#include "files/FileSystem.h"

#include <QString>

#include <functional>

// Appending the new lines to batch.que: the old content and the new lines replace the file in
// one piece, so that nothing of the old queue is ever lost.
struct QueueAppend {
    enum class Outcome {
        Saved,
        Unreadable,
        WriteFailed,
        FolderMissing,
        Locked,
        ReadOnly,
        IsLink,
        FolderMoved,
        Refused,
        LockDenied,
        LockNotAFile,
        SavedUnsynced, // in the queue, but the rename may not survive a power cut
    };
    Outcome outcome = Outcome::Saved;
    QString text;            // what the batch pane shows afterwards
    qsizetype newStart = 0;  // where the new lines begin in `text`
    // False when the queue is too large (or holds too long a line) to be shown: `text` then
    // holds the new lines alone.
    bool wholeQueueShown = true;

    // Waits up to lockWaitMs for another writer's lock on the queue. With `folder` valid (the
    // folder a run wrote its set files into), nothing is queued once the batch folder's path
    // leads elsewhere: FolderMoved.
    static QueueAppend append(const QString &batchFolder, const QString &newLines, const Fs::FolderId &folder = {},
                              int lockWaitMs = 10000);
    // What the pane shows after `newLines` were written with `outcome`.
    static QueueAppend shown(const QString &batchFolder, const QString &newLines, Outcome outcome);
    // What an append's status means to the user.
    static Outcome outcomeOf(Fs::AppendStatus status);
    // As append, for a caller that shows nothing of the queue: the queue is not read back.
    // `stillMay` as for Fs::appendAtomic.
    static Outcome write(const QString &batchFolder, const QString &newLines, const Fs::FolderId &folder = {},
                         int lockWaitMs = 10000, const std::function<bool()> &stillMay = {});
};
