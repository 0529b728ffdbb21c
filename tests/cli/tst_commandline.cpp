/*
 * Runs the command-line program as a separate process through Cli, against a TestPrefix whose c
 * and d folders it sees as drives. Each case checks exit codes, stdout and stderr lines, and the
 * bytes left in batch.que, the set files and the inboxes. Most cases build a CliFixture, run one
 * command (speichern/save, status, übernehmen, or none for the window) and compare. The codes seen
 * are 0 for done, 1 when a named model is missing, 2 for a usage error, and 3 when nothing could
 * be queued or no display exists. Other cases hold a QueueLock, send signals, run writers beside a
 * consumer, or start the program from a desktop entry or a shell.
 */
#include "CliRunner.h"
#include "MainFixture.h"

#include "desktop/Shortcuts.h"
#include "files/FileSystem.h"
#include "files/QueueLock.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/types.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

namespace
{

// A demo-like prefix with three models of today and one of last week.
struct CliFixture {
    // Lays out the prefix that the program's settings point to: batch, models and pictures folders
    // and a program file under c/topas. It also writes the folder list in c/prog, in the program's
    // own CRLF form, with {c} expanded to the prefix's drive text. The models get modification
    // times so that the date filters have something to split.
    CliFixture()
    {
        // Every message the tests compare is the German one, so the locale is fixed before
        // anything runs.
        useGermanLocale();
        p.mkdir(QStringLiteral("c/topas/batch"));
        p.mkdir(QStringLiteral("c/topas/pictures"));
        p.write(QStringLiteral("c/topas/tpdta.exe"), "x");
        const QDateTime now = QDateTime::currentDateTime();
        // Three models are dated now, with mixed case in name and extension. saveChoosesModels
        // expects them as sofa, stuhl_a, tisch1: lower-cased and in name order.
        for (const char *name : {"Stuhl_A.mdl", "Tisch1.MDL", "Sofa.mdl"})
            p.write(QStringLiteral("c/topas/models/") + QLatin1String(name), "m", now);
        // This model is six days old. --tage 7 takes it, while --heute and --days=2 leave it out,
        // as the rows of saveChoosesModels_data show.
        p.write(QStringLiteral("c/topas/models/Regal.mdl"), "m", now.addDays(-6));
        // This file is dated now but is not a model. No row queues a notes entry, so only .mdl
        // files count.
        p.write(QStringLiteral("c/topas/models/notes.txt"), "n", now);
        // The folders in the program's own form, as the folder dialog's OK writes them.
        p.write(
            QStringLiteral("c/prog/BatchOrdner_Optionen.txt"),
            expand(p, QStringLiteral("{c}topas\\batch\\\r\n{c}topas\\models\\\r\n{c}topas\\pictures\\\r\n"
                                     "{c}topas\\tpdta.exe\r\n#Zerbalo: Batch, Modelle, Bilder, Programm\r\n"))
                .toLocal8Bit());
    }
    // Returns the names of the .set files in the batch folder on the host side. Tests use it to
    // prove that a run wrote none, or exactly as many as it queued.
    QStringList setFiles() const
    {
        return QDir(p.host(QStringLiteral("c/topas/batch")))
            .entryList({QStringLiteral("*.set")}, QDir::Files);
    }
    // The test prefix. host() turns a prefix-relative path into the real path that the test
    // process can open.
    TestPrefix p;
};

// Builds the expected queue line for a model stem, still holding {c} for expand() to fill. For
// example, line("sofa") gives "{c}topas\batch\sofa.SET", the form in which runs report and queue
// the model Sofa.mdl.
QString line(const char *stem)
{
    return QStringLiteral("{c}topas\\batch\\") + QLatin1String(stem) + QStringLiteral(".SET");
}

} // namespace

// Each private slot is one QtTest case. A slot ending in _data fills the rows, and the slot of the
// same name runs once for each row.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void desktopEntryStartsTheProgramOnItsOwnDrives();
    void helpAndVersion_data();
    void helpAndVersion();
    void usageErrors_data();
    void usageErrors();
    void saveChoosesModels_data();
    void saveChoosesModels();
    void dryRunWritesNothing();
    void sameBytesAsTheWindow();
    void nothingQueued_data();
    void nothingQueued();
    void lockHeldBrieflyIsWaitedFor();
    void statusTellsWhatWaits();
    void interruptNamesWhatWasNotQueued_data();
    void interruptNamesWhatWasNotQueued();
    void concurrentWritersLoseNoLine();
    void unwritableOutputIsSaid_data();
    void unwritableOutputIsSaid();
    void statusOfALongQueueInLittleMemory();
    void statusOfAnEndlessLineHoldsNoneOfIt();
    void takeInEveryCodePageABatchFileMayUse_data();
    void takeInEveryCodePageABatchFileMayUse();
    void whileTopasWorksJobsWaitInTheInbox();
    void spreadOverRenderMachines();
    void unknownMachineIsAUsageError();
    void windowWithoutADisplaySaysSo_data();
    void windowWithoutADisplaySaysSo();
};

// Rows for the help and version options: the text must begin with the given start and contain the
// given part somewhere.
void TestCommandLine::helpAndVersion_data()
{
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("starts");
    QTest::addColumn<QString>("contains");
    // All three help spellings give the same usage text. That text documents exit code 3 for a
    // missing display, which windowWithoutADisplaySaysSo checks from the other side.
    for (const char *help : {"--hilfe", "--help", "-h"})
        QTest::newRow(help) << help << "Aufruf: zerbalo"
                            << "ohne Befehl: 3, wenn keine Anzeige für das Fenster gefunden wurde.";
    // The GNU form: program, package, version; then the licence.
    for (const char *version : {"--version", "-V"})
        QTest::newRow(version) << version << "zerbalo (Zerbalo) 1.0.23\nCopyright (C) 2024-2026 The Zerbalo developers."
                               << "\nLizenz: ";
}

void TestCommandLine::helpAndVersion()
{
    QFETCH(QString, arg);
    QFETCH(QString, starts);
    QFETCH(QString, contains);
    CliFixture f;
    // Help and version are answered with code 0 from a full fixture. The stdout lines are joined
    // again with \n so that both the start and a middle part can be matched across lines.
    const Run r = Cli(f.p).run({arg});
    QCOMPARE(r.code, 0);
    const QString out = r.out.join(QLatin1Char('\n'));
    QVERIFY2(out.startsWith(starts), qPrintable(out));
    QVERIFY2(out.contains(contains), qPrintable(out));
}

// Rows of wrong command lines, each with a part of the message it must produce. Every run must end
// with code 2.
void TestCommandLine::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown command") << QStringList{"drucken"} << "Unbekannter Befehl: drucken";
    QTest::newRow("unknown option") << QStringList{"speichern", "--alles"} << "Unbekannte Option: --alles";
    QTest::newRow("days without value") << QStringList{"speichern", "--tage"} << "Zu --tage fehlt der Wert.";
    // The English alias --days is reported under the German name --tage, so messages name only one
    // spelling of each option.
    QTest::newRow("days not a number") << QStringList{"speichern", "--days", "drei"}
                                       << "--tage braucht eine Zahl von Tagen, nicht \"drei\".";
    QTest::newRow("two filters") << QStringList{"save", "--heute", "--all"} << "Nur eine von --heute";
    QTest::newRow("names and a filter") << QStringList{"speichern", "a.mdl", "--alle"} << "nicht beides";
    QTest::newRow("nothing chosen") << QStringList{"speichern"} << "Keine Modelle gewählt";
    QTest::newRow("status with models") << QStringList{"status", "a.mdl"} << "status nimmt keine Modelle.";
    // "nan" and "inf" parse as floating-point values, yet they are refused like any other
    // non-number. This holds for the separate-value form and for the --tage=inf form below.
    QTest::newRow("days not a finite number") << QStringList{"speichern", "--tage", "nan"}
                                              << "--tage braucht eine Zahl von Tagen, nicht \"nan\".";
    QTest::newRow("days infinite") << QStringList{"speichern", "--tage=inf"}
                                   << "--tage braucht eine Zahl von Tagen, nicht \"inf\".";
    // A "--" placed before the command ends option parsing so early that the word after it is not
    // taken as the command.
    QTest::newRow("a command after --") << QStringList{"--", "speichern"} << "Unbekannter Befehl: speichern";
}

void TestCommandLine::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    CliFixture f;
    // After a usage error nothing may be written: no set file and no batch.que.
    const Run r = Cli(f.p).run(args);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    QVERIFY(f.setFiles().isEmpty());
    QVERIFY(!f.p.exists(QStringLiteral("c/topas/batch/batch.que")));
}

// Each row holds a save command line, the queue lines it must print and append in that order, and
// the expected exit code.
void TestCommandLine::saveChoosesModels_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<int>("code");
    // The expected order is by lower-cased name, not the order in which the fixture wrote the
    // files.
    const QStringList today = {line("sofa"), line("stuhl_a"), line("tisch1")};
    QTest::newRow("--heute") << QStringList{"speichern", "--heute"} << today << 0;
    QTest::newRow("--today") << QStringList{"save", "--today"} << today << 0;
    QTest::newRow("--tage 7") << QStringList{"speichern", "--tage", "7"}
                              << QStringList{line("regal"), line("sofa"), line("stuhl_a"), line("tisch1")}
                              << 0;
    QTest::newRow("--days=2") << QStringList{"speichern", "--days=2"} << today << 0;
    // Neither pattern row ties the pattern to the end of the name: "S" takes Sofa and Stuhl_A, and
    // "*isch" takes Tisch1.MDL.
    QTest::newRow("--alle --muster S") << QStringList{"speichern", "--alle", "--muster", "S"}
                                       << QStringList{line("sofa"), line("stuhl_a")} << 0;
    QTest::newRow("--all --pattern=*isch")
        << QStringList{"speichern", "--all", "--pattern=*isch"} << QStringList{line("tisch1")} << 0;
    // Names match whatever their case. The output is in name order (regal before stuhl_a), not in
    // argument order.
    QTest::newRow("by name, any case") << QStringList{"speichern", "stuhl_a.mdl", "REGAL.MDL"}
                                       << QStringList{line("regal"), line("stuhl_a")} << 0;
    QTest::newRow("by path text") << QStringList{"speichern", "{c}topas\\models\\Sofa.mdl"}
                                  << QStringList{line("sofa")} << 0;
    // A missing name gives code 1, yet the model that was found is still written and queued.
    QTest::newRow("a name not there")
        << QStringList{"speichern", "Sofa.mdl", "fehlt.mdl"} << QStringList{line("sofa")} << 1;
    // With --modelle pointing at d/andere, --alle takes only the X.mdl that saveChoosesModels
    // creates there. Its set file still goes to the usual batch folder.
    QTest::newRow("other models folder")
        << QStringList{"speichern", "--alle", "--modelle", "{d}andere"} << QStringList{line("x")} << 0;
    // After "--" a name that begins with "-" is a model, not an option.
    QTest::newRow("a model named like an option")
        << QStringList{"speichern", "--modelle", "{d}strich", "--", "-x.mdl"} << QStringList{line("-x")} << 0;
}

// Checks one row end to end. Stdout must equal the expanded lines, and batch.que (absent before)
// must hold exactly those lines in the local 8-bit encoding with CRLF endings. There must be one
// set file per queued line.
void TestCommandLine::saveChoosesModels()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, queued);
    QFETCH(int, code);
    CliFixture f;
    // These models lie outside the fixture's models folder, so only the --modelle rows can take
    // them.
    f.p.write(QStringLiteral("d/andere/X.mdl"), "m");
    f.p.write(QStringLiteral("d/strich/-x.mdl"), "m");
    const Run r = Cli(f.p).run(args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, expand(f.p, queued));
    QByteArray queue;
    // Rebuilds the expected bytes of the queue file from the same lines the run must print.
    for (const QString &l : expand(f.p, queued))
        queue += l.toLocal8Bit() + "\r\n";
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")), queue);
    QCOMPARE(f.setFiles().size(), queued.size());
    if (code == 1)
        QVERIFY2(r.err.contains(QStringLiteral("Modell nicht gefunden: fehlt.mdl")), qPrintable(r.err));
}

// Both spellings of the dry-run flag must list the three models of today on stdout, as a real run
// would. They must also say on stderr that nothing was written, and leave neither set files nor a
// queue. The loop reuses one fixture, so the second run starts from whatever the first left
// behind.
void TestCommandLine::dryRunWritesNothing()
{
    CliFixture f;
    for (const char *flag : {"--probe", "--dry-run"}) {
        const Run r =
            Cli(f.p).run({QStringLiteral("speichern"), QStringLiteral("--heute"), QLatin1String(flag)});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, expand(f.p, {line("sofa"), line("stuhl_a"), line("tisch1")}));
        QVERIFY(r.err.contains(QStringLiteral("Probe: nichts geschrieben.")));
        QVERIFY(f.setFiles().isEmpty());
        QVERIFY(!f.p.exists(QStringLiteral("c/topas/batch/batch.que")));
    }
}

// Saves the same two models twice, once through the window (MainFixture) and once through the
// command line, from the same queue and options. The resulting files must be byte-equal, apart
// from the write time in the set files.
void TestCommandLine::sameBytesAsTheWindow()
{
#ifdef Q_OS_WIN
    QSKIP(
        "on Windows the window under test sees the drives through the test's prefix, the program started on "
        "its own the real folders: their set files name different paths");
#endif
    MainFixture f;
    // Sets the fixture's clock to now so that the window's notion of today matches the models'
    // times.
    f.clock.set(QDateTime::currentDateTime());
    for (const char *name : {"Stuhl_A.mdl", "Tisch1.MDL"})
        f.p.write(QStringLiteral("c/topas/models/") + QLatin1String(name), "m", QDateTime::currentDateTime());
    // Both runs start from one old entry, so the appended queue is compared as well as the set
    // files.
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\topas\\batch\\alt.SET\r\n");
    // Writes an options file so that both runs read the same options.
    f.p.write(QStringLiteral("c/prog/Batch_Optionen.ini"), "FileType TIF\r\nSize 8.5x11.0in.\r\n");
    {
        f.start();
        // The window must have chosen exactly the two models written now before it saves.
        QCOMPARE(f.selectedModels().size(), 2);
        f.save();
    }
    // Moves the window's output aside. The write that follows puts the same old queue into a fresh
    // batch folder for the command line.
    QDir(f.p.host(QStringLiteral("c/topas"))).rename(QStringLiteral("batch"), QStringLiteral("window"));
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\topas\\batch\\alt.SET\r\n");
    const Run r = Cli(f.p).run({QStringLiteral("speichern"), QStringLiteral("--heute")});
    QCOMPARE(r.code, 0);
    const QStringList names = QDir(f.p.host(QStringLiteral("c/topas/window"))).entryList(QDir::Files);
    // Both folders must hold the same set of file names, batch.que included.
    QCOMPARE(QDir(f.p.host(QStringLiteral("c/topas/batch"))).entryList(QDir::Files), names);
    for (const QString &name : names) {
        QList<QByteArray> window = f.p.read(QStringLiteral("c/topas/window/") + name).split('\n');
        QList<QByteArray> cli = f.p.read(QStringLiteral("c/topas/batch/") + name).split('\n');
        // Line 3 carries the moment of writing.
        if (name.endsWith(QLatin1String(".set"))) {
            QVERIFY(window.size() > 3 && cli.size() > 3);
            // Blanks the third line in both copies of a set file; every other line must match.
            window[2] = cli[2] = QByteArray();
        }
        QCOMPARE(cli, window);
    }
}

// Rows in which the run must end with code 3 having queued nothing. "setup" names a condition that
// nothingQueued builds before the run, and "said" may contain {c}.
void TestCommandLine::nothingQueued_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("said");
    // The missing folder is named with a trailing backslash added to the path that was given.
    QTest::newRow("batch folder missing")
        << QStringList{"speichern", "--heute", "--batch", "{c}nirgends"} << ""
        << "Batch-Ordner nicht gefunden: {c}nirgends\\";
    // A folder sits where batch.que should be. The set files can be written but the queue cannot
    // be replaced, so the message counts the three written files.
    QTest::newRow("queue cannot be replaced")
        << QStringList{"speichern", "--heute"} << "queue folder"
        << "3 Set-Datei(en) geschrieben, nicht in batch.que eingetragen";
    // Another holder keeps the queue's lock for the whole run, so the program must end with code 3
    // instead of waiting on.
    QTest::newRow("queue locked") << QStringList{"speichern", "Sofa.mdl"} << "locked"
                                  << "batch.que wird von einem anderen Programm geschrieben";
    // A lock file nobody can take is named with its cause, not as a failed write.
    QTest::newRow("lock file is a folder") << QStringList{"speichern", "Sofa.mdl"} << "lock folder"
                                           << "batch.que.lock ist keine Datei (ein Ordner oder eine Verknüpfung)";
#ifdef Q_OS_UNIX
    // Unix only: QFile::link makes a symbolic link there, pointing to a different file.
    QTest::newRow("lock file is a link") << QStringList{"speichern", "Sofa.mdl"} << "lock link"
                                         << "batch.que.lock ist keine Datei (ein Ordner oder eine Verknüpfung)";
#endif
}

void TestCommandLine::nothingQueued()
{
    QFETCH(QStringList, args);
    QFETCH(QString, setup);
    QFETCH(QString, said);
    CliFixture f;
    if (setup == QLatin1String("queue folder"))
        f.p.mkdir(QStringLiteral("c/topas/batch/batch.que"));
    if (setup == QLatin1String("lock folder"))
        f.p.mkdir(QStringLiteral("c/topas/batch/batch.que.lock"));
    // The link points at an existing file, so the target is not missing; the lock path itself is a
    // link.
    if (setup == QLatin1String("lock link")) {
        f.p.write(QStringLiteral("c/elsewhere.lock"), "");
        QVERIFY(QFile::link(f.p.host(QStringLiteral("c/elsewhere.lock")), f.p.host(QStringLiteral("c/topas/batch/batch.que.lock"))));
    }
    // The lock object is held until the test returns, so the lock stays taken for the whole run.
    // status() must be Held, or the row would test nothing.
    std::optional<QueueLock> other;
    if (setup == QLatin1String("locked")) {
        other.emplace(f.p.host(QStringLiteral("c/topas/batch/batch.que.lock")), 0);
        QCOMPARE(other->status(), QueueLock::Status::Held);
    }
    // Code 3 with empty stdout means no line is printed as queued when none was.
    const Run r = Cli(f.p).run(args);
    QCOMPARE(r.code, 3);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(expand(f.p, said)), qPrintable(r.err));
    // Only set files that were written are said to wait to be queued, each of them there.
    const QStringList written = f.setFiles();
    if (written.isEmpty())
        QVERIFY2(!r.err.contains(QStringLiteral("geschrieben, nicht in batch.que")), qPrintable(r.err));
    for (const QString &set : written)
        QVERIFY2(r.err.contains(set), qPrintable(r.err));
}

// The lock is held when the run starts and released half a second later. The run must wait for it
// and then queue Sofa normally with code 0.
void TestCommandLine::lockHeldBrieflyIsWaitedFor()
{
    CliFixture f;
    auto other = std::make_unique<QueueLock>(f.p.host(QStringLiteral("c/topas/batch/batch.que.lock")), 0);
    QCOMPARE(other->status(), QueueLock::Status::Held);
    std::unique_ptr<QProcess> p(Cli(f.p).start({QStringLiteral("speichern"), QStringLiteral("Sofa.mdl")}));
    QVERIFY(p->waitForStarted());
    // Gives the program time to meet the held lock before the lock is freed.
    QTest::qWait(500);
    other.reset();
    // A 30-second limit makes a program that hangs on the lock fail the test rather than block it.
    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitCode(), 0);
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")),
             expand(f.p, line("sofa")).toLocal8Bit() + "\r\n");
}

// Status lists settings, folders, options and the queue, then the set files without an entry and
// the entries without a set file.
void TestCommandLine::statusTellsWhatWaits()
{
    CliFixture f;
    // Two entries: stuhl_a has a set file (matched even though the entry says .SET and the file is
    // .set), and weg has none.
    f.p.write(QStringLiteral("c/topas/batch/batch.que"),
              expand(f.p, QStringLiteral("{c}topas\\batch\\stuhl_a.SET\r\n{c}topas\\batch\\weg.SET\r\n"))
                  .toLocal8Bit());
    f.p.write(QStringLiteral("c/topas/batch/stuhl_a.set"), "s");
    // No entry names liegt.set, and its one byte of content is reported as incomplete.
    f.p.write(QStringLiteral("c/topas/batch/liegt.set"), "s");
    const Run r = Cli(f.p).run({QStringLiteral("status")});
    QCOMPARE(r.code, 0);
    // This fixture writes no options file, so the option lines shown here come from the program
    // itself.
    QCOMPARE(r.out, expand(f.p, {"Einstellungen: {c}prog", "Batch-Ordner: {c}topas\\batch\\", "Modell-Ordner: {c}topas\\models\\",
                                 "Bilder-Ordner: {c}topas\\pictures\\", "Programm: {c}topas\\tpdta.exe",
                                 "FileType TGA", "AspectRatio 3x4", "Resolution 640x480",
                                 "BitDepth 32 - bits(RGBA)", "Compression On", "batch.que: 2 Einträge",
                                 "  {c}topas\\batch\\stuhl_a.SET", "  {c}topas\\batch\\weg.SET",
                                 "Set-Dateien ohne Eintrag in batch.que: 1", "  {c}topas\\batch\\liegt.set (unvollständig)",
                                 "Einträge ohne Set-Datei: 1", "  {c}topas\\batch\\weg.SET"}));
}

// The Unix rows send the three stop signals that a terminal, a service manager or an ending
// session may send. The single non-Unix row only lets the skipped case run once.
void TestCommandLine::interruptNamesWhatWasNotQueued_data()
{
    QTest::addColumn<int>("signal");
#ifdef Q_OS_UNIX
    QTest::newRow("Ctrl+C") << SIGINT;
    QTest::newRow("a service manager's stop") << SIGTERM;
    QTest::newRow("the session's end") << SIGHUP;
#else
    QTest::newRow("Ctrl+C") << 0;
#endif
}

// Interrupts a long save once it has begun writing. The program must exit cleanly with code 3 and
// name every set file that was written but not queued.
void TestCommandLine::interruptNamesWhatWasNotQueued()
{
#ifndef Q_OS_UNIX
    QSKIP("Ctrl+C is sent as a signal here");
#else
    QFETCH(int, signal);
    CliFixture f;
    // 4000 extra models make the run long enough for the signal to arrive partway through.
    for (int i = 0; i < 4000; ++i)
        f.p.write(QStringLiteral("c/topas/models/m%1.mdl").arg(i, 4, 10, QLatin1Char('0')), "m");
    const QString batch = f.p.host(QStringLiteral("c/topas/batch"));
    std::unique_ptr<QProcess> p(Cli(f.p).start({QStringLiteral("speichern"), QStringLiteral("--alle")}));
    QVERIFY(p->waitForStarted());
    // Ctrl+C once the run has begun to write.
    QElapsedTimer waited;
    waited.start();
    // Polls every 200 microseconds, for at most 20 seconds, until the first file appears in the
    // batch folder.
    while (QDir(batch).isEmpty() && waited.elapsed() < 20000)
        QThread::usleep(200);
    ::kill(pid_t(p->processId()), signal);
    QVERIFY(p->waitForFinished(30000));
    // A normal exit with code 3 shows that the program caught the signal and ended itself, rather
    // than being killed by it.
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 3);
    const QString err = QString::fromUtf8(p->readAllStandardError());
    const qsizetype written = f.setFiles().size();
    // At least one file written, and fewer than 4003, shows that the signal arrived while writing
    // was still going on.
    QVERIFY2(written > 0 && written < 4003, qPrintable(QString::number(written)));
    QVERIFY2(err.contains(QStringLiteral("Abgebrochen.")), qPrintable(err.left(300)));
    // The count in the message must equal the number of set files on disk.
    QVERIFY2(err.contains(QString::number(written) +
                          QStringLiteral(" Set-Datei(en) geschrieben, nicht in batch.que "
                                         "eingetragen")),
             qPrintable(err.left(300)));
    // Every set file written is named for the user to queue by hand.
    for (const QString &set : f.setFiles())
        QVERIFY2(err.contains(QStringLiteral("  c:\\topas\\batch\\") + set), qPrintable(set));
    // The run was interrupted before queueing, so no batch.que exists at all.
    QVERIFY(!f.p.exists(QStringLiteral("c/topas/batch/batch.que")));
#endif
}

// Four writers each run three saves of eight models into one shared batch.que. Meanwhile a
// consumer keeps taking the first line off under the same lock. At the end every appended line
// must be found exactly once, either consumed or still waiting.
void TestCommandLine::concurrentWritersLoseNoLine()
{
    CliFixture f;
    const QString queue = f.p.host(QStringLiteral("c/topas/batch/batch.que"));
    // 4 × 3 × 8 gives 96 lines. They are all different, because each writer's models carry its own
    // w and m numbers, so a lost or doubled line shows up in the sorted comparison.
    constexpr int writers = 4, runsEach = 3, models = 8;
    for (int w = 0; w < writers; ++w)
        for (int m = 0; m < models; ++m)
            f.p.write(QStringLiteral("d/w%1/w%1_m%2.mdl").arg(w).arg(m), "m");
    const Cli cli(f.p);
    // The vector is resized before the first startRun, because startRun indexes it by writer.
    std::vector<std::unique_ptr<QProcess>> running;
    std::vector<int> runsLeft(writers, runsEach);
    QStringList appended;
    // Replaces the writer's finished process with a new run over its own d/wN folder, and counts
    // one run off.
    const auto startRun = [&](int w) {
        running[w].reset(cli.start({QStringLiteral("speichern"), QStringLiteral("--alle"),
                                    QStringLiteral("--modelle"), QStringLiteral("{d}w%1").arg(w)}));
        --runsLeft[w];
    };
    running.resize(writers);
    for (int w = 0; w < writers; ++w)
        startRun(w);
    // The consumer takes the first line off, as Topas does when it has rendered a job, with a
    // replace of its own; it takes the same lock as every writer that shares the queue.
    QStringList consumed;
    // Takes the first line off the queue under the lock. It reads the whole file, writes the rest
    // to a side file and renames that file over the queue. It returns without change when the lock
    // is not held, the queue cannot be opened, or the queue holds no complete line.
    const auto consumeOne = [&] {
        const QueueLock lock(queue + QStringLiteral(".lock"), 5000);
        if (lock.status() != QueueLock::Status::Held)
            return;
        QFile in(queue);
        if (!in.open(QIODevice::ReadOnly))
            return;
        QByteArray all = in.readAll();
        in.close();
        // This is the first line's end; the \r before it is removed later by trimmed().
        const qsizetype end = all.indexOf('\n');
        if (end < 0)
            return;
        QFile out(queue + QStringLiteral(".consumer"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(all.mid(end + 1));
        out.close();
#ifdef Q_OS_WIN
        // MOVEFILE_REPLACE_EXISTING lets the side file take the queue's name even though the queue
        // exists.
        const bool replaced =
            ::MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(out.fileName()).utf16()),
                          reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(queue).utf16()),
                          MOVEFILE_REPLACE_EXISTING);
#else
        // On POSIX, rename replaces an existing target in one step, so a reader finds either the
        // old queue or the new one.
        const bool replaced = ::rename(QFile::encodeName(out.fileName()).constData(),
                                       QFile::encodeName(queue).constData()) == 0;
#endif
        // Taken off only once the queue no longer holds it.
        if (replaced)
            consumed << QString::fromLatin1(all.left(end).trimmed());
    };
    QElapsedTimer clock;
    clock.start();
    // Each pass checks every writer, collects the output of those that have ended, and restarts
    // them while runs remain. It then takes one line off the queue. The loop ends after a pass in
    // which no writer was running.
    for (;;) {
        bool busy = false;
        for (int w = 0; w < writers; ++w) {
            QProcess *p = running[w].get();
            // Waits at most 1 ms per writer, so one slow process does not stall the others or the
            // consumer.
            if (p->state() != QProcess::NotRunning && !p->waitForFinished(1)) {
                busy = true;
                continue;
            }
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            // A writer that was collected and not restarted is read again on later passes. Its
            // output is empty by then, so no line is added twice.
            const QString out = QString::fromUtf8(p->readAllStandardOutput()).remove(QLatin1Char('\r'));
            for (const QString &l : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                appended << l;
            if (runsLeft[w] > 0) {
                startRun(w);
                busy = true;
            }
        }
        consumeOne();
        if (!busy)
            break;
        // The whole exchange may take two minutes at most.
        QVERIFY(clock.elapsed() < 120000);
    }
    QFile rest(queue);
    QVERIFY(rest.open(QIODevice::ReadOnly));
    QStringList remaining;
    // trimmed() drops the \r of each CRLF line, as in consumeOne.
    for (const QByteArray &l : rest.readAll().split('\n'))
        if (!l.trimmed().isEmpty())
            remaining << QString::fromLatin1(l.trimmed());
    // Every line appended was either taken off once or waits once; nothing else is there.
    QCOMPARE(appended.size(), writers * runsEach * models);
    QStringList seen = consumed + remaining;
    seen.sort();
    appended.sort();
    QCOMPARE(seen, appended);
    // If no line was consumed, the run would not have tested writers and consumer working side by
    // side.
    QVERIFY(!consumed.isEmpty());
}

namespace
{

#ifndef Q_OS_WIN
// The arguments of a desktop entry's Exec line, unquoted as a desktop reads them: the value's
// own escapes first, then the quoting of each argument.
QStringList execArguments(const QString &entry)
{
    // If there are several Exec= lines, the last one counts. For Exec="/p/a b" %%s the result is
    // ["/p/a b", "%s"]: the quotes keep the space, the unquoted space ends the first argument, and
    // %% becomes %.
    QString value;
    for (const QString &l : entry.split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("Exec=")))
            value = l.mid(5);
    // First level of unescaping: the value's own escape, where a doubled backslash stands for one.
    value.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    QStringList args;
    QString current;
    bool quoted = false, started = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // Second level: inside quotes, a backslash passes the next character through unchanged.
        if (quoted && c == QLatin1Char('\\') && i + 1 < value.size()) {
            current += value[++i];
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            // Setting started on a quote lets "" stand for an empty argument.
            started = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (started)
                args << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        args << current;
    // The %% escape is undone last, after splitting.
    for (QString &a : args)
        a.replace(QLatin1String("%%"), QLatin1String("%"));
    return args;
}
#endif

} // namespace

void TestCommandLine::desktopEntryStartsTheProgramOnItsOwnDrives()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps shell links, which name the program on its own drive");
#else
    CliFixture f;
    const Cli cli(f.p);
    const Run direct = cli.run({QStringLiteral("status")});
    QCOMPARE(direct.code, 0);
    // The entry is built for a program path inside the prefix's c/prog folder, using the built
    // program's file name.
    const QString exe = f.p.host(QStringLiteral("c/prog/")) + QFileInfo(QStringLiteral(ZERBALO_EXE)).fileName();
    const QStringList args = execArguments(QString::fromUtf8(Shortcuts::desktopEntry(exe)));
    // The Exec line must hold at least the program and one argument of its own, since status is
    // added after them.
    QVERIFY2(args.size() >= 2, qPrintable(args.join(QLatin1Char('|'))));
    // Started from the desktop: none of the environment the program runs with now, and a home
    // whose own Wine prefix is empty.
    QTemporaryDir home;
    // Only PATH is carried over. HOME is an empty temporary folder and the working directory is
    // that same folder, so the output can only match if the entry's own arguments lead to the
    // fixture.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), home.path());
    // German messages, so that the output can be compared with the direct run's.
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    QProcess desktop;
    desktop.setProcessEnvironment(env);
    desktop.setWorkingDirectory(home.path());
    desktop.start(args[0], args.mid(1) << QStringLiteral("status"));
    QVERIFY(desktop.waitForFinished(60000));
    QCOMPARE(desktop.exitCode(), 0);
    const QStringList shown =
        QString::fromUtf8(desktop.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Identical lines show that the entry's own arguments are enough to reach the fixture's
    // settings.
    QCOMPARE(shown, direct.out);
    QVERIFY(shown.contains(QStringLiteral("Batch-Ordner: c:\\topas\\batch\\")));
#endif
}

void TestCommandLine::unwritableOutputIsSaid_data()
{
    // How the output is lost, as a shell line around the program.
    QTest::addColumn<QString>("shell");
    // "$0" is the program and "$@" its arguments, as bash -c passes them. Writing to /dev/full
    // fails with no space left.
    QTest::newRow("a full disk") << "\"$0\" \"$@\" >/dev/full";
    // Stdout is closed before the program starts.
    QTest::newRow("closed") << "\"$0\" \"$@\" >&-";
    // true ends without reading, so writes into the pipe fail. The inner echo reports the
    // program's own exit code.
    QTest::newRow("a reader that went away") << "sleep 0.3 | { \"$0\" \"$@\"; echo $? >&2; } | true";
}

// Runs save --heute with stdout lost. The program must say so on stderr and end with code 1, while
// the queue it writes is still complete.
void TestCommandLine::unwritableOutputIsSaid()
{
#ifndef Q_OS_UNIX
    QSKIP("the shells' means of losing the output are Unix ones");
#else
    QFETCH(QString, shell);
    CliFixture f;
    const Cli cli(f.p);
    // A shell starts the program with its output lost.
    QProcess sh;
    sh.setProcessEnvironment(cli.environment());
    // bash -c takes the extra arguments as $0 and $@, so the program path becomes "$0" and
    // speichern --heute becomes "$@". The appended echo prints the exit code on stderr.
    sh.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), shell + QStringLiteral("; echo $? >&2"), cli.exe(),
                                           QStringLiteral("speichern"), QStringLiteral("--heute")});
    QVERIFY(sh.waitForFinished(60000));
    const QString err = QString::fromUtf8(sh.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("Die Ausgabe (stdout) ließ sich nicht schreiben.")), qPrintable(err));
    // The exit code the shell saw (the last line but one where the reader went away).
    const QStringList codes = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Any stderr line that is exactly "1" counts, so the same check serves all three rows.
    QVERIFY2(codes.contains(QStringLiteral("1")), qPrintable(err));
    // The queue is whole: the three models of today, once each.
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")).count("\r\n"), 3);
#endif
}

// Status over a huge queue must finish within 20 seconds and print fewer than 80 lines, cutting
// long lists short.
void TestCommandLine::statusOfALongQueueInLittleMemory()
{
    CliFixture f;
    // A queue of 300 000 entries (about 11 MB), and two set files that are not whole.
    QByteArray queue;
    // 12 << 20 reserves 12 MiB, which is room for 300 000 lines.
    queue.reserve(12 << 20);
    for (int i = 0; i < 300000; ++i)
        queue += expand(f.p, QStringLiteral("{c}topas\\batch\\job%1.SET\r\n").arg(i, 6, 10, QLatin1Char('0'))).toLatin1();
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), queue);
    // This is the only entry with a set file, so 300 000 − 1 leaves 299 999 entries without one.
    f.p.write(QStringLiteral("c/topas/batch/job000001.set"), "#CrystalGraphics Batch File\r\n");
    // An empty set file is marked (leer); one holding only a first line is marked (unvollständig).
    f.p.write(QStringLiteral("c/topas/batch/leer.set"), "");
    f.p.write(QStringLiteral("c/topas/batch/halb.set"), "#CrystalGraphics Batch File\r\n");
    QElapsedTimer took;
    took.start();
    const Run r = Cli(f.p).run({QStringLiteral("status")});
    QCOMPARE(r.code, 0);
    QVERIFY2(took.elapsed() < 20000, qPrintable(QString::number(took.elapsed())));
    const qsizetype at = r.out.indexOf(QStringLiteral("batch.que: 300000 Einträge"));
    QVERIFY(at >= 0);
    // The first ten and the last ten entries, and how many lie between.
    QCOMPARE(r.out.value(at + 1), expand(f.p, QStringLiteral("  {c}topas\\batch\\job000000.SET")));
    // Ten lines shown, 299 980 skipped, ten shown: 10 + 299 980 + 10 = 300 000. So the first ten
    // entries sit at at+1 to at+10, the ellipsis at at+11, and the last ten at at+12 to at+21.
    QCOMPARE(r.out.value(at + 11), QStringLiteral("  … 299980 weitere …"));
    QCOMPARE(r.out.value(at + 21), expand(f.p, QStringLiteral("  {c}topas\\batch\\job299999.SET")));
    // halb.set and leer.set have no entry. job000001.set has one and is not counted.
    QVERIFY(r.out.contains(QStringLiteral("Set-Dateien ohne Eintrag in batch.que: 2")));
    QVERIFY(r.out.contains(expand(f.p, QStringLiteral("  {c}topas\\batch\\halb.set (unvollständig)"))));
    QVERIFY(r.out.contains(expand(f.p, QStringLiteral("  {c}topas\\batch\\leer.set (leer)"))));
    QVERIFY(r.out.contains(QStringLiteral("Einträge ohne Set-Datei: 299999")));
    // The list of those is as short as the queue's.
    QVERIFY2(r.out.size() < 80, qPrintable(QString::number(r.out.size())));
}

// The queue's second line never ends. Status counts it as an entry but prints only its first 80
// bytes and its length.
void TestCommandLine::statusOfAnEndlessLineHoldsNoneOfIt()
{
    CliFixture f;
    // 64 MB without a line break after one good entry: counted and named, never held.
    f.p.write(QStringLiteral("c/topas/batch/batch.que"),
              expand(f.p, QStringLiteral("{c}topas\\batch\\a.SET\r\n")).toLatin1() + QByteArray(64 << 20, 'x'));
    f.p.write(QStringLiteral("c/topas/batch/a.set"), QByteArray("x\r\n").repeated(16));
    const Run r = Cli(f.p).run({QStringLiteral("status")});
    QCOMPARE(r.code, 0);
    const qsizetype at = r.out.indexOf(QStringLiteral("batch.que: 2 Einträge"));
    QVERIFY2(at >= 0, qPrintable(r.out.join(QLatin1Char('\n'))));
    // at+1 is the a.SET entry; at+2 is the cut-short long line.
    QCOMPARE(r.out.value(at + 2), QStringLiteral("  ") + QString(80, QLatin1Char('x')) +
                                      QStringLiteral("… (Zeile mit 67108864 Bytes, keine Set-Datei)"));
    // The long line is not counted as an entry missing its set file, and a.set exists, so the
    // count is 0.
    QVERIFY(r.out.contains(QStringLiteral("Einträge ohne Set-Datei: 0")));
    // All output together stays under 4096 characters, far below the 64 MiB that was read.
    QVERIFY(r.out.join(QString()).size() < 4096);
}

// Each row gives the take-in command word in the form its row name says it reaches the program.
// Every spelling must be understood as the same command.
void TestCommandLine::takeInEveryCodePageABatchFileMayUse_data()
{
    // How "übernehmen" reaches the program from a logon script, by the script's encoding and the
    // console's code page.
    QTest::addColumn<QString>("word");
    QTest::newRow("as typed, or an OEM 850 script") << "übernehmen";
    QTest::newRow("ASCII spelling") << "uebernehmen";
    QTest::newRow("ANSI script, OEM 850 console") << "³bernehmen";
    QTest::newRow("ANSI script, OEM 437 console") << "ⁿbernehmen";
    QTest::newRow("UTF-8 script, OEM console") << "├╝bernehmen";
    QTest::newRow("UTF-8 script, ANSI console") << "Ã¼bernehmen";
    QTest::newRow("ANSI script, UTF-8 console") << "\uFFFDbernehmen";
}

// Puts one job into the batch folder's inbox and runs the take-in command under the row's
// spelling. The job must be appended after the old entry, with code 0.
void TestCommandLine::takeInEveryCodePageABatchFileMayUse()
{
    QFETCH(QString, word);
    CliFixture f;
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET\r\n");
    // The inbox folder is named in the program's own form; Put means the job was stored.
    QCOMPARE(Fs::putInInbox(QStringLiteral("c:\\topas\\batch\\"), "c:\\topas\\batch\\neu.SET\r\n",
                            QDateTime::currentDateTime()),
             Fs::InboxPut::Put);
    const Run r = Cli(f.p).run({word});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringList{QStringLiteral("1 Auftrag aus dem Eingang übernommen")});
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\alt.SET\r\nc:\\topas\\batch\\neu.SET\r\n"));
}

// A process named as the program in the settings keeps that program busy. While it runs, saves go
// to the inbox instead of the queue, take-in refuses, and status counts the waiting jobs. Once the
// process ends, take-in appends the jobs in order and empties the inbox.
void TestCommandLine::whileTopasWorksJobsWaitInTheInbox()
{
#ifdef Q_OS_WIN
    QSKIP("the stand-in for Topas is a process named as Wine names a Windows program");
#else
    CliFixture f;
    // A program name of this test's own: every test that asks whether Topas runs sees it.
    const QString program = QStringLiteral("{c}topas\\eingang-test-%1.exe").arg(QCoreApplication::applicationPid());
    f.p.write(QStringLiteral("c/topas/eingang-test-%1.exe").arg(QCoreApplication::applicationPid()), "MZ");
    // Rewrites the folder list so that its fourth line names that program.
    f.p.write(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"),
              expand(f.p, QStringLiteral("{c}topas\\batch\\\r\n{c}topas\\models\\\r\n{c}topas\\pictures\\\r\n") +
                              program + QStringLiteral("\r\n#Zerbalo: Batch, Modelle, Bilder, Programm\r\n"))
                  .toLocal8Bit());
    const QByteArray old = "c:\\topas\\batch\\alt.SET\r\n";
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), old);
    QProcess topas;
    // exec -a gives sleep the program's path as its argv[0]; the process lives 30 seconds unless
    // killed.
    topas.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("exec -a '%1' sleep 30").arg(expand(f.p, program))});
    QVERIFY(topas.waitForStarted());
    const Cli cli(f.p);
    // Retries until take-in sees the process and refuses with 3, so the process is known to be
    // visible before the save.
    QTRY_VERIFY(cli.run({QStringLiteral("übernehmen")}).code == 3);
    const Run saved = cli.run({QStringLiteral("speichern"), QStringLiteral("--heute")});
    QCOMPARE(saved.code, 0);
    QVERIFY2(saved.err.contains(QStringLiteral("Topas arbeitet: 3 Aufträge warten im Eingang und werden übernommen, "
                                               "sobald Topas beendet ist")),
             qPrintable(saved.err));
    // The three models are still listed, even though they wait in the inbox.
    QCOMPARE(saved.out.size(), 3);
    // The queue is Topas's while it works.
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")), old);
    const Run refused = cli.run({QStringLiteral("übernehmen")});
    QCOMPARE(refused.code, 3);
    QVERIFY2(refused.err.contains(QStringLiteral("Topas arbeitet: nichts übernommen, 3 Aufträge warten")),
             qPrintable(refused.err));
    const Run status = cli.run({QStringLiteral("status")});
    QVERIFY2(status.out.contains(QStringLiteral("Eingang: 3 Aufträge warten auf die Übernahme")),
             qPrintable(status.out.join(QLatin1Char('\n'))));
    topas.kill();
    topas.waitForFinished();
    // After the kill, take-in must succeed with code 0.
    const Run taken = cli.run({QStringLiteral("übernehmen")});
    QCOMPARE(taken.code, 0);
    QCOMPARE(taken.out, QStringList{QStringLiteral("3 Aufträge aus dem Eingang übernommen")});
    // The expected queue is the old entry followed by the saved lines, in the order the save
    // printed them.
    QByteArray expected = old;
    for (const QString &l : saved.out)
        expected += l.toLatin1() + "\r\n";
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")), expected);
    // No .auf or .journal file may remain in the inbox after take-in.
    QCOMPARE(QDir(f.p.host(QStringLiteral("c/topas/batch/eingang"))).entryList({"*.auf", "*.journal"}, QDir::Files),
             QStringList());
#endif
}

// Spreads a save over two render machines named in c/prog/Render_Rechner.txt. Each is reached
// through its own folder here, but each knows its batch folder as c:\topas\batch\.
void TestCommandLine::spreadOverRenderMachines()
{
    CliFixture f;
    // Three more models of today make six in all.
    for (int i = 0; i < 3; ++i)
        f.p.write(QStringLiteral("c/topas/models/extra%1.mdl").arg(i), "m", QDateTime::currentDateTime());
    // Two machines reached through folders of their own, both naming their folder c:\topas\batch\.
    f.p.mkdir(QStringLiteral("c/r1/batch"));
    f.p.mkdir(QStringLiteral("c/r2/batch"));
    // The columns are as the header says. Weights 2 and 1 split the six jobs into 4 and 2.
    f.p.write(QStringLiteral("c/prog/Render_Rechner.txt"),
              expand(f.p, QStringLiteral("# Name|hier|dort|Gewicht\r\nr1|{c}r1\\batch\\|c:\\topas\\batch\\|2\r\n"
                                         "r2|{c}r2\\batch\\|c:\\topas\\batch\\|1\r\n"))
                  .toLocal8Bit());
    const Cli cli(f.p);
    // Six models of today: by weight 2 to 1, in model order.
    const Run r = cli.run({QStringLiteral("speichern"), QStringLiteral("--heute"), QStringLiteral("--rechner"),
                           QStringLiteral("alle")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out.size(), 6);
    // The lines name paths as each machine sees them, not as the local folders.
    for (const QString &l : r.out)
        QVERIFY2(l.startsWith(QLatin1String("c:\\topas\\batch\\")), qPrintable(l));
    // Collects every line of every file in one machine's inbox, split at CRLF.
    const auto inboxLines = [&](const char *machine) {
        QStringList lines;
        const QString inbox = QStringLiteral("c/%1/batch/eingang/").arg(QLatin1String(machine));
        for (const QString &name : QDir(f.p.host(inbox)).entryList(QDir::Files))
            lines << QString::fromLatin1(f.p.read(inbox + name)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return lines;
    };
    const QStringList r1 = inboxLines("r1"), r2 = inboxLines("r2");
    QCOMPARE(r1.size(), 4);
    QCOMPARE(r2.size(), 2);
    // r1's jobs come first in the output, then r2's.
    QCOMPARE(r1 + r2, r.out);
    // Each set file lies in its machine's folder and names itself as that machine sees it.
    for (const auto &[machine, lines] : {std::pair{"r1", r1}, std::pair{"r2", r2}})
        for (const QString &l : lines) {
            // From "c:\topas\batch\sofa.SET" this takes "sofa.SET", drops ".SET" and adds ".set",
            // giving "sofa.set".
            const QString set = l.mid(l.lastIndexOf(QLatin1Char('\\')) + 1).chopped(4) + QStringLiteral(".set");
            const QByteArray bytes = f.p.read(QStringLiteral("c/%1/batch/").arg(QLatin1String(machine)) + set);
            // Each set file refers to itself by the remote path.
            QVERIFY2(bytes.contains(QByteArray("ModelSetupFile c:\\topas\\batch\\" + set.toLatin1() + "\r\n")),
                     qPrintable(set));
        }
    // Another machine's queue is never written from here, nor this machine's by a run for others.
    for (const char *q : {"c/r1/batch/batch.que", "c/r2/batch/batch.que", "c/topas/batch/batch.que"})
        QVERIFY2(!f.p.exists(QLatin1String(q)), q);
    const Run status = cli.run({QStringLiteral("status")});
    QVERIFY2(status.out.contains(QStringLiteral("  r1: keine batch.que, 4 im Eingang")), qPrintable(status.out.join(QLatin1Char('\n'))));
    QVERIFY2(status.out.contains(QStringLiteral("  r2: keine batch.que, 2 im Eingang")), qPrintable(status.out.join(QLatin1Char('\n'))));
}

// An unknown machine name is a usage error, and no set file may be written.
void TestCommandLine::unknownMachineIsAUsageError()
{
    CliFixture f;
    const Run r = Cli(f.p).run({QStringLiteral("speichern"), QStringLiteral("--alle"), QStringLiteral("--rechner"),
                                QStringLiteral("nirgends")});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("Rechner nicht eingerichtet: nirgends")), qPrintable(r.err));
    QVERIFY(f.setFiles().isEmpty());
}

// One row adds no DISPLAY; the other names a display that nobody serves.
void TestCommandLine::windowWithoutADisplaySaysSo_data()
{
    QTest::addColumn<QString>("display"); // empty: none named
    QTest::newRow("none named") << "";
    QTest::newRow("one that cannot be reached") << ":987";
}

// Started without arguments, the program opens its window. Without a reachable display it must end
// normally with code 3, say so first on stderr, and point to the help option.
void TestCommandLine::windowWithoutADisplaySaysSo()
{
#ifdef Q_OS_WIN
    QSKIP("Windows always has its desktop");
#else
    QFETCH(QString, display);
    CliFixture f;
    const Cli cli(f.p);
    QProcess p;
    QProcessEnvironment env = cli.environment();
    // For the empty row, no DISPLAY is added to the environment that the runner supplies.
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(cli.exe(), {});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 3);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.startsWith(QLatin1String("Keine Anzeige gefunden")), qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("zerbalo --hilfe")), qPrintable(err));
#endif
}

// QTEST_MAIN supplies main(). The moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
