/*
 * Checks how a program path typed into a prefix's settings is matched against running processes.
 * ProgramPath::tidy brings a typed path into the form Windows opens: quotes and blanks come off,
 * slashes are turned, and dot and dot-dot are folded. isShortNameOf decides whether a short
 * 8.3-style name stands for one folder entry among its siblings, and normal uses both to spell
 * short names out against the prefix's files. RunningPrograms::isProgram takes a process record
 * (arguments, working folder, prefix, user) and says whether it is the configured program, while
 * on Linux one test starts a real process so that runs() is checked against the process table.
 * Tests that need files build their own TestPrefix, so anything written lasts only for that test.
 */
#include "TestPrefix.h"

#include "files/ProgramPath.h"
#include "files/RunningPrograms.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <QTest>

// Which process is this prefix's Topas: the configured path taken as Windows opens it, and each
// form in which Wine shows a program's path.
class TestTopas : public QObject
{
    Q_OBJECT

private slots:
    void tidyTakesThePathAsWindowsOpensIt_data();
    void tidyTakesThePathAsWindowsOpensIt();
    void shortNamesStandForTheirEntry_data();
    void shortNamesStandForTheirEntry();
    void normalSpellsShortNamesOut();
    void processIsThisPrefixsTopas_data();
    void processIsThisPrefixsTopas();
#ifdef Q_OS_LINUX
    void theMachinesProcessesAreLookedAt_data();
    void theMachinesProcessesAreLookedAt();
#endif
};

// Each row pairs a typed path with the form tidy must give. Dot-dot above the root is dropped
// rather than failing, so c:\..\..\topas ends at c:\topas. A share keeps its two leading
// backslashes, a drive root keeps its trailing one, and a blank inside a name is kept because only
// the ends are trimmed.
void TestTopas::tidyTakesThePathAsWindowsOpensIt_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("tidy");
    QTest::newRow("plain") << "c:\\topas\\tpdta.exe" << "c:\\topas\\tpdta.exe";
    QTest::newRow("blanks around") << "  c:\\topas\\tpdta.exe \t" << "c:\\topas\\tpdta.exe";
    QTest::newRow("quotes") << "\"c:\\topas\\tpdta.exe\"" << "c:\\topas\\tpdta.exe";
    QTest::newRow("blanks inside quotes") << " \" c:\\topas\\tpdta.exe \" " << "c:\\topas\\tpdta.exe";
    QTest::newRow("slashes") << "c:/topas//tpdta.exe" << "c:\\topas\\tpdta.exe";
    QTest::newRow("dot") << "c:\\.\\topas\\.\\tpdta.exe" << "c:\\topas\\tpdta.exe";
    QTest::newRow("dot dot") << "c:\\topas\\bin\\..\\tpdta.exe" << "c:\\topas\\tpdta.exe";
    QTest::newRow("dot dot above the root") << "c:\\..\\..\\topas\\tpdta.exe" << "c:\\topas\\tpdta.exe";
    QTest::newRow("blank inside a name kept") << "c:\\Topas 5\\tpdta.exe" << "c:\\Topas 5\\tpdta.exe";
    QTest::newRow("share") << "\\\\server\\share\\.\\topas\\tpdta.exe" << "\\\\server\\share\\topas\\tpdta.exe";
    QTest::newRow("drive root") << "c:\\" << "c:\\";
}

void TestTopas::tidyTakesThePathAsWindowsOpensIt()
{
    QFETCH(QString, given);
    // QTEST compares tidy's result with the row's tidy column by name, so only the given column
    // needs fetching.
    QTEST(ProgramPath::tidy(given), "tidy");
}

// Rows come in two forms. Some use hashed names as Wine answers them, whose tail after the tilde
// is judged only through isShortNameOf. Others use Windows' numbered form, where ~N counts
// siblings sharing the first letters. siblings is the listing the short name is resolved against,
// so one short name can stand for one entry and not another.
void TestTopas::shortNamesStandForTheirEntry_data()
{
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("longName");
    QTest::addColumn<QStringList>("siblings");
    QTest::addColumn<bool>("standsFor");
    // Two of these entries share their first letters, so the short name alone must tell Topas 5
    // from Topas 6.
    const QStringList topas{"Topas 5", "Topas 6", "tpdta long name.exe"};
    // What Wine 8's GetShortPathNameW answered for these names.
    QTest::newRow("wine: folder with a blank") << "PROG~FBU" << "Program Files" << QStringList{"Program Files"} << true;
    QTest::newRow("wine: first of two alike") << "TOPA~K4N" << "Topas 5" << topas << true;
    QTest::newRow("wine: second of two alike") << "TOPA~M4W" << "Topas 6" << topas << true;
    // This is the same short name as the first Topas row, now tested against Topas 6: a match
    // depends on the whole short name, not only its first letters.
    QTest::newRow("wine: not the other") << "TOPA~K4N" << "Topas 6" << topas << false;
    QTest::newRow("wine: with extension") << "TPDT~JXG.EXE" << "tpdta long name.exe" << topas << true;
    // Short names match regardless of case, as Windows file names do.
    QTest::newRow("wine: in lower case") << "tpdt~jxg.exe" << "tpdta long name.exe" << topas << true;
    QTest::newRow("wine: umlaut") << "M_BE~C4N.MDL" << "Möbel Haus.mdl" << QStringList{"Möbel Haus.mdl"} << true;
    QTest::newRow("wine: long stem") << "ABCD~AUF.TXT" << "abcdefghij.txt" << QStringList{"abcdefghij.txt"} << true;
    // Windows' numbered form counts the entries that share the first letters, in name order.
    QTest::newRow("numbered: first") << "PROGRA~1" << "Program Files"
                                     << QStringList{"Program Files", "Program Files (x86)"} << true;
    // With Program Files first in name order, ~2 belongs to Program Files (x86), and the next row
    // shows it does not fit Program Files.
    QTest::newRow("numbered: second") << "PROGRA~2" << "Program Files (x86)"
                                      << QStringList{"Program Files", "Program Files (x86)"} << true;
    QTest::newRow("numbered: wrong number") << "PROGRA~2" << "Program Files"
                                            << QStringList{"Program Files", "Program Files (x86)"} << false;
    QTest::newRow("numbered: with extension") << "TPDTAL~1.EXE" << "tpdta long name.exe" << topas << true;
    // The extension must match as well: .BAT does not stand for an .exe entry.
    QTest::newRow("numbered: other extension") << "TPDTAL~1.BAT" << "tpdta long name.exe" << topas << false;
    // This has no tilde and is not the whole name, so there is no match even though Topas 5 begins
    // with these letters.
    QTest::newRow("not a short name") << "topas" << "Topas 5" << topas << false;
    // A name written out in full stands for itself, in any case.
    QTest::newRow("the name itself") << "TOPAS 5" << "Topas 5" << topas << true;
}

void TestTopas::shortNamesStandForTheirEntry()
{
    QFETCH(QString, shortName);
    QFETCH(QString, longName);
    QFETCH(QStringList, siblings);
    // QTEST compares isShortNameOf's answer with the row's standsFor column.
    QTEST(ProgramPath::isShortNameOf(shortName, longName, siblings), "standsFor");
}

void TestTopas::normalSpellsShortNamesOut()
{
    TestPrefix p;
    // The written file makes the folders Program Files and Topas 5 exist below drive c, so normal
    // has entries to resolve short names against.
    p.write(QStringLiteral("c/Program Files/Topas 5/tpdta.exe"), "MZ");
#ifdef Q_OS_WIN
    // Windows gives the short names itself: whichever it gave, they are spelt out again.
    const QString host = QDir::toNativeSeparators(p.host(QStringLiteral("c/Program Files/Topas 5/tpdta.exe")));
    wchar_t shortPath[4096];
    // GetShortPathNameW returns 0 on failure and the needed size when the buffer is too small, so
    // 0 < n < 4096 means shortPath holds the whole answer.
    const DWORD n = ::GetShortPathNameW(reinterpret_cast<const wchar_t *>(host.utf16()), shortPath, 4096);
    QVERIFY(n > 0 && n < 4096);
    // The drive is a folder here: its own components are left off, the last three are c:'s.
    const QStringList parts = QString::fromWCharArray(shortPath, int(n)).split(QLatin1Char('\\'));
    // mid(size - 3) keeps exactly the three components below c; for example, parts ending in A, B
    // and C give c:\A\B\C.
    const QString shortText = QStringLiteral("c:\\") + parts.mid(parts.size() - 3).join(QLatin1Char('\\'));
    // QVERIFY2 prints shortText when it fails, so a path that came back without any short
    // component is shown instead of passing the spelt-out comparison below unchecked.
    QVERIFY2(shortText.contains(QLatin1Char('~')), qPrintable(shortText));
    // Only the spelling is checked on Windows, so both sides are compared in lower case.
    QCOMPARE(ProgramPath::normal(QStringLiteral(" \"") + shortText + QStringLiteral("\" ")).toLower(),
             QStringLiteral("c:\\program files\\topas 5\\tpdta.exe"));
#else
    // Both short forms are mixed here: PROGRA~1 in numbered form and TOPA~K4N as Wine answers for
    // Topas 5, inside quotes and blanks that normal strips as well.
    QCOMPARE(ProgramPath::normal(QStringLiteral(" \"c:\\PROGRA~1\\TOPA~K4N\\tpdta.exe\" ")),
             QStringLiteral("c:\\Program Files\\Topas 5\\tpdta.exe"));
    // Dot and dot-dot are folded first, so TOPAS~1 is looked up in Program Files, where the test
    // wrote only Topas 5.
    QCOMPARE(ProgramPath::normal(QStringLiteral("c:\\Program Files\\.\\x\\..\\TOPAS~1\\tpdta.exe")),
             QStringLiteral("c:\\Program Files\\Topas 5\\tpdta.exe"));
    // A short name for which no entry is found stays as written.
    QCOMPARE(ProgramPath::normal(QStringLiteral("c:\\PROGRA~7\\tpdta.exe")), QStringLiteral("c:\\PROGRA~7\\tpdta.exe"));
#endif
}

// Each row is one process as the process table would show it. {c} is replaced with the host path
// of the prefix's drive_c, and workingFolder is relative to drive_c. otherPrefix and otherUser
// make it a process of another Wine prefix or another user, and the rows expect those never to
// count.
void TestTopas::processIsThisPrefixsTopas_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("workingFolder"); // below the prefix's drive_c
    QTest::addColumn<bool>("otherPrefix");
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<bool>("isTopas");
    const QString unixPath = QStringLiteral("{c}/topas/tpdta.exe");
    QTest::newRow("windows path") << QStringList{"c:\\topas\\tpdta.exe"} << "" << false << false << true;
    QTest::newRow("windows path, other case and slash") << QStringList{"C:/TOPAS/TPDTA.EXE"} << "" << false << false << true;
    QTest::newRow("windows path with dot dot") << QStringList{"c:\\topas\\x\\..\\tpdta.exe"} << "" << false << false << true;
    QTest::newRow("nt prefix") << QStringList{"\\??\\C:\\topas\\tpdta.exe"} << "" << false << false << true;
    QTest::newRow("unix path into the prefix") << QStringList{unixPath, "-x"} << "" << false << false << true;
    // Wine's loader binaries come first in the argument list, and the row expects the program to
    // be found past them.
    QTest::newRow("through the loaders")
        << QStringList{"/usr/lib/wine/wine64-preloader", "/usr/lib/wine/wine64", unixPath} << "" << false << false << true;
    QTest::newRow("wine and a windows path") << QStringList{"wine", "c:\\topas\\tpdta.exe"} << "" << false << false << true;
    // A relative path counts only together with the working folder: started in c:\topas it
    // matches, while the same argument started at drive_c's root does not.
    QTest::newRow("relative, started in its folder") << QStringList{"tpdta.exe"} << "topas" << false << false << true;
    QTest::newRow("relative with dot") << QStringList{"./tpdta.exe"} << "topas" << false << false << true;
    // Started in topas/bin, ..\tpdta.exe leads to c:\topas\tpdta.exe, so the backslash must be
    // read as a separator.
    QTest::newRow("relative with backslash") << QStringList{"..\\tpdta.exe"} << "topas/bin" << false << false << true;
    QTest::newRow("relative from elsewhere") << QStringList{"tpdta.exe"} << "" << false << false << false;
    QTest::newRow("another prefix") << QStringList{"c:\\topas\\tpdta.exe"} << "" << true << false << false;
    QTest::newRow("another user") << QStringList{"c:\\topas\\tpdta.exe"} << "" << false << true << false;
    QTest::newRow("another program") << QStringList{"c:\\topas\\tpview.exe"} << "" << false << false << false;
    QTest::newRow("same name elsewhere") << QStringList{"c:\\alt\\tpdta.exe"} << "" << false << false << false;
    // A program path given to another program does not make that process Topas: wine in front is
    // accepted, vi is not.
    QTest::newRow("an editor of the file") << QStringList{"vi", "c:\\topas\\tpdta.exe"} << "" << false << false << false;
}

void TestTopas::processIsThisPrefixsTopas()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, workingFolder);
    QFETCH(bool, otherPrefix);
    QFETCH(bool, otherUser);
    TestPrefix p;
    p.write(QStringLiteral("c/topas/tpdta.exe"), "MZ");
    // The prefix holds tpdta.exe twice, in topas and in alt, plus a bin folder, so that relative
    // rows reach real files and a same-named file elsewhere can be told apart.
    p.write(QStringLiteral("c/alt/tpdta.exe"), "MZ");
    p.mkdir(QStringLiteral("c/topas/bin"));
    const QString prefix = p.dir.path();
    const QString driveC = p.host(QStringLiteral("c"));
    RunningPrograms::Process process;
    for (const QString &a : arguments)
        process.arguments << QString(a).replace(QStringLiteral("{c}"), driveC);
    process.workingFolder = driveC + QLatin1Char('/') + workingFolder;
    // The other prefix is a path in the home folder that differs from the test prefix's own path.
    process.winePrefix = otherPrefix ? QDir::homePath() + QStringLiteral("/.wine-elsewhere") : prefix;
    process.sameUser = !otherUser;
#ifdef Q_OS_WIN
    QSKIP("Windows shows a process's image, not its command line");
#endif
    // The configured path and the prefix are passed separately; every form a row shows is judged
    // against them.
    QTEST(RunningPrograms::isProgram(process, QStringLiteral("c:\\topas\\tpdta.exe"), prefix), "isTopas");
}

#ifdef Q_OS_LINUX
void TestTopas::theMachinesProcessesAreLookedAt_data()
{
    QTest::addColumn<QString>("shownAs");  // the stand-in's command line, {c} for drive_c's host path
    QTest::addColumn<QString>("startedIn"); // below drive_c
    QTest::addColumn<bool>("samePrefix");
    QTest::addColumn<bool>("seen");
    // Each %1 becomes this test's process id, so the folder name cannot be shown by any other
    // program on the machine. The last row runs the process under a different WINEPREFIX and
    // expects it unseen.
    QTest::newRow("windows path") << "c:\\zerbalo-look-%1\\tpdta.exe" << "" << true << true;
    QTest::newRow("unix path") << "{c}/zerbalo-look-%1/tpdta.exe" << "" << true << true;
    QTest::newRow("relative path") << "./tpdta.exe" << "zerbalo-look-%1" << true << true;
    QTest::newRow("another prefix") << "c:\\zerbalo-look-%1\\tpdta.exe" << "" << false << false;
}

// The one look at the machine's real process table, with a stand-in of a path no other program
// has: the other tests say which programs run.
void TestTopas::theMachinesProcessesAreLookedAt()
{
    QFETCH(QString, shownAs);
    QFETCH(QString, startedIn);
    QFETCH(bool, samePrefix);
    TestPrefix p;
    // applicationPid makes the folder unique to this run.
    const QString folder = QStringLiteral("zerbalo-look-%1").arg(QCoreApplication::applicationPid());
    p.write(QStringLiteral("c/") + folder + QStringLiteral("/tpdta.exe"), "MZ");
    const QString program = QStringLiteral("c:\\") + folder + QStringLiteral("\\tpdta.exe");
    // runs must answer no before anything starts; otherwise a leftover process would make the
    // later positive check say nothing.
    QVERIFY(!RunningPrograms::runs(program));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // %1 is filled first and {c} second, matching how the folder above was named, so shown names
    // that written file.
    const QString shown = QString(shownAs)
                              .replace(QStringLiteral("%1"), pid)
                              .replace(QStringLiteral("{c}"), p.host(QStringLiteral("c")));
    QProcess standIn;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!samePrefix)
        env.insert(QStringLiteral("WINEPREFIX"), p.dir.path() + QStringLiteral("-elsewhere"));
    standIn.setProcessEnvironment(env);
    // An empty startedIn starts the process at drive_c itself; the relative row instead starts in
    // its own folder.
    standIn.setWorkingDirectory(p.host(QStringLiteral("c/") + QString(startedIn).replace(QStringLiteral("%1"), pid)));
    // bash's exec -a replaces bash with sleep under the argv[0] given as $0, so the process table
    // shows shown as the command while sleep keeps the process alive for 30 seconds.
    standIn.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QStringLiteral("exec -a \"$0\" sleep 30"), shown});
    QVERIFY(standIn.waitForStarted());
    // The stand-in shows its name once exec has happened.
    QTRY_COMPARE_WITH_TIMEOUT(RunningPrograms::process(QString::number(standIn.processId()), false).arguments.value(0),
                              shown, 5000);
    // runs gets the path inside quotes and blanks, so it must tidy it just as the configured path
    // is tidied.
    QTEST(RunningPrograms::runs(QStringLiteral(" \"") + program + QStringLiteral("\" ")), "seen");
    standIn.kill();
    // waitForFinished after kill reaps the process, so it has left the table before the final
    // check.
    standIn.waitForFinished();
    QVERIFY(!RunningPrograms::runs(program));
}
#endif

QTEST_GUILESS_MAIN(TestTopas)
#include "tst_topas.moc"
