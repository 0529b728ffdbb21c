#include "RunningPrograms.h"

namespace RunningPrograms
{

namespace
{
std::function<bool(const QString &)> g_forTests;
} // namespace

bool runs(const QString &pathText)
{
    return g_forTests ? g_forTests(pathText) : runsOnThisMachine(pathText);
}

void setForTests(std::function<bool(const QString &)> runs)
{
    g_forTests = std::move(runs);
}

} // namespace RunningPrograms
