#include "MainFixture.h"

#include "options/BatchOptionen.h"
#include "options/OptionTables.h"
#include "core/RenderOptions.h"
#include "platform/FileSystem.h"

#include <QComboBox>
#include <QTest>

namespace {

// Picks an entry as the user would: the box's text becomes it and its Click runs.
void pick(QComboBox *box, const QString &entry)
{
    const int i = box->findText(entry);
    QVERIFY2(i >= 0, qPrintable(entry));
    box->setCurrentIndex(i);
    emit box->activated(i);
}

QStringList items(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QStringList texts(BatchOptionen *d)
{
    return {d->Combo1->currentText(), d->Combo2->currentText(), d->Combo3->currentText(), d->Combo4->currentText(),
            d->Combo5->currentText()};
}

QStringList labels(BatchOptionen *d)
{
    return {d->Label1->text(), d->Label2->text(), d->Label3->text(), d->Label4->text(), d->Label5->text()};
}

} // namespace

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
};

void TestOptions::rebuildPerType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("defaults");
    QTest::addColumn<int>("aspectEntries");
    QTest::newRow("TGA") << "TGA" << QStringList{"AspectRatio ", "Resolution ", "BitDepth ", "Compression "}
                         << QStringList{"3x4", "640x480", "24-bits (RGB)", "On"} << 4;
    QTest::newRow("TIF") << "TIF" << QStringList{"Size ", "PixelPerInch ", "BitDepth ", "Compression "}
                         << QStringList{"8.5x11.0in.", "150", "32-bits (RGBA 8-bits Alpha)", "On"} << 3;
    QTest::newRow("EPS") << "EPS" << QStringList{"Size ", "PixelPerInch ", "BitDepth ", "ImagePreview "}
                         << QStringList{"8.5x11.0in.", "150", "24-bits (RGB)", "On"} << 2;
    QTest::newRow("two names, later wins") << "TGA/EPS" << QStringList{"Size ", "PixelPerInch ", "BitDepth ", "ImagePreview "}
                                           << QStringList{"8.5x11.0in.", "150", "24-bits (RGB)", "On"} << 2;
}

void TestOptions::rebuildPerType()
{
    QFETCH(QString, type);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, defaults);
    QFETCH(int, aspectEntries);
    SharedState s;
    StandardOptionen(s);
    const OptionTables::Rebuild r = OptionTables::rebuild(s, type);
    QCOMPARE(QStringList({s.BatchAspectRatioText, s.BatchResolutionText, s.BatchBitDepthText, s.BatchCompressionText}),
             keys);
    QCOMPARE(QStringList({r.texts[0], r.texts[1], r.texts[2], r.texts[3]}), defaults);
    QCOMPARE(r.aspectEntries.size(), aspectEntries);
    // The values themselves are not touched.
    QCOMPARE(s.BatchAspectRatio, QStringLiteral("3x4"));
}

void TestOptions::rebuildForUnknownTypeKeepsLists()
{
    SharedState s;
    StandardOptionen(s);
    s.BatchAspectRatioText = QStringLiteral("Size ");
    const OptionTables::Rebuild r = OptionTables::rebuild(s, QStringLiteral("tga"));
    QVERIFY(!r.matched);
    QVERIFY(r.aspectEntries.isEmpty());
    QCOMPARE(s.BatchAspectRatioText, QStringLiteral("Size "));
    QCOMPARE(QStringList({r.texts[0], r.texts[1], r.texts[2], r.texts[3]}), QStringList({"", "", "", ""}));
}

void TestOptions::rebuildWithStoredValues()
{
    SharedState s;
    StandardOptionen(s);
    s.BatchFileType = QStringLiteral("TIF");
    s.BatchAspectRatio = QStringLiteral("3x4");
    s.BatchResolution = QStringLiteral("300");
    s.StandadINI = true;
    const OptionTables::Rebuild r = OptionTables::rebuild(s, s.BatchFileType);
    QCOMPARE(s.BatchAspectRatioText, QStringLiteral("Size "));
    QCOMPARE(r.texts[0], QStringLiteral("3x4"));
    QCOMPARE(r.texts[1], QStringLiteral("300"));
}

void TestOptions::exampleForEps()
{
    useGermanLocale();
    SharedState s;
    s.Batchpfad = QStringLiteral("c:\\topas\\batch\\");
    s.Picturespfad = QStringLiteral("d:\\pictures\\");
    s.BatchFileType = QStringLiteral("EPS");
    StandardOptionen(s);
    const OptionTables::Rebuild r = OptionTables::rebuild(s, s.BatchFileType);
    s.BatchAspectRatio = r.texts[0];
    s.BatchResolution = r.texts[1];
    s.BatchBitDepth = r.texts[2];
    s.BatchCompression = r.texts[3];
    const QString text = OptionTables::exampleText(s, QStringLiteral("d:\\models"), QLocale(), exampleMoment());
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
    frmMain &w = f.start();
    w.Command8->click();
    BatchOptionen *d = w.batchOptionen;
    QVERIFY(d && d->isVisible());
    QCOMPARE(texts(d), QStringList({"TGA", "3x4", "640x480", "32 - bits(RGBA)", "On"}));
    QCOMPARE(labels(d), QStringList({"FileType ", "AspectRatio ", "Resolution ", "BitDepth ", "Compression "}));
    QCOMPARE(items(d->Combo1), QStringList({"TGA", "TIF", "EPS"}));
    QCOMPARE(items(d->Combo5), QStringList({"On", "Off"}));
    QVERIFY(!d->Command4->isVisible());
    QCOMPARE(d->Label6->text(), QStringLiteral("Beispielfenster für Set-Dateien"));
    QVERIFY(d->RichTextBox1->toPlainText().contains(QStringLiteral("\nBitDepth 32 - bits(RGBA)\n")));
    QCOMPARE(d->Command5->toolTip(), QStringLiteral("Gespeicherte INI-Datei anzeigen: c:\\prog\\batch_optionen.ini"));
    QVERIFY(w.s.StandadINI);
}

void TestOptions::pickingEpsThenCancelLeavesMixedPairs()
{
    MainFixture f;
    frmMain &w = f.start();
    w.Command8->click();
    BatchOptionen *d = w.batchOptionen;
    const QString exampleBefore = d->RichTextBox1->toPlainText();
    pick(d->Combo1, QStringLiteral("EPS"));
    QVERIFY(!w.s.StandadINI);
    QCOMPARE(texts(d), QStringList({"EPS", "8.5x11.0in.", "150", "24-bits (RGB)", "On"}));
    QCOMPARE(labels(d), QStringList({"FileType ", "Size ", "PixelPerInch ", "BitDepth ", "ImagePreview "}));
    QCOMPARE(items(d->Combo4), QStringList({"24-bits (RGB)", "8-bits (Gray)"}));
    QCOMPARE(d->RichTextBox1->toPlainText(), exampleBefore);
    d->Command3->click();
    QVERIFY(!w.batchOptionen);
    QCOMPARE(w.s.BatchFileTypeText + w.s.BatchFileType, QStringLiteral("FileType TGA"));
    QCOMPARE(w.s.BatchAspectRatioText + w.s.BatchAspectRatio, QStringLiteral("Size 3x4"));
    QCOMPARE(w.s.BatchResolutionText + w.s.BatchResolution, QStringLiteral("PixelPerInch 640x480"));
    QCOMPARE(w.s.BatchBitDepthText + w.s.BatchBitDepth, QStringLiteral("BitDepth 32 - bits(RGBA)"));
    QCOMPARE(w.s.BatchCompressionText + w.s.BatchCompression, QStringLiteral("ImagePreview On"));
    QVERIFY(!f.p.exists(QStringLiteral("c/prog/batch_optionen.ini")));
}

void TestOptions::typedValueThenOk()
{
    MainFixture f;
    frmMain &w = f.start();
    w.Command8->click();
    BatchOptionen *d = w.batchOptionen;
    d->Combo3->setEditText(QStringLiteral("700 x 500"));
    d->Command1->click();
    QVERIFY(f.p.read(QStringLiteral("c/prog/batch_optionen.ini")).contains("\r\nResolution 700 x 500\r\n"));
    QCOMPARE(d->Label6->text(), QStringLiteral("c:\\prog\\batch_optionen.ini"));
    QVERIFY(d->RichTextBox1->toPlainText().startsWith(QStringLiteral("[Einstellungen Zerbalo V1.0.23]\n")));
    SharedState back;
    RenderOptions::IniLesen(back);
    QCOMPARE(back.BatchResolution, QStringLiteral("700x500"));
}

void TestOptions::okTwiceAndIniButton()
{
    MainFixture f;
    frmMain &w = f.start();
    w.mnuBatchOptionen->trigger();
    BatchOptionen *d = w.batchOptionen;
    pick(d->Combo1, QStringLiteral("TIF"));
    d->Command1->click();
    const QByteArray first = f.p.read(QStringLiteral("c/prog/batch_optionen.ini"));
    QCOMPARE(first, QByteArray("[Einstellungen Zerbalo V1.0.23]\r\nFileType TIF\r\nSize 8.5x11.0in.\r\nPixelPerInch 150\r\n"
                               "BitDepth 32-bits (RGBA 8-bits Alpha)\r\nCompression On\r\n"));
    d->Command1->click();
    QCOMPARE(f.p.read(QStringLiteral("c/prog/batch_optionen.ini")), first);
    d->Command2->click();
    QCOMPARE(d->Label6->text(), QStringLiteral("Beispielfenster für Set-Dateien"));
    d->Command5->click();
    QCOMPARE(d->RichTextBox1->text().toLatin1(), first);
    QCOMPARE(d->Label6->text(), QStringLiteral("Beispielfenster für Set-Dateien"));
}

void TestOptions::okWriteFailureIsShown()
{
    MainFixture f;
    frmMain &w = f.start();
    w.Command8->click();
    BatchOptionen *d = w.batchOptionen;
    Fs::setFaultForTests([](Fs::Op op, const QString &) { return op == Fs::Op::Write; });
    d->Command1->click();
    Fs::setFaultForTests({});
    QCOMPARE(d->Label6->text(), QStringLiteral("Speichern fehlgeschlagen: c:\\prog\\batch_optionen.ini"));
    QVERIFY(!f.p.exists(QStringLiteral("c/prog/batch_optionen.ini")));
}

void TestOptions::pickInValueBoxUpdatesExample()
{
    MainFixture f;
    frmMain &w = f.start();
    w.Command8->click();
    BatchOptionen *d = w.batchOptionen;
    pick(d->Combo4, QStringLiteral("16-bits (RGBA 1-Bit Alpha)"));
    QCOMPARE(w.s.BatchBitDepth, QStringLiteral("16-bits (RGBA 1-Bit Alpha)"));
    QVERIFY(d->RichTextBox1->toPlainText().contains(QStringLiteral("\nBitDepth 16-bits (RGBA 1-Bit Alpha)\n")));
    pick(d->Combo2, QStringLiteral("?x?"));
    QCOMPARE(w.s.BatchAspectRatio, QStringLiteral("?x?"));
}

void TestOptions::openersShowOneDialog()
{
    MainFixture f;
    frmMain &w = f.start();
    w.Command8->click();
    BatchOptionen *d = w.batchOptionen;
    d->Combo3->setEditText(QStringLiteral("getippt"));
    w.mnuBatchOptionen->trigger();
    w.Command8->click();
    QCOMPARE(w.batchOptionen.data(), d);
    QCOMPARE(d->Combo3->currentText(), QStringLiteral("getippt"));
}

void TestOptions::escClosesWithoutSaving()
{
    MainFixture f;
    frmMain &w = f.start();
    w.Command8->click();
    QTest::keyRelease(w.batchOptionen->Combo2, Qt::Key_Escape);
    QVERIFY(!w.batchOptionen);
    QVERIFY(!f.p.exists(QStringLiteral("c/prog/batch_optionen.ini")));
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
