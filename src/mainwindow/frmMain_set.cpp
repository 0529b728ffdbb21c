/*
 * Drives the set/batch list File2 and its text pane RichTextBox2. Check5, Check6 and Check7 pick
 * the folder and pattern. Releasing the left button on a file stores its full path in s.Datei and
 * loads it into the pane, and Command11 writes the pane back only while m_setPaneHoldsDatei says
 * the pane holds that file. The delete menu removes the selected files, and Command3 removes all
 * listed files after a guard and a prompt.
 */
#include "frmMain.h"

#include "core/AppInfo.h"
#include "platform/DriveMap.h"
#include "platform/FileListBox.h"
#include "platform/FileSystem.h"
#include "platform/Prompter.h"
#include "platform/TextPane.h"
#include "platform/WaitCursor.h"

#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

// The folder above the batch folder: "c:\topas\batch\" gives "c:\topas\".
QString textFolder(const QString &batchFolder)
{
    // Lower-casing first makes the case-sensitive remove match any spelling. Every "batch\" is
    // removed, wherever it stands in the path, and the result stays lower case.
    QString f = batchFolder.toLower();
    f.remove(QStringLiteral("batch\\"));
    return f;
}

} // namespace

void frmMain::setSetPaneText(const QString &text)
{
    // Any text shown through here marks the pane as not being s.Datei, so Command11 will not write
    // it over the file.
    m_setPaneHoldsDatei = false;
    RichTextBox2->setText(text);
}

void frmMain::listTypeClick(QCheckBox *box)
{
    // The boxes clear each other, nested; the set list is read once for all of it.
    const DriveMap::Batch batch;
    const std::array<QCheckBox *, 3> boxes = {Check5, Check6, Check7};
    if (box->isChecked()) {
        for (QCheckBox *other : boxes)
            if (other != box)
                other->setChecked(false);
        // Check5 lists texts and logs in the folder above the batch folder. Check7 lists "*.set"
        // and Check6 lists "*.que" in the batch folder itself.
        if (box == Check5) {
            File2->setPath(textFolder(s.Batchpfad));
            File2->setPattern(QStringLiteral("*.bat;*.txt;*.out;*.log"));
        } else {
            File2->setPath(s.Batchpfad);
            File2->setPattern(box == Check7 ? QStringLiteral("*.set") : QStringLiteral("*.que"));
        }
    } else if (std::none_of(boxes.begin(), boxes.end(), [](QCheckBox *b) { return b->isChecked(); })) {
        File2->setPattern(QStringLiteral("*.*"));
    }
    File2->refresh();
    Label5->setText(QString::number(File2->listCount()));
}

void frmMain::File2_MouseUp(Qt::MouseButton button)
{
    if (button == Qt::RightButton) {
        popupMenu(mnuSet, QCursor::pos());
        return;
    }
    setSetPaneText(QString());
    WaitCursor wait;
    // A separator is added only when the path lacks one: "c:\topas\batch" and "a.set" give
    // "c:\topas\batch\a.set".
    const QString sep = File2->path().endsWith(QLatin1Char('\\')) ? QString() : QStringLiteral("\\");
    s.Datei = File2->path() + sep + File2->fileName();
    // Only a successful load lets Command11 save. A missing or unreadable file gives no status
    // message.
    switch (RichTextBox2->loadFile(s.Datei)) {
    case TextPane::LoadStatus::Ok:
        m_setPaneHoldsDatei = true;
        break;
    case TextPane::LoadStatus::TooLarge:
        setStatus(QStringLiteral("Datei zu groß für die Anzeige (über 16 MB): ") + s.Datei);
        break;
    case TextPane::LoadStatus::NotText:
        setStatus(QStringLiteral("Keine Textdatei, nicht angezeigt: ") + s.Datei);
        break;
    case TextPane::LoadStatus::Missing:
    case TextPane::LoadStatus::Unreadable:
        break;
    }
}

void frmMain::Command11_Click()
{
    // When the pane does not hold the file, or the file is gone, nothing is written but the status
    // still shows s.Datei.
    if (m_setPaneHoldsDatei && Fs::fileExists(s.Datei) && !RichTextBox2->saveFile(s.Datei)) {
        setStatus(QStringLiteral("Speichern fehlgeschlagen: ") + s.Datei);
        return;
    }
    setStatus(s.Datei);
}

void frmMain::mnulöschen_Click()
{
    // Flags are read once before deleting, by list position, and the list is refreshed only after
    // all deletions.
    const std::vector<bool> flags = File2->selectionFlags();
    for (int i = 0; i < File2->listCount(); ++i)
        if (flags[i])
            Fs::deleteFile(File2->fullPath(i));
    File2->refresh();
}

void frmMain::Command3_Click()
{
    static const QStringList guarded = {QStringLiteral(".exe"), QStringLiteral(".com"), QStringLiteral(".dll"),
                                        QStringLiteral(".ovr"), QStringLiteral(".sys")};
    for (int i = 0; i < File2->listCount(); ++i) {
        const QString full = File2->fullPath(i).toLower();
        // The match is a substring of the whole lower-cased path, so a folder named "x.company"
        // also stops the deletion.
        if (std::any_of(guarded.begin(), guarded.end(), [&](const QString &g) { return full.contains(g); })) {
            Prompter::instance().ask(
                QStringLiteral("Achtung: Im Ordner (Set-Fenster) wurden Systemdateien gefunden. Vorgang abbrechen!"),
                AppInfo::productName(), Prompter::Icon::Error, true);
            return;
        }
    }
    // Only an Ok answer goes on to delete.
    if (Prompter::instance().ask(QStringLiteral("Alle Dateien im Ordner (Set-Fenster) löschen?"),
                                 AppInfo::productName(), Prompter::Icon::Question, true) != Prompter::Ok)
        return;
    WaitCursor wait;
    // The pane is cleared first, so Command11 cannot rewrite a file deleted below.
    setSetPaneText(QString());
    for (int i = 0; i < File2->listCount(); ++i)
        Fs::deleteFile(File2->fullPath(i));
    File2->refresh();
    Label5->setText(QString::number(File2->listCount()));
    Command2->click();
}
