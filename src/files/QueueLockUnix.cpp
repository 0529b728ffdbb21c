#include "QueueLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

#ifdef F_OFD_SETLK
// One byte of the lock file, locked or let go on its own.
bool setByte(int fd, off_t byte, short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}
#endif

} // namespace

QueueLock::QueueLock(const QString &hostLockFile, int waitMs)
{
    m_fd = ::open(QFile::encodeName(hostLockFile).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_failure = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    QElapsedTimer waited;
    waited.start();
#ifdef F_OFD_SETLK
    // Two bytes make a waiting room: a writer first takes byte 0, then waits for byte 1 (the
    // lock proper) and lets byte 0 go once it holds byte 1. The writer that lets the lock go
    // cannot take it straight back past one that waits: the waiter holds the door. Among those
    // at the door the turn goes to whoever looks first, so no one waits long behind the others.
    const auto waitFor = [&](off_t byte, int pauseUs, int spreadUs) {
        for (;;) {
            if (setByte(m_fd, byte, F_WRLCK))
                return Status::Held;
            if (errno != EAGAIN && errno != EACCES) {
                m_failure = QString::fromLocal8Bit(std::strerror(errno));
                return Status::Failed;
            }
            if (waited.elapsed() >= waitMs)
                return Status::Busy;
            QThread::usleep(pauseUs + QRandomGenerator::global()->bounded(spreadUs));
        }
    };
    m_status = waitFor(0, 300, 1200);
    if (m_status == Status::Held) {
        m_status = waitFor(1, 100, 100);
        setByte(m_fd, 0, F_UNLCK);
    }
#else
    while ((m_status = tryOnce()) == Status::Busy && waited.elapsed() < waitMs)
        QThread::usleep(500 + QRandomGenerator::global()->bounded(1500));
#endif
}

QueueLock::~QueueLock()
{
    // Closing the file lets the lock go.
    if (m_fd >= 0)
        ::close(m_fd);
}

QueueLock::Status QueueLock::tryOnce()
{
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return Status::Held;
    if (errno == EWOULDBLOCK)
        return Status::Busy;
    m_failure = QString::fromLocal8Bit(std::strerror(errno));
    return Status::Failed;
}
