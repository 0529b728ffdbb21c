#pragma once

#include "QueueAppend.h"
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

// The message line after a run that was not cancelled: each problem, or empty when there is
// none.
QStringList problems(const SaveRun::Result &run, QueueAppend::Outcome queue, bool wholeQueueShown,
                     const QString &batchFolder);

} // namespace SaveStep
