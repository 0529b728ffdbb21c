#include "cli/CommandLine.h"
#include "mainwindow/MainWindow.h"
#include "widgets/EventInputProbe.h"
#include "core/Heap.h"
#include "seams/Launcher.h"
#include "widgets/ProcessLauncher.h"
#include "seams/Prompter.h"
#include "core/QtTranslations.h"
#include "widgets/WidgetPrompter.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QTextStream>

int main(int argc, char *argv[])
{
    Heap::returnLargeBlocks();
    // A command runs without any window, and without a display: decided before anything of
    // the window system exists.
    if (CommandLine::wanted(argc)) {
        const bool outputClosed = CommandLine::guardStandardStreams();
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Zerbalo"));
        installQtTranslations(QLocale());
        QTextStream out(stdout), err(stderr);
        return CommandLine::run(QCoreApplication::arguments().mid(1), out, err, outputClosed);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zerbalo"));
    installQtTranslations(QLocale());
    // The window's places are laid out for a small 8-point dialog font.
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);
    WidgetPrompter prompter;
    Prompter::setDefault(&prompter);
    ProcessLauncher launcher;
    Launcher::setInstance(&launcher);
    EventInputProbe probe;
    InputProbe::setInstance(&probe);
    MainWindow w;
    w.show();
    return app.exec();
}
