/*
 * Builds the main window from twip coordinates. It sets up a fixed-size client area holding the
 * Models, Batch and Set frames and a bottom row of buttons, plus a status bar with a clock and the
 * menus, and then runs Load. Load fixes the window's size, reads the folders through the folder
 * Dialog, and applies the render options and the switch setting. The folder and options dialogs
 * are created on first use and reused; closeEvent disposes of them together with the details and
 * info windows. An event filter handles clicks on the picture-folder label, the Delete key in the
 * set list and F1 anywhere in the window.
 */
#include "frmMain.h"

#include "core/AppInfo.h"
#include "core/FolderSettings.h"
#include "core/RenderOptions.h"
#include "details/Form1.h"
#include "folders/Dialog.h"
#include "info/Dialog2.h"
#include "options/BatchOptionen.h"
#include "platform/Clock.h"
#include "platform/DriveMap.h"
#include "platform/FileListBox.h"
#include "platform/InputProbe.h"
#include "platform/Prompter.h"
#include "platform/TextPane.h"
#include "platform/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

namespace {

// Client area size in twips. The status bar's height is subtracted when the central widget is
// sized, so the two together fill this height.
constexpr int clientWidth = 10695;
constexpr int clientHeight = 8820;
constexpr int statusHeight = 330;

// Creates a child widget, names it and places it in twips. The name is what the style sheet
// selectors such as QGroupBox#Frame1 match.
template <class W>
W *make(QWidget *parent, const char *name, int l, int t, int w, int h)
{
    auto *x = new W(parent);
    x->setObjectName(QLatin1String(name));
    placeTwips(x, l, t, w, h);
    return x;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &tip, int l,
                    int t, int w, int h)
{
    auto *b = make<QPushButton>(parent, name, l, t, w, h);
    b->setText(caption);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &caption, const QString &tip, int l, int t,
                 int w, int h)
{
    auto *c = make<QCheckBox>(parent, name, l, t, w, h);
    c->setText(caption);
    c->setToolTip(tip);
    c->setCursor(Qt::PointingHandCursor);
    return c;
}

QLabel *label(QWidget *parent, const char *name, const QString &caption, const QString &tip, int l, int t,
              int w, int h)
{
    auto *x = make<QLabel>(parent, name, l, t, w, h);
    x->setText(caption);
    x->setToolTip(tip);
    return x;
}

// The icon comes from the parent's style at 24 by 24 pixels.
QLabel *picture(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &tip, int l,
                int t, int w, int h)
{
    auto *x = label(parent, name, QString(), tip, l, t, w, h);
    x->setPixmap(parent->style()->standardIcon(icon).pixmap(24, 24));
    return x;
}

// Draws a filled rectangle in the palette's Highlight colour, used as a thin rule.
QWidget *line(QWidget *parent, const char *name, int l, int t, int w, int h)
{
    auto *x = make<QWidget>(parent, name, l, t, w, h);
    x->setAutoFillBackground(true);
    QPalette p = x->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Highlight));
    x->setPalette(p);
    return x;
}

// A 32-pixel rounded blue square carrying a white stroke drawn as three joined lines: top,
// diagonal and bottom.
QIcon appIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 90, 170));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 2, 28, 28, 5, 5);
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(9, 9, 23, 9);
    p.drawLine(23, 9, 9, 23);
    p.drawLine(9, 23, 23, 23);
    return QIcon(pm);
}

} // namespace

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(AppInfo::productName());
    setWindowIcon(appIcon());
    // No maximize button; together with resizeEvent this keeps the window at one size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The default shows the menu modally at the given point. It is stored as a member so other
    // code can call or replace it.
    popupMenu = [](QMenu *menu, const QPoint &pos) { menu->exec(pos); };

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // Fixed to the twip size minus the status bar's height.
    client->setFixedSize(twips(clientWidth), twips(clientHeight - statusHeight));
    setCentralWidget(client);
    // The frames are built before the menus and connectControls, which refer to the widgets built
    // here.
    createModelsFrame(client);
    createBatchFrame(client);
    createSetFrame(client);
    createBottom(client);
    createStatusBar();
    createMenus();
    connectControls();
    // On the client area only, so that the dialogs (children of this window) keep their look.
    client->setStyleSheet(QStringLiteral(
        "QGroupBox#Frame1, QGroupBox#Frame2, QGroupBox#Frame3 { font: bold 12pt \"MS Sans Serif\"; }"
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 9px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }"
        "QGroupBox#Frame1::title, QGroupBox#Frame2::title { color: palette(highlight); }"
        "QGroupBox#Frame3::title { color: rgb(0, 255, 0); }"));
    // adjustSize runs before Load, so the size Load records as fixed is the adjusted one.
    move(twips(330), twips(795));
    adjustSize();
    Load();
}

frmMain::~frmMain() = default;

void frmMain::createModelsFrame(QWidget *client)
{
    Frame1 = make<QGroupBox>(client, "Frame1", 135, 135, 3255, 7635);
    Frame1->setTitle(QStringLiteral("Models"));
    Text1 = make<QLineEdit>(Frame1, "Text1", 135, 315, 2670, 315);
    // A placeholder; Verzeichnisse replaces it with the models path.
    Text1->setText(QStringLiteral("Text1"));
    Command6 = button(Frame1, "Command6", QString(), QStringLiteral("Ordner"), 2790, 315, 330, 330);
    Command6->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Text2 = make<QLineEdit>(Frame1, "Text2", 135, 6525, 1125, 315);
    Label3 = label(Frame1, "Label3", QStringLiteral("0"), QStringLiteral("Dateien"), 2070, 6525, 1035, 255);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Command1 = button(Frame1, "Command1", QStringLiteral("De&tails"), QStringLiteral("im neuen Fenster"), 2385,
                      6840, 780, 300);
    Label1 = label(Frame1, "Label1", QStringLiteral("*Auswahl*kriterium*"),
                   QStringLiteral("z.B. *T01 oder Proj10* oder Tisch1*b"), 135, 6885, 1710, 270);
    Check1 = check(Frame1, "Check1", QStringLiteral("*.mdl"), QStringLiteral("Nur Modelle im Ordner anzeigen"),
                   135, 7245, 1410, 285);
    Command4 = button(Frame1, "Command4", QStringLiteral("Explorer"),
                      QStringLiteral("im neuen Fenster (Dateiverwaltung)"), 2385, 7245, 780, 300);
    // The model list and "*.* (Alle)" belong to the window and lie over the frame.
    File1 = new FileListBox(FileListBox::Mode::Extended, client);
    File1->setObjectName(QStringLiteral("File1"));
    placeTwips(File1, 270, 855, 3000, 5745);
    Check2 = check(client, "Check2", QStringLiteral("*.* (Alle)"),
                   QStringLiteral("Alle Dateiformate im Ordner anzeigen"), 1080, 7380, 1230, 285);
}

void frmMain::createBatchFrame(QWidget *client)
{
    Frame2 = make<QGroupBox>(client, "Frame2", 3510, 135, 3135, 7635);
    Frame2->setTitle(QStringLiteral("Batch"));
    Command2 = button(Frame2, "Command2", QStringLiteral("Vorschau"),
                      QStringLiteral("Set-Vorschau der ausgewählten Modelle."), 90, 315, 2955, 345);
    // Filled by Verzeichnisse with the batch folder's batch.que.
    RichTextBox1 = new TextPane(Frame2);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    placeTwips(RichTextBox1, 90, 720, 2940, 5790);
    Image1 = picture(Frame2, "Image1", QStyle::SP_FileDialogContentsView,
                     QStringLiteral("Auswahl aus Auswahlkriterium!"), 990, 6525, 360, 360);
    Check3 = check(Frame2, "Check3", QStringLiteral("Heute"),
                   QStringLiteral("Alle Dateien anzeigen, die Heute erstellt wurden."), 90, 6570, 885, 285);
    Label4 = label(Frame2, "Label4", QStringLiteral("0"), QStringLiteral("Batchliste"), 1380, 6615, 1590, 390);
    Label4->setWordWrap(true);
    Text3 = make<QLineEdit>(Frame2, "Text3", 1305, 7245, 330, 285);
    // The default of three days for "Tage zurück".
    Text3->setText(QStringLiteral("3"));
    Text3->setToolTip(QStringLiteral("Eine Zahl eingeben."));
    Check4 = check(Frame2, "Check4", QStringLiteral("Tage zurück"),
                   QStringLiteral("Alle Modelle anzeigen, die vor X-Tagen einschließlich bis Heute erstellt "
                                  "wurden. "),
                   1755, 7245, 1335, 285);
}

void frmMain::createSetFrame(QWidget *client)
{
    Frame3 = make<QGroupBox>(client, "Frame3", 6750, 135, 3870, 7635);
    Frame3->setTitle(QStringLiteral("Set     (korrigieren)"));
    Check5 = check(Frame3, "Check5", QStringLiteral("*.txt ..."),
                   QStringLiteral("Textdateien anzeigen *.bat;*.txt;*.out;*.log"), 135, 360, 915, 285);
    Check7 = check(Frame3, "Check7", QStringLiteral("*.set"), QStringLiteral("Set-Dateien"), 1350, 360, 780, 285);
    Check6 = check(Frame3, "Check6", QStringLiteral("*.que"), QStringLiteral("Batch-Datei"), 2160, 360, 780, 285);
    Command3 = button(Frame3, "Command3", QString(), QStringLiteral("Alle *.que und *.set Dateien im Ordner löschen."),
                      3285, 315, 420, 345);
    Command3->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    // Single selection with hidden files shown; the initial pattern lists both .set and .que
    // files.
    File2 = new FileListBox(FileListBox::Mode::Single, Frame3);
    File2->setObjectName(QStringLiteral("File2"));
    File2->setShowHidden(true);
    File2->setPattern(QStringLiteral("*.set;*.que"));
    File2->setToolTip(QStringLiteral("Datei anklicken. Text-Inhalt siehe unten."));
    placeTwips(File2, 135, 720, 3615, 2040);
    Label5 = label(Frame3, "Label5", QStringLiteral("-"), QStringLiteral("Dateien inkl. Batch.que"), 225, 2880, 1275,
                   240);
    Label6 = label(Frame3, "Label6", QStringLiteral("Batch.que"), QString(), 1215, 2880, 2490, 285);
    QFont f6(QStringLiteral("MS Sans Serif"));
    f6.setPointSizeF(9.75);
    Label6->setFont(f6);
    RichTextBox2 = new TextPane(Frame3);
    RichTextBox2->setObjectName(QStringLiteral("RichTextBox2"));
    placeTwips(RichTextBox2, 135, 3150, 3630, 3870);
    RichTextBox2->setPlainText(QStringLiteral("Set-Datei anklicken"));
    Command8 = button(Frame3, "Command8", QStringLiteral("&Optionen"), QStringLiteral("Batch-Optionen / Einstellungen"),
                      135, 7020, 1860, 300);
    Command11 = button(Frame3, "Command11", QStringLiteral("speichern"),
                       QStringLiteral("Korrigiert? Fensterinhalt speichern (Datei überschreiben)."), 2025, 7020, 1725,
                       300);
    Command11->setEnabled(false);
    Image2 = picture(Frame3, "Image2", QStyle::SP_DirIcon, QString(), 45, 7245, 360, 360);
    Label8 = label(Frame3, "Label8", QStringLiteral("Bilder wohin?"), QString(), 450, 7335, 3330, 285);
    Label8->setWordWrap(true);
    QPalette p8 = Label8->palette();
    p8.setColor(QPalette::WindowText, p8.color(QPalette::Dark));
    Label8->setPalette(p8);
    Label8->setCursor(Qt::PointingHandCursor);
    // Clicks are caught in eventFilter, where they open the folder dialog.
    Label8->installEventFilter(this);
}

void frmMain::createBottom(QWidget *client)
{
    Frame4 = make<QGroupBox>(client, "Frame4", 135, 7785, 3255, 690);
    Label7 = label(Frame4, "Label7", QStringLiteral("Modelle markieren und >>"), QString(), 225, 270, 2730, 300);
    QFont f12(QStringLiteral("MS Sans Serif"));
    f12.setPointSize(12);
    Label7->setFont(f12);
    Label7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Sized to its text, keeping its right edge; where the 12-point face runs wider than the
    // frame, a smaller size keeps the whole sentence readable.
    const int right = Label7->geometry().right();
    // Shrinks by one point at a time while the text is wider than the label's right edge minus 4,
    // stopping at 8 points.
    while (Label7->font().pointSize() > 8 && Label7->fontMetrics().horizontalAdvance(Label7->text()) > right - 4) {
        QFont smaller = Label7->font();
        smaller.setPointSize(smaller.pointSize() - 1);
        Label7->setFont(smaller);
    }
    Label7->adjustSize();
    // QRect::right() is x plus width minus 1, so the +1 puts the resized label's right edge back
    // where it was.
    Label7->move(right - Label7->width() + 1, Label7->y());
    QPalette p7 = Label7->palette();
    p7.setColor(QPalette::WindowText, p7.color(QPalette::Highlight));
    Label7->setPalette(p7);
    Frame5 = make<QGroupBox>(client, "Frame5", 3510, 7785, 7125, 690);
    Command5 = button(Frame5, "Command5", QStringLiteral("Batch-Aufträge &speichern"),
                      QStringLiteral("Danach selber im CAD-Programm Topas die Batch-Datei  aufrufen."), 90, 180, 5175,
                      465);
    Command5->setFont(f12);
    QPalette p5 = Command5->palette();
    p5.setColor(QPalette::Button, p5.color(QPalette::Light));
    Command5->setPalette(p5);
    Command7 = button(Frame5, "Command7", QStringLiteral("CAD"), QStringLiteral("Programm beenden."), 5310, 180, 960, 465);
    Command9 = button(Frame5, "Command9", QStringLiteral("E&xit"), QStringLiteral("Programm beenden."), 6300, 180,
                      735, 465);
    // Negative coordinates put these pieces partly beyond the client's left edge.
    Image3 = picture(client, "Image3", QStyle::SP_ArrowRight, QString(), -135, 450, 360, 360);
    line(client, "Line1", 45, 6435, 15, 1800);
    line(client, "Line2", 45, 8235, 90, 15);
    line(client, "Line3", -45, 6390, 180, 150);
    // The list and checkbox were created before the later frames, which stack above them; raising
    // them puts them back on top of the frames.
    File1->raise();
    Check2->raise();
}

void frmMain::createStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setFixedHeight(twips(statusHeight));
    bar->setSizeGripEnabled(false);
    Panel1 = new QLabel(QStringLiteral("Ordner / Datei"), bar);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel2 = new QLabel(bar);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel3 = new QLabel(bar);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // With a stretch of 1 and a minimum width of 1, this panel takes the spare width and does not
    // widen the bar for long texts.
    Panel1->setMinimumWidth(1);
    bar->addWidget(Panel1, 1);
    bar->addPermanentWidget(Panel2);
    bar->addPermanentWidget(Panel3);
    setStatusBar(bar);
    // Filled at once so the clock panels are not empty during the first second.
    updateClock();
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &frmMain::updateClock);
    timer->start(1000);
}

void frmMain::updateClock()
{
    const QDateTime now = Clock::instance().now();
    Panel2->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
    // A 24-hour "HH:mm" format; Fehler appends this text to its message.
    Panel3->setText(QLocale().toString(now.time(), QStringLiteral("HH:mm")));
}

void frmMain::Load()
{
    // Nothing but the start-up itself changes the folders meanwhile: each is read once.
    const DriveMap::Batch batch;
    Check1->setChecked(true);
    // Pixels times 15 is stored as twips. Example: 600 pixels gives 9000. resizeEvent divides by
    // 15 again.
    s.FixHöhe = height() * 15;
    s.FixBreite = width() * 15;
    // Runs after Check1 is set, so the first listing of the folders already has that box checked.
    Verzeichnisse();
    Check3->setChecked(true);
    RenderOptions::IniLesen(s);
    Command11->setEnabled(false);
    // Applies the stored switch setting to the window's controls.
    AlleSchalter();
}

void frmMain::OrdnerLesen()
{
    if (!dialog) {
        // Loading the dialog runs its Load, which reads the settings itself and validates them
        // into its boxes; this call then starts from those boxes.
        dialog = new Dialog(this);
        dialog->Load();
    }
    // The dialog's boxes are copied into s, and FolderSettings::read then works on s.
    s.Batchpfad = dialog->Text1->text();
    s.Modelpfad = dialog->Text2->text();
    s.Picturespfad = dialog->Text3->text();
    s.Programmpfad = dialog->Text4->text();
    FolderSettings::read(s);
}

void frmMain::Verzeichnisse()
{
    OrdnerLesen();
    Text1->setText(s.Modelpfad);
    File1->setPath(Text1->text());
    File2->setPath(s.Batchpfad);
    // The file name is appended directly, so the batch path must end with a backslash.
    RichTextBox1->loadFile(s.Batchpfad + QStringLiteral("batch.que"));
    Label8->setText(s.Picturespfad);
    Label8->setToolTip(QStringLiteral("Gerenderte Bilder nach ") + s.Picturespfad);
    setStatus(Label8->toolTip());
    Label3->setText(QString::number(File1->listCount()) + QStringLiteral(" Dateien"));
    Label5->setText(QString::number(File2->listCount()));
    // Runs last, after both lists and their counts are filled.
    batchque();
}

void frmMain::setStatus(const QString &text)
{
    Panel1->setText(text);
}

QString frmMain::status() const
{
    return Panel1->text();
}

void frmMain::Fehler()
{
    // Every stacked override cursor is removed, however many wait cursors are still active.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    // Example: "Abgebrochen...14:05 Uhr", with the time taken from the clock panel.
    setStatus(QStringLiteral("Abgebrochen...") + Panel3->text() + QStringLiteral(" Uhr"));
}

void frmMain::cancelLoop()
{
    Prompter::instance().inform(QStringLiteral("Abgebrochen"), AppInfo::productName());
    Fehler();
}

void frmMain::showFolderDialog()
{
    // The same dialog instance that OrdnerLesen uses; its Load runs only when it is first created.
    if (!dialog) {
        dialog = new Dialog(this);
        dialog->Load();
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void frmMain::showOptionsDialog()
{
    if (!batchOptionen) {
        batchOptionen = new BatchOptionen(this);
        batchOptionen->Load();
    }
    batchOptionen->show();
    batchOptionen->raise();
    batchOptionen->activateWindow();
}

void frmMain::Command8_Click()
{
    // The ini file is read again on every click, before the dialog is shown.
    RenderOptions::IniLesen(s);
    showOptionsDialog();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Unloading the main window unloads every other window; nothing is asked or saved.
    for (QWidget *w : std::initializer_list<QWidget *>{batchOptionen, dialog, dialog2, form1}) {
        if (w) {
            w->hide();
            w->deleteLater();
        }
    }
    event->accept();
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // FixHöhe is still zero before Load, so resizes during construction are let through, and a
    // minimized window is left alone.
    if (s.FixHöhe == 0 || isMinimized())
        return;
    // The window keeps the size it had when it was loaded.
    if (height() * 15 != s.FixHöhe || width() * 15 != s.FixBreite)
        QTimer::singleShot(0, this, [this] {
            if (!isMinimized())
                resize(s.FixBreite / 15, s.FixHöhe / 15);
        });
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Only when this window becomes active, not when it loses activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SymbolMenueAktualisieren();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label8 && event->type() == QEvent::MouseButtonRelease) {
        showFolderDialog();
        // The event is consumed, so the label does nothing else with the click.
        return true;
    }
    if (watched == File2 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        mnulöschen_Click();
        return true;
    }
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
        // F1 is released in the main window whichever control has the focus.
        auto *w = qobject_cast<QWidget *>(watched);
        // Only widgets inside this window count. Auto-repeat releases are skipped, so holding F1
        // opens the info once.
        if (w && w->window() == this && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
            mnuInfo_Click();
            return true;
        }
    }
    // Events that are not handled here go on to the normal processing.
    return QMainWindow::eventFilter(watched, event);
}
