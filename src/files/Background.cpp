#include "Background.h"

#include <QThreadPool>

namespace Background
{

void post(std::function<void()> work)
{
    // Made on first use and kept until the program ends; its threads end when idle. Four: a
    // folder's writing run keeps two busy for its length (the writes gain from a second core,
    // not from more threads competing for the same folder), and reads started meanwhile must
    // not wait behind them.
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(4);
        return p;
    }();
    pool->start(std::move(work));
}

} // namespace Background
