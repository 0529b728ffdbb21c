/*
 * Keeps the installed launcher; the default one starts nothing: run and startProgram answer false
 * with a fixed failure, and shortPath is empty.
 */
#include "Launcher.h"

namespace {
class NoLauncher : public Launcher
{
public:
    bool run(const QString &, Failure *failure, Watch *) override { return fail(failure); }
    bool startProgram(const QString &, Failure *failure, Watch *) override { return fail(failure); }
    QString shortPath(const QString &) override { return {}; }

private:
    static bool fail(Failure *failure)
    {
        // A null failure pointer is allowed; the answer is still false.
        if (failure)
            *failure = {5, QStringLiteral("Ungültiger Prozeduraufruf oder ungültiges Argument")};
        return false;
    }
};
NoLauncher none;
Launcher *current = &none;
} // namespace

Launcher &Launcher::instance()
{
    return *current;
}

void Launcher::setInstance(Launcher *launcher)
{
    current = launcher ? launcher : &none;
}
