#include "MainWindow.h"

#include "core/AppInfo.h"
#include "core/FolderSettings.h"
#include "core/RenderOptions.h"
#include "details/DetailsWindow.h"
#include "folders/FolderDialog.h"
#include "info/InfoDialog.h"
#include "machines/MachinesDialog.h"
#include "seams/SettingsStore.h"
#include "options/RenderOptionsDialog.h"
#include "seams/Clock.h"
#include "files/DriveMap.h"
#include "files/FolderReads.h"
#include "widgets/FileListBox.h"
#include "widgets/LabelFit.h"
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
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

void MainWindow::updateClock()
{
    const QDateTime now = Clock::instance().now();
    datePanel->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
    timePanel->setText(QLocale().toString(now.time(), QStringLiteral("HH:mm")));
}

void MainWindow::load()
{
    modelsOnlyBox->setChecked(true);
    m_machineChoice = SettingsStore::instance().get(AppInfo::productName(), QStringLiteral("Optionen"),
                                                    QStringLiteral("Rechner"), QString());
    state.fixedHeightTwips = height() * 15;
    state.fixedWidthTwips = width() * 15;
    // The start is one run: what it reads of the folders serves the first filter too.
    FolderReads reads;
    showFolders(reads);
    {
        const QSignalBlocker quiet(todayBox);
        todayBox->setChecked(true);
    }
    filterToday(&reads);
    addToStatus(RenderOptions::read(state));
    saveSetButton->setEnabled(false);
    applySwitchSetting();
}

void MainWindow::readFolderSettings()
{
    // Loading the dialog runs its load(), which reads the settings itself (this routine, nested)
    // and validates them into its boxes; this call then starts from those boxes.
    loadFolderDialog();
    state.batchFolder = folderDialog->batchEdit->text();
    state.modelsFolder = folderDialog->modelsEdit->text();
    state.picturesFolder = folderDialog->picturesEdit->text();
    state.programPath = folderDialog->programEdit->text();
    m_folderNotes = FolderSettings::read(state);
}

void MainWindow::showFolders()
{
    FolderReads reads;
    showFolders(reads);
}

void MainWindow::showFolders(FolderReads &reads)
{
    // What this shows of the folders is read once: the set list's folder is read beside the
    // models, and its names answer the questions about the queue.
    readFolderSettings();
    modelsFolderEdit->setText(state.modelsFolder);
    setList->readAhead(state.batchFolder, reads);
    modelList->setPath(modelsFolderEdit->text(), &reads);
    setList->setPath(state.batchFolder, &reads);
    batchPane->loadFile(state.batchFolder + QStringLiteral("batch.que"), &reads);
    picturesFolderLabel->setText(state.picturesFolder);
    picturesFolderLabel->setToolTip(QStringLiteral("Gerenderte Bilder nach ") + state.picturesFolder);
    setStatus(picturesFolderLabel->toolTip());
    addToStatus(m_folderNotes);
    // Installed where the user cannot write, the settings live elsewhere: the user hears where.
    if (AppInfo::settingsFolder().compare(AppInfo::programFolder(), Qt::CaseInsensitive) != 0)
        addToStatus({QStringLiteral("Einstellungen in ") + AppInfo::settingsFolder()});
    showModelCount();
    setCountLabel->setText(QString::number(setList->listCount()));
    showQueueStatus(&reads);
    watchBatchFolder(&reads);
}

QString MainWindow::modelListFolder() const
{
    return modelList->path();
}

const QStringList &MainWindow::modelEntries() const
{
    return modelList->entries();
}

const Fs::HostNames &MainWindow::modelHostNames() const
{
    return modelList->hostNames();
}

std::vector<bool> MainWindow::modelSelection() const
{
    return modelList->selectionFlags();
}

void MainWindow::refreshModelList()
{
    modelList->refresh();
}

void MainWindow::selectModels(const std::vector<int> &entries)
{
    modelList->selectEntries(entries);
}

void MainWindow::setStatus(const QString &text)
{
    messagePanel->setText(text);
    // A message longer than its panel (a list of skipped models) is readable in full here.
    messagePanel->setToolTip(text);
}

void MainWindow::showModelCount()
{
    modelCountLabel->setText(QString::number(modelList->listCount()) + QStringLiteral(" Dateien"));
    LabelFit::fit(modelCountLabel, font().pointSizeF());
}

void MainWindow::showBatchCount(const QString &text)
{
    batchCountLabel->setText(text);
    LabelFit::fit(batchCountLabel, font().pointSizeF());
}

void MainWindow::addToStatus(const QStringList &notes)
{
    if (!notes.isEmpty())
        setStatus(status() + QStringLiteral(" - ") + notes.join(QStringLiteral(" - ")));
}

QString MainWindow::status() const
{
    return messagePanel->text();
}

void MainWindow::showCancelled()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    setStatus(QStringLiteral("Abgebrochen...") + timePanel->text() + QStringLiteral(" Uhr"));
}

void MainWindow::cancelLoop()
{
    Prompter::instance().inform(QStringLiteral("Abgebrochen"), AppInfo::productName());
    showCancelled();
}

FolderDialog *MainWindow::loadFolderDialog()
{
    if (!folderDialog) {
        folderDialog = new FolderDialog(*this, this);
        connect(folderDialog, &FolderDialog::unloaded, this, [this] { folderDialog.clear(); });
        folderDialog->load();
    }
    return folderDialog;
}

void MainWindow::showFolderDialog()
{
    loadFolderDialog();
    folderDialog->show();
    folderDialog->raise();
    folderDialog->activateWindow();
}

void MainWindow::showRenderOptions()
{
    if (!renderOptionsDialog) {
        renderOptionsDialog = new RenderOptionsDialog(*this, this);
        connect(renderOptionsDialog, &RenderOptionsDialog::unloaded, this,
                [this] { renderOptionsDialog.clear(); });
        renderOptionsDialog->load();
    }
    renderOptionsDialog->show();
    renderOptionsDialog->raise();
    renderOptionsDialog->activateWindow();
}

void MainWindow::showMachines()
{
    if (!machinesDialog) {
        machinesDialog = new MachinesDialog(*this, this);
        connect(machinesDialog, &MachinesDialog::unloaded, this, [this] { machinesDialog.clear(); });
    }
    machinesDialog->show();
    machinesDialog->raise();
    machinesDialog->activateWindow();
}

QString MainWindow::machineChoice() const
{
    return m_machineChoice;
}

void MainWindow::setMachineChoice(const QString &choice)
{
    m_machineChoice = choice;
    SettingsStore::instance().save(AppInfo::productName(), QStringLiteral("Optionen"), QStringLiteral("Rechner"),
                                   choice);
}

void MainWindow::openRenderOptions()
{
    addToStatus(RenderOptions::read(state));
    showRenderOptions();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_save) {
        // The run stops after the files in work, and the window closes then.
        m_save->stop.request();
        m_closeAfterSave = true;
        event->ignore();
        return;
    }
    // Unloading the main window unloads every other window; nothing is asked or saved.
    for (QWidget *w :
         std::initializer_list<QWidget *>{renderOptionsDialog, folderDialog, infoDialog, detailsWindow, machinesDialog}) {
        if (w) {
            w->hide();
            w->deleteLater();
        }
    }
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (state.fixedHeightTwips == 0 || isMinimized())
        return;
    // The window keeps the size it had when it was loaded.
    if (height() * 15 != state.fixedHeightTwips || width() * 15 != state.fixedWidthTwips)
        QTimer::singleShot(0, this, [this] {
            if (!isMinimized())
                resize(state.fixedWidthTwips / 15, state.fixedHeightTwips / 15);
        });
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshShortcutMarks();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (handleDrop(watched, event))
        return true;
    if (watched == saveJobsButton && event->type() == QEvent::MouseButtonDblClick) {
        // A double-click asks for one save run, not two: the second press is swallowed.
        return true;
    }
    if (watched == picturesFolderLabel && event->type() == QEvent::MouseButtonRelease) {
        showFolderDialog();
        return true;
    }
    if (watched == setList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        deleteSelectedSetFile();
        return true;
    }
    if (watched == setList && event->type() == QEvent::KeyPress) {
        // Enter opens the current entry as a click on it does: a keyboard user can read and
        // correct a set file too.
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat() &&
            setList->currentIndex().isValid()) {
            setListReleased(Qt::LeftButton);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // Return and the keypad's Enter press the focused button of the window, as on Windows
        // (Qt's main windows leave that to Space alone); a held key presses it once.
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button && button->window() == this && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == (key->key() == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier)) {
            if (!key->isAutoRepeat() && button->isEnabled())
                button->click();
            return true;
        }
    }
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
        // F1 is released in the main window whichever control has the focus.
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == this && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
            showInfo();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
