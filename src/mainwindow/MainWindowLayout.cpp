/*
 * Builds the main window: a client area of fixed size holding three framed columns (models, batch,
 * set), a bottom row of frames and buttons, a status bar with a live clock, and the menus. Every
 * place and size is given in twips and turned into pixels by placeTwips and twips. The helpers in
 * the unnamed namespace make, place and caption each control with the given widget as its Qt
 * parent, which then owns it. The constructor runs the create steps before connecting, naming and
 * ordering the controls, because those later steps read the member pointers the create steps set.
 * It styles, sizes and fixes the window, and calls load() last.
 */
#include "MainWindow.h"

#include "widgets/Contrast.h"

// The window's controls, all made and placed here (places in twips, as the layout was drawn).

#include "core/AppInfo.h"
#include "core/FolderSettings.h"
#include "core/RenderOptions.h"
#include "details/DetailsWindow.h"
#include "folders/FolderDialog.h"
#include "info/InfoDialog.h"
#include "options/RenderOptionsDialog.h"
#include "seams/Clock.h"
#include "files/DriveMap.h"
#include "files/FolderReads.h"
#include "widgets/FileListBox.h"
#include "seams/Prompter.h"
#include "widgets/LinePane.h"
#include "widgets/TextPane.h"
#include "widgets/Twips.h"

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
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

namespace
{

// Client area in twips; the status bar's height is taken out of it, so central widget plus status
// bar together make 8820 twips (8490 + 330).
constexpr int clientWidth = 10695;
constexpr int clientHeight = 8820;
// Used twice: to shrink the central widget and to fix the status bar's height, so the two always
// add up to clientHeight.
constexpr int statusHeight = 330;

// Parented to `parent`, so Qt deletes the widget with it; l, t, w and h are twips relative to that
// parent, not to the window.
template <class W> W *make(QWidget *parent, int l, int t, int w, int h)
{
    auto *x = new W(parent);
    placeTwips(x, l, t, w, h);
    return x;
}

// A pointing-hand cursor marks every button as clickable; an empty caption is for buttons that
// take an icon afterwards.
QPushButton *button(QWidget *parent, const QString &caption, const QString &tip, int l, int t, int w, int h)
{
    auto *b = make<QPushButton>(parent, l, t, w, h);
    b->setText(caption);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QCheckBox *check(QWidget *parent, const QString &caption, const QString &tip, int l, int t, int w, int h)
{
    auto *c = make<QCheckBox>(parent, l, t, w, h);
    c->setText(caption);
    c->setToolTip(tip);
    c->setCursor(Qt::PointingHandCursor);
    return c;
}

QLabel *label(QWidget *parent, const QString &caption, const QString &tip, int l, int t, int w, int h)
{
    auto *x = make<QLabel>(parent, l, t, w, h);
    x->setText(caption);
    x->setToolTip(tip);
    return x;
}

// A text-free label showing the style's standard icon at 24 by 24 pixels, whatever size the twips
// box has.
QLabel *picture(QWidget *parent, QStyle::StandardPixmap icon, const QString &tip, int l, int t, int w, int h)
{
    auto *x = label(parent, QString(), tip, l, t, w, h);
    x->setPixmap(parent->style()->standardIcon(icon).pixmap(24, 24));
    return x;
}

// Without autoFillBackground the Window colour set below would never be painted, and the bar would
// stay invisible.
QWidget *line(QWidget *parent, int l, int t, int w, int h)
{
    auto *x = make<QWidget>(parent, l, t, w, h);
    x->setAutoFillBackground(true);
    QPalette p = x->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Highlight));
    x->setPalette(p);
    return x;
}

// The packaged icon in every size it comes in, for title bars, task bars and docks alike.
QIcon appIcon()
{
    // Qt picks the nearest of these sizes for each place an icon is drawn.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/zerbalo-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(AppInfo::productName());
    setWindowIcon(appIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Context menus open through this callable; by default it runs the menu modally at the given
    // point.
    popupMenu = [](QMenu *menu, const QPoint &pos) { menu->exec(pos); };

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // The central widget has a fixed size, so the frames placed in twips below never move when the
    // window's layout recalculates.
    client->setFixedSize(twips(clientWidth), twips(clientHeight - statusHeight));
    setCentralWidget(client);
    createModelsFrame(client);
    createBatchFrame(client);
    createSetFrame(client);
    createBottom(client);
    createStatusBar();
    createMenus();
    connectControls();
    nameForScreenReaders();
    setKeyboardOrder();
    // On the client area only, so that the dialogs (children of this window) keep their look.
    client->setStyleSheet(
        QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 9px; }"
                       "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }"));
    // The three columns carry bold titles: models and batch in the highlight colour, set in green,
    // each in the shade that reads on the theme's window.
    const QString columnTitle = QStringLiteral("QGroupBox { font: bold 12pt \"MS Sans Serif\"; }"
                                               "QGroupBox::title { color: %1; }");
    // Each column title's colour is checked against this window colour, so light and dark themes
    // both get a title that reads.
    const QColor window = palette().color(QPalette::Window);
    const QString blue = Contrast::readable(palette().color(QPalette::Highlight), window).name();
    modelsFrame->setStyleSheet(columnTitle.arg(blue));
    batchFrame->setStyleSheet(columnTitle.arg(blue));
    // Pure green on a light window would be hard to read; Contrast::readable adjusts it against
    // the window colour.
    setFrame->setStyleSheet(columnTitle.arg(Contrast::readable(QColor(0, 255, 0), window).name()));
    move(twips(330), twips(795));
    // adjustSize takes in the fixed client, the status bar and the menu bar before the size is
    // frozen below.
    adjustSize();
    // Neither larger nor smaller than loaded: a window manager then offers no maximize button.
    setFixedSize(size());
    // Loaded only once every control exists and the window's size is fixed.
    load();
}

// Only the stop is requested here; the destructor does not wait for the run's thread.
MainWindow::~MainWindow()
{
    // A run still at work stops after the files in work; nothing of it is queued.
    if (m_save)
        m_save->stop.request();
}

void MainWindow::createModelsFrame(QWidget *client)
{
    // Controls made with modelsFrame as parent are placed relative to the frame's own top-left
    // corner.
    modelsFrame = make<QGroupBox>(client, 135, 135, 3255, 7635);
    modelsFrame->setObjectName(QStringLiteral("Frame1"));
    modelsFrame->setTitle(QStringLiteral("Models"));
    modelsFolderEdit = make<QLineEdit>(modelsFrame, 135, 315, 2670, 315);
    modelsFolderEdit->setObjectName(QStringLiteral("Text1"));
    chooseFolderButton = button(modelsFrame, QString(), QStringLiteral("Ordner"), 2790, 315, 330, 330);
    chooseFolderButton->setObjectName(QStringLiteral("Command6"));
    chooseFolderButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    criterionEdit = make<QLineEdit>(modelsFrame, 135, 6525, 1125, 315);
    criterionEdit->setObjectName(QStringLiteral("Text2"));
    // As wide as the free room beside the criterion box: a count of ten million models is still
    // read whole.
    modelCountLabel =
        label(modelsFrame, QStringLiteral("0"), QStringLiteral("Dateien"), 1305, 6525, 1800, 255);
    modelCountLabel->setObjectName(QStringLiteral("Label3"));
    modelCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    detailsButton = button(modelsFrame, QStringLiteral("De&tails"), QStringLiteral("im neuen Fenster"), 2385,
                           6840, 780, 300);
    detailsButton->setObjectName(QStringLiteral("Command1"));
    criterionLabel = label(modelsFrame, QStringLiteral("*Auswahl*kriterium*"),
                           QStringLiteral("z.B. *T01 oder Proj10* oder Tisch1*b"), 135, 6885, 1710, 270);
    criterionLabel->setObjectName(QStringLiteral("Label1"));
    modelsOnlyBox = check(modelsFrame, QStringLiteral("*.mdl"),
                          QStringLiteral("Nur Modelle im Ordner anzeigen"), 135, 7245, 1410, 285);
    modelsOnlyBox->setObjectName(QStringLiteral("Check1"));
    explorerButton = button(modelsFrame, QStringLiteral("Explorer"),
                            QStringLiteral("im neuen Fenster (Dateiverwaltung)"), 2385, 7245, 780, 300);
    explorerButton->setObjectName(QStringLiteral("Command4"));
    // The model list and "*.* (Alle)" belong to the window and lie over the frame.
    modelList = new FileListBox(FileListBox::Mode::Extended, client);
    modelList->setObjectName(QStringLiteral("File1"));
    // Models dropped from a file manager choose themselves.
    modelList->setAcceptDrops(true);
    modelList->viewport()->setAcceptDrops(true);
    // Placed in client coordinates: 270 twips lies 135 twips inside modelsFrame, whose left edge
    // is at 135.
    placeTwips(modelList, 270, 855, 3000, 5745);
    // Made on the client, so it lies over the bottom of modelsFrame; createBottom raises it again
    // after the later widgets.
    allFilesBox = check(client, QStringLiteral("*.* (Alle)"),
                        QStringLiteral("Alle Dateiformate im Ordner anzeigen"), 1080, 7380, 1230, 285);
    allFilesBox->setObjectName(QStringLiteral("Check2"));
}

void MainWindow::createBatchFrame(QWidget *client)
{
    batchFrame = make<QGroupBox>(client, 3510, 135, 3135, 7635);
    batchFrame->setObjectName(QStringLiteral("Frame2"));
    batchFrame->setTitle(QStringLiteral("Batch"));
    previewButton = button(batchFrame, QStringLiteral("Vorschau"),
                           QStringLiteral("Set-Vorschau der ausgewählten Modelle."), 90, 315, 2955, 345);
    previewButton->setObjectName(QStringLiteral("Command2"));
    // A LinePane, not a TextPane: saveJobs, showPreview and showSaved fill it with setText and
    // select the new lines.
    batchPane = new LinePane(batchFrame);
    batchPane->setObjectName(QStringLiteral("RichTextBox1"));
    placeTwips(batchPane, 90, 720, 2940, 5790);
    criterionPicture = picture(batchFrame, QStyle::SP_FileDialogContentsView,
                               QStringLiteral("Auswahl aus Auswahlkriterium!"), 990, 6525, 360, 360);
    criterionPicture->setObjectName(QStringLiteral("Image1"));
    todayBox = check(batchFrame, QStringLiteral("Heute"),
                     QStringLiteral("Alle Dateien anzeigen, die Heute erstellt wurden."), 90, 6570, 885, 285);
    todayBox->setObjectName(QStringLiteral("Check3"));
    batchCountLabel =
        label(batchFrame, QStringLiteral("0"), QStringLiteral("Batchliste"), 1380, 6615, 1590, 390);
    batchCountLabel->setObjectName(QStringLiteral("Label4"));
    batchCountLabel->setWordWrap(true);
    daysEdit = make<QLineEdit>(batchFrame, 1305, 7245, 330, 285);
    daysEdit->setObjectName(QStringLiteral("Text3"));
    // The number of days used by the "Tage zurück" box starts at three.
    daysEdit->setText(QStringLiteral("3"));
    daysEdit->setToolTip(QStringLiteral("Eine Zahl eingeben."));
    daysBackBox =
        check(batchFrame, QStringLiteral("Tage zurück"),
              QStringLiteral("Alle Modelle anzeigen, die vor X-Tagen einschließlich bis Heute erstellt "
                             "wurden. "),
              1755, 7245, 1335, 285);
    daysBackBox->setObjectName(QStringLiteral("Check4"));
}

void MainWindow::createSetFrame(QWidget *client)
{
    setFrame = make<QGroupBox>(client, 6750, 135, 3870, 7635);
    setFrame->setObjectName(QStringLiteral("Frame3"));
    setFrame->setTitle(QStringLiteral("Set     (korrigieren)"));
    textFilesBox = check(setFrame, QStringLiteral("*.txt ..."),
                         QStringLiteral("Textdateien anzeigen *.bat;*.txt;*.out;*.log"), 135, 360, 915, 285);
    textFilesBox->setObjectName(QStringLiteral("Check5"));
    setFilesBox =
        check(setFrame, QStringLiteral("*.set"), QStringLiteral("Set-Dateien"), 1350, 360, 780, 285);
    setFilesBox->setObjectName(QStringLiteral("Check7"));
    queueFilesBox =
        check(setFrame, QStringLiteral("*.que"), QStringLiteral("Batch-Datei"), 2160, 360, 780, 285);
    queueFilesBox->setObjectName(QStringLiteral("Check6"));
    deleteAllButton =
        button(setFrame, QString(), QStringLiteral("Alle *.que und *.set Dateien im Ordner löschen."), 3285,
               315, 420, 345);
    deleteAllButton->setObjectName(QStringLiteral("Command3"));
    deleteAllButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    // An icon alone: a screen reader would take its frame's title for it.
    deleteAllButton->setAccessibleName(QStringLiteral("Alle Dateien im Ordner löschen"));
    // Single mode lets one file be chosen at a time. Hidden files are shown too, and the pattern
    // lists both the set files and the queue file that markQueueFile looks for.
    setList = new FileListBox(FileListBox::Mode::Single, setFrame);
    setList->setObjectName(QStringLiteral("File2"));
    setList->setShowHidden(true);
    setList->setPattern(QStringLiteral("*.set;*.que"));
    setList->setToolTip(QStringLiteral("Datei anklicken. Text-Inhalt siehe unten."));
    placeTwips(setList, 135, 720, 3615, 2040);
    setCountLabel =
        label(setFrame, QStringLiteral("-"), QStringLiteral("Dateien inkl. Batch.que"), 225, 2880, 1275, 240);
    setCountLabel->setObjectName(QStringLiteral("Label5"));
    queueStatusLabel = label(setFrame, QStringLiteral("Batch.que"), QString(), 1215, 2880, 2490, 285);
    queueStatusLabel->setObjectName(QStringLiteral("Label6"));
    // A count beside the inbox's may take a second line rather than a face too small to read.
    queueStatusLabel->setWordWrap(true);
    // The label wraps rather than shrinking, so its face stays at 9.75 points.
    QFont f6(QStringLiteral("MS Sans Serif"));
    f6.setPointSizeF(9.75);
    queueStatusLabel->setFont(f6);
    setPane = new TextPane(setFrame);
    setPane->setObjectName(QStringLiteral("RichTextBox2"));
    placeTwips(setPane, 135, 3150, 3630, 3870);
    setPane->setPlainText(QStringLiteral("Set-Datei anklicken"));
    renderOptionsButton = button(setFrame, QStringLiteral("&Optionen"),
                                 QStringLiteral("Batch-Optionen / Einstellungen"), 135, 7020, 1860, 300);
    renderOptionsButton->setObjectName(QStringLiteral("Command8"));
    saveSetButton = button(setFrame, QStringLiteral("speichern"),
                           QStringLiteral("Korrigiert? Fensterinhalt speichern (Datei überschreiben)."), 2025,
                           7020, 1725, 300);
    saveSetButton->setObjectName(QStringLiteral("Command11"));
    saveSetButton->setEnabled(false);
    picturesPicture = picture(setFrame, QStyle::SP_DirIcon, QString(), 45, 7245, 360, 360);
    picturesPicture->setObjectName(QStringLiteral("Image2"));
    picturesFolderLabel = label(setFrame, QStringLiteral("Bilder wohin?"), QString(), 450, 7335, 3330, 285);
    picturesFolderLabel->setObjectName(QStringLiteral("Label8"));
    picturesFolderLabel->setWordWrap(true);
    QPalette p8 = picturesFolderLabel->palette();
    // Dimmed as the theme dims a text, as far as it stays readable.
    p8.setColor(QPalette::WindowText,
                Contrast::readable(p8.color(QPalette::PlaceholderText), p8.color(QPalette::Window)));
    picturesFolderLabel->setPalette(p8);
    picturesFolderLabel->setCursor(Qt::PointingHandCursor);
    // The window's own eventFilter sees this label's events, which is how a click on the text is
    // caught.
    picturesFolderLabel->installEventFilter(this);
}

void MainWindow::createBottom(QWidget *client)
{
    hintFrame = make<QGroupBox>(client, 135, 7785, 3255, 690);
    hintFrame->setObjectName(QStringLiteral("Frame4"));
    hintLabel = label(hintFrame, QStringLiteral("Modelle markieren und >>"), QString(), 225, 270, 2730, 300);
    hintLabel->setObjectName(QStringLiteral("Label7"));
    QFont f12(QStringLiteral("MS Sans Serif"));
    f12.setPointSize(12);
    hintLabel->setFont(f12);
    hintLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Sized to its text, keeping its right edge; where the 12-point face runs wider than the
    // frame, a smaller size keeps the whole sentence readable.
    const int right = hintLabel->geometry().right();
    while (hintLabel->font().pointSize() > 8 &&
           hintLabel->fontMetrics().horizontalAdvance(hintLabel->text()) > right - 4) {
        QFont smaller = hintLabel->font();
        smaller.setPointSize(smaller.pointSize() - 1);
        hintLabel->setFont(smaller);
    }
    // Shrinks the label to its text; the move below then puts the right edge back where it was.
    hintLabel->adjustSize();
    // QRect::right() is x + width - 1, so x = right - width + 1 restores the same right edge after
    // the resize.
    hintLabel->move(right - hintLabel->width() + 1, hintLabel->y());
    QPalette p7 = hintLabel->palette();
    p7.setColor(QPalette::WindowText, Contrast::readable(p7.color(QPalette::Highlight), p7.color(QPalette::Window)));
    hintLabel->setPalette(p7);
    actionFrame = make<QGroupBox>(client, 3510, 7785, 7125, 690);
    actionFrame->setObjectName(QStringLiteral("Frame5"));
    saveJobsButton = button(actionFrame, QStringLiteral("Batch-Aufträge &speichern"),
                            QStringLiteral("Danach selber im CAD-Programm Topas die Batch-Datei  aufrufen."),
                            90, 180, 5175, 465);
    saveJobsButton->setObjectName(QStringLiteral("Command5"));
    saveJobsButton->setFont(f12);
    QPalette p5 = saveJobsButton->palette();
    // Light as the button face makes the save button stand out from the others in the row.
    p5.setColor(QPalette::Button, p5.color(QPalette::Light));
    // A dark theme's Light is a light grey under white button text: the text takes the shade
    // that reads on it.
    p5.setColor(QPalette::ButtonText, Contrast::readable(p5.color(QPalette::ButtonText), p5.color(QPalette::Light)));
    saveJobsButton->setPalette(p5);
    startTopasButton =
        button(actionFrame, QStringLiteral("CAD"), QStringLiteral("Programm beenden."), 5310, 180, 960, 465);
    startTopasButton->setObjectName(QStringLiteral("Command7"));
    exitButton = button(actionFrame, QStringLiteral("E&xit"), QStringLiteral("Programm beenden."), 6300, 180,
                        735, 465);
    exitButton->setObjectName(QStringLiteral("Command9"));
    // A negative left puts part of the arrow outside the client's left edge, where it is clipped.
    arrowPicture = picture(client, QStyle::SP_ArrowRight, QString(), -135, 450, 360, 360);
    arrowPicture->setObjectName(QStringLiteral("Image3"));
    // Three thin bars in the highlight colour, all drawn on the client area.
    line(client, 45, 6435, 15, 1800)->setObjectName(QStringLiteral("Line1"));
    line(client, 45, 8235, 90, 15)->setObjectName(QStringLiteral("Line2"));
    line(client, -45, 6390, 180, 150)->setObjectName(QStringLiteral("Line3"));
    // Both were made on the client before the frames and lines created after them. Without raise()
    // those later siblings would cover the list and the check box.
    modelList->raise();
    allFilesBox->raise();
}

void MainWindow::createStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // The same statusHeight that was taken out of the client area, so the fixed window height is
    // exactly filled.
    bar->setFixedHeight(twips(statusHeight));
    bar->setSizeGripEnabled(false);
    messagePanel = new QLabel(QStringLiteral("Ordner / Datei"), bar);
    messagePanel->setObjectName(QStringLiteral("Panel1"));
    datePanel = new QLabel(bar);
    datePanel->setObjectName(QStringLiteral("Panel2"));
    timePanel = new QLabel(bar);
    timePanel->setObjectName(QStringLiteral("Panel3"));
    // Lets the message label take less than its text's width, so a long status message is cut
    // short instead of asking the fixed window to grow.
    messagePanel->setMinimumWidth(1);
    // Stretch 1 gives the message every pixel the permanent date and time panels leave free on the
    // right.
    bar->addWidget(messagePanel, 1);
    bar->addPermanentWidget(datePanel);
    bar->addPermanentWidget(timePanel);
    setStatusBar(bar);
    // Filled once at once, so the date and time panels are not blank for the timer's first second.
    updateClock();
    // Parented to the window, so the timer stops and is deleted with it; it ticks once every 1000
    // ms.
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MainWindow::updateClock);
    timer->start(1000);
}

void MainWindow::nameForScreenReaders()
{
    // Boxes, lists and panes are named by what they hold; pictures by what they stand for.
    const std::pair<QWidget *, const char *> names[] = {
        {modelsFolderEdit, "Modell-Ordner"},   {chooseFolderButton, "Modell-Ordner wählen"},
        {criterionEdit, "Auswahlkriterium"},   {modelList, "Modelle"},
        {batchPane, "Batch-Aufträge"},         {daysEdit, "Tage zurück, Anzahl"},
        {setList, "Dateien im Batch-Ordner"},  {setPane, "Inhalt der gewählten Datei"},
        {criterionPicture, "Lupe: Auswahl nach Datum"}, {picturesPicture, "Bilder-Ordner"},
        {arrowPicture, "Pfeil: Modelle markieren"},
    };
    // fromUtf8 keeps umlauts such as the ä in "wählen" intact in the accessible names.
    for (const auto &[widget, name] : names)
        widget->setAccessibleName(QString::fromUtf8(name));
    // A label before a box names the box, and its shortcut reaches it.
    criterionLabel->setBuddy(criterionEdit);
}
