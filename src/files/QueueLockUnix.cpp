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

QueueLock::QueueLock(const QString &hostLockFile, int waitMs)
{
    m_fd = ::open(QFile::encodeName(hostLockFile).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_failure = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    QElapsedTimer waited;
    waited.start();
    // Writers hold the lock for milliseconds: each waiter looks again after a millisecond or
    // two, so that none waits long behind the others (a growing pause would leave the one that
    // waited longest asking least often).
    while ((m_status = tryOnce()) == Status::Busy && waited.elapsed() < waitMs)
        QThread::usleep(500 + QRandomGenerator::global()->bounded(1500));
}

QueueLock::~QueueLock()
{
    // Closing the file lets the lock go.
    if (m_fd >= 0)
        ::close(m_fd);
}

QueueLock::Status QueueLock::tryOnce()
{
#ifdef F_OFD_SETLK
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(m_fd, F_OFD_SETLK, &whole) == 0)
        return Status::Held;
    const bool busy = errno == EAGAIN || errno == EACCES;
#else
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return Status::Held;
    const bool busy = errno == EWOULDBLOCK;
#endif
    if (busy)
        return Status::Busy;
    m_failure = QString::fromLocal8Bit(std::strerror(errno));
    return Status::Failed;
}
