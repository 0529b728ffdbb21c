#include "QueueLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// Open-file locks belong to the open file, so two in one process exclude each other too;
// where the system lacks them, the process-wide kind serves between processes.
#ifdef F_OFD_SETLK
constexpr int setLock = F_OFD_SETLK;
#else
constexpr int setLock = F_SETLK;
#endif

bool setByte(int fd, int byte, short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return ::fcntl(fd, setLock, &range) == 0;
}

} // namespace

bool QueueLock::openFile(const QString &hostLockFile)
{
    m_fd = ::open(QFile::encodeName(hostLockFile).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd < 0)
        m_failure = QString::fromLocal8Bit(std::strerror(errno));
    return m_fd >= 0;
}

QueueLock::Status QueueLock::tryByte(int byte)
{
    if (setByte(m_fd, byte, F_WRLCK))
        return Status::Held;
    if (errno == EAGAIN || errno == EACCES)
        return Status::Busy;
    m_failure = QString::fromLocal8Bit(std::strerror(errno));
    return Status::Failed;
}

void QueueLock::releaseByte(int byte)
{
    setByte(m_fd, byte, F_UNLCK);
}

void QueueLock::closeFile()
{
    // Closing the file lets the lock go.
    if (m_fd >= 0)
        ::close(m_fd);
}
