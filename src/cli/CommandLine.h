#pragma once

#include <QStringList>

class QTextStream;

// Zerbalo without its window: "zerbalo speichern …" writes set files and queues them exactly as
// "Batch-Aufträge speichern" does, "zerbalo status" tells what waits in the batch folder.
namespace CommandLine {

enum ExitCode {
    AllQueued = 0,
    SomeNotQueued = 1, // models skipped or set files not written; each named on stderr
    UsageError = 2,
    NothingQueued = 3, // batch folder missing, queue unreadable or locked, run cancelled
};

// The program's arguments without its own name. `out` carries what scripts read (one queued set
// file a line, or the status); `err` the messages, in German.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

// True when the arguments ask for the command line rather than the window.
bool wanted(int argc);

} // namespace CommandLine
