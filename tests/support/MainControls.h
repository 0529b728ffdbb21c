/*
 * Collects pointers to the main window's widgets, menus and actions in one plain struct, filled by
 * a single call to of() on a built window. Each field is looked up by object name and type, and
 * any miss ends the whole test process with qFatal, so a MainControls that of() returns has no
 * null field. The pointers are not owned: they stay valid only while the window they came from
 * lives, and a new window needs a new call to of().
 */
#pragma once

#include "mainwindow/MainWindow.h"
#include "widgets/FileListBox.h"
#include "widgets/LinePane.h"
#include "widgets/TextPane.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

// The main window's controls as tests reach them: found by their objectName, as a user's
// script or a failing check would name them, never through the window's own members.
struct MainControls {
    // Each field has exactly one lookup in of(), in the same order as here. A field added without
    // its own findChild line there keeps this nullptr, and a test using it crashes instead of
    // failing with a name.
    QGroupBox *modelsFrame = nullptr;
    QLineEdit *modelsFolderEdit = nullptr;
    QPushButton *chooseFolderButton = nullptr;
    FileListBox *modelList = nullptr;
    QLineEdit *criterionEdit = nullptr;
    QLabel *modelCountLabel = nullptr;
    QPushButton *detailsButton = nullptr;
    QLabel *criterionLabel = nullptr;
    QCheckBox *modelsOnlyBox = nullptr;
    QPushButton *explorerButton = nullptr;
    QCheckBox *allFilesBox = nullptr;
    QGroupBox *batchFrame = nullptr;
    QPushButton *previewButton = nullptr;
    LinePane *batchPane = nullptr;
    QLabel *criterionPicture = nullptr;
    QCheckBox *todayBox = nullptr;
    QLabel *batchCountLabel = nullptr;
    QLineEdit *daysEdit = nullptr;
    QCheckBox *daysBackBox = nullptr;
    QGroupBox *setFrame = nullptr;
    QCheckBox *textFilesBox = nullptr;
    QCheckBox *setFilesBox = nullptr;
    QCheckBox *queueFilesBox = nullptr;
    QPushButton *deleteAllButton = nullptr;
    FileListBox *setList = nullptr;
    QLabel *setCountLabel = nullptr;
    QLabel *queueStatusLabel = nullptr;
    TextPane *setPane = nullptr;
    QPushButton *renderOptionsButton = nullptr;
    QPushButton *saveSetButton = nullptr;
    QLabel *picturesPicture = nullptr;
    QLabel *picturesFolderLabel = nullptr;
    QGroupBox *hintFrame = nullptr;
    QLabel *hintLabel = nullptr;
    QGroupBox *actionFrame = nullptr;
    QPushButton *saveJobsButton = nullptr;
    QPushButton *startTopasButton = nullptr;
    QPushButton *exitButton = nullptr;
    QLabel *arrowPicture = nullptr;
    QLabel *messagePanel = nullptr;
    QLabel *datePanel = nullptr;
    QLabel *timePanel = nullptr;
    // Menus and actions are found the same way as the widgets. findChild searches all descendants
    // of the window, not only its direct children, so an action only has to sit somewhere beneath
    // the window.
    QMenu *fileMenu = nullptr;
    QMenu *settingsMenu = nullptr;
    QMenu *modelsMenu = nullptr;
    QMenu *batchMenu = nullptr;
    QMenu *setMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QAction *startTopasAction = nullptr;
    QAction *topasSetupAction = nullptr;
    QAction *desktopIconAction = nullptr;
    QAction *autostartAction = nullptr;
    QAction *startMenuAction = nullptr;
    QAction *allSwitchesAction = nullptr;
    QAction *quitAction = nullptr;
    QAction *modelsFoldersAction = nullptr;
    QAction *selectAllAction = nullptr;
    QAction *clearSelectionAction = nullptr;
    QAction *detailsAction = nullptr;
    QAction *explorerAction = nullptr;
    QAction *batchFoldersAction = nullptr;
    QAction *refreshTodayAction = nullptr;
    QAction *renderOptionsAction = nullptr;
    QAction *setFoldersAction = nullptr;
    QAction *deleteSelectedAction = nullptr;
    QAction *deleteAllAction = nullptr;
    QAction *markQueueAction = nullptr;
    QAction *infoAction = nullptr;
    QAction *aboutAction = nullptr;
    QAction *homepageAction = nullptr;

    // Returns pointers into the given window's object tree by value. Nothing is copied or owned,
    // so the struct must not outlive that window.
    static MainControls of(const QWidget &window)
    {
        MainControls c;
        // The field is taken as a pointer by reference, so one helper can fill fields of any
        // control type and write straight into the struct.
        const auto findChild = [&window](auto *&control, const char *name) {
            // For c.modelList, control is FileListBox *&, so *control is FileListBox & and the
            // lookup becomes findChild<FileListBox *>. An object named "File1" of another type
            // therefore yields null. Names are decoded as UTF-8, which the non-ASCII names below
            // depend on.
            control = window.findChild<std::remove_reference_t<decltype(*control)> *>(QString::fromUtf8(name));
            // qFatal ends the process rather than failing one check, so no later slot runs. The
            // same happens when the name exists but belongs to an object of another type.
            if (!control)
                qFatal("no control named %s", name);
        };
        findChild(c.modelsFrame, "Frame1");
        findChild(c.modelsFolderEdit, "Text1");
        findChild(c.chooseFolderButton, "Command6");
        findChild(c.modelList, "File1");
        findChild(c.criterionEdit, "Text2");
        findChild(c.modelCountLabel, "Label3");
        findChild(c.detailsButton, "Command1");
        findChild(c.criterionLabel, "Label1");
        findChild(c.modelsOnlyBox, "Check1");
        findChild(c.explorerButton, "Command4");
        findChild(c.allFilesBox, "Check2");
        findChild(c.batchFrame, "Frame2");
        findChild(c.previewButton, "Command2");
        findChild(c.batchPane, "RichTextBox1");
        findChild(c.criterionPicture, "Image1");
        findChild(c.todayBox, "Check3");
        findChild(c.batchCountLabel, "Label4");
        findChild(c.daysEdit, "Text3");
        findChild(c.daysBackBox, "Check4");
        findChild(c.setFrame, "Frame3");
        findChild(c.textFilesBox, "Check5");
        findChild(c.setFilesBox, "Check7");
        findChild(c.queueFilesBox, "Check6");
        findChild(c.deleteAllButton, "Command3");
        findChild(c.setList, "File2");
        findChild(c.setCountLabel, "Label5");
        findChild(c.queueStatusLabel, "Label6");
        findChild(c.setPane, "RichTextBox2");
        findChild(c.renderOptionsButton, "Command8");
        findChild(c.saveSetButton, "Command11");
        findChild(c.picturesPicture, "Image2");
        findChild(c.picturesFolderLabel, "Label8");
        findChild(c.hintFrame, "Frame4");
        findChild(c.hintLabel, "Label7");
        findChild(c.actionFrame, "Frame5");
        findChild(c.saveJobsButton, "Command5");
        findChild(c.startTopasButton, "Command7");
        findChild(c.exitButton, "Command9");
        findChild(c.arrowPicture, "Image3");
        findChild(c.messagePanel, "Panel1");
        findChild(c.datePanel, "Panel2");
        findChild(c.timePanel, "Panel3");
        findChild(c.fileMenu, "mnuDatei");
        findChild(c.settingsMenu, "mnuEinstellungen");
        findChild(c.modelsMenu, "mnuModells");
        findChild(c.batchMenu, "mnuBatch");
        findChild(c.setMenu, "mnuSet");
        findChild(c.helpMenu, "mnuhilfe");
        findChild(c.startTopasAction, "mnuCADProgrammstarten");
        findChild(c.topasSetupAction, "mnuCADProgrammSetup");
        findChild(c.desktopIconAction, "mnuSymbolDesktop");
        findChild(c.autostartAction, "mnuAutostart");
        findChild(c.startMenuAction, "mnuStartProgramme");
        findChild(c.allSwitchesAction, "mnuSchalter");
        findChild(c.quitAction, "mnuBeenden");
        findChild(c.modelsFoldersAction, "mnuModelsOptionen");
        findChild(c.selectAllAction, "mnuAuswahlEin");
        findChild(c.clearSelectionAction, "mnuAuswahlAus");
        findChild(c.detailsAction, "mnuListenansicht");
        findChild(c.explorerAction, "mnuExplorer");
        findChild(c.batchFoldersAction, "mnuBatchOptionen1");
        findChild(c.refreshTodayAction, "mnuAktu");
        findChild(c.renderOptionsAction, "mnuBatchOptionen");
        findChild(c.setFoldersAction, "mnuSetOptionen");
        // This name holds a non-ASCII letter. It only matches if the source file stays UTF-8,
        // because the helper decodes every name with QString::fromUtf8.
        findChild(c.deleteSelectedAction, "mnulöschen");
        findChild(c.deleteAllAction, "mnuBatchSetlöschen");
        findChild(c.markQueueAction, "mnuBatchDateimarkieren");
        findChild(c.infoAction, "mnuInfo");
        findChild(c.aboutAction, "mnuhilfe2");
        findChild(c.homepageAction, "mnuHomepage");
        return c;
    }
};
