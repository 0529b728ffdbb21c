#pragma once

#include "FileSystem.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The inbox beside a queue: the folder "eingang\" in the batch folder. A writer that must not
// touch batch.que (Topas works through it, or it belongs to another machine) puts its lines
// there, one file per run; only the taking step moves them into the queue, on the machine that
// owns it while its Topas does not run. No two parties ever rewrite one shared file: a run's
// file arrives whole under a name of its own, and only the taking step removes it.
namespace Fs
{

enum class InboxPut { Put, FolderMissing, WriteFailed, NotAFolder };
// One run's queue lines (each ended by CR LF) as one new file of the batch folder's inbox, under
// a name no other run, process or machine takes; names begin with a number taken under the
// inbox's own lock, so that runs are taken in the order they arrived, whatever the writers'
// clocks say. The set files the lines name reach the disk first.
// `toConfirm`: the lines were appended to the queue already, but a Topas began meanwhile and
// may have read the queue before: the taking step appends only those it does not find there.
InboxPut putInInbox(const QString &batchFolder, const QByteArray &lines, const QDateTime &now, bool toConfirm = false);

struct InboxState {
    int runs = 0;       // files waiting
    qint64 lines = 0;   // queue lines in them
    QDateTime oldest;   // when the oldest of them was put there (invalid when none)
    QStringList refused; // files that are no run, each "name: why"; they stay
    QString problem;     // why the inbox itself cannot be used
};
InboxState inboxState(const QString &batchFolder);
// Whether any run waits, from the folder's listing alone (no file is read).
bool inboxWaits(const QString &batchFolder);

struct Taken {
    AppendStatus status = AppendStatus::Saved;
    int runs = 0;
    qint64 lines = 0;
    int unreadable = 0;  // run files that could not be read or are no run; they stay
    QStringList refused; // those, each "name: why"
    QString problem;     // why the inbox itself cannot be used
    // A Topas began during the replace: the runs taken stay in the inbox to be confirmed.
    bool topasAppeared = false;
};
// Moves the inbox's lines into batch.que, in the order the runs arrived, in one replace under
// the queue's lock, and then removes the files taken. Files are read piece by piece: memory
// stays small whatever they hold. A crash at any point neither loses nor doubles a line:
// the next writer of the queue finishes or forgets the step (see Inbox.cpp). `stillMay`, where
// given, is asked right before the replace: false leaves everything as it is (Refused); and
// once more after it: false then keeps the runs taken, to be confirmed (topasAppeared).
Taken takeInbox(const QString &batchFolder, int lockWaitMs = 10000, const std::function<bool()> &stillMay = {});

} // namespace Fs
