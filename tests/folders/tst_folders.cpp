#include "MainFixture.h"

#include "folders/Dialog.h"
#include "folders/FileChooser.h"
#include "options/BatchOptionen.h"

#include <QTest>

class TestFolders : public QObject
{
    Q_OBJECT
private slots:
    void init() { FileChooser::setInstance(&chooser); }
    void cleanup()
    {
        FileChooser::setInstance(nullptr);
        chooser.results.clear();
        chooser.asked.clear();
    }

    void firstReadIsNestedInTheDialogsLoad();
    void okWithValidPaths();
    void okReportsOnlyTheLastFailure_data();
    void okReportsOnlyTheLastFailure();
    void settingsSurviveRestart();
    void browse_data();
    void browse();
    void browseAsksWithPresetsAndFilters();
    void cancelThenReopenStartsFromTheFile();
    void openersShowTheSameDialog();
    void escClosesTheDialog();
    void optionenShowsRenderOptions();

private:
    ScriptedFileChooser chooser;
};

void TestFolders::firstReadIsNestedInTheDialogsLoad()
{
    MainFixture f;
    f.p.write(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"), "x:\\nichts\\batch\\\r\n");
    frmMain &w = f.start();
    // The file's recognised line wins even for a folder that does not exist ...
    QCOMPARE(w.s.Batchpfad, QStringLiteral("x:\\nichts\\batch\\"));
    // ... while the dialog's boxes hold validated values.
    QCOMPARE(w.dialog->Text1->text(), QStringLiteral("c:\\topas\\batch\\"));
    QCOMPARE(w.s.Modelpfad, QStringLiteral("c:\\topas\\models\\"));
    QCOMPARE(w.dialog->Text2->text(), QStringLiteral("c:\\topas\\models\\"));
    QCOMPARE(w.s.Programmpfad, QStringLiteral("c:\\topas\\tpdta.exe"));
    // The set list stays where it was: the batch folder does not exist.
    QVERIFY(w.File2->path() != QStringLiteral("x:\\nichts\\batch"));
}

void TestFolders::okWithValidPaths()
{
    MainFixture f;
    f.p.write(QStringLiteral("d/jobs/batch/a.set"), "x");
    f.p.write(QStringLiteral("d/models/m.mdl"), "x");
    f.p.mkdir(QStringLiteral("d/pictures"));
    f.p.write(QStringLiteral("d/topas/tpdta.exe"), "x");
    frmMain &w = f.start();
    w.showFolderDialog();
    Dialog *d = w.dialog;
    d->Text1->setText(QStringLiteral("d:\\jobs\\batch\\"));
    d->Text2->setText(QStringLiteral("d:\\models\\"));
    d->Text3->setText(QStringLiteral("d:\\pictures\\"));
    d->Text4->setText(QStringLiteral("d:\\topas\\tpdta.exe"));
    d->OKButton->click();
    QCOMPARE(d->Label5->text(), QString());
    QCOMPARE(f.p.read(QStringLiteral("c/prog/BatchOrdner_Optionen.txt")),
             QByteArray("d:\\jobs\\batch\\\r\nd:\\models\\\r\nd:\\pictures\\\r\nd:\\topas\\tpdta.exe\r\n"));
    QCOMPARE(w.File1->path(), QStringLiteral("d:\\models"));
    QCOMPARE(w.File1->entries(), QStringList{"m.mdl"});
    QCOMPARE(w.File2->path(), QStringLiteral("d:\\jobs\\batch"));
    QCOMPARE(w.Label5->text(), QStringLiteral("1"));
    QCOMPARE(w.Label8->text(), QStringLiteral("d:\\pictures\\"));
    QCOMPARE(w.s.Programmpfad, QStringLiteral("d:\\topas\\tpdta.exe"));
    QVERIFY(d->isVisible());
}

void TestFolders::okReportsOnlyTheLastFailure_data()
{
    QTest::addColumn<QString>("models");
    QTest::addColumn<QString>("pictures");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("message");
    QTest::newRow("models missing") << "x:\\nichts\\" << "c:\\topas\\pictures\\" << "c:\\topas\\tpdta.exe"
                                    << "x:\\nichts\\      Pfad nicht gefunden!";
    QTest::newRow("pictures and program missing") << "c:\\topas\\models\\" << "x:\\bilder\\" << "c:\\nix.exe"
                                                  << "c:\\nix.exe      Datei nicht gefunden!";
}

void TestFolders::okReportsOnlyTheLastFailure()
{
    QFETCH(QString, models);
    QFETCH(QString, pictures);
    QFETCH(QString, program);
    QFETCH(QString, message);
    MainFixture f;
    frmMain &w = f.start();
    w.showFolderDialog();
    Dialog *d = w.dialog;
    d->Text2->setText(models);
    d->Text3->setText(pictures);
    d->Text4->setText(program);
    d->OKButton->click();
    QCOMPARE(d->Label5->text(), message);
    // Stored all the same.
    QVERIFY(QString::fromLatin1(f.p.read(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"))).contains(models));
    QCOMPARE(w.s.Modelpfad, models);
    QCOMPARE(w.File1->path(), QStringLiteral("c:\\topas\\models"));
}

void TestFolders::settingsSurviveRestart()
{
    MainFixture f;
    {
        frmMain &w = f.start();
        w.showFolderDialog();
        w.dialog->Text1->setText(QStringLiteral("e:\\jobs\\"));
        w.dialog->Text4->setText(QStringLiteral("c:\\topas\\batch\\start.exe"));
        w.dialog->OKButton->click();
    }
    f.p.write(QStringLiteral("c/topas/batch/start.exe"), "x");
    frmMain &again = f.start();
    QCOMPARE(again.s.Batchpfad, QStringLiteral("e:\\jobs\\"));
    QCOMPARE(again.s.Programmpfad, QStringLiteral("c:\\topas\\batch\\start.exe"));
    QCOMPARE(again.s.Modelpfad, QStringLiteral("c:\\topas\\models\\"));
}

void TestFolders::browse_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("box");
    QTest::newRow("folder opened, preset left") << "Command1"
                                                << "d:\\jobs\\Nur Ordner öffnen, danach Öffnen drücken"
                                                << "d:\\jobs\\";
    QTest::newRow("file picked for a folder row") << "Command1" << "d:\\jobs\\a.set" << "c:\\topas\\batch\\";
    QTest::newRow("cancel") << "Command2" << "Nur Ordner öffnen, danach Öffnen drücken" << "c:\\topas\\models\\";
    QTest::newRow("missing folder") << "Command3" << "d:\\nichts\\Nur Ordner öffnen, danach Öffnen drücken"
                                    << "c:\\topas\\pictures\\";
    QTest::newRow("program picked") << "Command5" << "d:\\jobs\\tpdta.exe" << "d:\\jobs\\tpdta.exe";
    QTest::newRow("program cancelled") << "Command5" << "Programm wählen. Pfad öffnen." << "c:\\topas\\tpdta.exe";
}

void TestFolders::browse()
{
    QFETCH(QString, button);
    QFETCH(QString, result);
    QFETCH(QString, box);
    MainFixture f;
    f.p.write(QStringLiteral("d/jobs/a.set"), "x");
    f.p.write(QStringLiteral("d/jobs/tpdta.exe"), "x");
    frmMain &w = f.start();
    w.showFolderDialog();
    Dialog *d = w.dialog;
    chooser.results.push_back(result);
    d->findChild<QPushButton *>(button)->click();
    QLineEdit *target = button == QLatin1String("Command1")   ? d->Text1
                        : button == QLatin1String("Command2") ? d->Text2
                        : button == QLatin1String("Command3") ? d->Text3
                                                              : d->Text4;
    QCOMPARE(target->text(), box);
    // Nothing is stored until OK.
    QCOMPARE(w.s.Batchpfad, QStringLiteral("c:\\topas\\batch\\"));
}

void TestFolders::browseAsksWithPresetsAndFilters()
{
    MainFixture f;
    frmMain &w = f.start();
    w.showFolderDialog();
    w.dialog->Command1->click();
    w.dialog->Command5->click();
    QCOMPARE(chooser.asked.size(), size_t(2));
    const FileChooser::Request &folder = chooser.asked[0];
    QCOMPARE(folder.title, QStringLiteral("Nur Ordner öffnen."));
    QCOMPARE(folder.presetName, QStringLiteral("Nur Ordner öffnen, danach Öffnen drücken"));
    QCOMPARE(folder.initialFolder, QStringLiteral("c:\\topas\\batch\\"));
    QCOMPARE(folder.filters.value(0).first, QStringLiteral("Modelle (*.que;*.set)"));
    QCOMPARE(folder.filters.value(1).first, QStringLiteral("Alle Dateien (*.*)"));
    QCOMPARE(folder.selectedFilter, 2);
    const FileChooser::Request &program = chooser.asked[1];
    QCOMPARE(program.title, QStringLiteral("Programm suchen"));
    QCOMPARE(program.filters.value(0), qMakePair(QStringLiteral("Programm  (TPDTA.EXE)"), QStringLiteral("*.exe")));
    QCOMPARE(program.selectedFilter, 1);
}

void TestFolders::cancelThenReopenStartsFromTheFile()
{
    MainFixture f;
    f.p.mkdir(QStringLiteral("d/jobs"));
    frmMain &w = f.start();
    w.showFolderDialog();
    w.dialog->Text1->setText(QStringLiteral("d:\\jobs\\"));
    w.dialog->Text4->setText(QStringLiteral("c:\\anderes.exe"));
    w.dialog->CancelButton->click();
    QVERIFY(!w.dialog);
    QCOMPARE(w.s.Batchpfad, QStringLiteral("c:\\topas\\batch\\"));
    w.showFolderDialog();
    QCOMPARE(w.dialog->Text1->text(), QStringLiteral("c:\\topas\\batch\\"));
    QCOMPARE(w.dialog->Text4->text(), QStringLiteral("c:\\topas\\tpdta.exe"));
    QVERIFY(w.dialog->isVisible());
}

void TestFolders::openersShowTheSameDialog()
{
    MainFixture f;
    frmMain &w = f.start();
    Dialog *loaded = w.dialog;
    w.Command6->click();
    QCOMPARE(w.dialog.data(), loaded);
    QVERIFY(loaded->isVisible());
    loaded->Text1->setText(QStringLiteral("getippt"));
    w.mnuSetOptionen->trigger();
    w.mnuModelsOptionen->trigger();
    w.mnuBatchOptionen1->trigger();
    QTest::mouseClick(w.Label8, Qt::LeftButton);
    QCOMPARE(w.dialog.data(), loaded);
    QCOMPARE(loaded->Text1->text(), QStringLiteral("getippt"));
    QCOMPARE(w.mnuSetOptionen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
}

void TestFolders::escClosesTheDialog()
{
    MainFixture f;
    frmMain &w = f.start();
    w.showFolderDialog();
    QTest::keyRelease(w.dialog->Text2, Qt::Key_Escape);
    QVERIFY(!w.dialog);
}

void TestFolders::optionenShowsRenderOptions()
{
    MainFixture f;
    frmMain &w = f.start();
    w.showFolderDialog();
    w.dialog->Command4->click();
    QVERIFY(w.batchOptionen);
    QVERIFY(w.batchOptionen->isVisible());
    QVERIFY(w.dialog->isVisible());
}

QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
