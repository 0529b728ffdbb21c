/*
 * Host-facing helpers of the file layer: exclusive whole-file creation relative to an open folder
 * on Unix, a global hook that lets tests fail any access, per-platform checks for plain files,
 * read-only state, links and folder identity, a file-system flush, and splitting and glob matching
 * of ';'-separated patterns. Every check asks the system afresh on each call.
 */
#include "HostAccess.h"

#include "DriveMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

// Empty until setFault installs a hook; faulty then consults it for each access.
std::function<bool(Fs::Op, const QString &)> g_fault;

// "*" any run, "?" one character; both sides already lower case.
bool globMatch(const QString &pattern, const QString &name)
{
    // starP and starN remember the last '*' and where in the name it began; on a mismatch the star
    // swallows one more character and matching resumes after it. For "*.set" against "a.set", 'a'
    // first fails against '.', so the star takes 'a' and the rest matches.
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace

namespace HostAccess
{

#ifdef Q_OS_UNIX
Fs::Created writeWholeAt(int dirFd, const QByteArray &name, const QByteArray &bytes)
{
    // With O_CREAT, O_EXCL fails with EEXIST on any existing name, a symlink included, instead of
    // opening or following it.
    const int fd = ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? Fs::Created::Exists : Fs::Created::Failed;
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            // An interrupted write wrote nothing and is retried; a short write only advances data
            // and left.
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        data += n;
        left -= n;
    }
    // close runs even after a write error, and its own failure also counts as a failed write.
    ok = ::close(fd) == 0 && ok;
    // Created here (exclusively), so the name is this run's own to remove.
    if (!ok)
        ::unlinkat(dirFd, name.constData(), 0);
    return ok ? Fs::Created::Written : Fs::Created::Failed;
}
#endif

void setFault(std::function<bool(Fs::Op, const QString &)> fault)
{
    g_fault = std::move(fault);
}

bool hasFault()
{
    return bool(g_fault);
}

bool faulty(Fs::Op op, const QString &path)
{
    return g_fault && g_fault(op, path);
}

// Windows: asked of the system itself, since Qt takes a shortcut
// (.lnk) for a link and answers for its target.
bool isPlainFile(const QString &host)
{
#ifdef Q_OS_WIN
    const DWORD attributes =
        ::GetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(host).utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
    return QFileInfo(host).isFile();
#endif
}

bool isReadOnly(const QString &host)
{
#ifdef Q_OS_WIN
    const DWORD attributes =
        ::GetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(host).utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
#else
    return !(QFileInfo(host).permissions() & QFileDevice::WriteOwner);
#endif
}

bool syncFileSystemOf(const QString &hostFolder)
{
#if defined(Q_OS_LINUX)
    // Opening the folder failing reports failure; syncfs flushes only the file system that holds
    // it, while other Unix systems fall back to a whole-system sync reported as success.
    const int fd = ::open(QFile::encodeName(hostFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
#elif defined(Q_OS_UNIX)
    Q_UNUSED(hostFolder);
    ::sync();
    return true;
#else
    Q_UNUSED(hostFolder);
    return true;
#endif
}

Fs::FolderId folderIdOf(const QString &hostFolder)
{
    Fs::FolderId id;
#ifdef Q_OS_WIN
    const HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(hostFolder).utf16()), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return id;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        id.volume = info.dwVolumeSerialNumber;
        // Both halves of the file index form one 64-bit node; with the volume serial this
        // identifies the folder as st_dev and st_ino do on Unix.
        id.node = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        id.valid = true;
    }
    ::CloseHandle(h);
#else
    struct stat st;
    // stat follows links, so a link to a folder yields the target's identity; a missing path or a
    // non-folder leaves the id invalid.
    if (::stat(QFile::encodeName(hostFolder).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        id.volume = quint64(st.st_dev);
        id.node = quint64(st.st_ino);
        id.valid = true;
    }
#endif
    return id;
}

bool isLink(const QString &host)
{
#ifdef Q_OS_WIN
    const DWORD attributes =
        ::GetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(host).utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    struct stat st;
    // lstat reports the link itself, so a dangling link still counts.
    return ::lstat(QFile::encodeName(host).constData(), &st) == 0 && S_ISLNK(st.st_mode);
#endif
}

QStringList splitPatterns(const QString &patterns)
{
    QStringList out;
    for (const QString &p : patterns.split(QLatin1Char(';'))) {
        // Blank entries, as from ";;" or a trailing ';', are dropped, and each pattern is lowered
        // once here for matchesLowered.
        const QString t = p.trimmed().toLower();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

bool matchesLowered(const QStringList &lowered, const QString &n)
{
    for (const QString &p : lowered) {
        // "*.*" lists every file, also those without an extension, as on Windows.
        if (p == QLatin1String("*.*") || globMatch(p, n))
            return true;
    }
    return false;
}
} // namespace HostAccess
