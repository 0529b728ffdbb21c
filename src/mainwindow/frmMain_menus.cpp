/*
 * Builds the menu bar and connects each control and menu item to its handler. Every action and
 * separator gets an object name equal to its member or line name. createMenus must run before
 * connectControls, which dereferences the action pointers; these stay null until they are created,
 * and so do the widgets the create*Frame methods make. Several buttons and items share a handler
 * by triggering the action or clicking the button that owns it. At the end the window installs
 * itself as event filter on the set list and on the whole application.
 */
#include "frmMain.h"

#include "core/AppInfo.h"
#include "desktop/ExternalPrograms.h"
#include "platform/FileListBox.h"
#include "platform/TextPane.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

// Binds a shortcut only when one is given. A "\t" in a caption only shows key text beside the item
// and binds no key, as with "Entf" and "F1" below.
QAction *item(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut = {})
{
    auto *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

void separator(QMenu *menu, const char *name)
{
    // addSeparator returns the separator's action, which is named like any other item.
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

} // namespace

void frmMain::createMenus()
{
    QMenuBar *bar = menuBar();
    mnuDatei = bar->addMenu(QStringLiteral("&Datei"));
    mnuDatei->setObjectName(QStringLiteral("mnuDatei"));
    mnuCADProgrammstarten = item(mnuDatei, "mnuCADProgrammstarten", QStringLiteral("CAD-Programm starten"));
    mnuCADProgrammSetup = item(mnuDatei, "mnuCADProgrammSetup", QStringLiteral("CAD-Programm Einstellungen"));
    separator(mnuDatei, "LinieDatei1");
    mnuEinstellungen = mnuDatei->addMenu(QStringLiteral("Einstellungen"));
    mnuEinstellungen->setObjectName(QStringLiteral("mnuEinstellungen"));
    mnuSymbolDesktop = item(mnuEinstellungen, "mnuSymbolDesktop", QStringLiteral("Symbol Desktop"));
    mnuAutostart = item(mnuEinstellungen, "mnuAutostart", QStringLiteral("Symbol Autostart"));
    separator(mnuEinstellungen, "LinieEinstellungen1");
    mnuStartProgramme = item(mnuEinstellungen, "mnuStartProgramme", QStringLiteral("Eintrag in Start > Programme"));
    separator(mnuEinstellungen, "mnuLinieSchalter");
    mnuSchalter = item(mnuEinstellungen, "mnuSchalter", QStringLiteral("Alle Schalter"));
    // These four are checkable, so a trigger flips their mark before the handler runs. Their
    // handlers rely on that.
    for (QAction *a : {mnuSymbolDesktop, mnuAutostart, mnuStartProgramme, mnuSchalter})
        a->setCheckable(true);
    separator(mnuDatei, "LinieDatei2");
    mnuBeenden = item(mnuDatei, "mnuBeenden", QStringLiteral("&Beenden"), QKeySequence(Qt::CTRL | Qt::Key_B));

    mnuModells = bar->addMenu(QStringLiteral("&Modells"));
    mnuModells->setObjectName(QStringLiteral("mnuModells"));
    mnuModelsOptionen = item(mnuModells, "mnuModelsOptionen", QStringLiteral("Optionen"));
    separator(mnuModells, "Liniemarkieren");
    mnuAuswahlEin = item(mnuModells, "mnuAuswahlEin", QStringLiteral("&Alles markieren"), QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuAuswahlAus = item(mnuModells, "mnuAuswahlAus", QStringLiteral("Au&swahl aufheben"), QKeySequence(Qt::CTRL | Qt::Key_S));
    separator(mnuModells, "Listenansicht");
    mnuListenansicht = item(mnuModells, "mnuListenansicht", QStringLiteral("Listenansicht"));
    mnuExplorer = item(mnuModells, "mnuExplorer", QStringLiteral("Explorer (Dateiverwaltung)"));

    mnuBatch = bar->addMenu(QStringLiteral("B&atch"));
    mnuBatch->setObjectName(QStringLiteral("mnuBatch"));
    mnuBatchOptionen1 = item(mnuBatch, "mnuBatchOptionen1", QStringLiteral("Optionen"));
    separator(mnuBatch, "LinieBatch1");
    mnuAktu = item(mnuBatch, "mnuAktu", QStringLiteral("Aktualisieren"));
    separator(mnuBatch, "LinieBatch2");
    mnuBatchOptionen = item(mnuBatch, "mnuBatchOptionen", QStringLiteral("Batch Optionen"));

    mnuSet = bar->addMenu(QStringLiteral("S&et"));
    mnuSet->setObjectName(QStringLiteral("mnuSet"));
    mnuSetOptionen = item(mnuSet, "mnuSetOptionen", QStringLiteral("Optionen"), QKeySequence(Qt::CTRL | Qt::Key_O));
    separator(mnuSet, "Linielöschen");
    // Del is handled by the set list itself, so that in text boxes it keeps its editing meaning.
    mnulöschen = item(mnuSet, "mnulöschen", QStringLiteral("Die markierte Datei löschen\tEntf"));
    mnuBatchSetlöschen = item(mnuSet, "mnuBatchSetlöschen", QStringLiteral("Alle Dateien in der Set-Liste löschen"));
    separator(mnuSet, "LinieSet1");
    mnuBatchDateimarkieren = item(mnuSet, "mnuBatchDateimarkieren", QStringLiteral("Batch-Datei markieren"),
                                  QKeySequence(Qt::CTRL | Qt::Key_M));

    mnuhilfe = bar->addMenu(QStringLiteral("&?"));
    mnuhilfe->setObjectName(QStringLiteral("mnuhilfe"));
    // F1 is handled when it is released (see eventFilter), whichever control has the focus.
    mnuInfo = item(mnuhilfe, "mnuInfo", QStringLiteral("&Info\tF1"));
    mnuhilfe2 = item(mnuhilfe, "mnuhilfe2", QStringLiteral("?"));
    // The item's caption is the homepage address that mnuHomepage_Click opens.
    mnuHomepage = item(mnuhilfe, "mnuHomepage", ExternalPrograms::homepage());
}

void frmMain::connectControls()
{
    // toggled fires on checking and unchecking, and also when code changes a box with setChecked,
    // so those calls run these handlers too.
    connect(Check1, &QCheckBox::toggled, this, &frmMain::Check1_Click);
    connect(Check2, &QCheckBox::toggled, this, &frmMain::Check2_Click);
    connect(Check3, &QCheckBox::toggled, this, &frmMain::Check3_Click);
    connect(Check4, &QCheckBox::toggled, this, &frmMain::Check4_Click);
    connect(Text2, &QLineEdit::textChanged, this, &frmMain::Text2_Change);
    connect(Text3, &QLineEdit::textChanged, this, &frmMain::Text3_Change);
    // The lambda forwards only the button that was released.
    connect(File1, &FileListBox::mouseUp, this, [this](Qt::MouseButton b) { File1_MouseUp(b); });
    connect(mnuAuswahlEin, &QAction::triggered, this, &frmMain::mnuAuswahlEin_Click);
    connect(mnuAuswahlAus, &QAction::triggered, this, &frmMain::mnuAuswahlAus_Click);
    connect(mnuAktu, &QAction::triggered, this, &frmMain::mnuAktu_Click);
    // Command6 and the three "Optionen" items all open the same folder dialog.
    connect(Command6, &QPushButton::clicked, this, &frmMain::showFolderDialog);
    for (QAction *a : {mnuModelsOptionen, mnuBatchOptionen1, mnuSetOptionen})
        connect(a, &QAction::triggered, this, &frmMain::showFolderDialog);
    // Triggering the action, rather than calling the handler, sends the button through the same
    // connection as the menu item.
    connect(Command1, &QPushButton::clicked, this, [this] { mnuListenansicht->trigger(); });
    connect(mnuListenansicht, &QAction::triggered, this, &frmMain::mnuListenansicht_Click);

    connect(Command5, &QPushButton::clicked, this, &frmMain::Command5_Click);
    connect(Command2, &QPushButton::clicked, this, &frmMain::Command2_Click);
    connect(mnuBatchDateimarkieren, &QAction::triggered, this, &frmMain::mnuBatchDateimarkieren_Click);

    // Each box passes itself, so listTypeClick knows which of the three changed, including when it
    // was unchecked.
    for (QCheckBox *box : {Check5, Check6, Check7})
        connect(box, &QCheckBox::toggled, this, [this, box] { listTypeClick(box); });
    connect(File2, &FileListBox::mouseUp, this, [this](Qt::MouseButton b) { File2_MouseUp(b); });
    // Routes the set list's events through eventFilter, where the Del key of the set list is
    // handled.
    File2->installEventFilter(this);
    // Any change to the set pane's text enables the save button.
    connect(RichTextBox2, &TextPane::textChanged, this, [this] { Command11->setEnabled(true); });
    connect(Command11, &QPushButton::clicked, this, &frmMain::Command11_Click);
    connect(mnulöschen, &QAction::triggered, this, &frmMain::mnulöschen_Click);
    connect(Command3, &QPushButton::clicked, this, &frmMain::Command3_Click);
    // Clicks the button, so the item and the button run one handler through one connection.
    connect(mnuBatchSetlöschen, &QAction::triggered, this, [this] { Command3->click(); });
    connect(Command8, &QPushButton::clicked, this, &frmMain::Command8_Click);
    connect(mnuBatchOptionen, &QAction::triggered, this, &frmMain::showOptionsDialog);

    // Both ways out go through QWidget::close, so closeEvent runs for each of them.
    connect(mnuBeenden, &QAction::triggered, this, &QWidget::close);
    connect(Command9, &QPushButton::clicked, this, &QWidget::close);
    // Refreshes the checkable marks each time the File menu opens.
    connect(mnuDatei, &QMenu::aboutToShow, this, &frmMain::mnuDatei_Opened);
    connect(mnuSchalter, &QAction::triggered, this, &frmMain::mnuSchalter_Click);
    connect(mnuSymbolDesktop, &QAction::triggered, this, &frmMain::DesktopSymbolUmschalten);
    connect(mnuAutostart, &QAction::triggered, this, &frmMain::AutostartSymbolUmschalten);
    connect(mnuStartProgramme, &QAction::triggered, this, &frmMain::mnuStartProgramme_Click);
    connect(mnuCADProgrammstarten, &QAction::triggered, this, &frmMain::mnuCADProgrammstarten_Click);
    connect(Command7, &QPushButton::clicked, this, [this] { mnuCADProgrammstarten->trigger(); });
    connect(mnuCADProgrammSetup, &QAction::triggered, this, &frmMain::mnuCADProgrammSetup_Click);
    connect(Command4, &QPushButton::clicked, this, &frmMain::Command4_Click);
    connect(mnuExplorer, &QAction::triggered, this, [this] { Command4->click(); });
    connect(mnuHomepage, &QAction::triggered, this, &frmMain::mnuHomepage_Click);
    connect(mnuInfo, &QAction::triggered, this, &frmMain::mnuInfo_Click);
    connect(mnuhilfe2, &QAction::triggered, this, &frmMain::mnuhilfe2_Click);
    // An application-wide filter lets eventFilter see key events of whichever control has the
    // focus, such as the F1 release.
    qApp->installEventFilter(this);
}
