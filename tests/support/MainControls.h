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

    static MainControls of(const QWidget &window)
    {
        MainControls c;
        const auto find = [&window](auto *&control, const char *name) {
            control = window.findChild<std::remove_reference_t<decltype(*control)> *>(QString::fromUtf8(name));
            if (!control)
                qFatal("no control named %s", name);
        };
        find(c.modelsFrame, "Frame1");
        find(c.modelsFolderEdit, "Text1");
        find(c.chooseFolderButton, "Command6");
        find(c.modelList, "File1");
        find(c.criterionEdit, "Text2");
        find(c.modelCountLabel, "Label3");
        find(c.detailsButton, "Command1");
        find(c.criterionLabel, "Label1");
        find(c.modelsOnlyBox, "Check1");
        find(c.explorerButton, "Command4");
        find(c.allFilesBox, "Check2");
        find(c.batchFrame, "Frame2");
        find(c.previewButton, "Command2");
        find(c.batchPane, "RichTextBox1");
        find(c.criterionPicture, "Image1");
        find(c.todayBox, "Check3");
        find(c.batchCountLabel, "Label4");
        find(c.daysEdit, "Text3");
        find(c.daysBackBox, "Check4");
        find(c.setFrame, "Frame3");
        find(c.textFilesBox, "Check5");
        find(c.setFilesBox, "Check7");
        find(c.queueFilesBox, "Check6");
        find(c.deleteAllButton, "Command3");
        find(c.setList, "File2");
        find(c.setCountLabel, "Label5");
        find(c.queueStatusLabel, "Label6");
        find(c.setPane, "RichTextBox2");
        find(c.renderOptionsButton, "Command8");
        find(c.saveSetButton, "Command11");
        find(c.picturesPicture, "Image2");
        find(c.picturesFolderLabel, "Label8");
        find(c.hintFrame, "Frame4");
        find(c.hintLabel, "Label7");
        find(c.actionFrame, "Frame5");
        find(c.saveJobsButton, "Command5");
        find(c.startTopasButton, "Command7");
        find(c.exitButton, "Command9");
        find(c.arrowPicture, "Image3");
        find(c.messagePanel, "Panel1");
        find(c.datePanel, "Panel2");
        find(c.timePanel, "Panel3");
        find(c.fileMenu, "mnuDatei");
        find(c.settingsMenu, "mnuEinstellungen");
        find(c.modelsMenu, "mnuModells");
        find(c.batchMenu, "mnuBatch");
        find(c.setMenu, "mnuSet");
        find(c.helpMenu, "mnuhilfe");
        find(c.startTopasAction, "mnuCADProgrammstarten");
        find(c.topasSetupAction, "mnuCADProgrammSetup");
        find(c.desktopIconAction, "mnuSymbolDesktop");
        find(c.autostartAction, "mnuAutostart");
        find(c.startMenuAction, "mnuStartProgramme");
        find(c.allSwitchesAction, "mnuSchalter");
        find(c.quitAction, "mnuBeenden");
        find(c.modelsFoldersAction, "mnuModelsOptionen");
        find(c.selectAllAction, "mnuAuswahlEin");
        find(c.clearSelectionAction, "mnuAuswahlAus");
        find(c.detailsAction, "mnuListenansicht");
        find(c.explorerAction, "mnuExplorer");
        find(c.batchFoldersAction, "mnuBatchOptionen1");
        find(c.refreshTodayAction, "mnuAktu");
        find(c.renderOptionsAction, "mnuBatchOptionen");
        find(c.setFoldersAction, "mnuSetOptionen");
        find(c.deleteSelectedAction, "mnulöschen");
        find(c.deleteAllAction, "mnuBatchSetlöschen");
        find(c.markQueueAction, "mnuBatchDateimarkieren");
        find(c.infoAction, "mnuInfo");
        find(c.aboutAction, "mnuhilfe2");
        find(c.homepageAction, "mnuHomepage");
        return c;
    }
};
