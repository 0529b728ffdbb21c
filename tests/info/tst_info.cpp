/*
 * Checks the info text line by line, then shows it both ways: the info action puts it in a message
 * box and the about action opens a dialog, and both must show the same words. A third test shows
 * that the about action opens only one dialog at a time and that Esc or OK closes it. Each window
 * test builds a fresh MainFixture.
 */
#include "MainFixture.h"

#include "info/InfoDialog.h"
#include "rules/InfoText.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

class TestInfo : public QObject
{
    Q_OBJECT
private slots:
    void textLineByLine();
    void boxAndDialogShowTheSameText();
    void oneDialogClosedByEscOrOk();
};

void TestInfo::textLineByLine()
{
    const QStringList lines = InfoText::text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 14);
    QCOMPARE(lines[0], QStringLiteral("Version 1.0.23"));
    QCOMPARE(lines[1], QString());
    QCOMPARE(
        lines[2],
        QStringLiteral("Dies ist ein externer Zerbalo für das CAD-Programm Topas 5.x (GrystalGraphics). "));
    QCOMPARE(lines[4],
             QStringLiteral("Im ausgewählten Ordner werden die CAD-Modelle markiert und die dazu gehörenden "
                            "Batch-Dateien automatisch erstellt. "));
    QCOMPARE(lines[6], QStringLiteral("Gestartet wird die fertig erstellte Batch-Datei im Topas-Programm. "));
    QCOMPARE(lines[7], QStringLiteral("Siehe dort im Menü unter >Files >Process Batch Jobs. "));
    QCOMPARE(lines[9],
             QStringLiteral(
                 "In der Menü-Option >Files >Setup Batch Job   kann evtl. der Auftrag ergänzt werden. "));
    QCOMPARE(lines[10], QString());
    QCOMPARE(lines[11], QString());
    QCOMPARE(lines[12], InfoText::copyrightLine());
    QVERIFY(lines[12].contains(QStringLiteral("https://")));
    QCOMPARE(lines[13], QString());
}

void TestInfo::boxAndDialogShowTheSameText()
{
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.infoAction->trigger();
    // Exactly one message box is shown, and it holds the whole text unchanged.
    QCOMPARE(f.shownTexts(), QStringList{InfoText::text()});
    QCOMPARE(f.prompter.shown.front().title, QStringLiteral("Zerbalo"));
    QCOMPARE(f.prompter.shown.front().icon, Prompter::Icon::None);
    f.ui.aboutAction->trigger();
    QVERIFY(w.infoDialog && w.infoDialog->isVisible());
    QCOMPARE(w.infoDialog->windowTitle(), QStringLiteral("Info"));
    // The editor returns line breaks as "\n", so the CRLFs in the expected text are replaced
    // before the comparison.
    QCOMPARE(w.infoDialog->infoText->toPlainText(),
             QString(InfoText::text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(w.infoDialog->infoText->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void TestInfo::oneDialogClosedByEscOrOk()
{
    MainFixture f;
    MainWindow &w = f.start();
    f.ui.aboutAction->trigger();
    InfoDialog *first = w.infoDialog;
    f.ui.aboutAction->trigger();
    // A second trigger must reuse the open dialog instead of opening another.
    QCOMPARE(w.infoDialog.data(), first);
    QTest::keyClick(first->infoText, Qt::Key_Escape);
    // The pointer becomes null only once the dialog object is gone, which can happen after further
    // event processing, so the check retries.
    QTRY_VERIFY(!w.infoDialog);
    f.ui.aboutAction->trigger();
    QVERIFY(w.infoDialog);
    w.infoDialog->okButton->click();
    QTRY_VERIFY(!w.infoDialog);
}

QTEST_MAIN(TestInfo)
#include "tst_info.moc"
