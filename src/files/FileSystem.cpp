/*
 * Implements the Fs operations by turning each path text into a host path with DriveMap::toHost,
 * then acting on it through Qt, POSIX or Win32 calls. An empty host path means the text names no
 * existing drive, and the operation fails or reports missing. Calls that take a FolderReads pass
 * it on, so the run's folder listings answer case-insensitive spellings. Reads and writes first
 * ask HostAccess::faulty with the original path text, which lets tests make them fail.
 */
#include "FileSystem.h"

#include "DriveMap.h"
#include "HostAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

namespace Fs
{

void setFaultForTests(std::function<bool(Op, const QString &)> fault)
{
    HostAccess::setFault(std::move(fault));
}

bool fileExists(const QString &path, FolderReads *reads)
{
    DriveMap::Kind kind = DriveMap::Kind::Missing;
    const QString host = DriveMap::toHost(path, &kind, reads);
    // The kind from the lookup settles most cases without another stat; only Unknown, such as a
    // link, falls through to HostAccess::isPlainFile on the host path.
    if (host.isEmpty() || kind == DriveMap::Kind::Missing || kind == DriveMap::Kind::Folder)
        return false;
    return kind == DriveMap::Kind::File || HostAccess::isPlainFile(host);
}

bool folderExists(const QString &path, FolderReads *reads)
{
    DriveMap::Kind kind = DriveMap::Kind::Missing;
    const QString host = DriveMap::toHost(path, &kind, reads);
    if (host.isEmpty() || kind == DriveMap::Kind::Missing || kind == DriveMap::Kind::File)
        return false;
    // Unknown kinds, such as a link reported by lstat, are settled by QFileInfo::isDir, which
    // follows links.
    return kind == DriveMap::Kind::Folder || QFileInfo(host).isDir();
}

FolderId folderId(const QString &path)
{
    const QString host = DriveMap::toHost(path);
    // A path on no drive gives a default FolderId with valid false.
    return host.isEmpty() ? FolderId{} : HostAccess::folderIdOf(host);
}

bool userMayWrite(const QString &folder)
{
    const QString host = DriveMap::toHost(folder);
    if (host.isEmpty() || !QFileInfo(host).isDir())
        return false;
#ifdef Q_OS_WIN
    // The folder's rights, as the system applies them: a probe file, gone when it is closed.
    const QString probe = QDir::toNativeSeparators(host + QStringLiteral("/zerbalo-schreibprobe.tmp"));
    // CREATE_NEW never opens an existing file of that name; FILE_FLAG_DELETE_ON_CLOSE removes the
    // probe as soon as the handle closes.
    const HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t *>(probe.utf16()), GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(h);
    return true;
#else
    // Compared on the canonical path, so a link into /usr is refused too; "/usr/local/x" matches
    // "/usr", but "/usrx" does not.
    const QString canonical = QFileInfo(host).canonicalFilePath();
    for (const char *system : {"/usr", "/opt", "/bin", "/sbin"})
        if (canonical == QLatin1String(system) || canonical.startsWith(QLatin1String(system) + QLatin1Char('/')))
            return false;
    // access checks with the real user and group IDs of the process.
    return ::access(QFile::encodeName(host).constData(), W_OK) == 0;
#endif
}

bool createFolder(const QString &path)
{
    const QString host = DriveMap::toHost(path);
    // QDir::mkdir creates one level only, so a missing parent makes it fail, unlike mkpath in
    // createFolders.
    return !host.isEmpty() && QDir().mkdir(host);
}

bool createFolders(const QString &path)
{
    const QString host = DriveMap::toHost(path);
    return !host.isEmpty() && QDir().mkpath(host);
}

ReadResult readAll(const QString &path, qint64 maxBytes, FolderReads *reads)
{
    ReadResult r;
    const QString host = DriveMap::toHost(path, nullptr, reads);
    const QFileInfo fi(host);
    // Whatever HostAccess::isPlainFile rejects reports Missing before the size is considered.
    if (host.isEmpty() || !HostAccess::isPlainFile(host)) {
        r.status = ReadStatus::Missing;
        return r;
    }
    // The size is checked before opening: maxBytes 0 admits only empty files, and a negative
    // maxBytes skips the check.
    if (maxBytes >= 0 && fi.size() > maxBytes) {
        r.status = ReadStatus::TooLarge;
        return r;
    }
    QFile f(host);
    if (HostAccess::faulty(Op::Read, path) || !f.open(QIODevice::ReadOnly)) {
        r.status = ReadStatus::Unreadable;
        return r;
    }
    r.bytes = f.readAll();
    // An error left on the device after reading, not the byte count, decides between Ok and
    // Unreadable.
    r.status = f.error() == QFileDevice::NoError ? ReadStatus::Ok : ReadStatus::Unreadable;
    return r;
}

ReadResult readHead(const QString &path, qint64 maxBytes, bool *truncated, FolderReads *reads)
{
    ReadResult r;
    *truncated = false;
    const QString host = DriveMap::toHost(path, nullptr, reads);
    // Returns a default ReadResult, whose status is Missing, with truncated left false.
    if (host.isEmpty() || !HostAccess::isPlainFile(host))
        return r;
    QFile f(host);
    if (HostAccess::faulty(Op::Read, path) || !f.open(QIODevice::ReadOnly)) {
        r.status = ReadStatus::Unreadable;
        return r;
    }
    // read stops at maxBytes or at the end; atEnd then tells whether bytes remained: a 10-byte
    // file read with 4 gives 4 bytes and truncated true.
    r.bytes = f.read(maxBytes);
    *truncated = !f.atEnd();
    r.status = f.error() == QFileDevice::NoError ? ReadStatus::Ok : ReadStatus::Unreadable;
    return r;
}

ReadStatus readHeadInChunks(const QString &path, qint64 maxBytes, bool *truncated,
                            const std::function<void(QByteArrayView)> &chunk, FolderReads *reads)
{
    *truncated = false;
    const QString host = DriveMap::toHost(path, nullptr, reads);
    if (host.isEmpty() || !HostAccess::isPlainFile(host))
        return ReadStatus::Missing;
    QFile f(host);
    if (HostAccess::faulty(Op::Read, path) || !f.open(QIODevice::ReadOnly))
        return ReadStatus::Unreadable;
    // One 64 KiB buffer is reused, so each view handed to chunk is valid only during that call.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (qint64 left = maxBytes; left > 0;) {
        // Each read asks for at most what is left: maxBytes 100000 reads 65536 and then 34464.
        const qint64 n = f.read(buffer.data(), std::min<qint64>(left, buffer.size()));
        if (n < 0)
            return ReadStatus::Unreadable;
        // End of file before maxBytes ends the loop early; truncated then comes out false.
        if (n == 0)
            break;
        chunk(QByteArrayView(buffer.constData(), n));
        left -= n;
    }
    *truncated = !f.atEnd();
    return f.error() == QFileDevice::NoError ? ReadStatus::Ok : ReadStatus::Unreadable;
}

Created createFile(const QString &path, const QByteArray &bytes)
{
    const QString host = DriveMap::toHost(path);
    if (host.isEmpty())
        return Created::Failed;
    if (HostAccess::faulty(Op::Write, path))
        return Created::Failed;
#ifdef Q_OS_UNIX
    // On Unix the exclusive create and the whole write are left to HostAccess::writeWholeAt, with
    // AT_FDCWD as the base folder.
    return HostAccess::writeWholeAt(AT_FDCWD, QFile::encodeName(host), bytes);
#else
    QFile f(host);
    // Created new or not at all (the system's exclusive create): a link or a file of that name
    // is left as it is.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QFileInfo::exists(host) || QFileInfo(host).isSymLink() ? Created::Exists : Created::Failed;
    // A short write or failed flush counts as failure; close can still report an error, so the
    // error is checked again after it.
    bool ok = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    ok = ok && f.error() == QFileDevice::NoError;
    if (!ok)
        f.remove();
    return ok ? Created::Written : Created::Failed;
#endif
}

bool deleteFile(const QString &path)
{
    const QString host = DriveMap::toHost(path);
    // A read-only file stays, as Windows keeps it (root may write anything elsewhere).
    if (host.isEmpty() || !HostAccess::isPlainFile(host) || HostAccess::isReadOnly(host))
        return false;
    return QFile::remove(host);
}

qint64 fileLen(const QString &path, FolderReads *reads)
{
    const QFileInfo fi(DriveMap::toHost(path, nullptr, reads));
    // isFile follows links; a folder, a missing path or an empty host path gives -1.
    return fi.isFile() ? fi.size() : -1;
}

QDateTime fileDateTime(const QString &path, FolderReads *reads)
{
    const QFileInfo fi(DriveMap::toHost(path, nullptr, reads));
    // exists follows links and also holds for a folder, which then gets its modification time too.
    return fi.exists() ? fi.lastModified() : QDateTime();
}

QString extensionName(const QString &path)
{
    // Both separators count; with neither, sep is -1 and the whole path is the last component,
    // while "c:\a.b\file" has no extension because the dot lies in a folder name.
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    const QString last = path.mid(sep + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.mid(dot + 1);
}

QString parentFolderName(const QString &path)
{
    QString p = path;
    // Trailing separators go but never below three characters: "c:\topas\batch\" becomes
    // "c:\topas\batch" with parent "c:\topas", and "c:\" keeps its backslash.
    while (p.size() > 3 && (p.endsWith(QLatin1Char('\\')) || p.endsWith(QLatin1Char('/'))))
        p.chop(1);
    const qsizetype sep = std::max(p.lastIndexOf(QLatin1Char('\\')), p.lastIndexOf(QLatin1Char('/')));
    if (sep < 0)
        return {};
    QString parent = p.left(sep);
    // "c:\x" has the parent "c:\", as on Windows.
    if (parent.size() == 2 && parent[1] == QLatin1Char(':'))
        parent += QLatin1Char('\\');
    return parent;
}

qint64 folderStamp(const QString &folder, FolderReads *reads)
{
    const QString host = DriveMap::toHost(folder, nullptr, reads);
    if (host.isEmpty())
        return -1;
#ifdef Q_OS_UNIX
    struct stat st;
    // stat follows links, so a link to a folder gives that folder's stamp, counted as seconds
    // times 10^9 plus the nanosecond part.
    if (::stat(QFile::encodeName(host).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#else
    const QFileInfo fi(host);
    // Only milliseconds are available here, scaled to nanoseconds so both platforms return the
    // same unit.
    return fi.isDir() ? fi.lastModified().toMSecsSinceEpoch() * 1000000 : -1;
#endif
}

LocalTime localTime(qint64 secsSinceEpoch)
{
    LocalTime l;
#ifdef Q_OS_UNIX
    const time_t t = time_t(secsSinceEpoch);
    struct tm tm;
    // A time that localtime_r cannot convert leaves every field of the LocalTime at its default.
    if (!::localtime_r(&t, &tm))
        return l;
    l.year = tm.tm_year + 1900;
    l.month = tm.tm_mon + 1;
    l.day = tm.tm_mday;
    l.hour = tm.tm_hour;
    l.minute = tm.tm_min;
    l.second = tm.tm_sec;
    // tm_wday counts Sunday as 0; it becomes 7 to match QDate::dayOfWeek, where Monday is 1.
    l.weekday = tm.tm_wday == 0 ? 7 : tm.tm_wday;
#else
    l = localTime(QDateTime::fromSecsSinceEpoch(secsSinceEpoch));
#endif
    return l;
}

LocalTime localTime(const QDateTime &t)
{
    LocalTime l;
    l.year = t.date().year();
    l.month = t.date().month();
    l.day = t.date().day();
    l.hour = t.time().hour();
    l.minute = t.time().minute();
    l.second = t.time().second();
    l.weekday = t.date().dayOfWeek();
    return l;
}

QString listFolderText(QString f)
{
    // The same trimming as parentFolderName: "d:\x\" becomes "d:\x", and "d:" becomes "d:\".
    while (f.size() > 3 && (f.endsWith(QLatin1Char('\\')) || f.endsWith(QLatin1Char('/'))))
        f.chop(1);
    if (f.size() == 2 && f[1] == QLatin1Char(':'))
        f += QLatin1Char('\\');
    return f;
}

bool matchesPattern(const QString &name, const QString &patterns)
{
    // An empty pattern list means "*.*"; the name goes through lowerKey to match the lowered
    // patterns.
    const QStringList lowered = HostAccess::splitPatterns(patterns.isEmpty() ? QStringLiteral("*.*") : patterns);
    return HostAccess::matchesLowered(lowered, DriveMap::lowerKey(name));
}

} // namespace Fs
