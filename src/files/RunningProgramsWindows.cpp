#include "RunningPrograms.h"

#include "DriveMap.h"

#include <QDir>

#include <windows.h>
#include <tlhelp32.h>

namespace RunningPrograms
{

bool runsOnThisMachine(const QString &pathText)
{
    const auto normal = [](QString s) { return QDir::toNativeSeparators(s).toLower(); };
    const QString host = DriveMap::toHost(pathText);
    const QString wanted = normal(host.isEmpty() ? pathText : host);
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    for (bool more = ::Process32FirstW(snapshot, &entry); more && !found; more = ::Process32NextW(snapshot, &entry)) {
        const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        wchar_t image[MAX_PATH * 4];
        DWORD size = DWORD(std::size(image));
        if (::QueryFullProcessImageNameW(process, 0, image, &size))
            found = normal(QString::fromWCharArray(image, int(size))) == wanted;
        ::CloseHandle(process);
    }
    ::CloseHandle(snapshot);
    return found;
}

} // namespace RunningPrograms
