#pragma once

#include "files/FileSystem.h"
#include "seams/InputProbe.h"

#include <QThread>

#include <atomic>

// Reports a press at its n-th question, once the writers have begun every set file handed over
// before it (n - 1 of them, one per question): a cancel then finds them all in work, and they are
// written. Counts the writes begun through the file layer's fault hook, which it holds while it
// lives.
class StartedWritesProbe : public InputProbe
{
public:
    explicit StartedWritesProbe(int pressAt) : m_pressAt(pressAt)
    {
        Fs::setFaultForTests([this](Fs::Op op, const QString &path) {
            if (op == Fs::Op::Write && path.endsWith(QLatin1String(".set")))
                ++m_begun;
            return false;
        });
    }
    ~StartedWritesProbe() override { Fs::setFaultForTests(nullptr); }

    bool inputPending() override
    {
        if (++m_asked != m_pressAt)
            return false;
        while (m_begun.load() < m_pressAt - 1)
            QThread::yieldCurrentThread();
        return true;
    }

private:
    int m_pressAt;
    int m_asked = 0;
    std::atomic<int> m_begun = 0;
};
