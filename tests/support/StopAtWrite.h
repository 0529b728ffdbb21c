#pragma once

#include "files/Background.h"
#include "files/FileSystem.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>

// Stops a run when its n-th set file is begun (counted through the file layer's fault hook,
// which it holds while it lives, on whichever thread writes): the file in work is finished, and
// so may be the one the other side has in work; nothing begun later is written. `onStop` runs
// on the writing thread instead of the plain request, for a stop that comes by another way (a
// key posted to the window); then every write begun from then on waits until `holdMs` have
// passed since, as a slow share would, so that the stop is seen before another file is begun.
class StopAtWrite
{
public:
    explicit StopAtWrite(int n, std::function<void()> onStop = {}, int holdMs = 0)
        : m_n(n), m_onStop(std::move(onStop)), m_holdMs(holdMs)
    {
        Fs::setFaultForTests([this](Fs::Op op, const QString &path) {
            if (op != Fs::Op::Write || !path.endsWith(QLatin1String(".set")))
                return false;
            const int begun = ++m_begun;
            if (begun == m_n) {
                m_stoppedAt.start();
                m_stopped = true;
                if (m_onStop)
                    m_onStop();
                else
                    stop.request();
            }
            if (begun >= m_n) {
                while (!m_stopped)
                    QThread::yieldCurrentThread();
                const qint64 left = m_holdMs - m_stoppedAt.elapsed();
                if (left > 0)
                    QThread::msleep(left);
            }
            return false;
        });
    }
    ~StopAtWrite() { Fs::setFaultForTests(nullptr); }
    StopAtWrite(const StopAtWrite &) = delete;
    StopAtWrite &operator=(const StopAtWrite &) = delete;

    int begun() const { return m_begun; }
    Background::Stop stop;

private:
    int m_n;
    std::function<void()> m_onStop;
    int m_holdMs;
    std::atomic<int> m_begun = 0;
    std::atomic<bool> m_stopped = false;
    QElapsedTimer m_stoppedAt;
};
