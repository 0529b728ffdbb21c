#include "CliRunner.h"
#include "MainFixture.h"

#include <QAction>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <map>

// Many writers at once on one queue: command-line runs as processes of their own, the window's
// save run and the set pane's save in this process, on the same models; and writers killed at
// any moment.
namespace
{

constexpr int modelCount = 60;

// The set files of the queue's lines must be there and whole: a set file has sixteen lines and
// ends with its compression line.
bool wholeSetFile(const QByteArray &bytes)
{
    return bytes.startsWith("#CrystalGraphics Batch File\r\n") && bytes.count("\r\n") == 16 &&
           bytes.contains("\r\nCompression ") && bytes.endsWith("\r\n");
}

// The name of the set file a queue line names ("...\m1[...].SET" gives "m1[...].set").
QString setFileOf(const QString &line)
{
    QString name = line.mid(line.lastIndexOf(QLatin1Char('\\')) + 1);
    if (name.endsWith(QLatin1String(".SET")))
        name = name.chopped(4) + QStringLiteral(".set");
    return name;
}

struct StressFixture {
    StressFixture() : cli(f.p)
    {
        for (int i = 0; i < modelCount; ++i)
            f.model(QStringLiteral("m%1.mdl").arg(i, 2, 10, QLatin1Char('0')), 0);
    }
    // Every command-line run names its folders: on Windows the program started on its own
    // sees the real drives, not this process's.
    QProcess *startWriter() const
    {
        return cli.start({QStringLiteral("speichern"), QStringLiteral("--alle"), QStringLiteral("--batch"),
                          QStringLiteral("{c}topas\\batch\\"), QStringLiteral("--modelle"),
                          QStringLiteral("{c}topas\\models\\"), QStringLiteral("--bilder"),
                          QStringLiteral("{c}topas\\pictures\\")});
    }
    QByteArray queue() const { return f.p.read(QStringLiteral("c/topas/batch/batch.que")); }
    QStringList queueLines() const
    {
        return QString::fromLatin1(queue()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Left-overs of a writer: its temporary copies of the queue.
    QStringList temporaryFiles() const
    {
        return QDir(f.p.host(QStringLiteral("c/topas/batch")))
            .entryList({QStringLiteral("*.zerbalo-*")}, QDir::Files | QDir::Hidden);
    }
    // Every line names a set file that is there and whole, and no two lines name the same.
    void checkQueueLines(const QStringList &lines, const QString &when) const
    {
        std::map<QString, int> named;
        for (const QString &l : lines) {
            const QString set = setFileOf(l);
            QVERIFY2(++named[set.toLower()] == 1, qPrintable(when + QStringLiteral(": twice in the queue: ") + l));
            QVERIFY2(wholeSetFile(f.p.read(QStringLiteral("c/topas/batch/") + set)),
                     qPrintable(when + QStringLiteral(": not whole: ") + set));
        }
    }

    MainFixture f;
    Cli cli;
};

} // namespace

class TestStress : public QObject
{
    Q_OBJECT
private slots:
    void writersTogetherLoseAndDoubleNothing();
    void killedWriterLeavesTheQueueWhole();
};

void TestStress::writersTogetherLoseAndDoubleNothing()
{
    StressFixture s;
    MainWindow &w = s.f.start();
    w.show();
    auto *selectAll = w.findChild<QAction *>(QStringLiteral("mnuAuswahlEin"));
    QVERIFY(selectAll);
    int expected = 0;      // lines queued so far, by anyone
    int setFilesMade = 0; // set files the test made for the pane's lines
    for (int round = 0; round < 3; ++round) {
        const QString when = QStringLiteral("round %1").arg(round);
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int i = 0; i < 8; ++i)
            writers.emplace_back(s.startWriter());
        // The window's save run of every model, while the command line writes.
        selectAll->trigger();
        s.f.ui.saveJobsButton->click();
        QCOMPARE(s.f.ui.batchCountLabel->text(), QStringLiteral("+ %1").arg(modelCount));
        expected += modelCount;
        // The pane's save: the queue opened in the set pane, a line added at its end, saved;
        // when the queue changed meanwhile, the new text is loaded and the line added again.
        const QString paneSet = QStringLiteral("pane%1.set").arg(round);
        s.f.p.write(QStringLiteral("c/topas/batch/") + paneSet, s.f.p.read(QStringLiteral("c/topas/batch/m00.set")));
        ++setFilesMade;
        s.f.ui.queueFilesBox->setChecked(true);
        bool paneSaved = false;
        for (int attempt = 0; attempt < 50 && !paneSaved; ++attempt) {
            s.f.ui.setList->refresh();
            const int row = s.f.ui.setList->entries().indexOf(QStringLiteral("batch.que"));
            QVERIFY(row >= 0);
            s.f.ui.setList->setFocus();
            s.f.ui.setList->setCurrentIndex(s.f.ui.setList->model()->index(row, 0));
            QTest::keyClick(s.f.ui.setList, Qt::Key_Return);
            QTextCursor end(s.f.ui.setPane->document());
            end.movePosition(QTextCursor::End);
            end.insertText(QStringLiteral("c:\\topas\\batch\\pane%1.SET\n").arg(round));
            s.f.prompter.choices.push_back(0);
            s.f.ui.saveSetButton->click();
            paneSaved = w.status() == QStringLiteral("c:\\topas\\batch\\batch.que");
            s.f.prompter.choices.clear();
            QThread::msleep(attempt * 5);
        }
        QVERIFY2(paneSaved, qPrintable(w.status()));
        ++expected;
        for (auto &p : writers) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     p->readAllStandardError().constData());
            const QStringList queued = QString::fromUtf8(p->readAllStandardOutput())
                                           .remove(QLatin1Char('\r'))
                                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // Every command-line run writes a set file for every model.
            QCOMPARE(queued.size(), modelCount);
            const QStringList lines = s.queueLines();
            for (const QString &l : queued)
                QVERIFY2(lines.contains(l), qPrintable(when + QStringLiteral(": lost: ") + l));
            expected += int(queued.size());
        }
        const QStringList lines = s.queueLines();
        QCOMPARE(lines.size(), expected);
        s.checkQueueLines(lines, when);
        if (QTest::currentTestFailed())
            return;
        // Every set file is queued, once: none was made and then not claimed.
        const QStringList setFiles = QDir(s.f.p.host(QStringLiteral("c/topas/batch")))
                                         .entryList({QStringLiteral("*.set")}, QDir::Files);
        QCOMPARE(setFiles.size(), expected - (round + 1) + setFilesMade);
        QCOMPARE(s.temporaryFiles(), QStringList());
    }
}

void TestStress::killedWriterLeavesTheQueueWhole()
{
    StressFixture s;
    const QByteArray old = "c:\\topas\\batch\\alt.SET\r\n";
    // Killed at a moment taken at random from the run's length; the seed is printed, so that a
    // failure can be repeated.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    int appended = 0, unchanged = 0;
    QElapsedTimer oneRun;
    oneRun.start();
    {
        std::unique_ptr<QProcess> p(s.startWriter());
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);
    }
    const int runMs = int(oneRun.elapsed());
    for (int kill = 0; kill < 24; ++kill) {
        const int afterMs = int(random.bounded(runMs + 20));
        const QString when = QStringLiteral("killed after %1 ms").arg(afterMs);
        // The queue as the killed writer finds it: one old job (its set file is not checked).
        s.f.p.write(QStringLiteral("c/topas/batch/batch.que"), old);
        {
            std::unique_ptr<QProcess> p(s.startWriter());
            QVERIFY(p->waitForStarted(10000));
            QThread::msleep(afterMs);
            p->kill();
            QVERIFY(p->waitForFinished(10000));
        }
        // Old, or old and whole lines of whole set files.
        const QByteArray after = s.queue();
        QVERIFY2(after.startsWith(old), qPrintable(when));
        QVERIFY2(after.endsWith("\r\n"), qPrintable(when));
        QStringList lines = QString::fromLatin1(after.mid(old.size())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY2(lines.isEmpty() || lines.size() == modelCount, qPrintable(when));
        s.checkQueueLines(lines, when);
        if (QTest::currentTestFailed())
            return;
        (lines.isEmpty() ? unchanged : appended)++;
        // The next writer takes over at once: the lock died with the killed one, and what it
        // left of its copy goes.
        QElapsedTimer next;
        next.start();
        std::unique_ptr<QProcess> p(s.startWriter());
        QVERIFY(p->waitForFinished(60000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        QVERIFY2(next.elapsed() < runMs + 3000, qPrintable(when));
        lines = QString::fromLatin1(s.queue().mid(old.size())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() % modelCount == 0 && !lines.isEmpty(), qPrintable(when));
        s.checkQueueLines(lines, when);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(s.temporaryFiles().isEmpty(), qPrintable(when + s.temporaryFiles().join(QLatin1Char(' '))));
    }
    qInfo("queue appended before the kill %d times, unchanged %d times", appended, unchanged);
}

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
