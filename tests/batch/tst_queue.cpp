#include "TestPrefix.h"

#include "batch/QueueAppend.h"
#include "batch/QueueText.h"
#include "batch/SaveRun.h"
#include "files/FileSystem.h"
#include "files/Inbox.h"
#include "files/QueueLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// The queue shared by several writers: appending under the lock, the change check, the pane's
// replace over what it read, and the inbox with its taking step.
class TestQueue : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so every test below runs under that locale.
    void initTestCase() { useGermanLocale(); }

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
    void sharedReplaceOnlyOverWhatWasRead_data();
    void sharedReplaceOnlyOverWhatWasRead();
    void inboxRunsAreTakenInTheOrderTheyArrived();
    void takingInterruptedIsFinishedByTheNextWriter_data();
    void takingInterruptedIsFinishedByTheNextWriter();
    void takingThatFailsLeavesTheInbox_data();
    void takingThatFailsLeavesTheInbox();
#ifdef Q_OS_UNIX
    void lockFileEveryWriterOfTheQueueCanTake_data();
    void lockFileEveryWriterOfTheQueueCanTake();
#endif
    void folderNotSyncedAfterTheReplaceIsSaid();
};

// Rows give the queue's bytes before, its bytes after appending "NEW\r\n", and newStart, the byte
// offset where the appended text begins. For "no final line break" the 8-byte c:\x.SET first gets
// "\r\n", so NEW starts at 10, the same offset as when the break was already there.
void TestQueue::queueAppendsAfterExistingText_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("newStart");
    QTest::newRow("ends with line break")
        << QByteArray("c:\\x.SET\r\n") << QByteArray("c:\\x.SET\r\nNEW\r\n") << 10;
    QTest::newRow("no final line break")
        << QByteArray("c:\\x.SET") << QByteArray("c:\\x.SET\r\nNEW\r\n") << 10;
    QTest::newRow("empty file") << QByteArray() << QByteArray("NEW\r\n") << 0;
    // newStart is 15, the byte length of the original line counting its one non-ASCII byte and its
    // "\r\n"; the after column shows that byte written back unchanged.
    QTest::newRow("umlauts kept") << QByteArray("d:\\b\xfc"
                                                "cher.SET\r\n")
                                  << QByteArray("d:\\b\xfc"
                                                "cher.SET\r\nNEW\r\n")
                                  << 15;
}

void TestQueue::queueAppendsAfterExistingText()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, newStart);
    // The drive-style path passed to append below resolves to the file p.write creates in this
    // test's own folder.
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), before);
    const QueueAppend q =
        QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"));
    QCOMPARE(q.outcome, QueueAppend::Outcome::Saved);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), after);
    QCOMPARE(q.newStart, newStart);
}

void TestQueue::queueCreatedWhenMissing()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    // Appending empty text to a missing queue still creates the file, with zero bytes.
    const QueueAppend q = QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QString());
    QCOMPARE(q.outcome, QueueAppend::Outcome::Saved);
    QVERIFY(p.exists(QStringLiteral("c/topas/batch/batch.que")));
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray());
}

void TestQueue::unreadableQueueIsNotOverwritten()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\waiting.SET\r\n");
    // The hook returns true only for reads of batch.que, so the append cannot read the waiting
    // line and must not replace the file with its own line alone.
    Fs::setFaultForTests(
        [](Fs::Op op, const QString &path) { return op == Fs::Op::Read && path.endsWith("batch.que"); });
    const QueueAppend q =
        QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"));
    // Cleared before the checks: a failing QCOMPARE returns from the test and would otherwise
    // leave the fault active for later tests.
    Fs::setFaultForTests({});
    QCOMPARE(q.outcome, QueueAppend::Outcome::Unreadable);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\waiting.SET\r\n"));
}

void TestQueue::queueChangedMeanwhileIsMergedAgain()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\nc:\\b.SET\r\n");
    // Topas takes the first line off while the new lines are being added, once, with its own
    // replace of the file.
    int changes = 0;
    // The hook runs before each replace the append attempts; only the first call acts as the other
    // writer, so a second attempt meets a stable file.
    Fs::setBeforeReplaceForTests([&](const QString &) {
        if (changes++ == 0) {
            p.write(QStringLiteral("c/topas/batch/topas.tmp"), "c:\\b.SET\r\n");
            const QString queue = p.host(QStringLiteral("c/topas/batch/batch.que"));
#ifdef Q_OS_WIN
            // Windows has no rename over an existing file: Topas's replace is two steps there.
            QVERIFY(QFile::remove(queue));
            QVERIFY(QFile::rename(p.host(QStringLiteral("c/topas/batch/topas.tmp")), queue));
#else
            // On POSIX, rename replaces an existing target in one step, as the other writer's own
            // replace would.
            QVERIFY(::rename(QFile::encodeName(p.host(QStringLiteral("c/topas/batch/topas.tmp"))).constData(),
                             QFile::encodeName(queue).constData()) == 0);
#endif
        }
    });
    const QueueAppend q =
        QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"));
    Fs::setBeforeReplaceForTests({});
    QCOMPARE(q.outcome, QueueAppend::Outcome::Saved);
    // Two hook calls mean the first replace was refused because the queue had changed, and the
    // append re-read the file and merged NEW onto Topas's version.
    QCOMPARE(changes, 2);
    // What Topas removed stays removed; nothing is there twice.
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\b.SET\r\nNEW\r\n"));
    // The lock file may stay (removing it would let a waiter lock a file no longer there); it
    // holds nothing.
    QVERIFY(p.read(QStringLiteral("c/topas/batch/batch.que.lock")).isEmpty());
}

void TestQueue::changeThatKeepsSizeAndTimeIsSeen()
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
        // Returns early after the first call, so the retry meets the rewritten file unchanged.
        if (changes++ > 0)
            return;
        QFile f(queue);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The new content has the same 20 bytes as the old and differs only in its first line, so
        // neither its size nor, after the reset below, its time reveals the change.
        f.write("c:\\x.SET\r\nc:\\b.SET\r\n");
        // Closing flushes the write and updates the modification time, so the file is opened again
        // and the time set only after the bytes are on disk.
        f.close();
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
    });
    const QueueAppend q = QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"));
    Fs::setBeforeReplaceForTests({});
    QCOMPARE(q.outcome, QueueAppend::Outcome::Saved);
    // A second hook call shows the append noticed the rewrite by content and tried again; the
    // result keeps x.SET instead of bringing back a.SET.
    QCOMPARE(changes, 2);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\x.SET\r\nc:\\b.SET\r\nNEW\r\n"));
}

void TestQueue::queueLockedByAnotherWriter()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\n");
    // Another holder takes the queue's lock file with a wait of 0 and keeps it for as long as the
    // pointer lives.
    auto other = std::make_unique<QueueLock>(p.host(QStringLiteral("c/topas/batch/batch.que.lock")), 0);
    QCOMPARE(other->status(), QueueLock::Status::Held);
    // While the lock is held, the append gives up with Locked and leaves the queue's bytes as they
    // were.
    const QueueAppend q =
        QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"), {}, 100);
    QCOMPARE(q.outcome, QueueAppend::Outcome::Locked);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\a.SET\r\n"));
    // Destroying the other holder releases the lock, after which the same call saves.
    other.reset();
    QCOMPARE(
        QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"), {}, 100).outcome,
        QueueAppend::Outcome::Saved);
}

void TestQueue::sixteenWritersEachGetTheLockPromptly()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    // 16 writers times 25 appends give 400 lines, each text unique as w<writer>-<append>.
    constexpr int writers = 16;
    constexpr int appendsEach = 25;
    std::vector<std::thread> threads;
    // One slot per writer, written only by its own thread, so the timings need no lock; failures
    // from all threads go to the atomic counter.
    std::vector<qint64> longest(writers, 0);
    std::atomic<int> failed{0};
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int a = 0; a < appendsEach; ++a) {
                QElapsedTimer took;
                took.start();
                const QString line = QStringLiteral("w%1-%2\r\n").arg(w).arg(a);
                // Calls Fs::appendAtomic directly with the full queue path, so all threads contend
                // for the same lock and file.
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
    // The bound is on the slowest single append of any writer, not on the total, so one writer
    // starved behind the others fails the test.
    QVERIFY2(worst < 1000, qPrintable(QString::number(worst)));
    QStringList lines = QString::fromLatin1(p.read(QStringLiteral("c/topas/batch/batch.que")))
                            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Exactly 400 lines, still 400 after duplicates are removed, means no append was lost or
    // written twice.
    QCOMPARE(lines.size(), writers * appendsEach);
    lines.removeDuplicates();
    QCOMPARE(lines.size(), writers * appendsEach);
}

void TestQueue::copyLeftByAKilledWriterGoes()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\n");
    // A writer killed while it copied the queue left its copy; only the lock's holder writes it.
    p.write(QStringLiteral("c/topas/batch/batch.que.zerbalo-neu"), QByteArray(1 << 20, 'x'));
    const QueueAppend q = QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"));
    QCOMPARE(q.outcome, QueueAppend::Outcome::Saved);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\a.SET\r\nNEW\r\n"));
    // The append removes the stale copy rather than reusing it.
    QVERIFY(!p.exists(QStringLiteral("c/topas/batch/batch.que.zerbalo-neu")));
}

void TestQueue::leftoverLockFilesDoNotBlock_data()
{
    // What writers of earlier versions, writers that died between creating and filling the lock
    // file, or writers on other machines leave: none of it is a lock the system holds.
    QTest::addColumn<QByteArray>("left");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("\x01\x02 kein Schloss \xff");
    QTest::newRow("a process number of this machine") << QByteArray("999999\nzerbalo\n\n");
    QTest::newRow("another machine's writer") << QByteArray("4242\nzerbalo\nrender7\n");
}

void TestQueue::leftoverLockFilesDoNotBlock()
{
    QFETCH(QByteArray, left);
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\a.SET\r\n");
    p.write(QStringLiteral("c/topas/batch/batch.que.lock"), left);
    QElapsedTimer waited;
    waited.start();
    // Passes 10000 as the last argument while the check below allows only 1000 ms, so the leftover
    // file must be passed over rather than waited out.
    const QueueAppend q =
        QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("NEW\r\n"), {}, 10000);
    QCOMPARE(q.outcome, QueueAppend::Outcome::Saved);
    QVERIFY2(waited.elapsed() < 1000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\a.SET\r\nNEW\r\n"));
}

void TestQueue::sharedReplaceOnlyOverWhatWasRead_data()
{
    // What happens to the queue between the read and the replace, and whether the replace is
    // told what was read (else it replaces whatever is there).
    QTest::addColumn<QString>("meanwhile"); // "", "appended", "appended at the last moment", "locked", "read-only"
    QTest::addColumn<bool>("checked");
    // Statuses are stored as int, so the enum needs no registered metatype for a QTest column.
    QTest::addColumn<int>("status");
    QTest::newRow("unchanged") << "" << true << int(Fs::ReplaceStatus::Saved);
    QTest::newRow("appended") << "appended" << true << int(Fs::ReplaceStatus::Changed);
    QTest::newRow("appended at the last moment") << "appended at the last moment" << true
                                                 << int(Fs::ReplaceStatus::Changed);
    QTest::newRow("appended, replaced anyway") << "appended" << false << int(Fs::ReplaceStatus::Saved);
    QTest::newRow("locked by another writer") << "locked" << true << int(Fs::ReplaceStatus::Locked);
    QTest::newRow("made read-only") << "read-only" << true << int(Fs::ReplaceStatus::ReadOnly);
}

void TestQueue::sharedReplaceOnlyOverWhatWasRead()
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
    // Each branch sets up one row's state before the replace: appended now, locked by another
    // holder, made read-only, or appended by the before-replace hook so the change lands just
    // before the replace.
    if (meanwhile == QLatin1String("appended"))
        p.write(queue, other);
    else if (meanwhile == QLatin1String("locked"))
        held = std::make_unique<QueueLock>(p.host(queue + QStringLiteral(".lock")), 0);
    else if (meanwhile == QLatin1String("read-only"))
        QFile::setPermissions(p.host(queue), QFile::ReadOwner | QFile::ReadUser);
    else if (meanwhile == QLatin1String("appended at the last moment"))
        Fs::setBeforeReplaceForTests([&](const QString &) { p.write(queue, other); });
    const QByteArray mine = "c:\\mine.SET\r\n";
    // An empty fingerprint means no check; with the fingerprint of read, the replace goes ahead
    // only if the queue still matches what was read.
    const Fs::ReplaceStatus r = Fs::replaceShared(QStringLiteral("c:\\topas\\batch\\batch.que"), mine,
                                                  checked ? Fs::fingerprint(read) : QByteArray(), 100);
    Fs::setBeforeReplaceForTests({});
    // Write permission comes back before the checks, which can return early, so the read-only row
    // does not leave the file unwritable.
    QFile::setPermissions(p.host(queue), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser);
    QCOMPARE(int(r), status);
    const bool saved = r == Fs::ReplaceStatus::Saved;
    // Saved means mine is there; otherwise the file holds what the setup left, other for both
    // appended rows and read for the locked and read-only rows. In "appended, replaced anyway" r
    // is Saved, so mine overwrites other.
    const QByteArray expected = saved ? mine : meanwhile.startsWith(QLatin1String("appended")) ? other : read;
    QCOMPARE(p.read(queue), expected);
    // Whatever the outcome, no copy of the queue is left behind.
    QVERIFY(!p.exists(queue + QStringLiteral(".zerbalo-neu")));
}

void TestQueue::inboxRunsAreTakenInTheOrderTheyArrived()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET");
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    const QDateTime t(QDate(2026, 12, 13), QTime(12, 0, 0));
    // The writers' clocks disagree: the second run comes from a machine an hour behind, the
    // third at the same moment as the second.
    QCOMPARE(Fs::putInInbox(batch, "c:\\b1.SET\r\nc:\\b2.SET\r\n", t), Fs::InboxPut::Put);
    QCOMPARE(Fs::putInInbox(batch, "c:\\a1.SET\r\n", t.addSecs(-3600)), Fs::InboxPut::Put);
    QCOMPARE(Fs::putInInbox(batch, "c:\\a2.SET\r\n", t.addSecs(-3600)), Fs::InboxPut::Put);
    // Three runs hold four lines because the first run carries two.
    const Fs::InboxState waiting = Fs::inboxState(batch);
    QCOMPARE(waiting.runs, 3);
    QCOMPARE(waiting.lines, 4);
    QCOMPARE(waiting.refused, QStringList());
    // Putting never touches the queue.
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\alt.SET"));
    const Fs::Taken taken = Fs::takeInbox(batch);
    QCOMPARE(taken.status, Fs::AppendStatus::Saved);
    QCOMPARE(taken.runs, 3);
    QCOMPARE(taken.lines, 4);
    const QByteArray queue = p.read(QStringLiteral("c/topas/batch/batch.que"));
    // The old queue c:\alt.SET had no final line break, so taking inserts "\r\n" before the first
    // taken line.
    QCOMPARE(queue, QByteArray("c:\\alt.SET\r\nc:\\b1.SET\r\nc:\\b2.SET\r\nc:\\a1.SET\r\nc:\\a2.SET\r\n"));
    // After taking, the inbox folder eingang holds neither run files (*.auf) nor a journal.
    QCOMPARE(QDir(p.host(QStringLiteral("c/topas/batch/eingang"))).entryList({"*.auf", "*.journal"}, QDir::Files),
             QStringList());
    // Nothing waits: taking again changes nothing.
    QCOMPARE(Fs::takeInbox(batch).lines, 0);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), queue);
}

void TestQueue::takingInterruptedIsFinishedByTheNextWriter_data()
{
    // Where a taking step stopped (its process killed): before the replace, its copy still
    // there; or after the replace, before the run files were removed.
    QTest::addColumn<bool>("replaced");
    QTest::newRow("killed right before the replace") << false;
    QTest::newRow("killed after the replace") << true;
}

void TestQueue::takingInterruptedIsFinishedByTheNextWriter()
{
    QFETCH(bool, replaced);
    TestPrefix p;
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET\r\n");
    QCOMPARE(Fs::putInInbox(batch, "c:\\run.SET\r\n", QDateTime::currentDateTime()), Fs::InboxPut::Put);
    // The single run file's name is needed for the journal written below.
    const QStringList runs = QDir(p.host(QStringLiteral("c/topas/batch/eingang"))).entryList({"*.auf"}, QDir::Files);
    QCOMPARE(runs.size(), 1);
    // What the step leaves when it is killed at that point: the journal names the run and
    // what the replaced queue ends with.
    const QByteArray tail = "c:\\run.SET\r\n";
    // The journal's second line gives the replaced queue's ending as a byte count and MD5 in hex,
    // here "ende 12 <hash>" for the 12 bytes of c:\run.SET\r\n; the third line names the run.
    p.write(QStringLiteral("c/topas/batch/eingang/uebernahme.journal"),
            "zerbalo-uebernahme 2\r\nende " + QByteArray::number(tail.size()) + ' ' +
                QCryptographicHash::hash(tail, QCryptographicHash::Md5).toHex() + "\r\n" + runs[0].toLatin1() + "\r\n");
    // When replaced, the queue already ends with the run's line; otherwise only the copy holds it
    // and the queue is unchanged.
    if (replaced)
        p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET\r\nc:\\run.SET\r\n");
    else
        p.write(QStringLiteral("c/topas/batch/batch.que.zerbalo-neu"), "c:\\alt.SET\r\nc:\\run.SET\r\n");
    // The next writer of the queue, a save run, finishes the step or forgets it first.
    QCOMPARE(QueueAppend::write(batch, QStringLiteral("c:\\neu.SET\r\n")), QueueAppend::Outcome::Saved);
    QVERIFY(!p.exists(QStringLiteral("c/topas/batch/eingang/uebernahme.journal")));
    QVERIFY(!p.exists(QStringLiteral("c/topas/batch/batch.que.zerbalo-neu")));
    // After the replace the step is finished, so the run file is gone; before it, the step is
    // forgotten and the run still waits to be taken.
    QCOMPARE(Fs::inboxState(batch).runs, replaced ? 0 : 1);
    Fs::takeInbox(batch);
    // Every line once, whichever half the step was in.
    const QByteArray queue = p.read(QStringLiteral("c/topas/batch/batch.que"));
    // Occurrences are counted because the rows end in different orders: neu comes before run when
    // the step was forgotten, after it when the step was finished.
    QCOMPARE(queue.count("c:\\run.SET\r\n"), 1);
    QCOMPARE(queue.count("c:\\neu.SET\r\n"), 1);
    QVERIFY(queue.startsWith("c:\\alt.SET\r\n"));
    QCOMPARE(Fs::inboxState(batch).runs, 0);
}

void TestQueue::takingThatFailsLeavesTheInbox_data()
{
    QTest::addColumn<QString>("fault"); // "replace", "locked", "one run unreadable"
    QTest::newRow("the replace fails") << "replace";
    QTest::newRow("the queue is locked") << "locked";
    QTest::newRow("one run cannot be read") << "one run unreadable";
}

void TestQueue::takingThatFailsLeavesTheInbox()
{
    QFETCH(QString, fault);
    TestPrefix p;
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    const QByteArray old = "c:\\alt.SET\r\n";
    p.write(QStringLiteral("c/topas/batch/batch.que"), old);
    const QDateTime t(QDate(2026, 12, 13), QTime(12, 0, 0));
    QCOMPARE(Fs::putInInbox(batch, "c:\\a.SET\r\n", t), Fs::InboxPut::Put);
    // The second run is put one second later, which makes it the later run the fault below
    // targets.
    QCOMPARE(Fs::putInInbox(batch, "c:\\b.SET\r\n", t.addSecs(1)), Fs::InboxPut::Put);
    std::unique_ptr<QueueLock> held;
    if (fault == QLatin1String("locked"))
        held = std::make_unique<QueueLock>(p.host(QStringLiteral("c/topas/batch/batch.que.lock")), 0);
    // The hook picks the fault by row: the replace row fails writes to batch.que, the unreadable
    // row fails reads of the second run's file, and the locked row fails nothing and relies on the
    // held lock. The paths the hook receives are drive-style, with backslashes.
    Fs::setFaultForTests([&](Fs::Op op, const QString &path) {
        if (fault == QLatin1String("replace"))
            return op == Fs::Op::Write && path.endsWith(QLatin1String("batch.que"));
        // The later run's file.
        return fault == QLatin1String("one run unreadable") && op == Fs::Op::Read &&
               path.contains(QLatin1String("eingang\\0000000000000002_"));
    });
    const Fs::Taken taken = Fs::takeInbox(batch, 100);
    Fs::setFaultForTests({});
    // The lock is freed after the hooks are cleared, so the final takeInbox below can proceed.
    held.reset();
    // In every row, a failed or partial take leaves neither a journal nor a copy.
    QVERIFY(!p.exists(QStringLiteral("c/topas/batch/eingang/uebernahme.journal")));
    QVERIFY(!p.exists(QStringLiteral("c/topas/batch/batch.que.zerbalo-neu")));
    if (fault == QLatin1String("one run unreadable")) {
        // What could be read is taken; the other run waits.
        QCOMPARE(taken.status, Fs::AppendStatus::Saved);
        QCOMPARE(taken.unreadable, 1);
        // Only a.SET is taken; the unreadable run still holds its line.
        QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), old + "c:\\a.SET\r\n");
        QCOMPARE(Fs::inboxState(batch).lines, 1);
    } else {
        // The held lock yields Locked and the failed write yields WriteFailed; in both cases
        // nothing is taken, the queue is unchanged and both runs still wait.
        QCOMPARE(taken.status, fault == QLatin1String("locked") ? Fs::AppendStatus::Locked : Fs::AppendStatus::WriteFailed);
        QCOMPARE(taken.lines, 0);
        QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), old);
        QCOMPARE(Fs::inboxState(batch).lines, 2);
    }
    // Taken later, every line once.
    QCOMPARE(Fs::takeInbox(batch).status, Fs::AppendStatus::Saved);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), old + "c:\\a.SET\r\nc:\\b.SET\r\n");
}

#ifdef Q_OS_UNIX
void TestQueue::lockFileEveryWriterOfTheQueueCanTake_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("queueMode"); // 0: no queue yet
    QTest::addColumn<int>("lockMode");
    // Rows without a queue show the lock taking the folder's write bits: 0755 gives 0644, setgid
    // 02775 gives 0664 and sticky 01777 gives 0666. With a queue, the lock takes the queue's mode,
    // 0664 or 0644, whatever the folder allows.
    QTest::newRow("private folder") << 0755 << 0 << 0644;
    QTest::newRow("group's folder") << 02775 << 0 << 0664;
    QTest::newRow("everyone's folder") << 01777 << 0 << 0666;
    QTest::newRow("queue the group may write") << 0755 << 0664 << 0664;
    QTest::newRow("queue only its owner may write") << 02775 << 0644 << 0644;
}

// The lock file is made by whoever writes the queue first; with the umask's 0644 a second user
// who may write the queue could never take its lock again.
void TestQueue::lockFileEveryWriterOfTheQueueCanTake()
{
    QFETCH(int, folderMode);
    QFETCH(int, queueMode);
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    const QString folder = p.host(QStringLiteral("c/topas/batch"));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
    if (queueMode) {
        p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET\r\n");
        QCOMPARE(::chmod(QFile::encodeName(folder + QStringLiteral("/batch.que")).constData(), mode_t(queueMode)), 0);
    }
    // A umask of 022 alone would give 0644, so the 0664 and 0666 rows show the mode is set on
    // purpose; the old mask is restored before any check.
    const mode_t oldMask = ::umask(022);
    const QueueAppend::Outcome o = QueueAppend::write(QStringLiteral("c:\\topas\\batch\\"), QStringLiteral("c:\\neu.SET\r\n"));
    ::umask(oldMask);
    QCOMPARE(o, QueueAppend::Outcome::Saved);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(folder + QStringLiteral("/batch.que.lock")).constData(), &st), 0);
    // Masking with 07777 drops the file-type bits and keeps the permission, setgid and sticky bits
    // for the comparison with lockMode.
    QTEST(int(st.st_mode & 07777), "lockMode");
}
#endif

void TestQueue::folderNotSyncedAfterTheReplaceIsSaid()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\alt.SET\r\n");
    const QString batch = QStringLiteral("c:\\topas\\batch\\");
    // The fault fails only writes whose path is the batch folder itself, so the queue's bytes are
    // written and only the folder's own write step fails.
    Fs::setFaultForTests([&](Fs::Op op, const QString &path) { return op == Fs::Op::Write && path == batch; });
    const QueueAppend q = QueueAppend::append(batch, QStringLiteral("c:\\neu.SET\r\n"));
    QCOMPARE(Fs::putInInbox(batch, "c:\\eingang.SET\r\n", QDateTime::currentDateTime()), Fs::InboxPut::Put);
    const Fs::Taken t = Fs::takeInbox(batch);
    Fs::setFaultForTests({});
    // In the queue, and said to be not yet safe: the inbox's run is gone, since it was taken.
    QCOMPARE(q.outcome, QueueAppend::Outcome::SavedUnsynced);
    // Taking reports the same not-yet-synced status, yet it counts its line as taken and removes
    // the run.
    QCOMPARE(t.status, Fs::AppendStatus::SavedUnsynced);
    QCOMPARE(t.lines, 1);
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/batch.que")), QByteArray("c:\\alt.SET\r\nc:\\neu.SET\r\nc:\\eingang.SET\r\n"));
    QCOMPARE(Fs::inboxState(batch).runs, 0);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestQueue)
#include "tst_queue.moc"
