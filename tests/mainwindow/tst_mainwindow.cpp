/*
 * Tests the main window through its widgets: start-up defaults, and save runs that write one set
 * file per selected model and append them to batch.que. Also covered are the model list's filters
 * and selection rules, the set list and set pane, the delete actions, and window-wide settings.
 * Each test builds a MainFixture, lays out files with f.p, starts the window and drives it through
 * f.ui, then compares labels, pane text and the files left behind. Fs::setFaultForTests and
 * StopAtWrite make file access slow or fail, and key and mouse events are posted so they arrive
 * while a run is in progress. PaintLog records what each paint of a button showed.
 */
#include "StopAtWrite.h"
#include "MainFixture.h"

#include "widgets/Contrast.h"

#include "files/FileSystem.h"

#include <atomic>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

namespace
{

// What the screen showed of a button and a pane, at every paint of the button.
class PaintLog : public QObject
{
public:
    // One entry per paint of the button: atMs counts milliseconds from the log's creation, caption
    // is the button text at that paint, and paneVisible tells whether the pane was visible then.
    struct Paint {
        qint64 atMs;
        QString caption;
        bool paneVisible;
    };
    // The clock starts with the log, so times count from just before the save run is started. Only
    // the button gets the filter; the pane is merely read at each of the button's paints.
    PaintLog(QPushButton *button, QWidget *pane) : m_button(button), m_pane(pane)
    {
        m_clock.start();
        button->installEventFilter(this);
    }
    QList<Paint> paints;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Paint events reach a widget only while it is shown and exposed, so entries record what
        // the screen actually drew.
        if (watched == m_button && event->type() == QEvent::Paint)
            paints.append({m_clock.elapsed(), m_button->text(), m_pane->isVisible()});
        // Returning false lets the button paint as usual; the filter only watches.
        return false;
    }

private:
    QPushButton *m_button;
    QWidget *m_pane;
    QElapsedTimer m_clock;
};

void clickEntry(FileListBox *list, int row, Qt::MouseButton button = Qt::LeftButton,
                Qt::KeyboardModifiers mods = {})
{
    // visualRect gives the row's rectangle in viewport coordinates, so the click goes to the
    // viewport rather than to the list widget itself.
    const QRect r = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), button, mods, r.center());
}

} // namespace

namespace
{
// A key "7" as the window system posts it: pressed, or let go.
void postKey(QWidget *target, QEvent::Type type)
{
    // postEvent takes ownership of the event and queues it; the event reaches target only when the
    // event loop next runs, which is how a key pressed during a run arrives. If the window let the
    // key through, its text "7" would show in daysEdit, which the cancel tests check against.
    QCoreApplication::postEvent(target, new QKeyEvent(type, Qt::Key_7, Qt::NoModifier, QStringLiteral("7")));
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void startUpSelectsTodaysModels();
    void startUpWithMissingModelsFolderKeepsDefaults();
    void saveRunWorkedExampleThroughWindow();
    void saveRunCancelledAtFourthOfTen();
    void slowSaveRunShowsProgressAndIsCancelledByAKey();
    void doubleClickOnSaveRunsOnce();
    void saveRunWithoutSelectionCreatesEmptyQueue();
    void saveRunWithMissingBatchFolderSaysSo();
    void saveRunReportsFailedAndSkippedModels();
    void saveRunKeepsUnreadableQueue();

    void patternRules_data();
    void patternRules();
    void dateFilters_data();
    void dateFilters();
    void todayFilterIgnoresFutureAndOtherTypes();
    void releaseOverListClearsDateFilters_data();
    void releaseOverListClearsDateFilters();
    void rightClickKeepsSelection();
    void rightClickOpensModelsMenu();
    void interlocksRunNested();
    void updateSelectsTheSameWhetherTickedOrNot();
    void selectAllAndCancel();

    void queueStatus_data();
    void queueStatus();
    void previewListsSetNames();
    void markingFindsExactQueueName();

    void listTypeBoxes_data();
    void listTypeBoxes();
    void openEditAndSave();
    void saveAfterStatusTextWritesNothing();
    void saveFailureIsReported();
    void filesThePaneCannotShowAreSaid_data();
    void filesThePaneCannotShowAreSaid();
    void deleteSelectedEntry();
    void deleteKeyOnlyActsOnSetList();
    void deleteAllGuardAndQuestion_data();
    void deleteAllGuardAndQuestion();

    void f1ReleaseShowsInfo();
    void tabReachesEveryControlInOrder();
    void switchSetting_data();
    void switchSetting();
    void windowKeepsItsSize();
    void closingUnloadsEveryOtherWindow();
};

void TestMainWindow::startUpSelectsTodaysModels()
{
    MainFixture f;
    // The second argument of f.model is the model's age in days, as the names in dateFilters show:
    // 0 is today, 1 is yesterday, and negative values lie in the future.
    f.model(QStringLiteral("Stuhl_A.mdl"), 0);
    f.model(QStringLiteral("Tisch1.MDL"), 0);
    f.model(QStringLiteral("Sofa.mdl"), 1);
    f.model(QStringLiteral("notes.txt"), 0);
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\topas\\batch\\alt.SET\r\n");
    MainWindow &w = f.start();
    QVERIFY(f.ui.modelsOnlyBox->isChecked());
    QVERIFY(f.ui.todayBox->isChecked());
    QCOMPARE(f.ui.modelList->pattern(), QStringLiteral("*.mdl"));
    QCOMPARE(f.ui.modelList->path(), QStringLiteral("c:\\topas\\models"));
    // Three of the four files match *.mdl, the upper-case Tisch1.MDL included; notes.txt stays
    // hidden.
    QCOMPARE(f.ui.modelCountLabel->text(), QStringLiteral("3 Dateien"));
    // Sofa.mdl is one day old, so today's filter leaves it out.
    QCOMPARE(f.selectedModels(), QStringList({"Stuhl_A.mdl", "Tisch1.MDL"}));
    // With today's filter the pane lists short names under "Batch\\", each the model's stem with
    // ".set".
    QCOMPARE(f.ui.batchPane->text(), QStringLiteral("Batch\\Stuhl_A.set\r\nBatch\\Tisch1.set\r\n"));
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("2 von Heute"));
    QCOMPARE(f.ui.picturesFolderLabel->text(), QStringLiteral("c:\\topas\\pictures\\"));
    QCOMPARE(f.ui.picturesFolderLabel->toolTip(),
             QStringLiteral("Gerenderte Bilder nach c:\\topas\\pictures\\"));
    QCOMPARE(w.status(), f.ui.picturesFolderLabel->toolTip());
    QCOMPARE(f.ui.setCountLabel->text(), QStringLiteral("1"));
    QCOMPARE(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 1 Auftrag"));
    // The set pane has not been touched yet, so "speichern" is disabled.
    QVERIFY(!f.ui.saveSetButton->isEnabled());
    QCOMPARE(w.state.bitDepth, QStringLiteral("32 - bits(RGBA)"));
    // Loaded hidden by the first read of the folder settings.
    QVERIFY(w.folderDialog);
    QVERIFY(!w.folderDialog->isVisible());
}

void TestMainWindow::startUpWithMissingModelsFolderKeepsDefaults()
{
    MainFixture f;
    // An empty options file names no folders, so each of the four paths keeps its default.
    f.p.write(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"), "");
    MainWindow &w = f.start();
    QCOMPARE(w.state.batchFolder, QStringLiteral("c:\\topas\\batch\\"));
    QCOMPARE(w.state.modelsFolder, QStringLiteral("c:\\topas\\models\\"));
    QCOMPARE(w.state.picturesFolder, QStringLiteral("c:\\topas\\pictures\\"));
    QCOMPARE(w.state.programPath, QStringLiteral("c:\\topas\\tpdta.exe"));
}

void TestMainWindow::saveRunWorkedExampleThroughWindow()
{
    MainFixture f;
    // The clock and the model's file time are the same moment, so the model counts as today's, and
    // the set file header carries that moment.
    f.clock.set(exampleMoment());
    f.p.mkdir(QStringLiteral("d/models"));
    f.p.mkdir(QStringLiteral("d/pictures"));
    // The options file gives the batch, models and pictures folders in that order, one per
    // CRLF-ended line.
    f.p.write(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"),
              "c:\\topas\\batch\\\r\nd:\\models\\\r\nd:\\pictures\\\r\n");
    f.p.write(QStringLiteral("d/models/Stuhl_A.MDL"), "m", exampleMoment());
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\topas\\batch\\alt.SET\r\n");
    MainWindow &w = f.start();
    QCOMPARE(f.selectedModels(), QStringList{"Stuhl_A.MDL"});
    f.save();
    // The set file name and the model and picture paths inside it are lower-cased, and the picture
    // gets ".TGA"; BitDepth repeats the default that startUpSelectsTodaysModels checks.
    QCOMPARE(
        f.p.read(QStringLiteral("c/topas/batch/stuhl_a.set")),
        QByteArray(
            "#CrystalGraphics Batch File\r\n#Program Version 5.1\r\n#Zerbalo So 13-02-2005 21:48:05Uhr\r\n"
            "\r\nModelSetupFile c:\\topas\\batch\\stuhl_a.set\r\n\r\n#Associated Files\r\n"
            "ModelName d:\\models\\stuhl_a.mdl\r\n\r\n#High-Res Options\r\n"
            "PictureName d:\\pictures\\stuhl_a.TGA\r\nFileType TGA\r\nAspectRatio 3x4\r\n"
            "Resolution 640x480\r\nBitDepth 32 - bits(RGBA)\r\nCompression On\r\n"));
    // The new job is appended after the line already queued, spelled with ".SET" although the file
    // on disk is lower-case.
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")),
             QByteArray("c:\\topas\\batch\\alt.SET\r\nc:\\topas\\batch\\stuhl_a.SET\r\n"));
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("+ 1"));
    QCOMPARE(f.ui.previewButton->text(), QStringLiteral("Vorschau"));
    QVERIFY(f.ui.batchPane->isVisibleTo(&w));
    // 24 is the length of the first queue line with its CRLF, and 28 that of the appended line
    // with its CRLF, so the selection marks only the newly queued job.
    QCOMPARE(f.ui.batchPane->selStart(), 24);
    QCOMPARE(f.ui.batchPane->selLength(), 28);
    // After the run the set list switches to queue files and shows batch.que.
    QVERIFY(f.ui.queueFilesBox->isChecked());
    QCOMPARE(f.ui.setList->entries(), QStringList{"batch.que"});
    QCOMPARE(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 2 Aufträge"));
    // The status line ends on the pictures folder.
    QCOMPARE(w.status(), QStringLiteral("d:\\pictures\\"));
}

void TestMainWindow::saveRunCancelledAtFourthOfTen()
{
    MainFixture f;
    // Ten models of age 0, all selected at start-up.
    for (int i = 0; i < 10; ++i)
        f.model(QStringLiteral("m%1.mdl").arg(i), 0);
    MainWindow &w = f.start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(f.selectedModels().size(), 10);
    // A key is pressed while the third set file is written, which takes a while.
    StopAtWrite at(3, [&] { postKey(f.ui.daysEdit, QEvent::KeyPress); }, 200);
    f.save();
    // The release is posted after the run so that no key stays pressed for the checks that follow.
    postKey(f.ui.daysEdit, QEvent::KeyRelease);
    const QStringList written = QDir(f.p.host(QStringLiteral("c/topas/batch"))).entryList(QDir::Files);
    // The file in work is finished, and so is the other writer's if it had one; no more.
    QVERIFY2(written.size() == 3 || written.size() == 4, qPrintable(written.join(' ')));
    QCOMPARE(f.shownTexts(), QStringList{"Abgebrochen"});
    // The status counts the files actually written, 3 or 4, and says they were not entered in
    // batch.que.
    QCOMPARE(w.status(), QStringLiteral("Abgebrochen...12:00 Uhr - %1 Set-Datei(en) geschrieben, nicht in batch.que "
                                        "eingetragen")
                             .arg(written.size()));
    QCOMPARE(f.ui.previewButton->text(), QStringLiteral("Vorschau"));
    QVERIFY(f.ui.batchPane->isVisibleTo(&w));
    // The pane lists what was written and not queued.
    QString unqueued;
    // entryList returns names such as m0.set in name order; chopped(4) strips ".set", and the
    // queue-style ".SET" is appended, giving the lines the pane must hold.
    for (const QString &s : written)
        unqueued += QStringLiteral("c:\\topas\\batch\\") + s.chopped(4) + QStringLiteral(".SET\r\n");
    QCOMPARE(f.ui.batchPane->text(), unqueued);
    // A cancelled run writes no queue at all.
    QVERIFY(!f.p.exists(QStringLiteral("c/topas/batch/batch.que")));
    // The selection survives the cancel, so the label again counts all ten of today's models.
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("10 von Heute"));
    // The override cursor set for the run is gone again.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    // The key that cancelled typed nothing.
    QTest::qWait(20);
    // "3" is the days box's start value, as "1 seit 3 Tagen" in interlocksRunNested shows; a typed
    // 7 would have changed it.
    QCOMPARE(f.ui.daysEdit->text(), QStringLiteral("3"));
}

void TestMainWindow::slowSaveRunShowsProgressAndIsCancelledByAKey()
{
    MainFixture f;
    // "Alle Schalter": the progress button is shown.
    f.settings.save(QStringLiteral("Zerbalo"), QStringLiteral("Optionen"), QStringLiteral("Schalter"),
                    QStringLiteral("1"));
    // Five models, m0 to m4, all from today.
    for (int i = 0; i < 5; ++i)
        f.model(QStringLiteral("m%1.mdl").arg(i), 0);
    MainWindow &w = f.start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The log is made just before the click, so the time of its first paint measures how soon the
    // screen showed the run.
    PaintLog log(f.ui.previewButton, f.ui.batchPane);
    // A batch folder on a slow share: every set file takes 150 ms; a key is pressed while
    // the third one is written.
    // Asked on the writing threads.
    std::atomic<int> writes = 0;
    // Only writes of set files are slowed. writes counts them across all writing threads, so the
    // press is posted exactly once, at the third.
    Fs::setFaultForTests([&](Fs::Op op, const QString &path) {
        if (op == Fs::Op::Write && path.endsWith(QLatin1String(".set"))) {
            if (++writes == 3)
                postKey(f.ui.daysEdit, QEvent::KeyPress);
            // qSleep blocks the writing thread without processing events, standing in for a slow
            // share.
            QTest::qSleep(150);
        }
        // Returning false lets each write succeed.
        return false;
    });
    QSignalSpy ended(&w, &MainWindow::saveEnded);
    // click() starts the run and returns while the writing threads go on.
    f.ui.saveJobsButton->click();
    // The press shows at once that the run has begun.
    QCOMPARE(f.ui.previewButton->text(), QStringLiteral("0 %"));
    QVERIFY(!f.ui.batchPane->isVisible());
    // QSignalSpy::wait runs the event loop until saveEnded is emitted or 10 s pass, which lets the
    // posted key press reach the window.
    QVERIFY(ended.wait(10000));
    Fs::setFaultForTests(nullptr);
    postKey(f.ui.daysEdit, QEvent::KeyRelease);
    // The files in work end (one a side), nothing more is started, and the pane names exactly
    // what was written.
    const QStringList written = QDir(f.p.host(QStringLiteral("c/topas/batch"))).entryList(QDir::Files);
    // At most four files exist, and m4.set is never among them: the fifth model is never begun.
    QVERIFY2(written.size() <= 4 && !written.contains(QStringLiteral("m4.set")), qPrintable(written.join(' ')));
    QString unqueued;
    for (const QString &s : written)
        unqueued += QStringLiteral("c:\\topas\\batch\\") + s.chopped(4) + QStringLiteral(".SET\r\n");
    QCOMPARE(f.ui.batchPane->text(), unqueued);
    QCOMPARE(f.shownTexts(), QStringList{"Abgebrochen"});
    // The screen showed the run at once: the pane hidden and the progress in the caption.
    QVERIFY(!log.paints.isEmpty());
    // The first paint must come within 100 ms of the log's start.
    QVERIFY2(log.paints.first().atMs < 100, qPrintable(QString::number(log.paints.first().atMs)));
    // The caption reads "0 %" from the press on; by the first paint the run may have come further.
    QVERIFY2(log.paints.first().caption.endsWith(QLatin1String(" %")), qPrintable(log.paints.first().caption));
    QVERIFY(!log.paints.first().paneVisible);
    // While the files are written, the caption shows how far the run has come.
    QVERIFY(std::any_of(log.paints.begin(), log.paints.end(), [](const PaintLog::Paint &p) {
        return p.caption.endsWith(QLatin1String(" %")) && p.caption != QStringLiteral("0 %");
    }));
    // The key that cancelled is used up by the cancel: nothing is typed afterwards.
    QCoreApplication::processEvents();
    // processEvents above has delivered the posted release and any pending key before the edit is
    // checked.
    QCOMPARE(f.ui.daysEdit->text(), QStringLiteral("3"));
}

void TestMainWindow::doubleClickOnSaveRunsOnce()
{
    MainFixture f;
    for (int i = 0; i < 3; ++i)
        f.model(QStringLiteral("m%1.mdl").arg(i), 0);
    MainWindow &w = f.start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Mouse events are built at the button's centre, with global coordinates from mapToGlobal, the
    // way a window system delivers them.
    QPushButton *button = f.ui.saveJobsButton;
    const QPoint at = button->rect().center();
    // post queues the event. The callback runs during the first write, and the queued double-click
    // and release arrive once the run processes events.
    const auto post = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QCoreApplication::postEvent(button, new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                                            buttons, Qt::NoModifier));
    };
    // The second click of a double-click comes while the first click's run writes (a slow
    // share): it cancels the run and starts no other.
    QSignalSpy ended(&w, &MainWindow::saveEnded);
    {
        StopAtWrite at(1, [&] {
            post(QEvent::MouseButtonDblClick, Qt::LeftButton);
            post(QEvent::MouseButtonRelease, Qt::NoButton);
        }, 200);
        // click() returns while the run is still writing, so saving() is already true.
        button->click();
        QVERIFY(w.saving());
        QVERIFY(ended.wait(10000));
    }
    // Leaving the block destroyed the StopAtWrite. The 20 ms wait delivers anything still posted,
    // and a single saveEnded means the double-click started no second run.
    QTest::qWait(20);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(f.shownTexts(), QStringList{"Abgebrochen"});
    // The cancelled run left no queue.
    QVERIFY(!f.p.exists(QStringLiteral("c/topas/batch/batch.que")));
    // The run is over before the second click arrives: still one run.
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    };
    // The set files the cancelled run wrote are removed before the second run.
    QFile::remove(f.p.host(QStringLiteral("c/topas/batch/m0.set")));
    QFile::remove(f.p.host(QStringLiteral("c/topas/batch/m1.set")));
    QFile::remove(f.p.host(QStringLiteral("c/topas/batch/m2.set")));
    // sendEvent delivers at once: the press and release make a click that starts a run, and that
    // run ends before the double-click is sent.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    QVERIFY(ended.wait(10000));
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // 50 ms later no run is going, and the queue holds each model once, so the late double-click
    // ran nothing.
    QTest::qWait(50);
    QVERIFY(!w.saving());
    QCOMPARE(
        f.p.read(QStringLiteral("c/topas/batch/batch.que")),
        QByteArray("c:\\topas\\batch\\m0.SET\r\nc:\\topas\\batch\\m1.SET\r\nc:\\topas\\batch\\m2.SET\r\n"));
}

void TestMainWindow::saveRunWithoutSelectionCreatesEmptyQueue()
{
    MainFixture f;
    // A model three days old is outside today's filter, so nothing is selected.
    f.model(QStringLiteral("old.mdl"), 3);
    f.start();
    QVERIFY(f.selectedModels().isEmpty());
    f.save();
    // An empty selection still writes batch.que, as an empty file, and the label reads "+ 0".
    QVERIFY(f.p.exists(QStringLiteral("c/topas/batch/batch.que")));
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray());
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("+ 0"));
}

void TestMainWindow::saveRunWithMissingBatchFolderSaysSo()
{
    MainFixture f;
    f.model(QStringLiteral("a.mdl"), 0);
    // The batch folder named here does not exist under the prefix.
    f.p.write(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"),
              "c:\\nirgends\\batch\\\r\nc:\\topas\\models\\\r\nc:\\topas\\pictures\\\r\n");
    MainWindow &w = f.start();
    QCOMPARE(w.state.batchFolder, QStringLiteral("c:\\nirgends\\batch\\"));
    f.save();
    QCOMPARE(w.status(), QStringLiteral("Batch-Ordner nicht gefunden: c:\\nirgends\\batch\\"));
    // The pane still lists the planned set file and the label counts it, yet no folder is created.
    QCOMPARE(f.ui.batchPane->text(), QStringLiteral("c:\\nirgends\\batch\\a.SET\r\n"));
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("+ 1"));
    QVERIFY(!f.p.exists(QStringLiteral("c/nirgends")));
}

void TestMainWindow::saveRunReportsFailedAndSkippedModels()
{
    MainFixture f;
    f.model(QStringLiteral("a.mdl"), 0);
    f.model(QStringLiteral("b.mdl"), 0);
#ifdef Q_OS_WIN
    // Windows cannot hold a line break in a name; a character outside Windows-1252 is as unsafe.
    f.model(QStringLiteral("模型.mdl"), 0);
#else
    // This model is the one counted as skipped: b.set fails to write, and a.SET is the only queued
    // line.
    f.model(QStringLiteral("c\nx.mdl"), 0);
#endif
    // The hook fails only writes whose path ends in "\\b.set", so it sees the window's backslash
    // paths.
    Fs::setFaultForTests([](Fs::Op op, const QString &path) {
        return op == Fs::Op::Write && path.endsWith(QLatin1String("\\b.set"));
    });
    MainWindow &w = f.start();
    f.save();
    // An empty function clears the hook right after the run.
    Fs::setFaultForTests({});
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\topas\\batch\\a.SET\r\n"));
    QVERIFY2(w.status().contains(QStringLiteral("1 Set-Datei(en) nicht geschrieben")),
             qPrintable(w.status()));
    QVERIFY2(w.status().contains(QStringLiteral("1 Modell(e) übersprungen")), qPrintable(w.status()));
    // Only the one written file is counted: "+ 1".
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("+ 1"));
}

void TestMainWindow::saveRunKeepsUnreadableQueue()
{
    MainFixture f;
    f.model(QStringLiteral("a.mdl"), 0);
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\waiting.SET\r\n");
    MainWindow &w = f.start();
    // The hook is set after start, so start-up still reads the queue; from then on every read of
    // batch.que fails.
    Fs::setFaultForTests(
        [](Fs::Op op, const QString &path) { return op == Fs::Op::Read && path.endsWith("batch.que"); });
    f.save();
    Fs::setFaultForTests({});
    // The unreadable queue is left as it was, while the set file for a.mdl is still written.
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\waiting.SET\r\n"));
    QVERIFY(w.status().contains(QStringLiteral("batch.que ist nicht lesbar")));
    QVERIFY(f.p.exists(QStringLiteral("c/topas/batch/a.set")));
}

void TestMainWindow::patternRules_data()
{
    QTest::addColumn<QString>("criterion");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("listed");
    // All models are five days old, so only the pattern decides what is listed; the list is sorted
    // by name, ignoring case.
    QTest::newRow("empty criterion") << "" << false << "*.mdl"
                                     << QStringList{"haus_T01.mdl", "Proj10.mdl", "Tisch1b.mdl"};
    // The criterion gets "*" and the extension appended, so "*T01" becomes "*T01*.mdl".
    QTest::newRow("*T01") << "*T01" << false << "*T01*.mdl" << QStringList{"haus_T01.mdl"};
    // The star is appended even when the criterion already ends in one, giving "Proj10**.mdl".
    QTest::newRow("Proj10*") << "Proj10*" << false << "Proj10**.mdl" << QStringList{"Proj10.mdl"};
    QTest::newRow("Tisch1*b") << "Tisch1*b" << false << "Tisch1*b*.mdl" << QStringList{"Tisch1b.mdl"};
    // Only the end of the whole text gets the star and extension, so "notes.txt" before the
    // semicolon stays an exact name and lists the text file.
    QTest::newRow("semicolon splits")
        << "notes.txt;T" << false << "notes.txt;T*.mdl" << QStringList{"notes.txt", "Tisch1b.mdl"};
    // With all files the extension part is "*.*".
    QTest::newRow("all files, criterion") << "P" << true << "P*.*" << QStringList{"Proj10.mdl"};
    QTest::newRow("all files, empty criterion")
        << "" << true << "*.*" << QStringList{"haus_T01.mdl", "notes.txt", "Proj10.mdl", "Tisch1b.mdl"};
}

void TestMainWindow::patternRules()
{
    QFETCH(QString, criterion);
    QFETCH(bool, all);
    QFETCH(QString, pattern);
    QFETCH(QStringList, listed);
    MainFixture f;
    for (const char *n : {"haus_T01.mdl", "Proj10.mdl", "Tisch1b.mdl", "notes.txt"})
        f.model(QLatin1String(n), 5);
    MainWindow &w = f.start();
    if (all) {
        f.ui.allFilesBox->setChecked(true);
        QVERIFY(!f.ui.modelsOnlyBox->isChecked());
        // Ticking all files unticks models-only and sets "*.*" before the criterion is typed.
        QCOMPARE(f.ui.modelList->pattern(), QStringLiteral("*.*"));
    }
    f.ui.criterionEdit->setText(criterion);
    if (criterion.isEmpty()) // setting the same text raises no change: edit it
        w.criterionChanged();
    QCOMPARE(f.ui.modelList->pattern(), pattern);
    QCOMPARE(f.ui.modelList->entries(), listed);
    // The count label counts the listed files.
    QCOMPARE(f.ui.modelCountLabel->text(), QString::number(listed.size()) + QStringLiteral(" Dateien"));
    // Clearing a box by hand keeps the pattern and leaves the count label alone.
    (all ? f.ui.allFilesBox : f.ui.modelsOnlyBox)->setChecked(false);
    QCOMPARE(f.ui.modelList->pattern(), pattern);
    QCOMPARE(f.ui.modelCountLabel->text(), QString::number(listed.size()) + QStringLiteral(" Dateien"));
}

void TestMainWindow::dateFilters_data()
{
    QTest::addColumn<QString>("days");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("label");
    // A days value keeps models at most that many days old, plus every future model: with 3,
    // alt.mdl at four days is left out.
    QTest::newRow("3") << "3" << QStringList{"future.mdl", "today.mdl", "vier.mdl", "yesterday.mdl"}
                       << "4 seit 3 Tagen";
    QTest::newRow("0") << "0" << QStringList{"future.mdl", "today.mdl"} << "2 seit 0 Tagen";
    // With -1, only the model two days in the future is still inside.
    QTest::newRow("-1") << "-1" << QStringList{"future.mdl"} << "1 seit -1 Tagen";
    // Text that is not a number selects what 0 does: today's model and the future one.
    QTest::newRow("abc") << "abc" << QStringList{"future.mdl", "today.mdl"} << "2 seit abc Tagen";
    // "7 Tage" counts as 7, so even alt.mdl at four days is in; the label repeats the typed text
    // as it stands.
    QTest::newRow("7 Tage") << "7 Tage"
                            << QStringList{"alt.mdl", "future.mdl", "today.mdl", "vier.mdl", "yesterday.mdl"}
                            << "5 seit 7 Tage Tagen";
    // "2.5" keeps yesterday.mdl but not vier.mdl at three days.
    QTest::newRow("2.5") << "2.5" << QStringList{"future.mdl", "today.mdl", "yesterday.mdl"}
                         << "3 seit 2.5 Tagen";
    // Empty text selects as 0 does, and the label shows the empty text between two spaces.
    QTest::newRow("empty") << "" << QStringList{"future.mdl", "today.mdl"} << "2 seit  Tagen";
}

void TestMainWindow::dateFilters()
{
    QFETCH(QString, days);
    QFETCH(QStringList, selected);
    QFETCH(QString, label);
    MainFixture f;
    f.model(QStringLiteral("today.mdl"), 0);
    f.model(QStringLiteral("yesterday.mdl"), 1);
    f.model(QStringLiteral("vier.mdl"), 3);
    f.model(QStringLiteral("alt.mdl"), 4);
    f.model(QStringLiteral("future.mdl"), -2);
    f.start();
    // Clearing the days box unticks today's filter, as any edit of it does.
    f.ui.daysEdit->clear();
    QVERIFY(!f.ui.todayBox->isChecked());
    f.ui.daysEdit->setText(days);
    // Ticking days-back applies the text set just before.
    f.ui.daysBackBox->setChecked(true);
    QCOMPARE(f.selectedModels(), selected);
    QCOMPARE(f.ui.batchCountLabel->text(), label);
    // The pane holds one CRLF-ended line per selected model.
    QCOMPARE(f.ui.batchPane->text().count(QStringLiteral("\r\n")), selected.size());
    QVERIFY(!f.ui.todayBox->isChecked());
}

void TestMainWindow::todayFilterIgnoresFutureAndOtherTypes()
{
    MainFixture f;
    f.model(QStringLiteral("today.mdl"), 0);
    // future.mdl is one day ahead; today's filter leaves it out, unlike days-back in dateFilters.
    f.model(QStringLiteral("future.mdl"), -1);
    f.model(QStringLiteral("bild.jpeg"), 0);
    f.start();
    QCOMPARE(f.selectedModels(), QStringList{"today.mdl"});
    f.ui.allFilesBox->setChecked(true);
    // Setting a box to the state it already has runs nothing, so today's box is unticked and
    // ticked again to apply it under the all-files pattern.
    f.ui.todayBox->setChecked(false);
    f.ui.todayBox->setChecked(true);
    QCOMPARE(f.selectedModels(), QStringList({"bild.jpeg", "today.mdl"}));
    QCOMPARE(f.ui.batchPane->text(), QStringLiteral("Batch\\bild..set\r\nBatch\\today.set\r\n"));
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("2 von Heute"));
}

void TestMainWindow::releaseOverListClearsDateFilters_data()
{
    QTest::addColumn<bool>("daysBack");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("selected");
    // a and b are today's models, c is two days old.
    QTest::newRow("plain click") << false << 0 << int(Qt::NoModifier) << QStringList{"a.mdl"};
    QTest::newRow("ctrl-click removes") << false << 0 << int(Qt::ControlModifier) << QStringList{"b.mdl"};
    QTest::newRow("ctrl-click adds") << false << 2 << int(Qt::ControlModifier)
                                     << QStringList({"a.mdl", "b.mdl", "c.mdl"});
    // With days-back on, c at two days starts selected too, and ctrl on it removes it.
    QTest::newRow("days back, ctrl-click removes")
        << true << 2 << int(Qt::ControlModifier) << QStringList({"a.mdl", "b.mdl"});
}

void TestMainWindow::releaseOverListClearsDateFilters()
{
    QFETCH(bool, daysBack);
    QFETCH(int, row);
    QFETCH(int, modifiers);
    QFETCH(QStringList, selected);
    MainFixture f;
    f.model(QStringLiteral("a.mdl"), 0);
    f.model(QStringLiteral("b.mdl"), 0);
    f.model(QStringLiteral("c.mdl"), 2);
    MainWindow &w = f.start();
    w.show();
    if (daysBack)
        f.ui.daysBackBox->setChecked(true);
    QVERIFY(!f.ui.batchPane->text().isEmpty());
    // Any left click in the list unticks both date boxes and changes the selection the filter had
    // made.
    clickEntry(f.ui.modelList, row, Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
    QVERIFY(!f.ui.todayBox->isChecked());
    QVERIFY(!f.ui.daysBackBox->isChecked());
    // The selection is the filter's, changed by the click; the pane lists that selection, which
    // is what "Batch-Aufträge speichern" would write.
    QCOMPARE(f.selectedModels(), selected);
    QString lines;
    for (const QString &m : selected)
        lines += QStringLiteral("Batch\\") + QString(m).replace(QStringLiteral(".mdl"), QStringLiteral(".set")) +
                 QStringLiteral("\r\n");
    QCOMPARE(f.ui.batchPane->text(), lines);
    // After a click the label shows only the count, without "von Heute".
    QCOMPARE(f.ui.batchCountLabel->text(), QString::number(selected.size()));
    QCOMPARE(
        w.status(),
        QStringLiteral("Auswahl mit Taste-Strg = Einzeln, Taste-Großschreibung = Mehrere bis Mauspfeil"));
    // A plain click on b, then ctrl on a, leaves both selected.
    clickEntry(f.ui.modelList, 1);
    clickEntry(f.ui.modelList, 0, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(f.selectedModels(), QStringList({"a.mdl", "b.mdl"}));
}

void TestMainWindow::rightClickOpensModelsMenu()
{
    MainFixture f;
    f.model(QStringLiteral("a.mdl"), 1);
    // s.set is hidden by the models pattern, so row 0 is a.mdl.
    f.model(QStringLiteral("s.set"), 0);
    MainWindow &w = f.start();
    w.show();
    clickEntry(f.ui.modelList, 0, Qt::RightButton);
    // f.popups records the name of each menu opened, in order.
    QCOMPARE(f.popups, QStringList{"mnuModells"});
    QVERIFY(w.status().startsWith(QStringLiteral("Auswahl mit")));
    f.p.write(QStringLiteral("c/topas/batch/x.set"), "x");
    // refresh makes the set list read its folder again, so x.set becomes row 0.
    f.ui.setList->refresh();
    clickEntry(f.ui.setList, 0, Qt::RightButton);
    QCOMPARE(f.popups, QStringList({"mnuModells", "mnuSet"}));
}

void TestMainWindow::rightClickKeepsSelection()
{
    MainFixture f;
    // All three models are three days old, so nothing is selected at start.
    for (const char *name : {"a.mdl", "b.mdl", "c.mdl"})
        f.model(QLatin1String(name), 3);
    f.p.write(QStringLiteral("c/topas/batch/x.set"), "x");
    f.p.write(QStringLiteral("c/topas/batch/y.set"), "y");
    MainWindow &w = f.start();
    w.show();
    clickEntry(f.ui.modelList, 0);
    clickEntry(f.ui.modelList, 1, Qt::LeftButton, Qt::ControlModifier);
    // The right click on c opens the menu without adding c to the selection or clearing it.
    clickEntry(f.ui.modelList, 2, Qt::RightButton);
    QCOMPARE(f.popups, QStringList{"mnuModells"});
    QCOMPARE(f.selectedModels(), QStringList({"a.mdl", "b.mdl"}));
    // Ticking the set files box lists x.set and y.set.
    f.ui.setFilesBox->setChecked(true);
    clickEntry(f.ui.setList, 0);
    clickEntry(f.ui.setList, 1, Qt::RightButton);
    QCOMPARE(f.popups, QStringList({"mnuModells", "mnuSet"}));
    // selectionFlags holds one entry per row: only the left-clicked x.set is selected.
    QCOMPARE(f.ui.setList->selectionFlags(), std::vector<bool>({true, false}));
}

void TestMainWindow::interlocksRunNested()
{
    MainFixture f;
    f.model(QStringLiteral("a.mdl"), 0);
    f.start();
    QVERIFY(f.ui.todayBox->isChecked());
    // Today's box and days-back exclude each other; ticking one unticks the other and selects
    // again with its own filter.
    f.ui.daysBackBox->setChecked(true);
    QVERIFY(!f.ui.todayBox->isChecked());
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("1 seit 3 Tagen"));
    QCOMPARE(f.selectedModels(), QStringList{"a.mdl"});
    f.ui.todayBox->setChecked(true);
    QVERIFY(!f.ui.daysBackBox->isChecked());
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("1 von Heute"));
    QCOMPARE(f.selectedModels(), QStringList{"a.mdl"});
    // Setting the state a box already has runs nothing.
    f.ui.modelList->setSelected(0, false);
    f.ui.todayBox->setChecked(true);
    QVERIFY(f.selectedModels().isEmpty());
    // Editing the days text unticks both boxes, and with nothing selected the pane is empty.
    f.ui.daysEdit->setText(QStringLiteral("5"));
    QVERIFY(!f.ui.todayBox->isChecked() && !f.ui.daysBackBox->isChecked());
    QVERIFY(f.ui.batchPane->text().isEmpty());
    // Models-only and all-files exclude each other too.
    f.ui.modelsOnlyBox->setChecked(true);
    f.ui.allFilesBox->setChecked(true);
    QVERIFY(!f.ui.modelsOnlyBox->isChecked());
    f.ui.modelsOnlyBox->setChecked(true);
    QVERIFY(!f.ui.allFilesBox->isChecked());
}

void TestMainWindow::updateSelectsTheSameWhetherTickedOrNot()
{
    MainFixture f;
    f.model(QStringLiteral("a.mdl"), 0);
    f.model(QStringLiteral("b.mdl"), 2);
    f.start();
    // refreshTodayAction selects today's models and ticks today's box.
    f.ui.refreshTodayAction->trigger();
    const QStringList ticked = f.selectedModels();
    // With days-back ticked, b at two days would be in; the action still selects only a and
    // switches back to today's box.
    f.ui.daysBackBox->setChecked(true);
    f.ui.refreshTodayAction->trigger();
    QCOMPARE(f.selectedModels(), ticked);
    QCOMPARE(ticked, QStringList{"a.mdl"});
    QVERIFY(f.ui.todayBox->isChecked() && !f.ui.daysBackBox->isChecked());
}

void TestMainWindow::selectAllAndCancel()
{
    MainFixture f;
    // Nine days old, so nothing is selected at start.
    for (int i = 0; i < 5; ++i)
        f.model(QStringLiteral("m%1.mdl").arg(i), 9);
    MainWindow &w = f.start();
    f.ui.selectAllAction->trigger();
    QCOMPARE(f.selectedModels().size(), 5);
    f.ui.clearSelectionAction->trigger();
    QVERIFY(f.selectedModels().isEmpty());
    // After f.probe.reset(3) the select-all stops partway: only m0 and m1 are selected, and
    // "Abgebrochen" is shown.
    f.probe.reset(3);
    f.ui.selectAllAction->trigger();
    QCOMPARE(f.selectedModels(), QStringList({"m0.mdl", "m1.mdl"}));
    QCOMPARE(f.shownTexts(), QStringList{"Abgebrochen"});
    QVERIFY(w.status().startsWith(QStringLiteral("Abgebrochen...")));
}

void TestMainWindow::queueStatus_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("sentence");
    // Green and red are compared by hue only; the test then checks the shade actually shown
    // against the window colour.
    QTest::newRow("present") << true << QByteArray("c:\\a.SET\r\n") << "Batch.que vorhanden – 1 Auftrag"
                             << QColor(0, 255, 0) << "Es stehen (noch) Batch-Aufträge in der Datei.";
    // An empty queue file still counts as present, with green and the same sentence.
    QTest::newRow("present but empty")
        << true << QByteArray() << "Batch.que vorhanden – 0 Aufträge" << QColor(0, 255, 0)
        << "Es stehen (noch) Batch-Aufträge in der Datei.";
    QTest::newRow("missing") << false << QByteArray() << "Batch.que fehlt" << QColor(255, 0, 0)
                             << "Die Batch-Aufträge wurden abgearbeitet (leer) oder gelöscht.";
}

void TestMainWindow::queueStatus()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(QString, label);
    QFETCH(QColor, colour);
    QFETCH(QString, sentence);
    MainFixture f;
    MainWindow &w = f.start();
    // The queue is written after start, so showQueueStatus is called to read it again.
    if (present)
        f.p.write(QStringLiteral("c/topas/batch/batch.que"), content);
    w.showQueueStatus();
    QCOMPARE(f.ui.queueStatusLabel->text(), label);
    // The hue, in the shade that reads on the window (green is too light on a light theme).
    const QColor shown = f.ui.queueStatusLabel->palette().color(QPalette::WindowText);
    QCOMPARE(shown.hslHue(), colour.hslHue());
    // The label's text must reach a contrast ratio of 4.5 against the window background.
    QVERIFY(Contrast::ratio(shown, f.ui.queueStatusLabel->palette().color(QPalette::Window)) >= 4.5);
    // The sentence is followed by a blank line and two fixed lines of hint text.
    QCOMPARE(f.ui.setPane->text(),
             sentence + QStringLiteral("\r\n\r\nText-Inhalt\r\nEine Datei (*.set) anklicken"));
    // The program's own change of the pane enables "speichern", as
    // everyChangeOfTheSetPaneEnablesSaving also checks.
    QVERIFY(f.ui.saveSetButton->isEnabled());
}

void TestMainWindow::previewListsSetNames()
{
    MainFixture f;
    f.model(QStringLiteral("Stuhl_A.MDL"), 0);
    // b.mdl at five days is not selected; the two models from today are listed with full batch
    // paths, a.set.set first in name order.
    f.model(QStringLiteral("a.mdl.mdl"), 0);
    f.model(QStringLiteral("b.mdl"), 5);
    f.start();
    f.ui.previewButton->click();
    // toPlainText gives "\n" line ends, where text() gives CRLF, as the other checks in this file
    // use.
    QCOMPARE(f.ui.batchPane->toPlainText(),
             QStringLiteral("c:\\topas\\batch\\a.set.set\nc:\\topas\\batch\\Stuhl_A.set\n"));
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("2"));
    // Preview writes nothing, so the queue is still missing.
    QCOMPARE(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que fehlt"));
    f.ui.clearSelectionAction->trigger();
    f.ui.previewButton->click();
    // With no selection the preview empties the pane, and the count reads 0.
    QVERIFY(f.ui.batchPane->text().isEmpty());
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("0"));
}

void TestMainWindow::markingFindsExactQueueName()
{
    MainFixture f;
    f.p.write(QStringLiteral("c/topas/batch/a.set"), "set");
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\topas\\batch\\a.SET\r\n");
    f.start();
    f.ui.markQueueAction->trigger();
    // Row 1 is batch.que, after a.set; marking selects it and loads its text into the pane.
    QVERIFY(f.ui.setList->selected(1));
    QCOMPARE(f.ui.setPane->text(), QStringLiteral("c:\\topas\\batch\\a.SET\r\n"));
    QVERIFY(f.ui.saveSetButton->isEnabled());
    // The queue text is not `setPaneFile`: saving writes nothing.
    f.ui.setPane->setPlainText(QStringLiteral("changed"));
    f.ui.saveSetButton->click();
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\topas\\batch\\a.SET\r\n"));

#ifdef Q_OS_WIN
    return; // Windows keeps no two spellings of one name apart.
#endif
    // After the rename the folder holds BATCH.QUE, and marking looks for the exact lower-case
    // name, so the pane keeps its text.
    QFile::rename(f.p.host(QStringLiteral("c/topas/batch/batch.que")),
                  f.p.host(QStringLiteral("c/topas/batch/BATCH.QUE")));
    f.ui.setList->refresh();
    f.ui.setPane->setPlainText(QStringLiteral("kept"));
    f.ui.markQueueAction->trigger();
    QCOMPARE(f.ui.setPane->text(), QStringLiteral("kept"));
}

void TestMainWindow::listTypeBoxes_data()
{
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("pattern");
    // For set and queue files the list shows the batch folder without its closing backslash.
    QTest::newRow("set") << "c:\\topas\\batch\\"
                         << "set"
                         << "c:\\topas\\batch"
                         << "*.set";
    QTest::newRow("que") << "c:\\topas\\batch\\"
                         << "queue"
                         << "c:\\topas\\batch"
                         << "*.que";
    // For text files the list moves up a folder: "batch" and the backslashes around it come off,
    // so "c:\\topas\\batch\\" becomes "c:\\topas".
    QTest::newRow("txt, parent") << "c:\\topas\\batch\\"
                                 << "text"
                                 << "c:\\topas"
                                 << "*.bat;*.txt;*.out;*.log";
    // Here both occurrences of "batch" go: "d:\\mybatch\\batch\\" becomes "d:\\my".
    QTest::newRow("txt, both removed") << "d:\\mybatch\\batch\\"
                                       << "text"
                                       << "d:\\my"
                                       << "*.bat;*.txt;*.out;*.log";
    // Without "batch" in it, the path is only lower-cased and loses its closing backslash.
    QTest::newRow("txt, no batch in path") << "D:\\Jobs\\"
                                           << "text"
                                           << "d:\\jobs"
                                           << "*.bat;*.txt;*.out;*.log";
}

void TestMainWindow::listTypeBoxes()
{
    QFETCH(QString, batch);
    QFETCH(QString, box);
    QFETCH(QString, folder);
    QFETCH(QString, pattern);
    MainFixture f;
    // The folders are made so that each listed path exists under the prefix.
    for (const char *d : {"d/mybatch/batch", "d/my", "d/Jobs"})
        f.p.mkdir(QLatin1String(d));
    f.p.write(QStringLiteral("c/topas/run.bat"), "x");
    MainWindow &w = f.start();
    // The batch folder is set straight in the state after start; ticking a box then lists from it.
    w.state.batchFolder = batch;
    QCheckBox *check = box == QLatin1String("set")     ? f.ui.setFilesBox
                       : box == QLatin1String("queue") ? f.ui.queueFilesBox
                                                       : f.ui.textFilesBox;
    check->setChecked(true);
    QCOMPARE(f.ui.setList->path(), folder);
    QCOMPARE(f.ui.setList->pattern(), pattern);
    // The count label shows the list's own count.
    QCOMPARE(f.ui.setCountLabel->text(), QString::number(f.ui.setList->listCount()));
    // Clearing the ticked box by hand lists every file of the folder last shown.
    check->setChecked(false);
    QCOMPARE(f.ui.setList->pattern(), QStringLiteral("*.*"));
    QCOMPARE(f.ui.setList->path(), folder);
}

void TestMainWindow::openEditAndSave()
{
    MainFixture f;
    // The file holds non-ASCII bytes; the pane shows them as the text compared below, and saving
    // writes the same bytes back.
    f.p.write(QStringLiteral("c/topas/batch/a.set"), "Zeile 1\r\nGr\xf6\xdf"
                                                     "e\r\n");
    MainWindow &w = f.start();
    w.show();
    // Before a file is clicked the pane is untouched.
    QVERIFY(!f.ui.saveSetButton->isEnabled());
    clickEntry(f.ui.setList, 0);
    // Clicking a set file records it as setPaneFile, the file "speichern" writes to.
    QCOMPARE(w.state.setPaneFile, QStringLiteral("c:\\topas\\batch\\a.set"));
    QCOMPARE(f.ui.setPane->text(), QStringLiteral("Zeile 1\r\nGröße\r\n"));
    QVERIFY(f.ui.saveSetButton->isEnabled());
    f.ui.saveSetButton->click();
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/a.set")), QByteArray("Zeile 1\r\nGr\xf6\xdf"
                                                                         "e\r\n"));
    // The status shows the saved file's path.
    QCOMPARE(w.status(), QStringLiteral("c:\\topas\\batch\\a.set"));
    f.ui.setPane->moveCursor(QTextCursor::End);
    // The pane's "\n" is written to the file as CRLF.
    f.ui.setPane->insertPlainText(QStringLiteral("Zeile 3\n"));
    f.ui.saveSetButton->click();
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/a.set")), QByteArray("Zeile 1\r\nGr\xf6\xdf"
                                                                         "e\r\nZeile 3\r\n"));
}

void TestMainWindow::saveAfterStatusTextWritesNothing()
{
    MainFixture f;
    f.p.write(QStringLiteral("c/topas/batch/a.set"), "original\r\n");
    MainWindow &w = f.start();
    w.show();
    clickEntry(f.ui.setList, 0);
    // Preview puts status text into the set pane in place of the file; saving then leaves the file
    // as it was.
    f.ui.previewButton->click();
    QVERIFY(f.ui.setPane->text().contains(QStringLiteral("Text-Inhalt")));
    f.ui.saveSetButton->click();
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/a.set")), QByteArray("original\r\n"));
    QCOMPARE(w.status(), QStringLiteral("c:\\topas\\batch\\a.set"));
}

void TestMainWindow::saveFailureIsReported()
{
    MainFixture f;
    f.p.write(QStringLiteral("c/topas/batch/a.set"), "original\r\n");
    MainWindow &w = f.start();
    w.show();
    clickEntry(f.ui.setList, 0);
    f.ui.setPane->setPlainText(QStringLiteral("neu"));
    // The pane was written by the program, not loaded: put the file back in first.
    clickEntry(f.ui.setList, 0);
    f.ui.setPane->insertPlainText(QStringLiteral("x"));
    // Every write fails while the hook is set; the file keeps its content and the status names it.
    Fs::setFaultForTests([](Fs::Op op, const QString &) { return op == Fs::Op::Write; });
    f.ui.saveSetButton->click();
    Fs::setFaultForTests({});
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/a.set")), QByteArray("original\r\n"));
    QCOMPARE(w.status(), QStringLiteral("Speichern fehlgeschlagen: c:\\topas\\batch\\a.set"));
}

void TestMainWindow::filesThePaneCannotShowAreSaid_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fault"); // "read": unreadable; "gone": removed after listing
    QTest::addColumn<QString>("status");
    // One byte over TextPane::maxFileBytes is refused as too large.
    QTest::newRow("too large") << QByteArray(TextPane::maxFileBytes + 1, 'x') << ""
                               << "Datei zu groß für die Anzeige";
    QTest::newRow("binary") << QByteArray("MZ\0\0\x90", 5) << ""
                            << "Keine Textdatei, nicht angezeigt";
    // 1 << 20 is 1048576 bytes with no line break; the status refuses it for its line length, not
    // its size.
    QTest::newRow("one line of a megabyte") << QByteArray(1 << 20, 'x') << ""
                                            << "Zeile zu lang für die Anzeige";
    // "read" makes every read fail through the hook; "gone" deletes the file after the list was
    // built, so the row is still there to click.
    QTest::newRow("unreadable") << QByteArray("x\r\n") << "read"
                                << "Datei nicht lesbar: c:\\topas\\batch\\a.set";
    QTest::newRow("gone") << QByteArray("x\r\n") << "gone"
                          << "Datei nicht gefunden: c:\\topas\\batch\\a.set";
}

void TestMainWindow::filesThePaneCannotShowAreSaid()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    QFETCH(QString, status);
    MainFixture f;
    f.p.write(QStringLiteral("c/topas/batch/a.set"), bytes);
    MainWindow &w = f.start();
    w.show();
    // The fault is set after start, so the list itself is read normally.
    if (fault == QLatin1String("read"))
        Fs::setFaultForTests([](Fs::Op op, const QString &) { return op == Fs::Op::Read; });
    if (fault == QLatin1String("gone"))
        QFile::remove(f.p.host(QStringLiteral("c/topas/batch/a.set")));
    QElapsedTimer clock;
    clock.start();
    clickEntry(f.ui.setList, 0);
    Fs::setFaultForTests({});
    // Each refusal must come within a second.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(f.ui.setPane->text().isEmpty());
    QVERIFY2(w.status().startsWith(status), qPrintable(w.status()));
    // "speichern" writes nothing over a file that was not shown, and what was typed into the
    // emptied pane is said not to be saved.
    f.ui.saveSetButton->click();
    // Only rows without a fault still have the file to compare, and its bytes are unchanged after
    // both saves.
    if (fault.isEmpty())
        QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/a.set")), bytes);
    // Text typed into the emptied pane is not saved either.
    QTest::keyClicks(f.ui.setPane, QStringLiteral("neu"));
    f.ui.saveSetButton->click();
    if (fault.isEmpty())
        QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/a.set")), bytes);
    // The message line keeps the bare path; its tooltip says that nothing was written.
    QCOMPARE(w.status(), QStringLiteral("c:\\topas\\batch\\a.set"));
    QCOMPARE(f.ui.messagePanel->toolTip(),
             QStringLiteral("Nicht gespeichert, die Datei wurde nicht angezeigt: c:\\topas\\batch\\a.set"));
}

void TestMainWindow::deleteSelectedEntry()
{
    MainFixture f;
    f.p.write(QStringLiteral("c/topas/batch/a.set"), "a");
    f.p.write(QStringLiteral("c/topas/batch/b.set"), "b");
    f.start();
    // Row 1 is b.set; deleting it removes both the file and the list entry.
    f.ui.setList->setSelected(1, true);
    f.ui.deleteSelectedAction->trigger();
    QCOMPARE(f.ui.setList->entries(), QStringList{"a.set"});
    QVERIFY(!f.p.exists(QStringLiteral("c/topas/batch/b.set")));
    // The count follows at once (the stale "2" was a fault).
    QCOMPARE(f.ui.setCountLabel->text(), QStringLiteral("1"));
}

void TestMainWindow::deleteKeyOnlyActsOnSetList()
{
    MainFixture f;
    f.p.write(QStringLiteral("c/topas/batch/a.set"), "a");
    f.model(QStringLiteral("m.mdl"), 0);
    MainWindow &w = f.start();
    w.show();
    f.ui.setList->setSelected(0, true);
    f.ui.criterionEdit->setText(QStringLiteral("xy"));
    f.ui.criterionEdit->setCursorPosition(0);
    // Delete in the criterion box deletes a character as usual.
    QTest::keyClick(f.ui.criterionEdit, Qt::Key_Delete);
    QCOMPARE(f.ui.criterionEdit->text(), QStringLiteral("y"));
    // Delete in the set pane and in the model list leaves the selected set file alone.
    QTest::keyClick(f.ui.setPane, Qt::Key_Delete);
    QTest::keyClick(f.ui.modelList, Qt::Key_Delete);
    QVERIFY(f.p.exists(QStringLiteral("c/topas/batch/a.set")));
    // Only in the set list does Delete remove the selected file, and no question is asked.
    QTest::keyClick(f.ui.setList, Qt::Key_Delete);
    QVERIFY(!f.p.exists(QStringLiteral("c/topas/batch/a.set")));
}

void TestMainWindow::deleteAllGuardAndQuestion_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("left");
    const QString guard =
        QStringLiteral("Achtung: Im Ordner (Set-Fenster) wurden Systemdateien gefunden. Vorgang abbrechen!");
    const QString ask = QStringLiteral("Alle Dateien im Ordner (Set-Fenster) löschen?");
    // The answer goes to the question shown; the files left are what entryList finds afterwards,
    // in name order.
    QTest::newRow("ok") << QStringList{"a.set", "batch.que"} << int(Prompter::Ok) << QStringList{ask}
                        << QStringList{};
    QTest::newRow("cancel") << QStringList{"a.set", "batch.que"} << int(Prompter::Cancel) << QStringList{ask}
                            << QStringList{"a.set", "batch.que"};
    // With these names the system-files warning appears in place of the question, and nothing is
    // deleted.
    QTest::newRow("guard") << QStringList{"a.community.set", "b.set"} << int(Prompter::Ok)
                           << QStringList{guard} << QStringList{"a.community.set", "b.set"};
    // An empty folder still gets the question.
    QTest::newRow("empty list") << QStringList{} << int(Prompter::Ok) << QStringList{ask} << QStringList{};
}

void TestMainWindow::deleteAllGuardAndQuestion()
{
    QFETCH(QStringList, files);
    QFETCH(int, answer);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, left);
    MainFixture f;
    for (const QString &n : files)
        f.p.write(QStringLiteral("c/topas/batch/") + n, "x");
    f.model(QStringLiteral("m.mdl"), 0);
    f.start();
    f.prompter.answers.push_back(Prompter::Answer(answer));
    f.ui.deleteAllAction->trigger();
    QCOMPARE(f.shownTexts(), questions);
    // The first prompt shown has Cancel as its default, in every row.
    QVERIFY(f.prompter.shown.front().defaultCancel);
    QCOMPARE(QDir(f.p.host(QStringLiteral("c/topas/batch"))).entryList(QDir::Files), left);
    // When every file is gone, the count is 0, the preview has run and the queue is reported
    // missing.
    if (left.isEmpty()) {
        QCOMPARE(f.ui.setCountLabel->text(), QStringLiteral("0"));
        // The preview ran: the batch pane lists the selected model.
        QCOMPARE(f.ui.batchPane->toPlainText(), QStringLiteral("c:\\topas\\batch\\m.set\n"));
        QCOMPARE(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que fehlt"));
    }
}

void TestMainWindow::f1ReleaseShowsInfo()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    // Releasing F1 alone, with no press sent, opens the info text.
    QTest::keyRelease(f.ui.daysEdit, Qt::Key_F1);
    QCOMPARE(f.prompter.shown.size(), size_t(1));
    QVERIFY(f.prompter.shown.front().text.startsWith(QStringLiteral("Version 1.0.23\r\n\r\n")));
    // Releasing another function key shows nothing more.
    QTest::keyRelease(f.ui.daysEdit, Qt::Key_F2);
    QCOMPARE(f.prompter.shown.size(), size_t(1));
}

void TestMainWindow::tabReachesEveryControlInOrder()
{
    MainFixture f;
    // With all switches on, every control is shown and takes part in the Tab order.
    f.settings.save(QStringLiteral("Zerbalo"), QStringLiteral("Optionen"), QStringLiteral("Schalter"),
                    QStringLiteral("1"));
    f.model(QStringLiteral("a.mdl"), 0);
    MainWindow &w = f.start();
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Starting from the folder box, 23 Tab presses go once round and end back on it.
    f.ui.modelsFolderEdit->setFocus();
    // "speichern" is disabled until the set pane is edited, so Tab passes it by.
    const QList<QWidget *> expected = {
        f.ui.chooseFolderButton, f.ui.modelList,      f.ui.criterionEdit,   f.ui.detailsButton,       f.ui.modelsOnlyBox,
        f.ui.allFilesBox,        f.ui.explorerButton, f.ui.previewButton,   f.ui.batchPane,           f.ui.todayBox,
        f.ui.daysEdit,           f.ui.daysBackBox,    f.ui.textFilesBox,    f.ui.setFilesBox,         f.ui.queueFilesBox,
        f.ui.deleteAllButton,    f.ui.setList,        f.ui.setPane,         f.ui.renderOptionsButton, f.ui.saveJobsButton,
        f.ui.startTopasButton,   f.ui.exitButton,     f.ui.modelsFolderEdit};
    const QString paneText = f.ui.batchPane->text();
    QList<QWidget *> reached;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    QCOMPARE(reached, expected);
    // Tab in the batch pane moves focus on and inserts nothing into its text.
    QCOMPARE(f.ui.batchPane->text(), paneText);
}

void TestMainWindow::switchSetting_data()
{
    QTest::addColumn<QString>("stored"); // "-" for absent
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("afterClick");
    // Only "1" and "2" show the switchable controls, and only "1" marks the menu entry; clicking
    // stores "0" when the entry was marked and "1" otherwise.
    QTest::newRow("absent") << "-" << false << false << "1";
    QTest::newRow("0") << "0" << false << false << "1";
    QTest::newRow("1") << "1" << true << true << "0";
    QTest::newRow("2") << "2" << true << false << "1";
    QTest::newRow("abc") << "abc" << false << false << "1";
}

void TestMainWindow::switchSetting()
{
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    QFETCH(bool, marked);
    QFETCH(QString, afterClick);
    MainFixture f;
    if (stored != QLatin1String("-"))
        f.settings.save(QStringLiteral("Zerbalo"), QStringLiteral("Optionen"), QStringLiteral("Schalter"),
                        stored);
    MainWindow &w = f.start();
    w.show();
    // These twelve controls follow the setting; the ones checked after them are visible in every
    // row.
    for (QWidget *c : std::initializer_list<QWidget *>{f.ui.modelsOnlyBox, f.ui.allFilesBox, f.ui.todayBox,
                                                       f.ui.saveSetButton, f.ui.deleteAllButton, f.ui.detailsButton,
                                                       f.ui.explorerButton, f.ui.previewButton, f.ui.startTopasButton,
                                                       f.ui.textFilesBox, f.ui.queueFilesBox, f.ui.setFilesBox})
        QCOMPARE(c->isVisible(), shown);
    QVERIFY(f.ui.renderOptionsButton->isVisible());
    QVERIFY(f.ui.saveJobsButton->isVisible() && f.ui.exitButton->isVisible() && f.ui.daysBackBox->isVisible());
    // Hidden boxes still work from code: start-up ticked them.
    QVERIFY(f.ui.modelsOnlyBox->isChecked() && f.ui.todayBox->isChecked());
    // fileMenuOpened sets the menu entry's mark from the stored value.
    w.fileMenuOpened();
    QCOMPARE(f.ui.allSwitchesAction->isChecked(), marked);
    f.ui.allSwitchesAction->trigger();
    QCOMPARE(
        f.settings.get(QStringLiteral("Zerbalo"), QStringLiteral("Optionen"), QStringLiteral("Schalter"), {}),
        afterClick);
    // The controls follow the new value at once.
    QCOMPARE(f.ui.previewButton->isVisible(), afterClick == QLatin1String("1"));
}

void TestMainWindow::windowKeepsItsSize()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    const QSize loaded = w.size();
    // The state holds the size in twips, 15 per pixel: a 600-pixel width would be 9000 twips.
    QCOMPARE(w.state.fixedWidthTwips, loaded.width() * 15);
    QCOMPARE(w.state.fixedHeightTwips, loaded.height() * 15);
    // A larger size is refused, and QTRY_COMPARE waits for the window to return to the loaded
    // size.
    w.resize(loaded + QSize(120, 80));
    QTRY_COMPARE(w.size(), loaded);
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    // A window manager offers no maximize button for a window that cannot grow.
    QCOMPARE(w.minimumSize(), loaded);
    QCOMPARE(w.maximumSize(), loaded);
}

void TestMainWindow::closingUnloadsEveryOtherWindow()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    // Each of the four other windows is created first.
    f.ui.renderOptionsButton->click();
    f.ui.detailsButton->click();
    w.showFolderDialog();
    f.ui.aboutAction->trigger();
    QVERIFY(w.renderOptionsDialog && w.detailsWindow && w.folderDialog && w.infoDialog);
    f.ui.quitAction->trigger();
    QVERIFY(!w.isVisible());
    // QTRY_VERIFY waits because the windows may be deleted after the quit action returns; each
    // pointer then reads null.
    QTRY_VERIFY(!w.renderOptionsDialog && !w.detailsWindow && !w.folderDialog && !w.infoDialog);
    // Quitting asks no question.
    QVERIFY(f.prompter.shown.empty());
    // Quit's shortcut is Ctrl+B.
    QCOMPARE(f.ui.quitAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
}

// QTEST_MAIN creates the application object and runs every private slot of TestMainWindow in
// declaration order.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
