#include "NoDisplay.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace NoDisplay
{

namespace
{

QtMessageHandler g_previous = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt says in English that the display cannot be reached, and then ends the program with a
    // fatal message because its platform cannot start: the user hears it once, in German.
    if (message.contains(QLatin1String("could not connect to display")) ||
        (type != QtFatalMsg && message.contains(QLatin1String("Qt platform plugin"))))
        return;
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin")))
        std::_Exit(report());
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

bool obviouslyMissing()
{
#ifdef Q_OS_UNIX
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return false;
#endif
}

int report()
{
    std::fputs("Keine Anzeige gefunden: Das Fenster von Zerbalo braucht eine grafische Oberfläche "
               "(DISPLAY oder WAYLAND_DISPLAY).\n"
               "Ohne Fenster arbeitet die Befehlszeile: zerbalo --hilfe zeigt, wie.\n",
               stderr);
    std::fflush(stderr);
    return 3;
}

void watchStart()
{
    g_previous = qInstallMessageHandler(onMessage);
}

void startDone()
{
    qInstallMessageHandler(g_previous);
}

} // namespace NoDisplay
