#pragma once

#include "MainControls.h"
#include "TestPrefix.h"

#include "details/DetailsWindow.h"
#include "folders/FolderDialog.h"
#include "info/InfoDialog.h"
#include "machines/MachinesDialog.h"
#include "options/RenderOptionsDialog.h"
#include "files/RunningPrograms.h"
#include "mainwindow/MainWindow.h"
#include "widgets/FileListBox.h"
#include "seams/InputProbe.h"
#include "seams/Prompter.h"
#include "widgets/TextPane.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

// A demo-like prefix with c:\topas\batch, models and pictures, the folder settings file
// pointing there, scripted message boxes, a fixed clock and settings in memory. The main
// window is built by start().
class MainFixture
{
public:
    MainFixture()
    {
        useGermanLocale();
        Clock::setInstance(&clock);
        Prompter::setInstance(&prompter);
        InputProbe::setInstance(&probe);
        // Whether Topas runs is the test's to say, not the machine's.
        RunningPrograms::setForTests([this](const QString &) { return topasRuns; });
        p.mkdir(QStringLiteral("c/topas/batch"));
        p.mkdir(QStringLiteral("c/topas/models"));
        p.mkdir(QStringLiteral("c/topas/pictures"));
        p.write(QStringLiteral("c/topas/tpdta.exe"), "#!/bin/sh\n");
        p.write(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"),
                "c:\\topas\\batch\\\r\nc:\\topas\\models\\\r\nc:\\topas\\pictures\\\r\n");
    }
    ~MainFixture()
    {
        w.reset();
        Clock::setInstance(nullptr);
        Prompter::setInstance(nullptr);
        InputProbe::setInstance(nullptr);
        RunningPrograms::setForTests(nullptr);
    }

    // A model changed `daysAgo` days before the clock's today (negative: in the future).
    void model(const QString &name, int daysAgo, const QByteArray &bytes = "model")
    {
        p.write(QStringLiteral("c/topas/models/") + name, bytes, now().addDays(-daysAgo));
    }

    MainWindow &start()
    {
        w = std::make_unique<MainWindow>();
        w->popupMenu = [this](QMenu *menu, const QPoint &) { popups << menu->objectName(); };
        ui = MainControls::of(*w);
        return *w;
    }

    QDateTime now() const { return clock.now(); }

    // The windows a user opens from the main window, by their German name; the main window
    // itself for "Hauptfenster". Opened as the menu opens them.
    static QStringList windowNames()
    {
        return {QStringLiteral("Hauptfenster"), QStringLiteral("Ordner"), QStringLiteral("Optionen"),
                QStringLiteral("Render-Rechner"), QStringLiteral("Info"), QStringLiteral("Details")};
    }
    QWidget *openWindow(const QString &name)
    {
        if (name == QLatin1String("Ordner")) {
            w->showFolderDialog();
            return w->folderDialog;
        }
        if (name == QLatin1String("Optionen")) {
            w->showRenderOptions();
            return w->renderOptionsDialog;
        }
        if (name == QLatin1String("Render-Rechner")) {
            w->showMachines();
            return w->machinesDialog;
        }
        if (name == QLatin1String("Info")) {
            w->showAbout();
            return w->infoDialog;
        }
        if (name == QLatin1String("Details")) {
            w->toggleDetailsWindow();
            return w->detailsWindow;
        }
        return w.get();
    }

    // Presses "Batch-Aufträge speichern" and waits until its run has ended and the window shows
    // what became of it: the run works on another thread.
    void save()
    {
        QSignalSpy ended(w.get(), &MainWindow::saveEnded);
        ui.saveJobsButton->click();
        if (w->saving() && !ended.wait(120000))
            qFatal("the save run did not end");
    }

    QStringList selectedModels() const
    {
        QStringList out;
        for (int i = 0; i < ui.modelList->listCount(); ++i)
            if (ui.modelList->selected(i))
                out << ui.modelList->list(i);
        return out;
    }

    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto &s : prompter.shown)
            out << s.text;
        return out;
    }

    TestPrefix p;
    FixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0))};
    ScriptedPrompter prompter;
    ScriptedInputProbe probe;
    MemorySettings settings;
    std::unique_ptr<MainWindow> w;
    MainControls ui;
    QStringList popups;
    bool topasRuns = false;
};
