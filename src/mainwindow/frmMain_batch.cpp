/*
 * Queues the models selected in the model list for the batch run and shows the result.
 * Command5_Click runs SaveRun over the selected File1 entries and appends its lines to batch.que
 * through QueueAppend. It then refreshes the set list, the queue note and the status line,
 * gathering every problem into one message. Command2_Click only previews the set paths that would
 * be queued and writes nothing. batchque reports whether batch.que exists in File2's folder.
 * mnuBatchDateimarkieren_Click selects that file in the set list and loads it, stopping early when
 * input is pending.
 */
#include "frmMain.h"

#include "batch/SaveRun.h"
#include "batch/SetNames.h"
#include "platform/DriveMap.h"
#include "platform/FileListBox.h"
#include "platform/FileSystem.h"
#include "platform/InputProbe.h"
#include "platform/TextPane.h"
#include "platform/WaitCursor.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

void frmMain::Command5_Click()
{
    // Runs before `s` is copied into `in.options`, so the run sees whatever this call sets.
    StandardOptionen(s);
    SaveRun::Input in;
    in.batchFolder = s.Batchpfad;
    in.picturesFolder = s.Picturespfad;
    in.modelFolder = File1->path();
    in.options = s;
    in.entries = File1->entries();
    const std::vector<bool> flags = File1->selectionFlags();
    // `flags` and `entries` are read from File1 at the same moment, so index i matches in both.
    // The lambda holds `flags` by reference and is only used during SaveRun::run below.
    in.isSelected = [&flags](int i) { return flags[i]; };

    SaveRun::Result r;
    {
        // The inner scope drops the wait cursor before the cancel branch, so the cancel message is
        // shown with the normal cursor.
        WaitCursor wait;
        RichTextBox1->clear();
        RichTextBox1->setVisible(false);
        // The progress callback shows the percentage on the preview button, e.g. "42 %". Both
        // paths below set the caption back to "Vorschau".
        r = SaveRun::run(in, QLocale(), [this](int percent) {
            Command2->setText(QString::number(percent) + QStringLiteral(" %"));
        });
    }
    // When cancelled, this method never calls QueueAppend, so it adds nothing to batch.que.
    if (r.cancelled) {
        cancelLoop();
        RichTextBox1->setVisible(true);
        Command2->setText(QStringLiteral("Vorschau"));
        InputProbe::instance().loopEnded();
        return;
    }
    InputProbe::instance().loopEnded();
    WaitCursor wait;
    const DriveMap::Batch batch;
    Command2->setText(QStringLiteral("Vorschau"));
    Label4->setText(QStringLiteral("+ ") + QString::number(r.count));
    RichTextBox1->setVisible(true);
    const QueueAppend q = QueueAppend::append(in.batchFolder, r.newLines);
    RichTextBox1->setText(q.text);
    // Selects only the appended part. For example, a text of 120 characters with newStart 80
    // selects the last 40.
    RichTextBox1->select(q.newStart, q.text.size() - q.newStart);
    File2->refresh();
    Label5->setText(QString::number(File2->listCount()));
    // Runs after File2 is refreshed, so the presence check sees the queue just written.
    batchque();
    // setChecked emits toggled only when the state changes, so the direct call also applies the
    // list type when Check6 was already checked.
    Check6->setChecked(true);
    listTypeClick(Check6);

    QStringList problems;
    switch (q.outcome) {
    case QueueAppend::Outcome::Saved: break;
    case QueueAppend::Outcome::FolderMissing:
        problems << QStringLiteral("Batch-Ordner nicht gefunden: ") + in.batchFolder;
        break;
    case QueueAppend::Outcome::Unreadable:
        problems << QStringLiteral("batch.que ist nicht lesbar und wurde nicht geändert");
        break;
    case QueueAppend::Outcome::WriteFailed:
        problems << QStringLiteral("batch.que konnte nicht gespeichert werden");
        break;
    }
    if (r.failedWrites > 0)
        problems << QString::number(r.failedWrites) + QStringLiteral(" Set-Datei(en) nicht geschrieben");
    if (!r.skipped.isEmpty())
        problems << QString::number(r.skipped.size()) + QStringLiteral(" Modell(e) übersprungen (Dateiname ungeeignet): ") +
                        r.skipped.join(QStringLiteral(", "));
    // Without problems the status line shows the pictures folder; otherwise the problems are
    // joined with " - ".
    setStatus(problems.isEmpty() ? in.picturesFolder : problems.join(QStringLiteral(" - ")));
}

void frmMain::batchque()
{
    const QString tail = QStringLiteral("Text-Inhalt\nEine Datei (*.set) anklicken");
    // Adds a backslash only when the path lacks one, e.g. "C:\Sets" gives "C:\Sets\batch.que" and
    // "C:\" gives "C:\batch.que".
    const bool present = Fs::fileExists(File2->path() + (File2->path().endsWith(QLatin1Char('\\'))
                                                             ? QStringLiteral("batch.que")
                                                             : QStringLiteral("\\batch.que")));
    QPalette p = Label6->palette();
    p.setColor(QPalette::WindowText, present ? QColor(0, 255, 0) : QColor(255, 0, 0));
    Label6->setPalette(p);
    Label6->setText(present ? QStringLiteral("Batch.que vorhanden") : QStringLiteral("Batch.que fehlt"));
    setSetPaneText((present ? QStringLiteral("Es stehen (noch) Batch-Aufträge in der Datei.")
                            : QStringLiteral("Die Batch-Aufträge wurden abgearbeitet (leer) oder gelöscht.")) +
                   QStringLiteral("\n\n") + tail);
}

void frmMain::Command2_Click()
{
    RichTextBox1->clear();
    WaitCursor wait;
    const std::vector<bool> flags = File1->selectionFlags();
    const QStringList &names = File1->entries();
    QString lines;
    int count = 0;
    // Each selected entry gives one line: Batchpfad, then the set name, with no separator added
    // between them.
    for (int i = 0; i < names.size(); ++i) {
        if (!flags[i])
            continue;
        lines += s.Batchpfad + SetNames::setName(names[i]) + QLatin1Char('\n');
        ++count;
    }
    RichTextBox1->setText(lines);
    batchque();
    Label4->setText(QString::number(count));
}

void frmMain::mnuBatchDateimarkieren_Click()
{
    InputProbe &probe = InputProbe::instance();
    for (int i = 0; i < File2->listCount(); ++i) {
        // Checked once per entry, so a key press or click stops the search before the rest of the
        // list is scanned.
        if (probe.inputPending()) {
            cancelLoop();
            probe.loopEnded();
            return;
        }
        if (File2->list(i) == QLatin1String("batch.que")) {
            File2->setSelected(i, true);
            m_setPaneHoldsDatei = false;
            // The queue file is shown, but "speichern" must not write it over `Datei`.
            RichTextBox2->loadFile(s.Batchpfad + QStringLiteral("batch.que"));
        }
    }
    probe.loopEnded();
}
