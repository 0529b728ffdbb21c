#pragma once

#include "QueueAppend.h"
#include "SaveRun.h"
#include "core/RenderMachines.h"
#include "files/Inbox.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <vector>

// Where the jobs of a save run go: this machine's queue, or the inbox of a queue that must not
// be written now (its Topas works through it, or it belongs to another render machine); and,
// with render machines set up, over which machines.
struct Destination {
    QString machine;     // empty: this machine
    QString folderHere;  // where the set files are written
    QString folderThere; // how the rendering machine names that folder in set files and queue lines
    bool own = true;     // this machine's own batch folder: its queue may be written here
    int weight = 1;
};

namespace Delivery
{

// The destinations a choice names: empty for this machine, a machine's name, or "alle" for every
// machine. Empty with `error` set when the name is not a machine's, or when "alle" is asked
// while lines of the machines file were left out (`refusedLines`): the jobs meant for those
// machines would go to the others without a word.
QList<Destination> destinations(const QString &choice, const QString &batchFolder,
                                const QList<RenderMachine> &machines, QString *error, int refusedLines = 0);

// Whether the run may append to the destination's queue itself: its own queue only, and only
// while Topas (`programPath`) does not run on this machine.
bool queueDirectly(const Destination &to, const QString &programPath);

// One destination's share of a run and what became of its lines.
struct Part {
    Destination to;
    SaveRun::Result run;
    bool viaInbox = false;
    QueueAppend::Outcome queued = QueueAppend::Outcome::Saved; // when written straight into the queue
    Fs::InboxPut put = Fs::InboxPut::Put;                      // when put into the inbox
    Fs::InboxState waiting;                                     // the inbox afterwards
    // Queued, but a Topas began during the replace: the lines wait in the inbox as well, to be
    // confirmed in the queue (a Topas that read the queue a moment before would lose them).
    bool topasAppeared = false;
};
struct Spread {
    std::vector<Part> parts;
    bool cancelled = false;
};

// The save run for `in`'s chosen models, spread over the destinations by weight in model order,
// each share's lines queued or put into the inbox. A cancel stops it at once: the share in work
// and those after it are not queued. progress(percent) as for SaveRun::run, over each share.
Spread run(const SaveRun::Input &in, const QList<Destination> &to, const QString &programPath,
           const QLocale &locale, const std::function<void(int)> &progress);

// What the user hears of a share that went into an inbox, or why it could not.
QString inboxMessage(const Part &part);

// What waits for a machine: the jobs in its queue, those in its inbox, when its queue last
// changed; `stuck` when jobs wait and the queue has not changed for an hour (its Topas may not
// be working through it).
struct Waiting {
    qsizetype queued = -1; // -1: no queue, -2: too large to count quickly
    qint64 inInbox = 0;
    QDateTime changed;
    bool stuck = false;
    bool folderFound = true;
};
Waiting waiting(const Destination &at, const QDateTime &now);
// One line of it, in German: "12 in batch.que, 3 im Eingang, geändert 13.12.26 12:00".
QString describe(const Waiting &w);

} // namespace Delivery
