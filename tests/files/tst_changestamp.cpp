#include "files/ChangeStamp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// The window's slow look asks a folder, its queue and its inbox from outside whether anything
// moved; what it misses, the window never shows.
namespace
{

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// As if the file system's clock had moved on: every time of the fixture counts as settled.
qint64 later()
{
    return QDateTime::currentMSecsSinceEpoch() + ChangeStamp::clockTickMs + 1000;
}

} // namespace

class TestChangeStamp : public QObject
{
    Q_OBJECT
private slots:
    void movesWithEveryChange_data();
    void movesWithEveryChange();
    void freshTimesNeverCountAsUnchanged();
};

void TestChangeStamp::movesWithEveryChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("queue appears") << "create batch.que" << false;
    QTest::newRow("queue goes") << "remove queue" << false;
    QTest::newRow("queue grows in place") << "append queue" << false;
    // Same size, modification time set back: only the change time tells.
    QTest::newRow("queue rewritten, its date set back") << "rewrite queue" << false;
    QTest::newRow("set file added to the folder") << "create a.set" << false;
    QTest::newRow("run file put into the inbox") << "create eingang/run.auf" << false;
    QTest::newRow("queue replaced by a rename") << "rename queue" << false;
}

void TestChangeStamp::movesWithEveryChange()
{
    QFETCH(QString, change);
    QFETCH(bool, unchanged);
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString queue = folder + QStringLiteral("/batch.que");
    const QString inbox = folder + QStringLiteral("/eingang");
    QVERIFY(QDir(folder).mkdir(QStringLiteral("eingang")));
    if (change != QStringLiteral("create batch.que"))
        writeFile(queue, "c:\\a.SET\r\n");
    const QDateTime written = QFileInfo(queue).lastModified();
    const QStringList paths = {folder, queue, inbox};
    const ChangeStamp before(paths, later());
    QVERIFY(before.isSettled());
    // The change time has a tick of its own: the change comes in a later one.
    QThread::msleep(20);
    if (change.startsWith(QStringLiteral("create ")))
        writeFile(folder + QLatin1Char('/') + change.mid(7), "x");
    else if (change == QStringLiteral("remove queue"))
        QVERIFY(QFile::remove(queue));
    else if (change == QStringLiteral("append queue")) {
        QFile f(queue);
        QVERIFY(f.open(QIODevice::Append));
        f.write("c:\\b.SET\r\n");
    } else if (change == QStringLiteral("rewrite queue")) {
        QFile f(queue);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write("c:\\z.SET\r\n");
        f.close();
#ifdef Q_OS_WIN
        QSKIP("Windows keeps no change time apart from the modification time");
#endif
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(QFileInfo(queue).lastModified(), written);
    } else if (change == QStringLiteral("rename queue")) {
        writeFile(queue + QStringLiteral(".neu"), "c:\\y.SET\r\n");
        QVERIFY(QFile::remove(queue));
        QVERIFY(QFile::rename(queue + QStringLiteral(".neu"), queue));
    }
    const ChangeStamp after(paths, later());
    QCOMPARE(after.unchangedSince(before), unchanged);
}

void TestChangeStamp::freshTimesNeverCountAsUnchanged()
{
    // A share that keeps times in two-second ticks shows a second write in the same tick as
    // nothing: a stamp whose times are that fresh cannot vouch for anything.
    QTemporaryDir dir;
    const QString queue = dir.path() + QStringLiteral("/batch.que");
    writeFile(queue, "c:\\a.SET\r\n");
    const ChangeStamp first({dir.path(), queue});
    const ChangeStamp second({dir.path(), queue});
    QVERIFY(!first.isSettled());
    QVERIFY(!second.unchangedSince(first));
    // Once the clock has moved on, the same folder counts as unchanged.
    QVERIFY(ChangeStamp({dir.path(), queue}, later()).unchangedSince(ChangeStamp({dir.path(), queue}, later())));
    // A stamp never taken vouches for nothing either.
    QVERIFY(!ChangeStamp({dir.path(), queue}, later()).unchangedSince(ChangeStamp()));
}

QTEST_GUILESS_MAIN(TestChangeStamp)
#include "tst_changestamp.moc"
