/*
 * Tests for the settings layer: default render options, the leading-number parser, line splitting,
 * the folder file, the render-options ini file, the render-machines list and the choice of
 * settings folder. Tests that touch files first build a TestPrefix, and files written through it
 * under c/prog are the ones FolderSettings, RenderOptions and RenderMachines then open. Most tests
 * fill a SharedState, call one read or write function, and compare either the fields or the bytes
 * left on disk. Data-driven tests pair a _data slot of rows with a slot of the same name that
 * fetches one row at a time.
 */
#include "TestPrefix.h"
#include <QElapsedTimer>
#include "batch/Delivery.h"

#include "core/AppInfo.h"
#include "core/FolderSettings.h"
#include "files/FileSystem.h"
#include "core/RenderMachines.h"
#include "core/RenderOptions.h"
#include "core/SharedState.h"
#include "core/TextLines.h"

#include <QTest>

// Each private slot is one test, run by QtTest in declaration order; each _data slot feeds its
// rows to the slot of the same name without the suffix.
class TestCore : public QObject
{
    Q_OBJECT
private slots:
    void defaultOptionsFillOnlyEmpty();
    void leadingNumber_data();
    void leadingNumber();
    void textLinesSplit_data();
    void textLinesSplit();

    void folderReadingRule_data();
    void folderReadingRule();
    void folderFileWrittenThenRead();
    void folderFileMissingOrEmptyChangesNothing();
    void unsavedFoldersStandInForTheFile();

    void iniReader_data();
    void iniReader();
    void iniMissingFileGivesDefaults();
    void iniMissingBitDepthLineKeepsValue();
    void iniFoundUnderOtherLetterCase();
    void iniWriterBytes();
    void iniRoundTrip();

    void spreadByWeightInModelOrder_data();
    void spreadByWeightInModelOrder();
    void machinesFileKeepsOnlyWholeEntries();
    void machinesFileInTheEditorsEncoding_data();
    void machinesFileInTheEditorsEncoding();
    void manyMachinesAreReadInLinearTime();
    void settingsLiveWhereTheUserMayWrite_data();
    void settingsLiveWhereTheUserMayWrite();
};

// applyDefaultOptions fills only fields that are still empty: the preset file type TIF and the
// preset ImagePreview key both survive, while every other value and key receives its default.
void TestCore::defaultOptionsFillOnlyEmpty()
{
    SharedState s;
    s.fileType = QStringLiteral("TIF");
    s.compressionKey = QStringLiteral("ImagePreview ");
    // Only fileType and compressionKey are set beforehand, so every other comparison below shows a
    // default written into an empty field.
    applyDefaultOptions(s);
    QCOMPARE(s.fileType, QStringLiteral("TIF"));
    QCOMPARE(s.aspectRatio, QStringLiteral("3x4"));
    QCOMPARE(s.resolution, QStringLiteral("640x480"));
    QCOMPARE(s.bitDepth, QStringLiteral("32 - bits(RGBA)"));
    QCOMPARE(s.compression, QStringLiteral("On"));
    QCOMPARE(s.fileTypeKey, QStringLiteral("FileType "));
    QCOMPARE(s.aspectRatioKey, QStringLiteral("AspectRatio "));
    QCOMPARE(s.resolutionKey, QStringLiteral("Resolution "));
    QCOMPARE(s.bitDepthKey, QStringLiteral("BitDepth "));
    QCOMPARE(s.compressionKey, QStringLiteral("ImagePreview "));
}

// The rows show the parse skipping leading blanks, reading an optional sign and digits with a dot
// as decimal point, and stopping at the first other character.
void TestCore::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("3") << "3" << 3.0;
    QTest::newRow("7 Tage") << "7 Tage" << 7.0;
    QTest::newRow("2.5") << "2.5" << 2.5;
    // The comma ends the number, so "2,5" gives 2, not 2.5.
    QTest::newRow("2,5") << "2,5" << 2.0;
    QTest::newRow("-1") << "-1" << -1.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("abc") << "abc" << 0.0;
    QTest::newRow("leading blanks") << "  12" << 12.0;
    // A sign with no digit after it gives 0, the same as empty text or letters.
    QTest::newRow("sign only") << "-" << 0.0;
    QTest::newRow("1 then letters") << "1abc" << 1.0;
}

void TestCore::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // The leading :: reaches the free function, which the slot of the same name would otherwise
    // hide inside the class.
    QCOMPARE(::leadingNumber(text), value);
}

// CR LF, a lone CR and a lone LF each end a line; a terminator at the very end adds no empty last
// line.
void TestCore::textLinesSplit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("cr alone") << QByteArray("a\rb") << QStringList{"a", "b"};
    QTest::newRow("lf alone") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    // An empty line between two others is kept as an empty string, so only the final terminator is
    // dropped.
    QTest::newRow("empty line kept") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"};
    // The bytes are not valid UTF-8, and the expected string shows split decoding them in a
    // single-byte encoding; the literal is broken after the escape so that the following letters
    // are not read as more hex digits.
    QTest::newRow("umlaut") << QByteArray("d:\\B\xfc"
                                          "cher\\")
                            << QStringList{QStringLiteral("d:\\Bücher\\")};
}

void TestCore::textLinesSplit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(TextLines::split(bytes), lines);
}

// Rows give the folder file's text and the four values expected after read; slots the file leaves
// alone keep the B0, M0, P0 and X0 that the test body presets.
void TestCore::folderReadingRule_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected"); // batch, models, pictures, program
    const QString dBatch = QStringLiteral("c:\\topas\\batch\\");
    // start is the preset list, which the blank-lines row expects back unchanged.
    const QStringList start = {QStringLiteral("B0"), QStringLiteral("M0"), QStringLiteral("P0"),
                               QStringLiteral("X0")};
    // Three recognised folders fill the first three slots; the program stays X0 because no line
    // names one.
    QTest::newRow("three lines") << "c:\\topas\\batch\\\r\nd:\\models\\\r\nd:\\pictures\\\r\n"
                                 << QStringList{dBatch, "d:\\models\\", "d:\\pictures\\", "X0"};
    // Lines are matched by what they contain, not where they stand, so the reversed file gives the
    // same result.
    QTest::newRow("reverse order") << "d:\\pictures\\\r\nd:\\models\\\r\nc:\\topas\\batch\\\r\n"
                                   << QStringList{dBatch, "d:\\models\\", "d:\\pictures\\", "X0"};
    // The batch fragment is found despite the upper case, and the stored value keeps the file's
    // own letter case.
    QTest::newRow("letter case kept") << "C:\\TOPAS\\BATCH\\\r\n"
                                      << QStringList{"C:\\TOPAS\\BATCH\\", "M0", "P0", "X0"};
    // A line holding both the batch and the models fragment sets both slots, and as the later line
    // it also replaces the batch value from the first line.
    QTest::newRow("one line, two variables")
        << "c:\\topas\\batch\\\r\nd:\\batch\\models\\\r\n"
        << QStringList{"d:\\batch\\models\\", "d:\\batch\\models\\", "P0", "X0"};
    // The first line matches nothing and takes no slot here; the second holds the batch fragment
    // but not the models one, so only the batch folder changes.
    QTest::newRow("lacks models fragment") << "x:\\other\\\r\nd:\\batchmodels\\\r\n"
                                           << QStringList{"d:\\batchmodels\\", "M0", "P0", "X0"};
    // A fourth line ending in .exe becomes the program path.
    QTest::newRow("program line added by hand")
        << "c:\\topas\\batch\\\r\nd:\\models\\\r\nd:\\pictures\\\r\nc:\\topas\\tpdta.exe\r\n"
        << QStringList{dBatch, "d:\\models\\", "d:\\pictures\\", "c:\\topas\\tpdta.exe"};
    // With no line recognised at all, the three lines fill batch, models and pictures in file
    // order.
    QTest::newRow("unrecognised folder read by position")
        << "e:\\jobs\\\r\nf:\\modelle\\\r\ng:\\bilder\\\r\n"
        << QStringList{"e:\\jobs\\", "f:\\modelle\\", "g:\\bilder\\", "X0"};
    // The .exe line contains the batch fragment but only sets the program; the unrecognised first
    // line takes the batch slot that no fragment claimed.
    QTest::newRow("program line cannot change a folder")
        << "e:\\jobs\\\r\nd:\\models\\\r\nd:\\pictures\\\r\nc:\\topas\\batch\\x.exe\r\n"
        << QStringList{"e:\\jobs\\", "d:\\models\\", "d:\\pictures\\", "c:\\topas\\batch\\x.exe"};
    // The fourth line is taken as the program even though it does not end in .exe.
    QTest::newRow("fourth line without exe is the program")
        << "a:\\\r\nb:\\\r\nc:\\\r\nc:\\topas\\start.bat\r\n"
        << QStringList{"a:\\", "b:\\", "c:\\", "c:\\topas\\start.bat"};
    // Two batch lines: the later one is kept.
    QTest::newRow("last line wins") << "c:\\one\\batch\\\r\nc:\\two\\batch\\\r\n"
                                    << QStringList{"c:\\two\\batch\\", "M0", "P0", "X0"};
    // A file of blank lines only leaves every preset in place.
    QTest::newRow("blank lines ignored") << "\r\n\r\n\r\n" << start;
    // The program's own form (the mark in line 5) is read by position, whatever the texts hold.
    const QString mark = QStringLiteral("#Zerbalo: Batch, Modelle, Bilder, Programm\r\n");
    // The third line contains the models fragment, yet in this form it becomes the pictures folder
    // because of its position.
    QTest::newRow("own form: pictures below models")
        << "c:\\topas\\batch\\\r\nc:\\topas\\models\\\r\nc:\\topas\\models\\render\\\r\nc:\\topas\\tpdta."
           "exe\r\n" +
               mark
        << QStringList{dBatch, "c:\\topas\\models\\", "c:\\topas\\models\\render\\", "c:\\topas\\tpdta.exe"};
    // Here the pictures line holds the batch fragment and the first line holds none; position
    // still decides every slot.
    QTest::newRow("own form: pictures below batch")
        << "e:\\jobs\\\r\nd:\\models\\\r\nc:\\topas\\batch\\pictures\\\r\nc:\\topas\\tpdta.exe\r\n" + mark
        << QStringList{"e:\\jobs\\", "d:\\models\\", "c:\\topas\\batch\\pictures\\", "c:\\topas\\tpdta.exe"};
    // A program line without .exe that contains the batch fragment is still the program, not the
    // batch folder.
    QTest::newRow("own form: program without exe below batch")
        << "c:\\topas\\batch\\\r\nd:\\models\\\r\nd:\\pictures\\\r\nc:\\topas\\batch\\run.bat\r\n" + mark
        << QStringList{dBatch, "d:\\models\\", "d:\\pictures\\", "c:\\topas\\batch\\run.bat"};
    // Folders missing their final backslash get one, while the program path, a file, is left as
    // written.
    QTest::newRow("own form: final backslash added")
        << "c:\\jobs\r\nd:\\models\r\nd:\\pictures\\\r\nc:\\t.exe\r\n" + mark
        << QStringList{"c:\\jobs\\", "d:\\models\\", "d:\\pictures\\", "c:\\t.exe"};
    // With the mark not on the fifth line the file counts as hand-made and is read by fragments;
    // the mark line itself fills no slot.
    QTest::newRow("mark elsewhere: read by fragments")
        << "d:\\pictures\\\r\n" + mark + "d:\\models\\\r\nc:\\topas\\batch\\\r\nc:\\t.exe\r\n"
        << QStringList{dBatch, "d:\\models\\", "d:\\pictures\\", "c:\\t.exe"};
    // Hand-made files also get the final backslash added to folders.
    QTest::newRow("hand-made: final backslash added")
        << "c:\\jobs\r\nd:\\models\r\n"
        << QStringList{"c:\\jobs\\", "d:\\models\\", "P0", "X0"};
    // A fifth line that is neither the mark nor a folder changes nothing.
    QTest::newRow("fifth unrecognised line ignored")
        << "c:\\b\\batch\\\r\nd:\\models\\\r\nd:\\pictures\\\r\nc:\\t.exe\r\nirgendwas\r\n"
        << QStringList{"c:\\b\\batch\\", "d:\\models\\", "d:\\pictures\\", "c:\\t.exe"};
}

void TestCore::folderReadingRule()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    TestPrefix p;
    // toLatin1 writes the row as single-byte text, the same form FolderSettings::write produces
    // for non-ASCII characters.
    p.write(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"), file.toLatin1());
    // The four presets make every slot the file does not set visible in the comparison.
    SharedState s;
    s.batchFolder = QStringLiteral("B0");
    s.modelsFolder = QStringLiteral("M0");
    s.picturesFolder = QStringLiteral("P0");
    s.programPath = QStringLiteral("X0");
    FolderSettings::read(s);
    QCOMPARE(QStringList({s.batchFolder, s.modelsFolder, s.picturesFolder, s.programPath}), expected);
}

void TestCore::folderFileWrittenThenRead()
{
    TestPrefix p;
    // write saves the four values, each on its own CR LF line, then the mark line, with the umlaut
    // as one byte; reading that file back must restore exactly the four values.
    QVERIFY(FolderSettings::write(QStringLiteral("e:\\jobs\\"), QStringLiteral("d:\\Modelle für Kunden\\"),
                                  QStringLiteral("d:\\pictures\\"),
                                  QStringLiteral("c:\\topas\\batch\\x.exe")));
    // The expected bytes end with the mark on line five, which is what makes read use positions
    // for this file.
    QCOMPARE(p.read(QStringLiteral("c/prog/BatchOrdner_Optionen.txt")),
             QByteArray(
                 "e:\\jobs\\\r\nd:\\Modelle f\xfcr Kunden\\\r\nd:\\pictures\\\r\nc:\\topas\\batch\\x.exe\r\n"
                 "#Zerbalo: Batch, Modelle, Bilder, Programm\r\n"));
    SharedState s;
    FolderSettings::read(s);
    QCOMPARE(s.batchFolder, QStringLiteral("e:\\jobs\\"));
    QCOMPARE(s.modelsFolder, QStringLiteral("d:\\Modelle für Kunden\\"));
    QCOMPARE(s.picturesFolder, QStringLiteral("d:\\pictures\\"));
    QCOMPARE(s.programPath, QStringLiteral("c:\\topas\\batch\\x.exe"));
}

void TestCore::unsavedFoldersStandInForTheFile()
{
    TestPrefix p;
    p.write(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"), "c:\\alt\\batch\\\r\n");
    SharedState s;
    // When unsavedFolders holds values, read takes them in batch, models, pictures, program order,
    // and the older file on disk has no effect.
    s.unsavedFolders = QStringList{QStringLiteral("e:\\jobs\\"), QStringLiteral("d:\\m\\"),
                                   QStringLiteral("d:\\p\\"), QStringLiteral("c:\\t.exe")};
    // The file on disk names a different batch folder, so a match with unsavedFolders shows the
    // file was not used.
    FolderSettings::read(s);
    QCOMPARE(QStringList({s.batchFolder, s.modelsFolder, s.picturesFolder, s.programPath}), s.unsavedFolders);
}

void TestCore::folderFileMissingOrEmptyChangesNothing()
{
    TestPrefix p;
    SharedState s;
    s.batchFolder = QStringLiteral("keep");
    // No file has been written yet, and read leaves the preset batch folder as it was.
    FolderSettings::read(s);
    QCOMPARE(s.batchFolder, QStringLiteral("keep"));
    // An empty file behaves like a missing one: read does not clear folders already set.
    p.write(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"), "");
    FolderSettings::read(s);
    QCOMPARE(s.batchFolder, QStringLiteral("keep"));
}

void TestCore::iniReader_data()
{
    // Each row feeds one line to RenderOptions::applyLine and names the SharedState pair that must
    // receive it; the key keeps its single trailing blank.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("pair"); // which pair to check
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Bit depth values keep their inner blanks; only the key with its one blank is cut off.
    QTest::newRow("bit depth keeps blanks") << "BitDepth 24-bits (RGB)"
                                            << "bit"
                                            << "BitDepth "
                                            << "24-bits (RGB)";
    // With two blanks after the key, the second stays at the start of the value, " 8-bits (Gray)".
    QTest::newRow("bit depth, two blanks") << "BitDepth  8-bits (Gray)"
                                           << "bit"
                                           << "BitDepth "
                                           << " 8-bits (Gray)";
    // Resolution values lose every blank, so "640 x 480" becomes 640x480.
    QTest::newRow("resolution loses blanks") << "Resolution 640 x 480"
                                             << "res"
                                             << "Resolution "
                                             << "640x480";
    // The file type also loses its blanks, so the doubled blank leaves no trace.
    QTest::newRow("file type, two blanks") << "FileType  TGA"
                                           << "type"
                                           << "FileType "
                                           << "TGA";
    // A lower-case key still lands in the file type pair with the canonical key, but its text is
    // not cut from the value; only the blank is removed.
    QTest::newRow("lower-case key not removed") << "filetype TGA"
                                                << "type"
                                                << "FileType "
                                                << "filetypeTGA";
    // Size fills the aspect pair, and the key stored is the one read, so it is also what gets
    // written back.
    QTest::newRow("size into aspect pair") << "Size 8.5x11.0in."
                                           << "aspect"
                                           << "Size "
                                           << "8.5x11.0in.";
    // PixelPerInch fills the resolution pair under its own key.
    QTest::newRow("pixel per inch") << "PixelPerInch 150"
                                    << "res"
                                    << "PixelPerInch "
                                    << "150";
    // ImagePreview fills the compression pair under its own key.
    QTest::newRow("image preview") << "ImagePreview Off"
                                   << "comp"
                                   << "ImagePreview "
                                   << "Off";
    // The section header changes no pair; the file type pair is checked because it holds the K and
    // V presets that must survive.
    QTest::newRow("section line ignored") << "[Einstellungen Zerbalo V1.0.23]"
                                          << "type"
                                          << "K"
                                          << "V";
}

void TestCore::iniReader()
{
    QFETCH(QString, line);
    QFETCH(QString, pair);
    QFETCH(QString, key);
    QFETCH(QString, value);
    SharedState s;
    // K and V are preset so a line that changes nothing leaves a visible result.
    s.fileTypeKey = QStringLiteral("K");
    s.fileType = QStringLiteral("V");
    RenderOptions::applyLine(s, line);
    // Maps each row's pair name to pointers into s, so one pair of comparisons serves all five
    // pairs.
    const QHash<QString, std::pair<QString *, QString *>> pairs = {
        {QStringLiteral("type"), {&s.fileTypeKey, &s.fileType}},
        {QStringLiteral("aspect"), {&s.aspectRatioKey, &s.aspectRatio}},
        {QStringLiteral("res"), {&s.resolutionKey, &s.resolution}},
        {QStringLiteral("bit"), {&s.bitDepthKey, &s.bitDepth}},
        {QStringLiteral("comp"), {&s.compressionKey, &s.compression}}};
    QCOMPARE(*pairs[pair].first, key);
    QCOMPARE(*pairs[pair].second, value);
}

void TestCore::iniMissingFileGivesDefaults()
{
    TestPrefix p;
    SharedState s;
    // With no ini file every pair gets its default, including the compression key, which
    // defaultOptionsFillOnlyEmpty cannot show because it presets that key.
    RenderOptions::read(s);
    QCOMPARE(s.fileTypeKey + s.fileType, QStringLiteral("FileType TGA"));
    QCOMPARE(s.aspectRatioKey + s.aspectRatio, QStringLiteral("AspectRatio 3x4"));
    QCOMPARE(s.resolutionKey + s.resolution, QStringLiteral("Resolution 640x480"));
    QCOMPARE(s.bitDepthKey + s.bitDepth, QStringLiteral("BitDepth 32 - bits(RGBA)"));
    // The default compression key is "Compression ", not the ImagePreview key that a file may
    // supply.
    QCOMPARE(s.compressionKey + s.compression, QStringLiteral("Compression On"));
}

void TestCore::iniMissingBitDepthLineKeepsValue()
{
    TestPrefix p;
    // The file has no BitDepth line, so read must keep the bit depth already in the state rather
    // than reset it.
    p.write(QStringLiteral("c/prog/Batch_Optionen.ini"),
            "[Einstellungen Zerbalo V1.0.23]\r\nAspectRatio 3x4\r\nSize 8.5x11.0in.\r\n");
    SharedState s;
    s.bitDepthKey = QStringLiteral("BitDepth ");
    s.bitDepth = QStringLiteral("8-bits (Gray)");
    RenderOptions::read(s);
    // AspectRatio and Size both belong to the aspect pair; Size comes later in this file, so it
    // wins.
    QCOMPARE(s.bitDepth, QStringLiteral("8-bits (Gray)"));
    // The later line decides the pair, key text included.
    QCOMPARE(s.aspectRatioKey + s.aspectRatio, QStringLiteral("Size 8.5x11.0in."));

    // With the order reversed, AspectRatio is later and decides both key and value.
    p.write(QStringLiteral("c/prog/Batch_Optionen.ini"), "Size 8.5x11.0in.\r\nAspectRatio 3x4\r\n");
    RenderOptions::read(s);
    QCOMPARE(s.aspectRatioKey + s.aspectRatio, QStringLiteral("AspectRatio 3x4"));
}

void TestCore::iniFoundUnderOtherLetterCase()
{
    TestPrefix p;
    // The ini file exists only under a lower-case name here, and read finds it.
    p.write(QStringLiteral("c/prog/batch_optionen.ini"), "FileType EPS\r\n");
    SharedState s;
    RenderOptions::read(s);
    QCOMPARE(s.fileType, QStringLiteral("EPS"));
    s.fileType = QStringLiteral("TIF");
    // write updates the file it found instead of making a second one under another letter case.
    QVERIFY(RenderOptions::write(s));
    // The folder listing must hold exactly one file afterwards.
    QCOMPARE(QDir(p.host(QStringLiteral("c/prog"))).entryList(QDir::Files),
             QStringList{"batch_optionen.ini"});
    QVERIFY(p.read(QStringLiteral("c/prog/batch_optionen.ini")).contains("FileType TIF"));
}

void TestCore::iniWriterBytes()
{
    TestPrefix p;
    SharedState s;
    s.fileTypeKey = QStringLiteral("FileType ");
    s.fileType = QStringLiteral("EPS");
    s.aspectRatioKey = QStringLiteral("Size ");
    s.aspectRatio = QStringLiteral("8.5x11.0in.");
    s.resolutionKey = QStringLiteral("PixelPerInch ");
    s.resolution = QStringLiteral("150");
    s.bitDepthKey = QStringLiteral("BitDepth ");
    s.bitDepth = QStringLiteral("24-bits (RGB)");
    s.compressionKey = QStringLiteral("ImagePreview ");
    s.compression = QString();
    // write puts the section header first, then one CR LF line per pair in the order file type,
    // aspect, resolution, bit depth, compression, each as key followed by value.
    QVERIFY(RenderOptions::write(s));
    // The empty compression value leaves the key with its trailing blank on the last line.
    QCOMPARE(p.read(QStringLiteral("c/prog/batch_optionen.ini")),
             QByteArray("[Einstellungen Zerbalo V1.0.23]\r\nFileType EPS\r\nSize 8.5x11.0in.\r\n"
                        "PixelPerInch 150\r\nBitDepth 24-bits (RGB)\r\nImagePreview \r\n"));
}

void TestCore::iniRoundTrip()
{
    TestPrefix p;
    SharedState s;
    applyDefaultOptions(s);
    // The resolution is given with blanks; after write and read it comes back without them, while
    // every other value set here survives unchanged.
    s.resolution = QStringLiteral("700 x 500");
    s.bitDepth = QStringLiteral("16-bits (RGBA 1-Bit Alpha)");
    QVERIFY(RenderOptions::write(s));
    SharedState back;
    RenderOptions::read(back);
    // back starts as a fresh SharedState, so each value compared comes from the file.
    QCOMPARE(back.resolution, QStringLiteral("700x500"));
    QCOMPARE(back.bitDepth, s.bitDepth);
    QCOMPARE(back.fileType, s.fileType);
    QCOMPARE(back.compressionKey, s.compressionKey);
}

void TestCore::spreadByWeightInModelOrder_data()
{
    // Each row gives the machines' weights, the number of models, and the machine index expected
    // for each model in turn.
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("takers");
    // Models go in runs, and the expected lists match placing model j at (j + 0.5) × total weight
    // / count within the machines' cumulative weights: weights 2,1 with 6 models give 0.25, 0.75,
    // 1.25, 1.75, 2.25, 2.75, so four fall below 2 and go to machine 0 and two go to machine 1.
    QTest::newRow("two to one") << QList<int>{2, 1} << 6 << QList<int>{0, 0, 0, 0, 1, 1};
    QTest::newRow("even, a rest") << QList<int>{1, 1, 1} << 4 << QList<int>{0, 1, 1, 2};
    // One model over three equal weights sits at 1.5, so it goes to the middle machine rather than
    // the first.
    QTest::newRow("fewer models than machines") << QList<int>{1, 1, 1} << 1 << QList<int>{1};
    QTest::newRow("one machine") << QList<int>{5} << 3 << QList<int>{0, 0, 0};
    // Zero models give an empty list whatever the weights.
    QTest::newRow("no models") << QList<int>{1, 2} << 0 << QList<int>{};
}

void TestCore::spreadByWeightInModelOrder()
{
    QFETCH(QList<int>, weights);
    QFETCH(int, count);
    QFETCH(QList<int>, takers);
    // spread takes and returns std::vector, so the rows' QList values are converted on the way in
    // and on the way out.
    const std::vector<int> got = RenderMachines::spread(std::vector<int>(weights.begin(), weights.end()), count);
    QCOMPARE(QList<int>(got.begin(), got.end()), takers);
}

void TestCore::machinesFileKeepsOnlyWholeEntries()
{
    TestPrefix p;
    // Fields are name|batch folder from here|batch folder on the machine|weight; the # header and
    // the blank line are skipped without a note, and every other bad line is refused with one.
    p.write(QStringLiteral("c/prog/Render_Rechner.txt"),
            "# Name|hier|dort|Gewicht\r\n"
            "r1|\\\\render1\\topas\\batch\\|c:\\topas\\batch\\|3\r\n"
            "r2|r:\\batch|c:\\topas\\batch\\|1\r\n"     // a folder without its final backslash
            "r3|s:\\batch\\|c:\\topas\\batch\\|null\r\n" // no weight
            "R1|t:\\batch\\|c:\\topas\\batch\\|1\r\n"    // the name twice
            "\r\n"
            "r4|u:\\batch\\|d:\\jobs\\|1\r\n"
            "r5|U:/Batch/|e:\\jobs\\|1\r\n"             // r4's folder under another name
            "r6|v:\\batch\\|1\r\n");                     // a field missing
    const RenderMachines::Read r = RenderMachines::read();
    // Only r1 and r4 are whole entries.
    QCOMPARE(r.machines.size(), 2);
    QCOMPARE(r.machines[0], (RenderMachine{"r1", "\\\\render1\\topas\\batch\\", "c:\\topas\\batch\\", 3}));
    QCOMPARE(r.machines[1], (RenderMachine{"r4", "u:\\batch\\", "d:\\jobs\\", 1}));
    // Each refused line says why.
    QCOMPARE(r.notes, (QStringList{"Render_Rechner.txt: Zeile 3 verworfen: Batch-Ordner von r2 muss mit \\ enden: r:\\batch",
                                   "Render_Rechner.txt: Zeile 4 verworfen: Gewicht ist keine Zahl: null",
                                   "Render_Rechner.txt: Zeile 5 verworfen: Rechnername doppelt: R1",
                                   "Render_Rechner.txt: Zeile 8 verworfen: Batch-Ordner doppelt: U:/Batch/",
                                   "Render_Rechner.txt: Zeile 9 verworfen: 4 Felder erwartet (Name|Batch-Ordner von "
                                   "hier|Batch-Ordner auf dem Rechner|Gewicht)"}));
    // Each note counts file lines from one, header and blank line included; R1 is refused as a
    // copy of r1, so names compare ignoring case, and U:/Batch/ as a copy of u:\batch\, so folders
    // compare ignoring case and slash direction.
    QCOMPARE(r.refused, 5);
    // Spread over every machine only while every line holds: nothing goes to the rest unsaid.
    QString error;
    // Asked for every machine while any line was refused, Delivery::destinations returns no
    // destination and explains in error, so models are not spread over only part of the list.
    QVERIFY(Delivery::destinations(QStringLiteral("alle"), QStringLiteral("c:\\topas\\batch\\"), r.machines, &error,
                                   r.refused)
                .isEmpty());
    QVERIFY2(error.startsWith(QStringLiteral("Render_Rechner.txt: 5 Zeilen verworfen, nichts gespeichert")),
             qPrintable(error));
    // Written back as read.
    QVERIFY(RenderMachines::write(r.machines));
    // Reading again after write gives back the same two machines.
    QCOMPARE(RenderMachines::read().machines, r.machines);
}

void TestCore::machinesFileInTheEditorsEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Single-byte text; the literals are broken after each escape so that the following letters
    // are not read as more hex digits.
    QTest::newRow("Windows-1252") << QByteArray("m\xf6" "bel|\\\\r\xe4" "chner\\batch\\|c:\\b\\|1\r\n");
    QTest::newRow("UTF-8 (Notepad)") << QByteArray("m\xc3\xb6" "bel|\\\\r\xc3\xa4" "chner\\batch\\|c:\\b\\|1\r\n");
    // The same entry in UTF-8 with a byte-order mark before it.
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xef\xbb\xbf" "m\xc3\xb6" "bel|\\\\r\xc3\xa4" "chner\\batch\\|c:\\b\\|1\r\n");
}

// Notepad saves as UTF-8; the umlauts must not turn into "Ã¶", and the file keeps its encoding
// when the dialog writes it back.
void TestCore::machinesFileInTheEditorsEncoding()
{
    QFETCH(QByteArray, bytes);
    TestPrefix p;
    p.write(QStringLiteral("c/prog/Render_Rechner.txt"), bytes);
    const RenderMachines::Read r = RenderMachines::read();
    // Each encoding must decode to the same name and folder without any note.
    QCOMPARE(r.notes, QStringList());
    QCOMPARE(r.machines, (QList<RenderMachine>{{"möbel", "\\\\rächner\\batch\\", "c:\\b\\", 1}}));
    QVERIFY(RenderMachines::write(r.machines));
    const QByteArray written = p.read(QStringLiteral("c/prog/Render_Rechner.txt"));
    // write keeps the encoding it found: the detected encoding of the written bytes must equal
    // that of the input.
    QCOMPARE(TextLines::encodingOf(written), TextLines::encodingOf(bytes));
    // The entry bytes must match the input minus any three-byte order mark, and endsWith allows
    // the written file to carry more before the entry.
    QVERIFY2(written.endsWith(bytes.mid(bytes.startsWith("\xef\xbb\xbf") ? 3 : 0)), written.constData());
}

void TestCore::manyMachinesAreReadInLinearTime()
{
    TestPrefix p;
    QByteArray text;
    // 10000 distinct names and folders keep every line, so each duplicate check runs against a
    // list that keeps growing.
    for (int i = 0; i < 10000; ++i)
        text += "r" + QByteArray::number(i) + "|\\\\render" + QByteArray::number(i) + "\\batch\\|c:\\b\\|1\r\n";
    p.write(QStringLiteral("c/prog/Render_Rechner.txt"), text);
    QElapsedTimer took;
    took.start();
    const RenderMachines::Read r = RenderMachines::read();
    QCOMPARE(r.machines.size(), 10000);
    // Reading the whole list must take less than a second; the elapsed time is the failure
    // message.
    QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
}

void TestCore::settingsLiveWhereTheUserMayWrite_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("settingsFolder");
    // A portable copy keeps its settings next to the program.
    QTest::newRow("a portable copy") << "c:\\prog"
                                     << "c:\\prog";
#ifndef Q_OS_WIN
    // z: is the root folder in Wine's drive map.
    QTest::newRow("installed under /usr/bin") << "z:\\usr\\bin"
                                              << "c:\\user\\Zerbalo";
#endif
    // A program folder that does not exist sends the settings to the per-user folder.
    QTest::newRow("a folder that is not there") << "c:\\nirgends"
                                                << "c:\\user\\Zerbalo";
}

void TestCore::settingsLiveWhereTheUserMayWrite()
{
    QFETCH(QString, programFolder);
    QFETCH(QString, settingsFolder);
    TestPrefix p;
    // The per-user folder is overridden only for this read and cleared before any comparison, so a
    // failed comparison cannot leave the override for later tests.
    AppInfo::setProgramFolder(programFolder);
    AppInfo::setUserSettingsFolderForTests(QStringLiteral("c:\\user\\Zerbalo"));
    const QString folder = AppInfo::settingsFolder();
    // filePath is taken while the override is active, since it is built from settingsFolder plus
    // the file name.
    const QString file = FolderSettings::filePath();
    AppInfo::setUserSettingsFolderForTests(QString());
    QCOMPARE(folder, settingsFolder);
    QCOMPARE(file, settingsFolder + QStringLiteral("\\BatchOrdner_Optionen.txt"));
    // The per-user folder is made when first needed, so that saving the settings works.
    QVERIFY(Fs::folderExists(folder));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; nothing here needs widgets.
QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
