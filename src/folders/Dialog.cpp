/*
 * Builds the "Batch Optionen" dialog at fixed twips positions and keeps its four boxes in step
 * with frmMain's shared state. Load reads the folders through frmMain and falls back to fixed
 * defaults for paths that do not exist. browse fills one box from the file chooser. OKButton_Click
 * writes the settings, copies the three folders into the shared state and names in Label5 what is
 * missing. Cancel, the close button, reject and Escape all end in unload, which hides the dialog
 * and deletes it later.
 */
#include "Dialog.h"

#include "FileChooser.h"
#include "core/FolderSettings.h"
#include "mainwindow/frmMain.h"
#include "platform/FileSystem.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// The text the chooser leaves in its name field for a folder; browse removes it, so only the
// folder remains.
const QString folderPreset = QStringLiteral("Nur Ordner öffnen, danach Öffnen drücken");

// Each helper creates a child at design coordinates in twips; every box has the same left edge and
// size, and only its top differs.
QLabel *label(QWidget *parent, const char *name, const QString &text, int l, int t, int w, int h)
{
    auto *x = new QLabel(text, parent);
    x->setObjectName(QLatin1String(name));
    placeTwips(x, l, t, w, h);
    return x;
}

QLineEdit *box(QWidget *parent, const char *name, const QString &text, int t)
{
    auto *x = new QLineEdit(text, parent);
    x->setObjectName(QLatin1String(name));
    placeTwips(x, 315, t, 4785, 375);
    return x;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &tip, int l, int t,
                    int w, int h)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    // Without auto-default, Enter in a box does not press the button that last had focus.
    b->setAutoDefault(false);
    placeTwips(b, l, t, w, h);
    return b;
}

} // namespace

Dialog::Dialog(frmMain *main) : QDialog(main), m_main(main)
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("Batch Optionen"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(twips(5850), twips(6210));

    Label4 = label(this, "Label4", QStringLiteral("Ziel-Ordner ändern:"), 315, 180, 2805, 360);
    QFont big(QStringLiteral("MS Sans Serif"));
    big.setPointSizeF(13.5);
    big.setBold(true);
    Label4->setFont(big);
    // Where the bold face runs wider than the design font, the caption keeps its full text.
    Label4->setMinimumWidth(std::min(Label4->sizeHint().width(), twips(5850 - 315 - 90)));
    Label4->resize(std::max(Label4->width(), Label4->minimumWidth()), Label4->height());
    // The labels show example paths; the boxes start with defaults until Load replaces them.
    Label1 = label(this, "Label1", QStringLiteral("c:\\topas\\batch\\"), 315, 1035, 4785, 375);
    Text1 = box(this, "Text1", QStringLiteral("c:\\topas\\batch\\"), 1440);
    const QString folderTip = QStringLiteral("Ordner ohne Datei auswählen und OK drücken.");
    Command1 = button(this, "Command1", QString(), folderTip, 5175, 1395, 600, 465);
    Label2 = label(this, "Label2", QStringLiteral("c:\\topas\\models\\"), 315, 1980, 4785, 330);
    Text2 = box(this, "Text2", QStringLiteral("d:\\models\\"), 2340);
    Command2 = button(this, "Command2", QString(), folderTip, 5175, 2295, 600, 465);
    Label3 = label(this, "Label3", QStringLiteral("c:\\topas\\pictures\\"), 315, 2925, 4785, 375);
    Text3 = box(this, "Text3", QStringLiteral("d:\\pictures\\"), 3285);
    Command3 = button(this, "Command3", QString(), folderTip, 5175, 3240, 600, 465);
    Label6 = label(this, "Label6", QStringLiteral("c:\\topas\\tpdta.exe"), 315, 3915, 3075, 375);
    Label7 = label(this, "Label7", QStringLiteral("Programm"), 3960, 3915, 1140, 375);
    Label7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text4 = box(this, "Text4", QStringLiteral("c:\\topas\\tpdta.exe"), 4275);
    Command5 = button(this, "Command5", QString(), QStringLiteral("Programm auswählen und OK drücken."), 5175, 4320,
                      600, 465);
    // The choosers show icons only: folder icons for the three folders, a file icon for the
    // program.
    for (QPushButton *b : {Command1, Command2, Command3})
        b->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Command5->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    Label5 = label(this, "Label5", QString(), 315, 4680, 4830, 555);
    Label5->setWordWrap(true);
    // Label5 carries the error text in red.
    QPalette red = Label5->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label5->setPalette(red);
    Command4 = button(this, "Command4", QStringLiteral("Optionen"), QStringLiteral("mehr Optionen"), 315, 5130, 4830,
                      465);
    Command4->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    OKButton = button(this, "OKButton", QStringLiteral("OK"), QStringLiteral("Einstellungen speichern."), 315, 5625,
                      2430, 465);
    CancelButton = button(this, "CancelButton", QStringLiteral("&Abbrechen"), QString(), 2790, 5625, 2340, 465);
    // Command4 sits over the lower part of Label5, as in the layout it follows.
    Command4->raise();

    for (QPushButton *b : {Command1, Command2, Command3, Command5})
        connect(b, &QPushButton::clicked, this, [this, b] { browse(b); });
    connect(OKButton, &QPushButton::clicked, this, &Dialog::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &Dialog::unload);
    // Command4 opens frmMain's options dialog, and this dialog stays open.
    connect(Command4, &QPushButton::clicked, m_main, &frmMain::showOptionsDialog);
    // The filter sees the key events of every widget in the application; eventFilter keeps only
    // those of this window.
    qApp->installEventFilter(this);
}

void Dialog::Load()
{
    // OrdnerLesen refreshes the shared state before the boxes copy it.
    m_main->OrdnerLesen();
    const SharedState &s = m_main->s;
    Text1->setText(s.Batchpfad);
    Text2->setText(s.Modelpfad);
    Text3->setText(s.Picturespfad);
    Text4->setText(s.Programmpfad);
    // A folder that does not exist gets its default; the program box is checked as a file. These
    // defaults differ from the constructor's for the models and pictures boxes.
    if (!Fs::folderExists(Text1->text()))
        Text1->setText(QStringLiteral("c:\\topas\\batch\\"));
    if (!Fs::folderExists(Text2->text()))
        Text2->setText(QStringLiteral("c:\\topas\\models\\"));
    if (!Fs::folderExists(Text3->text()))
        Text3->setText(QStringLiteral("c:\\topas\\pictures\\"));
    if (!Fs::fileExists(Text4->text()))
        Text4->setText(QStringLiteral("c:\\topas\\tpdta.exe"));
}

void Dialog::browse(QPushButton *button)
{
    const bool program = button == Command5;
    // Any button other than the three folder choosers stands for the program box.
    QLineEdit *target = button == Command1 ? Text1 : button == Command2 ? Text2 : button == Command3 ? Text3 : Text4;
    FileChooser::Request r;
    r.initialFolder = target->text();
    if (program) {
        r.presetName = QStringLiteral("Programm wählen. Pfad öffnen.");
        r.title = QStringLiteral("Programm suchen");
        r.filters = {{QStringLiteral("Programm  (TPDTA.EXE)"), QStringLiteral("*.exe")},
                     {QStringLiteral("Alle Dateien (*.*)"), QStringLiteral("*.*")}};
        // selectedFilter is 1-based: the program chooser starts on *.exe, the folder choosers on
        // "Alle Dateien".
        r.selectedFilter = 1;
    } else {
        r.presetName = folderPreset;
        r.title = QStringLiteral("Nur Ordner öffnen.");
        // Batch, models and pictures each get their own patterns, but all three filter labels read
        // "Modelle".
        const QString patterns = button == Command1   ? QStringLiteral("*.que;*.set")
                                 : button == Command2 ? QStringLiteral("*.mdl")
                                                      : QStringLiteral("*.tga;*.bmp;*.tif");
        r.filters = {{QStringLiteral("Modelle (") + patterns + QLatin1Char(')'), patterns},
                     {QStringLiteral("Alle Dateien (*.*)"), QStringLiteral("*.*")}};
        r.selectedFilter = 2;
    }
    QString result = FileChooser::instance().open(this, r);
    // Example: a folder chosen gives "d:\models\" followed by the preset, and removing the preset
    // leaves "d:\models\". A cancel returns the preset alone, which leaves an empty text and is
    // rejected.
    result.remove(r.presetName);
    // A folder must be non-empty and exist, and a program must be an existing file; otherwise the
    // box keeps its text.
    const bool accepted = program ? Fs::fileExists(result) : (!result.isEmpty() && Fs::folderExists(result));
    if (accepted)
        target->setText(result);
}

void Dialog::OKButton_Click()
{
    // The settings are written before any check, so paths that do not exist are saved too. Only
    // the three folders are copied into the shared state.
    FolderSettings::write(Text1->text(), Text2->text(), Text3->text(), Text4->text());
    SharedState &s = m_main->s;
    s.Batchpfad = Text1->text();
    s.Modelpfad = Text2->text();
    s.Picturespfad = Text3->text();
    Label5->clear();
    const QString missingFolder = QStringLiteral("      Pfad nicht gefunden!");
    // Each failed check overwrites Label5, so only the last message stays, and a missing program
    // file wins over a missing folder.
    for (QLineEdit *b : {Text1, Text2, Text3})
        if (!Fs::folderExists(b->text()))
            Label5->setText(b->text() + missingFolder);
    if (!Fs::fileExists(Text4->text()))
        Label5->setText(Text4->text() + QStringLiteral("      Datei nicht gefunden!"));
    // Verzeichnisse runs whatever Label5 shows.
    m_main->Verzeichnisse();
}

void Dialog::unload()
{
    // frmMain's reference is cleared first, and deleteLater removes the dialog once control
    // returns to the event loop.
    m_main->dialog.clear();
    hide();
    deleteLater();
}

void Dialog::closeEvent(QCloseEvent *event)
{
    // The close is accepted, and unload then deletes the dialog instead of only hiding it.
    event->accept();
    unload();
}

void Dialog::reject()
{
    unload();
}

bool Dialog::eventFilter(QObject *watched, QEvent *event)
{
    // Escape is caught on key release from any widget of this window while it is visible and is
    // consumed; every other event passes on.
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == this && isVisible()) {
            unload();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
