#include "SaveRun.h"

#include "SetFile.h"
#include "SetNames.h"
#include "core/TextLines.h"
#include "seams/Clock.h"
#include "files/DriveMap.h"
#include "files/FileSystem.h"
#include "files/FolderFiles.h"
#include "files/FolderReads.h"
#include "seams/InputProbe.h"
#include "core/ShownText.h"
#include "core/Win1252.h"

#include <QElapsedTimer>
#include <QSet>

#include <deque>

SaveRun::Result SaveRun::run(const Input &in, const QLocale &locale, const std::function<void(int)> &progress)
{
    Result r;
    const Clock &clock = Clock::instance();
    InputProbe &probe = InputProbe::instance();
    const int n = int(in.entries.size());
    // The batch and pictures folders are resolved and read once for the whole run.
    FolderReads ownReads;
    FolderReads &reads = in.reads ? *in.reads : ownReads;
    r.batchFolderMissing = !Fs::folderExists(in.batchFolder, &reads);
    Fs::FolderFiles pictures(in.picturesFolder, &reads);
    Fs::FolderFiles sets(in.batchFolder, &reads);
    r.batchFolderId = sets.id();
    // The pictures folder is read beside the batch folder, which the first question reads here.
    pictures.readAhead();
    QSet<QString> planned;
    // The suffix names the second: runs ask for it thousands of times within one.
    qint64 suffixSecond = -1;
    QString suffix;
    const auto suffixNow = [&]() -> const QString & {
        const QDateTime now = clock.now();
        if (now.toSecsSinceEpoch() != suffixSecond) {
            suffixSecond = now.toSecsSinceEpoch();
            suffix = SetNames::dateSuffix(now);
        }
        return suffix;
    };
    // The n-th name the set file of a stem may take that this run does not see taken.
    const auto freeStem = [&](const QString &stem, int &n) -> QString {
        for (;; ++n) {
            const QString candidate = SetNames::candidateStem(stem, n == 0 ? QString() : suffixNow(), n);
            if (!sets.exists(candidate + QStringLiteral(".set")) && !planned.contains(candidate))
                return candidate;
        }
    };
    const auto queueLineOf = [&](const SetFile::Names &names) -> QString {
        return names.batchFolder + names.setStem + QStringLiteral(".SET\r\n");
    };
    // The set files are written behind the loop (see writeLater); what became of each is
    // taken in order, with what it was made of kept until then.
    struct Written {
        SetFile::Names names;
        int n = 0; // which of the stem's candidate names it has
    };
    std::deque<Written> writing;
    // Another writer (a second run, the command line) may have created the name meanwhile: the
    // set file is created under the next free name, never over the other's file, and only a
    // file this run created is queued, once.
    const auto writeUnderAnotherName = [&](Written &w) {
        for (int tries = 0; tries < 1000; ++tries) {
            ++w.n;
            w.names.setStem = freeStem(w.names.modelStem, w.n);
            const Fs::Created c = sets.write(w.names.setStem + QStringLiteral(".set"),
                                             SetFile::bytes(w.names, in.options, locale, clock.now()));
            if (c != Fs::Created::Exists)
                return c;
        }
        return Fs::Created::Failed;
    };
    const auto takeWritten = [&](bool wait) {
        sets.collectWritten(
            [&](std::optional<Fs::Created> ended) {
                Written w = std::move(writing.front());
                writing.pop_front();
                // Dropped by a cancel before it began: not written, not failed.
                if (!ended)
                    return;
                Fs::Created created = *ended;
                if (created == Fs::Created::Exists)
                    created = writeUnderAnotherName(w);
                if (created == Fs::Created::Written) {
                    r.newLines += queueLineOf(w.names);
                    ++r.count;
                    ++r.written;
                } else {
                    // Topas would stop on a queued set file that is not there.
                    r.failed.append(w.names.setStem + QStringLiteral(".set"));
                }
            },
            wait);
    };
    const auto pressed = [&probe] { return probe.inputPending(); };
    // The files in work are finished; those handed over and not started are not written, as if
    // the run had written one by one.
    const auto cancelRun = [&] {
        sets.cancelWrites();
        takeWritten(true);
        r.cancelled = true;
    };
    int shown = -1;
    if (n > 0 && progress) {
        shown = SetNames::progressPercent(0, n);
        progress(shown);
    }
    // A file the run writes itself holds the loop for as long as the disk takes. Once one has
    // taken a while (a slow share), the run writes no more itself where a worker can: it waits
    // for the worker's room and looks at the input meanwhile; where it must write itself, it
    // looks at the input before each file, not only every few tens of milliseconds.
    bool slowDisk = false;
    for (int i = 0; i < n; ++i) {
        if (in.isSelected(i)) {
            const bool lookNow = slowDisk && !in.dryRun && sets.writesNextHere();
            if (lookNow ? probe.inputPendingNow() : probe.inputPending()) {
                cancelRun();
                return r;
            }
            const QString &entry = in.entries[i];
            const QString stem = SetNames::modelStem(entry);
            if (!SetNames::isSafeModelName(entry, stem)) {
                r.skipped.append(entry);
            } else {
                SetFile::Names names;
                names.batchFolder = in.namedBatchFolder.isEmpty() ? in.batchFolder : in.namedBatchFolder;
                names.modelFolder = in.modelFolder;
                names.picturesFolder = in.picturesFolder;
                names.modelStem = stem;
                names.pictureStem = stem;
                if (pictures.exists(stem + QStringLiteral(".tga")))
                    names.pictureStem += suffixNow();
                int candidate = 0;
                names.setStem = freeStem(stem, candidate);
                const QString queueLine = queueLineOf(names);
                if (in.dryRun) {
                    // What a real run would have created by now.
                    planned.insert(names.setStem);
                    r.newLines += queueLine;
                    ++r.count;
                } else if (r.batchFolderMissing) {
                    // Nothing can reach the disk; the pane still shows what would have been queued.
                    r.newLines += queueLine;
                    ++r.count;
                } else {
                    const QString setFile = names.setStem + QStringLiteral(".set");
                    const QByteArray bytes = SetFile::bytes(names, in.options, locale, clock.now());
                    if (slowDisk && !sets.waitForRoom(pressed)) {
                        cancelRun();
                        return r;
                    }
                    writing.push_back({names, candidate});
                    const bool here = sets.writesNextHere();
                    QElapsedTimer took;
                    took.start();
                    sets.writeLater(setFile, bytes);
                    if (here)
                        slowDisk = took.elapsed() >= 5;
                    takeWritten(false);
                }
            }
        }
        const int p = SetNames::progressPercent(i, n);
        if (p != shown && progress) {
            shown = p;
            progress(p);
        }
    }
    // The last files are waited for as the others were, looking at the input.
    if (!sets.waitForWrites(pressed)) {
        cancelRun();
        return r;
    }
    takeWritten(true);
    // A press while the last files were written still cancels: nothing is queued.
    if (n > 0 && !in.dryRun && probe.inputPendingNow())
        r.cancelled = true;
    return r;
}

QueueAppend::Outcome QueueAppend::write(const QString &batchFolder, const QString &newLines,
                                        const Fs::FolderId &folder, int lockWaitMs, const std::function<bool()> &stillMay)
{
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
    case Fs::AppendStatus::Saved:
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
    if (q.outcome != Outcome::Saved)
        return q;
    const QString path = batchFolder + QStringLiteral("batch.que");
    // The pane shows the whole queue when it is small enough to show; otherwise the new lines.
    bool truncated = false;
    // A queue too large to show is not read for it.
    const Fs::ReadResult shown = Fs::fileLen(path) > ShownText::maxBytes
                                     ? Fs::ReadResult{Fs::ReadStatus::TooLarge, {}}
                                     : Fs::readHead(path, ShownText::maxBytes, &truncated);
    if (shown.status == Fs::ReadStatus::Ok && !truncated &&
        ShownText::longestLine(TextLines::withoutByteOrderMark(shown.bytes)) <= ShownText::maxLine) {
        const QString text = QueueText::decode(shown.bytes);
        if (text.endsWith(newLines)) {
            q.text = text;
            q.newStart = text.size() - newLines.size();
            return q;
        }
    }
    q.wholeQueueShown = false;
    return q;
}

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
    return entries + (blank ? 0 : 1);
}

} // namespace QueueText
