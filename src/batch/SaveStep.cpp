#include "SaveStep.h"

namespace SaveStep
{

SaveRun::Input input(SharedState &settings, const QString &modelFolder, const QStringList &entries,
                     std::function<bool(int)> isSelected, bool dryRun)
{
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
    case QueueAppend::Outcome::Locked:
        return QStringLiteral("batch.que wird von einem anderen Programm geschrieben (batch.que.lock) und "
                              "wurde nicht geändert");
    }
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

QStringList problems(const SaveRun::Result &run, QueueAppend::Outcome queue, bool wholeQueueShown,
                     const QString &batchFolder)
{
    QStringList out;
    if (queue != QueueAppend::Outcome::Saved) {
        out << queueProblem(queue, batchFolder);
        // The pane then lists the set files that are written and wait to be queued by hand.
        if (run.written > 0)
            out << notQueued(run.written);
    }
    if (!wholeQueueShown)
        out << tooLargeToShow();
    if (!run.failed.isEmpty())
        out << failed(run.failed);
    if (!run.skipped.isEmpty())
        out << skipped(run.skipped);
    return out;
}

} // namespace SaveStep
