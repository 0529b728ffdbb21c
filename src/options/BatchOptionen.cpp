/*
 * Builds the non-modal "Batch-Optionen" dialog, placed in twips, whose five combo boxes edit the
 * file type and four render values held in frmMain's s. Load reads the INI file into s, fills the
 * file type list and presses the hidden Command4. Command4 rebuilds the value lists and labels
 * from OptionTables. Command2 copies all five box texts into s and redraws the example set file.
 * OK saves and shows the written INI. Cancel, the close box, reject and Esc all end in unload,
 * which deletes the dialog.
 */
#include "BatchOptionen.h"

#include "OptionTables.h"
#include "core/AppInfo.h"
#include "core/RenderOptions.h"
#include "mainwindow/frmMain.h"
#include "platform/Clock.h"
#include "platform/FileListBox.h"
#include "platform/TextPane.h"
#include "platform/Twips.h"
#include "platform/WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Typed text is kept as the value but never added to the list. The edit text starts as the object
// name until Load and Command4 set real values.
QComboBox *combo(QWidget *parent, const char *name, int l, int t)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setEditText(QString::fromLatin1(name));
    placeTwips(c, l, t, 2535, 315);
    return c;
}

QLabel *keyLabel(QWidget *parent, const char *name, const QString &tip, int l, int t)
{
    // The caption starts as the object name and is replaced by the set-file key in Command4_Click.
    auto *x = new QLabel(QString::fromLatin1(name), parent);
    x->setObjectName(QLatin1String(name));
    x->setToolTip(tip);
    placeTwips(x, l, t, 1400, 300);
    return x;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &tip, int l, int t,
                    int w, int h)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    // With auto-default off, a focused button is not made the default, so Enter does not press it.
    b->setAutoDefault(false);
    placeTwips(b, l, t, w, h);
    return b;
}

void setList(QComboBox *box, const QStringList &entries)
{
    box->clear();
    box->addItems(entries);
}

QString optionsFile()
{
    // The INI lives in the program folder, written with a Windows separator.
    return AppInfo::programFolder() + QStringLiteral("\\batch_optionen.ini");
}

} // namespace

BatchOptionen::BatchOptionen(frmMain *main) : QDialog(main), m_main(main)
{
    setObjectName(QStringLiteral("BatchOptionen"));
    setWindowTitle(QStringLiteral("Batch-Optionen"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(twips(9420), twips(4830));

    Label6 = new QLabel(QStringLiteral("Beispielfenster für Set-Dateien"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    placeTwips(Label6, 90, 135, 4740, 255);
    RichTextBox1 = new TextPane(this);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    placeTwips(RichTextBox1, 90, 405, 4740, 4335);

    Frame1 = new QGroupBox(QStringLiteral("Optionen"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(Frame1, 4995, 90, 4335, 4650);
    Command4 = button(Frame1, "Command4", QStringLiteral("Command4 checken"), QString(), 1620, 225, 2490, 420);
    // Never shown: Command4 is pressed only from code, by Load and by choosing a file type.
    Command4->setVisible(false);
    Command2 = button(Frame1, "Command2", QStringLiteral("Aktualisieren"), QString(), 1620, 900, 2490, 420);
    Label1 = keyLabel(Frame1, "Label1", QStringLiteral("Dateiformat"), 180, 1440);
    Combo1 = combo(Frame1, "Combo1", 1620, 1395);
    Label2 = keyLabel(Frame1, "Label2", QStringLiteral("Seitenverhältnis"), 180, 1845);
    Combo2 = combo(Frame1, "Combo2", 1620, 1800);
    Label3 = keyLabel(Frame1, "Label3", QStringLiteral("Bildauflösung in Pixel"), 180, 2205);
    Combo3 = combo(Frame1, "Combo3", 1620, 2205);
    Label4 = keyLabel(Frame1, "Label4", QStringLiteral("Farbtiefe"), 180, 2610);
    Combo4 = combo(Frame1, "Combo4", 1620, 2610);
    Label5 = keyLabel(Frame1, "Label5", QStringLiteral("Komprimiert (kleinere Datei)"), 180, 3015);
    Combo5 = combo(Frame1, "Combo5", 1620, 3015);
    Command1 = button(Frame1, "Command1", QStringLiteral("OK"), QStringLiteral("Einstellungen speichern"), 1665, 3420,
                      2490, 510);
    Command3 = button(Frame1, "Command3", QStringLiteral("&Abbrechen"),
                      QStringLiteral("Abbrechen und Fenster schliessen"), 1665, 3960, 2490, 510);
    Command5 = button(Frame1, "Command5", QStringLiteral("< &INI"), QStringLiteral("Gespeicherte INI-Datei anzeigen"),
                      135, 4050, 510, 375);

    connect(Command4, &QPushButton::clicked, this, &BatchOptionen::Command4_Click);
    connect(Command2, &QPushButton::clicked, this, &BatchOptionen::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &BatchOptionen::Command1_Click);
    connect(Command5, &QPushButton::clicked, this, &BatchOptionen::Command5_Click);
    connect(Command3, &QPushButton::clicked, this, &BatchOptionen::unload);
    connect(Combo1, &QComboBox::activated, this, [this] {
        // Load sets StandadINI true for its first rebuild; a file type the user chooses clears it
        // before the lists are rebuilt.
        m_main->s.StandadINI = false;
        Command4->click();
    });
    // Each value box writes only its own field and then presses Command2, which copies all five
    // boxes into s anyway.
    const std::pair<QComboBox *, QString SharedState::*> valueBoxes[] = {
        {Combo2, &SharedState::BatchAspectRatio},
        {Combo3, &SharedState::BatchResolution},
        {Combo4, &SharedState::BatchBitDepth},
        {Combo5, &SharedState::BatchCompression}};
    for (const auto &[box, field] : valueBoxes) {
        // Structured bindings cannot be captured by a lambda before C++20, so box and field are
        // copied in by init-capture.
        connect(box, &QComboBox::activated, this, [this, box = box, field = field] {
            m_main->s.*field = box->currentText();
            Command2->click();
        });
    }
    // An application-wide filter sees events for every object in the program, which is why
    // eventFilter checks the window.
    qApp->installEventFilter(this);
}

// The order matters. s is read first, the file type text comes from it, the rebuild runs with
// StandadINI true, and Command2 then writes the box texts back into s. Beispielfenster runs once
// more after the one Command2 triggers.
void BatchOptionen::Load()
{
    SharedState &s = m_main->s;
    RenderOptions::IniLesen(s);
    setList(Combo1, OptionTables::fileTypeNames());
    Combo1->setEditText(s.BatchFileType);
    s.StandadINI = true;
    Command4->click();
    Command2->click();
    Beispielfenster();
    Command5->setToolTip(QStringLiteral("Gespeicherte INI-Datei anzeigen: ") + optionsFile());
}

void BatchOptionen::Command4_Click()
{
    SharedState &s = m_main->s;
    // The compression list is reset on every rebuild. The other three lists are replaced only when
    // the file type matched, so an unknown typed type keeps the old lists.
    setList(Combo5, OptionTables::compressionEntries());
    const OptionTables::Rebuild r = OptionTables::rebuild(s, Combo1->currentText());
    if (r.matched) {
        setList(Combo2, r.aspectEntries);
        setList(Combo3, r.resolutionEntries);
        setList(Combo4, r.bitDepthEntries);
    }
    // The labels show the s text fields as they stand after rebuild.
    Label1->setText(s.BatchFileTypeText);
    Label2->setText(s.BatchAspectRatioText);
    Label3->setText(s.BatchResolutionText);
    Label4->setText(s.BatchBitDepthText);
    Label5->setText(s.BatchCompressionText);
    // r.texts holds aspect, resolution, bit depth and compression in that order. They are set even
    // when nothing matched.
    QComboBox *boxes[4] = {Combo2, Combo3, Combo4, Combo5};
    for (int i = 0; i < 4; ++i)
        boxes[i]->setEditText(r.texts[i]);
}

void BatchOptionen::Command2_Click()
{
    SharedState &s = m_main->s;
    // For an editable box currentText is the edit text, so typed values are taken as they stand.
    s.BatchFileType = Combo1->currentText();
    s.BatchAspectRatio = Combo2->currentText();
    s.BatchResolution = Combo3->currentText();
    s.BatchBitDepth = Combo4->currentText();
    s.BatchCompression = Combo5->currentText();
    Beispielfenster();
}

void BatchOptionen::Beispielfenster()
{
    Label6->setText(QStringLiteral("Beispielfenster für Set-Dateien"));
    // The example depends on s, File1's folder, the default locale and the clock, so a FixedClock
    // makes it repeatable.
    RichTextBox1->setText(
        OptionTables::exampleText(m_main->s, m_main->File1->path(), QLocale(), Clock::instance().now()));
}

void BatchOptionen::Command1_Click()
{
    // Takes the box texts first, so the INI holds what the boxes show.
    Command2->click();
    {
        WaitCursor wait;
        // A failed write must not look like a saved file.
        Label6->setText(RenderOptions::IniSchreiben(m_main->s)
                            ? optionsFile()
                            : QStringLiteral("Speichern fehlgeschlagen: ") + optionsFile());
    }
    RichTextBox1->clear();
    // The pane then shows the file as read back from disk.
    RichTextBox1->loadFile(optionsFile());
}

void BatchOptionen::Command5_Click()
{
    RichTextBox1->clear();
    RichTextBox1->loadFile(optionsFile());
}

void BatchOptionen::unload()
{
    // Clears frmMain's batchOptionen before deletion. deleteLater defers the delete to the event
    // loop, so unload can run from this dialog's own slots and event filter.
    m_main->batchOptionen.clear();
    hide();
    deleteLater();
}

void BatchOptionen::closeEvent(QCloseEvent *event)
{
    // Every close ends in unload, so the dialog is deleted, never just hidden.
    event->accept();
    unload();
}

void BatchOptionen::reject()
{
    // reject is routed to unload too, instead of only hiding the dialog.
    unload();
}

bool BatchOptionen::eventFilter(QObject *watched, QEvent *event)
{
    // Esc anywhere in the dialog closes it without saving.
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        auto *w = qobject_cast<QWidget *>(watched);
        // The check keeps Esc in other windows from closing this dialog. Returning true swallows
        // the key release.
        if (w && w->window() == this) {
            unload();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
