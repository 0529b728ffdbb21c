/*
 * Builds the menu bar, wires every control and menu action to its handler, and sets the keyboard
 * order of the window's controls. Each action gets an object name as well as a caption, so it can
 * be found by name. connectControls uses the action pointers that createMenus fills in, so
 * createMenus has to run first. Several buttons and actions share one handler by having one
 * trigger or click the other.
 */
#include "MainWindow.h"

#include "core/AppInfo.h"
#include "desktop/ExternalPrograms.h"
#include "widgets/FileListBox.h"
#include "widgets/LinePane.h"
#include "widgets/TextPane.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace
{

// Adds an action with its caption and object name to the menu. The shortcut is set only when one
// is given, so an empty default leaves any earlier key binding untouched.
QAction *item(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut = {})
{
    auto *a = menu->addAction(caption);
    // fromUtf8 matters because some names carry umlauts, such as "mnulöschen".
    a->setObjectName(QString::fromUtf8(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

// Separators are named too, so they can be found like the actions.
void separator(QMenu *menu, const char *name)
{
    menu->addSeparator()->setObjectName(QString::fromUtf8(name));
}

} // namespace

void MainWindow::createMenus()
{
    QMenuBar *bar = menuBar();
    fileMenu = bar->addMenu(QStringLiteral("&Datei"));
    fileMenu->setObjectName(QStringLiteral("mnuDatei"));
    startTopasAction = item(fileMenu, "mnuCADProgrammstarten", QStringLiteral("CAD-Programm starten"));
    topasSetupAction = item(fileMenu, "mnuCADProgrammSetup", QStringLiteral("CAD-Programm Einstellungen"));
    separator(fileMenu, "LinieDatei1");
    settingsMenu = fileMenu->addMenu(QStringLiteral("Einstellungen"));
    settingsMenu->setObjectName(QStringLiteral("mnuEinstellungen"));
    desktopIconAction = item(settingsMenu, "mnuSymbolDesktop", QStringLiteral("Symbol Desktop"));
    autostartAction = item(settingsMenu, "mnuAutostart", QStringLiteral("Symbol Autostart"));
    separator(settingsMenu, "LinieEinstellungen1");
    startMenuAction = item(settingsMenu, "mnuStartProgramme", QStringLiteral("Eintrag in Start > Programme"));
    separator(settingsMenu, "mnuLinieSchalter");
    allSwitchesAction = item(settingsMenu, "mnuSchalter", QStringLiteral("Alle Schalter"));
    // The four settings entries are checkable, so each shows a tick for its on or off state.
    for (QAction *a : {desktopIconAction, autostartAction, startMenuAction, allSwitchesAction})
        a->setCheckable(true);
    separator(fileMenu, "LinieDatei2");
    // Ctrl+B quits; the "&B" in the caption gives the same letter as the menu mnemonic.
    quitAction = item(fileMenu, "mnuBeenden", QStringLiteral("&Beenden"), QKeySequence(Qt::CTRL | Qt::Key_B));

    modelsMenu = bar->addMenu(QStringLiteral("&Modells"));
    modelsMenu->setObjectName(QStringLiteral("mnuModells"));
    modelsFoldersAction = item(modelsMenu, "mnuModelsOptionen", QStringLiteral("Optionen"));
    separator(modelsMenu, "Liniemarkieren");
    selectAllAction = item(modelsMenu, "mnuAuswahlEin", QStringLiteral("&Alles markieren"),
                           QKeySequence(Qt::CTRL | Qt::Key_A));
    // Ctrl+S clears the model selection here; it does not save anything.
    clearSelectionAction = item(modelsMenu, "mnuAuswahlAus", QStringLiteral("Au&swahl aufheben"),
                                QKeySequence(Qt::CTRL | Qt::Key_S));
    separator(modelsMenu, "Listenansicht");
    detailsAction = item(modelsMenu, "mnuListenansicht", QStringLiteral("Listenansicht"));
    explorerAction = item(modelsMenu, "mnuExplorer", QStringLiteral("Explorer (Dateiverwaltung)"));

    batchMenu = bar->addMenu(QStringLiteral("B&atch"));
    batchMenu->setObjectName(QStringLiteral("mnuBatch"));
    batchFoldersAction = item(batchMenu, "mnuBatchOptionen1", QStringLiteral("Optionen"));
    separator(batchMenu, "LinieBatch1");
    refreshTodayAction = item(batchMenu, "mnuAktu", QStringLiteral("Aktualisieren"));
    separator(batchMenu, "LinieBatch2");
    renderOptionsAction = item(batchMenu, "mnuBatchOptionen", QStringLiteral("Batch Optionen"));
    machinesAction = item(batchMenu, "mnuRechner", QStringLiteral("Render-Rechner …"));

    setMenu = bar->addMenu(QStringLiteral("S&et"));
    setMenu->setObjectName(QStringLiteral("mnuSet"));
    // Ctrl+O opens the folder options from the Set menu; the other two "Optionen" entries have no
    // shortcut.
    setFoldersAction =
        item(setMenu, "mnuSetOptionen", QStringLiteral("Optionen"), QKeySequence(Qt::CTRL | Qt::Key_O));
    separator(setMenu, "Linielöschen");
    // Del is handled by the set list itself, so that in text boxes it keeps its editing meaning.
    deleteSelectedAction = item(setMenu, "mnulöschen", QStringLiteral("Die markierte Datei löschen\tEntf"));
    // This action has no handler of its own: it clicks deleteAllButton (see connectControls), so
    // menu and button run the same code.
    deleteAllAction =
        item(setMenu, "mnuBatchSetlöschen", QStringLiteral("Alle Dateien in der Set-Liste löschen"));
    separator(setMenu, "LinieSet1");
    markQueueAction = item(setMenu, "mnuBatchDateimarkieren", QStringLiteral("Batch-Datei markieren"),
                           QKeySequence(Qt::CTRL | Qt::Key_M));

    helpMenu = bar->addMenu(QStringLiteral("&?"));
    helpMenu->setObjectName(QStringLiteral("mnuhilfe"));
    // F1 is handled when it is released (see eventFilter), whichever control has the focus.
    infoAction = item(helpMenu, "mnuInfo", QStringLiteral("&Info\tF1"));
    // The caption is a bare "?", the same text as the menu title.
    aboutAction = item(helpMenu, "mnuhilfe2", QStringLiteral("?"));
    // The caption is the homepage text itself.
    homepageAction = item(helpMenu, "mnuHomepage", ExternalPrograms::homepage());
}

void MainWindow::connectControls()
{
    connect(modelsOnlyBox, &QCheckBox::toggled, this, &MainWindow::modelsOnlyToggled);
    connect(allFilesBox, &QCheckBox::toggled, this, &MainWindow::allFilesToggled);
    connect(todayBox, &QCheckBox::toggled, this, &MainWindow::todayToggled);
    connect(daysBackBox, &QCheckBox::toggled, this, &MainWindow::daysBackToggled);
    connect(criterionEdit, &QLineEdit::textChanged, this, &MainWindow::criterionChanged);
    connect(daysEdit, &QLineEdit::textChanged, this, &MainWindow::daysChanged);
    // The lambda passes on which mouse button was released, so the handler can open the context
    // menu on a right click.
    connect(modelList, &FileListBox::mouseUp, this, [this](Qt::MouseButton b) { modelListReleased(b); });
    connect(selectAllAction, &QAction::triggered, this, &MainWindow::selectAllModels);
    connect(clearSelectionAction, &QAction::triggered, this, &MainWindow::clearModelSelection);
    connect(refreshTodayAction, &QAction::triggered, this, &MainWindow::refreshToday);
    connect(chooseFolderButton, &QPushButton::clicked, this, &MainWindow::showFolderDialog);
    // All three "Optionen" entries open the same folder dialog.
    for (QAction *a : {modelsFoldersAction, batchFoldersAction, setFoldersAction})
        connect(a, &QAction::triggered, this, &MainWindow::showFolderDialog);
    // The button triggers the action rather than calling the slot, so both routes run the one
    // connection to toggleDetailsWindow.
    connect(detailsButton, &QPushButton::clicked, this, [this] { detailsAction->trigger(); });
    connect(detailsAction, &QAction::triggered, this, &MainWindow::toggleDetailsWindow);

    connect(saveJobsButton, &QPushButton::clicked, this, &MainWindow::saveJobs);
    connect(previewButton, &QPushButton::clicked, this, &MainWindow::showPreview);
    connect(markQueueAction, &QAction::triggered, this, &MainWindow::markQueueFile);

    // Each box is captured, so the shared handler knows which of the three file types was toggled.
    for (QCheckBox *box : {textFilesBox, queueFilesBox, setFilesBox})
        connect(box, &QCheckBox::toggled, this, [this, box] { setListTypeToggled(box); });
    connect(setList, &FileListBox::mouseUp, this, [this](Qt::MouseButton b) { setListReleased(b); });
    // The set list's own events pass through this window's eventFilter, which is where Del is
    // handled.
    setList->installEventFilter(this);
    // Any change of the set pane's text enables saving, including changes the program makes
    // itself.
    connect(setPane, &TextPane::textChanged, this, [this] { saveSetButton->setEnabled(true); });
    connect(saveSetButton, &QPushButton::clicked, this, &MainWindow::saveSetPane);
    connect(deleteSelectedAction, &QAction::triggered, this, &MainWindow::deleteSelectedSetFile);
    connect(deleteAllButton, &QPushButton::clicked, this, &MainWindow::deleteAllSetFiles);
    connect(deleteAllAction, &QAction::triggered, this, [this] { deleteAllButton->click(); });
    // The button and the menu entry are wired to different slots: openRenderOptions and
    // showRenderOptions.
    connect(renderOptionsButton, &QPushButton::clicked, this, &MainWindow::openRenderOptions);
    connect(renderOptionsAction, &QAction::triggered, this, &MainWindow::showRenderOptions);
    connect(machinesAction, &QAction::triggered, this, &MainWindow::showMachines);

    connect(quitAction, &QAction::triggered, this, &QWidget::close);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    // The File menu runs fileMenuOpened each time just before it opens.
    connect(fileMenu, &QMenu::aboutToShow, this, &MainWindow::fileMenuOpened);
    connect(allSwitchesAction, &QAction::triggered, this, &MainWindow::toggleAllSwitches);
    connect(desktopIconAction, &QAction::triggered, this, &MainWindow::toggleDesktopIcon);
    connect(autostartAction, &QAction::triggered, this, &MainWindow::toggleAutostartIcon);
    connect(startMenuAction, &QAction::triggered, this, &MainWindow::toggleStartMenuEntry);
    connect(startTopasAction, &QAction::triggered, this, &MainWindow::startTopas);
    connect(startTopasButton, &QPushButton::clicked, this, [this] { startTopasAction->trigger(); });
    connect(topasSetupAction, &QAction::triggered, this, &MainWindow::startTopasSetup);
    connect(explorerButton, &QPushButton::clicked, this, &MainWindow::openExplorer);
    connect(explorerAction, &QAction::triggered, this, [this] { explorerButton->click(); });
    connect(homepageAction, &QAction::triggered, this, &MainWindow::openHomepage);
    connect(infoAction, &QAction::triggered, this, &MainWindow::showInfo);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
    // The filter is installed on the whole application, so keys such as F1 reach eventFilter
    // whichever widget has the focus.
    qApp->installEventFilter(this);
}

void MainWindow::setKeyboardOrder()
{
    // The three columns top to bottom, then the bottom row. Hidden buttons are skipped.
    QWidget *const order[] = {
        modelsFolderEdit, chooseFolderButton,  modelList,     criterionEdit,  detailsButton,    modelsOnlyBox,
        allFilesBox,      explorerButton,      previewButton, batchPane,      todayBox,         daysEdit,
        daysBackBox,      textFilesBox,        setFilesBox,   queueFilesBox,  deleteAllButton,  setList,
        setPane,          renderOptionsButton, saveSetButton, saveJobsButton, startTopasButton, exitButton};
    // Each widget is chained to the one before it: 24 widgets give 23 setTabOrder calls, starting
    // at the second one.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}
