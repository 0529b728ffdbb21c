/*
 * Handles the File menu's desktop items and the external programs. A stored "Schalter" setting
 * decides whether the optional buttons and boxes are shown. AlleSchalter applies it and
 * mnuSchalter_Click flips it. The shortcut items create or remove desktop, autostart and
 * start-menu links, and the marks are re-read from the file system afterwards and each time the
 * File menu opens. The CAD program and its setup start through Launcher, with one retry using a
 * short path when the command contains a space. The info, help and list windows are created on
 * first use.
 */
#include "frmMain.h"

#include "core/AppInfo.h"
#include "core/TextLines.h"
#include "desktop/ExternalPrograms.h"
#include "desktop/Shortcuts.h"
#include "details/Form1.h"
#include "info/Dialog2.h"
#include "info/InfoText.h"
#include "platform/Launcher.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

namespace {

int switchSetting()
{
    // Reads "Schalter" in section "Optionen", with "0" as the default, and keeps the number at the
    // start of the text.
    return int(leadingNumber(SettingsStore::instance().get(AppInfo::productName(), QStringLiteral("Optionen"),
                                                           QStringLiteral("Schalter"), QStringLiteral("0"))));
}

} // namespace

void frmMain::AlleSchalter()
{
    // Any non-zero value shows all twelve listed controls and zero hides them; Command8 is shown
    // either way.
    const bool show = switchSetting() != 0;
    for (QWidget *w : std::initializer_list<QWidget *>{Check1, Check2, Check3, Command11, Command3, Command1, Command4,
                                                       Command2, Command7, Check5, Check6, Check7})
        w->setVisible(show);
    Command8->setVisible(true);
}

void frmMain::mnuSchalter_Click()
{
    // A checkable action has already flipped its mark; the mark it had decides.
    const bool hadMark = !mnuSchalter->isChecked();
    // The mark goes back to its old state and the opposite is saved: a marked item saves "0", an
    // unmarked one "1". mnuDatei_Opened re-reads the mark from the setting the next time the menu
    // opens.
    mnuSchalter->setChecked(hadMark);
    SettingsStore::instance().save(AppInfo::productName(), QStringLiteral("Optionen"), QStringLiteral("Schalter"),
                                   hadMark ? QStringLiteral("0") : QStringLiteral("1"));
    AlleSchalter();
}

void frmMain::SymbolMenueAktualisieren()
{
    mnuSymbolDesktop->setChecked(Shortcuts::exists(Shortcuts::desktopLink()));
    mnuAutostart->setChecked(Shortcuts::exists(Shortcuts::autostartLink()));
    mnuStartProgramme->setChecked(Shortcuts::exists(Shortcuts::startMenuLink()));
}

void frmMain::mnuDatei_Opened()
{
    mnuStartProgramme->setChecked(Shortcuts::exists(Shortcuts::startMenuLink()));
    mnuSymbolDesktop->setChecked(Shortcuts::exists(Shortcuts::desktopLink()));
    mnuAutostart->setChecked(Shortcuts::exists(Shortcuts::autostartLink()));
    // Only the value 1 marks the item, while AlleSchalter shows the controls for any non-zero
    // value.
    mnuSchalter->setChecked(switchSetting() == 1);
}

namespace {

// The toggles decide by the item's mark, not by asking the file system again. A checkable
// action has already flipped its mark when it is triggered: an unmarked item had its mark.
void toggleShortcut(const QAction *item, const QString &link)
{
    if (!item->isChecked())
        Shortcuts::remove(link);
    else
        Shortcuts::create(link);
}

} // namespace

void frmMain::DesktopSymbolUmschalten()
{
    toggleShortcut(mnuSymbolDesktop, Shortcuts::desktopLink());
    // Re-reads the real links, so the marks show what exists even when create or remove did not
    // take effect.
    SymbolMenueAktualisieren();
}

void frmMain::AutostartSymbolUmschalten()
{
    toggleShortcut(mnuAutostart, Shortcuts::autostartLink());
    SymbolMenueAktualisieren();
}

void frmMain::mnuStartProgramme_Click()
{
    // Undoes the automatic flip. Unlike the other two toggles, this one decides by asking the file
    // system. The mark is set again the next time the menu opens.
    mnuStartProgramme->setChecked(!mnuStartProgramme->isChecked());
    const QString link = Shortcuts::startMenuLink();
    if (Shortcuts::exists(link)) {
        Shortcuts::remove(link);
        return;
    }
    StartProgrammeEintrag();
}

void frmMain::StartProgrammeEintrag()
{
    const QString link = Shortcuts::startMenuLink();
    // The question is asked only when the link is missing. An existing link is created again
    // without asking.
    if (!Shortcuts::exists(link) &&
        Prompter::instance().ask(QStringLiteral("Programm merken.\r\nEintrag in Start-Programme?\r\n"),
                                 AppInfo::productName(), Prompter::Icon::Question, true) != Prompter::Ok)
        return;
    Shortcuts::create(link);
}

void frmMain::mnuCADProgrammstarten_Click()
{
    if (Prompter::instance().ask(ExternalPrograms::topasQuestion(s.Programmpfad), AppInfo::productName(),
                                 Prompter::Icon::Question, true) != Prompter::Ok)
        return;
    Launcher &launcher = Launcher::instance();
    const QString command = ExternalPrograms::topasCommand(s.Programmpfad);
    Launcher::Failure failure;
    bool started = launcher.run(command, &failure);
    // The retry runs only for a failed command containing a space. It uses the short form of
    // Programmpfad, or the command itself when no short form is found.
    if (!started && command.contains(QLatin1Char(' '))) {
        const QString shortPath = launcher.shortPath(s.Programmpfad);
        started = launcher.startProgram(shortPath.isEmpty() ? command : shortPath, &failure);
    }
    if (!started) {
        // Ending here would leave the user with neither program and no word why.
        const QString why = QString::number(failure.number) + QStringLiteral("  ") + failure.description;
        setStatus(why);
        Prompter::instance().inform(QStringLiteral("Das CAD-Programm konnte nicht gestartet werden:\r\n") +
                                        s.Programmpfad + QStringLiteral("\r\n\r\n") + why,
                                    AppInfo::productName(), Prompter::Icon::Error);
        return;
    }
    // The main window closes only after the CAD program has started.
    close();
}

void frmMain::mnuCADProgrammSetup_Click()
{
    if (Prompter::instance().ask(ExternalPrograms::setupQuestion(s.Programmpfad), AppInfo::productName(),
                                 Prompter::Icon::Question, true) != Prompter::Ok)
        return;
    Launcher &launcher = Launcher::instance();
    const QString command = ExternalPrograms::setupCommand(s.Programmpfad);
    Launcher::Failure failure;
    // Returns when the first start succeeds or when a command without a space leaves nothing to
    // retry.
    if (launcher.run(command, &failure) || !command.contains(QLatin1Char(' ')))
        return;
    const QString setupPath = ExternalPrograms::unquoted(command);
    const QString shortPath = launcher.shortPath(setupPath);
    // Clears the first attempt's failure, so only the retry's failure counts. Only numbers from 1
    // to 99 reach the status line; any other failure passes silently.
    failure = {};
    if (!launcher.startProgram(shortPath.isEmpty() ? command : shortPath, &failure) && failure.number >= 1 &&
        failure.number < 100)
        setStatus(QString::number(failure.number) + QStringLiteral("  ") + failure.description);
}

void frmMain::Command4_Click()
{
    Launcher::Failure failure;
    // Any launch failure gives the same fixed message; the failure details are not shown.
    if (!Launcher::instance().run(ExternalPrograms::explorerCommand(s.Modelpfad), &failure))
        setStatus(QStringLiteral("FEHLER. Datei oder Programm [Explorer] nicht gefunden."));
}

void frmMain::mnuHomepage_Click()
{
    Launcher::Failure ignored;
    Launcher::instance().run(ExternalPrograms::homepage(), &ignored);
}

void frmMain::mnuInfo_Click()
{
    Prompter::instance().inform(InfoText::text(), AppInfo::productName());
}

void frmMain::mnuhilfe2_Click()
{
    // The QPointer turns null when the dialog is deleted, so a new one is made then. Otherwise the
    // same dialog is shown again and brought to the front.
    if (!dialog2)
        dialog2 = new Dialog2(this);
    dialog2->show();
    dialog2->raise();
    dialog2->activateWindow();
}

void frmMain::mnuListenansicht_Click()
{
    // Acts as a toggle: a visible list window is hidden. Load runs only when the window is
    // created, so a reopened window keeps its earlier state.
    if (form1 && form1->isVisible()) {
        form1->hide();
        return;
    }
    if (!form1) {
        form1 = new Form1(this);
        form1->Load();
    }
    form1->show();
    form1->raise();
    form1->activateWindow();
}
