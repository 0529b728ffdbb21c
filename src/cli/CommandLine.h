#pragma once

#include <QStringList>

class QTextStream;

// Zerbalo without its window: "zerbalo speichern …" writes set files and queues them exactly as
// "Batch-Aufträge speichern" does, "zerbalo status" tells what waits in the batch folder.
namespace CommandLine {

enum ExitCode {
    AllQueued = 0,
    SomeNotQueued = 1, // models skipped or set files not written (each named on stderr), or the
                       // output could not be written
    UsageError = 2,
    NothingQueued = 3, // batch folder missing, queue unreadable or locked, run cancelled
};

// The program's arguments without its own name. `out` carries what scripts read (one queued set
// file a line, or the status); `err` the messages, in German. `outputClosed`: the caller found
// standard output closed (guardStandardStreams), so nothing printed there reaches anyone.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err, bool outputClosed = false);

// Fills the standard streams the caller closed with the null device, before anything else
// opens a file: a file opened later (a set file, the queue's new version) would otherwise get
// such a number, and what is printed would land in it. True when standard output was closed.
bool guardStandardStreams();

// True when the arguments ask for the command line rather than the window.
bool wanted(int argc);

} // namespace CommandLine
