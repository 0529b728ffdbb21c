/*
 * Handles the main window's program menu and its external programs. A stored "Schalter" option
 * shows or hides a group of controls. The desktop, autostart and start-menu shortcuts are toggled,
 * and their marks are refreshed from the file system afterwards. Topas and its setup are started
 * through the Launcher, with one retry by short path when the command contains a space. When the
 * Launcher hands back a watch for Topas, a 50 ms timer polls it, and endTopasStartWatch settles
 * the outcome once, closing the window only on a confirmed start.
 */
#include "MainWindow.h"

#include "core/AppInfo.h"
#include "core/TextLines.h"
#include "desktop/ExternalPrograms.h"
#include "desktop/Shortcuts.h"
#include "details/DetailsWindow.h"
#include "info/InfoDialog.h"
#include "rules/InfoText.h"
#include "seams/Launcher.h"
#include "seams/Prompter.h"
#include "seams/SettingsStore.h"
#include "widgets/OnScreen.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

namespace
{

// Reads "Schalter" from the "Optionen" section, falling back to "0" when it is absent, and turns
// its leading number into an int.
int switchSetting()
{
    return int(leadingNumber(SettingsStore::instance().get(AppInfo::productName(), QStringLiteral("Optionen"),
                                                           QStringLiteral("Schalter"), QStringLiteral("0"))));
}

} // namespace

void MainWindow::applySwitchSetting()
{
    // Any nonzero value shows the controls. The menu mark, set in fileMenuOpened, appears only for
    // exactly 1, so a value such as 2 shows the controls but leaves the item unmarked.
    const bool show = switchSetting() != 0;
    for (QWidget *w : std::initializer_list<QWidget *>{
             modelsOnlyBox, allFilesBox, todayBox, saveSetButton, deleteAllButton, detailsButton,
             explorerButton, previewButton, startTopasButton, textFilesBox, queueFilesBox, setFilesBox})
        w->setVisible(show);
    // The render options button stays visible whichever way the setting goes.
    renderOptionsButton->setVisible(true);
}

void MainWindow::toggleAllSwitches()
{
    // A checkable action has already flipped its mark; the mark it had decides.
    const bool hadMark = !allSwitchesAction->isChecked();
    // The item is put back to the mark it had before the trigger. Its next mark comes from the
    // saved value when fileMenuOpened runs. Example: marked before, so "0" is saved and the
    // controls are hidden.
    allSwitchesAction->setChecked(hadMark);
    SettingsStore::instance().save(AppInfo::productName(), QStringLiteral("Optionen"),
                                   QStringLiteral("Schalter"),
                                   hadMark ? QStringLiteral("0") : QStringLiteral("1"));
    // Visibility is reapplied from the value just saved, not from the action's mark.
    applySwitchSetting();
}

void MainWindow::refreshShortcutMarks()
{
    // Marks follow whether the link files exist, so a failed create or remove shows the real state
    // again.
    desktopIconAction->setChecked(Shortcuts::exists(Shortcuts::desktopLink()));
    autostartAction->setChecked(Shortcuts::exists(Shortcuts::autostartLink()));
    startMenuAction->setChecked(Shortcuts::exists(Shortcuts::startMenuLink()));
}

// Runs each time the menu opens, so shortcuts added or removed outside the program are shown
// correctly.
void MainWindow::fileMenuOpened()
{
    // With the package's own menu entry installed, the program makes no second one.
    startMenuAction->setVisible(Shortcuts::packagedEntry().isEmpty());
    startMenuAction->setChecked(Shortcuts::exists(Shortcuts::startMenuLink()));
    desktopIconAction->setChecked(Shortcuts::exists(Shortcuts::desktopLink()));
    autostartAction->setChecked(Shortcuts::exists(Shortcuts::autostartLink()));
    allSwitchesAction->setChecked(switchSetting() == 1);
}

namespace
{

// The toggles decide by the item's mark, not by asking the file system again. A checkable
// action has already flipped its mark when it is triggered: an unmarked item had its mark.
// Returns what the message line says when the shortcut could not be made or removed.
QString toggleShortcut(const QAction *item, const QString &link)
{
    // An empty return means success; the callers show only a non-empty text.
    if (!item->isChecked())
        return Shortcuts::remove(link) ? QString() : QStringLiteral("Verknüpfung nicht entfernt: ") + link;
    return Shortcuts::create(link) ? QString() : QStringLiteral("Verknüpfung nicht angelegt: ") + link;
}

} // namespace

void MainWindow::toggleDesktopIcon()
{
    const QString failure = toggleShortcut(desktopIconAction, Shortcuts::desktopLink());
    if (!failure.isEmpty())
        setStatus(failure);
    // Always runs, even after a failure, so the mark the trigger flipped is corrected from the
    // file system.
    refreshShortcutMarks();
}

void MainWindow::toggleAutostartIcon()
{
    const QString failure = toggleShortcut(autostartAction, Shortcuts::autostartLink());
    if (!failure.isEmpty())
        setStatus(failure);
    refreshShortcutMarks();
}

void MainWindow::toggleStartMenuEntry()
{
    // Undoes the trigger's flip. What happens next is decided by whether the link exists, not by
    // the mark, and the mark is not refreshed here.
    startMenuAction->setChecked(!startMenuAction->isChecked());
    const QString link = Shortcuts::startMenuLink();
    if (Shortcuts::exists(link)) {
        if (!Shortcuts::remove(link))
            setStatus(QStringLiteral("Verknüpfung nicht entfernt: ") + link);
        return;
    }
    createStartMenuEntry();
}

void MainWindow::createStartMenuEntry()
{
    const QString link = Shortcuts::startMenuLink();
    // The question is asked only when the link is missing. When it already exists, the condition
    // is false and create is called anyway.
    if (!Shortcuts::exists(link) &&
        Prompter::instance().ask(QStringLiteral("Programm merken.\r\nEintrag in Start-Programme?\r\n"),
                                 AppInfo::productName(), Prompter::Icon::Question, true) != Prompter::Ok)
        return;
    if (!Shortcuts::create(link))
        setStatus(QStringLiteral("Verknüpfung nicht angelegt: ") + link);
}

void MainWindow::startTopas()
{
    if (Prompter::instance().ask(ExternalPrograms::topasQuestion(state.programPath), AppInfo::productName(),
                                 Prompter::Icon::Question, true) != Prompter::Ok)
        return;
    // What waits in the inbox goes into the queue before Topas reads it.
    takeWaitingJobs();
    Launcher &launcher = Launcher::instance();
    const QString command = ExternalPrograms::topasCommand(state.programPath);
    Launcher::Failure failure;
    Launcher::Watch watch;
    bool started = launcher.run(command, &failure, &watch);
    // The retry happens only on failure of a command with a space. It uses the short form of the
    // program path, or the command itself when no short path is returned.
    if (!started && command.contains(QLatin1Char(' '))) {
        const QString shortPath = launcher.shortPath(state.programPath);
        started = launcher.startProgram(shortPath.isEmpty() ? command : shortPath, &failure, &watch);
    }
    if (!started) {
        // Ending here would leave the user with neither program and no word why.
        reportFailedStart(QStringLiteral("Das CAD-Programm"), state.programPath, failure);
        return;
    }
    // A watch means the Launcher could not yet tell whether the program started; the window stays
    // open until endTopasStartWatch decides.
    if (watch) {
        watchTopasStart(std::move(watch));
        return;
    }
    // Started and confirmed right away: the main window closes.
    close();
}

void MainWindow::watchTopasStart(Launcher::Watch watch)
{
    // Wine may take many seconds (its first set-up of a prefix) before it runs Topas or says why
    // it cannot: the window waits with the wait pointer and stays painted; a key or a click
    // gives up waiting.
    m_startWatch = std::make_unique<StartInWatch>();
    m_startWatch->watch = std::move(watch);
    // The give-up call is queued, so endTopasStartWatch, which destroys this gate, runs only after
    // the gate's callback has returned.
    m_startWatch->gate = std::make_unique<InputGate::Run>([this] {
        QMetaObject::invokeMethod(this, [this] { endTopasStartWatch(std::nullopt, {}); }, Qt::QueuedConnection);
    });
    connect(&m_startWatch->timer, &QTimer::timeout, this, [this] {
        Launcher::Failure failure;
        // The watch yields no value while still undecided and keeps being polled; a value ends the
        // wait with that outcome.
        if (const std::optional<bool> started = m_startWatch->watch(&failure))
            endTopasStartWatch(started, failure);
    });
    // The timer lives in m_startWatch, so resetting that member stops the polling.
    m_startWatch->timer.start(50);
}

void MainWindow::endTopasStartWatch(std::optional<bool> started, const Launcher::Failure &failure)
{
    // Both the timer and the queued input call can arrive; only the first one is handled.
    if (!m_startWatch)
        return;
    m_startWatch.reset();
    // No value means the user gave up by key or click, not that the start failed.
    if (!started)
        setStatus(QStringLiteral("Start des CAD-Programms nicht abgewartet: wine arbeitet noch"));
    else if (!*started)
        reportFailedStart(QStringLiteral("Das CAD-Programm"), state.programPath, failure);
    else
        close();
    // Emitted on every resolution, whichever of the three outcomes occurred.
    emit topasStartWatched();
}

void MainWindow::reportFailedStart(const QString &what, const QString &path, const Launcher::Failure &failure)
{
    // The error number, two spaces, then the description; the same text goes to the status line
    // and to the message box.
    const QString why = QString::number(failure.number) + QStringLiteral("  ") + failure.description;
    setStatus(why);
    Prompter::instance().inform(what + QStringLiteral(" konnte nicht gestartet werden:\r\n") + path +
                                    QStringLiteral("\r\n\r\n") + why,
                                AppInfo::productName(), Prompter::Icon::Error);
}

void MainWindow::startTopasSetup()
{
    if (Prompter::instance().ask(ExternalPrograms::setupQuestion(state.programPath), AppInfo::productName(),
                                 Prompter::Icon::Question, true) != Prompter::Ok)
        return;
    Launcher &launcher = Launcher::instance();
    const QString command = ExternalPrograms::setupCommand(state.programPath);
    // The unquoted path is used for the short-path lookup and for the failure report.
    const QString setupPath = ExternalPrograms::unquoted(command);
    Launcher::Failure failure;
    if (launcher.run(command, &failure))
        return;
    if (command.contains(QLatin1Char(' '))) {
        const QString shortPath = launcher.shortPath(setupPath);
        // Cleared so that the report shows the retry's failure, not the first attempt's.
        failure = {};
        if (launcher.startProgram(shortPath.isEmpty() ? command : shortPath, &failure))
            return;
    }
    // A setup that does not start must not look as if nothing had been asked for.
    reportFailedStart(QStringLiteral("Das Setup-Programm"), setupPath, failure);
}

void MainWindow::openExplorer()
{
    Launcher::Failure failure;
    if (!Launcher::instance().run(ExternalPrograms::explorerCommand(state.modelsFolder), &failure))
        setStatus(QStringLiteral("FEHLER. Datei oder Programm [Explorer] nicht gefunden."));
}

void MainWindow::openHomepage()
{
    // A failure to open the homepage is not reported.
    Launcher::Failure ignored;
    Launcher::instance().run(ExternalPrograms::homepage(), &ignored);
}

void MainWindow::showInfo()
{
    Prompter::instance().inform(InfoText::text(), AppInfo::productName());
}

void MainWindow::showAbout()
{
    // Created once with this window as parent, then shown again and brought to the front on later
    // calls.
    if (!infoDialog)
        infoDialog = new InfoDialog(this);
    infoDialog->show();
    infoDialog->raise();
    infoDialog->activateWindow();
}

void MainWindow::toggleDetailsWindow()
{
    // A visible window is hidden, so the same action opens and closes it.
    if (detailsWindow && detailsWindow->isVisible()) {
        detailsWindow->hide();
        return;
    }
    if (!detailsWindow) {
        // Loading and placement over the main window happen only on first creation, so later shows
        // keep the window where the user left it.
        detailsWindow = new DetailsWindow(*this, this);
        detailsWindow->load();
        OnScreen::placeOver(detailsWindow, this);
    }
    detailsWindow->show();
    detailsWindow->raise();
    detailsWindow->activateWindow();
}
