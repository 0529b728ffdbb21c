#pragma once

#include "core/Background.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// The writes of a folder's writing run that one loop on a worker thread does beside the run,
// which writes the others itself. At most three are handed over and not ended at any time: one
// in work, two waiting, so that the loop never waits for the run between two files. A cancel
// drops those still waiting and waits for the one in work. Unix only: elsewhere a run writes
// its files itself.
class WriteQueue
{
public:
    enum Outcome : int { Open, Written, Exists, Failed, NotStarted };
    static constexpr int maxInFlight = 3;

    // Writes into the open folder `folderFd`, which the caller keeps open until this is gone.
    explicit WriteQueue(int folderFd);
    // Writes what was handed over, then ends the loops.
    ~WriteQueue();
    WriteQueue(const WriteQueue &) = delete;
    WriteQueue &operator=(const WriteQueue &) = delete;

    // Waits until fewer than `below` writes are handed over and not ended (a write can be handed
    // over; with 1, every write has ended), asking `stop` whenever a few milliseconds pass
    // without a write ending; false as soon as stop says yes.
    bool waitUntilFewer(int below, const std::function<bool()> &stop);
    // Whether a write can be handed over now.
    bool hasRoom() const;
    // Only when there is room. `outcome` leaves Open when the write has ended (or was dropped);
    // `path` is the path text the tests' fault hook is asked with.
    void handOver(QByteArray host, QByteArray bytes, QString path, std::shared_ptr<std::atomic<int>> outcome);
    // Drops the writes not yet started and waits for those in work.
    void cancel();
    // Waits until every write handed over has ended.
    void waitForAll();

private:
    struct Job {
        QByteArray host;
        QByteArray bytes;
        QString path;
        std::shared_ptr<std::atomic<int>> outcome;
    };
    struct Shared {
        std::mutex mutex;
        std::condition_variable work;  // the loops: a job has come, or the end
        std::condition_variable ended; // the run: a write has ended
        std::deque<Job> waiting;
        int inFlight = 0;
        // Copies of the counts for a look without the lock.
        std::atomic<int> inFlightNow{0};
        std::atomic<int> waitingNow{0};
        int sleeping = 0;
        // The run waits until no more than this many writes are handed over and not ended;
        // -1 while it does not wait.
        int runWaitsFor = -1;
        bool cancelled = false;
        bool stop = false;
    };
    std::shared_ptr<Shared> m_shared;
    Background::Task<bool> m_loop;
};
