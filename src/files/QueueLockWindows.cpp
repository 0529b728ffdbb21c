/*
 * Windows side of QueueLock: it opens the lock file with CreateFileW and takes and releases single
 * bytes of it with LockFileEx and UnlockFileEx. Each failure keeps the system's own message text.
 */
#include "QueueLock.h"

#include <QDir>

#include <windows.h>

namespace
{

QString systemMessage(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, which LocalFree releases.
    // When there is no text, the error number stands in for it. trimmed() drops the trailing line
    // break.
    const QString said = n > 0 ? QString::fromWCharArray(text, int(n)).trimmed() : QString::number(error);
    ::LocalFree(text);
    return said;
}

} // namespace

bool QueueLock::openFile(const QString &hostLockFile)
{
    const QString native = QDir::toNativeSeparators(hostLockFile);
    // OPEN_ALWAYS creates a missing file. All three share modes let every writer open the file at
    // once; exclusion comes from the byte locks alone.
    const HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        m_failure = systemMessage(error);
        // A folder of that name answers "access denied" too.
        const DWORD a = ::GetFileAttributesW(reinterpret_cast<const wchar_t *>(native.utf16()));
        // The attribute check comes before the error code, so a folder is reported as NotAFile
        // rather than Denied.
        m_cause = a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
                      ? Cause::NotAFile
                  : error == ERROR_ACCESS_DENIED ? Cause::Denied
                                                 : Cause::None;
        return false;
    }
    m_handle = h;
    return true;
}

QueueLock::Status QueueLock::tryByte(int byte)
{
    OVERLAPPED at{};
    at.Offset = DWORD(byte);
    // LOCKFILE_FAIL_IMMEDIATELY returns at once instead of waiting; the constructor does the
    // waiting and pausing. Offset picks the byte, and the length is one byte.
    if (::LockFileEx(HANDLE(m_handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return Status::Held;
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
        return Status::Busy;
    m_failure = systemMessage(error);
    return Status::Failed;
}

void QueueLock::releaseByte(int byte)
{
    OVERLAPPED at{};
    at.Offset = DWORD(byte);
    ::UnlockFileEx(HANDLE(m_handle), 0, 1, 0, &at);
}

void QueueLock::closeFile()
{
    // Closing the handle lets the lock go.
    if (m_handle)
        ::CloseHandle(HANDLE(m_handle));
}
