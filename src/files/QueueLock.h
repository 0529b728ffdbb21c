#pragma once

#include <QString>

// The lock that every writer of a queue holds for its read, copy and replace: a lock on the
// open file `<queue>.lock` beside it (an open-file lock on Linux, LockFileEx on Windows; both
// pass over SMB and NFS). The system lets it go however its holder ends (killed, crashed,
// the machine switched off), so no age, process number or host name is needed, and a lock
// file left behind is only an empty file. Two locks taken in one process exclude each other as
// two processes' do.
class QueueLock
{
public:
    enum class Status { Held, Busy, Failed };
    // Why a lock file could not be used, where it is the file's fault.
    enum class Cause { None, Denied, NotAFile };

    // Waits up to waitMs for a lock another writer holds. `hostLockFile` is the lock file's
    // host path.
    QueueLock(const QString &hostLockFile, int waitMs);
    ~QueueLock();
    QueueLock(const QueueLock &) = delete;
    QueueLock &operator=(const QueueLock &) = delete;

    Status status() const { return m_status; }
    // Why the lock could not be taken when status() is Failed (the system's words).
    QString failure() const { return m_failure; }
    Cause cause() const { return m_cause; }

private:
    // What each system does for the lock: open the lock file (false, with m_failure, when it
    // cannot), take one byte of it without waiting (Busy while another holds it), let it go,
    // close the file (which lets every byte go).
    bool openFile(const QString &hostLockFile);
    Status tryByte(int byte);
    void releaseByte(int byte);
    void closeFile();

    Status m_status = Status::Failed;
    QString m_failure;
    Cause m_cause = Cause::None;
#ifdef Q_OS_WIN
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};
