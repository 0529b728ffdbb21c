/*
 * Filters the model list by a name pattern or by change date, and writes the chosen models into
 * the batch pane as lines of the form "Batch\" plus the set name. The "nur Modelle" and "alle
 * Dateien" boxes choose the pattern and rule each other out. The "Heute" and "Tage zurück" boxes
 * likewise rule each other out. A date filter selects its hits in the list and fills the pane from
 * them. Clicking in the list or editing the days unticks both date filters.
 */
#include "MainWindow.h"

#include "batch/ModelChoice.h"
#include "batch/SetNames.h"
#include "core/TextLines.h"
#include "seams/Clock.h"
#include "widgets/FileListBox.h"
#include "files/FileSystem.h"
#include "seams/InputProbe.h"
#include "widgets/LinePane.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>

#include <numeric>

namespace
{

// Each line ends in a newline and holds "Batch\" followed by the set name that SetNames builds
// from the entry.
void appendDateFilterLine(QString &lines, const QString &entry)
{
    lines += QLatin1String("Batch\\");
    SetNames::appendSetName(lines, entry);
    lines += QLatin1Char('\n');
}

} // namespace

void MainWindow::modelsOnlyToggled()
{
    if (modelsOnlyBox->isChecked()) {
        // The criterion is a prefix of the pattern: for example, "ab" gives "ab*.mdl".
        modelList->setPattern(criterionEdit->text() + QStringLiteral("*.mdl"));
        // Unticking the other box runs its handler too, which refreshes the list once more.
        allFilesBox->setChecked(false);
    }
    modelList->refresh();
}

void MainWindow::allFilesToggled()
{
    if (allFilesBox->isChecked()) {
        modelList->setPattern(QStringLiteral("*.*"));
        modelsOnlyBox->setChecked(false);
    }
    modelList->refresh();
}

void MainWindow::criterionChanged()
{
    modelList->setPattern(criterionEdit->text() +
                          (modelsOnlyBox->isChecked() ? QStringLiteral("*.mdl") : QStringLiteral("*.*")));
    showModelCount();
}

// The date of "now" from Clock is passed on, and take decides from a file's age in days whether it
// is chosen. The hits are indices into names, and each one becomes a pane line and a selected
// entry. The number of hits is returned.
int MainWindow::selectByChangeDate(const std::function<bool(int daysAgo)> &take)
{
    const QStringList &names = modelList->entries();
    const ModelChoice::ByDate chosen =
        ModelChoice::byChangeDate(modelList->path(), names, Clock::instance().now().date(), take,
                                  &modelList->hostNames());
    QString lines;
    // About 24 characters are reserved for each line, to cut down on growing the string.
    lines.reserve(qsizetype(chosen.hits.size()) * 24);
    for (int i : chosen.hits)
        appendDateFilterLine(lines, names[i]);
    batchPane->setText(std::move(lines));
    modelList->selectEntries(chosen.hits);
    // A name the file system's encoding cannot carry (or a file gone meanwhile) has no date.
    if (!chosen.unreadable.isEmpty())
        addToStatus({QString::number(chosen.unreadable.size()) +
                     QStringLiteral(" Modell(e) ohne lesbares Datum, nicht ausgewählt: ") +
                     chosen.unreadable.join(QStringLiteral(", "))});
    return int(chosen.hits.size());
}

void MainWindow::todayToggled()
{
    filterToday(nullptr);
}

// reads may be null; todayToggled passes nullptr.
void MainWindow::filterToday(FolderReads *reads)
{
    modelList->refresh(reads);
    batchPane->clear();
    if (!todayBox->isChecked())
        return;
    // Unticking the other filter runs its handler, which clears the pane and refreshes before this
    // one fills it.
    daysBackBox->setChecked(false);
    WaitCursor wait;
    batchPane->setVisible(false);
    const int count = selectByChangeDate(ModelChoice::isToday);
    batchPane->setVisible(true);
    showBatchCount(QString::number(count) + QStringLiteral(" von Heute"));
}

void MainWindow::daysBackToggled()
{
    modelList->refresh();
    batchPane->clear();
    if (!daysBackBox->isChecked())
        return;
    batchPane->setVisible(false);
    todayBox->setChecked(false);
    WaitCursor wait;
    const double days = leadingNumber(daysEdit->text());
    const int count = selectByChangeDate(ModelChoice::withinDays(days));
    showBatchCount(QString::number(count) + QStringLiteral(" seit ") + daysEdit->text() + QStringLiteral(" Tagen"));
    batchPane->setVisible(true);
}

// Any edit of the day count unticks both filters, so neither goes on showing a count for the old
// number.
void MainWindow::daysChanged()
{
    todayBox->setChecked(false);
    daysBackBox->setChecked(false);
}

void MainWindow::modelListReleased(Qt::MouseButton button)
{
    // The click has just changed the selection the filter made (a Ctrl-click adds or removes
    // one model): the filter is unticked without its handler, which would read the list anew
    // and drop that selection; the batch pane then lists the selection as it is now, which is
    // what "Batch-Aufträge speichern" would write.
    const bool filtered = todayBox->isChecked() || daysBackBox->isChecked();
    {
        const QSignalBlocker blockToday(todayBox);
        const QSignalBlocker blockDaysBack(daysBackBox);
        todayBox->setChecked(false);
        daysBackBox->setChecked(false);
    }
    if (filtered) {
        const std::vector<bool> flags = modelList->selectionFlags();
        const QStringList &names = modelList->entries();
        QString lines;
        int count = 0;
        // Both sizes bound the loop, so a flags vector and a name list of different lengths cannot
        // index past either one.
        for (size_t i = 0; i < flags.size() && i < size_t(names.size()); ++i)
            if (flags[i]) {
                appendDateFilterLine(lines, names[qsizetype(i)]);
                ++count;
            }
        batchPane->setText(std::move(lines));
        showBatchCount(QString::number(count));
    }
    if (button == Qt::RightButton)
        popupMenu(modelsMenu, QCursor::pos());
    setStatus(
        QStringLiteral("Auswahl mit Taste-Strg = Einzeln, Taste-Großschreibung = Mehrere bis Mauspfeil"));
}

// Before selecting, the loop checks once per entry whether input is waiting. If it finds input,
// only the entries passed so far are selected: for example, with n = 500 and input at entry 120,
// entries 0 to 119 are selected, and cancelLoop runs.
void MainWindow::selectAllModels()
{
    WaitCursor wait;
    InputProbe &probe = InputProbe::instance();
    const int n = modelList->listCount();
    int reached = 0;
    bool cancelled = false;
    for (; reached < n; ++reached) {
        if (probe.inputPending()) {
            cancelled = true;
            break;
        }
    }
    if (reached == n) {
        modelList->selectEverything();
    } else {
        std::vector<int> first(reached);
        std::iota(first.begin(), first.end(), 0);
        modelList->selectEntries(first);
    }
    if (cancelled)
        cancelLoop();
}

void MainWindow::clearModelSelection()
{
    // Reading the list anew drops its selection.
    modelList->refresh();
}

void MainWindow::refreshToday()
{
    todayBox->setChecked(true);
    daysBackBox->setChecked(false);
    // The explicit call makes the filter run even when the box was already ticked, since
    // setChecked(true) then emits no toggled signal.
    todayToggled();
}
