#pragma once

#include "widgets/LinePane.h"
#include "core/Workspace.h"
#include "batch/Delivery.h"
#include "files/Background.h"
#include "files/ChangeStamp.h"
#include "widgets/InputGate.h"
#include "widgets/WaitCursor.h"
#include "seams/Launcher.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QFileSystemWatcher;
class QTimer;
class FileListBox;
class FolderReads;
class NameWatch;
class TextPane;
class FolderDialog;
class RenderOptionsDialog;
class DetailsWindow;
class InfoDialog;
class MachinesDialog;

// The main window: model list and filters, batch pane, set panel, menus and status bar.
// It owns the state that all windows share and lends it to them as their Workspace.
class MainWindow : public QMainWindow, public Workspace
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    SharedState state;

    // The other windows, while they are loaded.
    QPointer<FolderDialog> folderDialog;
    QPointer<RenderOptionsDialog> renderOptionsDialog;
    QPointer<DetailsWindow> detailsWindow;
    QPointer<InfoDialog> infoDialog;
    QPointer<MachinesDialog> machinesDialog;

    // Shows a menu as a context menu; tests replace it so that nothing blocks.
    std::function<void(QMenu *, const QPoint &)> popupMenu;

    // What the other windows use.
    SharedState &sharedState() override { return state; }
    QString modelListFolder() const override;
    const QStringList &modelEntries() const override;
    const Fs::HostNames &modelHostNames() const override;
    std::vector<bool> modelSelection() const override;
    void refreshModelList() override;
    void selectModels(const std::vector<int> &entries) override;
    void showFolders() override;
    void showFolders(FolderReads &reads);
    void readFolderSettings() override;
    void showRenderOptions() override;
    // Shows a cancelled loop's message and resets the window.
    void cancelLoop() override;
    QString machineChoice() const override;
    void setMachineChoice(const QString &choice) override;

    void showQueueStatus(FolderReads *reads = nullptr);
    // The queue status label alone: whether batch.que is there and how many entries wait; true
    // when it is there.
    bool showQueueLabel(FolderReads *reads = nullptr);
    // Follows batch.que while the window is open (changed by Topas or another writer).
    void followQueue();
    // Moves the inbox's jobs into this machine's queue while Topas does not run here.
    void takeWaitingJobs();
    // Models dropped from a file manager (host paths): selects them, or says why not.
    void dropModels(const QStringList &hostPaths);
    // A folder dropped onto the folder box becomes the models folder.
    void dropModelsFolder(const QString &hostPath);
    void showCancelled();
    void applySwitchSetting();
    void refreshShortcutMarks();
    void setStatus(const QString &text);
    QString status() const;
    // Adds notes to the message line, after what it says.
    void addToStatus(const QStringList &notes);
    void showFolderDialog();

    // The click handlers, public so that every way in runs the same code.
    void modelsOnlyToggled();
    void allFilesToggled();
    void todayToggled();
    // "Heute" as its tick does it, within a run that may have listed the models already.
    void filterToday(FolderReads *reads);
    void daysBackToggled();
    void criterionChanged();
    void daysChanged();
    void modelListReleased(Qt::MouseButton button);
    void selectAllModels();
    void clearModelSelection();
    void refreshToday();
    void saveJobs();
    // Whether a save run works now.
    bool saving() const { return bool(m_save); }
    void showPreview();
    void markQueueFile();
    void setListTypeToggled(QCheckBox *box);
    void setListReleased(Qt::MouseButton button);
    void saveSetPane();
    // "speichern" of the queue itself; false when it was not saved (and said why).
    bool saveQueueFromPane();
    void deleteSelectedSetFile();
    void deleteAllSetFiles();
    void openRenderOptions();
    void showMachines();
    void toggleDetailsWindow();
    void toggleAllSwitches();
    void fileMenuOpened();
    void toggleDesktopIcon();
    void toggleAutostartIcon();
    void toggleStartMenuEntry();
    void createStartMenuEntry();
    void startTopas();
    void startTopasSetup();
    void openExplorer();
    void openHomepage();
    void showInfo();
    void showAbout();

signals:
    // A save run has ended, done or cancelled, and the window shows what became of it.
    void saveEnded();
    // A start of Topas watched through Wine is decided, or no longer waited for.
    void topasStartWatched();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool handleDrop(QObject *watched, QEvent *event);

private:
    // The controls: tests and scripts find them by objectName, never through these members.
    // Left column.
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
    // Middle column.
    QGroupBox *batchFrame = nullptr;
    QPushButton *previewButton = nullptr;
    LinePane *batchPane = nullptr;
    QLabel *criterionPicture = nullptr;
    QCheckBox *todayBox = nullptr;
    QLabel *batchCountLabel = nullptr;
    QLineEdit *daysEdit = nullptr;
    QCheckBox *daysBackBox = nullptr;
    // Right column.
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
    // Bottom.
    QGroupBox *hintFrame = nullptr;
    QLabel *hintLabel = nullptr;
    QGroupBox *actionFrame = nullptr;
    QPushButton *saveJobsButton = nullptr;
    QPushButton *startTopasButton = nullptr;
    QPushButton *exitButton = nullptr;
    QLabel *arrowPicture = nullptr;
    // Status bar panels: message line, date, time of day.
    QLabel *messagePanel = nullptr;
    QLabel *datePanel = nullptr;
    QLabel *timePanel = nullptr;

    // Menus.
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
    QAction *machinesAction = nullptr;
    QAction *setFoldersAction = nullptr;
    QAction *deleteSelectedAction = nullptr;
    QAction *deleteAllAction = nullptr;
    QAction *markQueueAction = nullptr;
    QAction *infoAction = nullptr;
    QAction *aboutAction = nullptr;
    QAction *homepageAction = nullptr;

    void createModelsFrame(QWidget *client);
    void createBatchFrame(QWidget *client);
    void createSetFrame(QWidget *client);
    void createBottom(QWidget *client);
    void createStatusBar();
    void createMenus();
    void connectControls();
    // Names for what shows no caption of its own, and labels tied to their boxes.
    void nameForScreenReaders();
    void setKeyboardOrder();
    void load();
    FolderDialog *loadFolderDialog();
    void updateClock();
    void setSetPaneText(const QString &text);
    // The counts under the model list and the batch pane, in a smaller face where the number
    // is longer than their place.
    void showModelCount();
    void showBatchCount(const QString &text);
    // After the window itself changed the batch folder: the queue's label, the set list's count
    // and a shown status say so at once, and following the queue starts from there.
    void showOwnQueueChange();
    // Says in the status line and a message box that `what` (at `path`) did not start.
    void reportFailedStart(const QString &what, const QString &path, const Launcher::Failure &failure);
    // Selects the models whose change date `take` accepts (by days before today), lists their
    // set names in the batch pane and returns how many there are.
    int selectByChangeDate(const std::function<bool(int daysAgo)> &take);

    // True while the set pane shows the text of `setPaneFile` as loaded (and perhaps edited).
    bool m_setPaneHoldsFile = false;
    // What the last read of the folder settings file had to leave out.
    QStringList m_folderNotes;
    // Where "Batch-Aufträge speichern" sends the jobs: empty for this machine, a render
    // machine's name, or "alle".
    QString m_machineChoice;
    // What the last taking step of the inbox said of a problem, so that it is said once.
    QString m_takeSaid;
    // True while the set pane shows the queue status text that showQueueStatus wrote.
    bool m_setPaneShowsQueueStatus = false;
    // True while the set pane shows batch.que itself.
    bool m_setPaneShowsQueue = false;
    // True while setListTypeToggled sets the boxes itself.
    bool m_settingListType = false;
    // The queue as last seen by followQueue: its entries (-1: missing) and when it changed.
    qsizetype m_queueEntries = -1;
    QString m_queueStamp;
    QFileSystemWatcher *m_queueWatcher = nullptr; // the queue file
    NameWatch *m_folderWatch = nullptr;           // the batch folder, for the queue's name
    QTimer *m_queueSettle = nullptr;
    // The slow look where no events come (a share): what the batch folder, the queue and the
    // inbox looked like from outside at the last full look, and whether jobs waited in the inbox
    // then (they wait for Topas to end, which no file tells).
    ChangeStamp m_lookedAt;
    bool m_inboxWaited = false;
    QString m_queueHost;
    void pollQueue();
    ChangeStamp batchFolderStamp() const;
    // Watches the batch folder, taking the queue as it is now as seen (also after the program's
    // own changes to it).
    void watchBatchFolder(FolderReads *reads = nullptr);
    QString queuePath() const;
    // The entries of a queue file (QueueText::countEntries), counted once per version of it.
    qsizetype queueEntries(const QString &path, FolderReads *reads = nullptr);
    QString m_countedPath, m_countedStamp;
    qsizetype m_countedEntries = -1;

    // The save run under way, if any: it works on a worker thread; this thread shows its progress
    // and, once it has ended, what became of it.
    struct SaveInWork {
        // Destroyed in reverse: the task is waited for first, while the stop it asks still exists.
        Background::Stop stop;
        InputGate::Run gate{[this] { stop.request(); }};
        WaitCursor wait;
        Background::Task<bool> task;
        // What comes back from the run's thread.
        struct Result {
            QString refused; // why no run was made (a machine that is not set up)
            Delivery::Spread spread;
            std::optional<QueueAppend> queueShown; // this machine's queue, as the pane shows it
        };
    };
    std::unique_ptr<SaveInWork> m_save;
    // The window was asked to close while a run worked: it closes once the run has stopped.
    bool m_closeAfterSave = false;
    void showSaved(SaveInWork::Result &result, const QString &picturesFolder);
    void showSaveCancelled(Delivery::Spread &spread);

    // A start of Topas that is decided only later (through Wine), watched until it is.
    struct StartInWatch {
        Launcher::Watch watch;
        std::unique_ptr<InputGate::Run> gate;
        WaitCursor wait;
        QTimer timer;
    };
    std::unique_ptr<StartInWatch> m_startWatch;
    void watchTopasStart(Launcher::Watch watch);
    // Empty `started`: the user gave up waiting.
    void endTopasStartWatch(std::optional<bool> started, const Launcher::Failure &failure);
};
