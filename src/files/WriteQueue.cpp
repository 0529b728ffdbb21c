/*
 * Runs the handed-over writes on one background loop (Unix only) and lets the run wait for room or
 * for every write to end. handOver queues a Job and raises inFlight. The loop takes the job,
 * writes it without holding the lock, stores its outcome and lowers inFlight. It wakes the run
 * through `ended` once inFlight falls to runWaitsFor. Each side first spins briefly on the atomic
 * copies before it sleeps on a condition variable.
 */
#include "WriteQueue.h"

#include "HostAccess.h"

#include <chrono>
#include <thread>

namespace
{

// A write on a local disk ends within tens of microseconds, much sooner than a sleeping thread
// is woken: each side first looks again for a short while before it sleeps. On a slow share
// the look ends unanswered and the side sleeps as before.
template <class Ready> bool lookBriefly(const Ready &ready)
{
    // `ready` is asked on every pass, but the clock is read and the thread yields only on every
    // 16th pass. After 50 microseconds the look gives up with false.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    for (int i = 1;; ++i) {
        if (ready())
            return true;
        if (i % 16 == 0) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::yield();
        }
    }
}

} // namespace

WriteQueue::WriteQueue(int folderFd) : m_shared(std::make_shared<Shared>())
{
#ifdef Q_OS_UNIX
    // The lambda holds its own shared_ptr, so Shared outlives this object for as long as the loop
    // runs.
    m_loop = Background::run([shared = m_shared, folderFd] {
            std::unique_lock lock(shared->mutex);
            for (;;) {
                // The loop spins only when nothing waits and no stop is set; the lock is released
                // so that handOver can queue meanwhile.
                if (shared->waiting.empty() && !shared->stop) {
                    lock.unlock();
                    lookBriefly([&] { return shared->waitingNow.load(std::memory_order_acquire) > 0; });
                    lock.lock();
                }
                ++shared->sleeping;
                shared->work.wait(lock, [&] { return shared->stop || !shared->waiting.empty(); });
                --shared->sleeping;
                // This is reached only when stop is set and nothing waits, so jobs still queued at
                // stop are written before the loop ends.
                if (shared->waiting.empty())
                    return true;
                Job job = std::move(shared->waiting.front());
                shared->waiting.pop_front();
                shared->waitingNow.fetch_sub(1, std::memory_order_relaxed);
                int outcome = NotStarted;
                // After a cancel, the jobs taken from the queue are not written and end as
                // NotStarted.
                if (!shared->cancelled) {
                    lock.unlock();
                    // The tests' fault hook turns the write into Failed without touching the disk.
                    const Fs::Created c = HostAccess::faulty(Fs::Op::Write, job.path)
                                              ? Fs::Created::Failed
                                              : HostAccess::writeWholeAt(folderFd, job.host, job.bytes);
                    outcome = c == Fs::Created::Written ? Written : c == Fs::Created::Exists ? Exists : Failed;
                    lock.lock();
                }
                job.outcome->store(outcome);
                // inFlight drops only after the outcome is stored, so a waiter woken by the count
                // already sees the outcome.
                --shared->inFlight;
                shared->inFlightNow.store(shared->inFlight, std::memory_order_release);
                // The run is notified only when it waits for a count at or above the new one; -1
                // means nobody waits.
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
    // Every write handed over ends first, then stop lets the loop return.
    waitForAll();
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->work.notify_all();
    // m_loop is valid only when the loop was started, which happens only on Unix.
    if (m_loop.isValid())
        m_loop.take();
}

// Spins briefly on inFlightNow, then waits in 5 ms slices with runWaitsFor set to below - 1. For
// example, with below 3 and three writes in flight, the loop notifies once inFlight reaches 2. The
// stop callback is called with the lock released.
bool WriteQueue::waitUntilFewer(int below, const std::function<bool()> &stop)
{
    std::unique_lock lock(m_shared->mutex);
    const auto fewer = [&] { return m_shared->inFlightNow.load(std::memory_order_acquire) < below; };
    if (!fewer()) {
        lock.unlock();
        lookBriefly(fewer);
        lock.lock();
    }
    while (m_shared->inFlight >= below) {
        m_shared->runWaitsFor = below - 1;
        // A few milliseconds between two looks at the input keep a cancel prompt on a slow share.
        const bool ended = m_shared->ended.wait_for(lock, std::chrono::milliseconds(5), [&] {
            return m_shared->inFlight < below;
        });
        m_shared->runWaitsFor = -1;
        // A null stop means the wait goes on without asking.
        if (!ended && stop) {
            lock.unlock();
            if (stop())
                return false;
            lock.lock();
        }
    }
    return true;
}

bool WriteQueue::hasRoom() const
{
    return m_shared->inFlightNow.load(std::memory_order_acquire) < maxInFlight;
}

void WriteQueue::handOver(QByteArray host, QByteArray bytes, QString path, std::shared_ptr<std::atomic<int>> outcome)
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->waiting.push_back({std::move(host), std::move(bytes), std::move(path), std::move(outcome)});
    ++m_shared->inFlight;
    m_shared->inFlightNow.store(m_shared->inFlight, std::memory_order_release);
    m_shared->waitingNow.fetch_add(1, std::memory_order_release);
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
        // The loop drops the queued jobs, which still count down inFlight as NotStarted, and
        // waitForAll then also waits for the one in work. Resetting the flag lets later handovers
        // be written again.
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
    // With 0, the loop notifies only when the last write has ended.
    m_shared->runWaitsFor = 0;
    m_shared->ended.wait(lock, [this] { return m_shared->inFlight == 0; });
    m_shared->runWaitsFor = -1;
}
