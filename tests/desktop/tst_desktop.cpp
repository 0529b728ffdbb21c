/*
 * Tests for links on the desktop, in autostart and in the program menu, the command and question
 * texts for the CAD program, its setup and the explorer, and starting those programs. init
 * installs a RecordingLauncher before each test, so the window records runs and starts instead of
 * performing them; failing, shortPaths and pending plan how they turn out. MainFixture builds the
 * window over a TestPrefix, and its prompter answers each question box from the queued answers. A
 * few tests drive ProcessLauncher itself, with scripts in the prefix or a script named wine put
 * first on PATH.
 */
#include "MainFixture.h"

#include "desktop/ExternalPrograms.h"
#include "desktop/ShellFolders.h"
#include "desktop/ShellLink.h"
#include "desktop/Shortcuts.h"
#include "files/FileSystem.h"
#include "seams/Launcher.h"
#include "widgets/ProcessLauncher.h"

#include <QAction>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

namespace
{
// What a shortcut file is called on this system.
QString linkExtension()
{
#ifdef Q_OS_WIN
    // Tests build every expected link name from this, so one expectation serves both systems.
    return QStringLiteral(".lnk");
#else
    return QStringLiteral(".desktop");
#endif
}
} // namespace

// Each slot is one test; init and cleanup run around every test, and launcher is the one
// RecordingLauncher they share.
class TestDesktop : public QObject
{
    Q_OBJECT
private slots:
    // The recorder is installed before any fixture builds its window, so every launch the window
    // asks for is recorded.
    void init() { Launcher::setInstance(&launcher); }
    void cleanup()
    {
        // Clears the instance, then gives the next test an empty recorder.
        Launcher::setInstance(nullptr);
        launcher = RecordingLauncher();
        // Several tests point the shell folders at c:\special, and this resets that for the next
        // test.
        ShellFolders::setRootForTests(QString());
    }

    void shellLinkReadByIndependentReader();
    void expandEnvironmentStrings();
    void commandTexts_data();
    void commandTexts();
    void questionsLineByLine();

    void desktopAndAutostartToggle();
    void startMenuEntryAsksFirst();
    void startMenuWithoutProgramsFolder_data();
    void startMenuWithoutProgramsFolder();
    void unicodeTargetSurvivesInTheLink();
    void desktopEntriesWhereLinuxDesktopsReadThem();
    void desktopEntryQuotesTheProgram();
    void windowCarriesThePackagedIcon();
    void marksFollowOutsideChanges();

    void cancelStartsNothing();
    void topasStartEndsProgram();
    void topasRetriesByShortPath();
    void failedTopasStartKeepsProgramOpen();
    void topasStartThroughWineIsWatched_data();
    void topasStartThroughWineIsWatched();
    void setupFailureShownInStatus();
    void wineThatCannotRunTheProgramIsAFailedStart_data();
    void wineThatCannotRunTheProgramIsAFailedStart();
    void explorerAndHomepage();
    void realStartLeavesTrace();

private:
    // Collects what the window asked to run or start and holds what to fail, which short paths to
    // return and how a pending start turns out.
    RecordingLauncher launcher;
};

// Writes a link with ShellLink and checks it with lnkinfo, a reader that shares no code with it;
// the test is skipped where lnkinfo is missing.
void TestDesktop::shellLinkReadByIndependentReader()
{
    const QString lnkinfo = QStandardPaths::findExecutable(QStringLiteral("lnkinfo"));
    if (lnkinfo.isEmpty())
        QSKIP("lnkinfo (liblnk-utils) is not installed");
    ShellLink link;
    link.targetPath = QStringLiteral("c:\\Programme\\Zerbalo\\zerbalo.exe");
    link.workingDirectory = QStringLiteral("c:\\Programme\\Zerbalo");
    link.windowStyle = 4;
    // The icon location carries its index after a comma, and lnkinfo reports the path and the
    // index 0 on separate lines.
    link.iconLocation = link.targetPath + QStringLiteral(", 0");
    const QByteArray bytes = link.bytes();
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("Zerbalo.lnk")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QProcess p;
    p.start(lnkinfo, {f.fileName()});
    // Waits up to ten seconds for lnkinfo; the expected lines include the tab runs it prints
    // between label and value.
    QVERIFY(p.waitForFinished(10000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("Local path\t\t\t: c:\\Programme\\Zerbalo\\zerbalo.exe")),
             qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Working directory\t\t: c:\\Programme\\Zerbalo\n")),
             qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Icon location\t\t\t: c:\\Programme\\Zerbalo\\zerbalo.exe\n")),
             qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Icon index\t\t\t: 0")), qPrintable(out));
    // This lnkinfo prints 0 for every show command, so the header field is read here directly.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 60), quint32(4));
    // The first four bytes are compared with 0x4C as little-endian.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData()), quint32(0x4C));
}

// Known %NAME% variables are replaced, unknown ones stay as written, and a lone percent sign is
// left alone.
void TestDesktop::expandEnvironmentStrings()
{
    // The variable is set in this process so that the expansion sees it.
    qputenv("ZERBALO_TEST_DIR", "c:\\prog");
    QCOMPARE(::expandEnvironmentStrings(QStringLiteral("%ZERBALO_TEST_DIR%\\x.exe, 0")),
             QStringLiteral("c:\\prog\\x.exe, 0"));
    // A variable that is not set keeps its percent signs.
    QCOMPARE(::expandEnvironmentStrings(QStringLiteral("%NOT_SET_ANYWHERE%\\x")),
             QStringLiteral("%NOT_SET_ANYWHERE%\\x"));
    // A percent sign with no closing one is not treated as a variable.
    QCOMPARE(::expandEnvironmentStrings(QStringLiteral("100% sicher")), QStringLiteral("100% sicher"));
}

// Each row gives the program path and models folder, then the three command texts expected from
// them.
void TestDesktop::commandTexts_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("models");
    QTest::addColumn<QString>("topas");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("explorer");
    // The CAD program is quoted, setup.exe is taken from the program's folder and quoted too, and
    // the explorer command appends the folder unquoted.
    QTest::newRow("plain") << "c:\\topas\\tpdta.exe"
                           << "c:\\topas\\models\\"
                           << "\"c:\\topas\\tpdta.exe\""
                           << "\"c:\\topas\\setup.exe\""
                           << "explorer c:\\topas\\models\\";
    // Even with blanks in it, the folder given to explorer stays unquoted.
    QTest::newRow("blanks") << "c:\\Program Files\\Topas\\run.exe"
                            << "d:\\Meine Modelle\\"
                            << "\"c:\\Program Files\\Topas\\run.exe\""
                            << "\"c:\\Program Files\\Topas\\setup.exe\""
                            << "explorer d:\\Meine Modelle\\";
    QTest::newRow("drive root") << "c:\\tpdta.exe"
                                << "d:\\"
                                << "\"c:\\tpdta.exe\""
                                << "\"c:\\\\setup.exe\""
                                << "explorer d:\\";
}

// The three commands are built from text alone, with no file checks, so these rows need no prefix.
void TestDesktop::commandTexts()
{
    QFETCH(QString, program);
    QFETCH(QString, models);
    QFETCH(QString, topas);
    QFETCH(QString, setup);
    QFETCH(QString, explorer);
    QCOMPARE(ExternalPrograms::topasCommand(program), topas);
    QCOMPARE(ExternalPrograms::setupCommand(program), setup);
    QCOMPARE(ExternalPrograms::explorerCommand(models), explorer);
}

// The questions are CR LF separated and end with CR LF, so splitting gives a last empty entry;
// each list fixes every line the box shows, blank lines included.
void TestDesktop::questionsLineByLine()
{
    const QStringList topas =
        ExternalPrograms::topasQuestion(QStringLiteral("c:\\topas\\tpdta.exe")).split(QStringLiteral("\r\n"));
    QCOMPARE(
        topas,
        QStringList({"c:\\topas\\tpdta.exe", "",
                     "Achtung: Einstellungen beachten (>Neustart. Alle offenen Dokumente vorher beenden.)",
                     "Siehe Programmdatei tpdta.exe, rechte Maustaste, Eigenschaften, Programme, Erweitert, "
                     "MS-DOS-Modus, Konfiguration)",
                     "Wegen Speicherbedarf Programm allein starten.", "", "Beenden und CAD-Programm starten?",
                     ""}));
    // The setup question opens with the CAD program's path followed by Setup.exe, not with the
    // setup program's path.
    const QStringList setup =
        ExternalPrograms::setupQuestion(QStringLiteral("c:\\topas\\tpdta.exe")).split(QStringLiteral("\r\n"));
    QCOMPARE(
        setup,
        QStringList({"c:\\topas\\tpdta.exe Setup.exe", "",
                     "Achtung: Einstellungen beachten. (>Neustart. Alle offenen Dokumente vorher beenden.)",
                     "Siehe Programmdatei setup.exe, rechte Maustaste, Eigenschaften, Programme, Erweitert, "
                     "MS-DOS-Modus, Konfiguration)",
                     "", "CAD-Setup-Programm starten?", ""}));
}

// Both special folders exist under c:\special, so each action can make and remove its link there.
void TestDesktop::desktopAndAutostartToggle()
{
    MainFixture f;
    f.p.mkdir(QStringLiteral("c/special/Desktop"));
    f.p.mkdir(QStringLiteral("c/special/Startup"));
    // Points the shell folders at c:\special before the window starts, so every link lands in the
    // prefix.
    ShellFolders::setRootForTests(QStringLiteral("c:\\special"));
    MainWindow &w = f.start();
    // fileMenuOpened sets each action's check mark from whether its link exists, so nothing is
    // checked before the first trigger.
    w.fileMenuOpened();
    QVERIFY(!f.ui.desktopIconAction->isChecked());
    // The first trigger makes the link and checks the action.
    f.ui.desktopIconAction->trigger();
    QVERIFY(f.p.exists(QStringLiteral("c/special/Desktop/Zerbalo") + linkExtension()));
    QVERIFY(f.ui.desktopIconAction->isChecked());
    const QByteArray link = f.p.read(QStringLiteral("c/special/Desktop/Zerbalo") + linkExtension());
#ifdef Q_OS_WIN
    // On Windows the link must name the running program as it is seen under c:\prog.
    const QByteArray target =
        "c:\\prog\\" + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLatin1();
#else
    // A freedesktop entry names the program by its host path, started on the drives it has now.
    const QByteArray target = "Exec=env \"WINEPREFIX=" + QFile::encodeName(f.p.dir.path()) + "\" \"" +
                              QCoreApplication::applicationFilePath().toUtf8() + "\"\n";
#endif
    QVERIFY(link.contains(target));
    // The second trigger removes the link again and clears the check mark.
    f.ui.desktopIconAction->trigger();
    QVERIFY(!f.p.exists(QStringLiteral("c/special/Desktop/Zerbalo") + linkExtension()));
    QVERIFY(!f.ui.desktopIconAction->isChecked());
    // Autostart works the same way in the Startup folder.
    f.ui.autostartAction->trigger();
    QVERIFY(f.p.exists(QStringLiteral("c/special/Startup/Zerbalo") + linkExtension()));
    QVERIFY(f.ui.autostartAction->isChecked());
}

// Adding the program-menu entry asks first, and only an Ok makes it.
void TestDesktop::startMenuEntryAsksFirst()
{
    MainFixture f;
    f.p.mkdir(QStringLiteral("c/special/Programs"));
    ShellFolders::setRootForTests(QStringLiteral("c:\\special"));
    f.start();
    // No answer is queued, so the question is not confirmed and no entry appears.
    f.ui.startMenuAction->trigger();
    QCOMPARE(f.shownTexts(), QStringList{"Programm merken.\r\nEintrag in Start-Programme?\r\n"});
    QCOMPARE(f.prompter.shown.back().title, QStringLiteral("Zerbalo"));
    QVERIFY(!f.p.exists(QStringLiteral("c/special/Programs/Zerbalo") + linkExtension()));
    // With Ok queued, the same trigger now makes the entry.
    f.prompter.answers.push_back(Prompter::Ok);
    f.ui.startMenuAction->trigger();
    QVERIFY(f.p.exists(QStringLiteral("c/special/Programs/Zerbalo") + linkExtension()));
    // Removing asks nothing.
    f.ui.startMenuAction->trigger();
    QCOMPARE(f.prompter.shown.size(), size_t(2));
    QVERIFY(!f.p.exists(QStringLiteral("c/special/Programs/Zerbalo") + linkExtension()));
}

// made says what the prefix holds at c/special before the start: a folder, a plain file, or
// nothing at all.
void TestDesktop::startMenuWithoutProgramsFolder_data()
{
    QTest::addColumn<QString>("made");   // what the prefix holds beforehand: folder or file
    QTest::addColumn<QString>("root");   // the shell folders' root
    QTest::addColumn<bool>("canMake");   // away from Windows
    QTest::newRow("programs folder missing") << "folder" << "c:\\special" << true;
    // A new user's home has no ~/.local/share yet: every level is made.
    QTest::newRow("every folder above it missing") << "" << "c:\\special\\local\\share" << true;
    // A plain file where c:\special should be makes every folder below it impossible to create.
    QTest::newRow("a file where the folder belongs") << "file" << "c:\\special" << false;
}

void TestDesktop::startMenuWithoutProgramsFolder()
{
    QFETCH(QString, made);
    QFETCH(QString, root);
    QFETCH(bool, canMake);
    MainFixture f;
    // Only the folder and file rows prepare anything; the empty row leaves c/special absent.
    if (made == QLatin1String("folder"))
        f.p.mkdir(QStringLiteral("c/special"));
    if (made == QLatin1String("file"))
        f.p.write(QStringLiteral("c/special"), "x");
    ShellFolders::setRootForTests(root);
    MainWindow &w = f.start();
    // Ok is queued so that the question before adding is confirmed.
    f.prompter.answers.push_back(Prompter::Ok);
    f.ui.startMenuAction->trigger();
    // Opening the menu reads the marks back, so the check mark reflects whether the link now
    // exists.
    w.fileMenuOpened();
    // The link path is built from the row's root, so rows with deeper roots expect deeper links.
    const QString link = root + QStringLiteral("\\Programs\\Zerbalo") + linkExtension();
#ifdef Q_OS_WIN
    // The shell's folder is not made by the program.
    canMake = false;
#endif
    // On purpose away from Windows: freedesktop programs make the applications folder (and
    // what is missing above it) when it is missing.
    QCOMPARE(Fs::fileExists(link), canMake);
    // The check mark follows the link: set only when the link could be made.
    QCOMPARE(f.ui.startMenuAction->isChecked(), canMake);
    // A failed attempt names the link path in the status line.
    if (!canMake)
        QCOMPARE(w.status(), QStringLiteral("Verknüpfung nicht angelegt: ") + link);
}

// The path holds letters outside Latin-1, and lnkinfo must print it back unchanged.
void TestDesktop::unicodeTargetSurvivesInTheLink()
{
    const QString lnkinfo = QStandardPaths::findExecutable(QStringLiteral("lnkinfo"));
    if (lnkinfo.isEmpty())
        QSKIP("lnkinfo (liblnk-utils) is not installed");
    ShellLink link;
    link.targetPath = QStringLiteral("c:\\Apps\\Łódź\\zerbalo.exe");
    link.workingDirectory = QStringLiteral("c:\\Apps\\Łódź");
    link.iconLocation = link.targetPath + QStringLiteral(", 0");
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("Zerbalo.lnk")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(link.bytes());
    f.close();
    QProcess p;
    p.start(lnkinfo, {f.fileName()});
    QVERIFY(p.waitForFinished(10000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The expected line ends with the newline so that the whole path, not a prefix of it, must
    // match.
    QVERIFY2(out.contains(QStringLiteral("Local path\t\t\t: c:\\Apps\\Łódź\\zerbalo.exe\n")),
             qPrintable(out));
}

// Points the XDG variables at a temporary home, makes the three entries there through the window
// and checks each with desktop-file-validate; the test is skipped where that validator is missing.
void TestDesktop::desktopEntriesWhereLinuxDesktopsReadThem()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps shell links in the shell's folders");
#else
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate (desktop-file-utils) is not installed");
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("config"));
    QDir(home.path()).mkpath(QStringLiteral("Schreibtisch"));
    // user-dirs.dirs names Schreibtisch as the desktop folder, so the desktop entry must follow
    // that file rather than a fixed folder name.
    QFile dirs(home.filePath(QStringLiteral("config/user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DESKTOP_DIR=\"" + home.filePath(QStringLiteral("Schreibtisch")).toUtf8() + "\"\n");
    dirs.close();
    // The old values are kept so they can be restored once the fixture is gone.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME"), oldData = qgetenv("XDG_DATA_HOME"),
                     oldDataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    // Whatever this machine has installed stays out of it.
    qputenv("XDG_DATA_DIRS", home.filePath(QStringLiteral("system")).toUtf8());
    QDir(home.path()).mkpath(QStringLiteral("data"));
    {
        // The fixture lives in its own block, so the window is destroyed before the environment is
        // restored.
        MainFixture f;
        MainWindow &w = f.start();
        f.prompter.answers.push_back(Prompter::Ok);
        f.ui.desktopIconAction->trigger();
        f.ui.autostartAction->trigger();
        f.ui.startMenuAction->trigger();
        w.fileMenuOpened();
        // After opening the menu all three actions must show their entries as present.
        QVERIFY(f.ui.desktopIconAction->isChecked() && f.ui.autostartAction->isChecked() &&
                f.ui.startMenuAction->isChecked());
        for (const QString &entry : {QStringLiteral("Schreibtisch/Zerbalo.desktop"),
                                     QStringLiteral("config/autostart/Zerbalo.desktop"),
                                     QStringLiteral("data/applications/Zerbalo.desktop")}) {
            const QString file = home.filePath(entry);
            QVERIFY2(QFileInfo::exists(file), qPrintable(entry));
            QProcess p;
            p.start(validator, {file});
            QVERIFY(p.waitForFinished(10000));
            // A non-zero exit from the validator fails the test with its output as message.
            QVERIFY2(p.exitCode() == 0, p.readAll().constData());
        }
        // Triggering autostart again removes its entry.
        f.ui.autostartAction->trigger();
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("config/autostart/Zerbalo.desktop"))));
        // With the package's entry installed, the item that makes a second one is not offered.
        QVERIFY(f.ui.startMenuAction->isVisible());
        // Copying the package's own entry into the applications folder hides the program-menu
        // action at the next opening of the menu.
        QVERIFY(QFile::copy(QStringLiteral(ZERBALO_SOURCE_DIR "/packaging/de.zerbalo.Zerbalo.desktop"),
                            home.filePath(QStringLiteral("data/applications/de.zerbalo.Zerbalo.desktop"))));
        w.fileMenuOpened();
        QVERIFY(!f.ui.startMenuAction->isVisible());
    }
    // Puts back the three variables read before the test changed them.
    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_DATA_DIRS", oldDataDirs);
#endif
}

// Checks the freedesktop entry text for a program path holding a blank, $ and %.
void TestDesktop::desktopEntryQuotesTheProgram()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps shell links; freedesktop entries are written elsewhere only");
#endif
    // desktopEntry returns bytes, read here as UTF-8.
    const QString entry =
        QString::fromUtf8(Shortcuts::desktopEntry(QStringLiteral("/opt/Mein $Programm/zerbalo 100%")));
    // Inside the quoted Exec path, $ gets a backslash that is itself escaped in the file, and % is
    // doubled.
    QVERIFY2(entry.contains(QStringLiteral(" \"/opt/Mein \\\\$Programm/zerbalo 100%%\"\n")), qPrintable(entry));
    // The program is started through env with WINEPREFIX set, so the entry does not depend on the
    // environment it is opened from.
    QVERIFY2(entry.contains(QStringLiteral("\nExec=env \"WINEPREFIX=")), qPrintable(entry));
    // Path holds the program's folder as plain text, with no quoting or escaping.
    QVERIFY2(entry.contains(QStringLiteral("\nPath=/opt/Mein $Programm\n")), qPrintable(entry));
    QVERIFY(entry.contains(QStringLiteral("\nTerminal=false\n")));
    QVERIFY(entry.contains(QStringLiteral("\nIcon=zerbalo\n")));
    QVERIFY(entry.contains(QStringLiteral("\nStartupWMClass=zerbalo\n")));
    QVERIFY(entry.contains(QStringLiteral("\nType=Application\n")));
    // A prefix given relative to where the program was started is written absolute.
    const QByteArray prefix = qgetenv("WINEPREFIX");
    // A relative WINEPREFIX of p1 must appear joined to the current directory; the old value is
    // put back before the check.
    qputenv("WINEPREFIX", "p1");
    const QString relative = QString::fromUtf8(Shortcuts::desktopEntry(QStringLiteral("/usr/bin/zerbalo")));
    qputenv("WINEPREFIX", prefix);
    // The trailing quote and blank mark where the prefix ends and the program's part begins.
    QVERIFY2(relative.contains(QStringLiteral("\nExec=env \"WINEPREFIX=") + QDir::currentPath() + QStringLiteral("/p1\" ")),
             qPrintable(relative));
}

// The window icon must offer 256 pixels, and its 32-pixel form must equal the packaged 32-pixel
// image.
void TestDesktop::windowCarriesThePackagedIcon()
{
    MainFixture f;
    MainWindow &w = f.start();
    const QIcon icon = w.windowIcon();
    // availableSizes lists the sizes the icon holds, so 256 must be among them.
    QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
    QImage packaged(QStringLiteral(":/icons/zerbalo-32.png"));
    QVERIFY(!packaged.isNull());
    // Both images are converted to one premultiplied format, so the comparison is between pixels
    // of the same layout.
    const QImage shown = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(shown.size(), packaged.size());
    QCOMPARE(shown, packaged.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// Links made behind the program's back after it started must still show as check marks.
void TestDesktop::marksFollowOutsideChanges()
{
    MainFixture f;
    f.p.mkdir(QStringLiteral("c/special/Desktop"));
    f.p.mkdir(QStringLiteral("c/special/Programs"));
    ShellFolders::setRootForTests(QStringLiteral("c:\\special"));
    MainWindow &w = f.start();
    // This desktop link is written after start, so only reading the folder again can notice it.
    f.p.write(QStringLiteral("c/special/Desktop/Zerbalo") + linkExtension(), "x");
    // The menu link has a lower-case name and an upper-case extension and still counts, so the
    // check ignores letter case.
    f.p.write(QStringLiteral("c/special/Programs/zerbalo") + linkExtension().toUpper(), "x");
    w.fileMenuOpened();
    QVERIFY(f.ui.desktopIconAction->isChecked());
    QVERIFY(f.ui.startMenuAction->isChecked());
    QVERIFY(!f.ui.autostartAction->isChecked());
    // refreshShortcutMarks updates the marks without the menu being opened.
    QFile::remove(f.p.host(QStringLiteral("c/special/Desktop/Zerbalo") + linkExtension()));
    w.refreshShortcutMarks();
    QVERIFY(!f.ui.desktopIconAction->isChecked());
}

// No answers are queued, so both questions are refused; nothing is run or started and the window
// stays visible.
void TestDesktop::cancelStartsNothing()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    f.ui.startTopasButton->click();
    f.ui.topasSetupAction->trigger();
    QCOMPARE(f.prompter.shown.size(), size_t(2));
    // The first question has cancel as its default button.
    QVERIFY(f.prompter.shown[0].defaultCancel);
    QVERIFY(launcher.runs.isEmpty() && launcher.starts.isEmpty());
    QVERIFY(w.isVisible());
}

// With Ok, the quoted program is run through the launcher and the window hides.
void TestDesktop::topasStartEndsProgram()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    f.prompter.answers.push_back(Prompter::Ok);
    f.ui.startTopasAction->trigger();
    // runs records the command text exactly as the window built it.
    QCOMPARE(launcher.runs, QStringList{"\"c:\\topas\\tpdta.exe\""});
    QVERIFY(!w.isVisible());
}

// The quoted command fails; because the path holds a blank, the window asks for a short path and
// starts that instead.
void TestDesktop::topasRetriesByShortPath()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    w.state.programPath = QStringLiteral("c:\\Program Files\\tpdta.exe");
    // failing makes the recorder report failure for exactly this command.
    launcher.failing << QStringLiteral("\"c:\\Program Files\\tpdta.exe\"");
    // shortPaths is what the recorder answers when asked for a short path.
    launcher.shortPaths << QStringLiteral("c:\\PROGRA~1\\tpdta.exe");
    f.prompter.answers.push_back(Prompter::Ok);
    f.ui.startTopasAction->trigger();
    // Only the short path is started, and the window hides as after a successful run.
    QCOMPARE(launcher.starts, QStringList{"c:\\PROGRA~1\\tpdta.exe"});
    QVERIFY(!w.isVisible());
}

// The start fails and the window stays open to show why.
void TestDesktop::failedTopasStartKeepsProgramOpen()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    w.state.programPath = QStringLiteral("c:\\fehlt\\tpdta.exe");
    launcher.failing << QStringLiteral("\"c:\\fehlt\\tpdta.exe\"");
    f.prompter.answers.push_back(Prompter::Ok);
    f.ui.startTopasAction->trigger();
    // No blank in the path: no second attempt.
    QVERIFY(launcher.starts.isEmpty());
    QVERIFY(w.isVisible());
    // Two boxes: the question, then the failure.
    QCOMPARE(f.prompter.shown.size(), size_t(2));
    QVERIFY(f.prompter.shown.back().text.startsWith(
        QStringLiteral("Das CAD-Programm konnte nicht gestartet werden:")));
    // The status line shows the failure number and its text with two blanks between.
    QCOMPARE(w.status(), QStringLiteral("53  Datei nicht gefunden"));
}

// Three starts decided later: success on the fourth ask, failure on the fourth ask with wine's
// complaint, and no decision until a key press makes the window stop waiting.
void TestDesktop::topasStartThroughWineIsWatched_data()
{
    QTest::addColumn<int>("decidedAt"); // the question that decides, 0: never
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("key");      // a key is pressed while it is undecided
    QTest::addColumn<bool>("open");     // the window stays open
    QTest::addColumn<QString>("status");
    // Success closes the window and leaves the status unmatched.
    QTest::newRow("Topas runs") << 4 << true << false << false << "";
    // Status is the failure number set in the watch, two blanks, then its description.
    QTest::newRow("wine complains") << 4 << false << false << true << "5  wine32 is missing";
    QTest::newRow("a key gives up waiting") << 0 << false << true << true
                                            << "Start des CAD-Programms nicht abgewartet: wine arbeitet noch";
}

// The window must stay responsive while it polls the pending start, and show the outcome once
// decided.
void TestDesktop::topasStartThroughWineIsWatched()
{
    QFETCH(int, decidedAt);
    QFETCH(bool, started);
    QFETCH(bool, key);
    QFETCH(bool, open);
    QFETCH(QString, status);
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    int asked = 0;
    // The watch gives no value until it has been asked decidedAt times, so with 0 it never
    // decides; on failure it fills the failure the window passed in.
    launcher.pending = [&](Launcher::Failure *failure) -> std::optional<bool> {
        if (++asked != decidedAt)
            return std::nullopt;
        if (!started)
            *failure = {5, QStringLiteral("wine32 is missing")};
        return started;
    };
    // topasStartWatched is emitted once the window stops watching, decided or given up.
    QSignalSpy decided(&w, &MainWindow::topasStartWatched);
    f.prompter.answers.push_back(Prompter::Ok);
    f.ui.startTopasAction->trigger();
    // The window does not wait for wine: it is painted and answers meanwhile.
    QVERIFY(w.isVisible());
    // A waiting cursor is set while the start is undecided and must be gone afterwards.
    QVERIFY(QGuiApplication::overrideCursor());
    if (key) {
        // After 300 ms of polling nothing is decided yet; for this row the key press is the only
        // way out.
        QTest::qWait(300);
        QVERIFY(decided.isEmpty());
        QTest::keyClick(f.ui.daysEdit, Qt::Key_7);
    }
    // Waits up to five seconds for the window to finish watching.
    QVERIFY(decided.wait(5000));
    QCOMPARE(w.isVisible(), open);
    QCOMPARE(w.status() == status, open);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // A key that gave up waiting typed nothing; a failure is also said in a box.
    QCOMPARE(f.ui.daysEdit->text(), QStringLiteral("3"));
    // A second box after the question appears only for a failure that was decided, not for one
    // given up.
    QCOMPARE(f.prompter.shown.size(), size_t(!started && !key ? 2 : 1));
}

// The setup path holds a blank: the quoted command fails, the window then starts the unquoted
// path, which fails too, and reports the failure in the status line and in a box.
void TestDesktop::setupFailureShownInStatus()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    w.state.programPath = QStringLiteral("c:\\Topas 5\\tpdta.exe");
    // The quoted form is what run receives first.
    launcher.failing << QStringLiteral("\"c:\\Topas 5\\setup.exe\"");
    // The unquoted form is what start receives on the second attempt.
    launcher.failing << QStringLiteral("c:\\Topas 5\\setup.exe");
    f.prompter.answers.push_back(Prompter::Ok);
    f.ui.topasSetupAction->trigger();
    // The question's first line names the CAD program followed by Setup.exe.
    QCOMPARE(f.prompter.shown.front().text.section(QStringLiteral("\r\n"), 0, 0),
             QStringLiteral("c:\\Topas 5\\tpdta.exe Setup.exe"));
    // Only the unquoted path was passed to start.
    QCOMPARE(launcher.starts, QStringList{"c:\\Topas 5\\setup.exe"});
    QCOMPARE(w.status(), QStringLiteral("53  Datei nicht gefunden"));
    QVERIFY(w.isVisible());
    QCOMPARE(f.prompter.shown.back().text,
             QStringLiteral("Das Setup-Programm konnte nicht gestartet werden:\r\n"
                            "c:\\Topas 5\\setup.exe\r\n\r\n53  Datei nicht gefunden"));
    // Without a blank in the path there is no second attempt, and the failure is said all the same.
    w.state.programPath = QStringLiteral("c:\\topas\\tpdta.exe");
    // Only the quoted command is made to fail, since no second attempt is expected for this path.
    launcher.failing << QStringLiteral("\"c:\\topas\\setup.exe\"");
    f.prompter.answers.push_back(Prompter::Ok);
    f.ui.topasSetupAction->trigger();
    QCOMPARE(f.prompter.shown.back().text,
             QStringLiteral("Das Setup-Programm konnte nicht gestartet werden:\r\n"
                            "c:\\topas\\setup.exe\r\n\r\n53  Datei nicht gefunden"));
}

// Each row is the body of a bash script placed on PATH as wine, whether the start should count as
// done, the description expected, and how long the test keeps asking.
void TestDesktop::wineThatCannotRunTheProgramIsAFailedStart_data()
{
    QTest::addColumn<QByteArray>("wine");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("giveUpMs"); // the caller stops asking after this long, 0: never
    // wine reports the problem on stderr yet exits 0, so success cannot be judged by exit code
    // alone; the expected description is the first of its two lines.
    QTest::newRow("32-bit program, 64-bit wine")
        << QByteArray("echo \"it looks like wine32 is missing, you should install it.\" >&2\n"
                      "echo \"wine: could not load kernel32.dll, status c0000135\" >&2\nexit 0\n")
        << false << "it looks like wine32 is missing, you should install it." << 0;
    // A single stderr line becomes the description, with the doubled backslash of the script
    // printed as one.
    QTest::newRow("bad exe format") << QByteArray(
                                           "echo \"wine: Bad EXE format for Z:\\\\x.exe.\" >&2\nexit 0\n")
                                    << false << "wine: Bad EXE format for Z:\\x.exe." << 0;
    // A non-zero exit gives a description built from the exit code.
    QTest::newRow("non-zero code") << QByteArray("exit 3\n") << false << "wine beendet mit Code 3" << 0;
    // Wine shows the running program's Windows path as its process's command line.
    QTest::newRow("program runs") << QByteArray("exec -a 'C:\\topas\\startwatch.exe' sleep 2\n") << true << "" << 0;
    // Wine without its 32-bit half shows the program's path for an instant before it gives up.
    QTest::newRow("path shown for an instant, then no 32-bit wine")
        << QByteArray("exec -a 'C:\\topas\\startwatch.exe' bash -c 'sleep 0.3; "
                      "echo \"it looks like wine32 is missing, you should install it.\" >&2; exit 0'\n")
        << false << "it looks like wine32 is missing, you should install it." << 0;
    // A clean exit with output on stdout only counts as a start.
    QTest::newRow("program ran and ended") << QByteArray("echo fertig\nexit 0\n") << true << "" << 0;
    // Wine's first set-up of a prefix outlasts any fixed watch.
    QTest::newRow("first set-up, then no 32-bit wine")
        << QByteArray("sleep 3\necho \"it looks like wine32 is missing, you should install it.\" >&2\nexit 0\n")
        << false << "it looks like wine32 is missing, you should install it." << 0;
    // Three seconds of first set-up before the program appears must not be taken as a failure.
    QTest::newRow("first set-up, then the program runs")
        << QByteArray("sleep 3\nexec -a 'C:\\topas\\startwatch.exe' sleep 2\n") << true << "" << 0;
    // Undecided for as long as wine works: the caller may stop asking.
    QTest::newRow("wine still works") << QByteArray("sleep 3\n") << false << "" << 1000;
}

// Starts a program through the real ProcessLauncher with the script above as wine, then polls its
// watch as the window would; skipped on Windows.
void TestDesktop::wineThatCannotRunTheProgramIsAFailedStart()
{
#ifdef Q_OS_WIN
    QSKIP("Windows starts programs itself");
#else
    QFETCH(QByteArray, wine);
    QFETCH(bool, started);
    QFETCH(QString, said);
    QFETCH(int, giveUpMs);
    TestPrefix p;
    // Puts a file at the program's path in the prefix, which startProgram is given as
    // c:\topas\startwatch.exe.
    p.write(QStringLiteral("c/topas/startwatch.exe"), "MZ");
    // A stand-in for wine, found first on PATH.
    QTemporaryDir bin;
    QFile script(bin.filePath(QStringLiteral("wine")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The row's body follows a bash shebang, so the exec and bash -c forms in the rows work.
    script.write("#!/bin/bash\n" + wine);
    script.close();
    // Only the owner may read, write and run the script, which is enough for this process.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The temporary folder goes first on PATH so that this script is found before any installed
    // wine.
    qputenv("PATH", bin.path().toUtf8() + ":" + path);
    ProcessLauncher real;
    Launcher::Failure failure;
    Launcher::Watch watch;
    QElapsedTimer took;
    took.start();
    // startProgram returns at once and leaves a watch to poll.
    QVERIFY(real.startProgram(QStringLiteral("c:\\topas\\startwatch.exe"), &failure, &watch));
    // PATH is restored right after the start, since only the start itself needs the script.
    qputenv("PATH", path);
    // Through wine the start is decided only later: asked as the window asks, every 50 ms.
    QVERIFY(watch);
    // ok stays empty until the watch decides.
    std::optional<bool> ok;
    // Polls every 50 ms; with giveUpMs 0 the loop ends only when the watch decides.
    while (!ok && (giveUpMs == 0 || took.elapsed() < giveUpMs)) {
        QThread::msleep(50);
        ok = watch(&failure);
    }
    // A result exists exactly when the row does not give up, and then it must match started.
    QCOMPARE(ok.has_value(), giveUpMs == 0);
    QCOMPARE(ok.value_or(false), started);
    // The description must match the row, empty for a success or an undecided start.
    QCOMPARE(failure.description, said);
    // A program that runs is seen once it has run for a moment, not after its end.
    if (started && wine.contains("exec -a"))
        QVERIFY2(took.elapsed() < (wine.startsWith("sleep 3") ? 4900 : 1900), qPrintable(QString::number(took.elapsed())));
#endif
}

// Both actions run through the launcher: explorer on the models folder and the homepage.
void TestDesktop::explorerAndHomepage()
{
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.explorerAction->trigger();
    f.ui.homepageAction->trigger();
    QCOMPARE(launcher.runs, QStringList({"explorer c:\\topas\\models\\", ExternalPrograms::homepage()}));
    QCOMPARE(f.ui.homepageAction->text(), ExternalPrograms::homepage());
    // Making the explorer command fail must produce the error text in the status line.
    launcher.failing << QStringLiteral("explorer c:\\topas\\models\\");
    f.ui.explorerButton->click();
    QCOMPARE(w.status(), QStringLiteral("FEHLER. Datei oder Programm [Explorer] nicht gefunden."));
}

// Runs a script through the real ProcessLauncher; the script writes trace.txt next to itself to
// show it ran.
void TestDesktop::realStartLeavesTrace()
{
    TestPrefix p;
#ifdef Q_OS_WIN
    // On Windows the stand-in is a batch file, which the system starts as it starts a program.
    p.write(QStringLiteral("c/Topas 5/tpdta.bat"), "@echo started > \"%~dp0trace.txt\"\r\n");
    // The command gives the folder and file in other letter case than they were written with.
    const QString program = QStringLiteral("\"C:\\topas 5\\TPDTA.BAT\"");
#else
    // The script writes trace.txt in its own folder, whatever the working directory is.
    p.write(QStringLiteral("c/Topas 5/tpdta.exe"),
            "#!/bin/sh\necho started > \"$(dirname \"$0\")/trace.txt\"\n");
    QFile::setPermissions(p.host(QStringLiteral("c/Topas 5/tpdta.exe")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString program = QStringLiteral("\"C:\\topas 5\\TPDTA.EXE\"");
#endif
    // This is the real launcher, not the recorder that init installed.
    ProcessLauncher real;
    Launcher::Failure failure;
    QVERIFY2(real.run(program, &failure),
             qPrintable(QString::number(failure.number) + QLatin1Char(' ') + failure.description));
    // run does not wait for the program, so the trace file is awaited for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(p.exists(QStringLiteral("c/Topas 5/trace.txt")), 10000);
    // A missing program fails with failure number 53.
    QVERIFY(!real.run(QStringLiteral("\"c:\\Topas 5\\fehlt.exe\""), &failure));
    QCOMPARE(failure.number, 53);
#ifndef Q_OS_WIN
    // Away from Windows there are no short names: the path itself, while the file is there.
    QCOMPARE(real.shortPath(QStringLiteral("c:\\topas 5\\tpdta.exe")),
             QStringLiteral("c:\\topas 5\\tpdta.exe"));
#endif
    // shortPath of a missing file is empty on every system.
    QVERIFY(real.shortPath(QStringLiteral("c:\\fehlt.exe")).isEmpty());
}

// QTEST_MAIN creates a full application object, which the window, its icon and the key clicks
// need.
QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
