/*
 * Finds out on Windows whether a process of this session runs the program by comparing image
 * paths. The wanted path text is mapped to a host path through DriveMap and normalized by longKey.
 * Every process in a Toolhelp snapshot that runs in the same session, and whose image name can be
 * read, is normalized the same way and compared. The walk stops at the first match.
 */
#include "RunningPrograms.h"

#include "DriveMap.h"

#include <QDir>

#include <windows.h>
#include <tlhelp32.h>

namespace RunningPrograms
{

namespace
{

// A path as the system spells it in full: short names expanded, letter case ignored.
QString longKey(const QString &host)
{
    const std::wstring in = QDir::toNativeSeparators(host).toStdWString();
    wchar_t out[32768];
    // When GetLongPathNameW fails it returns 0, and when the buffer is too small it returns a size
    // not below the buffer's; in both cases the path stays as given.
    const DWORD n = ::GetLongPathNameW(in.c_str(), out, DWORD(std::size(out)));
    const QString full = n > 0 && n < std::size(out) ? QString::fromWCharArray(out, int(n)) : host;
    // Native separators and lower case, so that "C:/Topas/TPDTA.EXE" and "c:\topas\tpdta.exe" give
    // the same key.
    return QDir::toNativeSeparators(full).toLower();
}

} // namespace

bool runsOnThisMachine(const QString &pathText)
{
    const QString host = DriveMap::toHost(pathText);
    // When DriveMap gives no host path, the path text itself is normalized.
    const QString wanted = longKey(host.isEmpty() ? pathText : host);
    DWORD mySession = 0;
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &mySession);
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // Without a snapshot the program counts as not running.
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    PROCESSENTRY32W entry;
    // dwSize must be set before Process32FirstW, or the walk fails at once.
    entry.dwSize = sizeof(entry);
    for (bool more = ::Process32FirstW(snapshot, &entry); more && !found; more = ::Process32NextW(snapshot, &entry)) {
        // Another session's Topas (another user signed in) works through its own queue.
        DWORD session = 0;
        // A process whose session cannot be read is skipped like one of another session.
        if (!::ProcessIdToSessionId(entry.th32ProcessID, &session) || session != mySession)
            continue;
        const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        // Processes that cannot be opened with limited query rights, such as protected ones, are
        // skipped.
        if (!process)
            continue;
        wchar_t image[MAX_PATH * 4];
        // The size goes in as the buffer's length in characters and comes back as the length of
        // the name written.
        DWORD size = DWORD(std::size(image));
        if (::QueryFullProcessImageNameW(process, 0, image, &size))
            found = longKey(QString::fromWCharArray(image, int(size))) == wanted;
        ::CloseHandle(process);
    }
    ::CloseHandle(snapshot);
    return found;
}

} // namespace RunningPrograms
