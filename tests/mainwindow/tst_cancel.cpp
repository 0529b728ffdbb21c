#include "MainFixture.h"

#include "files/FileSystem.h"
#include "files/FolderFiles.h"
#include "batch/SetFileWriter.h"
#include "widgets/LinePane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

// Cancelling a save run through the real window: the run works on another thread, and a key or
// click that comes while set files are written stops it at once, on a fast disk as on a slow
// share, and is used up by it.
class TestCancel : public QObject
{
    Q_OBJECT
private slots:
    void runStopsPromptly_data();
    void runStopsPromptly();
    void cancellingInputIsUsedUp_data();
    void cancellingInputIsUsedUp();
    void heldShortcutStartsOneRun_data();
    void heldShortcutStartsOneRun();
};

namespace
{

const QByteArray waitingQueue = "c:\\waiting.SET\r\n";

// The set files in the batch folder.
QStringList setFiles(const MainFixture &f)
{
    return QDir(f.p.host(QStringLiteral("c/topas/batch"))).entryList({QStringLiteral("*.set")}, QDir::Files);
}

// The queue lines of the given set files, in the model list's order (by name, as listed).
QString queueLines(const QStringList &files)
{
    QString lines;
    for (const QString &name : files)
        lines += QStringLiteral("c:\\topas\\batch\\") + name.chopped(4) + QStringLiteral(".SET\r\n");
    return lines;
}

// Posts the user's press (or its release) to a control, as the window system queues it.
void post(QWidget *target, const QString &input, bool press)
{
    if (input == QLatin1String("click")) {
        const QPoint at = target->rect().center();
        QCoreApplication::postEvent(
            target, new QMouseEvent(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, at,
                                    target->mapToGlobal(at), Qt::LeftButton,
                                    press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
        return;
    }
    const QKeySequence key(input);
    QCoreApplication::postEvent(target, new QKeyEvent(press ? QEvent::KeyPress : QEvent::KeyRelease, key[0].key(),
                                                      Qt::NoModifier, input.size() == 1 ? input.toLower() : QString()));
}

void postPress(QWidget *target, const QString &input)
{
    post(target, input, true);
}

void postRelease(QWidget *target, const QString &input)
{
    post(target, input, false);
}

// The window on `models` models changed today, shown, with a queue of one job waiting.
MainWindow &startShown(MainFixture &f, int models)
{
    for (int i = 0; i < models; ++i)
        f.model(QStringLiteral("m%1.mdl").arg(i), 0);
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), waitingQueue);
    MainWindow &w = f.start();
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        qFatal("the window was not shown");
    return w;
}

} // namespace

void TestCancel::runStopsPromptly_data()
{
    QTest::addColumn<int>("fileMs");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("models");
    for (const int fileMs : {0, 250})
        for (const char *input : {"Space", "click"})
            for (const int models : {5, 10, 154, 2000})
                QTest::addRow("%s folder, %s, %d models", fileMs ? "slow" : "fast", input, models)
                    << fileMs << QString::fromLatin1(input) << models;
}

void TestCancel::runStopsPromptly()
{
    QFETCH(int, fileMs);
    QFETCH(QString, input);
    QFETCH(int, models);
    MainFixture f;
    MainWindow &w = startShown(f, models);
    auto *button = w.findChild<QPushButton *>(QStringLiteral("Command5"));
    QVERIFY(button);

    // The input comes while the third set file is written; each write of a slow share takes
    // fileMs, and the third takes at least 100 ms even on a fast disk, so that the input comes
    // while the run works however busy the machine. The hook runs on the writing threads. The
    // time is taken until the window shows that the run has ended.
    QElapsedTimer clock;
    clock.start();
    std::atomic<int> writes = 0;
    std::atomic<qint64> pressedAt = -1;
    Fs::setFaultForTests([&](Fs::Op op, const QString &path) {
        if (op == Fs::Op::Write && path.endsWith(QLatin1String(".set"))) {
            if (++writes == 3) {
                pressedAt = clock.elapsed();
                postPress(button, input);
                QTest::qSleep(std::max(fileMs, 100));
            } else {
                QTest::qSleep(fileMs);
            }
        }
        return false;
    });
    QSignalSpy ended(&w, &MainWindow::saveEnded);
    button->click();
    QVERIFY(ended.wait(60000));
    const qint64 stoppedAt = clock.elapsed();
    Fs::setFaultForTests(nullptr);
    postRelease(button, input);
    QTest::qWait(20);

    QVERIFY(pressedAt >= 0);
    // 50 ms to see the input, one file in work to end; a little more for a busy test machine.
    const qint64 took = stoppedAt - pressedAt;
    QVERIFY2(took <= 50 + std::max(fileMs, 100) + 40, qPrintable(QStringLiteral("stopped %1 ms after the input").arg(took)));
    QCOMPARE(f.shownTexts(), QStringList{"Abgebrochen"});
    const QStringList written = setFiles(f);
    QVERIFY(written.size() >= 3);
    // On a share that takes a while per file, the input is seen before another file is started:
    // what is written is the third file and those already in work.
    if (fileMs > 0)
        QVERIFY2(written.size() <= 2 + SetFileWriter::maxInWork, qPrintable(written.join(QLatin1Char(' '))));
    QCOMPARE(writes.load(), int(written.size()));
    // The pane names what was written and not queued; the queue is untouched.
    QCOMPARE(w.findChild<LinePane *>(QStringLiteral("RichTextBox1"))->text(), queueLines(written));
    QVERIFY(w.status().endsWith(QString::number(written.size()) +
                                QStringLiteral(" Set-Datei(en) geschrieben, nicht in batch.que eingetragen")));
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")), waitingQueue);
}

void TestCancel::cancellingInputIsUsedUp_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("input");
    // Each kind of control, by its objectName.
    const QList<std::pair<const char *, const char *>> controls = {{"button", "Command5"}, // objectName
                                                                   {"check box", "Check3"}, // objectName
                                                                   {"text box", "Text3"},   // objectName
                                                                   {"list", "File1"}};      // objectName
    for (const auto &[kind, name] : controls)
        for (const char *input : {"Space", "Return", "Esc", "A", "click"})
            QTest::addRow("%s, %s", kind, input) << QString::fromLatin1(name) << QString::fromLatin1(input);
}

void TestCancel::cancellingInputIsUsedUp()
{
    QFETCH(QString, control);
    QFETCH(QString, input);
    MainFixture f;
    MainWindow &w = startShown(f, 10);
    auto *target = w.findChild<QWidget *>(control);
    QVERIFY(target);
    target->setFocus();
    auto *todayBox = w.findChild<QCheckBox *>(QStringLiteral("Check3"));
    auto *daysEdit = w.findChild<QLineEdit *>(QStringLiteral("Text3"));
    const bool todayTicked = todayBox->isChecked();
    const QString days = daysEdit->text();
    const QStringList selected = f.selectedModels();
    QCOMPARE(selected.size(), 10);

    // The second set file takes a while, and the input comes meanwhile.
    std::atomic<int> writes = 0;
    Fs::setFaultForTests([&](Fs::Op op, const QString &path) {
        if (op == Fs::Op::Write && path.endsWith(QLatin1String(".set")) && ++writes == 2) {
            postPress(target, input);
            QThread::msleep(150);
        }
        return false;
    });
    f.save();
    Fs::setFaultForTests(nullptr);
    const QStringList written = setFiles(f);
    // The rest of the press comes after the run has ended.
    postRelease(target, input);
    QTest::qWait(50);

    QCOMPARE(f.shownTexts(), QStringList{"Abgebrochen"});
    // No second run, no box unticked, nothing typed, the selection as it was.
    QCOMPARE(setFiles(f), written);
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")), waitingQueue);
    QCOMPARE(todayBox->isChecked(), todayTicked);
    QCOMPARE(daysEdit->text(), days);
    QCOMPARE(f.selectedModels(), selected);
    // The pane still lists the written, unqueued set files.
    QCOMPARE(w.findChild<LinePane *>(QStringLiteral("RichTextBox1"))->text(), queueLines(written));
    QVERIFY(w.isVisible());
}

void TestCancel::heldShortcutStartsOneRun_data()
{
    QTest::addColumn<int>("models");
    QTest::addColumn<int>("fileMs"); // how long each set file takes
    QTest::newRow("4 models, the run ends before the key repeats") << 4 << 0;
    QTest::newRow("4 models, the key repeats while the run works") << 4 << 100;
    QTest::newRow("300 models") << 300 << 0;
}

void TestCancel::heldShortcutStartsOneRun()
{
    QFETCH(int, models);
    QFETCH(int, fileMs);
    MainFixture f;
    MainWindow &w = startShown(f, models);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    Fs::setFaultForTests([fileMs](Fs::Op op, const QString &) {
        if (op == Fs::Op::Write)
            QThread::msleep(fileMs);
        return false;
    });
    QSignalSpy ended(&w, &MainWindow::saveEnded);
    // Alt+S held down: the window system repeats the S, with no release between, for a while
    // after the run has started (and perhaps ended); through the window, as shortcuts are found.
    QWindow *window = w.windowHandle();
    QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyPress(window, Qt::Key_S, Qt::AltModifier);
    for (int i = 0; i < 15; ++i) {
        QTest::qWait(40);
        QTest::keyPress(window, Qt::Key_S, Qt::AltModifier);
    }
    QTest::keyRelease(window, Qt::Key_S, Qt::AltModifier);
    QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty() && !w.saving(), 60000);
    QTest::qWait(300);
    Fs::setFaultForTests(nullptr);
    QCOMPARE(ended.size(), 1);
    QVERIFY(f.shownTexts().isEmpty());
    // Every model queued once, after the job that waited.
    const QList<QByteArray> lines = f.p.read(QStringLiteral("c/topas/batch/batch.que")).split('\n');
    QCOMPARE(lines.size(), models + 2);
    QCOMPARE(setFiles(f).size(), models);
}

QTEST_MAIN(TestCancel)
#include "tst_cancel.moc"
