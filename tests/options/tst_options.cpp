/*
 * Drives the render-options logic in two layers: `OptionTables::rebuild` and `exampleText` are
 * called directly on a `SharedState`, and `RenderOptionsDialog` is driven through a `MainFixture`
 * window. Each GUI test starts a fresh fixture, opens the dialog from the main window's button or
 * action, and then acts on its combo boxes and buttons. It checks the shared state, the labels and
 * the example pane, and it checks whether the INI file exists in the fixture's file store and what
 * bytes it holds. The helpers in the anonymous namespace read all five boxes or labels in one
 * fixed order, so each check is a single list comparison.
 */
#include "MainFixture.h"

#include "core/RenderOptions.h"
#include "rules/OptionTables.h"
#include "options/RenderOptionsDialog.h"
#include "files/FileSystem.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

namespace
{

// Picks an entry as the user would: the box's text becomes it and its activation handler runs.
void pick(QComboBox *box, const QString &entry)
{
    const int i = box->findText(entry);
    // The entry text is the failure message, so a missing entry names itself; `QVERIFY2` returns
    // only from this helper.
    QVERIFY2(i >= 0, qPrintable(entry));
    box->setCurrentIndex(i);
    emit box->activated(i);
    // Handlers that are queued by the selection run here, so the state and the example pane are
    // already updated when the caller reads them.
    QCoreApplication::processEvents();
}

// Lists the box's entries in their display order, so a comparison also checks the order of the
// entries.
QStringList items(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QStringList texts(RenderOptionsDialog *d)
{
    // The order is file type, aspect ratio, resolution, bit depth, compression, the same order
    // `labels` uses, so index i of both lists describes one row of the dialog.
    return {d->fileTypeBox->currentText(), d->aspectRatioBox->currentText(), d->resolutionBox->currentText(),
            d->bitDepthBox->currentText(), d->compressionBox->currentText()};
}

QStringList labels(RenderOptionsDialog *d)
{
    return {d->fileTypeLabel->text(), d->aspectRatioLabel->text(), d->resolutionLabel->text(),
            d->bitDepthLabel->text(), d->compressionLabel->text()};
}

} // namespace

// Each slot builds its own state or fixture, so no test depends on what an earlier test left
// behind; `_data` slots feed rows to the slot of the same name.
class TestOptions : public QObject
{
    Q_OBJECT
private slots:
    void rebuildPerType_data();
    void rebuildPerType();
    void rebuildForUnknownTypeKeepsLists();
    void rebuildWithStoredValues();
    void exampleForEps();

    void firstOpeningWithoutFile();
    void pickingEpsThenCancelLeavesMixedPairs();
    void typedValueThenOk();
    void okTwiceAndIniButton();
    void okWriteFailureIsShown();
    void pickInValueBoxUpdatesExample();
    void openersShowOneDialog();
    void escClosesWithoutSaving();
    void heldEscClosesOnlyTheDialogItWasPressedIn_data();
    void heldEscClosesOnlyTheDialogItWasPressedIn();
    void typedValuesAreNotCompleted_data();
    void typedValuesAreNotCompleted();
    void wheelWithoutFocusChangesNothing();
    void longValuesShowFromTheirStart();
};

void TestOptions::rebuildPerType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("defaults");
    QTest::addColumn<int>("aspectEntries");
    // Keys end in a space because the key is joined directly to its value to form a line. The
    // counts 4, 3 and 2 are the number of aspect entries the table offers for each type.
    QTest::newRow("TGA") << "TGA" << QStringList{"AspectRatio ", "Resolution ", "BitDepth ", "Compression "}
                         << QStringList{"3x4", "640x480", "24-bits (RGB)", "On"} << 4;
    QTest::newRow("TIF") << "TIF" << QStringList{"Size ", "PixelPerInch ", "BitDepth ", "Compression "}
                         << QStringList{"8.5x11.0in.", "150", "32-bits (RGBA 8-bits Alpha)", "On"} << 3;
    QTest::newRow("EPS") << "EPS" << QStringList{"Size ", "PixelPerInch ", "BitDepth ", "ImagePreview "}
                         << QStringList{"8.5x11.0in.", "150", "24-bits (RGB)", "On"} << 2;
    // With "TGA/EPS" the expected keys and defaults equal the EPS row, so the last name in a
    // combined type decides the table.
    QTest::newRow("two names, later wins")
        << "TGA/EPS" << QStringList{"Size ", "PixelPerInch ", "BitDepth ", "ImagePreview "}
        << QStringList{"8.5x11.0in.", "150", "24-bits (RGB)", "On"} << 2;
}

void TestOptions::rebuildPerType()
{
    QFETCH(QString, type);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, defaults);
    QFETCH(int, aspectEntries);
    SharedState s;
    applyDefaultOptions(s);
    // `rebuild` writes the type's keys into `s` and returns the default texts and the aspect
    // entries separately. Here `s` starts from `applyDefaultOptions`, so its aspect value is still
    // the TGA one.
    const OptionTables::Rebuild r = OptionTables::rebuild(s, type);
    QCOMPARE(QStringList({s.aspectRatioKey, s.resolutionKey, s.bitDepthKey, s.compressionKey}), keys);
    QCOMPARE(QStringList({r.texts[0], r.texts[1], r.texts[2], r.texts[3]}), defaults);
    QCOMPARE(r.aspectEntries.size(), aspectEntries);
    // The values themselves are not touched.
    QCOMPARE(s.aspectRatio, QStringLiteral("3x4"));
}

void TestOptions::rebuildForUnknownTypeKeepsLists()
{
    SharedState s;
    applyDefaultOptions(s);
    s.aspectRatioKey = QStringLiteral("Size ");
    // The lowercase "tga" does not match, which shows the type lookup here is case-sensitive.
    const OptionTables::Rebuild r = OptionTables::rebuild(s, QStringLiteral("tga"));
    QVERIFY(!r.matched);
    QVERIFY(r.aspectEntries.isEmpty());
    // On a miss the key stays as it was set before the call, not reset to the defaults, and all
    // four returned texts are empty.
    QCOMPARE(s.aspectRatioKey, QStringLiteral("Size "));
    QCOMPARE(QStringList({r.texts[0], r.texts[1], r.texts[2], r.texts[3]}), QStringList({"", "", "", ""}));
}

void TestOptions::rebuildWithStoredValues()
{
    SharedState s;
    applyDefaultOptions(s);
    s.fileType = QStringLiteral("TIF");
    s.aspectRatio = QStringLiteral("3x4");
    s.resolution = QStringLiteral("300");
    // With `keepStoredOptions` set, the keys still switch to the TIF ones ("Size ") but the
    // returned texts are the stored values 3x4 and 300 instead of the TIF defaults 8.5x11.0in. and
    // 150.
    s.keepStoredOptions = true;
    const OptionTables::Rebuild r = OptionTables::rebuild(s, s.fileType);
    QCOMPARE(s.aspectRatioKey, QStringLiteral("Size "));
    QCOMPARE(r.texts[0], QStringLiteral("3x4"));
    QCOMPARE(r.texts[1], QStringLiteral("300"));
}

void TestOptions::exampleForEps()
{
    useGermanLocale();
    SharedState s;
    // The folders are set before `applyDefaultOptions`, and the expected text still contains them,
    // so that call leaves the folder fields alone.
    s.batchFolder = QStringLiteral("c:\\topas\\batch\\");
    s.picturesFolder = QStringLiteral("d:\\pictures\\");
    s.fileType = QStringLiteral("EPS");
    applyDefaultOptions(s);
    const OptionTables::Rebuild r = OptionTables::rebuild(s, s.fileType);
    // The rebuilt texts are copied into the state by hand because `rebuild` itself leaves the
    // values untouched.
    s.aspectRatio = r.texts[0];
    s.resolution = r.texts[1];
    s.bitDepth = r.texts[2];
    s.compression = r.texts[3];
    const QString text =
        OptionTables::exampleText(s, QStringLiteral("d:\\models"), QLocale(), exampleMoment());
    QCOMPARE(text, QStringLiteral("#CrystalGraphics Batch File\n#Program Version 5.1\n"
                                  "#Zerbalo So 13-02-2005 21:48:05Uhr\n\n"
                                  "ModelSetupFile c:\\topas\\batch\\DATEINAME.set\n\n#Associated Files\n"
                                  "ModelName d:\\models\\DATEINAME.mdl\n\n#High-Res Options\n"
                                  "PictureName d:\\pictures\\DATEINAME.EPS\nFileType EPS\nSize 8.5x11.0in.\n"
                                  "PixelPerInch 150\nBitDepth 24-bits (RGB)\nImagePreview On\n"));
}

void TestOptions::firstOpeningWithoutFile()
{
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.renderOptionsButton->click();
    RenderOptionsDialog *d = w.renderOptionsDialog;
    QVERIFY(d && d->isVisible());
    // The bit depth shown is "32 - bits(RGBA)", not the TGA table default "24-bits (RGB)", so a
    // first opening shows the values in the state rather than the table defaults.
    QCOMPARE(texts(d), QStringList({"TGA", "3x4", "640x480", "32 - bits(RGBA)", "On"}));
    QCOMPARE(labels(d),
             QStringList({"FileType ", "AspectRatio ", "Resolution ", "BitDepth ", "Compression "}));
    QCOMPARE(items(d->fileTypeBox), QStringList({"TGA", "TIF", "EPS"}));
    QCOMPARE(items(d->compressionBox), QStringList({"On", "Off"}));
    QVERIFY(!d->rebuildButton->isVisible());
    QCOMPARE(d->exampleLabel->text(), QStringLiteral("Beispielfenster für Set-Dateien"));
    QVERIFY(d->examplePane->toPlainText().contains(QStringLiteral("\nBitDepth 32 - bits(RGBA)\n")));
    QCOMPARE(d->showFileButton->toolTip(),
             QStringLiteral("Gespeicherte INI-Datei anzeigen: c:\\prog\\batch_optionen.ini"));
    // The flag is still set after opening, which is why the state's values win over the table
    // defaults here.
    QVERIFY(w.state.keepStoredOptions);
}

void TestOptions::pickingEpsThenCancelLeavesMixedPairs()
{
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.renderOptionsButton->click();
    RenderOptionsDialog *d = w.renderOptionsDialog;
    const QString exampleBefore = d->examplePane->toPlainText();
    pick(d->fileTypeBox, QStringLiteral("EPS"));
    // Choosing a file type clears `keepStoredOptions`, so the boxes are refilled with the new
    // type's defaults.
    QVERIFY(!w.state.keepStoredOptions);
    QCOMPARE(texts(d), QStringList({"EPS", "8.5x11.0in.", "150", "24-bits (RGB)", "On"}));
    QCOMPARE(labels(d), QStringList({"FileType ", "Size ", "PixelPerInch ", "BitDepth ", "ImagePreview "}));
    QCOMPARE(items(d->bitDepthBox), QStringList({"24-bits (RGB)", "8-bits (Gray)"}));
    // A file-type pick refills the boxes but does not regenerate the example pane.
    QCOMPARE(d->examplePane->toPlainText(), exampleBefore);
    d->cancelButton->click();
    // The dialog pointer becomes null once Cancel closes it.
    QVERIFY(!w.renderOptionsDialog);
    // Cancel keeps the new EPS keys but the old TGA values, for example "PixelPerInch 640x480".
    // The test pins down these mixed key/value pairs, and no INI file is written.
    QCOMPARE(w.state.fileTypeKey + w.state.fileType, QStringLiteral("FileType TGA"));
    QCOMPARE(w.state.aspectRatioKey + w.state.aspectRatio, QStringLiteral("Size 3x4"));
    QCOMPARE(w.state.resolutionKey + w.state.resolution, QStringLiteral("PixelPerInch 640x480"));
    QCOMPARE(w.state.bitDepthKey + w.state.bitDepth, QStringLiteral("BitDepth 32 - bits(RGBA)"));
    QCOMPARE(w.state.compressionKey + w.state.compression, QStringLiteral("ImagePreview On"));
    QVERIFY(!f.p.exists(QStringLiteral("c/prog/batch_optionen.ini")));
}

void TestOptions::typedValueThenOk()
{
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.renderOptionsButton->click();
    RenderOptionsDialog *d = w.renderOptionsDialog;
    // `setEditText` changes only the edit text; no activation handler runs before OK, so OK takes
    // the values from the box texts.
    d->resolutionBox->setEditText(QStringLiteral("700 x 500"));
    d->okButton->click();
    // The INI keeps the spaces the user typed and ends each line with CRLF.
    QVERIFY(f.p.read(QStringLiteral("c/prog/batch_optionen.ini")).contains("\r\nResolution 700 x 500\r\n"));
    QCOMPARE(d->exampleLabel->text(), QStringLiteral("c:\\prog\\batch_optionen.ini"));
    QVERIFY(d->examplePane->toPlainText().startsWith(QStringLiteral("[Einstellungen Zerbalo V1.0.23]\n")));
    SharedState back;
    RenderOptions::read(back);
    // Reading back yields "700x500", so `RenderOptions::read` drops the spaces inside the value.
    QCOMPARE(back.resolution, QStringLiteral("700x500"));
}

void TestOptions::okTwiceAndIniButton()
{
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.renderOptionsAction->trigger();
    RenderOptionsDialog *d = w.renderOptionsDialog;
    pick(d->fileTypeBox, QStringLiteral("TIF"));
    d->okButton->click();
    const QByteArray first = f.p.read(QStringLiteral("c/prog/batch_optionen.ini"));
    QCOMPARE(first,
             QByteArray(
                 "[Einstellungen Zerbalo V1.0.23]\r\nFileType TIF\r\nSize 8.5x11.0in.\r\nPixelPerInch 150\r\n"
                 "BitDepth 32-bits (RGBA 8-bits Alpha)\r\nCompression On\r\n"));
    d->okButton->click();
    // A second OK with no changes rewrites exactly the same bytes.
    QCOMPARE(f.p.read(QStringLiteral("c/prog/batch_optionen.ini")), first);
    d->takeOptionsButton->click();
    // `takeOptionsButton` returns the pane to the example, and its label to the example title.
    QCOMPARE(d->exampleLabel->text(), QStringLiteral("Beispielfenster für Set-Dateien"));
    d->showFileButton->click();
    // `showFileButton` puts the INI contents into the pane while the label keeps the example
    // title.
    QCOMPARE(d->examplePane->text().toLatin1(), first);
    QCOMPARE(d->exampleLabel->text(), QStringLiteral("Beispielfenster für Set-Dateien"));
}

void TestOptions::okWriteFailureIsShown()
{
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.renderOptionsButton->click();
    RenderOptionsDialog *d = w.renderOptionsDialog;
    // Every write operation fails while this hook is set, whatever the path. It is cleared right
    // after OK so that the fixture's teardown and later tests write normally.
    Fs::setFaultForTests([](Fs::Op op, const QString &) { return op == Fs::Op::Write; });
    d->okButton->click();
    Fs::setFaultForTests({});
    QCOMPARE(d->exampleLabel->text(),
             QStringLiteral("Speichern fehlgeschlagen: c:\\prog\\batch_optionen.ini"));
    QVERIFY(!f.p.exists(QStringLiteral("c/prog/batch_optionen.ini")));
}

void TestOptions::pickInValueBoxUpdatesExample()
{
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.renderOptionsButton->click();
    RenderOptionsDialog *d = w.renderOptionsDialog;
    // Picking in a value box stores the value in the shared state at once and regenerates the
    // example, unlike a file-type pick.
    pick(d->bitDepthBox, QStringLiteral("16-bits (RGBA 1-Bit Alpha)"));
    QCOMPARE(w.state.bitDepth, QStringLiteral("16-bits (RGBA 1-Bit Alpha)"));
    QVERIFY(
        d->examplePane->toPlainText().contains(QStringLiteral("\nBitDepth 16-bits (RGBA 1-Bit Alpha)\n")));
    // "?x?" is an ordinary list entry here and is stored like any other value.
    pick(d->aspectRatioBox, QStringLiteral("?x?"));
    QCOMPARE(w.state.aspectRatio, QStringLiteral("?x?"));
}

void TestOptions::openersShowOneDialog()
{
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.renderOptionsButton->click();
    RenderOptionsDialog *d = w.renderOptionsDialog;
    d->resolutionBox->setEditText(QStringLiteral("getippt"));
    // Both openers reuse the open dialog instead of building a new one; the typed text that
    // survives shows the boxes were not refilled.
    f.ui.renderOptionsAction->trigger();
    f.ui.renderOptionsButton->click();
    QCOMPARE(w.renderOptionsDialog.data(), d);
    QCOMPARE(d->resolutionBox->currentText(), QStringLiteral("getippt"));
}

void TestOptions::escClosesWithoutSaving()
{
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.renderOptionsButton->click();
    // Escape is sent to a combo box inside the dialog, not to the dialog itself, and it still
    // closes the dialog without writing the INI file.
    QTest::keyClick(w.renderOptionsDialog->aspectRatioBox, Qt::Key_Escape);
    QVERIFY(!w.renderOptionsDialog);
    QVERIFY(!f.p.exists(QStringLiteral("c/prog/batch_optionen.ini")));
}

void TestOptions::heldEscClosesOnlyTheDialogItWasPressedIn_data()
{
    QTest::addColumn<int>("repeats");
    // Held down, Esc comes as one press, its repeats (marked as such by the window system, on
    // X11 and on Windows alike) and one release.
    QTest::newRow("tapped") << 0;
    // Each repeat becomes one auto-repeat release and press pair in the test below.
    QTest::newRow("held for 0.8 s") << 8;
}

void TestOptions::heldEscClosesOnlyTheDialogItWasPressedIn()
{
    QFETCH(int, repeats);
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    w.showFolderDialog();
    // Unsaved text in the folder dialog shows that dialog was neither saved nor rebuilt by the
    // options dialog's Escape.
    w.folderDialog->batchEdit->setText(QStringLiteral("d:\\ungespeichert\\"));
    w.folderDialog->renderOptionsButton->click();
    RenderOptionsDialog *options = w.renderOptionsDialog;
    options->activateWindow();
    // The options dialog must be the active window so that its box really owns the keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(options));
    options->aspectRatioBox->setFocus();
    // Each key goes where the focus is at that moment; once the options have closed, that
    // would be the folder dialog.
    const auto focused = [&]() -> QWidget * {
        QWidget *now = QApplication::focusWidget();
        // Once the options dialog is gone, its former focus widget is hidden or null, so later
        // events go to the folder dialog's edit, as real keys would.
        return now && now->isVisible() ? now : w.folderDialog->batchEdit;
    };
    const auto send = [&](QEvent::Type type, bool repeat) {
        // The last argument marks the event as auto-repeat, as the window system does for a held
        // key.
        QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(focused(), &key);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < repeats; ++i) {
        QTest::qWait(40);
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    // The final release is not marked as a repeat. If the release or the repeats closed the folder
    // dialog too, the checks below would fail.
    send(QEvent::KeyRelease, false);
    QVERIFY(!w.renderOptionsDialog);
    QVERIFY(w.folderDialog);
    QVERIFY(w.folderDialog->isVisible());
    QCOMPARE(w.folderDialog->batchEdit->text(), QStringLiteral("d:\\ungespeichert\\"));
    // Pressed anew, Esc closes the folder dialog as always.
    send(QEvent::KeyPress, false);
    send(QEvent::KeyRelease, false);
    QVERIFY(!w.folderDialog || !w.folderDialog->isVisible());
}

void TestOptions::typedValuesAreNotCompleted_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("box"); // 1 aspect/size, 2 resolution, 3 bit depth
    // Each row types a short value that must stay exactly as typed after Take Options and must not
    // be completed into a longer list entry.
    QTest::newRow("12 pixels per inch") << "12" << 2;
    QTest::newRow("60 pixels per inch") << "60" << 2;
    QTest::newRow("size 8.5x11") << "8.5x11" << 1;
}

void TestOptions::typedValuesAreNotCompleted()
{
    QFETCH(QString, typed);
    QFETCH(int, box);
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.renderOptionsButton->click();
    RenderOptionsDialog *d = w.renderOptionsDialog;
    pick(d->fileTypeBox, QStringLiteral("TIF"));
    // The rows use only boxes 1 and 2, so the bit-depth branch is not exercised by this data.
    QComboBox *target = box == 1 ? d->aspectRatioBox : box == 2 ? d->resolutionBox : d->bitDepthBox;
    // Typed as the user types: into the focused box.
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    target->setFocus();
    target->lineEdit()->clear();
    // Real key clicks into the focused line edit, so any inline completion the box has would take
    // effect.
    QTest::keyClicks(target->lineEdit(), typed);
    d->takeOptionsButton->click();
    QCOMPARE(target->currentText(), typed);
    // The state must hold the typed text itself, not a completed entry.
    QCOMPARE(box == 1 ? w.state.aspectRatio : w.state.resolution, typed);
}

void TestOptions::wheelWithoutFocusChangesNothing()
{
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.renderOptionsButton->click();
    RenderOptionsDialog *d = w.renderOptionsDialog;
    pick(d->fileTypeBox, QStringLiteral("TIF"));
    const QStringList before = texts(d);
    const QPoint at = d->fileTypeBox->rect().center();
    // A delta of -120 is one notch downward on the vertical wheel. The box never received focus
    // before the event.
    QWheelEvent wheel(at, d->fileTypeBox->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(d->fileTypeBox, &wheel);
    QCOMPARE(texts(d), before);
    // `StrongFocus` means the box takes focus only by click or Tab, not by wheel, which is why the
    // wheel left every text unchanged.
    QCOMPARE(d->fileTypeBox->focusPolicy(), Qt::StrongFocus);
}

void TestOptions::longValuesShowFromTheirStart()
{
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.renderOptionsButton->click();
    RenderOptionsDialog *d = w.renderOptionsDialog;
    pick(d->fileTypeBox, QStringLiteral("TIF"));
    pick(d->bitDepthBox, QStringLiteral("32-bits (RGBA 8-bits Alpha)"));
    // `lineEdit()` is called on all five boxes, so each of them is editable in this state.
    for (QComboBox *box :
         {d->fileTypeBox, d->aspectRatioBox, d->resolutionBox, d->bitDepthBox, d->compressionBox})
        QCOMPARE(box->lineEdit()->cursorPosition(), 0);
}

// The tests create widgets and windows, so the main function needs a full `QApplication`; the moc
// include is needed because `Q_OBJECT` is declared in this .cpp file.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
