#include "QueueLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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
    const QByteArray path = QFile::encodeName(hostLockFile);
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
        // Everyone who may write the queue must be able to take its lock: the file gets the
        // write permissions the queue (or, without one, its folder) grants, whatever the umask.
        mode_t mode = 0644;
        struct stat st;
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray(".");
        if (::stat(folder.constData(), &st) == 0)
            mode |= st.st_mode & (S_IWGRP | S_IWOTH);
        const QByteArray queue = path.endsWith(".lock") ? path.chopped(5) : QByteArray();
        if (!queue.isEmpty() && ::stat(queue.constData(), &st) == 0 && S_ISREG(st.st_mode))
            mode = 0644 | (st.st_mode & (S_IWGRP | S_IWOTH));
        ::fchmod(m_fd, mode);
        return true;
    }
    if (errno == EEXIST)
        m_fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (m_fd >= 0) {
        struct stat st;
        if (::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode))
            return true;
        ::close(m_fd);
        m_fd = -1;
        errno = EISDIR;
    }
    const int error = errno;
    m_failure = QString::fromLocal8Bit(std::strerror(error));
    m_cause = error == EACCES || error == EPERM       ? Cause::Denied
              : error == EISDIR || error == ELOOP || error == ENXIO ? Cause::NotAFile
                                                    : Cause::None;
    return false;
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
