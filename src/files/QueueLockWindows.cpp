#include "QueueLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <windows.h>

namespace
{

QString systemMessage(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString said = n > 0 ? QString::fromWCharArray(text, int(n)).trimmed() : QString::number(error);
    ::LocalFree(text);
    return said;
}

} // namespace

QueueLock::QueueLock(const QString &hostLockFile, int waitMs)
{
    const QString native = QDir::toNativeSeparators(hostLockFile);
    const HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        m_failure = systemMessage(::GetLastError());
        return;
    }
    m_handle = h;
    QElapsedTimer waited;
    waited.start();
    // Two bytes make a waiting room: a writer first takes byte 0, then waits for byte 1 (the
    // lock proper) and lets byte 0 go once it holds byte 1. The writer that lets the lock go
    // cannot take it straight back past one that waits: the waiter holds the door.
    const auto waitFor = [&](DWORD byte, int pauseUs, int spreadUs) {
        for (;;) {
            OVERLAPPED at{};
            at.Offset = byte;
            if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
                return Status::Held;
            const DWORD error = ::GetLastError();
            if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
                m_failure = systemMessage(error);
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
        OVERLAPPED door{};
        ::UnlockFileEx(h, 0, 1, 0, &door);
    }
}

QueueLock::~QueueLock()
{
    // Closing the handle lets the lock go.
    if (m_handle)
        ::CloseHandle(HANDLE(m_handle));
}
