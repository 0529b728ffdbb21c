#pragma once

#include "QueueAppend.h"
#include "Delivery.h"
#include "SaveRun.h"

#include <QStringList>

#include <functional>

// "Batch-Aufträge speichern" as the window and the command line both do it: the run's input
// from the settings and the choice of models, and every outcome's German message. The two
// only show what comes back.
namespace SaveStep
{

// The run's input. The picture options' gaps in `settings` are filled with their defaults
// (the window keeps the filled ones).
SaveRun::Input input(SharedState &settings, const QString &modelFolder, const QStringList &entries,
                     std::function<bool(int)> isSelected, bool dryRun = false);

// Why the queue was not changed; empty when it was saved.
QString queueProblem(QueueAppend::Outcome outcome, const QString &batchFolder);
// The set files that are written and wait to be queued by hand.
QString notQueued(qsizetype written);
QString failed(const QStringList &setFiles);
QString skipped(const QStringList &models);
QString tooLargeToShow();

// What became of one destination's share of a run, as the window's message line and the command
// line both tell it.
struct Report {
    enum class Verdict { AllQueued, SomeNotQueued, NothingQueued };
    // Each problem in a sentence of its own, led by the render machine's name where the share
    // went to one; empty when there is none.
    QStringList problems;
    // The share's lines went into a queue or an inbox (a dry run: would have).
    bool linesQueued = false;
    // Set files were written and not queued: they wait to be queued by hand.
    bool writtenNotQueued = false;
    Verdict verdict = Verdict::AllQueued;
};
// `wholeQueueShown` false when the pane could show only the new lines of the queue.
Report report(const Delivery::Part &part, bool dryRun, bool wholeQueueShown = true);

} // namespace SaveStep
