#include "StopAtWrite.h"
#include "TestPrefix.h"

#include "batch/QueueAppend.h"
#include "batch/QueueText.h"
#include "batch/SaveRun.h"
#include "batch/Delivery.h"
#include "batch/SaveStep.h"
#include "batch/SetFile.h"
#include "batch/SetFileWriter.h"
#include "batch/SetNames.h"
#include "files/FileSystem.h"
#include "files/Inbox.h"
#include "files/QueueLock.h"
#include <QThread>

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

// Builds a run input with the worked example's folders and the default options. The batch folder
// ends in a backslash and the model folder does not: the run joins the model folder and the name
// with one backslash of its own.
SaveRun::Input exampleInput(const QStringList &entries, const QList<int> &selected)
{
    SaveRun::Input in;
    in.batchFolder = QStringLiteral("c:\\topas\\batch\\");
    in.picturesFolder = QStringLiteral("d:\\pictures\\");
    in.modelFolder = QStringLiteral("d:\\models");
    applyDefaultOptions(in.options);
    in.entries = entries;
    // The lambda holds its own copy of the list, and only the entry indices in it are saved.
    in.isSelected = [selected](int i) { return selected.contains(i); };
    return in;
}

// The exact bytes expected for one entry "Stuhl_A.MDL" with the default options at the fixed
// moment. The header carries the German stamp; the set file names itself; the model path is in
// lower case; the picture takes the .TGA ending; and every line, the last one included, ends in CR
// LF.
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
    // The weekday, "Uhr" and the report texts compared below are German, so the locale has to be
    // German for them to match.
    void initTestCase() { useGermanLocale(); }
    // Each test reads the fixed moment. cleanup takes the instance away again, so no code outside
    // a test reads the member clock.
    void init() { Clock::setInstance(&clock); }
    void cleanup()
    {
        Clock::setInstance(nullptr);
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
    void longNameQueuedAgainFitsItsSuffix_data();
    void longNameQueuedAgainFitsItsSuffix();
    void pictureTestLooksForTgaWhateverTheType();
    void sameStemTwiceInOneRun();
    void driveRootModelsFolder();
    void stopDuringTheWrites_data();
    void stopDuringTheWrites();
    void stopBeforeTheFirstFileWritesNothing();
    void writerEndsInOrder();
    void writerFinishesOnlyTheFilesInWork();
    void missingBatchFolderWritesNothing();
    void unwritableSetFileIsNotQueued();
    void nameTakenByAFolderOrLinkGetsTheNext();
    void unsafeNamesAreSkipped();
    void progressReportsEachChange();

    void sameModelSavedThreeTimesWithinASecond();
    void nameTakenByAnotherWriterMeanwhile_data();
    void nameTakenByAnotherWriterMeanwhile();
    void batchFolderSwappedDuringTheRun_data();
    void batchFolderSwappedDuringTheRun();
    void reportOfAShare_data();
    void reportOfAShare();

private:
    // The single moment behind every stamp and dated name these tests expect.
    FixedClock clock{exampleMoment()};
};

void TestBatch::modelStem_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("setName");
    // The expected stems and set names are asserted exactly as given, odd entries included.
    // Entries of four characters or fewer give an empty stem, and the last row shows that the set
    // name matches the model ending by its letter case.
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
    // appendSetName adds the same text that setName returns to the end of an existing line.
    SetNames::appendSetName(line, entry);
    QCOMPARE(line, QStringLiteral("Batch\\") + setName);
}

void TestBatch::stampUsesWeekdayWithoutPeriod()
{
    // The short weekday carries no period. The date suffix writes the time with dots, because
    // safeNames refuses a colon in a name.
    QCOMPARE(SetNames::stampText(QLocale(), exampleMoment()), QStringLiteral("So 13-02-2005 21:48:05Uhr"));
    QCOMPARE(SetNames::dateSuffix(exampleMoment()), QStringLiteral("[2005-02-13 21.48.05]"));
}

void TestBatch::progressPercent_data()
{
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("percent");
    // The percent of i out of n is rounded half to even. 1 of 8 is 12.5 and gives 12; 3 of 8 is
    // 37.5 and gives 38; 3 of 200 is 1.5 and gives 2; 1 of 40 is 2.5 and gives 2; 2 of 3 is 66.7
    // and gives 67; 999 of 1000 is 99.9 and gives 100.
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
    // Refused: path separators, line breaks, control characters, characters outside Windows-1252,
    // colons, and device names before the first dot in any case. A device name with a trailing
    // blank is refused too, as are com and lpt with a superscript digit. Allowed: a name that only
    // contains or extends a device name, com0, and a superscript digit followed by more
    // characters.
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
    // Only the batch folder exists, so nothing takes the plain name. The queue line ends in
    // upper-case .SET, while the file on disk is spelled with lower-case .set.
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    const SaveRun::Result r = SaveRun::run(exampleInput({"Stuhl_A.MDL"}, {0}), QLocale(), {});
    QCOMPARE(r.count, 1);
    QCOMPARE(r.newLines, QStringLiteral("c:\\topas\\batch\\stuhl_a.SET\r\n"));
    QCOMPARE(p.read(QStringLiteral("c/topas/batch/stuhl_a.set")), workedExample);
}

void TestBatch::suffixedExample()
{
    // Both the plain picture and the plain set file are taken, so the run writes under the dated
    // stem and leaves the old file's bytes alone.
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
    // The model line keeps the plain model name; only the set file and the picture take the date.
    QCOMPARE(lines.value(7), QStringLiteral("ModelName d:\\models\\stuhl_a.mdl"));
    QCOMPARE(lines.value(10), QStringLiteral("PictureName d:\\pictures\\") + stem + QStringLiteral(".TGA"));
}

void TestBatch::longNameQueuedAgainFitsItsSuffix_data()
{
    QTest::addColumn<QString>("stem"); // as long as a set file's name may be
    // 251 characters plus the four of ".set" make 255. In the umlaut row, 125 two-byte characters
    // plus one "s" make 251 bytes, so its set name is also 255 bytes long.
    QTest::newRow("ASCII") << QString(251, QLatin1Char('s'));
    // Two bytes a character in UTF-8: the name fits by bytes, not by characters.
    QTest::newRow("umlauts") << QString(125, QChar(0xf6)) + QStringLiteral("s");
}

// A model whose set file fits once must fit again with the date suffix: the stem is cut short,
// the suffix stays whole, and the file is written and queued.
void TestBatch::longNameQueuedAgainFitsItsSuffix()
{
    QFETCH(QString, stem);
#ifdef Q_OS_WIN
    QSKIP("a whole path this long passes Windows' 260 characters below the test's folder");
#endif
    // The plain names of the set file and the picture are both taken, so the run must find room
    // for the whole date suffix inside the 255-byte limit.
    TestPrefix p;
    p.write(QStringLiteral("c/topas/batch/") + stem + QStringLiteral(".set"), "old");
    p.write(QStringLiteral("d/pictures/") + stem + QStringLiteral(".tga"), "picture");
    const SaveRun::Result r = SaveRun::run(exampleInput({stem + QStringLiteral(".mdl")}, {0}), QLocale(), {});
    QCOMPARE(r.failed, QStringList());
    QCOMPARE(r.written, 1);
    const QStringList written = QDir(p.host(QStringLiteral("c/topas/batch")))
                                    .entryList(QDir::Files)
                                    .filter(QStringLiteral("[2005-02-13 21.48.05].set"));
    QCOMPARE(written.size(), 1);
    // The length is checked in the file system's encoding of the name, which is bytes, not
    // characters.
    QVERIFY(QFile::encodeName(written[0]).size() <= 255);
    // The cut stem must be a prefix of the full stem, and the queue line must be the file's name
    // without ".set", followed by ".SET".
    QVERIFY(stem.startsWith(written[0].chopped(QStringLiteral("[2005-02-13 21.48.05].set").size())));
    QCOMPARE(r.newLines, QStringLiteral("c:\\topas\\batch\\") + written[0].chopped(4) + QStringLiteral(".SET\r\n"));
    // The picture it asks for fits as a name too.
    const QByteArray set = p.read(QStringLiteral("c/topas/batch/") + written[0]);
    const qsizetype at = set.indexOf("PictureName d:\\pictures\\");
    QVERIFY(at >= 0);
    const QByteArray picture = set.mid(at + 25, set.indexOf("\r\n", at) - at - 25);
    // The picture's name also ends in the whole suffix and the upper-case ending.
    QVERIFY2(picture.endsWith("[2005-02-13 21.48.05].TGA") && picture.size() <= 255, picture.constData());
}

void TestBatch::pictureTestLooksForTgaWhateverTheType()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    // With the TIF file type, an a.TGA picture still makes a dated, while a b.TIF picture does not
    // stop b from keeping its plain name.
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
    // Both entries have the stem "stuhl". The second one finds the name already used in this run
    // and is dated, but its picture line keeps the plain name, since no stuhl.TGA exists.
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
    // The folder "d:\" is joined to the model with one more backslash, so the expected line holds
    // two backslashes after the drive.
    QVERIFY(p.read(QStringLiteral("c/topas/batch/stuhl_a.set")).contains("ModelName d:\\\\stuhl_a.mdl\r\n"));
}

void TestBatch::stopDuringTheWrites_data()
{
    QTest::addColumn<int>("models");
    // stopAt counts from one: row "fourth of ten" stops while the fourth set file is begun.
    QTest::addColumn<int>("stopAt"); // the set file begun when the stop comes
    QTest::newRow("fourth of ten") << 10 << 4;
    QTest::newRow("first of ten") << 10 << 1;
    QTest::newRow("200th of 2000") << 2000 << 200;
}

void TestBatch::stopDuringTheWrites()
{
    QFETCH(int, models);
    QFETCH(int, stopAt);
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    QStringList names;
    QList<int> all;
    for (int i = 0; i < models; ++i) {
        names << QStringLiteral("m%1.mdl").arg(i, 4, 10, QLatin1Char('0'));
        all << i;
    }
    // As used here, at requests its stop when write number stopAt begins, and it counts the writes
    // begun.
    StopAtWrite at(stopAt);
    SaveRun::Input in = exampleInput(names, all);
    in.stop = &at.stop;
    const SaveRun::Result r = SaveRun::run(in, QLocale(), {});
    QVERIFY(r.cancelled);
    const QStringList written = QDir(p.host(QStringLiteral("c/topas/batch"))).entryList(QDir::Files);
    // The file begun with the stop is finished, and so is the other side's if it had one in work;
    // nothing begun after the stop is written.
    QVERIFY2(written.size() >= stopAt && written.size() <= stopAt - 1 + SetFileWriter::maxInWork,
             qPrintable(QString::number(written.size())));
    QCOMPARE(at.begun(), int(written.size()));
    QCOMPARE(r.written, int(written.size()));
    // What the run says it wrote is what is there, for the pane to list.
    QString lines;
    for (const QString &f : written)
        lines += QStringLiteral("c:\\topas\\batch\\") + f.chopped(4) + QStringLiteral(".SET\r\n");
    // The trailing CR LF leaves an empty last part, which is dropped. The lines are sorted to
    // compare with the directory listing, which QDir sorts by name.
    QStringList ownLines = r.newLines.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ownLines.sort();
    QCOMPARE(ownLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), lines);
}

void TestBatch::stopBeforeTheFirstFileWritesNothing()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    Background::Stop stop;
    // The stop is requested before the run starts, so the run ends cancelled without creating a
    // single file.
    stop.request();
    SaveRun::Input in = exampleInput({"a.mdl", "b.mdl"}, {0, 1});
    in.stop = &stop;
    const SaveRun::Result r = SaveRun::run(in, QLocale(), {});
    QVERIFY(r.cancelled);
    QCOMPARE(r.written, 0);
    QVERIFY(r.newLines.isEmpty());
    QVERIFY(QDir(p.host(QStringLiteral("c/topas/batch"))).isEmpty());
}

void TestBatch::writerEndsInOrder()
{
    TestPrefix p;
    // A folder now holds f4's name.
    p.mkdir(QStringLiteral("c/batch/f4.set"));
    Fs::setFaultForTests(
        [](Fs::Op op, const QString &path) { return op == Fs::Op::Write && path.endsWith("f2.set"); });
    QList<Fs::Created> ended;
    // Each added file must end with a value, since no stop is involved. ended collects these
    // results in the order they arrive.
    const auto collect = [&ended](std::optional<Fs::Created> c) {
        QVERIFY(c);
        ended << *c;
    };
    {
        Fs::FolderFiles files(QStringLiteral("c:\\batch\\"));
        SetFileWriter writer(files, nullptr);
        // f2 is refused by the hook, f4's name is taken by a folder, and f7's name is too long
        // for the disk.
        const QString tooLong = QString(300, QLatin1Char('f')) + QStringLiteral(".set");
        for (int i = 0; i < 300; ++i) {
            const QString name = i == 7 ? tooLong : QStringLiteral("f%1.set").arg(i);
            // Each file's contents are its own name, which the reads at the end compare against.
            writer.add(name, name.toLatin1());
            // write runs after every hundred adds, and write and finish run once more after the
            // loop, so results are gathered over several calls.
            if (i % 100 == 99)
                writer.write(collect);
        }
        // A name handed over counts as there before it is written, in any letter case.
        QVERIFY(files.exists(QStringLiteral("F299.SET")));
        writer.write(collect);
        writer.finish(collect);
        // A write that failed leaves no trace of its name.
        QVERIFY(!files.exists(QStringLiteral("f2.set")));
        QVERIFY(!files.exists(tooLong));
        Fs::setFaultForTests({});
        // Once the hook is cleared, the refused name can be written in another letter case.
        QCOMPARE(files.write(QStringLiteral("F2.SET"), "again"), Fs::Created::Written);
    }
    // One result for each added file, in the order added: f2 and f7 failed, f4 found its name
    // taken, and all others were written.
    QList<Fs::Created> expected(300, Fs::Created::Written);
    expected[2] = expected[7] = Fs::Created::Failed;
    expected[4] = Fs::Created::Exists;
    QCOMPARE(ended, expected);
    QCOMPARE(p.read(QStringLiteral("c/batch/f0.set")), QByteArray("f0.set"));
    QCOMPARE(p.read(QStringLiteral("c/batch/f299.set")), QByteArray("f299.set"));
    QCOMPARE(p.read(QStringLiteral("c/batch/F2.SET")), QByteArray("again"));
#ifndef Q_OS_WIN
    // Where letter case tells names apart, the refused write left no file of its spelling.
    QVERIFY(!QFile::exists(p.host(QStringLiteral("c/batch/f2.set"))));
#endif
}

void TestBatch::writerFinishesOnlyTheFilesInWork()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/batch"));
    // Both sides are held in their first file until the stop has come: those two are finished,
    // the rest of the batch is not begun, and its names are free again.
    Background::Stop stop;
    // Both writing sides call the hook, so the count is atomic. The second write begun requests
    // the stop, and every write waits until the stop has been requested.
    std::atomic<int> begun = 0;
    Fs::setFaultForTests([&](Fs::Op op, const QString &) {
        if (op == Fs::Op::Write && ++begun == 2)
            stop.request();
        while (op == Fs::Op::Write && !stop.requested())
            QThread::msleep(1);
        return false;
    });
    // Files never begun end without a value, so the list holds optional results.
    QList<std::optional<Fs::Created>> ended;
    {
        Fs::FolderFiles files(QStringLiteral("c:\\batch\\"));
        SetFileWriter writer(files, &stop);
        for (int i = 0; i < 8; ++i)
            writer.add(QStringLiteral("f%1.set").arg(i), "x");
        const auto collect = [&ended](std::optional<Fs::Created> c) { ended << c; };
        writer.write(collect);
        writer.finish(collect);
        QVERIFY(!files.exists(QStringLiteral("f1.set")));
        QVERIFY(!files.exists(QStringLiteral("f7.set")));
    }
    Fs::setFaultForTests({});
    // One worker has f0..f3, the other f4..f7: each finished its first file.
    QList<std::optional<Fs::Created>> expected(8, std::nullopt);
    // Only each side's first file is written. The other six end with no value.
    expected[0] = expected[4] = Fs::Created::Written;
    QCOMPARE(ended, expected);
    QCOMPARE(QDir(p.host(QStringLiteral("c/batch"))).entryList(QDir::Files), QStringList({"f0.set", "f4.set"}));
}

void TestBatch::missingBatchFolderWritesNothing()
{
    TestPrefix p;
    // No batch folder exists at all. count still gives the two models, and nothing is listed as
    // failed.
    const SaveRun::Result r = SaveRun::run(exampleInput({"a.mdl", "b.mdl"}, {0, 1}), QLocale(), {});
    QVERIFY(r.batchFolderMissing);
    QCOMPARE(r.count, 2);
    QVERIFY(r.failed.isEmpty());
    QVERIFY(!p.exists(QStringLiteral("c/topas")));
    // Appending the run's lines also finds the folder missing and creates nothing on the way.
    const QueueAppend q = QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), r.newLines);
    QCOMPARE(q.outcome, QueueAppend::Outcome::FolderMissing);
    QVERIFY(!p.exists(QStringLiteral("c/topas")));
}

void TestBatch::unwritableSetFileIsNotQueued()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    // Only the write of b.set is refused.
    Fs::setFaultForTests([](Fs::Op op, const QString &path) {
        return op == Fs::Op::Write && path.endsWith(QLatin1String("\\b.set"));
    });
    const SaveRun::Result r =
        SaveRun::run(exampleInput({"a.mdl", "b.mdl", "c.mdl"}, {0, 1, 2}), QLocale(), {});
    Fs::setFaultForTests({});
    // The refused file is listed by its set name, is left out of the queue lines and is not
    // counted; a and c go on as normal.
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
    // c.set becomes a link to a file that does not exist. Its name still counts as taken, and the
    // target must not be created through it.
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
    // Skipped entries are listed in input order, as given.
    QCOMPARE(r.skipped, QStringList({"x\r\nc:\\evil.mdl", "..\\..\\up.mdl"}));
    QCOMPARE(r.newLines, QStringLiteral("c:\\topas\\batch\\ok.SET\r\n"));
    // Nothing landed in c/ itself either, where the climbing name would have led.
    QCOMPARE(QDir(p.host(QStringLiteral("c"))).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(p.host(QStringLiteral("c/topas/batch"))).entryList(QDir::Files), QStringList({"ok.set"}));
}

void TestBatch::progressReportsEachChange()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    QList<int> shown;
    // Eight entries with only the last one selected, yet a percent comes for each entry: i * 100 /
    // 8 rounded half to even gives 12.5 to 12, 37.5 to 38, 62.5 to 62 and 87.5 to 88.
    SaveRun::run(exampleInput({"a", "b", "c", "d", "e", "f", "g", "h"}, {7}), QLocale(),
                 [&](int percent) { shown << percent; });
    QCOMPARE(shown, QList<int>({0, 12, 25, 38, 50, 62, 75, 88}));
}

void TestBatch::sameModelSavedThreeTimesWithinASecond()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/batch"));
    QStringList lines;
    // The clock stands still, so the second run finds the plain name taken and dates it, and the
    // third finds the dated name taken as well and adds _2.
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
    // The three appends build batch.que in run order, with nothing else in it.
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
    // Turns the expected file name into its queue-line form, with the upper-case ending and CR LF.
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
        // On the second set-file write, the batch folder is renamed to old, and a new folder or
        // link, or nothing, takes its name.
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
    // Given the identity of the folder the run wrote to, the append sees that the path now leads
    // elsewhere or nowhere, and it queues nothing.
    const QueueAppend q = QueueAppend::append(QStringLiteral("c:\\topas\\batch\\"), r.newLines, r.batchFolderId);
    QCOMPARE(q.outcome, replacement.isEmpty() ? QueueAppend::Outcome::FolderMissing
                                              : QueueAppend::Outcome::FolderMoved);
    // Nothing queued anywhere, not even a lock file where the path leads now; the other
    // folder's queue is as it was.
    for (const char *name : {"batch.que", "batch.que.lock"}) {
        QVERIFY2(!p.exists(QStringLiteral("c/topas/old/") + QLatin1String(name)), name);
        // Through the link, the path leads to elsewhere; that folder is checked by the next lines
        // instead.
        if (replacement != QLatin1String("link"))
            QVERIFY2(!p.exists(QStringLiteral("c/topas/batch/") + QLatin1String(name)), name);
    }
    // The other folder's queue keeps its bytes, and no lock file was made there.
    QCOMPARE(p.read(QStringLiteral("c/elsewhere/batch.que")), QByteArray("c:\\elsewhere\\x.SET\r\n"));
    QVERIFY(!p.exists(QStringLiteral("c/elsewhere/batch.que.lock")));
#ifndef Q_OS_WIN
    // The run held its folder: every set file is in it, wherever it went.
    for (const char *name : {"a.set", "b.set", "c.set"})
        QVERIFY2(p.exists(QStringLiteral("c/topas/old/") + QLatin1String(name)), name);
#endif
    // The user is told, and told which set files wait to be queued by hand.
    Delivery::Part part;
    // The report is built from this run and the append's outcome, as the save step would give it
    // to the user.
    part.to.folderHere = QStringLiteral("c:\\topas\\batch\\");
    part.run = r;
    part.queued = q.outcome;
    const QString said = SaveStep::report(part, false, q.wholeQueueShown).problems.join(QStringLiteral(" - "));
    QVERIFY2(said.contains(QString::number(r.written) +
                           QLatin1String(" Set-Datei(en) geschrieben, nicht in batch.que eingetragen")),
             qPrintable(said));
    // When something new stands at the folder's path, the message also says that the folder was
    // replaced.
    if (!replacement.isEmpty())
        QVERIFY2(said.contains(QLatin1String("ersetzt")), qPrintable(said));
}

void TestBatch::reportOfAShare_data()
{
    using Verdict = SaveStep::Report::Verdict;
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("what"); // what became of the share
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<bool>("linesQueued");
    QTest::addColumn<bool>("writtenNotQueued");
    QTest::addColumn<Verdict>("verdict");
    // Matches the run's two written files, which are set below.
    const QString notQueued = QStringLiteral("2 Set-Datei(en) geschrieben, nicht in batch.que eingetragen");
    QTest::newRow("queued") << "" << "queued" << QStringList() << true << false << Verdict::AllQueued;
    QTest::newRow("queued, one model skipped")
        << "" << "skipped" << QStringList{"1 Modell(e) übersprungen (Dateiname ungeeignet): con.mdl"} << true << false
        << Verdict::SomeNotQueued;
    QTest::newRow("queue locked") << "" << "locked"
                                  << QStringList{"batch.que wird von einem anderen Programm geschrieben (batch.que.lock) "
                                                 "und wurde nicht geändert",
                                                 notQueued}
                                  << false << true << Verdict::NothingQueued;
    QTest::newRow("queue locked on a render machine")
        << "r2" << "locked"
        << QStringList{"Rechner r2: batch.que wird von einem anderen Programm geschrieben (batch.que.lock) und wurde "
                       "nicht geändert",
                       "Rechner r2: " + notQueued}
        << false << true << Verdict::NothingQueued;
    QTest::newRow("inbox of a render machine")
        << "r2" << "inbox" << QStringList{"Rechner r2: 2 Aufträge warten im Eingang"} << true << false
        << Verdict::AllQueued;
    QTest::newRow("inbox not writable")
        << "r2" << "inbox refused"
        << QStringList{"Rechner r2: Eingang nicht beschreibbar: c:\\b\\eingang\\", "Rechner r2: " + notQueued} << false
        << true << Verdict::NothingQueued;
    QTest::newRow("batch folder missing") << "" << "missing"
                                          << QStringList{"Batch-Ordner nicht gefunden: c:\\b\\"} << false << false
                                          << Verdict::NothingQueued;
    QTest::newRow("batch folder of a render machine missing")
        << "r2" << "missing" << QStringList{"Rechner r2: Batch-Ordner nicht gefunden: c:\\b\\"} << false << false
        << Verdict::NothingQueued;
    QTest::newRow("cancelled") << "" << "cancelled" << QStringList{"Abgebrochen.", notQueued} << false << true
                               << Verdict::NothingQueued;
    QTest::newRow("dry run") << "" << "dry" << QStringList() << true << false << Verdict::AllQueued;
}

void TestBatch::reportOfAShare()
{
    using Verdict = SaveStep::Report::Verdict;
    QFETCH(QString, machine);
    QFETCH(QString, what);
    QFETCH(QStringList, problems);
    QFETCH(bool, linesQueued);
    QFETCH(bool, writtenNotQueued);
    QFETCH(Verdict, verdict);
    Delivery::Part part;
    // part.to is filled in member order. An empty machine name gives messages without the
    // "Rechner" prefix, as the rows show.
    part.to = {machine, QStringLiteral("c:\\b\\"), QStringLiteral("c:\\b\\"), machine.isEmpty(), 1};
    // Two files were written, which the "2 Set-Datei(en)" messages in the rows expect.
    part.run.count = part.run.written = 2;
    part.run.newLines = QStringLiteral("c:\\b\\x.SET\r\nc:\\b\\y.SET\r\n");
    if (what == QLatin1String("skipped"))
        part.run.skipped << QStringLiteral("con.mdl");
    if (what == QLatin1String("locked"))
        part.queued = QueueAppend::Outcome::Locked;
    // Both inbox rows deliver through the inbox with two waiting lines; only the refused row also
    // has the put fail.
    if (what.startsWith(QLatin1String("inbox"))) {
        part.viaInbox = true;
        part.waiting.lines = 2;
        if (what == QLatin1String("inbox refused"))
            part.put = Fs::InboxPut::WriteFailed;
    }
    if (what == QLatin1String("missing")) {
        part.run.batchFolderMissing = true;
        // A missing folder means nothing was written, so no "not queued" message is expected.
        part.run.written = 0;
    }
    part.run.cancelled = what == QLatin1String("cancelled");
    // The second argument marks the dry-run row, which expects no problems and AllQueued.
    const SaveStep::Report r = SaveStep::report(part, what == QLatin1String("dry"));
    QCOMPARE(r.problems, problems);
    QCOMPARE(r.linesQueued, linesQueued);
    QCOMPARE(r.writtenNotQueued, writtenNotQueued);
    QCOMPARE(r.verdict, verdict);
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
