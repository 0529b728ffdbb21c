/*
 * Answers name questions and creates files within one folder that is resolved once. On Unix the
 * constructor opens the folder as a descriptor; later lookups, stats and writes are made relative
 * to it, so they stay in that folder even if its path is renamed. Names come from a NameIndex,
 * taken lazily from a background read, from the run's FolderReads, or from a fresh read. Claimed
 * names are added to it, and the destructor hands it back to FolderReads. Where no descriptor was
 * opened, the methods fall back to path-based Fs calls and a set of lowered claimed names.
 */
#include "FolderFiles.h"

#include "FileSystem.h"
#include "FolderReads.h"
#include "HostAccess.h"

#include <QFile>

#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Fs
{

FolderFiles::FolderFiles(const QString &folder, FolderReads *reads) : m_folder(folder), m_reads(reads)
{
#ifdef Q_OS_UNIX
    DriveMap::Kind kind = DriveMap::Kind::Missing;
    const QString host = DriveMap::toHost(folder, &kind, reads);
    // Returns before opening anything, so m_host and m_id stay unset for a missing folder or a
    // file.
    if (host.isEmpty() || kind == DriveMap::Kind::Missing || kind == DriveMap::Kind::File)
        return;
    m_fd = ::open(QFile::encodeName(host).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    // m_id comes from the opened descriptor, so it identifies the folder actually opened even if
    // the path changes afterwards.
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0) {
        m_host = host;
        m_id = {quint64(st.st_dev), quint64(st.st_ino), true};
    }
#else
    m_id = folderId(folder);
#endif
}

FolderFiles::~FolderFiles()
{
    // A read still running on another thread is waited for before the descriptor it reads from is
    // closed.
    if (m_reading.isValid())
        m_reading.wait();
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
    // The names, with the files written, stay the run's for its later questions.
    if (m_reads && m_listing)
        m_reads->putNames(m_host, std::move(*m_listing));
#endif
}

std::optional<FolderFiles::Entry> FolderFiles::find(const QString &name)
{
#ifdef Q_OS_UNIX
    // The listing is fetched on the first question and then kept; a background read started by
    // readAhead is taken first.
    if (!m_listing) {
        // What the run has read of the folder serves, rather than a second copy of a folder of
        // a hundred thousand names.
        m_listing = m_reading.isValid() ? m_reading.take()
                    : m_reads          ? m_reads->takeNames(m_host)
                                       : NameIndex::readFolderAt(m_fd);
    }
    const std::optional<NameIndex::Found> it = m_listing->find(name);
    if (!it)
        return std::nullopt;
    if (it->name != name) {
        // Another spelling answers only where the exact name is not there.
        struct stat st;
        // AT_SYMLINK_NOFOLLOW reports a link as itself, the same way exactKind does in the path
        // lookup.
        if (::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return Entry{name, S_ISLNK(st.st_mode)   ? DriveMap::Kind::Unknown
                               : S_ISREG(st.st_mode) ? DriveMap::Kind::File
                               : S_ISDIR(st.st_mode) ? DriveMap::Kind::Folder
                                                     : DriveMap::Kind::Unknown};
    }
    return Entry{it->name, it->kind};
#else
    Q_UNUSED(name);
    return std::nullopt;
#endif
}

bool FolderFiles::exists(const QString &name)
{
    // In the fallback, names claimed earlier count as present, compared in lower case, even before
    // they exist on disk.
    if (m_fd < 0)
        return m_claimed.contains(name.toLower()) || fileExists(m_folder + name);
#ifdef Q_OS_UNIX
    const std::optional<Entry> e = find(name);
    if (!e || e->kind == DriveMap::Kind::Folder)
        return false;
    if (e->kind == DriveMap::Kind::File)
        return true;
    struct stat st;
    // An Unknown entry, such as a link, is stat'ed following links and counts only if it ends at a
    // regular file.
    return ::fstatat(m_fd, QFile::encodeName(e->name).constData(), &st, 0) == 0 && S_ISREG(st.st_mode);
#else
    return false;
#endif
}

Created FolderFiles::write(const QString &name, const QByteArray &bytes)
{
    const Claim c = claim(name);
    const Created created = writeClaimed(c, bytes);
    // Only a failed write gives the name back; Exists keeps the claim, since another file already
    // holds the name.
    if (created == Created::Failed)
        release(c);
    return created;
}

FolderFiles::Claim FolderFiles::claim(const QString &name)
{
    Claim c;
    c.name = name;
    if (m_fd < 0) {
        c.added = !m_claimed.contains(name.toLower());
        m_claimed.insert(name.toLower());
        return c;
    }
#ifdef Q_OS_UNIX
    const std::optional<Entry> e = find(name);
    // An existing entry's spelling is used, so writing "A.SET" where "a.set" exists targets
    // "a.set" and comes back Exists.
    c.host = QFile::encodeName(e ? e->name : name);
    // Later names are chosen as if the write had already happened.
    if (!e) {
        m_listing->add(c.host.constData(), size_t(c.host.size()), DriveMap::Kind::File);
        c.added = true;
    }
#endif
    return c;
}

Created FolderFiles::writeClaimed(const Claim &claim, const QByteArray &bytes) const
{
    if (m_fd < 0)
        return createFile(m_folder + claim.name, bytes);
#ifdef Q_OS_UNIX
    if (HostAccess::faulty(Op::Write, m_folder + claim.name))
        return Created::Failed;
    // Writes relative to the folder descriptor, under the host bytes chosen when the name was
    // claimed.
    return HostAccess::writeWholeAt(m_fd, claim.host, bytes);
#else
    return Created::Failed;
#endif
}

void FolderFiles::release(const Claim &claim)
{
    // A claim on a name that already existed added nothing, so nothing is taken back.
    if (!claim.added)
        return;
    if (m_fd < 0)
        m_claimed.remove(claim.name.toLower());
    else if (m_listing)
        m_listing->remove(QFile::decodeName(claim.host));
}

void FolderFiles::readAhead()
{
#ifdef Q_OS_UNIX
    // Nothing starts without an open folder, while the listing is already held, or while a read is
    // running.
    if (m_fd < 0 || m_listing || m_reading.isValid())
        return;
    // With reads, FolderReads runs the read, so takeNames later returns it; otherwise the lambda
    // captures the descriptor by value.
    if (m_reads)
        m_reads->readAhead(m_host);
    else
        m_reading = Background::run([fd = m_fd] { return NameIndex::readFolderAt(fd); });
#endif
}

} // namespace Fs
