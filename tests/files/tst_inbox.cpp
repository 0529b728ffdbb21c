#include "TestPrefix.h"

#include "batch/Delivery.h"
#include "batch/SaveStep.h"
#include "files/Inbox.h"
#include "files/InboxFolder.h"
#include "files/RunLines.h"
#include "files/RunningPrograms.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#endif

// The inbox lies in a shared batch folder that others write: what is found there is taken on no
// trust. Each row is a state someone could leave there; nothing outside the inbox may be
// deleted or read through a link, and every file that is no run is named and stays.
class TestInbox : public QObject
{
    Q_OBJECT

private slots:
    void init() { useGermanLocale(); }
    void runLinesAreChecked_data();
    void runLinesAreChecked();
    void hostileInboxStates_data();
    void hostileInboxStates();
    void journalDecidesFromTheQueueItself_data();
    void journalDecidesFromTheQueueItself();
    void leftoversOfKilledWritersGoAfterAGraceTime();
#ifdef Q_OS_LINUX
    void hugeRunFileCostsLittleMemory();
#endif
#ifdef Q_OS_UNIX
    void inboxThatIsALinkIsNotUsed();
#endif
    void runToConfirmAddsOnlyWhatTheQueueLacks();
    void topasBeginningDuringTheTakeKeepsTheRuns();
    void topasBeginningDuringASaveKeepsTheLinesToConfirm();
};

void TestInbox::runLinesAreChecked_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("lines"); // -1: refused
    QTest::addColumn<QString>("why");
    QTest::newRow("two lines") << QByteArray("c:\\b\\a.SET\r\nc:\\b\\b.set\r\n") << qint64(2) << "";
    QTest::newRow("line feed alone") << QByteArray("c:\\b\\a.SET\n") << qint64(1) << "";
    QTest::newRow("umlaut in 1252") << QByteArray("c:\\b\\M\xf6" "bel.SET\r\n") << qint64(1) << "";
    QTest::newRow("empty") << QByteArray() << qint64(0) << "";
    QTest::newRow("NUL") << QByteArray("c:\\b\\a\0.SET\r\n", 13) << qint64(-1) << "Zeile 1: Steuerzeichen 0x00";
    QTest::newRow("end of file mark") << QByteArray("c:\\b\\a.SET\r\n\x1a") << qint64(-1) << "Zeile 2: Steuerzeichen 0x1a";
    QTest::newRow("lone carriage return") << QByteArray("c:\\b\\a.SET\rc:\\b\\b.SET\r\n") << qint64(-1)
                                          << "Zeile 1: Wagenrücklauf ohne Zeilenende";
    QTest::newRow("unused 1252 code") << QByteArray("c:\\b\\\x81.SET\r\n") << qint64(-1) << "Zeile 1: Steuerzeichen 0x81";
    QTest::newRow("no set file") << QByteArray("c:\\b\\a.SET\r\n/etc/passwd\r\n") << qint64(-1)
                                 << "Zeile 2 nennt keine Set-Datei (.SET)";
    QTest::newRow("blank line") << QByteArray("c:\\b\\a.SET\r\n\r\n") << qint64(-1) << "Zeile 2 nennt keine Set-Datei (.SET)";
    QTest::newRow("last line unended") << QByteArray("c:\\b\\a.SET\r\nc:\\b\\b.SET") << qint64(-1)
                                       << "letzte Zeile ohne Zeilenende";
    QTest::newRow("line over 32 KB") << QByteArray(40000, 'x') + ".SET\r\n" << qint64(-1) << "Zeile 1 länger als 32 KB";
}

void TestInbox::runLinesAreChecked()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, lines);
    // Fed in pieces of three bytes: a line break or ".SET" split between pieces counts alike.
    RunLines check;
    bool ok = true;
    for (qsizetype i = 0; i < text.size() && ok; i += 3)
        ok = check.feed(QByteArrayView(text.constData() + i, std::min<qsizetype>(3, text.size() - i)));
    ok = ok && check.finish();
    QCOMPARE(ok, lines >= 0);
    if (ok)
        QCOMPARE(check.lines(), lines);
    QTEST(check.why(), "why");
}

void TestInbox::hostileInboxStates_data()
{
    // What lies in the inbox besides one good run ("good"), and what the taking step must say.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("refusedAs"); // how the bad file is named; "" for none
    QTest::newRow("run file is a folder") << "folder" << "keine Datei";
#ifdef Q_OS_UNIX
    // (Qt makes a shell link, an ordinary file, for a link on Windows.)
    QTest::newRow("run file linked to a secret") << "link" << "Verknüpfung";
    QTest::newRow("run file is a pipe") << "pipe" << "keine Datei";
#endif
    QTest::newRow("run file with NUL") << "nul" << "Zeile 1: Steuerzeichen 0x00";
    QTest::newRow("run file naming no set file") << "passwd" << "Zeile 1 nennt keine Set-Datei (.SET)";
    QTest::newRow("name of another pattern") << "odd name" << "";
}

void TestInbox::hostileInboxStates()
{
    QFETCH(QString, state);
    QFETCH(QString, refusedAs);
    TestPrefix p;
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET\r\n");
    p.write(QStringLiteral("c/secret.txt"), "c:\\geheim.SET\r\n");
    QCOMPARE(Fs::putInInbox(batch, "c:\\gut.SET\r\n", QDateTime::currentDateTime()), Fs::InboxPut::Put);
    const QString bad = QStringLiteral("9999999999999999_boese.auf");
    const QString badHost = p.host(QStringLiteral("c/topas/batch/eingang/") + bad);
    if (state == QLatin1String("link"))
        QVERIFY(QFile::link(p.host(QStringLiteral("c/secret.txt")), badHost));
    else if (state == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(badHost));
#ifdef Q_OS_UNIX
    else if (state == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(badHost).constData(), 0666), 0);
#endif
    else if (state == QLatin1String("nul"))
        p.write(QStringLiteral("c/topas/batch/eingang/") + bad, QByteArray("c:\\a\0.SET\r\n", 11));
    else if (state == QLatin1String("passwd"))
        p.write(QStringLiteral("c/topas/batch/eingang/") + bad, "root:x:0:0:root:/root:/bin/bash\r\n");
    else
        p.write(QStringLiteral("c/topas/batch/eingang/boese name.auf"), "c:\\fremd.SET\r\n");
    const Fs::Taken t = Fs::takeInbox(batch);
    QCOMPARE(t.status, Fs::AppendStatus::Saved);
    QCOMPARE(t.runs, 1);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\alt.SET\r\nc:\\gut.SET\r\n"));
    if (refusedAs.isEmpty()) {
        QCOMPARE(t.refused, QStringList());
        QVERIFY(p.exists(QStringLiteral("c/topas/batch/eingang/boese name.auf")));
    } else {
        QCOMPARE(t.refused, QStringList{bad + QStringLiteral(": ") + refusedAs});
        QVERIFY(QFileInfo(badHost).exists() || QFileInfo(badHost).isSymLink());
        QCOMPARE(Fs::inboxState(batch).refused, t.refused);
    }
    QCOMPARE(p.read(QStringLiteral("c/secret.txt")), QByteArray("c:\\geheim.SET\r\n"));
}

void TestInbox::journalDecidesFromTheQueueItself_data()
{
    QTest::addColumn<QByteArray>("names"); // what the journal names, after its two first lines
    QTest::addColumn<bool>("queueEndsWithRun");
    QTest::addColumn<bool>("runGoes");
    // A made-up journal in a shared folder must not make the next writer delete files elsewhere.
    // (Its end matches the queue, so the names are what decides.)
    QTest::newRow("names outside the inbox")
        << QByteArray("..\\batch.que\r\n..\\..\\models\\x.mdl\r\n../../models/x.mdl\r\n") << true << false;
    // The copy's absence alone (someone removed it) does not say the replace happened.
    QTest::newRow("queue does not end with the run") << QByteArray("{run}\r\n") << false << false;
    QTest::newRow("queue ends with the run") << QByteArray("{run}\r\n") << true << true;
}

void TestInbox::journalDecidesFromTheQueueItself()
{
    QFETCH(QByteArray, names);
    QFETCH(bool, queueEndsWithRun);
    QFETCH(bool, runGoes);
    TestPrefix p;
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    p.write(QStringLiteral("c/topas/models/x.mdl"), "modell");
    p.mkdir(QStringLiteral("c/topas/batch"));
    const QByteArray tail = "c:\\run.SET\r\n";
    QCOMPARE(Fs::putInInbox(batch, tail, QDateTime::currentDateTime()), Fs::InboxPut::Put);
    const QStringList runs = QDir(p.host(QStringLiteral("c/topas/batch/eingang"))).entryList({"*.auf"}, QDir::Files);
    QCOMPARE(runs.size(), 1);
    const QByteArray queue = queueEndsWithRun ? "c:\\alt.SET\r\n" + tail : QByteArray("c:\\alt.SET\r\n");
    p.write(QStringLiteral("c/topas/batch/batch.que"), queue);
    p.write(QStringLiteral("c/topas/batch/eingang/uebernahme.journal"),
            "zerbalo-uebernahme 2\r\nende " + QByteArray::number(tail.size()) + ' ' +
                QCryptographicHash::hash(tail, QCryptographicHash::Md5).toHex() + "\r\n" +
                QByteArray(names).replace("{run}", runs[0].toLatin1()));
    // The next writer finishes or forgets the step.
    QCOMPARE(Fs::putInInbox(batch, "c:\\neu.SET\r\n", QDateTime::currentDateTime()), Fs::InboxPut::Put);
    QCOMPARE(Fs::takeInbox(batch).status, Fs::AppendStatus::Saved);
    QVERIFY(!p.exists(QStringLiteral("c/topas/batch/eingang/uebernahme.journal")));
    QCOMPARE(p.read(QStringLiteral("c/topas/models/x.mdl")), QByteArray("modell"));
    const QByteArray after = p.read(QStringLiteral("c/topas/batch/batch.que"));
    QVERIFY(after.startsWith(queue));
    // A run the journal rightly names as taken goes; any other is taken (again) now.
    QCOMPARE(after, queue + (runGoes ? QByteArray() : tail) + "c:\\neu.SET\r\n");
}

void TestInbox::leftoversOfKilledWritersGoAfterAGraceTime()
{
    TestPrefix p;
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    const QDateTime now = QDateTime::currentDateTime();
    p.write(QStringLiteral("c/topas/batch/eingang/0000000000000001_x.auf.zerbalo-4711-0"), "c:\\a.SET\r\n", now.addSecs(-3600));
    p.write(QStringLiteral("c/topas/batch/eingang/uebernahme.journal.zerbalo-4712-0"), "x", now.addSecs(-3600));
    // A writer at work right now.
    p.write(QStringLiteral("c/topas/batch/eingang/0000000000000002_y.auf.zerbalo-4713-0"), "c:\\b.SET\r\n", now);
    // Not a temporary file of the program's.
    p.write(QStringLiteral("c/topas/batch/eingang/notiz.txt"), "x", now.addSecs(-3600));
    QCOMPARE(Fs::putInInbox(batch, "c:\\c.SET\r\n", now), Fs::InboxPut::Put);
    QVERIFY(!p.exists(QStringLiteral("c/topas/batch/eingang/0000000000000001_x.auf.zerbalo-4711-0")));
    QVERIFY(!p.exists(QStringLiteral("c/topas/batch/eingang/uebernahme.journal.zerbalo-4712-0")));
    QVERIFY(p.exists(QStringLiteral("c/topas/batch/eingang/0000000000000002_y.auf.zerbalo-4713-0")));
    QVERIFY(p.exists(QStringLiteral("c/topas/batch/eingang/notiz.txt")));
}

#ifdef Q_OS_LINUX
void TestInbox::hugeRunFileCostsLittleMemory()
{
    TestPrefix p;
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET\r\n");
    // 64 MB of valid lines, and 64 MB without a line break.
    const QByteArray line = "c:\\topas\\batch\\ein-recht-langer-name-fuer-viele-bytes.SET\r\n";
    for (const char *name : {"0000000000000001_gross.auf", "0000000000000002_eine-zeile.auf"}) {
        QFile f(p.host(QStringLiteral("c/topas/batch/eingang/") + QLatin1String(name)));
        QDir().mkpath(QFileInfo(f).absolutePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray block = QByteArray(name).contains("gross") ? line.repeated(16384) : QByteArray(1 << 20, 'x');
        for (qint64 written = 0; written < (64 << 20); written += block.size())
            QVERIFY(f.write(block) == block.size());
    }
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const Fs::InboxState s = Fs::inboxState(batch);
    const Fs::Taken t = Fs::takeInbox(batch);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    QCOMPARE(t.status, Fs::AppendStatus::Saved);
    QCOMPARE(t.runs, 1);
    QCOMPARE(s.lines, t.lines);
    QCOMPARE(t.refused, QStringList{"0000000000000002_eine-zeile.auf: Zeile 1 länger als 32 KB"});
    QCOMPARE(QFileInfo(p.host(QStringLiteral("c/topas/batch/batch.que"))).size(), 12 + t.lines * line.size());
    // The peak grew by far less than a file's size.
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 16 * 1024, qPrintable(QString::number(after.ru_maxrss - before.ru_maxrss)));
}
#endif

#ifdef Q_OS_UNIX
void TestInbox::inboxThatIsALinkIsNotUsed()
{
    TestPrefix p;
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET\r\n");
    // Someone made the inbox a link to a folder elsewhere, with a run of theirs in it.
    p.write(QStringLiteral("c/elsewhere/0000000000000001_x.auf"), "c:\\fremd.SET\r\n");
    QVERIFY(QFile::link(p.host(QStringLiteral("c/elsewhere")), p.host(QStringLiteral("c/topas/batch/eingang"))));
    QCOMPARE(Fs::putInInbox(batch, "c:\\neu.SET\r\n", QDateTime::currentDateTime()), Fs::InboxPut::NotAFolder);
    const Fs::Taken t = Fs::takeInbox(batch);
    QCOMPARE(t.problem, QStringLiteral("Eingang ist eine Verknüpfung und wird nicht benutzt"));
    QCOMPARE(t.lines, 0);
    QCOMPARE(Fs::inboxState(batch).problem, t.problem);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\alt.SET\r\n"));
    QCOMPARE(QDir(p.host(QStringLiteral("c/elsewhere"))).entryList(QDir::Files), QStringList{"0000000000000001_x.auf"});
}
#endif

void TestInbox::runToConfirmAddsOnlyWhatTheQueueLacks()
{
    TestPrefix p;
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    // A Topas read the queue before a.SET and b.SET were appended and wrote back its own rest,
    // with a.SET on it by chance of a later run: only b.SET is missing.
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET\r\nc:\\a.SET\r\n");
    QCOMPARE(Fs::putInInbox(batch, "c:\\a.SET\r\nc:\\b.SET\r\n", QDateTime::currentDateTime(), true),
             Fs::InboxPut::Put);
    QCOMPARE(Fs::putInInbox(batch, "c:\\a.SET\r\n", QDateTime::currentDateTime()), Fs::InboxPut::Put);
    const Fs::Taken t = Fs::takeInbox(batch);
    QCOMPARE(t.status, Fs::AppendStatus::Saved);
    QCOMPARE(t.runs, 2);
    QCOMPARE(t.lines, 2);
    // A plain run is taken as it is, even where the queue holds its line already.
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")),
             QByteArray("c:\\alt.SET\r\nc:\\a.SET\r\nc:\\b.SET\r\nc:\\a.SET\r\n"));
    QCOMPARE(Fs::inboxState(batch).runs, 0);
}

void TestInbox::topasBeginningDuringTheTakeKeepsTheRuns()
{
    TestPrefix p;
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET\r\n");
    QCOMPARE(Fs::putInInbox(batch, "c:\\a.SET\r\n", QDateTime::currentDateTime()), Fs::InboxPut::Put);
    // Topas is not there at the look before the replace, and there at the look after it.
    int looks = 0;
    const Fs::Taken t = Fs::takeInbox(batch, 1000, [&] { return ++looks == 1; });
    QCOMPARE(looks, 2);
    QCOMPARE(t.status, Fs::AppendStatus::Saved);
    QVERIFY(t.topasAppeared);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\alt.SET\r\nc:\\a.SET\r\n"));
    const QStringList kept = QDir(p.host(QStringLiteral("c/topas/batch/eingang"))).entryList({"*.auf"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept[0].endsWith(QLatin1String("_pruefen.auf")));
    // Topas read the queue before the replace and wrote back its own rest: the next step
    // brings a.SET back, once.
    p.write(QStringLiteral("c/topas/batch/batch.que"), "");
    QCOMPARE(Fs::takeInbox(batch).lines, 1);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\a.SET\r\n"));
    QCOMPARE(Fs::inboxState(batch).runs, 0);
}

void TestInbox::topasBeginningDuringASaveKeepsTheLinesToConfirm()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/models/Stuhl.mdl"), "m");
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET\r\n");
    SaveRun::Input in;
    in.batchFolder = QStringLiteral("c:\\topas\\batch\\");
    in.picturesFolder = QStringLiteral("c:\\topas\\pictures\\");
    in.modelFolder = QStringLiteral("c:\\topas\\models");
    applyDefaultOptions(in.options);
    in.entries = QStringList{QStringLiteral("Stuhl.mdl")};
    in.isSelected = [](int) { return true; };
    // Not running at the first two looks (whether to queue directly; right before the replace),
    // running at the look after it.
    int looks = 0;
    RunningPrograms::setForTests([&](const QString &) { return ++looks > 2; });
    const QString program = QStringLiteral("c:\\topas\\tpdta.exe");
    const Delivery::Spread s = Delivery::run(in, Delivery::destinations({}, in.batchFolder, {}, nullptr), program,
                                             QLocale(), {});
    RunningPrograms::setForTests(nullptr);
    QCOMPARE(s.parts.size(), size_t(1));
    const Delivery::Part &part = s.parts[0];
    QVERIFY(part.topasAppeared);
    QCOMPARE(part.queued, QueueAppend::Outcome::Saved);
    const QByteArray queue = p.read(QStringLiteral("c/topas/batch/batch.que"));
    QVERIFY(queue.startsWith("c:\\alt.SET\r\nc:\\topas\\batch\\"));
    const QStringList kept = QDir(p.host(QStringLiteral("c/topas/batch/eingang"))).entryList({"*_pruefen.auf"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const SaveStep::Report r = SaveStep::report(part, false);
    QCOMPARE(r.verdict, SaveStep::Report::Verdict::SomeNotQueued);
    QVERIFY2(r.problems.join(QLatin1Char('|')).contains(QStringLiteral("Topas hat während des Eintragens begonnen")),
             qPrintable(r.problems.join(QLatin1Char('|'))));
    // The queue kept the lines: confirming them adds nothing.
    QCOMPARE(Fs::takeInbox(in.batchFolder).lines, 0);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), queue);
}

QTEST_GUILESS_MAIN(TestInbox)
#include "tst_inbox.moc"
