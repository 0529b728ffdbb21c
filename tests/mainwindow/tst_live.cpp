/*
 * Tests that the main window follows batch.que while another process changes it, and that it
 * handles files and folders dropped onto its lists. Each test builds a MainFixture, writes files
 * under its prefix, starts the window, then changes files through the helpers below.
 * rewriteFromOutside writes a sibling file and moves it over the queue, removeFromOutside deletes
 * the queue, and drop sends a drag-enter and a drop carrying file URLs. The window learns of
 * outside changes asynchronously, so assertions poll the labels with timeouts.
 * Fs::setFaultForTests hooks are installed around a run and cleared afterwards.
 */
#include "MainFixture.h"

#include "files/ChangeStamp.h"
#include "files/NameWatch.h"

#include <QDropEvent>
#include <QFileSystemWatcher>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUrl>

// The window following batch.que while another program changes it, and models dropped onto it.
namespace
{

// Changes the queue from another process, the way Topas does: a new file renamed over it.
void rewriteFromOutside(const TestPrefix &p, const QByteArray &content)
{
    // p.host turns the prefix-relative name into a path on the real file system, the form QFile
    // and the external commands below need.
    const QString queue = p.host(QStringLiteral("c/topas/batch/batch.que"));
    // The new content goes to a sibling file with an added suffix, so the queue is never half
    // written and the later move stays within one folder.
    QFile tmp(queue + QStringLiteral(".topas"));
    // QVERIFY and QCOMPARE in a helper return only from the helper; the failure is recorded and
    // the calling test carries on to its own checks.
    QVERIFY(tmp.open(QIODevice::WriteOnly));
    tmp.write(content);
    tmp.close();
#ifdef Q_OS_WIN
    // No mv here: the test replaces the file itself, in two steps as Windows must.
    QFile::remove(queue);
    // QFile::rename refuses to overwrite an existing file, so the queue is removed first and is
    // briefly absent between the two calls.
    QVERIFY(QFile::rename(tmp.fileName(), queue));
#else
    // QProcess::execute blocks until mv exits and returns its exit code, so 0 means a process
    // other than the window's has replaced the queue.
    QCOMPARE(QProcess::execute(QStringLiteral("mv"), {tmp.fileName(), queue}), 0);
#endif
}

void removeFromOutside(const TestPrefix &p)
{
#ifdef Q_OS_WIN
    QVERIFY(QFile::remove(p.host(QStringLiteral("c/topas/batch/batch.que"))));
#else
    // As with mv above, a separate process deletes the file, and an exit code of 0 confirms it.
    QCOMPARE(QProcess::execute(QStringLiteral("rm"), {p.host(QStringLiteral("c/topas/batch/batch.que"))}), 0);
#endif
}

void drop(QWidget *target, const QStringList &hostPaths)
{
    // The QMimeData can live on the stack because both events go out synchronously through
    // sendEvent and are handled before the helper returns.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &p : hostPaths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    // The centre of the target's own rectangle lies inside the widget whatever its size; the enter
    // event takes an integer point, the drop event a QPointF.
    const QPointF at = target->rect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // The drop is sent only after the target accepted the drag-enter, the order a real drag
    // follows. A drop the window refuses must still be accepted here; it shows its refusal in the
    // status line, as dropsThatAreRefused checks.
    QVERIFY(enter.isAccepted());
    QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    QVERIFY(event.isAccepted());
}

} // namespace

// QTEST_MAIN runs each private slot as one test; a slot ending in _data supplies the rows that
// QFETCH reads in the slot of the same name.
class TestLive : public QObject
{
    Q_OBJECT
private slots:
    void queueFollowsOutsideChanges();
    void followsAFolderThatSendsNoEvents();
    void setPaneFollowsUnlessEdited();
    void noRefreshWhileARunWorks();
    void everyChangeOfTheSetPaneEnablesSaving_data();
    void everyChangeOfTheSetPaneEnablesSaving();
    void ownDeletionIsNotWorkedThrough();
    void droppedModelsAreSelected();
    void dropsThatAreRefused_data();
    void dropsThatAreRefused();
    void folderDroppedOnTheFolderBox();
};

void TestLive::queueFollowsOutsideChanges()
{
    MainFixture f;
    // Three CRLF-ended lines in the queue count as three jobs in the label below.
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\nc:\\b.SET\r\nc:\\c.SET\r\n");
    MainWindow &w = f.start();
    w.show();
    QCOMPARE(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 3 Aufträge"));
    rewriteFromOutside(f.p, "c:\\b.SET\r\nc:\\c.SET\r\n");
    // QTRY_COMPARE_WITH_TIMEOUT keeps processing events and retrying for up to 1000 ms, the time
    // the window has to notice the replaced file.
    QTRY_COMPARE_WITH_TIMEOUT(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 2 Aufträge"),
                              1000);
    rewriteFromOutside(f.p, "c:\\c.SET\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 1 Auftrag"),
                              1000);
    // Topas takes the last entry: the queue runs empty, and the message line says when.
    rewriteFromOutside(f.p, "");
    // An empty file still exists, so the label stays "vorhanden" and only the count drops to 0.
    QTRY_COMPARE_WITH_TIMEOUT(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 0 Aufträge"),
                              1000);
    QCOMPARE(w.status(), QStringLiteral("Batch-Aufträge abgearbeitet 12:00 Uhr"));
    removeFromOutside(f.p);
    // Deleting the queue switches the label to missing, and the set count and set pane follow in
    // the same step, as the next two checks show.
    QTRY_COMPARE_WITH_TIMEOUT(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que fehlt"), 1000);
    QCOMPARE(f.ui.setCountLabel->text(), QStringLiteral("0"));
    QVERIFY(f.ui.setPane->text().startsWith(QStringLiteral("Die Batch-Aufträge wurden abgearbeitet")));
    // Writing the queue anew after it was gone checks two things: the window still follows a file
    // that reappears, and the pane returns to the sentence for a present queue.
    rewriteFromOutside(f.p, "c:\\neu.SET\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 1 Auftrag"),
                              1000);
    QCOMPARE(f.ui.setCountLabel->text(), QStringLiteral("1"));
    QVERIFY(f.ui.setPane->text().startsWith(QStringLiteral("Es stehen (noch) Batch-Aufträge")));
}

void TestLive::followsAFolderThatSendsNoEvents()
{
    MainFixture f;
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\nc:\\b.SET\r\n");
    MainWindow &w = f.start();
    w.show();
    // A network share: the file system tells nothing, only the slow look finds changes.
    for (NameWatch *watch : w.findChildren<NameWatch *>())
        watch->watch(QString(), QString());
    // Only the watched file paths are removed from each QFileSystemWatcher; any directories it
    // watches stay.
    for (QFileSystemWatcher *watcher : w.findChildren<QFileSystemWatcher *>())
        if (!watcher->files().isEmpty())
            watcher->removePaths(watcher->files());
    rewriteFromOutside(f.p, "c:\\b.SET\r\n");
    // The timeout is 5000 ms rather than 1000 because, without notifications, only the periodic
    // look finds the change.
    QTRY_COMPARE_WITH_TIMEOUT(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 1 Auftrag"),
                              5000);
    // Once the folder's times have settled, the look asks them first; a change still shows.
    QTest::qWait(int(ChangeStamp::clockTickMs) + 500);
    rewriteFromOutside(f.p, "c:\\b.SET\r\nc:\\c.SET\r\nc:\\d.SET\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 3 Aufträge"),
                              5000);
    // The inbox file holds one job line; the count rising from 3 to 4 shows that its line was
    // added to the queue's three.
    f.p.write(QStringLiteral("c/topas/batch/eingang/0000000000000001_20261213T120000Z_h_1.auf"), "c:\\e.SET\r\n");
    // A run put into the inbox is taken into the queue (Topas does not work here).
    QTRY_COMPARE_WITH_TIMEOUT(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 4 Aufträge"),
                              5000);
}

void TestLive::setPaneFollowsUnlessEdited()
{
    MainFixture f;
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\nc:\\b.SET\r\n");
    MainWindow &w = f.start();
    w.show();
    // markQueueAction loads the queue's text into the set pane, which from then on follows the
    // queue.
    f.ui.markQueueAction->trigger();
    QCOMPARE(f.ui.setPane->text(), QStringLiteral("c:\\a.SET\r\nc:\\b.SET\r\n"));
    rewriteFromOutside(f.p, "c:\\b.SET\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(f.ui.setPane->text(), QStringLiteral("c:\\b.SET\r\n"), 1000);
    // Once the user edits it, the pane is left alone; the label still follows.
    f.ui.setPane->setFocus();
    // keyClicks sends real key events to the focused pane, the way a user types, rather than
    // setting its text from code.
    QTest::keyClicks(f.ui.setPane, QStringLiteral("x"));
    const QString edited = f.ui.setPane->text();
    rewriteFromOutside(f.p, "");
    // Waiting for the label to reach 0 proves the emptied queue was processed before the pane is
    // checked to be unchanged.
    QTRY_COMPARE_WITH_TIMEOUT(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 0 Aufträge"),
                              1000);
    QCOMPARE(f.ui.setPane->text(), edited);
}

void TestLive::noRefreshWhileARunWorks()
{
    MainFixture f;
    // All twenty models are of age 0 and so are selected at start-up; one save run therefore
    // writes twenty set files.
    for (int i = 0; i < 20; ++i)
        f.model(QStringLiteral("m%1.mdl").arg(i), 0);
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\n");
    MainWindow &w = f.start();
    w.show();
    // A share where each set file takes 100 ms: the run works for about a second.
    Fs::setFaultForTests([](Fs::Op op, const QString &) {
        if (op == Fs::Op::Write)
            QThread::msleep(100);
        return false;
    });
    QSignalSpy ended(&w, &MainWindow::saveEnded);
    f.ui.saveJobsButton->click();
    // The queue gains a second line while the run is still writing.
    rewriteFromOutside(f.p, "c:\\a.SET\r\nc:\\b.SET\r\n");
    // After 600 ms the run must still be going, and the label must still show the single job from
    // before the outside change.
    QTest::qWait(600);
    QVERIFY(w.saving());
    QCOMPARE(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 1 Auftrag"));
    QVERIFY(ended.wait(10000));
    // The hook is cleared once the run has ended so later writes are not slowed. The 22 below is
    // the queue's two lines, as changed outside, plus the twenty set files the run appended.
    Fs::setFaultForTests(nullptr);
    // The run appended to the queue as it found it, and the window follows from there.
    QCOMPARE(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 22 Aufträge"));
}

void TestLive::everyChangeOfTheSetPaneEnablesSaving_data()
{
    // What changed the pane last; then the queue changes outside and the pane follows it.
    QTest::addColumn<QString>("change");
    // The three rows change the pane in different ways: a save run, a confirmed delete-all, and
    // the queue shown through markQueueAction.
    QTest::newRow("a save run") << "save";
    QTest::newRow("alle löschen") << "delete all";
    QTest::newRow("the queue shown") << "queue";
}

// Every change of the set pane, the program's own included, enables "speichern"; nothing but
// the start disables it again, also not the pane following the queue.
void TestLive::everyChangeOfTheSetPaneEnablesSaving()
{
    QFETCH(QString, change);
    MainFixture f;
    f.model(QStringLiteral("Stuhl.mdl"), 0);
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\n");
    MainWindow &w = f.start();
    w.show();
    // Right after start the pane has not changed, so "speichern" starts disabled.
    QVERIFY(!f.ui.saveSetButton->isEnabled());
    if (change == QLatin1String("save")) {
        f.save();
    } else if (change == QLatin1String("delete all")) {
        // The Ok answer is queued before the click, so the delete-all question is answered without
        // a dialog.
        f.prompter.answers.push_back(Prompter::Ok);
        f.ui.deleteAllButton->click();
    } else {
        f.ui.markQueueAction->trigger();
    }
    QVERIFY(f.ui.saveSetButton->isEnabled());
    rewriteFromOutside(f.p, "c:\\b.SET\r\n");
    // Once the label shows the new count, the pane has followed the queue as well.
    QTRY_COMPARE_WITH_TIMEOUT(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 1 Auftrag"), 3000);
    // The short wait lets updates that trail the queue change run before the button is checked
    // again.
    QTest::qWait(100);
    QVERIFY(f.ui.saveSetButton->isEnabled());
}

void TestLive::ownDeletionIsNotWorkedThrough()
{
    MainFixture f;
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\n");
    MainWindow &w = f.start();
    w.show();
    f.prompter.answers.push_back(Prompter::Ok);
    f.ui.deleteAllButton->click();
    // Here the window deleted the queue itself, not another process.
    QVERIFY(!f.p.exists(QStringLiteral("c/topas/batch/batch.que")));
    const QString said = w.status();
    // The 600 ms give any notification of that removal time to arrive and be handled.
    QTest::qWait(600);
    QCOMPARE(w.status(), said);
    // queueFollowsOutsideChanges shows this finished message when the queue runs empty; the
    // window's own deletion must not produce it.
    QVERIFY(!w.status().startsWith(QStringLiteral("Batch-Aufträge abgearbeitet")));
}

void TestLive::droppedModelsAreSelected()
{
    MainFixture f;
    f.model(QStringLiteral("heute.mdl"), 0);
    // b.MDL lies in the same folder but is not dropped, and it must stay unselected.
    for (const char *name : {"a.mdl", "b.MDL", "c.mdl"})
        f.p.write(QStringLiteral("d/abgabe/") + QLatin1String(name), "m");
    MainWindow &w = f.start();
    w.show();
    // Today's filter is on before the drop, so the drop has to clear it.
    QVERIFY(f.ui.todayBox->isChecked());
    drop(f.ui.modelList->viewport(),
         {f.p.host(QStringLiteral("d/abgabe/a.mdl")), f.p.host(QStringLiteral("d/abgabe/c.mdl"))});
    // The list path has no closing backslash, while the folder box keeps one.
    QCOMPARE(f.ui.modelList->path(), QStringLiteral("d:\\abgabe"));
    QCOMPARE(f.ui.modelsFolderEdit->text(), QStringLiteral("d:\\abgabe\\"));
    QCOMPARE(f.selectedModels(), QStringList({"a.mdl", "c.mdl"}));
    QVERIFY(!f.ui.todayBox->isChecked() && !f.ui.daysBackBox->isChecked());
    // The pane lists one set file per dropped model in the batch folder, using the model's stem
    // and ".set".
    QCOMPARE(f.ui.batchPane->text(), QStringLiteral("c:\\topas\\batch\\a.set\r\nc:\\topas\\batch\\c.set\r\n"));
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("2"));
    // A file the pattern hides is shown and chosen all the same.
    f.p.write(QStringLiteral("d/abgabe/notiz.txt"), "n");
    drop(f.ui.modelList->viewport(), {f.p.host(QStringLiteral("d/abgabe/notiz.txt"))});
    QCOMPARE(f.selectedModels(), QStringList{"notiz.txt"});
    // The drop ticks allFilesBox so that the hidden file can be listed and selected.
    QVERIFY(f.ui.allFilesBox->isChecked());
}

void TestLive::dropsThatAreRefused_data()
{
    // Paths in the rows are relative to the prefix, and the test turns them into host paths; the
    // second row drops a folder itself.
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QString>("said");
    QTest::newRow("two folders") << QStringList{"d/eins/a.mdl", "d/zwei/b.mdl"}
                                 << "Nur Modelle aus einem Ordner ablegen, nicht aus mehreren";
    QTest::newRow("a folder") << QStringList{"d/eins"}
                              << "Ordner können nicht als Modelle abgelegt werden: d:\\eins";
}

void TestLive::dropsThatAreRefused()
{
    QFETCH(QStringList, dropped);
    QFETCH(QString, said);
    MainFixture f;
    f.model(QStringLiteral("heute.mdl"), 0);
    f.p.write(QStringLiteral("d/eins/a.mdl"), "m");
    f.p.write(QStringLiteral("d/zwei/b.mdl"), "m");
    MainWindow &w = f.start();
    w.show();
    QStringList hosts;
    for (const QString &d : dropped)
        hosts << f.p.host(d);
    // The window refuses both rows only after accepting the events, so the checks inside drop
    // still pass.
    drop(f.ui.modelList->viewport(), hosts);
    QCOMPARE(w.status(), said);
    // A refused drop leaves the list on the default models folder and keeps today's selection of
    // heute.mdl.
    QCOMPARE(f.ui.modelList->path(), QStringLiteral("c:\\topas\\models"));
    QCOMPARE(f.selectedModels(), QStringList{"heute.mdl"});
}

void TestLive::folderDroppedOnTheFolderBox()
{
    MainFixture f;
    f.p.write(QStringLiteral("d/eins/a.mdl"), "m");
    MainWindow &w = f.start();
    w.show();
    // Dropping a folder onto the folder box sets the models folder, adds the closing backslash and
    // lists the folder's one model.
    drop(f.ui.modelsFolderEdit, {f.p.host(QStringLiteral("d/eins"))});
    QCOMPARE(w.state.modelsFolder, QStringLiteral("d:\\eins\\"));
    QCOMPARE(f.ui.modelsFolderEdit->text(), QStringLiteral("d:\\eins\\"));
    QCOMPARE(f.ui.modelList->entries(), QStringList{"a.mdl"});
}

// QTEST_MAIN builds the application object and runs every private slot of TestLive; the moc
// include after it is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestLive)
#include "tst_live.moc"
