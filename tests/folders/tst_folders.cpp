/*
 * Drives the main window's folder dialog through MainFixture, which prepares a prefix with a
 * settings file and starts the window. The four boxes (batch, models, pictures, program) are
 * checked in several ways: as loading fills them from BatchOrdner_Optionen.txt, as OK validates,
 * stores and applies them to the lists, and as the browse buttons fill them from a scripted
 * FileChooser. init installs the scripted chooser before each test, and cleanup removes it and
 * empties its queued answers and recorded requests, so nothing carries from one test into the
 * next. The one test that injects a write fault switches it off again itself, right after the
 * click that needs it.
 */
#include "MainFixture.h"

#include "folders/FileChooser.h"
#include "folders/FolderDialog.h"
#include "options/RenderOptionsDialog.h"
#include "core/QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QTest>

#include <map>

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

    void firstReadIsNestedInTheDialogsLoading();
    void okWithValidPaths();
    void okReportsOnlyTheLastFailure_data();
    void okReportsOnlyTheLastFailure();
    void settingsSurviveRestart();
    void okStoresWhatTheNextStartReads_data();
    void okStoresWhatTheNextStartReads();
    void failedSaveIsSaidAndTheConfirmedFoldersStay();
    void characterOutsideTheCodePageIsRefused();
    void browse_data();
    void browse();
    void browseAsksWithPresetsAndFilters();
    void cancelThenReopenStartsFromTheFile();
    void openersShowTheSameDialog();
    void escClosesTheDialog();
    void optionsButtonShowsRenderOptions();
    void fileDialogSpeaksGerman();

private:
    // results is the queue of answers the browse buttons take in order; asked records each request
    // made. Both are filled within one test and emptied in cleanup.
    ScriptedFileChooser chooser;
};

void TestFolders::firstReadIsNestedInTheDialogsLoading()
{
    MainFixture f;
    // The file holds only a batch line, ending in CR LF, that points to a folder which does not
    // exist.
    f.p.write(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"), "x:\\nichts\\batch\\\r\n");
    MainWindow &w = f.start();
    // The file's recognised line wins even for a folder that does not exist ...
    QCOMPARE(w.state.batchFolder, QStringLiteral("x:\\nichts\\batch\\"));
    // ... while the dialog's boxes hold validated values.
    QCOMPARE(w.folderDialog->batchEdit->text(), QStringLiteral("c:\\topas\\batch\\"));
    // The lines the file lacks fall back to the defaults below c:\topas.
    QCOMPARE(w.state.modelsFolder, QStringLiteral("c:\\topas\\models\\"));
    QCOMPARE(w.folderDialog->modelsEdit->text(), QStringLiteral("c:\\topas\\models\\"));
    QCOMPARE(w.state.programPath, QStringLiteral("c:\\topas\\tpdta.exe"));
    // The set list stays where it was: the batch folder does not exist.
    QVERIFY(f.ui.setList->path() != QStringLiteral("x:\\nichts\\batch"));
}

void TestFolders::okWithValidPaths()
{
    MainFixture f;
    // Every target exists on drive d before start, so OK passes validation and every list moves.
    f.p.write(QStringLiteral("d/jobs/batch/a.set"), "x");
    f.p.write(QStringLiteral("d/models/m.mdl"), "x");
    f.p.mkdir(QStringLiteral("d/pictures"));
    f.p.write(QStringLiteral("d/topas/tpdta.exe"), "x");
    MainWindow &w = f.start();
    w.showFolderDialog();
    FolderDialog *d = w.folderDialog;
    d->batchEdit->setText(QStringLiteral("d:\\jobs\\batch\\"));
    d->modelsEdit->setText(QStringLiteral("d:\\models\\"));
    d->picturesEdit->setText(QStringLiteral("d:\\pictures\\"));
    d->programEdit->setText(QStringLiteral("d:\\topas\\tpdta.exe"));
    d->okButton->click();
    QCOMPARE(d->errorLabel->text(), QString());
    // The file holds the four values in box order, each ending in CR LF, followed by a closing
    // line that names them.
    QCOMPARE(f.p.read(QStringLiteral("c/prog/BatchOrdner_Optionen.txt")),
             QByteArray("d:\\jobs\\batch\\\r\nd:\\models\\\r\nd:\\pictures\\\r\nd:\\topas\\tpdta.exe\r\n"
                        "#Zerbalo: Batch, Modelle, Bilder, Programm\r\n"));
    // The lists show folders without the final backslash, while state and the pictures label keep
    // it.
    QCOMPARE(f.ui.modelList->path(), QStringLiteral("d:\\models"));
    QCOMPARE(f.ui.modelList->entries(), QStringList{"m.mdl"});
    QCOMPARE(f.ui.setList->path(), QStringLiteral("d:\\jobs\\batch"));
    // The count reflects the one a.set written in the batch folder.
    QCOMPARE(f.ui.setCountLabel->text(), QStringLiteral("1"));
    QCOMPARE(f.ui.picturesFolderLabel->text(), QStringLiteral("d:\\pictures\\"));
    QCOMPARE(w.state.programPath, QStringLiteral("d:\\topas\\tpdta.exe"));
    // OK applies the values without closing the dialog.
    QVERIFY(d->isVisible());
}

void TestFolders::okReportsOnlyTheLastFailure_data()
{
    // In the second row both pictures and program fail, yet the label shows only the program's
    // message, the last one checked. Folders report Pfad nicht gefunden and files Datei nicht
    // gefunden, each after the path and six blanks.
    QTest::addColumn<QString>("models");
    QTest::addColumn<QString>("pictures");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("message");
    QTest::newRow("models missing") << "x:\\nichts\\"
                                    << "c:\\topas\\pictures\\"
                                    << "c:\\topas\\tpdta.exe"
                                    << "x:\\nichts\\      Pfad nicht gefunden!";
    QTest::newRow("pictures and program missing") << "c:\\topas\\models\\"
                                                  << "x:\\bilder\\"
                                                  << "c:\\nix.exe"
                                                  << "c:\\nix.exe      Datei nicht gefunden!";
}

void TestFolders::okReportsOnlyTheLastFailure()
{
    QFETCH(QString, models);
    QFETCH(QString, pictures);
    QFETCH(QString, program);
    QFETCH(QString, message);
    MainFixture f;
    MainWindow &w = f.start();
    w.showFolderDialog();
    FolderDialog *d = w.folderDialog;
    d->modelsEdit->setText(models);
    d->picturesEdit->setText(pictures);
    d->programEdit->setText(program);
    d->okButton->click();
    QCOMPARE(d->errorLabel->text(), message);
    // Stored all the same.
    QVERIFY(
        QString::fromLatin1(f.p.read(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"))).contains(models));
    QCOMPARE(w.state.modelsFolder, models);
    // In both rows the model list ends on c:\topas\models: a missing models folder does not move
    // it, and in the second row that is the folder typed.
    QCOMPARE(f.ui.modelList->path(), QStringLiteral("c:\\topas\\models"));
}

void TestFolders::settingsSurviveRestart()
{
    // The block keeps the first window's reference from being used after start builds a new
    // window, which reads the file the first one's OK wrote.
    MainFixture f;
    {
        MainWindow &w = f.start();
        w.showFolderDialog();
        w.folderDialog->batchEdit->setText(QStringLiteral("e:\\jobs\\"));
        w.folderDialog->programEdit->setText(QStringLiteral("c:\\topas\\batch\\start.exe"));
        w.folderDialog->okButton->click();
    }
    // The program file is written only after OK, so the path was stored while the file was still
    // missing; the restart then finds it there.
    f.p.write(QStringLiteral("c/topas/batch/start.exe"), "x");
    MainWindow &again = f.start();
    QCOMPARE(again.state.batchFolder, QStringLiteral("e:\\jobs\\"));
    QCOMPARE(again.state.programPath, QStringLiteral("c:\\topas\\batch\\start.exe"));
    QCOMPARE(again.state.modelsFolder, QStringLiteral("c:\\topas\\models\\"));
}

void TestFolders::okStoresWhatTheNextStartReads_data()
{
    // Rows cover folders nested inside one another, a program inside the batch folder that is not
    // an .exe, and folders typed without a final backslash, which get one added.
    QTest::addColumn<QStringList>("typed");    // batch, models, pictures, program
    QTest::addColumn<QStringList>("expected"); // in use after OK and after a restart
    QTest::newRow("pictures below models")
        << QStringList{"c:\\topas\\batch\\", "c:\\topas\\models\\", "c:\\topas\\models\\render\\",
                       "c:\\topas\\tpdta.exe"}
        << QStringList{"c:\\topas\\batch\\", "c:\\topas\\models\\", "c:\\topas\\models\\render\\",
                       "c:\\topas\\tpdta.exe"};
    QTest::newRow("pictures below batch")
        << QStringList{"c:\\topas\\batch\\", "c:\\topas\\models\\", "c:\\topas\\batch\\pictures\\",
                       "c:\\topas\\tpdta.exe"}
        << QStringList{"c:\\topas\\batch\\", "c:\\topas\\models\\", "c:\\topas\\batch\\pictures\\",
                       "c:\\topas\\tpdta.exe"};
    QTest::newRow("program without exe below batch")
        << QStringList{"c:\\topas\\batch\\", "c:\\topas\\models\\", "c:\\topas\\pictures\\",
                       "c:\\topas\\batch\\run.bat"}
        << QStringList{"c:\\topas\\batch\\", "c:\\topas\\models\\", "c:\\topas\\pictures\\",
                       "c:\\topas\\batch\\run.bat"};
    QTest::newRow("folders typed without final backslash")
        << QStringList{"c:\\jobs", "c:\\topas\\models", "c:\\topas\\pictures", "c:\\topas\\tpdta.exe"}
        << QStringList{"c:\\jobs\\", "c:\\topas\\models\\", "c:\\topas\\pictures\\", "c:\\topas\\tpdta.exe"};
}

void TestFolders::okStoresWhatTheNextStartReads()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, expected);
    MainFixture f;
    f.p.mkdir(QStringLiteral("c/topas/models/render"));
    f.p.mkdir(QStringLiteral("c/topas/batch/pictures"));
    f.p.mkdir(QStringLiteral("c/jobs"));
    f.p.write(QStringLiteral("c/topas/batch/run.bat"), "x");
    // One model sits in the default models folder; the model list must keep showing it after OK.
    f.model(QStringLiteral("a.mdl"), 0);
    {
        MainWindow &w = f.start();
        w.showFolderDialog();
        FolderDialog *d = w.folderDialog;
        // The boxes are in the same order as the typed and expected columns.
        QLineEdit *boxes[] = {d->batchEdit, d->modelsEdit, d->picturesEdit, d->programEdit};
        for (int i = 0; i < 4; ++i)
            boxes[i]->setText(typed[i]);
        d->okButton->click();
        QCOMPARE(QStringList({w.state.batchFolder, w.state.modelsFolder, w.state.picturesFolder,
                              w.state.programPath}),
                 expected);
        // The model list stays on the models folder.
        QCOMPARE(f.ui.modelList->entries(), QStringList{"a.mdl"});
    }
    MainWindow &again = f.start();
    QCOMPARE(QStringList({again.state.batchFolder, again.state.modelsFolder, again.state.picturesFolder,
                          again.state.programPath}),
             expected);
    // A save run writes into the batch folder itself.
    f.save();
    QVERIFY(f.p.exists(f.p.hostRelative(expected[0]) + QStringLiteral("a.set")));
    QVERIFY(f.p.exists(f.p.hostRelative(expected[0]) + QStringLiteral("batch.que")));
}

void TestFolders::failedSaveIsSaidAndTheConfirmedFoldersStay()
{
    MainFixture f;
    f.p.mkdir(QStringLiteral("d/jobs"));
    MainWindow &w = f.start();
    w.showFolderDialog();
    // The hook receives every file operation with its path and fails it by returning true; here
    // only writes of the settings file fail.
    Fs::setFaultForTests([](Fs::Op op, const QString &path) {
        return op == Fs::Op::Write && path.endsWith(QLatin1String("BatchOrdner_Optionen.txt"));
    });
    w.folderDialog->batchEdit->setText(QStringLiteral("d:\\jobs\\"));
    w.folderDialog->okButton->click();
    // The hook is removed right after the failing OK, so the later OK, and every later test,
    // writes normally.
    Fs::setFaultForTests(nullptr);
    QCOMPARE(w.folderDialog->errorLabel->text(),
             QStringLiteral("Speichern fehlgeschlagen: c:\\prog\\BatchOrdner_Optionen.txt"));
    // The folders are taken into use and the set list follows even though the file was not
    // written.
    QCOMPARE(w.state.batchFolder, QStringLiteral("d:\\jobs\\"));
    QCOMPARE(f.ui.setList->path(), QStringLiteral("d:\\jobs"));
    // Closed and opened again, the dialog starts from what was confirmed, not from the stale file.
    w.folderDialog->cancelButton->click();
    w.showFolderDialog();
    QCOMPARE(w.folderDialog->batchEdit->text(), QStringLiteral("d:\\jobs\\"));
    QCOMPARE(w.state.batchFolder, QStringLiteral("d:\\jobs\\"));
    // A later OK that succeeds lets the file speak again.
    w.folderDialog->okButton->click();
    // The reopened dialog's OK writes the confirmed folders; once the write succeeds, nothing is
    // left in unsavedFolders.
    QCOMPARE(w.folderDialog->errorLabel->text(), QString());
    QVERIFY(w.state.unsavedFolders.isEmpty());
    QVERIFY(f.p.read(QStringLiteral("c/prog/BatchOrdner_Optionen.txt")).startsWith("d:\\jobs\\\r\n"));
}

void TestFolders::characterOutsideTheCodePageIsRefused()
{
    MainFixture f;
    // The file's bytes are read before start so they can be compared unchanged after the refused
    // OK.
    const QByteArray before = f.p.read(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"));
    MainWindow &w = f.start();
    w.showFolderDialog();
    w.folderDialog->picturesEdit->setText(QStringLiteral("d:\\Bilder \u03a9\\"));
    // Ω is outside the code page of the settings file, so OK refuses the whole save: the file
    // stays byte for byte as it was, and the pictures folder in use stays at its default.
    w.folderDialog->okButton->click();
    QCOMPARE(w.folderDialog->errorLabel->text(),
             QStringLiteral("Nicht gespeichert: das Zeichen \"\u03a9\" ist in Ordnernamen nicht möglich: "
                            "d:\\Bilder \u03a9\\"));
    QCOMPARE(f.p.read(QStringLiteral("c/prog/BatchOrdner_Optionen.txt")), before);
    QCOMPARE(w.state.picturesFolder, QStringLiteral("c:\\topas\\pictures\\"));
}

void TestFolders::browse_data()
{
    // result is what the scripted chooser hands back as the file dialog's answer, and box is what
    // the row's box must show afterwards. A folder row takes the folder only when the preset name
    // came back with it. A picked file, a missing folder or a cancel, which returns the preset
    // alone, leaves the box unchanged.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("box");
    QTest::newRow("folder opened, preset left") << "batch"
                                                << "d:\\jobs\\Nur Ordner öffnen, danach Öffnen drücken"
                                                << "d:\\jobs\\";
    QTest::newRow("file picked for a folder row") << "batch"
                                                  << "d:\\jobs\\a.set"
                                                  << "c:\\topas\\batch\\";
    QTest::newRow("cancel") << "models"
                            << "Nur Ordner öffnen, danach Öffnen drücken"
                            << "c:\\topas\\models\\";
    QTest::newRow("missing folder") << "pictures"
                                    << "d:\\nichts\\Nur Ordner öffnen, danach Öffnen drücken"
                                    << "c:\\topas\\pictures\\";
    QTest::newRow("program picked") << "program"
                                    << "d:\\jobs\\tpdta.exe"
                                    << "d:\\jobs\\tpdta.exe";
    QTest::newRow("program cancelled") << "program"
                                       << "Programm wählen. Pfad öffnen."
                                       << "c:\\topas\\tpdta.exe";
}

void TestFolders::browse()
{
    QFETCH(QString, row);
    QFETCH(QString, result);
    QFETCH(QString, box);
    MainFixture f;
    f.p.write(QStringLiteral("d/jobs/a.set"), "x");
    f.p.write(QStringLiteral("d/jobs/tpdta.exe"), "x");
    MainWindow &w = f.start();
    w.showFolderDialog();
    FolderDialog *d = w.folderDialog;
    // Exactly one answer is queued, and the browse click takes it.
    chooser.results.push_back(result);
    const std::map<QString, std::pair<QPushButton *, QLineEdit *>> rows = {
        {QStringLiteral("batch"), {d->browseBatchButton, d->batchEdit}},
        {QStringLiteral("models"), {d->browseModelsButton, d->modelsEdit}},
        {QStringLiteral("pictures"), {d->browsePicturesButton, d->picturesEdit}},
        {QStringLiteral("program"), {d->browseProgramButton, d->programEdit}}};
    // rows.at throws for an unknown row name, so a misspelt row in the data fails instead of
    // clicking nothing.
    const auto [browseButton, target] = rows.at(row);
    browseButton->click();
    QCOMPARE(target->text(), box);
    // Nothing is stored until OK.
    QCOMPARE(w.state.batchFolder, QStringLiteral("c:\\topas\\batch\\"));
}

void TestFolders::browseAsksWithPresetsAndFilters()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.showFolderDialog();
    // No answers are queued; only the two requests, recorded in click order, are checked.
    w.folderDialog->browseBatchButton->click();
    w.folderDialog->browseProgramButton->click();
    QCOMPARE(chooser.asked.size(), size_t(2));
    const FileChooser::Request &folder = chooser.asked[0];
    QCOMPARE(folder.title, QStringLiteral("Nur Ordner öffnen."));
    QCOMPARE(folder.presetName, QStringLiteral("Nur Ordner öffnen, danach Öffnen drücken"));
    QCOMPARE(folder.initialFolder, QStringLiteral("c:\\topas\\batch\\"));
    // Filters are read with value() so a missing entry yields an empty pair and a failed
    // comparison rather than a crash.
    QCOMPARE(folder.filters.value(0).first, QStringLiteral("Modelle (*.que;*.set)"));
    QCOMPARE(folder.filters.value(1).first, QStringLiteral("Alle Dateien (*.*)"));
    QCOMPARE(folder.selectedFilter, 2);
    const FileChooser::Request &program = chooser.asked[1];
    QCOMPARE(program.title, QStringLiteral("Programm suchen"));
    // Each filter pairs its shown text with its pattern: the text names TPDTA.EXE while the
    // pattern accepts any .exe.
    QCOMPARE(program.filters.value(0),
             qMakePair(QStringLiteral("Programm  (TPDTA.EXE)"), QStringLiteral("*.exe")));
    QCOMPARE(program.selectedFilter, 1);
}

void TestFolders::cancelThenReopenStartsFromTheFile()
{
    MainFixture f;
    f.p.mkdir(QStringLiteral("d/jobs"));
    MainWindow &w = f.start();
    w.showFolderDialog();
    w.folderDialog->batchEdit->setText(QStringLiteral("d:\\jobs\\"));
    w.folderDialog->programEdit->setText(QStringLiteral("c:\\anderes.exe"));
    w.folderDialog->cancelButton->click();
    // folderDialog reads null after cancel, so the dialog was deleted, not just hidden, and the
    // next show builds it afresh from the loaded values.
    QVERIFY(!w.folderDialog);
    QCOMPARE(w.state.batchFolder, QStringLiteral("c:\\topas\\batch\\"));
    w.showFolderDialog();
    QCOMPARE(w.folderDialog->batchEdit->text(), QStringLiteral("c:\\topas\\batch\\"));
    QCOMPARE(w.folderDialog->programEdit->text(), QStringLiteral("c:\\topas\\tpdta.exe"));
    QVERIFY(w.folderDialog->isVisible());
}

void TestFolders::openersShowTheSameDialog()
{
    MainFixture f;
    MainWindow &w = f.start();
    // The dialog already exists once start returns, because loading creates it.
    FolderDialog *loaded = w.folderDialog;
    f.ui.chooseFolderButton->click();
    QCOMPARE(w.folderDialog.data(), loaded);
    QVERIFY(loaded->isVisible());
    loaded->batchEdit->setText(QStringLiteral("getippt"));
    f.ui.setFoldersAction->trigger();
    f.ui.modelsFoldersAction->trigger();
    f.ui.batchFoldersAction->trigger();
    // Every opener (the button, three menu actions and a click on the pictures label) shows that
    // same object without refilling it, so the typed text survives.
    QTest::mouseClick(f.ui.picturesFolderLabel, Qt::LeftButton);
    QCOMPARE(w.folderDialog.data(), loaded);
    QCOMPARE(loaded->batchEdit->text(), QStringLiteral("getippt"));
    // Ctrl+O reaches the folder dialog through setFoldersAction.
    QCOMPARE(f.ui.setFoldersAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
}

void TestFolders::escClosesTheDialog()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.showFolderDialog();
    // Escape in a box ends the dialog the way cancel does, deleting it.
    QTest::keyClick(w.folderDialog->modelsEdit, Qt::Key_Escape);
    QVERIFY(!w.folderDialog);
}

void TestFolders::optionsButtonShowsRenderOptions()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.showFolderDialog();
    w.folderDialog->renderOptionsButton->click();
    QVERIFY(w.renderOptionsDialog);
    QVERIFY(w.renderOptionsDialog->isVisible());
    // The render options dialog opens next to the folder dialog, which stays visible.
    QVERIFY(w.folderDialog->isVisible());
}

void TestFolders::fileDialogSpeaksGerman()
{
    // German Qt translations must load so that Qt's own dialogs use German labels.
    QVERIFY(installQtTranslations(QLocale(QLocale::German, QLocale::Germany)));
    QFileDialog dialog(nullptr, QStringLiteral("Nur Ordner öffnen."));
    // The native dialog would take its texts from the platform, so Qt's own widget dialog is used
    // to test the translations.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    // The & mnemonic markers are removed so that only the visible label is compared.
    QCOMPARE(buttons->button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')),
             QStringLiteral("Öffnen"));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
             QStringLiteral("Abbrechen"));
}

// QTEST_MAIN starts a QApplication, which the window and dialogs of these tests need.
QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
