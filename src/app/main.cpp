#include "cli/CommandLine.h"
#include "mainwindow/MainWindow.h"
#include "widgets/CaretRest.h"
#include "widgets/NoDisplay.h"
#include "core/Heap.h"
#include "seams/Launcher.h"
#include "widgets/ProcessLauncher.h"
#include "seams/Prompter.h"
#include "core/QtTranslations.h"
#include "widgets/WidgetPrompter.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QProcess>
#include <QTextStream>

int main(int argc, char *argv[])
{
    Heap::returnLargeBlocks();
#ifdef ZERBALO_CONSOLE_TWIN
    // The console twin runs commands itself; the window is the program beside it.
    if (!CommandLine::wanted(argc)) {
        QCoreApplication app(argc, argv);
        const bool started = QProcess::startDetached(QCoreApplication::applicationDirPath() +
                                                     QStringLiteral("/zerbalo.exe"), {});
        return started ? 0 : 3;
    }
#endif
    // A command runs without any window, and without a display: decided before anything of
    // the window system exists.
    if (CommandLine::wanted(argc)) {
        const bool outputClosed = CommandLine::guardStandardStreams();
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Zerbalo"));
        installQtTranslations(QLocale(QLocale::German, QLocale::Germany));
        QTextStream out(stdout), err(stderr);
        return CommandLine::run(QCoreApplication::arguments().mid(1), out, err, outputClosed);
    }
    if (NoDisplay::obviouslyMissing())
        return NoDisplay::report();
    NoDisplay::watchStart();
    QApplication app(argc, argv);
    NoDisplay::startDone();
    QApplication::setApplicationName(QStringLiteral("Zerbalo"));
    // Docks and Wayland shells match the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.zerbalo.Zerbalo"));
    // The program is German throughout, Qt's own dialogs too, whatever the system's language;
    // dates and weekdays still follow the user's locale.
    installQtTranslations(QLocale(QLocale::German, QLocale::Germany));
    // The window's places are laid out for a small 8-point dialog font.
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);
    WidgetPrompter prompter;
    Prompter::setDefault(&prompter);
    ProcessLauncher launcher;
    Launcher::setInstance(&launcher);
    // The caret rests when nobody types, as on the desktop.
    CaretRest caret;
    MainWindow w;
    w.show();
    return app.exec();
}
