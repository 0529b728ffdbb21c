#include "QueueLock.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

QueueLock::QueueLock(const QString &hostLockFile, int waitMs)
{
    if (!openFile(hostLockFile))
        return;
    QElapsedTimer waited;
    waited.start();
    // Two bytes make a waiting room: a writer first takes byte 0, then waits for byte 1 (the
    // lock proper) and lets byte 0 go once it holds byte 1. The writer that lets the lock go
    // cannot take it straight back past one that waits: the waiter holds the door. Among those
    // at the door the turn goes to whoever looks first, so no one waits long behind the others.
    const auto waitFor = [&](int byte, int pauseUs, int spreadUs) {
        for (;;) {
            const Status s = tryByte(byte);
            if (s != Status::Busy || waited.elapsed() >= waitMs)
                return s;
            QThread::usleep(pauseUs + QRandomGenerator::global()->bounded(spreadUs));
        }
    };
    m_status = waitFor(0, 300, 1200);
    if (m_status == Status::Held) {
        m_status = waitFor(1, 100, 100);
        releaseByte(0);
    }
}

QueueLock::~QueueLock()
{
    closeFile();
}
