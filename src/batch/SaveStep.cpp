/*
 * Builds a save run's input from the settings and turns a delivered share's outcome into the
 * German messages and verdict the user sees. report first decides whether the share's lines
 * reached a queue: cancelled, dry run, missing folder, refused inbox put or failed queue write. It
 * then adds the partial problems and lowers a full success when any are found.
 */
#include "SaveStep.h"

namespace SaveStep
{

SaveRun::Input input(SharedState &settings, const QString &modelFolder, const QStringList &entries,
                     std::function<bool(int)> isSelected, bool dryRun)
{
    // The defaults go into the caller's settings themselves, so the copy in `options` carries
    // them.
    applyDefaultOptions(settings);
    SaveRun::Input in;
    in.batchFolder = settings.batchFolder;
    in.picturesFolder = settings.picturesFolder;
    in.modelFolder = modelFolder;
    in.options = settings;
    in.entries = entries;
    in.isSelected = std::move(isSelected);
    in.dryRun = dryRun;
    return in;
}

QString queueProblem(QueueAppend::Outcome outcome, const QString &batchFolder)
{
    switch (outcome) {
    case QueueAppend::Outcome::Saved:
        return {};
    case QueueAppend::Outcome::FolderMissing:
        return QStringLiteral("Batch-Ordner nicht gefunden: ") + batchFolder;
    case QueueAppend::Outcome::Unreadable:
        // Writing the new lines alone would drop every entry still waiting in the queue.
        return QStringLiteral("batch.que ist nicht lesbar und wurde nicht geändert");
    case QueueAppend::Outcome::WriteFailed:
        return QStringLiteral("batch.que konnte nicht gespeichert werden");
    case QueueAppend::Outcome::ReadOnly:
        return QStringLiteral("batch.que ist schreibgeschützt und wurde nicht geändert");
    case QueueAppend::Outcome::IsLink:
        return QStringLiteral("batch.que ist eine Verknüpfung und wurde nicht geändert");
    case QueueAppend::Outcome::FolderMoved:
        // The set files are in the folder the run began with, wherever it is now.
        return QStringLiteral("Batch-Ordner wurde während des Speicherns ersetzt, batch.que nicht geändert: ") +
               batchFolder;
    case QueueAppend::Outcome::Refused:
        return QStringLiteral("batch.que wurde nicht geändert: Topas hat eben begonnen");
    case QueueAppend::Outcome::LockDenied:
        return QStringLiteral("batch.que.lock darf nicht geöffnet werden (keine Berechtigung), batch.que wurde nicht "
                              "geändert: ") +
               batchFolder;
    case QueueAppend::Outcome::LockNotAFile:
        return QStringLiteral("batch.que.lock ist keine Datei (ein Ordner oder eine Verknüpfung), batch.que wurde "
                              "nicht geändert: ") +
               batchFolder;
    case QueueAppend::Outcome::SavedUnsynced:
        return QStringLiteral("batch.que gespeichert, aber der Batch-Ordner konnte nicht auf den Datenträger "
                              "geschrieben werden: nach einem Stromausfall fehlen die neuen Einträge vielleicht");
    case QueueAppend::Outcome::Locked:
        return QStringLiteral("batch.que wird von einem anderen Programm geschrieben (batch.que.lock) und "
                              "wurde nicht geändert");
    }
    // Reached only with a value outside the listed outcomes.
    return {};
}

QString notQueued(qsizetype written)
{
    return QString::number(written) + QStringLiteral(" Set-Datei(en) geschrieben, nicht in batch.que eingetragen");
}

QString failed(const QStringList &setFiles)
{
    return QString::number(setFiles.size()) + QStringLiteral(" Set-Datei(en) nicht geschrieben: ") +
           setFiles.join(QStringLiteral(", "));
}

QString skipped(const QStringList &models)
{
    return QString::number(models.size()) + QStringLiteral(" Modell(e) übersprungen (Dateiname ungeeignet): ") +
           models.join(QStringLiteral(", "));
}

QString tooLargeToShow()
{
    return QStringLiteral("batch.que ist zu groß für die Anzeige, gezeigt sind die neuen Einträge");
}

Report report(const Delivery::Part &part, bool dryRun, bool wholeQueueShown)
{
    using Verdict = Report::Verdict;
    const SaveRun::Result &run = part.run;
    const QString &batchFolder = part.to.folderHere;
    // Empty for this machine, so its messages carry no prefix; for machine X they begin "Rechner
    // X: ".
    const QString who =
        part.to.machine.isEmpty() ? QString() : QStringLiteral("Rechner ") + part.to.machine + QStringLiteral(": ");
    Report r;
    QStringList &out = r.problems;
    // Why the lines reached no queue, if they did not.
    QString notQueuedBecause;
    // The first check that applies decides: a cancel outweighs a dry run, and a dry run counts as
    // queued without any queue being touched.
    if (run.cancelled)
        notQueuedBecause = QStringLiteral("Abgebrochen.");
    else if (dryRun)
        r.linesQueued = true;
    else if (run.batchFolderMissing)
        notQueuedBecause = who + queueProblem(QueueAppend::Outcome::FolderMissing, batchFolder);
    else if (part.viaInbox && part.put != Fs::InboxPut::Put)
        notQueuedBecause = Delivery::inboxMessage(part);
    else if (!part.viaInbox && part.queued != QueueAppend::Outcome::Saved &&
             part.queued != QueueAppend::Outcome::SavedUnsynced)
        notQueuedBecause = who + queueProblem(part.queued, batchFolder);
    else
        r.linesQueued = true;
    // With the put done the lines also wait safely in the inbox; otherwise the message says Topas
    // may have missed them and why the inbox failed as well.
    if (part.topasAppeared)
        out << who +
                   (part.put == Fs::InboxPut::Put
                        ? QStringLiteral("Topas hat während des Eintragens begonnen: die neuen Aufträge bleiben "
                                         "zusätzlich im Eingang, bis die nächste Übernahme sie in batch.que bestätigt")
                        : QStringLiteral("Topas hat während des Eintragens begonnen und hat die neuen Aufträge "
                                         "vielleicht nicht gesehen; ") +
                              Delivery::inboxMessage(part));
    // Queued, but not known to be on the disk: said, and not a full success.
    const bool unsynced = !part.viaInbox && !dryRun && r.linesQueued && part.queued == QueueAppend::Outcome::SavedUnsynced;
    if (unsynced)
        out << who + queueProblem(part.queued, batchFolder);
    // A share that arrived in an inbox is still reported, so the user knows its jobs wait there.
    if (part.viaInbox && r.linesQueued)
        out << Delivery::inboxMessage(part);
    if (!notQueuedBecause.isEmpty()) {
        out << notQueuedBecause;
        // Any reason not to queue sets NothingQueued, whatever else is found below.
        r.verdict = Verdict::NothingQueued;
        // Only set files this run wrote: with the batch folder missing its lines name files that
        // were never made.
        if (run.written > 0 && !run.batchFolderMissing) {
            out << who + notQueued(run.written);
            r.writtenNotQueued = true;
        }
    }
    // Said even when the lines were queued, since the pane then shows the new lines alone.
    if (!wholeQueueShown)
        out << who + tooLargeToShow();
    // Two failures give "2 Set-Datei(en) nicht geschrieben: a.set, b.set".
    if (!run.failed.isEmpty())
        out << who + failed(run.failed);
    if (!run.skipped.isEmpty())
        out << who + skipped(run.skipped);
    // Only an AllQueued verdict is lowered: ten models with one skipped give SomeNotQueued, while
    // NothingQueued stays.
    if (r.verdict == Verdict::AllQueued &&
        (!run.failed.isEmpty() || !run.skipped.isEmpty() || unsynced || part.topasAppeared))
        r.verdict = Verdict::SomeNotQueued;
    return r;
}

} // namespace SaveStep
