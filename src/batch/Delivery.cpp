/*
 * Resolves a choice of render machine into destinations and carries a save run to each one, either
 * straight into its batch.que or through its inbox. destinations turns the choice into a list; run
 * splits the chosen models among those destinations by weight and runs SaveRun::run once for each
 * destination that takes any. Each result is queued directly only when its destination is this
 * machine and the program at programPath is not running; otherwise it goes to the inbox.
 * inboxMessage and describe turn the outcomes of run and waiting into German text for the user.
 */
#include "Delivery.h"
#include "core/Counted.h"

#include "QueueText.h"
#include "SaveStep.h"
#include "core/Win1252.h"
#include "files/RunningPrograms.h"
#include "seams/Clock.h"

namespace Delivery
{

// An empty list means nothing may be saved, and error, if given, says why. An empty choice means
// this machine's batch folder alone, with weight 1.
QList<Destination> destinations(const QString &choice, const QString &batchFolder,
                                const QList<RenderMachine> &machines, QString *error, int refusedLines)
{
    const Destination here{QString(), batchFolder, batchFolder, true, 1};
    const auto of = [&](const RenderMachine &m) {
        // A machine entry that names this machine's own batch folder is this machine.
        const bool own = m.folderHere.compare(batchFolder, Qt::CaseInsensitive) == 0;
        return Destination{m.name, m.folderHere, m.folderThere, own, m.weight};
    };
    if (choice.isEmpty())
        return {here};
    if (choice.compare(QLatin1String("alle"), Qt::CaseInsensitive) == 0) {
        // With "alle", a single refused line in the machine list blocks the whole spread, so that
        // no machine silently misses its share.
        if (refusedLines > 0) {
            if (error)
                *error = QStringLiteral("Render_Rechner.txt: ") +
                         Counted::of(refusedLines, "Zeile", "Zeilen") +
                         QStringLiteral(" verworfen, nichts gespeichert: über alle Rechner wird erst verteilt, "
                                        "wenn jede Zeile gilt");
            return {};
        }
        if (machines.isEmpty())
            return {here};
        QList<Destination> all;
        for (const RenderMachine &m : machines)
            all << of(m);
        return all;
    }
    // Any other choice must name a configured machine, compared case-insensitively.
    for (const RenderMachine &m : machines)
        if (m.name.compare(choice, Qt::CaseInsensitive) == 0)
            return {of(m)};
    if (error)
        *error = QStringLiteral("Rechner nicht eingerichtet: ") + choice;
    return {};
}

// Both conditions must hold: another machine's folder, or a running program, sends the run to the
// inbox instead.
bool queueDirectly(const Destination &to, const QString &programPath)
{
    return to.own && !RunningPrograms::runs(programPath);
}

Spread run(const SaveRun::Input &in, const QList<Destination> &to, const QString &programPath,
           const QLocale &locale, const std::function<void(int)> &progress)
{
    Spread s;
    // Which destination takes each chosen model, in model order.
    std::vector<int> chosen;
    for (int i = 0; i < in.entries.size(); ++i)
        if (in.isSelected(i))
            chosen.push_back(i);
    std::vector<int> weights;
    for (const Destination &d : to)
        weights.push_back(d.weight);
    // Spread gives one destination index per chosen model, in model order. For example, with
    // entries 0..4 and 1, 3 and 4 selected, chosen is {1,3,4}; a share of {0,1,0} makes takerOf
    // {-1,0,-1,1,0}.
    const std::vector<int> share = RenderMachines::spread(weights, int(chosen.size()));
    std::vector<int> takerOf(size_t(in.entries.size()), -1);
    // The bound on share keeps the loop inside both vectors if spread returns fewer indices than
    // there are chosen models.
    for (size_t k = 0; k < chosen.size() && k < share.size(); ++k)
        takerOf[size_t(chosen[k])] = share[k];
    for (int d = 0; d < to.size(); ++d) {
        // A machine without a share gets no run (and no empty queue); this machine alone, with
        // nothing chosen, gets its run as before: it makes the queue if there is none.
        if (to.size() > 1 && std::find(takerOf.begin(), takerOf.end(), d) == takerOf.end())
            continue;
        // Each destination gets its own copy of the input. Its selection is narrowed to the models
        // that takerOf gives to it.
        SaveRun::Input mine = in;
        mine.batchFolder = to[d].folderHere;
        // An empty namedBatchFolder means the folder is named the same on both machines.
        mine.namedBatchFolder = to[d].folderThere == to[d].folderHere ? QString() : to[d].folderThere;
        mine.isSelected = [&takerOf, d](int i) { return takerOf[size_t(i)] == d; };
        // What the caller read of its batch folder is no help for another machine's.
        if (!to[d].own)
            mine.reads = nullptr;
        Part part;
        part.to = to[d];
        part.run = SaveRun::run(mine, locale, progress);
        // The last look before anything is queued: a stop after it comes too late to undo.
        if (!in.dryRun && Background::stopped(in.stop))
            part.run.cancelled = true;
        // A cancelled run ends the whole spread: later destinations get no run, and the cancelled
        // part is still returned.
        if (part.run.cancelled) {
            s.cancelled = true;
            s.parts.push_back(std::move(part));
            return s;
        }
        if (!in.dryRun) {
            const bool direct = queueDirectly(to[d], programPath);
            if (direct) {
                // Topas may start while the queue is copied: asked again right before the replace.
                part.queued = QueueAppend::write(mine.batchFolder, part.run.newLines, part.run.batchFolderId, 10000,
                                                 [&] { return !RunningPrograms::runs(programPath); });
                // Saved and SavedUnsynced both mean the lines reached batch.que.
                const bool queued = part.queued == QueueAppend::Outcome::Saved ||
                                    part.queued == QueueAppend::Outcome::SavedUnsynced;
                // The last look, after the replace.
                if (queued && RunningPrograms::runs(programPath)) {
                    part.topasAppeared = true;
                    part.put = Fs::putInInbox(mine.batchFolder, Win1252::encode(part.run.newLines),
                                              Clock::instance().now(), true);
                }
            }
            // The inbox also takes what the direct append refused. The count of waiting lines is
            // read only after the put.
            if (!direct || part.queued == QueueAppend::Outcome::Refused) {
                part.viaInbox = true;
                part.put = Fs::putInInbox(mine.batchFolder, Win1252::encode(part.run.newLines), Clock::instance().now());
                part.waiting = Fs::inboxState(mine.batchFolder);
            }
        }
        s.parts.push_back(std::move(part));
    }
    return s;
}

QString inboxMessage(const Part &part)
{
    // The machine prefix is left out for this machine itself, whose destination has no machine
    // name.
    const QString who = part.to.machine.isEmpty() ? QString() : QStringLiteral("Rechner ") + part.to.machine + QStringLiteral(": ");
    switch (part.put) {
    case Fs::InboxPut::FolderMissing:
        return who + SaveStep::queueProblem(QueueAppend::Outcome::FolderMissing, part.to.folderHere);
    case Fs::InboxPut::WriteFailed:
        return who + QStringLiteral("Eingang nicht beschreibbar: ") + part.to.folderHere + QStringLiteral("eingang\\");
    case Fs::InboxPut::NotAFolder:
        // A link could send the run elsewhere; something else of that name is no inbox.
        return who + QStringLiteral("Eingang ist kein Ordner (oder eine Verknüpfung): ") + part.to.folderHere +
               QStringLiteral("eingang\\");
    case Fs::InboxPut::Put:
        break;
    }
    const QString waiting = Counted::of(part.waiting.lines, "Auftrag wartet", "Aufträge warten") + QStringLiteral(" im Eingang");
    // For this machine the only reason for an inbox is a running Topas, so the message says the
    // jobs wait for it to end.
    if (part.to.own)
        return QStringLiteral("Topas arbeitet: ") + waiting +
               (part.waiting.lines == 1 ? QStringLiteral(" und wird übernommen, sobald Topas beendet ist")
                                        : QStringLiteral(" und werden übernommen, sobald Topas beendet ist"));
    return who + waiting;
}

// When the folder is missing, every other field keeps its default.
Waiting waiting(const Destination &at, const QDateTime &now)
{
    Waiting w;
    w.folderFound = Fs::folderExists(at.folderHere);
    if (!w.folderFound)
        return w;
    const QString queue = at.folderHere + QStringLiteral("batch.que");
    w.queued = QueueText::countEntries(queue);
    w.inInbox = Fs::inboxState(at.folderHere).lines;
    w.changed = Fs::fileDateTime(queue);
    // A count of -2 means batch.que is very large, which is taken as jobs waiting. A count of -1
    // means there is no batch.que.
    const bool jobsWait = w.queued > 0 || w.queued == -2 || w.inInbox > 0;
    // A queue file with no valid date never counts as stuck. For example, jobs waiting with a
    // change 3601 seconds before now is stuck; one 3600 seconds before is not.
    w.stuck = jobsWait && w.changed.isValid() && w.changed.secsTo(now) > 3600;
    return w;
}

QString describe(const Waiting &w)
{
    if (!w.folderFound)
        return QStringLiteral("Batch-Ordner nicht gefunden");
    QString text = w.queued == -1   ? QStringLiteral("keine batch.que")
                   : w.queued == -2 ? QStringLiteral("batch.que sehr groß")
                                    : QString::number(w.queued) + QStringLiteral(" in batch.que");
    text += QStringLiteral(", ") + QString::number(w.inInbox) + QStringLiteral(" im Eingang");
    if (w.changed.isValid())
        text += QStringLiteral(", geändert ") + QLocale().toString(w.changed, QLocale::ShortFormat);
    if (w.stuck)
        text += QStringLiteral(" – seit über einer Stunde unverändert");
    return text;
}

} // namespace Delivery
