#include "TestPrefix.h"

#include "files/FileSystem.h"
#include "files/FolderReads.h"

#include <QFile>
#include <QTest>

#include <algorithm>

// A folder's names in the order the lists show them, with the host's own bytes beside each,
// also where the folder holds thousands of names in the file system's own order.
class TestListing : public QObject
{
    Q_OBJECT
private slots:
    void manyNamesComeSortedWithTheirBytes_data();
    void manyNamesComeSortedWithTheirBytes();
};

void TestListing::manyNamesComeSortedWithTheirBytes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("run"); // listed within a run, whose read answers later lookups
    QTest::newRow("one") << 1 << false;
    QTest::newRow("a few hundred") << 300 << false;
    QTest::newRow("thousands, in a run") << 3000 << true;
}

void TestListing::manyNamesComeSortedWithTheirBytes()
{
    QFETCH(int, count);
    QFETCH(bool, run);
    TestPrefix p;
    QStringList made;
    // Mixed case and shared beginnings, numbered so that plain text order differs from
    // creation order; umlauts where the host has bytes of its own for them.
    for (int i = 0; i < count; ++i) {
        const int k = (i * 7919) % count;
        QString name = (k % 3 == 0 ? QStringLiteral("Modell_") : QStringLiteral("modell_")) + QString::number(k) +
                       (k % 5 == 0 ? QStringLiteral("_\u00e4") : QString()) + QStringLiteral(".mdl");
        p.write(QStringLiteral("c/m/") + name, "x");
        made << name;
    }
    std::sort(made.begin(), made.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    FolderReads reads;
    Fs::HostNames hostNames;
    const QStringList listed =
        Fs::listFiles(QStringLiteral("c:\\m"), QStringLiteral("*.mdl"), false, &hostNames, run ? &reads : nullptr);
    QCOMPARE(listed, made);
#ifdef Q_OS_UNIX
    QCOMPARE(hostNames.size(), listed.size());
    for (qsizetype i = 0; i < listed.size(); ++i)
        QCOMPARE(QByteArray(hostNames.at(i)), QFile::encodeName(listed[i]));
#endif
    if (run)
        QVERIFY(Fs::fileExists(QStringLiteral("c:\\m\\") + listed.last().toUpper(), &reads));
}

QTEST_GUILESS_MAIN(TestListing)
#include "tst_listing.moc"
