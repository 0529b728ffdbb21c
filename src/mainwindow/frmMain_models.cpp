/*
 * Drives the model file list File1. Check1 and Check2 switch its pattern between the Text2 prefix
 * with "*.mdl" and "*.*". Check3 and Check4 select the entries changed today or within the last
 * Text3 days, and write one "Batch\" line per hit into RichTextBox1. The two date boxes exclude
 * each other, and editing Text3 or releasing the mouse on the list unticks both. The select-all
 * menu stops early when input is pending.
 */
#include "frmMain.h"

#include "batch/SetNames.h"
#include "core/TextLines.h"
#include "platform/Clock.h"
#include "platform/FileListBox.h"
#include "platform/FileSystem.h"
#include "platform/InputProbe.h"
#include "platform/TextPane.h"
#include "platform/WaitCursor.h"

#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <numeric>

namespace {

// One pane line per selected model: "Batch\", the set name SetNames::setName gives for the entry,
// and a newline.
QString dateFilterLine(const QString &entry)
{
    return QStringLiteral("Batch\\") + SetNames::setName(entry) + QLatin1Char('\n');
}

} // namespace

// Ticking applies the prefix, so Text2 "ab" gives "ab*.mdl". Unticking keeps the last pattern and
// only refreshes.
void frmMain::Check1_Click()
{
    if (Check1->isChecked()) {
        File1->setPattern(Text2->text() + QStringLiteral("*.mdl"));
        Check2->setChecked(false);
    }
    File1->refresh();
}

// Shows every file; the Text2 prefix is ignored here but applied again by Text2_Change.
void frmMain::Check2_Click()
{
    if (Check2->isChecked()) {
        File1->setPattern(QStringLiteral("*.*"));
        Check1->setChecked(false);
    }
    File1->refresh();
}

void frmMain::Text2_Change()
{
    // Unlike Check2_Click, the prefix is kept for "*.*", so "ab" gives "ab*.*" when Check1 is off.
    File1->setPattern(Text2->text() + (Check1->isChecked() ? QStringLiteral("*.mdl") : QStringLiteral("*.*")));
    Label3->setText(QString::number(File1->listCount()) + QStringLiteral(" Dateien"));
}

// Returns how many entries take() accepted, after replacing the pane text and the list selection
// with exactly those entries. daysAgo counts calendar days from the local modification date to
// today: yesterday gives 1, a future date a negative number.
int frmMain::selectByChangeDate(const std::function<bool(int daysAgo)> &take)
{
    const QDate today = Clock::instance().now().date();
    std::vector<int> hits;
    QString lines;
    const QStringList &names = File1->entries();
    // The loop indexes names and stats by the same i, so statFiles must give one result per name
    // in list order. Entries whose stat failed are never selected.
    const std::vector<Fs::FileStat> stats = Fs::statFiles(File1->path(), names);
    for (int i = 0; i < names.size(); ++i) {
        if (stats[i].ok && take(int(Fs::localTime(stats[i].modified).date().daysTo(today)))) {
            lines += dateFilterLine(names[i]);
            hits.push_back(i);
        }
    }
    RichTextBox1->setText(lines);
    File1->selectEntries(hits);
    return int(hits.size());
}

void frmMain::Check3_Click()
{
    // Refresh is also what the deselect menu does, so an earlier date selection is dropped before
    // a new one is made.
    File1->refresh();
    RichTextBox1->clear();
    if (!Check3->isChecked())
        return;
    Check4->setChecked(false);
    WaitCursor wait;
    // The pane stays hidden while it is filled and is shown again below.
    RichTextBox1->setVisible(false);
    // Means the same calendar day, not the last 24 hours.
    const int count = selectByChangeDate([](int daysAgo) { return daysAgo == 0; });
    RichTextBox1->setVisible(true);
    Label4->setText(QString::number(count) + QStringLiteral(" von Heute"));
}

void frmMain::Check4_Click()
{
    File1->refresh();
    RichTextBox1->clear();
    if (!Check4->isChecked())
        return;
    RichTextBox1->setVisible(false);
    Check3->setChecked(false);
    WaitCursor wait;
    // With "7", days 0 through 7 are taken, eight calendar days, plus any file dated in the
    // future. With "2.5", the int-to-double comparison takes 0, 1 and 2.
    const double days = leadingNumber(Text3->text());
    const int count = selectByChangeDate([days](int daysAgo) { return daysAgo <= days; });
    // The label repeats Text3 as typed, not the number that was read from it.
    Label4->setText(QString::number(count) + QStringLiteral(" seit ") + Text3->text() +
                    QStringLiteral(" Tagen"));
    RichTextBox1->setVisible(true);
}

void frmMain::Text3_Change()
{
    Check3->setChecked(false);
    Check4->setChecked(false);
}

void frmMain::File1_MouseUp(Qt::MouseButton button)
{
    // Any click in the list unticks both date boxes. The status hint is shown for every button,
    // including after the popup.
    Check3->setChecked(false);
    Check4->setChecked(false);
    if (button == Qt::RightButton)
        popupMenu(mnuModells, QCursor::pos());
    setStatus(QStringLiteral("Auswahl mit Taste-Strg = Einzeln, Taste-Großschreibung = Mehrere bis Mauspfeil"));
}

// The loop only counts positions while checking for pending input. If input comes at step 3,
// entries 0 to 2 are selected and the loop is cancelled. An empty list selects everything.
// loopEnded is called on every path.
void frmMain::mnuAuswahlEin_Click()
{
    WaitCursor wait;
    InputProbe &probe = InputProbe::instance();
    const int n = File1->listCount();
    int reached = 0;
    bool cancelled = false;
    for (; reached < n; ++reached) {
        if (probe.inputPending()) {
            cancelled = true;
            break;
        }
    }
    if (reached == n) {
        File1->selectEverything();
    } else {
        std::vector<int> first(reached);
        std::iota(first.begin(), first.end(), 0);
        File1->selectEntries(first);
    }
    if (cancelled)
        cancelLoop();
    probe.loopEnded();
}

void frmMain::mnuAuswahlAus_Click()
{
    // Deselecting is done by reloading the list.
    File1->refresh();
}

void frmMain::mnuAktu_Click()
{
    // Has the same effect as ticking Check3 by hand.
    Check3->setChecked(true);
    Check4->setChecked(false);
    Check3_Click();
}
