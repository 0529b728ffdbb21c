/*
 * Chooses where boxes go: an installed prompter wins, else the default, which is a silent one that
 * cancels every question unless setDefault replaced it.
 */
#include "Prompter.h"

namespace {
class Silent : public Prompter
{
public:
    void inform(const QString &, const QString &, Icon) override {}
    Answer ask(const QString &, const QString &, Icon, bool) override { return Cancel; }
    int choose(const QString &, const QString &, Icon, const QStringList &, int) override { return -1; }
};
Silent silent;
Prompter *fallback = &silent;
Prompter *current = nullptr;
} // namespace

Prompter &Prompter::instance()
{
    return current ? *current : *fallback;
}

void Prompter::setInstance(Prompter *p)
{
    // Unlike setDefault, nullptr here just clears the override, so instance() falls back to the
    // default.
    current = p;
}

void Prompter::setDefault(Prompter *p)
{
    fallback = p ? p : &silent;
}
