#include "MainWindow.h"

#include "widgets/Contrast.h"
#include "core/Counted.h"

#include "batch/QueueText.h"
#include "batch/SaveStep.h"
#include "core/FolderSettings.h"
#include "files/DriveMap.h"
#include "widgets/FileListBox.h"
#include "files/FileSystem.h"
#include "files/FolderReads.h"
#include "files/Inbox.h"
#include "files/RunningPrograms.h"
#include "widgets/LabelFit.h"
#include "widgets/LinePane.h"
#include "files/NameWatch.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>

namespace
{

// What tells one version of the queue from the next without reading it.
QString queueStamp(const QString &path, FolderReads *reads = nullptr)
{
    const qint64 size = Fs::fileLen(path, reads);
    if (size < 0)
        return QStringLiteral("-");
    return QString::number(size) + QLatin1Char('/') +
           QString::number(Fs::fileDateTime(path, reads).toMSecsSinceEpoch());
}

QStringList droppedPaths(const QMimeData *mime)
{
    QStringList paths;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

QString MainWindow::queuePath() const
{
    return state.batchFolder + QStringLiteral("batch.que");
}

qsizetype MainWindow::queueEntries(const QString &path, FolderReads *reads)
{
    // The label, the live view and the save run all ask after one change: the queue, up to
    // megabytes, is read once for each version of it.
    const QString stamp = queueStamp(path, reads);
    if (path != m_countedPath || stamp != m_countedStamp) {
        m_countedPath = path;
        m_countedStamp = stamp;
        m_countedEntries = QueueText::countEntries(path, reads);
    }
    return m_countedEntries;
}

bool MainWindow::showQueueLabel(FolderReads *reads)
{
    const QString path = setList->path() +
                         (setList->path().endsWith(QLatin1Char('\\')) ? QString() : QStringLiteral("\\")) +
                         QStringLiteral("batch.que");
    const bool present = Fs::fileExists(path, reads);
    QPalette p = queueStatusLabel->palette();
    // Green or red in the shade that reads on the theme's window, in the label's small face.
    p.setColor(QPalette::WindowText,
               Contrast::readable(present ? QColor(0, 255, 0) : QColor(255, 0, 0), p.color(QPalette::Window)));
    queueStatusLabel->setPalette(p);
    QString text = present ? QStringLiteral("Batch.que vorhanden") : QStringLiteral("Batch.que fehlt");
    const qsizetype entries = present ? queueEntries(path, reads) : -1;
    if (entries >= 0)
        text += QStringLiteral(" – ") + Counted::of(entries, "Auftrag", "Aufträge");
    // Jobs waiting beside the queue are the queue's too, only later.
    const qint64 waiting = Fs::inboxState(path.chopped(9)).lines;
    if (waiting > 0)
        text += QStringLiteral(" + %1 im Eingang").arg(waiting);
    queueStatusLabel->setText(text);
    queueStatusLabel->setToolTip(text);
    // The count makes the text longer than its place: a smaller face keeps it whole.
    LabelFit::fit(queueStatusLabel, 9.75);
    return present;
}

void MainWindow::watchBatchFolder(FolderReads *reads)
{
    if (!m_queueWatcher) {
        m_queueWatcher = new QFileSystemWatcher(this);
        m_folderWatch = new NameWatch(this);
        // Changes come in bursts (a copy, then a rename): one look after they settle.
        m_queueSettle = new QTimer(this);
        m_queueSettle->setSingleShot(true);
        m_queueSettle->setInterval(150);
        connect(m_queueSettle, &QTimer::timeout, this, &MainWindow::followQueue);
        connect(m_folderWatch, &NameWatch::changed, m_queueSettle, qOverload<>(&QTimer::start));
        connect(m_queueWatcher, &QFileSystemWatcher::fileChanged, m_queueSettle, qOverload<>(&QTimer::start));
        // Where the file system sends no events (a network share), a slow look of its own.
        auto *poll = new QTimer(this);
        poll->setInterval(2000);
        connect(poll, &QTimer::timeout, this, &MainWindow::pollQueue);
        poll->start();
    }
    const QString folder = DriveMap::toHost(state.batchFolder, nullptr, reads);
    // The folder tells when the queue appears, leaves or is replaced by a rename; the queue file
    // itself when it is written in place. A replaced queue is another file: watched anew.
    m_folderWatch->watch(!folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString(),
                         QStringLiteral("batch.que"));
    const QStringList files = m_queueWatcher->files();
    if (!files.isEmpty())
        m_queueWatcher->removePaths(files);
    const QString queue = DriveMap::toHost(queuePath(), nullptr, reads);
    if (!queue.isEmpty() && QFileInfo(queue).isFile())
        m_queueWatcher->addPath(queue);
    m_queueStamp = queueStamp(queuePath(), reads);
    m_queueEntries = queueEntries(queuePath(), reads);
}

void MainWindow::showOwnQueueChange()
{
    FolderReads reads;
    setCountLabel->setText(QString::number(setList->listCount()));
    showQueueLabel(&reads);
    if (m_setPaneShowsQueueStatus && !setPane->document()->isModified())
        showQueueStatus(&reads);
    watchBatchFolder(&reads);
}

void MainWindow::takeWaitingJobs()
{
    // Only this machine's own queue, and only while its Topas does not work through it.
    if (!Fs::inboxWaits(state.batchFolder) || RunningPrograms::runs(state.programPath))
        return;
    // A lock another writer holds is waited for at the next look, not here: the window stays live.
    const Fs::Taken t =
        Fs::takeInbox(state.batchFolder, 200, [this] { return !RunningPrograms::runs(state.programPath); });
    QString said;
    const bool taken = t.status == Fs::AppendStatus::Saved || t.status == Fs::AppendStatus::SavedUnsynced;
    if (taken && t.lines > 0)
        said = Counted::of(t.lines, "Auftrag", "Aufträge") + QStringLiteral(" aus dem Eingang übernommen");
    if (t.topasAppeared)
        said += QStringLiteral(" - Topas hat dabei begonnen: die Aufträge bleiben im Eingang, bis sie bestätigt sind");
    if (t.status == Fs::AppendStatus::SavedUnsynced)
        said += QStringLiteral(" - ") + SaveStep::queueProblem(QueueAppend::outcomeOf(t.status), state.batchFolder);
    else if (!taken && t.status != Fs::AppendStatus::Locked && t.status != Fs::AppendStatus::Refused)
        said = QStringLiteral("Eingang nicht übernommen: ") +
               SaveStep::queueProblem(QueueAppend::outcomeOf(t.status), state.batchFolder);
    // What stays in the inbox is named: the first of them, and how many.
    if (!t.problem.isEmpty())
        said += (said.isEmpty() ? QString() : QStringLiteral(" - ")) + t.problem;
    if (!t.refused.isEmpty())
        said += (said.isEmpty() ? QString() : QStringLiteral(" - ")) +
                Counted::of(t.refused.size(), "Datei", "Dateien") + QStringLiteral(" im Eingang nicht übernommen: ") +
                t.refused.first();
    // A problem that stays is said once, not at every look.
    if (!said.isEmpty() && said != m_takeSaid)
        setStatus(said);
    m_takeSaid = t.status == Fs::AppendStatus::Saved ? QString() : said;
}

ChangeStamp MainWindow::batchFolderStamp() const
{
    // The folder's own times move with every name that comes, goes or is renamed in it (the
    // queue in any spelling, set files, the inbox folder); the queue's with a write in place;
    // the inbox's with every run file.
    const QString folder = DriveMap::toHost(state.batchFolder);
    if (folder.isEmpty())
        return ChangeStamp(QStringList());
    // The queue as the last look found it spelt (finding it anew could list the whole folder).
    const bool known = !m_queueHost.isEmpty() && QFileInfo(m_queueHost).path() == folder;
    return ChangeStamp({folder, known ? m_queueHost : folder + QStringLiteral("/batch.que"),
                        folder + QStringLiteral("/eingang")});
}

void MainWindow::pollQueue()
{
    // Most slow looks find nothing new: asked from outside first, the folder is listed and the
    // queue read only when something moved. Jobs in the inbox wait for Topas to end, which no
    // file tells: looked after at every round while they wait.
    if (!saving() && !m_inboxWaited && batchFolderStamp().unchangedSince(m_lookedAt))
        return;
    followQueue();
}

void MainWindow::followQueue()
{
    // Nothing is refreshed while a run works; it looks again once the run is over.
    if (saving()) {
        m_queueSettle->start();
        return;
    }
    // Taken before the look, so that a change during it moves the next stamp.
    m_lookedAt = batchFolderStamp();
    takeWaitingJobs();
    const QString path = queuePath();
    // One look at the batch folder answers this round's questions about the queue, whatever
    // its spelling; the next round looks anew.
    FolderReads reads;
    const qint64 waiting = Fs::inboxState(state.batchFolder).lines;
    m_inboxWaited = waiting != 0;
    const QString stamp = queueStamp(path, &reads) + QLatin1Char('|') + QString::number(waiting);
    // The same look of the folder finds the queue's spelling, for the next round's stamp.
    const QString host = DriveMap::toHost(path, nullptr, &reads);
    m_queueHost = host;
    if (stamp == m_queueStamp)
        return;
    m_queueStamp = stamp;
    // A file replaced by a rename is no longer the one watched.
    if (!host.isEmpty() && QFileInfo(host).isFile() && !m_queueWatcher->files().contains(host))
        m_queueWatcher->addPath(host);
    const qsizetype before = m_queueEntries;
    m_queueEntries = queueEntries(path, &reads);
    showQueueLabel(&reads);
    if (Fs::listFolderText(setList->path())
            .compare(Fs::listFolderText(state.batchFolder), Qt::CaseInsensitive) == 0) {
        // The set list follows, keeping what the user selected in it.
        const std::vector<bool> flags = setList->selectionFlags();
        QSet<QString> chosen;
        for (int i = 0; i < setList->listCount(); ++i)
            if (flags[i])
                chosen.insert(setList->list(i));
        setList->refresh();
        for (int i = 0; i < setList->listCount(); ++i)
            if (chosen.contains(setList->list(i)))
                setList->setSelected(i, true);
        setCountLabel->setText(QString::number(setList->listCount()));
    }
    // What the user edits in the set pane is never replaced.
    if (!setPane->document()->isModified()) {
        // Like every change of the pane, the program's own enables "speichern".
        if (m_setPaneShowsQueueStatus) {
            showQueueStatus();
        } else if (m_setPaneShowsQueue) {
            setPane->loadFile(path);
            m_setPaneShowsQueue = true;
        }
    }
    if (before > 0 && m_queueEntries <= 0 && m_queueEntries != -2)
        setStatus(QStringLiteral("Batch-Aufträge abgearbeitet ") + timePanel->text() +
                  QStringLiteral(" Uhr"));
}

bool MainWindow::handleDrop(QObject *watched, QEvent *event)
{
    const bool onList = watched == modelList->viewport();
    const bool onFolderBox = watched == modelsFolderEdit;
    if (!onList && !onFolderBox)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!drag->mimeData()->hasUrls())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = droppedPaths(drop->mimeData());
        if (paths.isEmpty())
            return false;
        drop->acceptProposedAction();
        if (onList)
            dropModels(paths);
        else
            dropModelsFolder(paths.first());
        return true;
    }
    default:
        return false;
    }
}

void MainWindow::dropModels(const QStringList &hostPaths)
{
    QString folder;
    for (const QString &p : hostPaths) {
        const QFileInfo fi(p);
        if (fi.isDir()) {
            setStatus(QStringLiteral("Ordner können nicht als Modelle abgelegt werden: ") +
                      DriveMap::fromHost(p));
            return;
        }
        if (!folder.isEmpty() && fi.absolutePath() != folder) {
            setStatus(QStringLiteral("Nur Modelle aus einem Ordner ablegen, nicht aus mehreren"));
            return;
        }
        folder = fi.absolutePath();
    }
    const QString folderText = DriveMap::fromHost(folder);
    if (!modelList->setPath(folderText)) {
        setStatus(QStringLiteral("Ordner nicht gefunden: ") + folderText);
        return;
    }
    modelsFolderEdit->setText(FolderSettings::asFolder(folderText));
    {
        // The dropped files are the choice: the date filters do not choose anew.
        const QSignalBlocker blockToday(todayBox);
        const QSignalBlocker blockDaysBack(daysBackBox);
        todayBox->setChecked(false);
        daysBackBox->setChecked(false);
    }
    QSet<QString> names;
    for (const QString &p : hostPaths)
        names.insert(QFileInfo(p).fileName());
    const auto positions = [&] {
        std::vector<int> found;
        for (int i = 0; i < modelList->listCount(); ++i)
            if (names.contains(modelList->list(i)))
                found.push_back(i);
        return found;
    };
    std::vector<int> chosen = positions();
    if (chosen.size() < size_t(names.size()) && !allFilesBox->isChecked()) {
        // A dropped file the pattern hides: the list shows every file.
        allFilesBox->setChecked(true);
        chosen = positions();
    }
    modelList->refresh();
    modelList->selectEntries(chosen);
    showModelCount();
    showPreview();
}

void MainWindow::dropModelsFolder(const QString &hostPath)
{
    const QFileInfo fi(hostPath);
    if (!fi.isDir()) {
        setStatus(QStringLiteral("Nur einen Ordner hier ablegen: ") + DriveMap::fromHost(hostPath));
        return;
    }
    const QString folderText = DriveMap::fromHost(fi.absoluteFilePath());
    if (!modelList->setPath(folderText)) {
        setStatus(QStringLiteral("Ordner nicht gefunden: ") + folderText);
        return;
    }
    state.modelsFolder = FolderSettings::asFolder(folderText);
    modelsFolderEdit->setText(state.modelsFolder);
    showModelCount();
    // An earlier refusal and the earlier choice's preview belong to the folder shown before: the
    // new folder starts with nothing chosen.
    setStatus(state.modelsFolder);
    batchPane->clear();
    showBatchCount(QStringLiteral("0"));
}
