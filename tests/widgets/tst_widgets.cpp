/*
 * Exercises the program's own widgets directly, without the main window. The caret rest switches
 * the desktop's cursor blinking off after a quiet spell and back on at a key. The file list box
 * resolves drive paths, filters by pattern and selects in one step. The text pane loads and saves
 * files byte for byte, and the line pane must answer exactly as the text pane does. Batch lines
 * break after folder separators, and message boxes are widened to show their title. Slots that
 * touch files build their own TestPrefix, so drive letters resolve into a fresh temporary folder
 * each time.
 */
#include "TestPrefix.h"

#include "widgets/CaretRest.h"
#include "widgets/FileListBox.h"
#include "widgets/LinePane.h"
#include "widgets/WidgetPrompter.h"
#include "widgets/TextPane.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTest>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QTextLayout>

class TestWidgets : public QObject
{
    Q_OBJECT
private slots:
    void caretRestsWhenNobodyTypes_data();
    void caretRestsWhenNobodyTypes();
    void listBoxPathAndPattern();
    void listBoxRefusesMissingFolder();
    void listBoxSelectionInOneStep();
    void listBoxMouseUpReportsButton();
    void singleSelectionShowsHiddenFiles();
    void paneRoundTripLosesNoByte_data();
    void paneRoundTripLosesNoByte();
    void paneTextComesBackWithCrLf();
    void paneLoadFailureKeepsContent();
    void paneSelectionIsClamped();
    void paneChangeOnEveryWrite();
    void linePaneAnswersAsTextPane_data();
    void linePaneAnswersAsTextPane();
    void linePaneKeysSelectCopyAndEdit();
    void linePaneScrollsTheSelectionEndIntoView();
    void longPathsBreakAfterAFolder_data();
    void longPathsBreakAfterAFolder();
    void messageBoxShowsItsWholeTitle();
};

namespace
{
// Counts what the caret costs: the paints of a text box.
class Paints : public QObject
{
public:
    // The test sets this back to zero before each span it measures, so only paints inside that
    // span count.
    int count = 0;

protected:
    // Returns false so every paint still happens; the filter only counts.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};
} // namespace

void TestWidgets::caretRestsWhenNobodyTypes_data()
{
    QTest::addColumn<bool>("pane"); // the program's own line pane, else a plain line edit
    QTest::newRow("line edit") << false;
    QTest::newRow("line pane") << true;
}

void TestWidgets::caretRestsWhenNobodyTypes()
{
    QFETCH(bool, pane);
    QStyleHints *hints = QGuiApplication::styleHints();
    // 400 stands for the desktop's own flash time. The test later checks that the rest sets it to
    // 0 and puts back exactly this value when woken or destroyed.
    hints->setCursorFlashTime(400);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The plain line edit gets a text so its caret has something to sit in; the line pane starts
    // empty.
    QWidget *box = pane ? static_cast<QWidget *>(new LinePane) : new QLineEdit(QStringLiteral("c:\\topas\\"));
    layout->addWidget(box);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    Paints paints;
    // The line pane paints into its viewport, not into itself, so the filter must sit there to see
    // caret paints.
    QWidget *painted = pane ? static_cast<LinePane *>(box)->viewport() : box;
    painted->installEventFilter(&paints);
    {
        // Going by the waits below, 300 is the quiet time in milliseconds. At 200 ms it is not yet
        // resting, and after 700 ms in all it is.
        CaretRest rest(300);
        // Blinking while the user is at work ...
        QTest::qWait(200);
        QVERIFY(!rest.resting());
        paints.count = 0;
        QTest::qWait(500);
        QVERIFY(rest.resting());
        QCOMPARE(hints->cursorFlashTime(), 0);
        // ... still once it rests: nothing is painted any more.
        paints.count = 0;
        QTest::qWait(800);
        QCOMPARE(paints.count, 0);
        // A key wakes it: the desktop's blinking is back.
        QTest::keyClick(box, Qt::Key_End);
        QVERIFY(!rest.resting());
        QCOMPARE(hints->cursorFlashTime(), 400);
        paints.count = 0;
        // With a flash time of 400 ms the caret toggles about every 200 ms, so a 250 ms wait must
        // show at least one paint once blinking is back.
        QTest::qWait(250);
        QVERIFY(paints.count >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(rest.resting(), 2000);
    }
    // Gone while resting, it leaves the desktop's value behind.
    QCOMPARE(hints->cursorFlashTime(), 400);
}

void TestWidgets::listBoxPathAndPattern()
{
    TestPrefix p;
    for (const char *n : {"b.set", "A.SET", "batch.que", "x.txt"})
        p.write(QStringLiteral("c/topas/batch/") + QLatin1String(n), "x");
    FileListBox box(FileListBox::Mode::Extended);
    // The trailing backslash is accepted, and path() gives the folder without it, keeping the
    // letter case that was passed in.
    QVERIFY(box.setPath(QStringLiteral("C:\\Topas\\Batch\\")));
    QCOMPARE(box.path(), QStringLiteral("C:\\Topas\\Batch"));
    box.setPattern(QStringLiteral("*.set;*.que"));
    // The pattern splits at ';' and matches without regard to case, so x.txt alone is left out.
    // The listing sorts without case too: "A.SET", "b.set", "batch.que".
    QCOMPARE(box.entries(), QStringList({"A.SET", "b.set", "batch.que"}));
    QCOMPARE(box.listCount(), 3);
    QCOMPARE(box.list(1), QStringLiteral("b.set"));
    QCOMPARE(box.fullPath(1), QStringLiteral("C:\\Topas\\Batch\\b.set"));
    QVERIFY(box.setPath(QStringLiteral("d:")));
    // A bare drive letter becomes the drive's root, which keeps its backslash, unlike the folder
    // above.
    QCOMPARE(box.path(), QStringLiteral("d:\\"));
    // Drive d: of a fresh prefix is empty, so index 0 names no entry and fullPath gives the folder
    // alone.
    QCOMPARE(box.fullPath(0), QStringLiteral("d:\\"));
}

void TestWidgets::listBoxRefusesMissingFolder()
{
    TestPrefix p;
    p.write(QStringLiteral("c/m/a.mdl"), "x");
    FileListBox box(FileListBox::Mode::Extended);
    QVERIFY(box.setPath(QStringLiteral("c:\\m\\")));
    // Drive x: has no link in the prefix, so setPath fails and leaves the folder and listing as
    // they were.
    QVERIFY(!box.setPath(QStringLiteral("x:\\nichts\\")));
    QCOMPARE(box.path(), QStringLiteral("c:\\m"));
    QCOMPARE(box.listCount(), 1);
}

void TestWidgets::listBoxSelectionInOneStep()
{
    TestPrefix p;
    for (int i = 0; i < 8; ++i)
        p.write(QStringLiteral("c/m/%1.mdl").arg(i), "x");
    FileListBox box(FileListBox::Mode::Extended);
    box.setPath(QStringLiteral("c:\\m"));
    QSignalSpy changes(box.selectionModel(), &QItemSelectionModel::selectionChanged);
    // Only indices 0 to 7 exist, so 8 and 9 are dropped and five entries end up selected: 1, 2, 3,
    // 6 and 7. The selection model reports them in one signal, not one per entry.
    box.selectEntries({1, 2, 3, 6, 7, 8, 9});
    QCOMPARE(changes.count(), 1);
    const std::vector<bool> flags = box.selectionFlags();
    QCOMPARE(flags, std::vector<bool>({false, true, true, true, false, false, true, true}));
    QCOMPARE(box.selectedCount(), 5);
    box.setSelected(2, false);
    QVERIFY(!box.selected(2));
    // A refresh rereads the folder and drops the selection.
    box.refresh();
    QCOMPARE(box.selectedCount(), 0);
    box.selectEverything();
    QCOMPARE(box.selectedCount(), 8);
}

void TestWidgets::listBoxMouseUpReportsButton()
{
    TestPrefix p;
    p.write(QStringLiteral("c/m/a.mdl"), "x");
    p.write(QStringLiteral("c/m/b.mdl"), "x");
    FileListBox box(FileListBox::Mode::Extended);
    box.setPath(QStringLiteral("c:\\m"));
    box.resize(200, 200);
    box.show();
    QSignalSpy ups(&box, &FileListBox::mouseUp);
    // The centre of row 1 is b.mdl, because the two entries sort a before b.
    const QPoint second = box.visualRect(box.model()->index(1, 0)).center();
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(ups.count(), 1);
    // mouseUp carries the button, so a right click can be told from a left one.
    QCOMPARE(ups.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    QCOMPARE(box.fileName(), QStringLiteral("b.mdl"));
    QVERIFY(box.selected(1));
    QTest::mouseClick(box.viewport(), Qt::RightButton, {}, second);
    QCOMPARE(ups.at(1).at(0).value<Qt::MouseButton>(), Qt::RightButton);
}

void TestWidgets::singleSelectionShowsHiddenFiles()
{
    TestPrefix p;
    p.write(QStringLiteral("c/b/.hidden.set"), "x");
    p.write(QStringLiteral("c/b/a.set"), "x");
    FileListBox box(FileListBox::Mode::Single);
    // Hidden files are switched on before the path is set, so the dot file is in the first
    // listing. It sorts first because '.' comes before 'a'.
    box.setShowHidden(true);
    box.setPath(QStringLiteral("c:\\b"));
    QCOMPARE(box.entries(), QStringList({".hidden.set", "a.set"}));
    box.setSelected(0, true);
    box.setSelected(1, true);
    // Single mode keeps at most one selected entry, so selecting entry 1 clears entry 0.
    QCOMPARE(box.selectionFlags(), std::vector<bool>({false, true}));
}

void TestWidgets::paneRoundTripLosesNoByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("set file") << QByteArray("#CrystalGraphics Batch File\r\n\r\nModelName d:\\m\\a.mdl\r\n");
    QTest::newRow("umlauts") << QByteArray("PictureName d:\\B\xfc"
                                           "cher\\Gr\xf6\xdf"
                                           "e.TGA\r\n\x80\x81\x8d\x9f\xff\r\n");
    QTest::newRow("no final line break") << QByteArray("a\r\nb");
    QTest::newRow("empty") << QByteArray();
    QByteArray every;
    // NUL is left out because a NUL byte makes the pane refuse a file as not text. CR and LF are
    // left out so that they appear only as the pairs added below.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            every += char(b);
    QTest::newRow("every byte but NUL, CR and LF") << every + "\r\n" + every;
    QTest::newRow("no-break space") << QByteArray("a\xa0"
                                                  "b\r\n\xa0\r\n");
}

void TestWidgets::paneRoundTripLosesNoByte()
{
    QFETCH(QByteArray, bytes);
    TestPrefix p;
    p.write(QStringLiteral("c/a.set"), bytes);
    TextPane pane;
    QCOMPARE(pane.loadFile(QStringLiteral("c:\\a.set")), TextPane::LoadStatus::Ok);
    QVERIFY(pane.saveFile(QStringLiteral("c:\\b.set")));
    // The saved copy must equal the source byte for byte: high bytes, CR LF pairs and a missing
    // final line break included.
    QCOMPARE(p.read(QStringLiteral("c/b.set")), bytes);
}

void TestWidgets::paneTextComesBackWithCrLf()
{
    TextPane pane;
    pane.setText(QStringLiteral("eins\ntwo\r\ndrei"));
    // Bare LF becomes CR LF while an existing CR LF is not doubled, so "eins\ntwo\r\ndrei" comes
    // back as "eins\r\ntwo\r\ndrei".
    QCOMPARE(pane.text(), QStringLiteral("eins\r\ntwo\r\ndrei"));
}

void TestWidgets::paneLoadFailureKeepsContent()
{
    TestPrefix p;
    TextPane pane;
    pane.setText(QStringLiteral("bleibt"));
    // A missing file and a file holding a NUL byte give different statuses, and neither replaces
    // the text already shown.
    QCOMPARE(pane.loadFile(QStringLiteral("c:\\fehlt.set")), TextPane::LoadStatus::Missing);
    p.write(QStringLiteral("c/bin.set"), QByteArray("a\0b", 3));
    QCOMPARE(pane.loadFile(QStringLiteral("c:\\bin.set")), TextPane::LoadStatus::NotText);
    QCOMPARE(pane.text(), QStringLiteral("bleibt"));
}

void TestWidgets::paneSelectionIsClamped()
{
    TextPane pane;
    pane.setText(QStringLiteral("ab\r\ncd\r\n"));
    // Offsets count CR and LF as two positions. In "ab\r\ncd\r\n" the range 4 to 8 is "cd\r\n",
    // which the document shows as "cd" and one paragraph separator.
    pane.select(4, 4);
    QCOMPARE(pane.selStart(), 4);
    QCOMPARE(pane.selLength(), 4);
    QCOMPARE(pane.textCursor().selectedText(), QStringLiteral("cd") + QChar(QChar::ParagraphSeparator));
    // The text has 8 positions, so a length of 100 from 6 is cut to 2.
    pane.select(6, 100);
    QCOMPARE(pane.selStart(), 6);
    QCOMPARE(pane.selLength(), 2);
}

void TestWidgets::paneChangeOnEveryWrite()
{
    TestPrefix p;
    p.write(QStringLiteral("c/a.set"), "x");
    TextPane pane;
    QSignalSpy changes(&pane, &TextPane::textChanged);
    pane.setText(QStringLiteral("a"));
    pane.loadFile(QStringLiteral("c:\\a.set"));
    pane.clear();
    // setText, loadFile and clear each emit textChanged once.
    QCOMPARE(changes.count(), 3);
}

void TestWidgets::linePaneAnswersAsTextPane_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    const QString lines = QStringLiteral("c:\\topas\\batch\\a.SET\r\nc:\\topas\\batch\\b.SET\r\n");
    QTest::newRow("new lines to the end") << lines << 24 << 24;
    QTest::newRow("from inside a line break") << lines << 23 << 10;
    QTest::newRow("beyond the end") << lines << 40 << 100;
    QTest::newRow("negative") << lines << -5 << -1;
    QTest::newRow("bare LF and bare CR") << QStringLiteral("a\nb\rc\r\n\r\nd") << 2 << 7;
    QTest::newRow("empty") << QString() << 0 << 3;
    QTest::newRow("no-break space and umlauts") << QStringLiteral("\u00a0Größe\r\nx") << 1 << 6;
}

void TestWidgets::linePaneAnswersAsTextPane()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    TextPane reference;
    LinePane pane;
    QSignalSpy changes(&pane, &LinePane::textChanged);
    // A deep copy: the pane may work in place only on a text that is its alone.
    const QString given(text.constData(), text.size());
    reference.setText(text);
    pane.setText(text);
    // setText must leave the caller's string unchanged, even where the pane could convert line
    // breaks in place.
    QCOMPARE(text, given);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(pane.text(), reference.text());
    LinePane movedIn;
    // A temporary copy lets the pane take over the buffer. The result must still match the
    // reference.
    movedIn.setText(QString(given));
    QCOMPARE(movedIn.text(), reference.text());
    QCOMPARE(pane.toPlainText(), reference.toPlainText());
    reference.select(start, length);
    pane.select(start, length);
    QCOMPARE(pane.selStart(), reference.selStart());
    QCOMPARE(pane.selLength(), reference.selLength());
    // The line pane reports line breaks as '\n' where the text pane's cursor gives paragraph
    // separators, so the reference is converted before comparing.
    QCOMPARE(pane.selectedText(),
             reference.textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

void TestWidgets::linePaneKeysSelectCopyAndEdit()
{
    LinePane pane;
    pane.resize(200, 100);
    pane.show();
    pane.setText(QStringLiteral("eins\r\nzwei\r\ndrei"));
    pane.setFocus();
    QTest::keyClick(&pane, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(pane.selStart(), 0);
    // Shift+Down from the start selects "eins\r\n": 4 letters and 2 break positions make 6.
    QCOMPARE(pane.selLength(), 6);
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    // The copied text carries a bare LF, not CR LF.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("eins\n"));
    QTest::keyClick(&pane, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    // The whole text is 4+2+4+2+4 = 16 positions.
    QCOMPARE(pane.selLength(), 16);
    QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(pane.selStart(), 0);
    QCOMPARE(pane.selLength(), pane.text().size());
    QTest::keyClick(&pane, Qt::Key_Right);
    // Right with a selection collapses it to its end and does not move one further.
    QCOMPARE(pane.selStart(), pane.text().size());
    QCOMPARE(pane.selLength(), 0);
    QTest::keyClick(&pane, Qt::Key_Backspace);
    QTest::keyClicks(&pane, QStringLiteral("ßig"));
    QTest::keyClick(&pane, Qt::Key_Return);
    // Backspace takes the "i" from "drei", "ßig" is typed after "dre", and Return adds CR LF.
    QCOMPARE(pane.text(), QStringLiteral("eins\r\nzwei\r\ndreßig\r\n"));
    QTest::keyClick(&pane, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&pane, Qt::Key_Z, Qt::ControlModifier);
    // Two undos remove the line break and then the "g", so each typed key is its own undo step
    // here.
    QCOMPARE(pane.text(), QStringLiteral("eins\r\nzwei\r\ndreßi"));
    QTest::keyClick(&pane, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(pane.text(), QStringLiteral("eins\r\nzwei\r\ndreßig"));
    // Tab leaves the pane instead of typing into it.
    QTest::keyClick(&pane, Qt::Key_Tab);
    QCOMPARE(pane.text(), QStringLiteral("eins\r\nzwei\r\ndreßig"));
}

void TestWidgets::linePaneScrollsTheSelectionEndIntoView()
{
    LinePane pane;
    pane.resize(200, 100);
    pane.show();
    QString text;
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("c:\\topas\\batch\\m%1.SET\r\n").arg(i);
    pane.setText(text);
    QCOMPARE(pane.firstVisibleLine(), 0);
    const qsizetype newStart = text.indexOf(QStringLiteral("m990."));
    // The range starts 15 positions before "m990." and its length runs far past the end, so it is
    // cut at the end of the text. The view must scroll so that this end is visible, which puts the
    // first visible line between 990 and 1000.
    pane.select(newStart - 15, text.size());
    QVERIFY2(pane.firstVisibleLine() > 990, qPrintable(QString::number(pane.firstVisibleLine())));
    QVERIFY(pane.firstVisibleLine() < 1000);
    pane.select(0, 0);
    QCOMPARE(pane.firstVisibleLine(), 0);
}

void TestWidgets::longPathsBreakAfterAFolder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("widthOf"); // the line is as wide as this text
    QTest::newRow("a queue line") << "c:\\topas\\batch\\ein-recht-langer-modellname.SET"
                                  << "\\ein-recht-langer-modellname.SET";
    QTest::newRow("slashes") << "//server/share/topas/batch/ein-recht-langer-modellname.SET"
                             << "/topas/ein-recht-langer-modellname.SET";
    QTest::newRow("several folders on one line") << "c:\\aa\\bb\\cc\\dd\\ee\\ff\\gg\\hh\\modell.SET"
                                                 << "\\aa\\bb\\modell.SET";
    // A name longer than the line can only be broken inside.
    QTest::newRow("a name longer than the line") << "c:\\topas\\ein-recht-langer-modellname.SET"
                                                 << "ein-recht-langer";
}

// A line of the batch pane breaks after a folder's separator, not inside a name that fits.
void TestWidgets::longPathsBreakAfterAFolder()
{
    QFETCH(QString, text);
    QFETCH(QString, widthOf);
    QTextLayout layout(text, QApplication::font());
    // The line width is the pixel width of the row's second text in the application font.
    const qreal width = QFontMetricsF(QApplication::font()).horizontalAdvance(widthOf);
    LinePane::breakLines(layout, width);
    QVERIFY(layout.lineCount() > 1);
    // This is the widest name between separators. Only when it fits the line can every row but the
    // last be required to end on a separator; the last data row fails this on purpose and is
    // checked only for width.
    qreal longestName = 0;
    for (const QString &name : text.split(QRegularExpression(QStringLiteral("[\\\\/]"))))
        longestName = std::max(longestName, QFontMetricsF(QApplication::font()).horizontalAdvance(name));
    QString joined;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine l = layout.lineAt(i);
        const QString row = text.mid(l.textStart(), l.textLength());
        if (i + 1 < layout.lineCount() && longestName <= width)
            QVERIFY2(row.endsWith(QLatin1Char('\\')) || row.endsWith(QLatin1Char('/')), qPrintable(row));
        // One pixel is allowed for rounding between the layout and the font metrics.
        QVERIFY2(l.naturalTextWidth() <= width + 1, qPrintable(row));
        joined += row;
    }
    // Joined together, the rows must give back the text, so a break drops or repeats nothing.
    QCOMPARE(joined, text);
}

void TestWidgets::messageBoxShowsItsWholeTitle()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Zerbalo"), QStringLiteral("Abgebrochen"), QMessageBox::Ok);
    WidgetPrompter::fitTitle(box);
    box.show();
    // Title bars use about the dialog's font, with the window's buttons beside the title.
    const int title = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle());
    // Room for one and a half times the title plus 150 pixels for the window's buttons: a title 60
    // pixels wide needs a box at least 240 pixels wide.
    QVERIFY2(box.width() >= title * 3 / 2 + 150, qPrintable(QString::number(box.width())));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
