/*
 * Tests the details list window and its DetailRows helpers under a German locale. The first tests
 * check the pure text formatting and the name marker. The rest build a DetailsFixture, which
 * writes three model files, starts the main window and triggers the details action, then check
 * filling, column sorting, marking from the main model list, handing a selection back, column
 * sizing, and hiding or discarding the window. Each window test builds its own fixture, so no
 * state carries over. The window is reached through the main window's detailsWindow pointer, which
 * turns null once the window is discarded.
 */
#include "MainFixture.h"

#include "rules/DetailRows.h"
#include "details/DetailsWindow.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <QWindow>

class TestDetails : public QObject
{
    Q_OBJECT
private slots:
    // The expected texts depend on German formatting: "." as the group separator, weekday
    // abbreviations such as "So" and "Mo", and German titles and messages.
    void initTestCase() { useGermanLocale(); }
    void sizeText_data();
    void sizeText();
    void dateTextSortsChronologically();
    void markerMatchesNameEndings_data();
    void markerMatchesNameEndings();

    void fillShowsEveryEntry();
    void sortEveryColumnBothWays_data();
    void sortEveryColumnBothWays();
    void sizeSortsByExactBytes();
    void markingFollowsModelList();
    void handBackByName_data();
    void handBackByName();
    void firstSizeShowsEveryColumnWhole();
    void hideKeepsRowsEscDiscardsThem();
    void closeBoxDiscardsRows();
    void unreadableFileKeepsItsRow();
    void modelPassesTheTester();
    void marksOnlyWhenComingFromAnotherProgramWindow();
};

void TestDetails::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 KB";
    QTest::newRow("1535") << qint64(1535) << "1 KB";
    QTest::newRow("1536") << qint64(1536) << "2 KB";
    QTest::newRow("1 MiB") << qint64(1048576) << "1.024 KB";
    QTest::newRow("large") << qint64(5000000000) << "4.882.813 KB";
}

void TestDetails::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(DetailRows::sizeText(QLocale(), bytes), text);
}

// The date is written year first and zero-padded, so sorting the text also sorts by time. The
// locale's weekday abbreviation is appended. numberText pads to six digits.
void TestDetails::dateTextSortsChronologically()
{
    QCOMPARE(DetailRows::dateText(QLocale(), exampleMoment()), QStringLiteral("2005-02-13 21:48:05 So"));
    QCOMPARE(DetailRows::dateText(QLocale(), QDateTime(QDate(2026, 12, 14), QTime(7, 5, 9))),
             QStringLiteral("2026-12-14 07:05:09 Mo"));
    QCOMPARE(DetailRows::numberText(0), QStringLiteral("000000"));
    QCOMPARE(DetailRows::numberText(4711), QStringLiteral("004711"));
}

// Going by these rows, a row is marked only when it equals one selected name exactly and
// case-sensitively. "hash spans names" shows the names are not joined into one string that "a#b"
// could be found in across "x#a" and "b".
void TestDetails::markerMatchesNameEndings_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("marked");
    QTest::newRow("same name") << QStringList{"a.mdl"} << "a.mdl" << true;
    QTest::newRow("ending of another") << QStringList{"Xa.mdl"} << "a.mdl" << false;
    QTest::newRow("longer than selected") << QStringList{"a.mdl"} << "Xa.mdl" << false;
    QTest::newRow("case differs") << QStringList{"A.mdl"} << "a.mdl" << false;
    QTest::newRow("none selected") << QStringList{} << "a.mdl" << false;
    QTest::newRow("hash spans names") << QStringList{"x#a", "b"} << "a#b" << false;
    QTest::newRow("one of several") << QStringList{"x#a", "b", "a.mdl"} << "a.mdl" << true;
}

void TestDetails::markerMatchesNameEndings()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, row);
    QFETCH(bool, marked);
    QCOMPARE(DetailRows::Marker(selected).marks(row), marked);
}

namespace
{

// The three files are 12288, 2048 and 2148 bytes. The later date checks show a.MDL one day before
// now, and a descending date sort gives c, a, b.
struct DetailsFixture : MainFixture {
    DetailsFixture()
    {
        model(QStringLiteral("b.mdl"), 2, QByteArray(12 * 1024, 'x'));
        model(QStringLiteral("a.MDL"), 1, QByteArray(2 * 1024, 'x'));
        model(QStringLiteral("c.mdl"), 0, QByteArray(2 * 1024 + 100, 'x'));
        start();
        ui.todayBox->setChecked(false);
        ui.detailsAction->trigger();
        // The pointer is taken after the action has created and shown the window.
        d = w->detailsWindow;
    }
    // Reads the names in the order the view currently shows them.
    QStringList names() const { return d->columnTexts(0); }
    DetailsWindow *d = nullptr;
};

} // namespace

// Rows start in model list order, so a.MDL comes before b.mdl and the number column counts 000000
// upward. The extension column shows "mdl" even for "a.MDL". Hidden column 6 holds the exact byte
// counts.
void TestDetails::fillShowsEveryEntry()
{
    DetailsFixture f;
    QVERIFY(f.d && f.d->isVisible());
    QCOMPARE(f.d->windowTitle(), QStringLiteral("Batch Listenansicht"));
    QCOMPARE(f.names(), QStringList({"a.MDL", "b.mdl", "c.mdl"}));
    QCOMPARE(f.d->columnTexts(1), QStringList({"2 KB", "12 KB", "2 KB"}));
    QCOMPARE(f.d->columnTexts(3), QStringList({"mdl", "mdl", "mdl"}));
    QCOMPARE(f.d->columnTexts(5), QStringList({"000000", "000001", "000002"}));
    QCOMPARE(f.d->columnTexts(6), QStringList({"2048", "12288", "2148"}));
    QCOMPARE(f.d->columnTexts(4).value(0), DetailRows::dateText(QLocale(), f.now().addDays(-1)));
    QVERIFY(f.d->detailsView->isColumnHidden(6));
    QVERIFY(f.d->messagePanel->text().endsWith(QStringLiteral("Mauspfeil   Esc=Abbrechen")));
}

// Positions are 1-based columns for sortByColumn, while header sections are 0-based, so "Nr." is
// position 6 and section 5. Size descending uses bytes: b 12288, c 2148, a 2048.
void TestDetails::sortEveryColumnBothWays_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("descending");
    QTest::newRow("Dateiname") << 1 << QStringList{"c.mdl", "b.mdl", "a.MDL"};
    QTest::newRow("Größe") << 2 << QStringList{"b.mdl", "c.mdl", "a.MDL"};
    QTest::newRow("geändert") << 5 << QStringList{"c.mdl", "a.MDL", "b.mdl"};
    QTest::newRow("Nr.") << 6 << QStringList{"c.mdl", "b.mdl", "a.MDL"};
}

void TestDetails::sortEveryColumnBothWays()
{
    QFETCH(int, position);
    QFETCH(QStringList, descending);
    DetailsFixture f;
    // markSelectedModels acts as the activation that makes the next sort start descending.
    f.d->markSelectedModels();
    // The first click after an activation sorts descending, the next ascending.
    f.d->sortByColumn(position);
    QVERIFY(!f.d->ascending());
    QCOMPARE(f.names(), descending);
    QStringList ascending = descending;
    std::reverse(ascending.begin(), ascending.end());
    // Emitting the header's click signal with section position - 1 sorts the same column again,
    // which now gives ascending order.
    f.d->detailsView->header()->sectionClicked(position - 1);
    QCOMPARE(f.names(), ascending);
    // "Nr." ascending restores the list's order.
    f.d->sortByColumn(6);
    // Whatever column was sorted last, two clicks on "Nr." end ascending.
    f.d->sortByColumn(6);
    QCOMPARE(f.names(), QStringList({"a.MDL", "b.mdl", "c.mdl"}));
}

void TestDetails::sizeSortsByExactBytes()
{
    DetailsFixture f;
    f.d->markSelectedModels();
    f.d->sortByColumn(2);
    // The second click on the same column turns the order ascending.
    f.d->sortByColumn(2);
    QVERIFY(f.d->ascending());
    // a and c both show "2 KB"; "12 KB" would come first as text.
    QCOMPARE(f.names(), QStringList({"a.MDL", "c.mdl", "b.mdl"}));
    QCOMPARE(f.d->columnTexts(1), QStringList({"2 KB", "2 KB", "12 KB"}));
    // A new activation re-sorts ascending by the shown texts.
    f.d->markSelectedModels();
    // As text, "12 KB" sorts before "2 KB" because '1' comes before '2'.
    QCOMPARE(f.d->columnTexts(1), QStringList({"12 KB", "2 KB", "2 KB"}));
}

void TestDetails::markingFollowsModelList()
{
    MainFixture f;
    f.model(QStringLiteral("a.mdl"), 3);
    f.model(QStringLiteral("b.mdl"), 3);
    f.model(QStringLiteral("Xa.mdl"), 3);
    MainWindow &w = f.start();
    // Index 2 in the main list is Xa.mdl, the third model added.
    f.ui.modelList->setSelected(2, true); // Xa.mdl
    f.ui.detailsButton->click();
    DetailsWindow *d = w.detailsWindow;
    d->markSelectedModels();
    QModelIndexList rows = d->detailsView->selectionModel()->selectedRows();
    QStringList marked;
    for (const QModelIndex &i : rows)
        marked << i.data().toString();
    marked.sort();
    // Exactly the selected names: "a.mdl" is not marked by "Xa.mdl".
    QCOMPARE(marked, QStringList({"Xa.mdl"}));

    f.probe.reset(2);
    f.ui.modelList->setSelected(1, true);
    d->markSelectedModels();
    // After the probe reset, marking again reports "Abgebrochen" and leaves exactly one row
    // marked.
    QCOMPARE(f.shownTexts(), QStringList{"Abgebrochen"});
    QCOMPARE(d->detailsView->selectionModel()->selectedRows().size(), 1);
}

// The selection is handed back by name. A model that sorts first ("0first.mdl") must not shift it,
// and a removed file's name drops out.
void TestDetails::handBackByName_data()
{
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("unchanged folder") << ""
                                      << "" << QStringList({"a.MDL", "c.mdl"});
    QTest::newRow("a model appeared before them") << "0first.mdl"
                                                  << "" << QStringList({"a.MDL", "c.mdl"});
    QTest::newRow("a chosen model went away") << ""
                                              << "c.mdl" << QStringList({"a.MDL"});
}

void TestDetails::handBackByName()
{
    QFETCH(QString, added);
    QFETCH(QString, removed);
    QFETCH(QStringList, selected);
    DetailsFixture f;
    QItemSelectionModel *sel = f.d->detailsView->selectionModel();
    // In this order, rows 0 and 2 are c.mdl and a.MDL. The expected list follows model list order,
    // not table order.
    f.d->sortByColumn(1); // descending by name: c, b, a
    sel->select(f.d->model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(f.d->model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The models folder changes after the table was filled.
    if (!added.isEmpty())
        f.model(added, 5);
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(f.p.host(QStringLiteral("c/topas/models/") + removed)));
    f.d->handBackButton->click();
    // Handing back also hides the window.
    QVERIFY(!f.d->isVisible());
    QCOMPARE(f.selectedModels(), selected);
}

void TestDetails::firstSizeShowsEveryColumnWhole()
{
    MainFixture f;
    f.model(QStringLiteral("ein_recht_langer_Modellname_fuer_die_Liste.mdl"), 2, QByteArray(123456, 'x'));
    f.model(QStringLiteral("b.mdl"), 0);
    MainWindow &w = f.start();
    f.ui.detailsAction->trigger();
    DetailsWindow *d = w.detailsWindow;
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QTreeView *view = d->detailsView;
    const int visible = view->viewport()->width();
    // Columns 0 to 5 are checked. Column 6 is the hidden byte column.
    for (int c = 0; c < 6; ++c) {
        const QAbstractItemView *base = view;
        // The call goes through the QAbstractItemView base because QTreeView declares its override
        // protected. It still dispatches virtually to QTreeView.
        const int needs = std::max(base->sizeHintForColumn(c), view->header()->sectionSizeHint(c));
        QVERIFY2(view->columnWidth(c) >= needs, qPrintable(QStringLiteral("column %1").arg(c)));
        // The five columns lie in view; "Nr." is reached by scrolling sideways.
        if (c < 5)
            QVERIFY2(view->columnViewportPosition(c) + view->columnWidth(c) <= visible,
                     qPrintable(QStringLiteral("column %1").arg(c)));
    }
    // The message panel must be wide enough to show its whole text.
    QVERIFY(d->messagePanel->width() >=
            d->messagePanel->fontMetrics().horizontalAdvance(d->messagePanel->text()));
}

void TestDetails::hideKeepsRowsEscDiscardsThem()
{
    DetailsFixture f;
    DetailsWindow *first = f.d;
    // The action toggles, so triggering it while the window is visible hides the same window
    // without deleting it.
    f.ui.detailsAction->trigger();
    QVERIFY(!first->isVisible());
    f.ui.detailsButton->click();
    QCOMPARE(f.w->detailsWindow.data(), first);
    QVERIFY(first->isVisible());
    QTest::keyClick(first->detailsView, Qt::Key_Escape);
    // The window is not gone at once, so QTRY_VERIFY polls until the pointer clears.
    QTRY_VERIFY(!f.w->detailsWindow);
    f.ui.detailsAction->trigger();
    QVERIFY(f.w->detailsWindow);
    // The newly created window refills all three rows.
    QCOMPARE(f.w->detailsWindow->model->rowCount(), 3);
}

void TestDetails::closeBoxDiscardsRows()
{
    DetailsFixture f;
    QVERIFY(f.d->close());
    QTRY_VERIFY(!f.w->detailsWindow);
    // Opened again, the window is filled anew and shows what changed meanwhile.
    f.model(QStringLiteral("d.mdl"), 0);
    // Without the refresh, the main list would not yet contain d.mdl.
    f.w->refreshModelList();
    f.ui.detailsAction->trigger();
    QVERIFY(f.w->detailsWindow);
    QCOMPARE(f.w->detailsWindow->columnTexts(0), QStringList({"a.MDL", "b.mdl", "c.mdl", "d.mdl"}));
}

void TestDetails::unreadableFileKeepsItsRow()
{
    DetailsFixture f;
    // The file is removed while the main list still names it.
    QFile::remove(f.p.host(QStringLiteral("c/topas/models/b.mdl")));
    f.ui.detailsAction->trigger();
    QTest::keyClick(f.d->detailsView, Qt::Key_Escape);
    QTRY_VERIFY(!f.w->detailsWindow);
    f.ui.detailsAction->trigger();
    DetailsWindow *d = f.w->detailsWindow;
    QCOMPARE(d->columnTexts(0), QStringList({"a.MDL", "b.mdl", "c.mdl"}));
    // An unreadable file keeps its name, extension and number, but its size text is empty.
    QCOMPARE(d->columnTexts(1).value(1), QString());
    QCOMPARE(d->columnTexts(3).value(1), QStringLiteral("mdl"));
    QCOMPARE(d->columnTexts(5).value(1), QStringLiteral("000001"));
    d->sortByColumn(2);
    // After a size sort, the row without a size sits last and stays empty.
    QCOMPARE(d->columnTexts(0).value(2), QStringLiteral("b.mdl"));
    QCOMPARE(d->columnTexts(1).value(2), QString());
}

void TestDetails::modelPassesTheTester()
{
    DetailsFixture f;
    // The tester checks the model's consistency through two sorts and a refill.
    QAbstractItemModelTester tester(f.d->model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.d->sortByColumn(2);
    f.d->sortByColumn(1);
    f.d->fillRows();
    // The refill replaces the rows rather than adding three more.
    QCOMPARE(f.d->model->rowCount(), 3);
}

void TestDetails::marksOnlyWhenComingFromAnotherProgramWindow()
{
    DetailsFixture f;
    f.ui.modelList->setSelected(1, true);
    QWindow *details = f.d->windowHandle();
    QWindow *main = f.w->windowHandle();
    QVERIFY(details && main);
    // Clearing first means any marked row can only come from focusMoved.
    f.d->detailsView->clearSelection();
    // Back from another application: no program window had the focus.
    f.d->focusMoved(nullptr, details);
    QVERIFY(f.d->detailsView->selectionModel()->selectedRows().isEmpty());
    // Coming from the main window, the main list's selection (index 1, b.mdl) is marked.
    f.d->focusMoved(main, details);
    QCOMPARE(f.d->detailsView->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(f.d->detailsView->selectionModel()->selectedRows().value(0).data().toString(),
             QStringLiteral("b.mdl"));
}

QTEST_MAIN(TestDetails)
#include "tst_details.moc"
