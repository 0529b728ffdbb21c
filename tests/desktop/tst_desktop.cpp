#include "MainFixture.h"

#include "desktop/ExternalPrograms.h"
#include "desktop/ShellLink.h"
#include "desktop/Shortcuts.h"
#include "desktop/ShellFolders.h"
#include "platform/Launcher.h"
#include "platform/ProcessLauncher.h"

#include <QAction>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

class TestDesktop : public QObject
{
    Q_OBJECT
private slots:
    void init() { Launcher::setInstance(&launcher); }
    void cleanup()
    {
        Launcher::setInstance(nullptr);
        launcher = RecordingLauncher();
        ShellFolders::setRootForTests(QString());
    }

    void shellLinkReadByIndependentReader();
    void expandEnvironmentStrings();
    void commandTexts_data();
    void commandTexts();
    void questionsLineByLine();

    void desktopAndAutostartToggle();
    void startMenuEntryAsksFirst();
    void startMenuWithoutProgrammeFolder();
    void marksFollowOutsideChanges();

    void cancelStartsNothing();
    void topasStartEndsProgram();
    void topasRetriesByShortPath();
    void failedTopasStartKeepsProgramOpen();
    void setupFailureShownInStatus();
    void explorerAndHomepage();
    void realStartLeavesTrace();

private:
    RecordingLauncher launcher;
};

void TestDesktop::shellLinkReadByIndependentReader()
{
    const QString lnkinfo = QStandardPaths::findExecutable(QStringLiteral("lnkinfo"));
    if (lnkinfo.isEmpty())
        QSKIP("lnkinfo (liblnk-utils) is not installed");
    ShellLink link;
    link.targetPath = QStringLiteral("c:\\Programme\\Zerbalo\\zerbalo.exe");
    link.workingDirectory = QStringLiteral("c:\\Programme\\Zerbalo");
    link.windowStyle = 4;
    link.iconLocation = link.targetPath + QStringLiteral(", 0");
    const QByteArray bytes = link.bytes();
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("Zerbalo.lnk")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QProcess p;
    p.start(lnkinfo, {f.fileName()});
    QVERIFY(p.waitForFinished(10000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("Local path\t\t\t: c:\\Programme\\Zerbalo\\zerbalo.exe")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Working directory\t\t: c:\\Programme\\Zerbalo\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Icon location\t\t\t: c:\\Programme\\Zerbalo\\zerbalo.exe\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Icon index\t\t\t: 0")), qPrintable(out));
    // This lnkinfo prints 0 for every show command, so the header field is read here directly.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 60), quint32(4));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData()), quint32(0x4C));
}

void TestDesktop::expandEnvironmentStrings()
{
    qputenv("ZERBALO_TEST_DIR", "c:\\prog");
    QCOMPARE(::expandEnvironmentStrings(QStringLiteral("%ZERBALO_TEST_DIR%\\x.exe, 0")), QStringLiteral("c:\\prog\\x.exe, 0"));
    QCOMPARE(::expandEnvironmentStrings(QStringLiteral("%NOT_SET_ANYWHERE%\\x")), QStringLiteral("%NOT_SET_ANYWHERE%\\x"));
    QCOMPARE(::expandEnvironmentStrings(QStringLiteral("100% sicher")), QStringLiteral("100% sicher"));
}

void TestDesktop::commandTexts_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("models");
    QTest::addColumn<QString>("topas");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("explorer");
    QTest::newRow("plain") << "c:\\topas\\tpdta.exe" << "c:\\topas\\models\\" << "\"c:\\topas\\tpdta.exe\""
                           << "\"c:\\topas\\setup.exe\"" << "explorer c:\\topas\\models\\";
    QTest::newRow("blanks") << "c:\\Program Files\\Topas\\run.exe" << "d:\\Meine Modelle\\"
                            << "\"c:\\Program Files\\Topas\\run.exe\"" << "\"c:\\Program Files\\Topas\\setup.exe\""
                            << "explorer d:\\Meine Modelle\\";
    QTest::newRow("drive root") << "c:\\tpdta.exe" << "d:\\" << "\"c:\\tpdta.exe\"" << "\"c:\\\\setup.exe\""
                                << "explorer d:\\";
}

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

void TestDesktop::questionsLineByLine()
{
    const QStringList topas = ExternalPrograms::topasQuestion(QStringLiteral("c:\\topas\\tpdta.exe")).split(QStringLiteral("\r\n"));
    QCOMPARE(topas, QStringList({"c:\\topas\\tpdta.exe", "",
                                 "Achtung: Einstellungen beachten (>Neustart. Alle offenen Dokumente vorher beenden.)",
                                 "Siehe Programmdatei tpdta.exe, rechte Maustaste, Eigenschaften, Programme, Erweitert, "
                                 "MS-DOS-Modus, Konfiguration)",
                                 "Wegen Speicherbedarf Programm allein starten.", "", "Beenden und CAD-Programm starten?", ""}));
    const QStringList setup = ExternalPrograms::setupQuestion(QStringLiteral("c:\\topas\\tpdta.exe")).split(QStringLiteral("\r\n"));
    QCOMPARE(setup, QStringList({"c:\\topas\\tpdta.exe Setup.exe", "",
                                 "Achtung: Einstellungen beachten. (>Neustart. Alle offenen Dokumente vorher beenden.)",
                                 "Siehe Programmdatei setup.exe, rechte Maustaste, Eigenschaften, Programme, Erweitert, "
                                 "MS-DOS-Modus, Konfiguration)",
                                 "", "CAD-Setup-Programm starten?", ""}));
}

void TestDesktop::desktopAndAutostartToggle()
{
    MainFixture f;
    f.p.mkdir(QStringLiteral("c/special/Desktop"));
    f.p.mkdir(QStringLiteral("c/special/Startup"));
    ShellFolders::setRootForTests(QStringLiteral("c:\\special"));
    MainWindow &w = f.start();
    w.fileMenuOpened();
    QVERIFY(!w.desktopIconAction->isChecked());
    w.desktopIconAction->trigger();
    QVERIFY(f.p.exists(QStringLiteral("c/special/Desktop/Zerbalo.lnk")));
    QVERIFY(w.desktopIconAction->isChecked());
    const QByteArray link = f.p.read(QStringLiteral("c/special/Desktop/Zerbalo.lnk"));
    const QByteArray target = "c:\\prog\\" + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLatin1();
    QVERIFY(link.contains(target));
    w.desktopIconAction->trigger();
    QVERIFY(!f.p.exists(QStringLiteral("c/special/Desktop/Zerbalo.lnk")));
    QVERIFY(!w.desktopIconAction->isChecked());
    w.autostartAction->trigger();
    QVERIFY(f.p.exists(QStringLiteral("c/special/Startup/Zerbalo.lnk")));
    QVERIFY(w.autostartAction->isChecked());
}

void TestDesktop::startMenuEntryAsksFirst()
{
    MainFixture f;
    f.p.mkdir(QStringLiteral("c/special/StartMenu/programme"));
    ShellFolders::setRootForTests(QStringLiteral("c:\\special"));
    MainWindow &w = f.start();
    w.startMenuAction->trigger();
    QCOMPARE(f.shownTexts(), QStringList{"Programm merken.\r\nEintrag in Start-Programme?\r\n"});
    QCOMPARE(f.prompter.shown.back().title, QStringLiteral("Zerbalo"));
    QVERIFY(!f.p.exists(QStringLiteral("c/special/StartMenu/programme/Zerbalo.lnk")));
    f.prompter.answers.push_back(Prompter::Ok);
    w.startMenuAction->trigger();
    QVERIFY(f.p.exists(QStringLiteral("c/special/StartMenu/programme/Zerbalo.lnk")));
    // Removing asks nothing.
    w.startMenuAction->trigger();
    QCOMPARE(f.prompter.shown.size(), size_t(2));
    QVERIFY(!f.p.exists(QStringLiteral("c/special/StartMenu/programme/Zerbalo.lnk")));
}

void TestDesktop::startMenuWithoutProgrammeFolder()
{
    MainFixture f;
    f.p.mkdir(QStringLiteral("c/special/StartMenu"));
    ShellFolders::setRootForTests(QStringLiteral("c:\\special"));
    MainWindow &w = f.start();
    f.prompter.answers.push_back(Prompter::Ok);
    w.startMenuAction->trigger();
    QVERIFY(!f.p.exists(QStringLiteral("c/special/StartMenu/programme")));
    w.fileMenuOpened();
    QVERIFY(!w.startMenuAction->isChecked());
}

void TestDesktop::marksFollowOutsideChanges()
{
    MainFixture f;
    f.p.mkdir(QStringLiteral("c/special/Desktop"));
    f.p.mkdir(QStringLiteral("c/special/StartMenu/programme"));
    ShellFolders::setRootForTests(QStringLiteral("c:\\special"));
    MainWindow &w = f.start();
    f.p.write(QStringLiteral("c/special/Desktop/Zerbalo.lnk"), "x");
    f.p.write(QStringLiteral("c/special/StartMenu/programme/zerbalo.LNK"), "x");
    w.fileMenuOpened();
    QVERIFY(w.desktopIconAction->isChecked());
    QVERIFY(w.startMenuAction->isChecked());
    QVERIFY(!w.autostartAction->isChecked());
    QFile::remove(f.p.host(QStringLiteral("c/special/Desktop/Zerbalo.lnk")));
    w.refreshShortcutMarks();
    QVERIFY(!w.desktopIconAction->isChecked());
}

void TestDesktop::cancelStartsNothing()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    w.startTopasButton->click();
    w.topasSetupAction->trigger();
    QCOMPARE(f.prompter.shown.size(), size_t(2));
    QVERIFY(f.prompter.shown[0].defaultCancel);
    QVERIFY(launcher.runs.isEmpty() && launcher.starts.isEmpty());
    QVERIFY(w.isVisible());
}

void TestDesktop::topasStartEndsProgram()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    f.prompter.answers.push_back(Prompter::Ok);
    w.startTopasAction->trigger();
    QCOMPARE(launcher.runs, QStringList{"\"c:\\topas\\tpdta.exe\""});
    QVERIFY(!w.isVisible());
}

void TestDesktop::topasRetriesByShortPath()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    w.state.programPath = QStringLiteral("c:\\Program Files\\tpdta.exe");
    launcher.failing << QStringLiteral("\"c:\\Program Files\\tpdta.exe\"");
    launcher.shortPaths << QStringLiteral("c:\\PROGRA~1\\tpdta.exe");
    f.prompter.answers.push_back(Prompter::Ok);
    w.startTopasAction->trigger();
    QCOMPARE(launcher.starts, QStringList{"c:\\PROGRA~1\\tpdta.exe"});
    QVERIFY(!w.isVisible());
}

void TestDesktop::failedTopasStartKeepsProgramOpen()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    w.state.programPath = QStringLiteral("c:\\fehlt\\tpdta.exe");
    launcher.failing << QStringLiteral("\"c:\\fehlt\\tpdta.exe\"");
    f.prompter.answers.push_back(Prompter::Ok);
    w.startTopasAction->trigger();
    // No blank in the path: no second attempt.
    QVERIFY(launcher.starts.isEmpty());
    QVERIFY(w.isVisible());
    QCOMPARE(f.prompter.shown.size(), size_t(2));
    QVERIFY(f.prompter.shown.back().text.startsWith(QStringLiteral("Das CAD-Programm konnte nicht gestartet werden:")));
    QCOMPARE(w.status(), QStringLiteral("53  Datei nicht gefunden"));
}

void TestDesktop::setupFailureShownInStatus()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    w.state.programPath = QStringLiteral("c:\\Topas 5\\tpdta.exe");
    launcher.failing << QStringLiteral("\"c:\\Topas 5\\setup.exe\"");
    launcher.failing << QStringLiteral("c:\\Topas 5\\setup.exe");
    f.prompter.answers.push_back(Prompter::Ok);
    w.topasSetupAction->trigger();
    QCOMPARE(f.prompter.shown.front().text.section(QStringLiteral("\r\n"), 0, 0),
             QStringLiteral("c:\\Topas 5\\tpdta.exe Setup.exe"));
    QCOMPARE(launcher.starts, QStringList{"c:\\Topas 5\\setup.exe"});
    QCOMPARE(w.status(), QStringLiteral("53  Datei nicht gefunden"));
    QVERIFY(w.isVisible());
}

void TestDesktop::explorerAndHomepage()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.explorerAction->trigger();
    w.homepageAction->trigger();
    QCOMPARE(launcher.runs, QStringList({"explorer c:\\topas\\models\\", ExternalPrograms::homepage()}));
    QCOMPARE(w.homepageAction->text(), ExternalPrograms::homepage());
    launcher.failing << QStringLiteral("explorer c:\\topas\\models\\");
    w.explorerButton->click();
    QCOMPARE(w.status(), QStringLiteral("FEHLER. Datei oder Programm [Explorer] nicht gefunden."));
}

void TestDesktop::realStartLeavesTrace()
{
    TestPrefix p;
    p.write(QStringLiteral("c/Topas 5/tpdta.exe"), "#!/bin/sh\necho started > \"$(dirname \"$0\")/trace.txt\"\n");
    QFile::setPermissions(p.host(QStringLiteral("c/Topas 5/tpdta.exe")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ProcessLauncher real;
    Launcher::Failure failure;
    QVERIFY(real.run(QStringLiteral("\"C:\\topas 5\\TPDTA.EXE\""), &failure));
    QTRY_VERIFY_WITH_TIMEOUT(p.exists(QStringLiteral("c/Topas 5/trace.txt")), 10000);
    QVERIFY(!real.run(QStringLiteral("\"c:\\Topas 5\\fehlt.exe\""), &failure));
    QCOMPARE(failure.number, 53);
    QCOMPARE(real.shortPath(QStringLiteral("c:\\topas 5\\tpdta.exe")), QStringLiteral("c:\\topas 5\\tpdta.exe"));
    QVERIFY(real.shortPath(QStringLiteral("c:\\fehlt.exe")).isEmpty());
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
