#include "CliRunner.h"
#include "MainFixture.h"

#include "files/Inbox.h"
#include "files/RunningPrograms.h"

#include <QAction>
#include <QApplication>
#include <QSet>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <map>

#include <cstdio>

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
    void renderMachinesTakeEveryJobOnce_data();
    void renderMachinesTakeEveryJobOnce();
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
        s.f.save();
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
            // Saved when the queue holds the pane's line: the message line shows the bare path also
            // after a "speichern" that wrote nothing (its tooltip says why).
            paneSaved = w.status() == QStringLiteral("c:\\topas\\batch\\batch.que") &&
                        s.queueLines().contains(QStringLiteral("c:\\topas\\batch\\pane%1.SET").arg(round));
            s.f.prompter.choices.clear();
            QThread::msleep(attempt * 5);
        }
        QVERIFY2(paneSaved, qPrintable(w.status()));
        ++expected;
        for (auto &p : writers) {
            // The window's run lets events through, and a writer may have been seen to end then.
            QVERIFY(p->state() == QProcess::NotRunning || p->waitForFinished(120000));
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

namespace
{

// A stand-in for Topas working through its queue: it takes the first line off batch.que, one at
// a time, as a plain program does (no lock: rewriting the file in place, or a copy renamed over
// it), notes each job it took in its log, pauses, and ends after `burst` jobs or an empty queue.
int topasStandIn(const QString &folder, const QString &log, bool inPlace, int burst)
{
    const QString queue = folder + QStringLiteral("/batch.que");
    QFile taken(log);
    if (!taken.open(QIODevice::Append))
        return 1;
    for (int i = 0; i < burst; ++i) {
        QFile f(queue);
        if (!f.open(QIODevice::ReadWrite))
            return 0;
        const QByteArray all = f.readAll();
        const qsizetype end = all.indexOf('\n');
        if (end < 0)
            return 0;
        const QByteArray rest = all.mid(end + 1);
        if (inPlace) {
            f.seek(0);
            f.write(rest);
            f.resize(rest.size());
            f.close();
        } else {
            f.close();
            QFile copy(queue + QStringLiteral(".topas"));
            if (!copy.open(QIODevice::WriteOnly))
                return 1;
            copy.write(rest);
            copy.close();
            if (::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(queue).constData()) != 0)
                return 1;
        }
        taken.write(all.left(end + 1));
        taken.flush();
        QThread::msleep(1);
    }
    return 0;
}

} // namespace

void TestStress::renderMachinesTakeEveryJobOnce_data()
{
    QTest::addColumn<bool>("inPlace");
    // How Wine shows this machine's Topas: the path as it was given to wine.
    QTest::addColumn<QString>("shownAs");
    QTest::newRow("Topas rewrites its queue in place") << true << "windows";
    QTest::newRow("Topas renames a copy over its queue") << false << "windows";
    QTest::newRow("Topas started by its Unix path") << true << "unix";
    QTest::newRow("Topas started in its folder") << false << "relative";
}

void TestStress::renderMachinesTakeEveryJobOnce()
{
#ifdef Q_OS_WIN
    QSKIP("the stand-ins for Topas are processes named as Wine names a Windows program");
#else
    QFETCH(bool, inPlace);
    QFETCH(QString, shownAs);
    // How many models each writer saves: small in the normal run, large by tools/stress-machines.sh.
    const int models = std::max(modelCount, qEnvironmentVariableIntValue("ZERBALO_STRESS_MODELS"));
    StressFixture s;
    for (int i = modelCount; i < models; ++i)
        s.f.model(QStringLiteral("m%1.mdl").arg(i, 5, 10, QLatin1Char('0')), 0);
    // Three render machines: m0 is this machine (its batch folder is the settings' one), m1 and m2
    // are reached through a second path standing for the share; all three name their folder
    // c:\topas\batch\ in set files and queue lines.
    const QString program = QStringLiteral("c:\\topas\\stress-topas-%1.exe").arg(QCoreApplication::applicationPid());
    s.f.p.write(QStringLiteral("c/topas/stress-topas-%1.exe").arg(QCoreApplication::applicationPid()), "MZ");
    QStringList machineLines;
    for (int m = 0; m < 3; ++m) {
        s.f.p.mkdir(QStringLiteral("c/m%1/batch").arg(m));
        if (m > 0) {
            s.f.p.mkdir(QStringLiteral("c/share"));
            QVERIFY(QFile::link(s.f.p.host(QStringLiteral("c/m%1/batch").arg(m)),
                                s.f.p.host(QStringLiteral("c/share/m%1").arg(m))));
        }
        machineLines << QStringLiteral("m%1|c:\\%2\\|c:\\topas\\batch\\|1")
                            .arg(m)
                            .arg(m == 0 ? QStringLiteral("m0\\batch") : QStringLiteral("share\\m%1").arg(m));
    }
    s.f.p.write(QStringLiteral("c/prog/Render_Rechner.txt"), machineLines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    s.f.p.write(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"),
                "c:\\m0\\batch\\\r\nc:\\topas\\models\\\r\nc:\\topas\\pictures\\\r\n" + program.toLatin1() +
                    "\r\n#Zerbalo: Batch, Modelle, Bilder, Programm\r\n");
    MainWindow &w = s.f.start();
    // The window looks at the machine's processes, as the command line does.
    RunningPrograms::setForTests(nullptr);
    w.setMachineChoice(QStringLiteral("alle"));
    const auto folder = [&](int m) { return s.f.p.host(QStringLiteral("c/m%1/batch").arg(m)); };
    const auto log = [&](int m) { return s.f.p.host(QStringLiteral("c/log%1.txt").arg(m)); };
    std::vector<std::unique_ptr<QProcess>> topas(3);
    const auto startBurst = [&](int m, int burst) {
        topas[m] = std::make_unique<QProcess>();
        // Only m0's stand-in runs on this machine under Topas's name; the others stand for the
        // Topas of another machine.
        const QString file = QStringLiteral("stress-topas-%1.exe").arg(QCoreApplication::applicationPid());
        const QString shown = shownAs == QLatin1String("unix")       ? s.f.p.host(QStringLiteral("c/topas/") + file)
                              : shownAs == QLatin1String("relative") ? QStringLiteral("./") + file
                                                                     : program;
        const QString name = m == 0 ? shown : QStringLiteral("topas-elsewhere-%1").arg(m);
        topas[m]->setWorkingDirectory(s.f.p.host(QStringLiteral("c/topas")));
        topas[m]->start(QStringLiteral("bash"),
                        {QStringLiteral("-c"), QStringLiteral("exec -a \"$0\" \"$@\""), name,
                         QCoreApplication::applicationFilePath(), QStringLiteral("--topas"), folder(m), log(m),
                         inPlace ? QStringLiteral("inplace") : QStringLiteral("rename"), QString::number(burst)});
        QVERIFY(topas[m]->waitForStarted());
    };
    // The taking step, between bursts: m0's by the command line; the others' as their own
    // machine would run it.
    const auto takeStep = [&](int m) {
        if (m == 0) {
            const Run r = s.cli.run({QStringLiteral("übernehmen")});
            QVERIFY2(r.code == 0 || r.code == 3, qPrintable(r.err));
        } else {
            Fs::takeInbox(QStringLiteral("c:\\m%1\\batch\\").arg(m));
        }
    };
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < 4; ++i)
        writers.emplace_back(s.cli.start({QStringLiteral("speichern"), QStringLiteral("--alle"),
                                          QStringLiteral("--rechner"), QStringLiteral("alle")}));
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int m = 0; m < 3; ++m)
        startBurst(m, 5 + int(random.bounded(20)));
    // The window saves every model meanwhile.
    w.findChild<QAction *>(QStringLiteral("mnuAuswahlEin"))->trigger();
    s.f.save();
    qint64 jobs = s.f.ui.batchCountLabel->text().mid(2).toLongLong();
    QCOMPARE(jobs, qint64(models));
    QElapsedTimer clock;
    clock.start();
    bool writing = true;
    for (;;) {
        QCoreApplication::processEvents();
        if (writing && std::all_of(writers.begin(), writers.end(), [](const auto &p) { return p->state() == QProcess::NotRunning; }))
            writing = false;
        bool left = writing;
        for (int m = 0; m < 3; ++m) {
            if (topas[m]->state() != QProcess::NotRunning) {
                left = true;
                continue;
            }
            QCOMPARE(topas[m]->exitCode(), 0);
            takeStep(m);
            const QByteArray queue = s.f.p.read(QStringLiteral("c/m%1/batch/batch.que").arg(m));
            if (!queue.trimmed().isEmpty() || Fs::inboxState(QStringLiteral("c:\\m%1\\batch\\").arg(m)).runs > 0 ||
                writing) {
                left = true;
                startBurst(m, 5 + int(random.bounded(20)));
            }
        }
        if (!left)
            break;
        QVERIFY2(clock.elapsed() < 600000, "the stand-ins did not work through the queues");
        QThread::msleep(2);
    }
    for (const auto &p : writers) {
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        jobs += QString::fromUtf8(p->readAllStandardOutput()).count(QLatin1Char('\n'));
    }
    // Every job taken by exactly one stand-in, once; each names a whole set file of its machine;
    // every set file is a job; nothing waits, nothing is left over.
    qint64 taken = 0;
    for (int m = 0; m < 3; ++m) {
        QFile f(log(m));
        QStringList lines;
        if (f.open(QIODevice::ReadOnly))
            lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QSet<QString> names;
        for (const QString &l : lines) {
            const QString set = setFileOf(l);
            QVERIFY2(!names.contains(set), qPrintable(QStringLiteral("m%1 took twice: ").arg(m) + l));
            names.insert(set);
            QVERIFY2(wholeSetFile(s.f.p.read(QStringLiteral("c/m%1/batch/").arg(m) + set)), qPrintable(set));
        }
        const QStringList setFiles = QDir(folder(m)).entryList({QStringLiteral("*.set")}, QDir::Files);
        QCOMPARE(QSet<QString>(setFiles.begin(), setFiles.end()), names);
        QCOMPARE(Fs::inboxState(QStringLiteral("c:\\m%1\\batch\\").arg(m)).runs, 0);
        QCOMPARE(QDir(folder(m)).entryList({QStringLiteral("*.zerbalo-*"), QStringLiteral("*.journal")},
                                           QDir::Files | QDir::Hidden),
                 QStringList());
        taken += lines.size();
    }
    QCOMPARE(taken, jobs);
    qInfo("%lld jobs over three machines", jobs);
#endif
}

int main(int argc, char **argv)
{
    // The test started again as a stand-in for Topas.
    if (argc == 6 && QByteArray(argv[1]) == "--topas")
        return topasStandIn(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QByteArray(argv[4]) == "inplace", QByteArray(argv[5]).toInt());
    QApplication app(argc, argv);
    TestStress test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stress.moc"
