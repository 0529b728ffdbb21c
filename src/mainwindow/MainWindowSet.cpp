/*
 * Drives the Set frame: a file list whose folder and pattern follow three mutually exclusive type
 * boxes, and a text pane that shows the clicked file. Three flags record what the pane holds:
 * setSetPaneText clears them, and setListReleased sets them after a successful load. saveSetPane
 * relies on these flags to write the file directly, to send batch.que through saveQueueFromPane's
 * fingerprint-checked shared replace, or to refuse. Both delete commands refresh the list
 * afterwards and report the queue's change.
 */
#include "MainWindow.h"

#include "core/AppInfo.h"
#include "core/Win1252.h"
#include "files/DriveMap.h"
#include "widgets/FileListBox.h"
#include "files/FileSystem.h"
#include "seams/Prompter.h"
#include "widgets/TextPane.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QCursor>
#include <QTextDocument>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>

namespace
{

// The folder above the batch folder: "c:\topas\batch\" gives "c:\topas\".
QString textFolder(const QString &batchFolder)
{
    // Lowercased first, then every "batch\" is removed wherever it occurs. Example:
    // "C:\Topas\Batch\" becomes "c:\topas\".
    QString f = batchFolder.toLower();
    f.remove(QStringLiteral("batch\\"));
    return f;
}

} // namespace

// Clearing the flags means a later save will not write this text over any file.
void MainWindow::setSetPaneText(const QString &text)
{
    m_setPaneHoldsFile = false;
    m_setPaneShowsQueueStatus = false;
    m_setPaneShowsQueue = false;
    setPane->setText(text);
}

void MainWindow::setListTypeToggled(QCheckBox *box)
{
    // The boxes clear each other; the call that checked a box lists the folder once for all of
    // it, so the boxes it clears change nothing of their own.
    if (m_settingListType)
        return;
    // The guard is restored when the function returns, so the setChecked(false) calls below come
    // back at the early return.
    const QScopedValueRollback guard(m_settingListType, true);
    const std::array<QCheckBox *, 3> boxes = {textFilesBox, queueFilesBox, setFilesBox};
    if (box->isChecked()) {
        for (QCheckBox *other : boxes)
            if (other != box)
                other->setChecked(false);
        // Text files are listed from the folder above the batch folder; .set and .que files are
        // listed from the batch folder itself.
        if (box == textFilesBox)
            setList->setPathAndPattern(textFolder(state.batchFolder),
                                       QStringLiteral("*.bat;*.txt;*.out;*.log"));
        else
            setList->setPathAndPattern(state.batchFolder, box == setFilesBox ? QStringLiteral("*.set")
                                                                             : QStringLiteral("*.que"));
    } else if (std::none_of(boxes.begin(), boxes.end(), [](QCheckBox *b) { return b->isChecked(); })) {
        // The user cleared the last checked box: the folder stays the same but every file is
        // listed.
        setList->setPattern(QStringLiteral("*.*"));
    } else {
        // Another box is still checked, so the list keeps its folder and pattern and is only
        // reread.
        setList->refresh();
    }
    // The count is updated on every path through this function.
    setCountLabel->setText(QString::number(setList->listCount()));
}

void MainWindow::setListReleased(Qt::MouseButton button)
{
    // The right button only opens the context menu; the pane and its file are left alone.
    if (button == Qt::RightButton) {
        popupMenu(setMenu, QCursor::pos());
        return;
    }
    // The flags are cleared before loading, so any load that does not return Ok leaves save
    // refusing to write.
    setSetPaneText(QString());
    WaitCursor wait;
    // A separator is added only when the path lacks a trailing backslash.
    const QString sep = setList->path().endsWith(QLatin1Char('\\')) ? QString() : QStringLiteral("\\");
    state.setPaneFile = setList->path() + sep + setList->fileName();
    switch (setPane->loadFile(state.setPaneFile)) {
    case TextPane::LoadStatus::Ok:
        m_setPaneHoldsFile = true;
        // The file counts as the queue when it matches queuePath() ignoring case; such files are
        // saved through saveQueueFromPane.
        m_setPaneShowsQueue = state.setPaneFile.compare(queuePath(), Qt::CaseInsensitive) == 0;
        break;
    case TextPane::LoadStatus::TooLarge:
        setStatus(QStringLiteral("Datei zu groß für die Anzeige (über 4 MB): ") + state.setPaneFile);
        break;
    case TextPane::LoadStatus::LineTooLong:
        setStatus(QStringLiteral("Zeile zu lang für die Anzeige (über 10000 Zeichen): ") + state.setPaneFile);
        break;
    case TextPane::LoadStatus::NotText:
        setStatus(QStringLiteral("Keine Textdatei, nicht angezeigt: ") + state.setPaneFile);
        break;
    case TextPane::LoadStatus::Missing:
        setStatus(QStringLiteral("Datei nicht gefunden: ") + state.setPaneFile);
        break;
    case TextPane::LoadStatus::Unreadable:
        setStatus(QStringLiteral("Datei nicht lesbar: ") + state.setPaneFile);
        break;
    }
}

void MainWindow::saveSetPane()
{
    if (!m_setPaneHoldsFile) {
        // Text typed into a pane that did not load the file (a file refused for the pane, or
        // a status text) is never written over that file. The message line shows the bare path,
        // as after every "speichern"; its tooltip says that nothing was written.
        if (setPane->document()->isModified()) {
            setStatus(state.setPaneFile);
            messagePanel->setToolTip(QStringLiteral("Nicht gespeichert, die Datei wurde nicht angezeigt: ") +
                                     state.setPaneFile);
            return;
        }
    } else if (!Fs::fileExists(state.setPaneFile)) {
        setStatus(QStringLiteral("Nicht gespeichert, Datei nicht mehr vorhanden: ") + state.setPaneFile);
        return;
    } else if (m_setPaneShowsQueue) {
        if (!saveQueueFromPane())
            return;
    } else if (!setPane->saveFile(state.setPaneFile)) {
        setStatus(QStringLiteral("Speichern fehlgeschlagen: ") + state.setPaneFile);
        return;
    }
    // Reached after a successful write, and also after an unmodified pane that held no file.
    setStatus(state.setPaneFile);
    showOwnQueueChange();
}

bool MainWindow::saveQueueFromPane()
{
    // The queue is shared: the save runs and the command line append to it meanwhile, Topas
    // takes its jobs off it. It is written under their lock, and only over what the pane
    // loaded, unless the user says otherwise.
    const QString &path = state.setPaneFile;
    // The pane's text is encoded as Windows-1252 before it is written.
    const QByteArray bytes = Win1252::encode(setPane->text());
    // The replace succeeds only while the file still matches the fingerprint taken when the pane
    // loaded it; otherwise it reports Changed.
    Fs::ReplaceStatus saved = Fs::replaceShared(path, bytes, setPane->loadedFingerprint());
    if (saved == Fs::ReplaceStatus::Changed) {
        const int choice = Prompter::instance().choose(
            QStringLiteral("batch.que wurde geändert, seit sie hier geladen wurde (neue Aufträge eingetragen "
                           "oder abgearbeitet).\n\nNeu laden: die Datei, wie sie jetzt ist, anzeigen; die "
                           "Änderungen hier gehen verloren.\nTrotzdem speichern: die Datei durch den Text hier "
                           "ersetzen; die Änderungen der Datei gehen verloren."),
            AppInfo::productName(), Prompter::Icon::Question,
            {QStringLiteral("Neu laden"), QStringLiteral("Trotzdem speichern"), QStringLiteral("Abbrechen")}, 2);
        // Reload replaces the pane's text with the current file, nothing is written, and the
        // function returns false.
        if (choice == 0) {
            if (setPane->loadFile(path) == TextPane::LoadStatus::Ok) {
                setStatus(QStringLiteral("Neu geladen, nicht gespeichert: ") + path);
            } else {
                setStatus(QStringLiteral("Nicht gespeichert, neu laden nicht möglich: ") + path);
            }
            return false;
        }
        // Any choice other than "Trotzdem speichern", including a dismissed dialog, writes
        // nothing.
        if (choice != 1) {
            setStatus(QStringLiteral("Nicht gespeichert: ") + path);
            return false;
        }
        // An empty fingerprint replaces the file whatever it holds now. The replace can still fail
        // as Locked, ReadOnly and so on.
        saved = Fs::replaceShared(path, bytes, {});
    }
    switch (saved) {
    case Fs::ReplaceStatus::Saved:
        // The fingerprint of the bytes just written becomes the new reference, so the next save
        // compares against this version.
        setPane->setLoadedFingerprint(Fs::fingerprint(bytes));
        return true;
    case Fs::ReplaceStatus::Changed:
        setStatus(QStringLiteral("Nicht gespeichert, batch.que wurde eben wieder geändert: ") + path);
        break;
    case Fs::ReplaceStatus::Locked:
        setStatus(QStringLiteral("Nicht gespeichert, batch.que wird von einem anderen Programm geschrieben "
                                 "(batch.que.lock): ") +
                  path);
        break;
    case Fs::ReplaceStatus::ReadOnly:
        setStatus(QStringLiteral("Nicht gespeichert, batch.que ist schreibgeschützt: ") + path);
        break;
    case Fs::ReplaceStatus::IsLink:
        setStatus(QStringLiteral("Nicht gespeichert, batch.que ist eine Verknüpfung: ") + path);
        break;
    case Fs::ReplaceStatus::WriteFailed:
        setStatus(QStringLiteral("Speichern fehlgeschlagen: ") + path);
        break;
    }
    return false;
}

void MainWindow::deleteSelectedSetFile()
{
    // Flags are read by list position, from 0 up to the current list count.
    const std::vector<bool> flags = setList->selectionFlags();
    for (int i = 0; i < setList->listCount(); ++i)
        if (flags[i])
            Fs::deleteFile(setList->fullPath(i));
    setList->refresh();
    // Reports the queue change in case batch.que was among the deleted files.
    showOwnQueueChange();
}

void MainWindow::deleteAllSetFiles()
{
    // Each entry is matched as a substring of the lowercased full path, not only as the ending.
    // Example: "a.dll.set" also stops the deletion.
    static const QStringList guarded = {QStringLiteral(".exe"), QStringLiteral(".com"),
                                        QStringLiteral(".dll"), QStringLiteral(".ovr"),
                                        QStringLiteral(".sys")};
    for (int i = 0; i < setList->listCount(); ++i) {
        const QString full = setList->fullPath(i).toLower();
        if (std::any_of(guarded.begin(), guarded.end(), [&](const QString &g) { return full.contains(g); })) {
            // This prompt only informs; its answer is ignored and the deletion is cancelled.
            Prompter::instance().ask(
                QStringLiteral(
                    "Achtung: Im Ordner (Set-Fenster) wurden Systemdateien gefunden. Vorgang abbrechen!"),
                AppInfo::productName(), Prompter::Icon::Error, true);
            return;
        }
    }
    if (Prompter::instance().ask(QStringLiteral("Alle Dateien im Ordner (Set-Fenster) löschen?"),
                                 AppInfo::productName(), Prompter::Icon::Question, true) != Prompter::Ok)
        return;
    WaitCursor wait;
    // The pane is cleared before deleting, so it cannot keep showing a file that no longer exists.
    setSetPaneText(QString());
    for (int i = 0; i < setList->listCount(); ++i)
        Fs::deleteFile(setList->fullPath(i));
    setList->refresh();
    setCountLabel->setText(QString::number(setList->listCount()));
    // The queue deleted here was not worked through by Topas: no "abgearbeitet" for it.
    watchBatchFolder();
    // Runs the preview as if its button were pressed.
    previewButton->click();
}
