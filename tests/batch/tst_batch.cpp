#include "StartedWritesProbe.h"
#include "TestPrefix.h"

#include "batch/SaveRun.h"
#include "batch/SaveStep.h"
#include "batch/SetFile.h"
#include "batch/SetNames.h"
#include "files/FileSystem.h"
#include "files/Inbox.h"
#include "files/QueueLock.h"
#include "seams/InputProbe.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{

SaveRun::Input exampleInput(const QStringList &entries, const QList<int> &selected)
{
    SaveRun::Input in;
    in.batchFolder = QStringLiteral("c:\\topas\\batch\\");
    in.picturesFolder = QStringLiteral("d:\\pictures\\");
    in.modelFolder = QStringLiteral("d:\\models");
    applyDefaultOptions(in.options);
    in.entries = entries;
    in.isSelected = [selected](int i) { return selected.contains(i); };
    return in;
}

const QByteArray workedExample = "#CrystalGraphics Batch File\r\n"
                                 "#Program Version 5.1\r\n"
                                 "#Zerbalo So 13-02-2005 21:48:05Uhr\r\n"
                                 "\r\n"
                                 "ModelSetupFile c:\\topas\\batch\\stuhl_a.set\r\n"
                                 "\r\n"
                                 "#Associated Files\r\n"
                                 "ModelName d:\\models\\stuhl_a.mdl\r\n"
                                 "\r\n"
                                 "#High-Res Options\r\n"
                                 "PictureName d:\\pictures\\stuhl_a.TGA\r\n"
                                 "FileType TGA\r\n"
                                 "AspectRatio 3x4\r\n"
                                 "Resolution 640x480\r\n"
                                 "BitDepth 32 - bits(RGBA)\r\n"
                                 "Compression On\r\n";

} // namespace

class TestBatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useGermanLocale(); }
    void init() { Clock::setInstance(&clock); }
    void cleanup()
    {
        Clock::setInstance(nullptr);
        InputProbe::setInstance(nullptr);
    }

    void modelStem_data();
    void modelStem();
    void stampUsesWeekdayWithoutPeriod();
    void progressPercent_data();
    void progressPercent();
    void safeNames_data();
    void safeNames();

    void workedExampleByteForByte();
    void suffixedExample();
    void pictureTestLooksForTgaWhateverTheType();
    void sameStemTwiceInOneRun();
    void driveRootModelsFolder();
    void cancelAtFourthOfTen();
    void missingBatchFolderWritesNothing();
    void unwritableSetFileIsNotQueued();
    void nameTakenByAFolderOrLinkGetsTheNext();
    void unsafeNamesAreSkipped();
    void progressReportsEachChange();

    void queueAppendsAfterExistingText_data();
    void queueAppendsAfterExistingText();
    void queueCreatedWhenMissing();
    void unreadableQueueIsNotOverwritten();
    void queueChangedMeanwhileIsMergedAgain();
    void queueLockedByAnotherWriter();
    void changeThatKeepsSizeAndTimeIsSeen();
    void sixteenWritersEachGetTheLockPromptly();
    void copyLeftByAKilledWriterGoes();
    void leftoverLockFilesDoNotBlock_data();
    void leftoverLockFilesDoNotBlock();
    void sameModelSavedThreeTimesWithinASecond();
    void nameTakenByAnotherWriterMeanwhile_data();
    void nameTakenByAnotherWriterMeanwhile();
    void batchFolderSwappedDuringTheRun_data();
    void batchFolderSwappedDuringTheRun();
    void sharedReplaceOnlyOverWhatWasRead_data();
    void sharedReplaceOnlyOverWhatWasRead();
    void inboxRunsAreTakenOldestFirst();
    void takingInterruptedIsFinishedByTheNextWriter_data();
    void takingInterruptedIsFinishedByTheNextWriter();
    void takingThatFailsLeavesTheInbox_data();
    void takingThatFailsLeavesTheInbox();

private:
    FixedClock clock{exampleMoment()};
};

void TestBatch::modelStem_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("setName");
    QTest::newRow("Stuhl_A.MDL") << "Stuhl_A.MDL"
                                 << "stuhl_a"
                                 << "Stuhl_A.set";
    QTest::newRow("a.mdl.mdl") << "a.mdl.mdl"
                               << "a"
                               << "a.set.set";
    QTest::newRow("abc") << "abc"
                         << ""
                         << ".set";
    QTest::newRow("four characters") << "a.md"
                                     << ""
                                     << ".set";
    QTest::newRow("notes.txt") << "notes.txt"
                               << "notes"
                               << "notes.set";
    QTest::newRow("bild.jpeg") << "bild.jpeg"
                               << "bild."
                               << "bild..set";
    QTest::newRow("case-sensitive ending") << "x.MDL.mdl"
                                           << "x.mdl"
                                           << "x.MDL.set";
}

void TestBatch::modelStem()
{
    QFETCH(QString, entry);
    QFETCH(QString, stem);
    QFETCH(QString, setName);
    QCOMPARE(SetNames::modelStem(entry), stem);
    QCOMPARE(SetNames::setName(entry), setName);
    QString line = QStringLiteral("Batch\\");
    SetNames::appendSetName(line, entry);
    QCOMPARE(line, QStringLiteral("Batch\\") + setName);
}

void TestBatch::stampUsesWeekdayWithoutPeriod()
{
    QCOMPARE(SetNames::stampText(QLocale(), exampleMoment()), QStringLiteral("So 13-02-2005 21:48:05Uhr"));
    QCOMPARE(SetNames::dateSuffix(exampleMoment()), QStringLiteral("[2005-02-13 21.48.05]"));
}

void TestBatch::progressPercent_data()
{
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("percent");
    QTest::newRow("first") << 0 << 10 << 0;
    QTest::newRow("3 of 8") << 3 << 8 << 38;
    QTest::newRow("half to even down") << 1 << 8 << 12;
    QTest::newRow("half to even up") << 3 << 200 << 2;
    QTest::newRow("2.5 down") << 1 << 40 << 2;
    QTest::newRow("last of 3") << 2 << 3 << 67;
    QTest::newRow("last of 1000") << 999 << 1000 << 100;
}

void TestBatch::progressPercent()
{
    QFETCH(int, i);
    QFETCH(int, n);
    QFETCH(int, percent);
    QCOMPARE(SetNames::progressPercent(i, n), percent);
}

void TestBatch::safeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "Stuhl_A.mdl" << true;
    QTest::newRow("umlaut and euro") << "Bücherregal €.mdl" << true;
    QTest::newRow("backslash") << "..\\..\\evil.mdl" << false;
    QTest::newRow("slash") << "a/b.mdl" << false;
    QTest::newRow("line break") << "a\r\nc:\\x.mdl" << false;
    QTest::newRow("control") << QStringLiteral("a\x01.mdl") << false;
    QTest::newRow("not in Windows-1252") << "模型.mdl" << false;
    QTest::newRow("colon") << "a:b.mdl" << false;
    QTest::newRow("device con") << "con.mdl" << false;
    QTest::newRow("device in capitals") << "NUL.MDL" << false;
    QTest::newRow("device with inner extension") << "aux.txt.mdl" << false;
    QTest::newRow("device with trailing blank") << "prn .mdl" << false;
    QTest::newRow("com1 and lpt9") << "com1.mdl" << false;
    QTest::newRow("lpt9") << "Lpt9.mdl" << false;
    QTest::newRow("com with superscript one") << QStringLiteral("com\u00b9.mdl") << false;
    QTest::newRow("lpt with superscript three, capitals") << QStringLiteral("LPT\u00b3.txt.mdl") << false;
    QTest::newRow("com with superscript two") << QStringLiteral("Com\u00b2.mdl") << false;
    QTest::newRow("superscript followed by more is a file") << QStringLiteral("com\u00b9x.mdl") << true;
    QTest::newRow("com0 is a file") << "com0.mdl" << true;
    QTest::newRow("longer name") << "console.mdl" << true;
    QTest::newRow("device name inside") << "my_con.mdl" << true;
}

void TestBatch::safeNames()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(SetNames::isSafeModelName(name), safe);
}

void TestBatch::workedExampleByteForByte()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    const SaveRun::Result r = SaveRun::run(exampleInput({"Stuhl_A.MDL"}, {0}), QLocale(), {});
    QCOMPARE(r.count, 1);
    QCOMPARE(r.newLines, QStringLiteral("c:\\topas\\batch\\stuhl_a.SET\r\n"));
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/stuhl_a.set")), workedExample);
}

void TestBatch::suffixedExample()
{
    TestPrefix p;
    p.write(QStringLiteral("d/pictures/stuhl_a.tga"), "picture");
    p.write(QStringLiteral("c/topas/batch/stuhl_a.set"), "old");
    const SaveRun::Result r = SaveRun::run(exampleInput({"Stuhl_A.MDL"}, {0}), QLocale(), {});
    const QString stem = QStringLiteral("stuhl_a[2005-02-13 21.48.05]");
    QCOMPARE(r.newLines, QStringLiteral("c:\\topas\\batch\\") + stem + QStringLiteral(".SET\r\n"));
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/stuhl_a.set")), QByteArray("old"));
    const QStringList lines =
        QString::fromLatin1(p.read(QStringLiteral("c/topas/batch/") + stem + QStringLiteral(".set")))
            .split("\r\n");
    QCOMPARE(lines.value(4),
             QStringLiteral("ModelSetupFile c:\\topas\\batch\\") + stem + QStringLiteral(".set"));
    QCOMPARE(lines.value(7), QStringLiteral("ModelName d:\\models\\stuhl_a.mdl"));
    QCOMPARE(lines.value(10), QStringLiteral("PictureName d:\\pictures\\") + stem + QStringLiteral(".TGA"));
}

void TestBatch::pictureTestLooksForTgaWhateverTheType()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    p.write(QStringLiteral("d/pictures/a.TGA"), "x");
    p.write(QStringLiteral("d/pictures/b.TIF"), "x");
    SaveRun::Input in = exampleInput({"a.mdl", "b.mdl"}, {0, 1});
    in.options.fileType = QStringLiteral("TIF");
    SaveRun::run(in, QLocale(), {});
    QVERIFY(p.read(QStringLiteral("c/topas/batch/a.set"))
                .contains("PictureName d:\\pictures\\a[2005-02-13 21.48.05].TIF\r\n"));
    QVERIFY(p.read(QStringLiteral("c/topas/batch/b.set")).contains("PictureName d:\\pictures\\b.TIF\r\n"));
}

void TestBatch::sameStemTwiceInOneRun()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    const SaveRun::Result r = SaveRun::run(exampleInput({"stuhl.mdl", "stuhl.txt"}, {0, 1}), QLocale(), {});
    QCOMPARE(r.newLines,
             QStringLiteral(
                 "c:\\topas\\batch\\stuhl.SET\r\nc:\\topas\\batch\\stuhl[2005-02-13 21.48.05].SET\r\n"));
    QVERIFY(p.read(QStringLiteral("c/topas/batch/stuhl[2005-02-13 21.48.05].set"))
                .contains("PictureName d:\\pictures\\stuhl.TGA\r\n"));
}

void TestBatch::driveRootModelsFolder()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    SaveRun::Input in = exampleInput({"Stuhl_A.MDL"}, {0});
    in.modelFolder = QStringLiteral("d:\\");
    SaveRun::run(in, QLocale(), {});
    QVERIFY(p.read(QStringLiteral("c/topas/batch/stuhl_a.set")).contains("ModelName d:\\\\stuhl_a.mdl\r\n"));
}

void TestBatch::cancelAtFourthOfTen()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    QStringList names;
    QList<int> all;
    for (int i = 0; i < 10; ++i) {
        names << QStringLiteral("m%1.mdl").arg(i);
        all << i;
    }
    // The press comes once the three set files handed over before it are in work.
    StartedWritesProbe probe(4);
    InputProbe::setInstance(&probe);
    const SaveRun::Result r = SaveRun::run(exampleInput(names, all), QLocale(), {});
    InputProbe::setInstance(nullptr);
    QVERIFY(r.cancelled);
    QCOMPARE(QDir(p.host(QStringLiteral("c/topas/batch"))).entryList(QDir::Files),
             QStringList({"m0.set", "m1.set", "m2.set"}));
}

void TestBatch::missingBatchFolderWritesNothing()
{
    TestPrefix p;
    const SaveRun::Result r = SaveRun::run(exampleInput({"a.mdl", "b.mdl"}, {0, 1}), QLocale(), {});
    QVERIFY(r.batchFolderMissing);
    QCOMPARE(r.count, 2);
    QVERIFY(r.failed.isEmpty());
    QVERIFY(!p.exists(QStringLiteral("c/topas")));
    const QueueAppend q = QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), r.newLines);
    QCOMPARE(q.outcome, QueueAppend::Outcome::FolderMissing);
    QVERIFY(!p.exists(QStringLiteral("c/topas")));
}

void TestBatch::unwritableSetFileIsNotQueued()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    Fs::setFaultForTests([](Fs::Op op, const QString &path) {
        return op == Fs::Op::Write && path.endsWith(QLatin1String("\\b.set"));
    });
    const SaveRun::Result r =
        SaveRun::run(exampleInput({"a.mdl", "b.mdl", "c.mdl"}, {0, 1, 2}), QLocale(), {});
    Fs::setFaultForTests({});
    QCOMPARE(r.failed, QStringList{"b.set"});
    QCOMPARE(r.count, 2);
    QCOMPARE(r.newLines, QStringLiteral("c:\\topas\\batch\\a.SET\r\nc:\\topas\\batch\\c.SET\r\n"));
}

void TestBatch::nameTakenByAFolderOrLinkGetsTheNext()
{
    TestPrefix p;
    // Not a file, but the name is taken all the same: nothing of it is replaced or followed.
    p.mkdir(QStringLiteral("c/topas/batch/b.set/inner"));
#ifdef Q_OS_UNIX
    QVERIFY(QFile::link(p.host(QStringLiteral("c/elsewhere.set")), p.host(QStringLiteral("c/topas/batch/c.set"))));
#endif
    const SaveRun::Result r = SaveRun::run(exampleInput({"b.mdl", "c.mdl"}, {0, 1}), QLocale(), {});
    QVERIFY(r.failed.isEmpty());
    QCOMPARE(r.written, 2);
#ifdef Q_OS_UNIX
    QCOMPARE(r.newLines, QStringLiteral("c:\\topas\\batch\\b[2005-02-13 21.48.05].SET\r\n"
                                        "c:\\topas\\batch\\c[2005-02-13 21.48.05].SET\r\n"));
    QVERIFY(!p.exists(QStringLiteral("c/elsewhere.set")));
#endif
    QVERIFY(QFileInfo(p.host(QStringLiteral("c/topas/batch/b.set/inner"))).isDir());
}

void TestBatch::unsafeNamesAreSkipped()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    const SaveRun::Result r = SaveRun::run(
        exampleInput({"ok.mdl", "x\r\nc:\\evil.mdl", "..\\..\\up.mdl"}, {0, 1, 2}), QLocale(), {});
    QCOMPARE(r.skipped, QStringList({"x\r\nc:\\evil.mdl", "..\\..\\up.mdl"}));
    QCOMPARE(r.newLines, QStringLiteral("c:\\topas\\batch\\ok.SET\r\n"));
    QCOMPARE(QDir(p.host(QStringLiteral("c"))).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(p.host(QStringLiteral("c/topas/batch"))).entryList(QDir::Files), QStringList({"ok.set"}));
}

void TestBatch::progressReportsEachChange()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    QList<int> shown;
    SaveRun::run(exampleInput({"a", "b", "c", "d", "e", "f", "g", "h"}, {7}), QLocale(),
                 [&](int percent) { shown << percent; });
    QCOMPARE(shown, QList<int>({0, 12, 25, 38, 50, 62, 75, 88}));
}

void TestBatch::queueAppendsAfterExistingText_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("newStart");
    QTest::newRow("ends with line break")
        << QByteArray("c:\\x.SET\r\n") << QByteArray("c:\\x.SET\r\nNEW\r\n") << 10;
    QTest::newRow("no final line break")
        << QByteArray("c:\\x.SET") << QByteArray("c:\\x.SET\r\nNEW\r\n") << 10;
    QTest::newRow("empty file") << QByteArray() << QByteArray("NEW\r\n") << 0;
    QTest::newRow("umlauts kept") << QByteArray("d:\\b\xfc"
                                                "cher.SET\r\n")
                                  << QByteArray("d:\\b\xfc"
                                                "cher.SET\r\nNEW\r\n")
                                  << 15;
}

void TestBatch::queueAppendsAfterExistingText()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, newStart);
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), before);
    const QueueAppend q =
        QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"));
    QCOMPARE(q.outcome, QueueAppend::Outcome::Saved);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), after);
    QCOMPARE(q.newStart, newStart);
}

void TestBatch::queueCreatedWhenMissing()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    const QueueAppend q = QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QString());
    QCOMPARE(q.outcome, QueueAppend::Outcome::Saved);
    QVERIFY(p.exists(QStringLiteral("c/topas/batch/batch.que")));
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray());
}

void TestBatch::unreadableQueueIsNotOverwritten()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\waiting.SET\r\n");
    Fs::setFaultForTests(
        [](Fs::Op op, const QString &path) { return op == Fs::Op::Read && path.endsWith("batch.que"); });
    const QueueAppend q =
        QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"));
    Fs::setFaultForTests({});
    QCOMPARE(q.outcome, QueueAppend::Outcome::Unreadable);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\waiting.SET\r\n"));
}

void TestBatch::queueChangedMeanwhileIsMergedAgain()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\nc:\\b.SET\r\n");
    // Topas takes the first line off while the new lines are being added, once, with its own
    // replace of the file.
    int changes = 0;
    Fs::setBeforeReplaceForTests([&](const QString &) {
        if (changes++ == 0) {
            p.write(QStringLiteral("c/topas/batch/topas.tmp"), "c:\\b.SET\r\n");
            const QString queue = p.host(QStringLiteral("c/topas/batch/batch.que"));
#ifdef Q_OS_WIN
            // Windows has no rename over an existing file: Topas's replace is two steps there.
            QVERIFY(QFile::remove(queue));
            QVERIFY(QFile::rename(p.host(QStringLiteral("c/topas/batch/topas.tmp")), queue));
#else
            QVERIFY(::rename(QFile::encodeName(p.host(QStringLiteral("c/topas/batch/topas.tmp"))).constData(),
                             QFile::encodeName(queue).constData()) == 0);
#endif
        }
    });
    const QueueAppend q =
        QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"));
    Fs::setBeforeReplaceForTests({});
    QCOMPARE(q.outcome, QueueAppend::Outcome::Saved);
    QCOMPARE(changes, 2);
    // What Topas removed stays removed; nothing is there twice.
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\b.SET\r\nNEW\r\n"));
    // The lock file may stay (removing it would let a waiter lock a file no longer there); it
    // holds nothing.
    QVERIFY(p.read(QStringLiteral("c/topas/batch/batch.que.lock")).isEmpty());
}

void TestBatch::changeThatKeepsSizeAndTimeIsSeen()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\nc:\\b.SET\r\n");
    const QString queue = p.host(QStringLiteral("c/topas/batch/batch.que"));
    // A time of whole seconds, which the rewrite below can give back exactly.
    const QDateTime time(QDate(2026, 12, 1), QTime(8, 0));
    {
        QFile f(queue);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    int changes = 0;
    // Another machine rewrites the queue in place between the copy and the replace; through a
    // share's cached attributes its size, time and file look the same as before.
    Fs::setBeforeReplaceForTests([&](const QString &) {
        if (changes++ > 0)
            return;
        QFile f(queue);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write("c:\\x.SET\r\nc:\\b.SET\r\n");
        f.close();
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
    });
    const QueueAppend q = QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"));
    Fs::setBeforeReplaceForTests({});
    QCOMPARE(q.outcome, QueueAppend::Outcome::Saved);
    QCOMPARE(changes, 2);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\x.SET\r\nc:\\b.SET\r\nNEW\r\n"));
}

void TestBatch::queueLockedByAnotherWriter()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\n");
    auto other = std::make_unique<QueueLock>(p.host(QStringLiteral("c/topas/batch/batch.que.lock")), 0);
    QCOMPARE(other->status(), QueueLock::Status::Held);
    const QueueAppend q =
        QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"), {}, 100);
    QCOMPARE(q.outcome, QueueAppend::Outcome::Locked);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\a.SET\r\n"));
    other.reset();
    QCOMPARE(
        QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"), {}, 100).outcome,
        QueueAppend::Outcome::Saved);
}

void TestBatch::sixteenWritersEachGetTheLockPromptly()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    constexpr int writers = 16;
    constexpr int appendsEach = 25;
    std::vector<std::thread> threads;
    std::vector<qint64> longest(writers, 0);
    std::atomic<int> failed{0};
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int a = 0; a < appendsEach; ++a) {
                QElapsedTimer took;
                took.start();
                const QString line = QStringLiteral("w%1-%2\r\n").arg(w).arg(a);
                if (Fs::appendAtomic(QStringLiteral("c:\\topas\\batch\\batch.que"), line.toLatin1()).status !=
                    Fs::AppendStatus::Saved)
                    ++failed;
                longest[w] = std::max(longest[w], took.elapsed());
            }
        });
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(failed.load(), 0);
    // Nobody waits long behind the others.
    const qint64 worst = *std::max_element(longest.begin(), longest.end());
    qInfo("longest append of %d writers: %lld ms", writers, worst);
    QVERIFY2(worst < 1000, qPrintable(QString::number(worst)));
    QStringList lines = QString::fromLatin1(p.read(QStringLiteral("c/topas/batch/batch.que")))
                            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), writers * appendsEach);
    lines.removeDuplicates();
    QCOMPARE(lines.size(), writers * appendsEach);
}

void TestBatch::copyLeftByAKilledWriterGoes()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\n");
    // A writer killed while it copied the queue left its copy; only the lock's holder writes it.
    p.write(QStringLiteral("c/topas/batch/batch.que.zerbalo-neu"), QByteArray(1 << 20, 'x'));
    const QueueAppend q = QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"));
    QCOMPARE(q.outcome, QueueAppend::Outcome::Saved);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\a.SET\r\nNEW\r\n"));
    QVERIFY(!p.exists(QStringLiteral("c/topas/batch/batch.que.zerbalo-neu")));
}

void TestBatch::leftoverLockFilesDoNotBlock_data()
{
    // What writers of earlier versions, writers that died between creating and filling the lock
    // file, or writers on other machines leave: none of it is a lock the system holds.
    QTest::addColumn<QByteArray>("left");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("\x01\x02 kein Schloss \xff");
    QTest::newRow("a process number of this machine") << QByteArray("999999\nzerbalo\n\n");
    QTest::newRow("another machine's writer") << QByteArray("4242\nzerbalo\nrender7\n");
}

void TestBatch::leftoverLockFilesDoNotBlock()
{
    QFETCH(QByteArray, left);
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\n");
    p.write(QStringLiteral("c/topas/batch/batch.que.lock"), left);
    QElapsedTimer waited;
    waited.start();
    const QueueAppend q =
        QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"), {}, 10000);
    QCOMPARE(q.outcome, QueueAppend::Outcome::Saved);
    QVERIFY2(waited.elapsed() < 1000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\a.SET\r\nNEW\r\n"));
}

void TestBatch::sameModelSavedThreeTimesWithinASecond()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    QStringList lines;
    for (int run = 0; run < 3; ++run) {
        const SaveRun::Result r = SaveRun::run(exampleInput({"stuhl.mdl"}, {0}), QLocale(), {});
        QCOMPARE(r.written, 1);
        QCOMPARE(QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), r.newLines).outcome,
                 QueueAppend::Outcome::Saved);
        lines << r.newLines;
    }
    const QString stem = QStringLiteral("c:\\topas\\batch\\stuhl");
    QCOMPARE(lines, QStringList({stem + QStringLiteral(".SET\r\n"),
                                 stem + QStringLiteral("[2005-02-13 21.48.05].SET\r\n"),
                                 stem + QStringLiteral("[2005-02-13 21.48.05]_2.SET\r\n")}));
    QCOMPARE(QString::fromLatin1(p.read(QStringLiteral("c/topas/batch/batch.que"))), lines.join(QString()));
    // Each set file names itself.
    QVERIFY(p.read(QStringLiteral("c/topas/batch/stuhl[2005-02-13 21.48.05]_2.set"))
                .contains("ModelSetupFile c:\\topas\\batch\\stuhl[2005-02-13 21.48.05]_2.set\r\n"));
}

void TestBatch::nameTakenByAnotherWriterMeanwhile_data()
{
    // Which names another writer creates between this run's look at the folder and its write.
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("written");
    QTest::newRow("the plain name") << QStringList{"stuhl.set"} << "stuhl[2005-02-13 21.48.05].set";
    QTest::newRow("the dated name too")
        << QStringList{"stuhl.set", "stuhl[2005-02-13 21.48.05].set"} << "stuhl[2005-02-13 21.48.05]_2.set";
}

void TestBatch::nameTakenByAnotherWriterMeanwhile()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, written);
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    // The file layer's hook is asked right before each write: the other writer is quicker.
    Fs::setFaultForTests([&](Fs::Op op, const QString &path) {
        for (const QString &t : taken)
            if (op == Fs::Op::Write && path.endsWith(QLatin1Char('\\') + t) &&
                !p.exists(QStringLiteral("c/topas/batch/") + t))
                p.write(QStringLiteral("c/topas/batch/") + t, "the other's");
        return false;
    });
    const SaveRun::Result r = SaveRun::run(exampleInput({"stuhl.mdl"}, {0}), QLocale(), {});
    Fs::setFaultForTests({});
    QCOMPARE(r.written, 1);
    QVERIFY(r.failed.isEmpty());
    QString line = QStringLiteral("c:\\topas\\batch\\") + written;
    line.replace(QStringLiteral(".set"), QStringLiteral(".SET\r\n"));
    QCOMPARE(r.newLines, line);
    for (const QString &t : taken)
        QCOMPARE(p.read(QStringLiteral("c/topas/batch/") + t), QByteArray("the other's"));
    QVERIFY(p.read(QStringLiteral("c/topas/batch/") + written).startsWith("#CrystalGraphics Batch File\r\n"));
}

void TestBatch::batchFolderSwappedDuringTheRun_data()
{
    // What is put under the batch folder's name after the run's second set file, the folder
    // itself having been renamed away.
    QTest::addColumn<QString>("replacement");
    QTest::newRow("a new empty folder") << "folder";
#ifndef Q_OS_WIN
    QTest::newRow("a link to another folder") << "link";
#endif
    QTest::newRow("nothing") << "";
}

void TestBatch::batchFolderSwappedDuringTheRun()
{
    QFETCH(QString, replacement);
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    p.write(QStringLiteral("c/elsewhere/batch.que"), "c:\\elsewhere\\x.SET\r\n");
    std::atomic<int> writes = 0;
    Fs::setFaultForTests([&](Fs::Op op, const QString &path) {
        if (op == Fs::Op::Write && path.endsWith(QLatin1String(".set")) && ++writes == 2) {
            QDir().rename(p.host(QStringLiteral("c/topas/batch")), p.host(QStringLiteral("c/topas/old")));
            if (replacement == QLatin1String("folder"))
                p.mkdir(QStringLiteral("c/topas/batch"));
            else if (replacement == QLatin1String("link"))
                QFile::link(p.host(QStringLiteral("c/elsewhere")), p.host(QStringLiteral("c/topas/batch")));
        }
        return false;
    });
    const SaveRun::Result r = SaveRun::run(exampleInput({"a.mdl", "b.mdl", "c.mdl"}, {0, 1, 2}), QLocale(), {});
    Fs::setFaultForTests({});
    // Windows writes each set file by its path: after the swap they go where the path leads now,
    // or fail where it leads nowhere.
    QCOMPARE(r.written + int(r.failed.size()), 3);
#ifndef Q_OS_WIN
    QCOMPARE(r.written, 3);
#endif
    const QueueAppend q = QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), r.newLines, r.batchFolderId);
    QCOMPARE(q.outcome, replacement.isEmpty() ? QueueAppend::Outcome::FolderMissing
                                              : QueueAppend::Outcome::FolderMoved);
    // Nothing queued anywhere, not even a lock file where the path leads now; the other
    // folder's queue is as it was.
    for (const char *name : {"batch.que", "batch.que.lock"}) {
        QVERIFY2(!p.exists(QStringLiteral("c/topas/old/") + QLatin1String(name)), name);
        if (replacement != QLatin1String("link"))
            QVERIFY2(!p.exists(QStringLiteral("c/topas/batch/") + QLatin1String(name)), name);
    }
    QCOMPARE(p.read(QStringLiteral("c/elsewhere/batch.que")), QByteArray("c:\\elsewhere\\x.SET\r\n"));
    QVERIFY(!p.exists(QStringLiteral("c/elsewhere/batch.que.lock")));
#ifndef Q_OS_WIN
    // The run held its folder: every set file is in it, wherever it went.
    for (const char *name : {"a.set", "b.set", "c.set"})
        QVERIFY2(p.exists(QStringLiteral("c/topas/old/") + QLatin1String(name)), name);
#endif
    // The user is told, and told which set files wait to be queued by hand.
    const QString said = SaveStep::problems(r, q.outcome, q.wholeQueueShown, QStringLiteral("c:\\topas\\batch\\"))
                             .join(QStringLiteral(" - "));
    QVERIFY2(said.contains(QString::number(r.written) +
                           QLatin1String(" Set-Datei(en) geschrieben, nicht in batch.que eingetragen")),
             qPrintable(said));
    if (!replacement.isEmpty())
        QVERIFY2(said.contains(QLatin1String("ersetzt")), qPrintable(said));
}

void TestBatch::sharedReplaceOnlyOverWhatWasRead_data()
{
    // What happens to the queue between the read and the replace, and whether the replace is
    // told what was read (else it replaces whatever is there).
    QTest::addColumn<QString>("meanwhile"); // "", "appended", "appended at the last moment", "locked", "read-only"
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("status");
    QTest::newRow("unchanged") << "" << true << int(Fs::ReplaceStatus::Saved);
    QTest::newRow("appended") << "appended" << true << int(Fs::ReplaceStatus::Changed);
    QTest::newRow("appended at the last moment") << "appended at the last moment" << true
                                                 << int(Fs::ReplaceStatus::Changed);
    QTest::newRow("appended, replaced anyway") << "appended" << false << int(Fs::ReplaceStatus::Saved);
    QTest::newRow("locked by another writer") << "locked" << true << int(Fs::ReplaceStatus::Locked);
    QTest::newRow("made read-only") << "read-only" << true << int(Fs::ReplaceStatus::ReadOnly);
}

void TestBatch::sharedReplaceOnlyOverWhatWasRead()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, checked);
    QFETCH(int, status);
    TestPrefix p;
    const QString queue = QStringLiteral("c/topas/batch/batch.que");
    const QByteArray read = "c:\\a.SET\r\n";
    p.write(queue, read);
    const QByteArray other = read + "c:\\other.SET\r\n";
    std::unique_ptr<QueueLock> held;
    if (meanwhile == QLatin1String("appended"))
        p.write(queue, other);
    else if (meanwhile == QLatin1String("locked"))
        held = std::make_unique<QueueLock>(p.host(queue + QStringLiteral(".lock")), 0);
    else if (meanwhile == QLatin1String("read-only"))
        QFile::setPermissions(p.host(queue), QFile::ReadOwner | QFile::ReadUser);
    else if (meanwhile == QLatin1String("appended at the last moment"))
        Fs::setBeforeReplaceForTests([&](const QString &) { p.write(queue, other); });
    const QByteArray mine = "c:\\mine.SET\r\n";
    const Fs::ReplaceStatus r = Fs::replaceShared(QStringLiteral("c:\\topas\\batch\\batch.que"), mine,
                                                  checked ? Fs::fingerprint(read) : QByteArray(), 100);
    Fs::setBeforeReplaceForTests({});
    QFile::setPermissions(p.host(queue), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser);
    QCOMPARE(int(r), status);
    const bool saved = r == Fs::ReplaceStatus::Saved;
    const QByteArray expected = saved ? mine : meanwhile.startsWith(QLatin1String("appended")) ? other : read;
    QCOMPARE(p.read(queue), expected);
    QVERIFY(!p.exists(queue + QStringLiteral(".zerbalo-neu")));
}

void TestBatch::inboxRunsAreTakenOldestFirst()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET");
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    const QDateTime t(QDate(2026, 12, 13), QTime(12, 0, 0));
    // Put out of order: the later run first.
    QCOMPARE(Fs::putInInbox(batch, "c:\\b1.SET\r\nc:\\b2.SET\r\n", t.addSecs(1)), Fs::InboxPut::Put);
    QCOMPARE(Fs::putInInbox(batch, "c:\\a1.SET\r\n", t), Fs::InboxPut::Put);
    QCOMPARE(Fs::putInInbox(batch, "c:\\a2.SET\r\n", t), Fs::InboxPut::Put); // the same moment: a name of its own
    const Fs::InboxState waiting = Fs::inboxState(batch);
    QCOMPARE(waiting.runs, 3);
    QCOMPARE(waiting.lines, 4);
    // Putting never touches the queue.
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\alt.SET"));
    const Fs::Taken taken = Fs::takeInbox(batch);
    QCOMPARE(taken.status, Fs::AppendStatus::Saved);
    QCOMPARE(taken.runs, 3);
    QCOMPARE(taken.lines, 4);
    const QByteArray queue = p.read(QStringLiteral("c/topas/batch/batch.que"));
    QVERIFY2(queue == "c:\\alt.SET\r\nc:\\a1.SET\r\nc:\\a2.SET\r\nc:\\b1.SET\r\nc:\\b2.SET\r\n" ||
                 queue == "c:\\alt.SET\r\nc:\\a2.SET\r\nc:\\a1.SET\r\nc:\\b1.SET\r\nc:\\b2.SET\r\n",
             queue.constData());
    QCOMPARE(QDir(p.host(QStringLiteral("c/topas/batch/eingang"))).entryList(QDir::Files), QStringList());
    // Nothing waits: taking again changes nothing.
    QCOMPARE(Fs::takeInbox(batch).lines, 0);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), queue);
}

void TestBatch::takingInterruptedIsFinishedByTheNextWriter_data()
{
    // Where a taking step stopped (its process killed): before the replace, its copy still
    // there; or after the replace, before the run files were removed.
    QTest::addColumn<bool>("replaced");
    QTest::newRow("killed right before the replace") << false;
    QTest::newRow("killed after the replace") << true;
}

void TestBatch::takingInterruptedIsFinishedByTheNextWriter()
{
    QFETCH(bool, replaced);
    TestPrefix p;
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET\r\n");
    QCOMPARE(Fs::putInInbox(batch, "c:\\run.SET\r\n", QDateTime::currentDateTime()), Fs::InboxPut::Put);
    const QStringList runs = QDir(p.host(QStringLiteral("c/topas/batch/eingang"))).entryList(QDir::Files);
    QCOMPARE(runs.size(), 1);
    // What the step leaves when it is killed at that point.
    p.write(QStringLiteral("c/topas/batch/eingang/uebernahme.journal"), runs[0].toLatin1() + "\r\n");
    if (replaced)
        p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET\r\nc:\\run.SET\r\n");
    else
        p.write(QStringLiteral("c/topas/batch/batch.que.zerbalo-neu"), "c:\\alt.SET\r\nc:\\run.SET\r\n");
    // The next writer of the queue, a save run, finishes the step or forgets it first.
    QCOMPARE(QueueAppend::write(batch, QStringLiteral("c:\\neu.SET\r\n")), QueueAppend::Outcome::Saved);
    QVERIFY(!p.exists(QStringLiteral("c/topas/batch/eingang/uebernahme.journal")));
    QVERIFY(!p.exists(QStringLiteral("c/topas/batch/batch.que.zerbalo-neu")));
    QCOMPARE(Fs::inboxState(batch).runs, replaced ? 0 : 1);
    Fs::takeInbox(batch);
    // Every line once, whichever half the step was in.
    const QByteArray queue = p.read(QStringLiteral("c/topas/batch/batch.que"));
    QCOMPARE(queue.count("c:\\run.SET\r\n"), 1);
    QCOMPARE(queue.count("c:\\neu.SET\r\n"), 1);
    QVERIFY(queue.startsWith("c:\\alt.SET\r\n"));
    QCOMPARE(Fs::inboxState(batch).runs, 0);
}

void TestBatch::takingThatFailsLeavesTheInbox_data()
{
    QTest::addColumn<QString>("fault"); // "replace", "locked", "one run unreadable"
    QTest::newRow("the replace fails") << "replace";
    QTest::newRow("the queue is locked") << "locked";
    QTest::newRow("one run cannot be read") << "one run unreadable";
}

void TestBatch::takingThatFailsLeavesTheInbox()
{
    QFETCH(QString, fault);
    TestPrefix p;
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    const QByteArray old = "c:\\alt.SET\r\n";
    p.write(QStringLiteral("c/topas/batch/batch.que"), old);
    const QDateTime t(QDate(2026, 12, 13), QTime(12, 0, 0));
    QCOMPARE(Fs::putInInbox(batch, "c:\\a.SET\r\n", t), Fs::InboxPut::Put);
    QCOMPARE(Fs::putInInbox(batch, "c:\\b.SET\r\n", t.addSecs(1)), Fs::InboxPut::Put);
    std::unique_ptr<QueueLock> held;
    if (fault == QLatin1String("locked"))
        held = std::make_unique<QueueLock>(p.host(QStringLiteral("c/topas/batch/batch.que.lock")), 0);
    Fs::setFaultForTests([&](Fs::Op op, const QString &path) {
        if (fault == QLatin1String("replace"))
            return op == Fs::Op::Write && path.endsWith(QLatin1String("batch.que"));
        // The later run's file.
        return fault == QLatin1String("one run unreadable") && op == Fs::Op::Read &&
               path.contains(QLatin1String("eingang\\20261213-120001"));
    });
    const Fs::Taken taken = Fs::takeInbox(batch, 100);
    Fs::setFaultForTests({});
    held.reset();
    QVERIFY(!p.exists(QStringLiteral("c/topas/batch/eingang/uebernahme.journal")));
    QVERIFY(!p.exists(QStringLiteral("c/topas/batch/batch.que.zerbalo-neu")));
    if (fault == QLatin1String("one run unreadable")) {
        // What could be read is taken; the other run waits.
        QCOMPARE(taken.status, Fs::AppendStatus::Saved);
        QCOMPARE(taken.unreadable, 1);
        QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), old + "c:\\a.SET\r\n");
        QCOMPARE(Fs::inboxState(batch).lines, 1);
    } else {
        QCOMPARE(taken.status, fault == QLatin1String("locked") ? Fs::AppendStatus::Locked : Fs::AppendStatus::WriteFailed);
        QCOMPARE(taken.lines, 0);
        QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), old);
        QCOMPARE(Fs::inboxState(batch).lines, 2);
    }
    // Taken later, every line once.
    QCOMPARE(Fs::takeInbox(batch).status, Fs::AppendStatus::Saved);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), old + "c:\\a.SET\r\nc:\\b.SET\r\n");
}

QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
