#pragma once

#include "core/SharedState.h"
#include "files/FileSystem.h"

#include <QLocale>
#include <QStringList>

#include <functional>

class FolderReads;

// One run of "Batch-Aufträge speichern": a set file per selected model and the new
// queue lines for batch.que.
class SaveRun
{
public:
    struct Input {
        QString batchFolder;
        // The batch folder as the machine that renders names it, in the set files and the
        // queue lines; empty when that is `batchFolder` (this machine's own).
        QString namedBatchFolder;
        QString picturesFolder;
        QString modelFolder;
        SharedState options;
        QStringList entries;
        std::function<bool(int)> isSelected;
        // Works out every name as the run would, but writes nothing.
        bool dryRun = false;
        // What the caller has read of the folders (and may have started reading ahead); the
        // run reads its own where none is given.
        FolderReads *reads = nullptr;
    };

    struct Result {
        bool cancelled = false;
        int count = 0;          // models whose queue line was collected
        int written = 0;        // set files written (all of them queued unless the run was cancelled)
        QString newLines;       // the collected queue lines, each ended by CR LF
        QStringList failed;     // set files (names) that could not be written, and are not queued
        QStringList skipped;    // model names that cannot become a set file safely
        bool batchFolderMissing = false;
        // The folder the set files went into; the queue is appended only there.
        Fs::FolderId batchFolderId;
    };

    // progress(percent) is called whenever the progress caption would change, the first time
    // before the first entry, so that a run shows at once that it has started.
    static Result run(const Input &in, const QLocale &locale, const std::function<void(int)> &progress);
};

// Appending the new lines to batch.que: the old content and the new lines replace the file in
// one piece, so that nothing of the old queue is ever lost.
struct QueueAppend {
    enum class Outcome { Saved, Unreadable, WriteFailed, FolderMissing, Locked, ReadOnly, IsLink, FolderMoved, Refused };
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

// Queue text as the panes show it.
namespace QueueText {
// Windows-1252 without a leading UTF-8 byte-order mark.
QString decode(const QByteArray &bytes);
// The entries (lines that are not blank) of batch.que; -1 when it is missing or unreadable,
// -2 when it is too large to count quickly.
qsizetype countEntries(const QString &queuePath, FolderReads *reads = nullptr);
} // namespace QueueText
