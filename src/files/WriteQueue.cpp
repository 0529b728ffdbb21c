#include "WriteQueue.h"

#include "HostAccess.h"

#include <chrono>

WriteQueue::WriteQueue(int folderFd) : m_shared(std::make_shared<Shared>())
{
#ifdef Q_OS_UNIX
    for (Background::Task<bool> &loop : m_loops)
        loop = Background::run([shared = m_shared, folderFd] {
            std::unique_lock lock(shared->mutex);
            for (;;) {
                ++shared->sleeping;
                shared->work.wait(lock, [&] { return shared->stop || !shared->waiting.empty(); });
                --shared->sleeping;
                if (shared->waiting.empty())
                    return true;
                Job job = std::move(shared->waiting.front());
                shared->waiting.pop_front();
                int outcome = NotStarted;
                if (!shared->cancelled) {
                    lock.unlock();
                    const bool ok = !HostAccess::faulty(Fs::Op::Write, job.path) &&
                                    HostAccess::writeWholeAt(folderFd, job.host, job.bytes);
                    outcome = ok ? Written : Failed;
                    lock.lock();
                }
                job.outcome->store(outcome);
                --shared->inFlight;
                if (shared->inFlight <= shared->runWaitsFor)
                    shared->ended.notify_one();
            }
        });
#else
    Q_UNUSED(folderFd);
#endif
}

WriteQueue::~WriteQueue()
{
    waitForAll();
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->work.notify_all();
    for (Background::Task<bool> &loop : m_loops)
        if (loop.isValid())
            loop.take();
}

bool WriteQueue::waitUntilFewer(int below, const std::function<bool()> &stop)
{
    std::unique_lock lock(m_shared->mutex);
    // Waiting for room, the run waits until half the writes have ended, and then hands over
    // two at once: it is woken for every other file rather than for each.
    const int until = below == maxInFlight ? maxInFlight / 2 : below - 1;
    while (m_shared->inFlight >= below) {
        m_shared->runWaitsFor = until;
        // A few milliseconds between two looks at the input keep a cancel prompt on a slow share.
        const bool ended = m_shared->ended.wait_for(lock, std::chrono::milliseconds(5), [&] {
            return m_shared->inFlight <= until;
        });
        m_shared->runWaitsFor = -1;
        if (!ended && stop) {
            lock.unlock();
            if (stop())
                return false;
            lock.lock();
        }
    }
    return true;
}

void WriteQueue::handOver(QByteArray host, QByteArray bytes, QString path, std::shared_ptr<std::atomic<int>> outcome)
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->waiting.push_back({std::move(host), std::move(bytes), std::move(path), std::move(outcome)});
    ++m_shared->inFlight;
    // A loop that is busy takes the job when it is done: only a sleeping one is woken.
    const bool wake = m_shared->sleeping > 0;
    lock.unlock();
    if (wake)
        m_shared->work.notify_one();
}

void WriteQueue::cancel()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->cancelled = true;
    }
    m_shared->work.notify_all();
    waitForAll();
    const std::lock_guard lock(m_shared->mutex);
    m_shared->cancelled = false;
}

void WriteQueue::waitForAll()
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->runWaitsFor = 0;
    m_shared->ended.wait(lock, [this] { return m_shared->inFlight == 0; });
    m_shared->runWaitsFor = -1;
}
