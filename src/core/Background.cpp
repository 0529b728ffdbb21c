#include "Background.h"

#include <QThreadPool>

namespace Background
{

void post(std::function<void()> work)
{
    // Made on first use and kept until the program ends; its threads end when idle.
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    pool->start(std::move(work));
}

} // namespace Background
