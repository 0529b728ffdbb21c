#include "MainWindow.h"
#include "core/Counted.h"

#include "batch/SaveRun.h"
#include "batch/Delivery.h"
#include "batch/SaveStep.h"
#include "core/RenderMachines.h"
#include "batch/SetNames.h"
#include "files/DriveMap.h"
#include "widgets/FileListBox.h"
#include "files/Background.h"
#include "files/FileSystem.h"
#include "core/Heap.h"
#include "seams/InputProbe.h"
#include "widgets/InputGate.h"
#include "widgets/LinePane.h"
#include "widgets/TextPane.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

void MainWindow::saveJobs()
{
    // One press is one run: whatever reaches here while a run works does not start another.
    if (m_save)
        return;
    const std::vector<bool> flags = modelList->selectionFlags();
    SaveRun::Input in = SaveStep::input(state, modelList->path(), modelList->entries(),
                                        [flags](int i) { return flags[size_t(i)]; });
    m_save = std::make_unique<SaveInWork>();
    in.stop = &m_save->stop;
    batchPane->clear();
    batchPane->setVisible(false);
    Heap::returnFreePages();
    previewButton->setText(QStringLiteral("0 %"));
    // The run reads the clock, the locale and the file layer's seams on its own thread; the
    // window is only shown the progress, through its own event loop.
    const auto progress = [this](int percent) {
        QMetaObject::invokeMethod(
            this, [this, percent] {
                if (m_save)
                    previewButton->setText(QString::number(percent) + QStringLiteral(" %"));
            },
            Qt::QueuedConnection);
    };
    const QString picturesFolder = in.picturesFolder;
    // Everything the run reads, the machines file and the queue it shows afterwards included,
    // is read on its thread: the window's thread never waits for a share.
    m_save->task = Background::runThen(
        this,
        [in = std::move(in), choice = m_machineChoice, programPath = state.programPath, locale = QLocale(),
         progress] {
            SaveInWork::Result out;
            const RenderMachines::Read machines = RenderMachines::read();
            const QList<Destination> to =
                Delivery::destinations(choice, in.batchFolder, machines.machines, &out.refused, machines.refused);
            if (to.isEmpty() && machines.refused > 0)
                out.refused += QStringLiteral(" - ") + machines.notes.join(QStringLiteral(" - "));
            if (to.isEmpty())
                return out;
            out.spread = Delivery::run(in, to, programPath, locale, progress);
            const std::vector<Delivery::Part> &parts = out.spread.parts;
            if (!out.spread.cancelled && parts.size() == 1 && !parts[0].viaInbox) {
                // This machine's queue alone: the pane shows it, the new lines chosen. The pane
                // keeps the only copy of what it shows (with a hundred thousand lines, megabytes).
                Delivery::Part &part = out.spread.parts[0];
                out.queueShown = QueueAppend::shown(part.to.folderHere, part.run.newLines, part.queued);
                part.run.newLines = QString();
            }
            return out;
        },
        [this, picturesFolder](SaveInWork::Result result) {
            m_save.reset();
            if (m_closeAfterSave) {
                close();
            } else if (!result.refused.isEmpty()) {
                batchPane->setVisible(true);
                previewButton->setText(QStringLiteral("Vorschau"));
                setStatus(result.refused);
            } else if (result.spread.cancelled) {
                showSaveCancelled(result.spread);
            } else {
                showSaved(result, picturesFolder);
            }
            emit saveEnded();
        });
}

void MainWindow::showSaveCancelled(Delivery::Spread &spread)
{
    SaveRun::Result &r = spread.parts.back().run;
    cancelLoop();
    // The set files written so far are not queued: the pane lists them, so that the user
    // can queue them by hand.
    batchPane->setText(std::move(r.newLines));
    batchPane->setVisible(true);
    previewButton->setText(QStringLiteral("Vorschau"));
    QStringList said;
    if (r.written > 0)
        said << SaveStep::notQueued(r.written);
    // The shares before the one the cancel stopped went to their queues or inboxes already.
    for (size_t i = 0; i + 1 < spread.parts.size(); ++i) {
        const Delivery::Part &part = spread.parts[i];
        const SaveStep::Report report = SaveStep::report(part, false);
        if (report.linesQueued && !part.viaInbox)
            said << QStringLiteral("Rechner ") + part.to.machine + QStringLiteral(": ") +
                        Counted::of(part.run.count, "Auftrag", "Aufträge") + QStringLiteral(" in batch.que eingetragen");
        said << report.problems;
    }
    if (!said.isEmpty())
        setStatus(status() + QStringLiteral(" - ") + said.join(QStringLiteral(" - ")));
}

void MainWindow::showSaved(SaveInWork::Result &result, const QString &picturesFolder)
{
    Delivery::Spread &spread = result.spread;
    WaitCursor wait;
    previewButton->setText(QStringLiteral("Vorschau"));
    int count = 0;
    for (const Delivery::Part &part : spread.parts)
        count += part.run.count;
    showBatchCount(QStringLiteral("+ ") + QString::number(count));
    batchPane->setVisible(true);
    QStringList problems;
    if (result.queueShown) {
        const Delivery::Part &part = spread.parts[0];
        QueueAppend &q = *result.queueShown;
        const qsizetype shownLength = q.text.size();
        batchPane->setText(std::move(q.text));
        batchPane->select(q.newStart, shownLength - q.newStart);
        problems = SaveStep::report(part, false, q.wholeQueueShown).problems;
    } else {
        // Several queues or an inbox: the pane shows the new lines, each machine's in turn.
        QString lines;
        for (const Delivery::Part &part : spread.parts) {
            lines += part.run.newLines;
            problems << SaveStep::report(part, false).problems;
        }
        batchPane->setText(std::move(lines));
    }
    showQueueStatus();
    // The set list is read once, for the queue file it then shows, and counted there.
    {
        // Checked here without its signal: the folder is listed once, below.
        const QSignalBlocker quiet(queueFilesBox);
        queueFilesBox->setChecked(true);
    }
    setListTypeToggled(queueFilesBox);
    setStatus(problems.isEmpty() ? picturesFolder : problems.join(QStringLiteral(" - ")));
    // The program's own change to the queue is no news to follow.
    watchBatchFolder();
}

void MainWindow::showQueueStatus(FolderReads *reads)
{
    const QString tail = QStringLiteral("Text-Inhalt\nEine Datei (*.set) anklicken");
    const bool present = showQueueLabel(reads);
    setSetPaneText((present
                        ? QStringLiteral("Es stehen (noch) Batch-Aufträge in der Datei.")
                        : QStringLiteral("Die Batch-Aufträge wurden abgearbeitet (leer) oder gelöscht.")) +
                   QStringLiteral("\n\n") + tail);
    m_setPaneShowsQueueStatus = true;
}

void MainWindow::showPreview()
{
    batchPane->clear();
    WaitCursor wait;
    const std::vector<bool> flags = modelList->selectionFlags();
    const QStringList &names = modelList->entries();
    QString lines;
    int count = 0;
    for (int i = 0; i < names.size(); ++i) {
        if (!flags[i])
            continue;
        lines += state.batchFolder;
        SetNames::appendSetName(lines, names[i]);
        lines += QLatin1Char('\n');
        ++count;
    }
    batchPane->setText(std::move(lines));
    showQueueStatus();
    showBatchCount(QString::number(count));
}

void MainWindow::markQueueFile()
{
    InputProbe &probe = InputProbe::instance();
    for (int i = 0; i < setList->listCount(); ++i) {
        if (probe.inputPending()) {
            cancelLoop();
            return;
        }
        if (setList->list(i) == QLatin1String("batch.que")) {
            setList->setSelected(i, true);
            m_setPaneHoldsFile = false;
            // The queue file is shown, but "speichern" must not write it over `setPaneFile`.
            setPane->loadFile(state.batchFolder + QStringLiteral("batch.que"));
            m_setPaneShowsQueueStatus = false;
            m_setPaneShowsQueue = true;
        }
    }
}
