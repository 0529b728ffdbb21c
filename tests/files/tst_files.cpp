/*
 * Checks the file layer that turns drive-letter path texts into host paths and back, finds names
 * in any letter case, and lists, creates, replaces and deletes files. Most cases lay out a
 * TestPrefix tree and then use only path texts such as c:\batch\a.set, which resolve into that
 * tree. A FolderReads value stands for one run: listings and lookups made with it answer the run's
 * later questions about the same folder, so away from Windows a file made behind the program's
 * back after that read stays unseen. A different FolderReads, or none, reads the folder again.
 * Further cases cover wildcard patterns, NameIndex, NameWatch, Windows-1252 conversion and
 * Background tasks, whose results come back on their context's thread.
 */
#include "TestPrefix.h"

#include "files/DriveMap.h"
#include "files/FileSystem.h"
#include "files/Background.h"
#include "files/FolderFiles.h"
#include "files/FolderReads.h"
#include "files/NameIndex.h"
#include "files/NameWatch.h"
#include "core/Win1252.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Each slot with a _data partner runs once per row of that table. Test order follows the slot
// declarations.
class TestFiles : public QObject
{
    Q_OBJECT
private slots:
    void backgroundHandsTheResultToItsContext();
    void backgroundDropsTheResultWhenItsContextIsGone();
    void toHostFindsComponentsIgnoringCase_data();
    void toHostFindsComponentsIgnoringCase();
    void exactMatchWinsOverOtherCase();
    void unknownDriveHasNoHostPath();
    void zDriveIsTheRootWhenThePrefixLacksIt();
    void fromHostGivesPathTexts();
    void lookupFollowsFilesCreatedAndRemoved();
    void existenceTests();
    void writeAtomicLeavesOldFileWhenFolderRefuses();
    void deleteKeepsReadOnlyFile();
    void extensionAndParent_data();
    void extensionAndParent();
    void patterns_data();
    void patterns();
    void listFilesSortsIgnoringCaseAndHidesDotFiles();
    void listFilesMatchesAsThePatternsDo_data();
    void listFilesMatchesAsThePatternsDo();
    void listedHostNamesStatLikeTheNames();
    void listingReadAheadIsTakenByTheRunsListing_data();
    void listingReadAheadIsTakenByTheRunsListing();
    void runsPathLookupsAnswerFromWhatTheRunRead();
    void folderFilesAnswerAsPathTexts_data();
    void folderFilesAnswerAsPathTexts();
    void folderReadAheadIsTakenByTheRun_data();
    void folderReadAheadIsTakenByTheRun();
    void folderFilesUseWhatTheRunRead_data();
    void folderFilesUseWhatTheRunRead();
    void nameIndexFindsNamesIgnoringCase_data();
    void nameIndexFindsNamesIgnoringCase();
    void hostNamesDecodeAsTheFileSystemSpellsThem_data();
    void hostNamesDecodeAsTheFileSystemSpellsThem();
    void nameWatchSaysWhenTheNameComesOrGoes_data();
    void nameWatchSaysWhenTheNameComesOrGoes();
    void win1252RoundTripLosesNoByte();
    void win1252Umlauts();
};

void TestFiles::toHostFindsComponentsIgnoringCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exact") << "c:\\Topas\\Batch\\Stuhl.SET"
                           << "c/Topas/Batch/Stuhl.SET";
    QTest::newRow("other case") << "C:\\TOPAS\\batch\\stuhl.set"
                                << "c/Topas/Batch/Stuhl.SET";
    QTest::newRow("forward slashes") << "c:/topas/BATCH/stuhl.set"
                                     << "c/Topas/Batch/Stuhl.SET";
    QTest::newRow("folder with trailing backslash") << "c:\\topas\\batch\\"
                                                    << "c/Topas/Batch";
    QTest::newRow("doubled backslash") << "c:\\topas\\\\batch"
                                       << "c/Topas/Batch";
    QTest::newRow("missing file keeps its spelling") << "c:\\topas\\batch\\Neu.set"
                                                     << "c/Topas/Batch/Neu.set";
    // A bare drive root maps to the drive's folder in the prefix.
    QTest::newRow("drive root") << "d:\\"
                                << "d";
}

void TestFiles::toHostFindsComponentsIgnoringCase()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    TestPrefix p;
    p.write(QStringLiteral("c/Topas/Batch/Stuhl.SET"), "x");
#ifdef Q_OS_WIN
    // On purpose: Windows finds every spelling itself, so the host path keeps the text's.
    QCOMPARE(QFileInfo(DriveMap::toHost(text)).absoluteFilePath().toLower(),
             QFileInfo(p.host(expected)).absoluteFilePath().toLower());
#else
    // absoluteFilePath normalises both sides, so only the resolved parts and their spelling are
    // compared.
    QCOMPARE(QFileInfo(DriveMap::toHost(text)).absoluteFilePath(),
             QFileInfo(p.host(expected)).absoluteFilePath());
#endif
}

void TestFiles::exactMatchWinsOverOtherCase()
{
#ifdef Q_OS_WIN
    QSKIP("Windows cannot hold two names that differ in letter case only");
#endif
    TestPrefix p;
    // Two names that differ only in case. Each text has to reach the file with exactly its
    // spelling, not the other one.
    p.write(QStringLiteral("c/a.set"), "upper? no");
    p.write(QStringLiteral("c/A.set"), "exact");
    QCOMPARE(Fs::readAll(QStringLiteral("c:\\A.set")).bytes, QByteArray("exact"));
    QCOMPARE(Fs::readAll(QStringLiteral("c:\\a.set")).bytes, QByteArray("upper? no"));
}

void TestFiles::unknownDriveHasNoHostPath()
{
    TestPrefix p;
    // Neither a drive with no folder in the prefix nor a text without a drive has a host path.
    QVERIFY(DriveMap::toHost(QStringLiteral("x:\\nichts\\")).isEmpty());
    QVERIFY(DriveMap::toHost(QStringLiteral("relative\\path")).isEmpty());
    QVERIFY(!Fs::folderExists(QStringLiteral("x:\\nichts\\")));
    // With no host path the create reports Failed, not Exists or Written.
    QCOMPARE(Fs::createFile(QStringLiteral("x:\\nichts\\a.set"), "a"), Fs::Created::Failed);
}

void TestFiles::zDriveIsTheRootWhenThePrefixLacksIt()
{
#ifdef Q_OS_WIN
    QSKIP("Wine's z: drive exists only away from Windows");
#endif
    TestPrefix p;
    QCOMPARE(DriveMap::toHost(QStringLiteral("z:\\tmp")), QStringLiteral("/tmp"));
}

void TestFiles::fromHostGivesPathTexts()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/topas/models"));
    QCOMPARE(DriveMap::fromHost(p.host(QStringLiteral("c/topas/models"))),
             QStringLiteral("c:\\topas\\models"));
    // The drive root comes back with its trailing backslash, unlike the models folder above it.
    QCOMPARE(DriveMap::fromHost(p.host(QStringLiteral("d"))), QStringLiteral("d:\\"));
#ifndef Q_OS_WIN
    // Away from Windows, a host path outside every drive lies on z:.
    QCOMPARE(DriveMap::fromHost(QStringLiteral("/usr/share")), QStringLiteral("z:\\usr\\share"));
#endif
}

void TestFiles::lookupFollowsFilesCreatedAndRemoved()
{
    TestPrefix p;
    p.mkdir(QStringLiteral("c/batch"));
    QVERIFY(!Fs::fileExists(QStringLiteral("c:\\batch\\STUHL.set")));
    QCOMPARE(Fs::createFile(QStringLiteral("c:\\batch\\stuhl.set"), "1"), Fs::Created::Written);
    // Found in another case right after creating it, and below also a file made directly on disk.
    QVERIFY(Fs::fileExists(QStringLiteral("c:\\batch\\STUHL.set")));
    // Made by someone else, behind the program's back.
    p.write(QStringLiteral("c/batch/Other.SET"), "2");
    QVERIFY(Fs::fileExists(QStringLiteral("c:\\batch\\other.set")));
    // Deleting under another spelling removes the file on disk.
    QVERIFY(Fs::deleteFile(QStringLiteral("c:\\batch\\Stuhl.Set")));
    QVERIFY(!Fs::fileExists(QStringLiteral("c:\\batch\\stuhl.set")));
}

void TestFiles::existenceTests()
{
    TestPrefix p;
    p.write(QStringLiteral("c/topas/tpdta.exe"), "x");
    QVERIFY(Fs::fileExists(QStringLiteral("c:\\TOPAS\\TPDTA.EXE")));
    // fileExists is false for a folder, and folderExists is false for a file, with or without a
    // trailing backslash.
    QVERIFY(!Fs::fileExists(QStringLiteral("c:\\topas")));
    QVERIFY(Fs::folderExists(QStringLiteral("c:\\topas")));
    QVERIFY(Fs::folderExists(QStringLiteral("c:\\topas\\")));
    QVERIFY(!Fs::folderExists(QStringLiteral("c:\\topas\\tpdta.exe")));
    QCOMPARE(Fs::fileLen(QStringLiteral("c:\\topas\\tpdta.exe")), 1);
    // -1 marks a missing file, as opposed to an empty one.
    QCOMPARE(Fs::fileLen(QStringLiteral("c:\\topas\\nichts.exe")), -1);
    QVERIFY(!Fs::fileDateTime(QStringLiteral("c:\\topas\\nichts.exe")).isValid());
    QVERIFY(Fs::createFolder(QStringLiteral("c:\\topas\\neu\\")));
    QVERIFY(p.exists(QStringLiteral("c/topas/neu")));
}

void TestFiles::writeAtomicLeavesOldFileWhenFolderRefuses()
{
    TestPrefix p;
    p.write(QStringLiteral("c/batch/batch.que"), "old\r\n");
    // The fault hook fails every Write operation, and only those.
    Fs::setFaultForTests([](Fs::Op op, const QString &) { return op == Fs::Op::Write; });
    const bool written = Fs::writeFileAtomic(QStringLiteral("c:\\batch\\batch.que"), "new\r\n");
    // The hook is removed before any check, so a failing check cannot leave it in place for later
    // tests.
    Fs::setFaultForTests({});
    QVERIFY(!written);
    QCOMPARE(p.read(QStringLiteral("c/batch/batch.que")), QByteArray("old\r\n"));
    // No half-written copy is left behind either.
    QCOMPARE(QDir(p.host(QStringLiteral("c/batch"))).entryList(QDir::Files), QStringList{"batch.que"});
}

void TestFiles::deleteKeepsReadOnlyFile()
{
    TestPrefix p;
    p.write(QStringLiteral("c/batch/a.set"), "a");
    p.write(QStringLiteral("c/batch/b.set"), "b");
    // On Unix, the folder's permissions alone would let the file be unlinked, so the false
    // expected below rests on the file's own read-only bit.
    QFile::setPermissions(p.host(QStringLiteral("c/batch/b.set")), QFile::ReadOwner);
    QVERIFY(Fs::deleteFile(QStringLiteral("c:\\batch\\a.set")));
    QVERIFY(!Fs::deleteFile(QStringLiteral("c:\\batch\\b.set")));
    // A file that does not exist counts as not deleted.
    QVERIFY(!Fs::deleteFile(QStringLiteral("c:\\batch\\gone.set")));
    QVERIFY(p.exists(QStringLiteral("c/batch/b.set")));
}

void TestFiles::extensionAndParent_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("parent");
    // The extension comes from the last dot after the last backslash, and the parent keeps no
    // trailing backslash except at a drive root.
    QTest::newRow("program") << "c:\\topas\\tpdta.exe"
                             << "exe"
                             << "c:\\topas";
    QTest::newRow("two dots") << "d:\\m\\a.mdl.MDL"
                              << "MDL"
                              << "d:\\m";
    // The dot in the folder name is not an extension of the file below it.
    QTest::newRow("no extension") << "d:\\m.x\\readme"
                                  << ""
                                  << "d:\\m.x";
    QTest::newRow("in drive root") << "c:\\tpdta.exe"
                                   << "exe"
                                   << "c:\\";
    // A trailing backslash is dropped first, so the parent is the folder one level up.
    QTest::newRow("folder with backslash") << "c:\\topas\\batch\\"
                                           << ""
                                           << "c:\\topas";
}

void TestFiles::extensionAndParent()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QFETCH(QString, parent);
    QCOMPARE(Fs::extensionName(path), extension);
    QCOMPARE(Fs::parentFolderName(path), parent);
}

void TestFiles::patterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    // Names without a dot match *.* too, and a ; separates alternatives that are tried in turn.
    QTest::newRow("star dot star, no extension") << "*.*"
                                                 << "readme" << true;
    QTest::newRow("extension ignores case") << "*.mdl"
                                            << "Stuhl.MDL" << true;
    QTest::newRow("other extension") << "*.mdl"
                                     << "Stuhl.mdx" << false;
    QTest::newRow("criterion") << "*T01*.mdl"
                               << "haus_t01_b.mdl" << true;
    QTest::newRow("criterion misses") << "*T01*.mdl"
                                      << "haus_t02.mdl" << false;
    // A doubled star matches like a single one, here even zero characters.
    QTest::newRow("double star") << "Proj10**.mdl"
                                 << "proj10.mdl" << true;
    QTest::newRow("question mark") << "a?.set"
                                   << "ab.set" << true;
    // A question mark needs exactly one character, so a.set does not match a?.set.
    QTest::newRow("question mark needs one") << "a?.set"
                                             << "a.set" << false;
    QTest::newRow("list, second") << "*.set;*.que"
                                  << "batch.que" << true;
    QTest::newRow("list with plain name") << "a;b*.mdl"
                                          << "a" << true;
    QTest::newRow("list with plain name, other") << "a;b*.mdl"
                                                 << "bx.mdl" << true;
    QTest::newRow("list, none") << "*.bat;*.txt;*.out;*.log"
                                << "x.set" << false;
}

void TestFiles::patterns()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(Fs::matchesPattern(name, pattern), matches);
}

void TestFiles::listFilesSortsIgnoringCaseAndHidesDotFiles()
{
    TestPrefix p;
    for (const char *n : {"b.mdl", "A.mdl", "c.MDL", ".hidden.mdl", "x.txt"})
        p.write(QStringLiteral("c/m/") + QLatin1String(n), "x");
    p.mkdir(QStringLiteral("c/m/folder.mdl"));
    // The dot file and the folder named folder.mdl are left out, and the names sort ignoring case:
    // A, b, c.
    QCOMPARE(Fs::listFiles(QStringLiteral("c:\\m"), QStringLiteral("*.mdl"), false),
             QStringList({"A.mdl", "b.mdl", "c.MDL"}));
    // With the flag set the dot file is listed too; the folder text's case and trailing backslash
    // do not matter.
    QCOMPARE(Fs::listFiles(QStringLiteral("c:\\M\\"), QStringLiteral("*.mdl"), true),
             QStringList({".hidden.mdl", "A.mdl", "b.mdl", "c.MDL"}));
}

void TestFiles::listingReadAheadIsTakenByTheRunsListing_data()
{
    // Between the read ahead and the listing: nothing, a listing of another folder in the same
    // run; or the listing is another run's.
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("taken"); // the listing read ahead answers
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("another folder listed") << "other" << true;
    QTest::newRow("another run lists") << "run" << false;
}

void TestFiles::listingReadAheadIsTakenByTheRunsListing()
{
    QFETCH(QString, between);
    QFETCH(bool, taken);
    TestPrefix p;
    p.write(QStringLiteral("c/b/a.set"), "x");
    p.write(QStringLiteral("c/o/o.set"), "x");
    const QString folder = QStringLiteral("c:\\b");
    QStringList listed;
    // Filled by the listing call with each listed name's own bytes, one per name.
    Fs::HostNames hostNames;
    {
        FolderReads reads;
        // Starts reading the folder's listing ahead into reads.
        Fs::listFilesAhead(folder, QStringLiteral("*.set"), false, reads);
        // Gives the read ahead time to finish before behind.set is made.
        QTest::qWait(200);
        // Made behind the program's back after the read: only a fresh listing has it.
        p.write(QStringLiteral("c/b/behind.set"), "x");
        // A listing of another folder in the same run must not use up or spoil the read ahead of
        // c:\b.
        if (between == QLatin1String("other"))
            QCOMPARE(Fs::listFiles(QStringLiteral("c:\\o"), QStringLiteral("*.set"), false, nullptr, &reads),
                     QStringList{"o.set"});
        FolderReads otherRun;
        // A fresh FolderReads has no read ahead, so the listing reads the folder again and finds
        // behind.set.
        listed = Fs::listFiles(folder, QStringLiteral("*.set"), false, &hostNames,
                               between == QLatin1String("run") ? &otherRun : &reads);
    }
    // Only the listing read before behind.set existed lacks it.
    QCOMPARE(listed, taken ? QStringList{"a.set"} : QStringList({"a.set", "behind.set"}));
#ifdef Q_OS_UNIX
    // The names' own bytes come with them (Windows has none of its own to give).
    QCOMPARE(hostNames.size(), listed.size());
    QCOMPARE(QByteArray(hostNames.at(0)), QByteArray("a.set"));
#endif
    // Once the run is over, nothing of its read is left: what changed since is seen.
    p.write(QStringLiteral("c/b/Sp\u00e4ter.set"), "x");
    QVERIFY(Fs::fileExists(QStringLiteral("c:\\b\\SP\u00c4TER.SET")));
    // Both files are found now: reads went out of scope with its block, and these lookups take no
    // run at all.
    QVERIFY(Fs::fileExists(QStringLiteral("c:\\b\\BEHIND.SET")));
}

void TestFiles::runsPathLookupsAnswerFromWhatTheRunRead()
{
#ifdef Q_OS_WIN
    QSKIP("Windows finds every spelling itself: a run keeps no names there");
#endif
    TestPrefix p;
    p.write(QStringLiteral("c/b/a.set"), "x");
    FolderReads reads;
    const QStringList listed =
        Fs::listFiles(QStringLiteral("c:\\b"), QStringLiteral("*.set"), false, nullptr, &reads);
    QCOMPARE(listed, QStringList{"a.set"});
    // The run's listing answers its later questions in that folder, in any spelling, without
    // reading the folder again: a file made behind the run's back is not seen by it ...
    p.write(QStringLiteral("c/b/Behind.set"), "x");
    // Answered from the run's names in another case, without reading the folder again.
    QVERIFY(Fs::fileExists(QStringLiteral("c:\\b\\A.SET"), &reads));
    QVERIFY(!Fs::fileExists(QStringLiteral("c:\\b\\BEHIND.SET"), &reads));
    // ... except under its exact name, which the file system is always asked for first where
    // the run knows another spelling.
    p.write(QStringLiteral("c/b/A.SET"), "y");
    // The exact name exists on disk now, so the lookup returns it instead of the run's stored
    // spelling a.set.
    QCOMPARE(DriveMap::toHost(QStringLiteral("c:\\b\\A.SET"), nullptr, &reads), p.host(QStringLiteral("c/b/A.SET")));
    // Without a run, each lookup asks the folder as it is now.
    QVERIFY(Fs::fileExists(QStringLiteral("c:\\b\\BEHIND.SET")));
}

void TestFiles::listFilesMatchesAsThePatternsDo_data()
{
    QTest::addColumn<QString>("patterns");
    QTest::newRow("one ending") << "*.que";
    QTest::newRow("two endings") << "*.set;*.QUE";
    QTest::newRow("ending and criterion") << "*.que;b*.set";
    QTest::newRow("every file") << "*.*";
    QTest::newRow("question mark in the ending") << "*.s?t";
}

// listFiles must select exactly the names that matchesPattern accepts one by one. Both lists are
// sorted the same way, so the listing's own order plays no part.
void TestFiles::listFilesMatchesAsThePatternsDo()
{
    QFETCH(QString, patterns);
    TestPrefix p;
    // For *.que, for example, batch.que, ALT.QUE and Über.Que match, while que, x.quee and noque
    // do not.
    const QStringList all = {u"a.set"_qs, u"B.SET"_qs,  u"batch.que"_qs, u"ALT.QUE"_qs, u"Über.Que"_qs,
                             u"que"_qs,   u"x.quee"_qs, u"y.sat"_qs,     u"noque"_qs};
    for (const QString &n : all)
        p.write(QStringLiteral("c/liste/") + n, "x");
    QStringList expected;
    for (const QString &n : all)
        if (Fs::matchesPattern(n, patterns))
            expected << n;
    QStringList listed = Fs::listFiles(QStringLiteral("c:\\liste"), patterns, false);
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, expected);
    // Every pattern matches at least one name, so two empty lists cannot make a row pass.
    QVERIFY(!listed.isEmpty());
}

void TestFiles::listedHostNamesStatLikeTheNames()
{
    TestPrefix p;
    for (const char *n : {"zz.mdl", "Büro.mdl", "a.mdl", "M.mdl"})
        p.write(QStringLiteral("c/m/") + QString::fromUtf8(n), QByteArray(int(qstrlen(n)), 'x'));
#ifdef Q_OS_UNIX
    // Bytes that are no UTF-8: the program's spelling of the name finds no file.
    const QByteArray foreign = QFile::encodeName(p.host(QStringLiteral("c/m/"))) + "K\xfc"
                                                                                   "che.mdl";
    // Created through the raw bytes: no QString spelling reproduces this name.
    QVERIFY(::close(::open(foreign.constData(), O_WRONLY | O_CREAT, 0644)) == 0);
#endif
    Fs::HostNames hostNames;
    const QStringList names =
        Fs::listFiles(QStringLiteral("c:\\m"), QStringLiteral("*.mdl"), false, &hostNames);
    // Asking for the host names must not change what is listed.
    QCOMPARE(Fs::listFiles(QStringLiteral("c:\\m"), QStringLiteral("*.mdl"), false), names);
#ifdef Q_OS_UNIX
    QCOMPARE(hostNames.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(QByteArray(hostNames.at(i)), QFile::encodeName(names[i]));
#endif
    const std::vector<Fs::FileStat> plain = Fs::statFiles(QStringLiteral("c:\\m"), names);
    // Stats through the listed bytes and through the names must agree on every entry.
    const std::vector<Fs::FileStat> viaBytes = Fs::statFiles(QStringLiteral("c:\\m"), names, &hostNames);
    QCOMPARE(viaBytes.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        QCOMPARE(viaBytes[i].ok, plain[i].ok);
        QCOMPARE(viaBytes[i].size, plain[i].size);
        // A stat fails exactly for a name holding the replacement character, which only the
        // foreign name does.
        QCOMPARE(viaBytes[i].ok, !names[qsizetype(i)].contains(QChar::ReplacementCharacter));
    }
    // 9 bytes, as the file's content length was set to the name's UTF-8 length.
    QCOMPARE(viaBytes[size_t(names.indexOf(QStringLiteral("Büro.mdl")))].size, qint64(9));
#ifdef Q_OS_UNIX
    ::unlink(foreign.constData()); // a name the temporary folder's clean-up cannot spell
#endif
}

void TestFiles::folderFilesAnswerAsPathTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    // A file is only ever created new: whatever has the name (in any spelling) stays as it is.
    QTest::addColumn<bool>("created");
    QTest::newRow("exact") << "a.set" << true << false;
    QTest::newRow("other case") << "B.SET" << true << false;
    QTest::newRow("exact wins over another case") << "C.set" << true << false;
    QTest::newRow("missing") << "neu.set" << false << true;
    QTest::newRow("a folder") << "ordner.set" << false << false;
#ifdef Q_OS_UNIX
    QTest::newRow("link to a file") << "link.set" << true << false;
    // A link whose target is missing does not exist as a file, yet its name counts as taken.
    QTest::newRow("dangling link") << "tot.set" << false << false;
#endif
}

void TestFiles::folderFilesAnswerAsPathTexts()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(bool, created);
    TestPrefix p;
    for (const char *n : {"a.set", "b.Set", "c.set", "C.set"})
        p.write(QStringLiteral("c/batch/") + QLatin1String(n), "alt");
    p.mkdir(QStringLiteral("c/batch/ordner.set"));
#ifdef Q_OS_UNIX
    QFile::link(p.host(QStringLiteral("c/batch/a.set")), p.host(QStringLiteral("c/batch/link.set")));
    // The target fehlt does not exist, so tot.set dangles.
    QFile::link(p.host(QStringLiteral("c/batch/fehlt")), p.host(QStringLiteral("c/batch/tot.set")));
#endif
    const QString folder = QStringLiteral("c:\\batch\\");
    // Fs::fileExists, a fresh FolderFiles and one that read ahead must give the same answer.
    QCOMPARE(Fs::fileExists(folder + name), exists);
    Fs::FolderFiles files(folder);
    QCOMPARE(files.exists(name), exists);
    Fs::FolderFiles readAhead(folder);
    readAhead.readAhead();
    QCOMPARE(readAhead.exists(name), exists);
    const auto contents = [&] {
        QStringList out;
        // fehlt is read too, so a write that follows the dangling link and creates its target
        // shows up as a change.
        for (const char *n : {"a.set", "b.Set", "c.set", "C.set", "neu.set", "fehlt"})
            out << QString::fromLatin1(p.read(QStringLiteral("c/batch/") + QLatin1String(n)));
        return out;
    };
    const QStringList before = contents();
    // Written when the name was free; Exists when anything held it and the write left the folder
    // as it was.
    const Fs::Created expected = created ? Fs::Created::Written : Fs::Created::Exists;
    QCOMPARE(files.write(name, "neu"), expected);
    if (created) {
        QCOMPARE(p.read(QStringLiteral("c/batch/") + name), QByteArray("neu"));
        // The folder's files know about their own write without reading the folder again.
        QVERIFY(files.exists(name));
    } else {
        QCOMPARE(contents(), before);
    }
    // Claimed here and written on a worker thread, a write ends the same way; the name counts as
    // taken from the claim on.
    QFile::remove(p.host(QStringLiteral("c/batch/neu.set")));
    // Contents without neu.set, which the block above may have written and was then removed.
    const QStringList beforeLater = contents();
    Fs::FolderFiles later(folder);
    // Claimed on this thread; a free name counts as taken from here on, before anything is
    // written.
    const Fs::FolderFiles::Claim claim = later.claim(name);
    if (created)
        QVERIFY(later.exists(name));
    // The claimed write runs on a worker thread through a const reference and must end as the
    // direct write did.
    const Fs::Created ended =
        Background::run([&later, &claim] { return std::as_const(later).writeClaimed(claim, "neu2"); }).take();
    QCOMPARE(ended, expected);
    if (created)
        QCOMPARE(p.read(QStringLiteral("c/batch/") + name), QByteArray("neu2"));
    else
        QCOMPARE(contents(), beforeLater);
}

void TestFiles::folderFilesUseWhatTheRunRead_data()
{
    // Whose lookup read the folder before a file was made behind the program's back.
    QTest::addColumn<QString>("reader");
    QTest::addColumn<bool>("seen"); // the folder's files see the new file
#ifdef Q_OS_WIN
    // Windows finds every spelling itself: a run keeps no names there.
    QTest::newRow("the same run") << "same" << true;
#else
    QTest::newRow("the same run") << "same" << false;
#endif
    QTest::newRow("an earlier run") << "earlier" << true;
    QTest::newRow("no run") << "none" << true;
}

void TestFiles::folderFilesUseWhatTheRunRead()
{
    QFETCH(QString, reader);
    QFETCH(bool, seen);
    TestPrefix p;
    p.write(QStringLiteral("c/batch/a.set"), "x");
    // The run outlives the block below; earlier is destroyed at the block's end.
    FolderReads run;
    {
        // Another spelling is looked for in the folder's names, which the run keeps.
        FolderReads earlier;
        FolderReads *reads = reader == QLatin1String("same") ? &run
                             : reader == QLatin1String("earlier") ? &earlier
                                                                 : nullptr;
        // A lookup in another spelling makes the chosen run read and keep the folder's names.
        QVERIFY(Fs::fileExists(QStringLiteral("c:\\batch\\A.SET"), reads));
    }
    p.write(QStringLiteral("c/batch/neu.set"), "x");
    // Made after neu.set appeared; only a run holding an older read keeps it from being seen.
    Fs::FolderFiles files(QStringLiteral("c:\\batch\\"), &run);
    // A.SET is found in each case, whether from the run's names or from the folder.
    QVERIFY(files.exists(QStringLiteral("A.SET")));
    QCOMPARE(files.exists(QStringLiteral("NEU.SET")), seen);
}

void TestFiles::folderReadAheadIsTakenByTheRun_data()
{
    // Between the read ahead and the folder's files: nothing, a file written through the run's
    // own files of that folder; or the folder's files are another run's.
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("taken");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("the run's own write") << "write" << true;
    QTest::newRow("another run") << "run" << false;
}

void TestFiles::folderReadAheadIsTakenByTheRun()
{
    QFETCH(QString, between);
    QFETCH(bool, taken);
    TestPrefix p;
    p.write(QStringLiteral("c/b/a.set"), "x");
    FolderReads reads;
    // Reads the folder's names ahead into reads, before behind.set exists.
    Fs::readNamesAhead(QStringLiteral("c:\\b\\"), reads);
    QTest::qWait(200);
    // Made behind the program's back after the read: only a fresh read has it.
    p.write(QStringLiteral("c/b/behind.set"), "x");
    if (between == QLatin1String("write")) {
        // The run's files of the folder hand their names, with what they wrote, back to it.
        Fs::FolderFiles own(QStringLiteral("c:\\b\\"), &reads);
        // The write goes through FolderFiles of the same run, which adds own.set to the run's
        // names.
        QCOMPARE(own.write(QStringLiteral("own.set"), "x"), Fs::Created::Written);
    }
    FolderReads otherRun;
    Fs::FolderFiles files(QStringLiteral("c:\\b\\"), between == QLatin1String("run") ? &otherRun : &reads);
    QVERIFY(files.exists(QStringLiteral("A.SET")));
#ifdef Q_OS_UNIX
    // With the run's read ahead, a file made after it is not seen; a fresh run reads the folder
    // and sees it.
    QCOMPARE(files.exists(QStringLiteral("BEHIND.SET")), !taken);
#else
    Q_UNUSED(taken);
    QVERIFY(files.exists(QStringLiteral("BEHIND.SET")));
#endif
    // own.set is written only in the write row. There, reads records it, so it is seen even though
    // the read ahead came first.
    QCOMPARE(files.exists(QStringLiteral("OWN.SET")), between == QLatin1String("write"));
}

void TestFiles::nameIndexFindsNamesIgnoringCase_data()
{
    // "others" fills the index first with names Datei 0.set, Datei 1.set and so on.
    QTest::addColumn<int>("others"); // names added before, so that the index has grown
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("found"); // empty: not found
    QTest::newRow("exact") << 0 << QStringList{"a.set"} << "a.set"
                           << "a.set";
    QTest::newRow("other case") << 0 << QStringList{"B.Set"} << "b.SET"
                                << "B.Set";
    // Name order is byte order: B.SET sorts before B.set, because S is 0x53 and s is 0x73, and
    // both sort before b.set. So B.SET answers b.Set.
    QTest::newRow("first spelling in name order") << 0 << QStringList{"b.set", "B.set", "B.SET"} << "b.Set"
                                                  << "B.SET";
    QTest::newRow("umlaut in other case")
        << 0 << QStringList{u"Ärger.TXT"_qs} << u"ärger.txt"_qs << u"Ärger.TXT"_qs;
    // In UTF-8, Ä (C3 84) sorts before ä (C3 A4), so Ärger.txt is the spelling found.
    QTest::newRow("umlaut spellings")
        << 0 << QStringList{u"ärger.txt"_qs, u"Ärger.txt"_qs} << u"ÄRGER.TXT"_qs << u"Ärger.txt"_qs;
    QTest::newRow("missing") << 0 << QStringList{"a.set"} << "b.set"
                             << "";
    // Only whole names match; a stored name that is only the start of the query does not.
    QTest::newRow("longer name") << 0 << QStringList{"a.set"} << "a.set.set"
                                 << "";
    QTest::newRow("among a thousand others") << 1000 << QStringList{"Modell.MDL"} << "modell.mdl"
                                             << "Modell.MDL";
}

void TestFiles::nameIndexFindsNamesIgnoringCase()
{
    QFETCH(int, others);
    QFETCH(QStringList, names);
    QFETCH(QString, query);
    QFETCH(QString, found);
    NameIndex index;
    for (int i = 0; i < others; ++i) {
        const QByteArray other = "Datei " + QByteArray::number(i) + ".set";
        // add takes the name's host bytes and their length.
        index.add(other.constData(), size_t(other.size()), DriveMap::Kind::File);
    }
    for (const QString &name : std::as_const(names)) {
        const QByteArray host = QFile::encodeName(name);
        index.add(host.constData(), size_t(host.size()), DriveMap::Kind::File);
    }
    const std::optional<NameIndex::Found> hit = index.find(query);
    QCOMPARE(hit ? hit->name : QString(), found);
    // Datei 7.set is added only when there are more than 7 others, and is found in another case.
    QVERIFY(index.find(QStringLiteral("datei 7.SET")).has_value() == (others > 7));

    // What the program removes and creates itself.
    index.remove(query);
    QVERIFY(!index.find(query));
    index.insert(query, DriveMap::Kind::Folder);
    QCOMPARE(index.find(query)->name, query);
    QCOMPARE(index.find(query)->kind, DriveMap::Kind::Folder);
    // Inserting another case of a name already present keeps the first spelling, so the lookup
    // still returns query.
    index.insert(query.toUpper(), DriveMap::Kind::File);
    QCOMPARE(index.find(query.toUpper())->name, query);
}

void TestFiles::hostNamesDecodeAsTheFileSystemSpellsThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << QByteArray("Stuhl_A 1[2026-12-13 12.00.00].set");
    QTest::newRow("every ASCII sign") << QByteArray(" !#$%&'()+,-.;=@[]^_`{}~");
    QTest::newRow("umlaut") << QFile::encodeName(QStringLiteral("Größe.set"));
    QTest::newRow("ASCII, then not") << QByteArray("model_1") + QFile::encodeName(QStringLiteral("ä"));
    QTest::newRow("empty") << QByteArray();
#ifdef Q_OS_UNIX
    QTest::newRow("bytes of no encoding") << QByteArray("Alt\xe9\xff.set");
#endif
}

void TestFiles::hostNamesDecodeAsTheFileSystemSpellsThem()
{
    QFETCH(QByteArray, bytes);
    // decodeName must give what QFile::decodeName gives for every row, including empty input and
    // bytes that are valid in no encoding.
    QCOMPARE(NameIndex::decodeName(bytes.constData(), size_t(bytes.size())), QFile::decodeName(bytes));
}

void TestFiles::win1252RoundTripLosesNoByte()
{
    QByteArray all;
    // All 256 byte values, including those Windows-1252 leaves undefined.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    QCOMPARE(Win1252::encode(Win1252::decode(all)), all);
}

void TestFiles::win1252Umlauts()
{
    const QString text = QStringLiteral("Größe ändern: Bücher € – „x“");
    const QByteArray bytes = Win1252::encode(text);
    // One byte per character, so the byte count equals the character count.
    QCOMPARE(bytes.size(), text.size());
    // Index 2 is the ö of Größe, encoded as 0xF6.
    QCOMPARE(bytes.at(2), char(0xF6));
    QCOMPARE(Win1252::decode(bytes), text);
    QVERIFY(Win1252::canEncode(text));
    // Characters outside Windows-1252 are reported as not encodable.
    QVERIFY(!Win1252::canEncode(QStringLiteral("日本")));
}

void TestFiles::nameWatchSaysWhenTheNameComesOrGoes_data()
{
    QTest::addColumn<QStringList>("before"); // files in the folder when the watch starts
    QTest::addColumn<QString>("action");     // create NAME, remove NAME, rename FROM TO, append NAME
    QTest::addColumn<bool>("told");
    QTest::newRow("created") << QStringList{} << "create batch.que" << true;
    QTest::newRow("created, other case") << QStringList{} << "create BATCH.QUE" << true;
    QTest::newRow("removed") << QStringList{"batch.que"} << "remove batch.que" << true;
    QTest::newRow("replaced by a rename")
        << QStringList{"batch.que", "new.tmp"} << "rename new.tmp batch.que" << true;
    QTest::newRow("renamed away") << QStringList{"batch.que"} << "rename batch.que old.que" << true;
#ifdef Q_OS_LINUX
    // Elsewhere the watch also speaks up for other changes of the folder, writes to its files
    // included; here the queue file's own watch reports those.
    QTest::newRow("another name") << QStringList{} << "create a.set" << false;
    QTest::newRow("a longer name") << QStringList{} << "create batch.que.lock" << false;
    QTest::newRow("written in place") << QStringList{"batch.que"} << "append batch.que" << false;
#endif
}

void TestFiles::nameWatchSaysWhenTheNameComesOrGoes()
{
    QFETCH(QStringList, before);
    QFETCH(QString, action);
    QFETCH(bool, told);
    QTemporaryDir dir;
    for (const QString &name : before) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    NameWatch watch;
    // Watches the folder for the one name batch.que.
    QVERIFY(watch.watch(dir.path(), QStringLiteral("batch.que")));
    QSignalSpy spy(&watch, &NameWatch::changed);
    const QStringList words = action.split(QLatin1Char(' '));
    // create and append both open for appending; create makes the file first if it is missing.
    if (words[0] == QLatin1String("create") || words[0] == QLatin1String("append")) {
        QFile f(dir.filePath(words[1]));
        QVERIFY(f.open(QIODevice::Append));
        f.write("c:\\a.SET\r\n");
    } else if (words[0] == QLatin1String("remove")) {
        QVERIFY(QFile::remove(dir.filePath(words[1])));
    } else {
        // Over the name in one step, as Topas replaces the queue.
        const QString from = dir.filePath(words[1]), to = dir.filePath(words[2]);
#ifdef Q_OS_WIN
        // QFile::rename does not replace an existing target, so the target is removed first.
        QFile::remove(to);
        QVERIFY(QFile::rename(from, to));
#else
        // std::rename replaces an existing target in one step on POSIX.
        QCOMPARE(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
#endif
    }
    if (told) {
        // Polls up to 2 seconds, running the event loop, for at least one signal.
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() > 0, 2000);
    } else {
        // Runs the event loop for 300 ms; no signal may arrive in that time.
        QTest::qWait(300);
        QCOMPARE(spy.count(), 0);
    }
}

void TestFiles::backgroundHandsTheResultToItsContext()
{
    QObject context;
    QThread *const caller = QThread::currentThread();
    // Atomic because the worker thread writes it while this thread reads it.
    std::atomic<QThread *> workedOn = nullptr;
    QThread *doneOn = nullptr;
    int got = 0;
    // The work runs on another thread; the second callable gets its result on context's thread.
    Background::Task<bool> task = Background::runThen(
        &context,
        [&workedOn] {
            workedOn = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            doneOn = QThread::currentThread();
            got = value;
        });
    // wait returns when the work has finished, not when the result has been delivered.
    task.wait();
    // The work has ended; its result waits for the context's event loop.
    QVERIFY(task.isDone());
    // Still 0: the result is only handed over once context's event loop runs.
    QCOMPARE(got, 0);
    // QTRY_COMPARE runs the event loop until the result arrives.
    QTRY_COMPARE(got, 42);
    QCOMPARE(doneOn, caller);
    QVERIFY(workedOn.load() != caller);
}

void TestFiles::backgroundDropsTheResultWhenItsContextIsGone()
{
    bool called = false;
    {
        auto *context = new QObject;
        Background::Task<bool> task = Background::runThen(context, [] { return 1; }, [&called](int) { called = true; });
        task.wait();
        // The context is deleted before the event loop has had a chance to deliver the result.
        delete context;
    }
    // Runs the event loop so a result that was still queued would be delivered now.
    QTest::qWait(50);
    QVERIFY(!called);
}

// A QCoreApplication without widgets gives the event loop that signals and Background results
// need.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
