/*
 * Drives the main window the way a user would, through typing, key presses, drops, button clicks
 * and dialog answers, and checks what it then shows, what it writes to the fixture's files and
 * what it offers to accessibility. Each test builds its own MainFixture, seeds files and models
 * through it before f.start(), then acts on the controls reached through f.ui. It reads results
 * back from those controls, from w.status(), from the file store f.p and from f.prompter. Answers
 * in f.prompter are queued before the action that asks for them, and a Launcher instance is set
 * only around the call that uses it. Each data-driven case pairs a _data function that adds
 * columns with a body that fetches them under the same names.
 */
#include "MainFixture.h"
#include "StopAtWrite.h"

#include "batch/QueueAppend.h"
#include "batch/QueueText.h"
#include "batch/SaveRun.h"
#include "files/Inbox.h"
#include "details/DetailsWindow.h"
#include "folders/FolderDialog.h"
#include "info/InfoDialog.h"
#include "machines/MachinesDialog.h"
#include "options/RenderOptionsDialog.h"
#include "widgets/LabelFit.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QAbstractButton>
#include <QScrollBar>
#include <QGroupBox>
#include <QTableWidget>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextCursor>
#include <QTest>
#include <QUrl>

#include <cmath>

// The main window as a user meets it: what it shows after the user's own actions, and what the
// keyboard alone can reach.
namespace
{

// Whether the label's text, as the label lays it out, fits inside the label; `why` tells the
// sizes when it does not.
bool textFits(const QLabel *label, QString *why = nullptr)
{
    // The room is the label's contents rectangle, which leaves out frame and margins, so a framed
    // label has less room than its width.
    const QRectF room = label->contentsRect();
    // Wrapping is measured only when the label wraps. Otherwise the text is measured on one line,
    // and a long text then shows as too wide rather than too tall.
    const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
    // The box is as wide as the room and 1e6 tall, so wrapped text can grow downward freely and
    // the height check below catches it. Fractional metrics keep a barely fitting text from being
    // rounded up.
    const QRectF needed =
        QFontMetricsF(label->font()).boundingRect(QRectF(0, 0, room.width(), 1e6), flags, label->text());
    // The message is built before the verdict, so it also describes a label that fits.
    if (why)
        *why = QStringLiteral("%1 pt: needs %2 x %3, has %4 x %5")
                   .arg(label->font().pointSizeF())
                   .arg(needed.width())
                   .arg(needed.height())
                   .arg(room.width())
                   .arg(room.height());
    // Both sizes must fit. For example, a needed 120 x 15 in a 118 x 20 room fails on width alone.
    return needed.width() <= room.width() && needed.height() <= room.height();
}

// Sends a drag-enter and then a drop, each carrying one local-file URL, to the middle of the
// target. Both go straight through sendEvent, so no real mouse or drag session is involved, and
// the test judges by what the window shows afterwards.
void dropOn(QWidget *target, const QString &hostPath)
{
    // The mime data on the stack outlives both events, which only point to it.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(hostPath)});
    // The drop takes a floating-point position and the enter an integer one. A 101-pixel width
    // gives 50.5 for the drop and, rounded by toPoint, 51 for the enter.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

// Each private slot is one QTest case, run in declaration order, and a slot with a _data twin runs
// once per row.
class TestWindowUse : public QObject
{
    Q_OBJECT
private slots:
    void countsFitTheirPlace_data();
    void countsFitTheirPlace();
    void modelCountOfAThousandIsReadWhole();
    void deletingTheQueueIsShownAtOnce();
    void droppedFolderStartsWithNothingChosen();
    void enterOpensTheCurrentSetFile();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void skipMessageIsReadableInFull();
    void fixedDialogsOfferNoMinimize();
    void detailsWindowOpensOnTheScreen();
    void paneSaveOfTheQueueKeepsOtherWriters_data();
    void paneSaveOfTheQueueKeepsOtherWriters();
    void whileTopasWorksTheWindowUsesTheInbox();
    void machinesAreSetUpInTheirDialog_data();
    void machinesAreSetUpInTheirDialog();
    void cancelAfterAMachineWasServedSaysSo();
    void controlsHaveNamesAndRoles_data();
    void controlsHaveNamesAndRoles();
    void everyControlHasAName();
    void everyWindowNamesEveryControl_data();
    void everyWindowNamesEveryControl();
    void panesAreReadAloud_data();
    void panesAreReadAloud();
    void picturesFolderReadableOnADarkTheme();
};

void TestWindowUse::countsFitTheirPlace_data()
{
    QTest::addColumn<bool>("underBatchPane"); // the count under the batch pane, else under the models
    QTest::addColumn<QString>("text");
    // Each row holds a very long count as the window would word it, and it must fit once LabelFit
    // has worked on the label.
    QTest::newRow("ten million models") << false << "10000000 Dateien";
    QTest::newRow("a hundred thousand models") << false << "100009 Dateien";
    QTest::newRow("a long day count") << true << "5 seit 99999999999 Tagen";
    QTest::newRow("many of today") << true << "1000000 von Heute";
}

// The text is set directly rather than through the window's counting, so only LabelFit::fit and
// the label's geometry decide the outcome.
void TestWindowUse::countsFitTheirPlace()
{
    QFETCH(bool, underBatchPane);
    QFETCH(QString, text);
    MainFixture f;
    MainWindow &w = f.start();
    // Shown before fitting, so the label has its laid-out size and contentsRect is meaningful.
    w.show();
    QLabel *l = underBatchPane ? f.ui.batchCountLabel : f.ui.modelCountLabel;
    QVERIFY(l);
    l->setText(text);
    // The window's point size is passed as the size to fit from.
    LabelFit::fit(l, w.font().pointSizeF());
    QString why;
    QVERIFY2(textFits(l, &why), qPrintable(why));
    // Fitting may not go below 5 pt, so a text that only fits at 4 pt fails here.
    QVERIFY(l->font().pointSizeF() >= 5.0);
}

void TestWindowUse::modelCountOfAThousandIsReadWhole()
{
    MainFixture f;
    for (int i = 0; i < 1000; ++i)
        f.model(QStringLiteral("m%1.mdl").arg(i), 5);
    MainWindow &w = f.start();
    w.show();
    QCOMPARE(f.ui.modelCountLabel->text(), QStringLiteral("1000 Dateien"));
    QVERIFY(textFits(f.ui.modelCountLabel));
    // A day count longer than the batch label's place, typed by the user.
    f.ui.daysEdit->setText(QStringLiteral("99999999999"));
    // Once daysBackBox is checked, the batch count joins the 1000 models with the typed days,
    // giving '1000 seit 99999999999 Tagen'.
    f.ui.daysBackBox->setChecked(true);
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("1000 seit 99999999999 Tagen"));
    QString why;
    QVERIFY2(textFits(f.ui.batchCountLabel, &why), qPrintable(why));
}

void TestWindowUse::deletingTheQueueIsShownAtOnce()
{
    MainFixture f;
    f.p.write(QStringLiteral("c/topas/batch/a.set"), "a");
    // The folder then holds two files, a.set and batch.que, hence setCountLabel '2' now and '1'
    // after the delete.
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\topas\\batch\\a.SET\r\nc:\\topas\\batch\\b.SET\r\n");
    MainWindow &w = f.start();
    w.show();
    QCOMPARE(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 2 Aufträge"));
    QCOMPARE(f.ui.setCountLabel->text(), QStringLiteral("2"));
    // The row is looked up by name, and it must exist before it can be selected.
    const int row = f.ui.setList->entries().indexOf(QStringLiteral("batch.que"));
    QVERIFY(row >= 0);
    // Focus, current index and selection are all set, so Delete acts on batch.que as it would on a
    // user's selection.
    f.ui.setList->setFocus();
    f.ui.setList->setCurrentIndex(f.ui.setList->model()->index(row, 0));
    f.ui.setList->setSelected(row, true);
    // The key alone must remove the file; the labels are checked right after, with no wait.
    QTest::keyClick(f.ui.setList, Qt::Key_Delete);
    QVERIFY(!f.p.exists(QStringLiteral("c/topas/batch/batch.que")));
    // At once, not after the next look at the folder.
    QCOMPARE(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que fehlt"));
    QCOMPARE(f.ui.setCountLabel->text(), QStringLiteral("1"));
    QVERIFY(f.ui.setPane->text().contains(QStringLiteral("abgearbeitet (leer) oder gelöscht")));
    // Following the queue afterwards reports no jobs done: the user deleted them.
    QTest::qWait(400);
    QVERIFY2(!w.status().contains(QStringLiteral("abgearbeitet")), qPrintable(w.status()));
}

void TestWindowUse::paneSaveOfTheQueueKeepsOtherWriters_data()
{
    // Whether another writer appends while the user edits the queue in the set pane, and which
    // button of the question the user presses then (-1: the box closed).
    QTest::addColumn<bool>("appendedMeanwhile");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("queueAfter"); // "pane", "file" (as the other writer left it)
    QTest::addColumn<QString>("paneAfter");  // "edited", "file"
    QTest::addColumn<QString>("status");
    // Choice -2 queues no answer, since no question is expected. Choices 0, 1 and 2 are the
    // buttons in the order 'Neu laden|Trotzdem speichern|Abbrechen' checked in the test.
    QTest::newRow("nobody else wrote") << false << -2 << "pane" << "edited" << "c:\\topas\\batch\\batch.que";
    QTest::newRow("load the new text") << true << 0 << "file" << "file" << "Neu geladen, nicht gespeichert";
    QTest::newRow("save anyway") << true << 1 << "pane" << "edited" << "c:\\topas\\batch\\batch.que";
    // Cancel and a closed box both leave the other writer's file as it is and keep the user's edit
    // in the pane.
    QTest::newRow("cancel") << true << 2 << "file" << "edited" << "Nicht gespeichert: ";
    QTest::newRow("box closed") << true << -1 << "file" << "edited" << "Nicht gespeichert: ";
}

void TestWindowUse::paneSaveOfTheQueueKeepsOtherWriters()
{
    QFETCH(bool, appendedMeanwhile);
    QFETCH(int, choice);
    QFETCH(QString, queueAfter);
    QFETCH(QString, paneAfter);
    QFETCH(QString, status);
    MainFixture f;
    const QByteArray old = "c:\\topas\\batch\\a.SET\r\nc:\\topas\\batch\\b.SET\r\n";
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), old);
    MainWindow &w = f.start();
    w.show();
    f.ui.queueFilesBox->setChecked(true);
    const int row = f.ui.setList->entries().indexOf(QStringLiteral("batch.que"));
    QVERIFY(row >= 0);
    f.ui.setList->setFocus();
    f.ui.setList->setCurrentIndex(f.ui.setList->model()->index(row, 0));
    // Return opens the current entry in the set pane, which puts the file's exact text there.
    QTest::keyClick(f.ui.setList, Qt::Key_Return);
    QCOMPARE(f.ui.setPane->text(), QString::fromLatin1(old));
    // The user takes the first job off the queue.
    QTextCursor c(f.ui.setPane->document());
    c.select(QTextCursor::BlockUnderCursor);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    const QString edited = f.ui.setPane->text();
    QCOMPARE(edited, QStringLiteral("c:\\topas\\batch\\b.SET\r\n"));
    // A save run of the command line appends three lines meanwhile.
    const QString theirs = QStringLiteral("c:\\topas\\batch\\x.SET\r\nc:\\topas\\batch\\y.SET\r\n"
                                          "c:\\topas\\batch\\z.SET\r\n");
    if (appendedMeanwhile)
        QCOMPARE(QueueAppend::write(QStringLiteral("c:\\topas\\batch\\"), theirs), QueueAppend::Outcome::Saved);
    // The file as the other writer left it is kept for the rows that expect 'file'.
    const QByteArray fileBefore = f.p.read(QStringLiteral("c/topas/batch/batch.que"));
    // The answer is queued before the click because the question is asked during the click.
    if (choice != -2)
        f.prompter.choices.push_back(choice);
    f.ui.saveSetButton->click();
    // Asked only when the file changed, with the three ways out.
    QCOMPARE(f.prompter.shown.size(), size_t(appendedMeanwhile ? 1 : 0));
    if (appendedMeanwhile)
        QVERIFY(f.prompter.shown[0].text.endsWith(QLatin1String("|Neu laden|Trotzdem speichern|Abbrechen")));
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")),
             queueAfter == QLatin1String("pane") ? edited.toLatin1() : fileBefore);
    QCOMPARE(f.ui.setPane->text(), paneAfter == QLatin1String("edited") ? edited : QString::fromLatin1(fileBefore));
    QVERIFY2(w.status().startsWith(status), qPrintable(w.status()));
    // In every row no file named batch.que.zerbalo-neu may be left behind.
    QVERIFY(!f.p.exists(QStringLiteral("c/topas/batch/batch.que.zerbalo-neu")));
}

void TestWindowUse::whileTopasWorksTheWindowUsesTheInbox()
{
    MainFixture f;
    f.model(QStringLiteral("a.mdl"), 0);
    f.model(QStringLiteral("b.mdl"), 0);
    const QByteArray old = "c:\\topas\\batch\\alt.SET\r\n";
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), old);
    // The flag is set before start, so the save that follows goes to the inbox and batch.que keeps
    // its one old line.
    f.topasRuns = true;
    MainWindow &w = f.start();
    w.show();
    QCOMPARE(f.selectedModels().size(), 2); // today's, chosen at start
    f.save();
    QCOMPARE(w.status(), QStringLiteral("Topas arbeitet: 2 Aufträge warten im Eingang und werden übernommen, sobald "
                                        "Topas beendet ist"));
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")), old);
    // The batch count shows the waiting jobs as '+ 2', and the queue status joins '1 Auftrag' with
    // '+ 2 im Eingang'.
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("+ 2"));
    QCOMPARE(f.ui.batchPane->text(), QStringLiteral("c:\\topas\\batch\\a.SET\r\nc:\\topas\\batch\\b.SET\r\n"));
    QCOMPARE(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 1 Auftrag + 2 im Eingang"));
    QString why;
    QVERIFY2(textFits(f.ui.queueStatusLabel, &why), qPrintable(why));
    // Looking at the queue while Topas works takes nothing.
    QTest::qWait(2500);
    QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/batch.que")), old);
    // Topas ends: the next look takes the inbox into the queue.
    f.topasRuns = false;
    // After the flag is cleared, a later look appends the inbox lines after the old one, giving
    // three jobs. QTRY polls for up to 5 s because the move happens on the window's own timing.
    QTRY_COMPARE_WITH_TIMEOUT(f.p.read(QStringLiteral("c/topas/batch/batch.que")),
                              old + "c:\\topas\\batch\\a.SET\r\nc:\\topas\\batch\\b.SET\r\n", 5000);
    QTRY_COMPARE(w.status(), QStringLiteral("2 Aufträge aus dem Eingang übernommen"));
    QTRY_COMPARE(f.ui.queueStatusLabel->text(), QStringLiteral("Batch.que vorhanden – 3 Aufträge"));
    // Before Topas is started, what waits is taken too.
    f.topasRuns = true;
    f.model(QStringLiteral("c.mdl"), 0);
    w.refreshModelList();
    w.selectModels({2});
    f.save();
    QCOMPARE(Fs::inboxState(QStringLiteral("c:\\topas\\batch\\")).lines, 1);
    f.topasRuns = false;
    // The local RecordingLauncher is installed only around the trigger and reset to nullptr before
    // it goes out of scope.
    RecordingLauncher launcher;
    Launcher::setInstance(&launcher);
    // Ok is queued for the question the start action asks.
    f.prompter.answers.push_back(Prompter::Ok);
    f.ui.startTopasAction->trigger();
    Launcher::setInstance(nullptr);
    // After one launch, c.SET ends batch.que and the inbox is empty, so starting took what was
    // waiting.
    QCOMPARE(launcher.runs.size(), 1);
    QVERIFY(f.p.read(QStringLiteral("c/topas/batch/batch.que")).endsWith("c:\\topas\\batch\\c.SET\r\n"));
    QCOMPARE(Fs::inboxState(QStringLiteral("c:\\topas\\batch\\")).lines, 0);
}

void TestWindowUse::machinesAreSetUpInTheirDialog_data()
{
    // The second machine's name as typed, and what the dialog then says.
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<QString>("problem");
    QTest::newRow("two machines") << "r2" << "";
    // 'R1' against the first row's 'r1' counts as a duplicate, so names are compared without case,
    // and the message quotes the name as typed in the second row.
    QTest::newRow("a name twice") << "R1" << "Rechnername doppelt: R1";
    QTest::newRow("no name") << "" << "Ein Rechner hat keinen Namen";
}

void TestWindowUse::machinesAreSetUpInTheirDialog()
{
    QFETCH(QString, secondName);
    QFETCH(QString, problem);
    MainFixture f;
    // Only r1's batch folder exists; r2's is left missing for the save below.
    f.p.mkdir(QStringLiteral("c/r1/batch"));
    MainWindow &w = f.start();
    w.show();
    w.findChild<QAction *>(QStringLiteral("mnuRechner"))->trigger();
    auto *dialog = w.findChild<QDialog *>(QStringLiteral("frmRechner"));
    QVERIFY(dialog);
    auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("Rechnerliste"));
    auto *add = dialog->findChild<QPushButton *>(QStringLiteral("cmdHinzufuegen"));
    QVERIFY(table && add);
    // The columns are, in order: name, batch folder from here, batch folder on the machine, and
    // weight. This matches the header line written to Render_Rechner.txt.
    const QStringList first = {"r1", "c:\\r1\\batch\\", "c:\\topas\\batch\\", "2"};
    const QStringList second = {secondName, "c:\\r2\\batch\\", "c:\\topas\\batch\\", "1"};
    // Each click of add appends a row, which is then filled cell by cell, so the table must hold
    // items in a new row's four cells.
    for (const QStringList &row : {first, second}) {
        add->click();
        for (int c = 0; c < 4; ++c)
            table->item(table->rowCount() - 1, c)->setText(row[c]);
    }
    auto *choice = dialog->findChild<QComboBox *>(QStringLiteral("cboZiel"));
    QVERIFY(choice);
    // 'alle' is found by the item's data, not by its shown text.
    choice->setCurrentIndex(choice->findData(QStringLiteral("alle")));
    dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    if (!problem.isEmpty()) {
        // Nothing saved; the dialog stays and says why.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblProblem"))->text(), problem);
        QVERIFY(!f.p.exists(QStringLiteral("c/prog/Render_Rechner.txt")));
        QCOMPARE(w.machineChoice(), QString());
        return;
    }
    // The file gets a '#' header line and one '|'-separated line per machine, each ending in CR
    // LF.
    QCOMPARE(f.p.read(QStringLiteral("c/prog/Render_Rechner.txt")),
             QByteArray("# Name|Batch-Ordner von hier|Batch-Ordner auf dem Rechner|Gewicht\r\n"
                        "r1|c:\\r1\\batch\\|c:\\topas\\batch\\|2\r\nr2|c:\\r2\\batch\\|c:\\topas\\batch\\|1\r\n"));
    QCOMPARE(w.machineChoice(), QStringLiteral("alle"));
    // A save run now goes to the machines' inboxes: two of the three models to r1, one to r2,
    // whose folder is missing.
    for (const char *m : {"a.mdl", "b.mdl", "c.mdl"})
        f.model(QLatin1String(m), 0);
    w.refreshModelList();
    w.selectModels({0, 1, 2});
    f.save();
    QCOMPARE(Fs::inboxState(QStringLiteral("c:\\r1\\batch\\")).lines, 2);
    QVERIFY2(w.status().contains(QStringLiteral("Rechner r1: 2 Aufträge warten im Eingang")), qPrintable(w.status()));
    QVERIFY2(w.status().contains(QStringLiteral("Rechner r2: Batch-Ordner nicht gefunden: c:\\r2\\batch\\")),
             qPrintable(w.status()));
    // With 'alle' chosen, nothing reaches the local batch.que.
    QVERIFY(!f.p.exists(QStringLiteral("c/topas/batch/batch.que")));
}

void TestWindowUse::cancelAfterAMachineWasServedSaysSo()
{
    MainFixture f;
    f.p.mkdir(QStringLiteral("c/r1/batch"));
    f.p.mkdir(QStringLiteral("c/r2/batch"));
    // Equal weights of 1 split the four models two and two.
    f.p.write(QStringLiteral("c/prog/Render_Rechner.txt"),
              "r1|c:\\r1\\batch\\|c:\\topas\\batch\\|1\r\nr2|c:\\r2\\batch\\|c:\\topas\\batch\\|1\r\n");
    for (const char *m : {"a.mdl", "b.mdl", "c.mdl", "d.mdl"})
        f.model(QLatin1String(m), 0);
    MainWindow &w = f.start();
    w.show();
    // Waiting for exposure ensures the posted key events reach a shown widget.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setMachineChoice(QStringLiteral("alle"));
    // r1 takes a and b, r2 c and d: a key comes while r2's first set file is written.
    StopAtWrite at(3, [&] {
        // The press is posted rather than sent, so it is handled when the running save next lets
        // events through. The save takes that as a cancel, as the 'Abgebrochen' below shows.
        QCoreApplication::postEvent(f.ui.daysEdit,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7")));
    }, 200);
    f.save();
    // The matching release is posted after the save returns, so the key is not left pressed.
    QCoreApplication::postEvent(f.ui.daysEdit,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, QStringLiteral("7")));
    // The cancel is the only text shown to the user.
    QCOMPARE(f.shownTexts(), QStringList{"Abgebrochen"});
    // r1's jobs are in its inbox, and the message line says so beside the cancel.
    QCOMPARE(Fs::inboxState(QStringLiteral("c:\\r1\\batch\\")).lines, 2);
    QCOMPARE(Fs::inboxState(QStringLiteral("c:\\r2\\batch\\")).lines, 0);
    QVERIFY2(w.status().startsWith(QStringLiteral("Abgebrochen...")), qPrintable(w.status()));
    QVERIFY2(w.status().contains(QStringLiteral("Rechner r1: 2 Aufträge warten im Eingang")), qPrintable(w.status()));
}

namespace
{

// The controls the names table asks about, by their place in the window.
QWidget *namedControl(const MainControls &ui, int which)
{
    // Indices 0 to 11 match the control column of controlsHaveNamesAndRoles_data, so an index
    // outside that range reads past the array.
    QWidget *const controls[] = {ui.saveJobsButton, ui.chooseFolderButton, ui.todayBox,   ui.modelsFolderEdit,
                                 ui.criterionEdit,  ui.daysEdit,           ui.modelList,  ui.setList,
                                 ui.batchPane,      ui.setPane,            ui.picturesFolderLabel,
                                 ui.picturesPicture};
    return controls[which];
}

} // namespace

void TestWindowUse::controlsHaveNamesAndRoles_data()
{
    QTest::addColumn<int>("control"); // see namedControl
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    // The role is stored as an int because the column is int, and the test casts the reported role
    // the same way before comparing.
    const auto row = [](int control, const char *what, const char *name, QAccessible::Role role) {
        QTest::newRow(what) << control << QString::fromUtf8(name) << int(role);
    };
    row(0, "save jobs button", "Batch-Aufträge speichern", QAccessible::Button);
    row(1, "folder button", "Modell-Ordner wählen", QAccessible::Button);
    row(2, "today box", "Heute", QAccessible::CheckBox);
    row(3, "models folder box", "Modell-Ordner", QAccessible::EditableText);
    row(4, "criterion box", "Auswahlkriterium", QAccessible::EditableText);
    row(5, "days box", "Tage zurück, Anzahl", QAccessible::EditableText);
    row(6, "model list", "Modelle", QAccessible::List);
    row(7, "set list", "Dateien im Batch-Ordner", QAccessible::List);
    row(8, "batch pane", "Batch-Aufträge", QAccessible::EditableText);
    row(9, "set pane", "Inhalt der gewählten Datei", QAccessible::EditableText);
    // The pictures folder label is named by the path it shows. The value-name check in
    // everyWindowNamesEveryControl covers only combo boxes, so this does not clash with it.
    row(10, "pictures folder", "c:\\topas\\pictures\\", QAccessible::StaticText);
    row(11, "pictures picture", "Bilder-Ordner", QAccessible::Graphic);
}

void TestWindowUse::controlsHaveNamesAndRoles()
{
    QFETCH(int, control);
    QFETCH(QString, name);
    QFETCH(int, role);
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    QWidget *widget = namedControl(f.ui, control);
    QVERIFY(widget);
    // Asks Qt's accessibility layer for what a screen reader gets for this widget.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), name);
    QCOMPARE(int(a->role()), role);
}

void TestWindowUse::everyControlHasAName()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    f.ui.allSwitchesAction->trigger(); // every button shown
    QStringList nameless;
    for (QWidget *widget : w.findChildren<QWidget *>()) {
        // What the keyboard reaches is what a screen reader must name.
        if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus || widget->objectName().isEmpty())
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
        // A '&' mnemonic marker and spaces alone do not count as a name; for example, ' & '
        // becomes empty.
        if (!a || a->text(QAccessible::Name).remove(QLatin1Char('&')).trimmed().isEmpty())
            nameless << widget->objectName();
    }
    // Comparing against an empty list prints the nameless object names when the test fails.
    QCOMPARE(nameless, QStringList());
}

void TestWindowUse::everyWindowNamesEveryControl_data()
{
    QTest::addColumn<QString>("window");
    // One row per window name the fixture lists, and each row starts a fresh fixture before
    // opening its window.
    for (const QString &w : MainFixture::windowNames())
        QTest::newRow(qPrintable(w)) << w;
}

// A screen reader names every control the keyboard reaches, in every window and dialog, by what
// it is (its label, what an icon button does), not by its value or its frame's title.
void TestWindowUse::everyWindowNamesEveryControl()
{
    QFETCH(QString, window);
    MainFixture f;
    f.model(QStringLiteral("Stuhl.mdl"), 0);
    MainWindow &w = f.start();
    w.show();
    f.ui.allSwitchesAction->trigger(); // every button shown
    QWidget *shown = f.openWindow(window);
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QStringList faults;
    for (QWidget *widget : shown->findChildren<QWidget *>()) {
        // Skips what the keyboard cannot reach, children that belong to another top-level window,
        // and scroll bars.
        if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus || widget->window() != shown ||
            qobject_cast<QScrollBar *>(widget))
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
        const QString name = a ? a->text(QAccessible::Name).remove(QLatin1Char('&')).trimmed() : QString();
        // A widget without an object name is reported by its class name.
        const QString what = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                            : widget->objectName();
        if (name.isEmpty()) {
            faults << what + QStringLiteral(": ohne Namen");
            continue;
        }
        // A combo box whose name equals its current text is named by its value.
        if (auto *box = qobject_cast<QComboBox *>(widget); box && name == box->currentText())
            faults << what + QStringLiteral(": nach seinem Wert benannt (") + name + QLatin1Char(')');
        auto *button = qobject_cast<QAbstractButton *>(widget);
        // Only a button without text is checked here. The loop climbs every ancestor and flags
        // each group box whose title, with '&' removed, equals the name, for example a text-less
        // button named 'Optionen' inside a box titled '&Optionen'.
        for (QWidget *up = widget->parentWidget(); button && button->text().isEmpty() && up; up = up->parentWidget())
            if (auto *frame = qobject_cast<QGroupBox *>(up); frame && frame->title().remove(QLatin1Char('&')) == name)
                faults << what + QStringLiteral(": nach seinem Rahmen benannt (") + name + QLatin1Char(')');
    }
    // All faults of the window are reported together, separated by '; '.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestWindowUse::panesAreReadAloud_data()
{
    QTest::addColumn<bool>("batchPane"); // else the set pane
    QTest::newRow("the batch pane") << true;
    QTest::newRow("the set pane") << false;
}

void TestWindowUse::panesAreReadAloud()
{
    QFETCH(bool, batchPane);
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    const QString text = QStringLiteral("c:\\topas\\batch\\a.SET\r\nc:\\topas\\batch\\b.SET\r\n");
    if (batchPane) {
        f.ui.batchPane->setText(text);
        // 'c:\topas\batch\a.SET' is 20 characters, followed by CR LF, so position 22 starts the
        // second line and 20 characters cover 'c:\topas\batch\b.SET'.
        f.ui.batchPane->select(22, 20); // the second line, in positions of the CR LF text
    } else {
        f.ui.setPane->setText(text);
        f.ui.setPane->select(22, 20);
    }
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(
        batchPane ? static_cast<QWidget *>(f.ui.batchPane) : static_cast<QWidget *>(f.ui.setPane));
    QVERIFY(a);
    QAccessibleTextInterface *t = a->textInterface();
    QVERIFY(t);
    // The accessible text counts one character per line break, so it has 42 characters rather than
    // the 44 that were set.
    const QString plain = QStringLiteral("c:\\topas\\batch\\a.SET\nc:\\topas\\batch\\b.SET\n");
    QCOMPARE(t->characterCount(), int(plain.size()));
    // Paragraph breaks come back as U+2029 and are turned into '\n' before comparing.
    QCOMPARE(t->text(0, t->characterCount()).replace(QChar(0x2029), QLatin1Char('\n')), plain);
    QCOMPARE(t->selectionCount(), 1);
    int start = -1, end = -1;
    // In plain positions the selection runs from 21 to 41, one less than the 22 given, because the
    // CR no longer counts.
    t->selection(0, &start, &end);
    QCOMPARE(plain.mid(start, end - start), QStringLiteral("c:\\topas\\batch\\b.SET"));
    // The caret sits at the selection's end.
    QCOMPARE(t->cursorPosition(), end);
    // A screen reader's own move of the caret reaches the pane.
    t->setCursorPosition(3);
    QCOMPARE(t->cursorPosition(), 3);
    QCOMPARE(t->selectionCount(), 0);
}

void TestWindowUse::picturesFolderReadableOnADarkTheme()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Dark, QColor(15, 15, 15));
    dark.setColor(QPalette::Mid, QColor(60, 60, 60));
    dark.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
    // The application palette is saved, and it is restored right after the label's palette has
    // been copied, so later cases get the previous palette back.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark);
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    const QPalette p = f.ui.picturesFolderLabel->palette();
    QApplication::setPalette(before);
    // The contrast of text and background as the accessibility guidelines measure it.
    const auto luminance = [](const QColor &c) {
        // Each sRGB channel is made linear: values up to 0.03928 are divided by 12.92, and larger
        // ones become ((v + 0.055) / 1.055) raised to 2.4.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double a = luminance(p.color(QPalette::WindowText)), b = luminance(p.color(QPalette::Window));
    // Lighter over darker, each plus 0.05; white on black gives (1 + 0.05) / (0 + 0.05) = 21.
    const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    // At least 4.5 is required, the guidelines' floor for normal text.
    QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
}

void TestWindowUse::droppedFolderStartsWithNothingChosen()
{
    MainFixture f;
    f.model(QStringLiteral("heute.mdl"), 0);
    f.p.mkdir(QStringLiteral("c/neu"));
    f.p.write(QStringLiteral("c/neu/x.mdl"), "x");
    MainWindow &w = f.start();
    w.show();
    // A model dated today is chosen at start, so the batch pane is not empty before the drop.
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("1 von Heute"));
    QVERIFY(!f.ui.batchPane->text().isEmpty());
    const QString folder = f.p.host(QStringLiteral("c/neu"));
    // The same folder dropped onto the list first: refused, as a folder is no model.
    dropOn(f.ui.modelList->viewport(), folder);
    QVERIFY2(w.status().startsWith(QStringLiteral("Ordner können nicht als Modelle abgelegt werden")),
             qPrintable(w.status()));
    // Dropped on the folder box, the same folder becomes the models folder. The list then shows
    // only x.mdl, and the earlier choice is cleared, leaving the count at '0' and the pane empty.
    dropOn(f.ui.modelsFolderEdit, folder);
    QCOMPARE(f.ui.modelsFolderEdit->text(), QStringLiteral("c:\\neu\\"));
    QCOMPARE(f.ui.modelList->entries(), QStringList{"x.mdl"});
    QCOMPARE(w.status(), QStringLiteral("c:\\neu\\"));
    QVERIFY(f.ui.batchPane->text().isEmpty());
    QCOMPARE(f.ui.batchCountLabel->text(), QStringLiteral("0"));
    // A drop that is no folder is refused and said.
    dropOn(f.ui.modelsFolderEdit, f.p.host(QStringLiteral("c/neu/x.mdl")));
    QVERIFY2(w.status().startsWith(QStringLiteral("Nur einen Ordner hier ablegen")), qPrintable(w.status()));
}

void TestWindowUse::enterOpensTheCurrentSetFile()
{
    MainFixture f;
    f.p.write(QStringLiteral("c/topas/batch/a.set"), "Inhalt A\r\n");
    f.p.write(QStringLiteral("c/topas/batch/b.set"), "Inhalt B\r\n");
    MainWindow &w = f.start();
    w.show();
    // Activation is needed because key clicks follow focus, which only an active window is sure to
    // have.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.ui.setList->setFocus();
    // Down moves the current entry without opening it. After two presses b.set is current, but the
    // pane does not show it yet.
    QTest::keyClick(f.ui.setList, Qt::Key_Down);
    QTest::keyClick(f.ui.setList, Qt::Key_Down);
    QCOMPARE(f.ui.setList->fileName(), QStringLiteral("b.set"));
    QVERIFY(!f.ui.setPane->text().contains(QStringLiteral("Inhalt B")));
    QTest::keyClick(f.ui.setList, Qt::Key_Return);
    QCOMPARE(f.ui.setPane->text(), QStringLiteral("Inhalt B\r\n"));
    QTest::keyClick(f.ui.setList, Qt::Key_Up);
    // Keypad Enter carries KeypadModifier, as a real keypad key does, and opens the file like
    // Return.
    QTest::keyClick(f.ui.setList, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.ui.setPane->text(), QStringLiteral("Inhalt A\r\n"));
    // Opened by the keyboard, it is saved as one opened by a click.
    QTest::keyClicks(f.ui.setPane, QStringLiteral("neu "));
    f.ui.saveSetButton->click();
    // The typed 'neu ' lands at the caret's start, so the saved file begins with it.
    QVERIFY(f.p.read(QStringLiteral("c/topas/batch/a.set")).startsWith("neu Inhalt A"));
}

void TestWindowUse::enterPressesTheFocusedButton_data()
{
    // Key and modifiers are stored as int and cast back when the event is built.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
    // A held key presses the button once: its repeats press nothing more.
    QTest::newRow("repeat of a held Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
}

void TestWindowUse::enterPressesTheFocusedButton()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, autoRepeat);
    MainFixture f;
    f.model(QStringLiteral("Stuhl.mdl"), 0);
    MainWindow &w = f.start();
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // saveEnded is spied so the test can wait for the save before reading batch.que.
    QSignalSpy ended(&w, &MainWindow::saveEnded);
    f.ui.saveJobsButton->setFocus();
    // The event goes straight to the focused button, with empty text, and is marked auto-repeat in
    // the third row.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), autoRepeat);
    QApplication::sendEvent(f.ui.saveJobsButton, &press);
    if (autoRepeat) {
        // After 200 ms, no saveEnded may have fired and no batch.que may exist.
        QTest::qWait(200);
        QCOMPARE(ended.size(), 0);
        QVERIFY(!f.p.exists(QStringLiteral("c/topas/batch/batch.que")));
        return;
    }
    // The save has up to 10 s, and the queue must name stuhl.set, compared in lower case.
    QVERIFY(ended.wait(10000));
    QVERIFY2(f.p.read(QStringLiteral("c/topas/batch/batch.que")).toLower().contains("stuhl.set"),
             f.p.read(QStringLiteral("c/topas/batch/batch.que")).constData());
}

void TestWindowUse::skipMessageIsReadableInFull()
{
    MainFixture f;
    // Names no set file can carry (outside Windows-1252), which every system can hold as models.
    QStringList unsafe;
    for (int i = 0; i < 10; ++i)
        unsafe << QStringLiteral("Modell_\u6a21\u578b_%1.mdl").arg(i);
    for (const QString &d : unsafe)
        f.model(d, 0);
    MainWindow &w = f.start();
    w.show();
    // Each of the ten models is skipped, and the status names every one of them.
    f.save();
    const QString said = w.status();
    for (const QString &d : unsafe)
        QVERIFY2(said.contains(d), qPrintable(said));
    // Longer than its panel; the panel carries it whole for the pointer.
    QVERIFY(f.ui.messagePanel->fontMetrics().horizontalAdvance(said) > f.ui.messagePanel->width());
    QCOMPARE(f.ui.messagePanel->toolTip(), said);
}

void TestWindowUse::fixedDialogsOfferNoMinimize()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    // Both dialogs are opened through the window's own calls and then reached through its members.
    w.showFolderDialog();
    w.showAbout();
    for (QWidget *dialog : std::initializer_list<QWidget *>{w.folderDialog, w.infoDialog}) {
        QVERIFY(dialog);
        const Qt::WindowFlags flags = dialog->windowFlags();
        // Without the customize hint a window manager gives every button it has.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    }
}

void TestWindowUse::detailsWindowOpensOnTheScreen()
{
    MainFixture f;
    MainWindow &w = f.start();
    w.show();
    const QRect room = w.screen()->availableGeometry();
    // The main window near the screen's lower right corner: centred over it, the details
    // window would reach below and beyond the screen.
    w.move(room.right() - w.width() / 2, room.bottom() - w.height() / 3);
    f.ui.detailsAction->trigger();
    QVERIFY(w.detailsWindow);
    QVERIFY(w.detailsWindow->isVisible());
    QRect frame = w.detailsWindow->frameGeometry();
    // Wider than the test's screen, it keeps its width and shows its left edge.
    if (frame.width() > room.width()) {
        QCOMPARE(frame.left(), room.left());
        frame.setWidth(room.width());
    }
    // The failure message shows the uncut frame.
    QVERIFY2(room.contains(frame),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(w.detailsWindow->frameGeometry().x())
                            .arg(w.detailsWindow->frameGeometry().y())
                            .arg(w.detailsWindow->frameGeometry().width())
                            .arg(w.detailsWindow->frameGeometry().height())));
}

// QTEST_MAIN creates the QApplication the widgets need and runs every slot, and the .moc include
// supplies the meta-object code for this class, which is declared in the .cpp.
QTEST_MAIN(TestWindowUse)
#include "tst_windowuse.moc"
