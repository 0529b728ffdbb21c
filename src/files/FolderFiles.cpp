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

struct FolderFiles::Listing {
    NameIndex names;
};

FolderFiles::FolderFiles(const QString &folder, FolderReads *reads) : m_folder(folder), m_reads(reads)
{
#ifdef Q_OS_UNIX
    DriveMap::Kind kind = DriveMap::Kind::Missing;
    const QString host = DriveMap::toHost(folder, &kind, reads);
    if (host.isEmpty() || kind == DriveMap::Kind::Missing || kind == DriveMap::Kind::File)
        return;
    m_fd = ::open(QFile::encodeName(host).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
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
    collectWritten({}, true);
    m_queue.reset();
    if (m_reading.isValid())
        m_reading.wait();
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
    // The names, with the files written, stay the run's for its later questions.
    if (m_reads && m_listing)
        m_reads->putNames(m_host, std::move(m_listing->names));
#endif
}

std::optional<FolderFiles::Entry> FolderFiles::find(const QString &name)
{
#ifdef Q_OS_UNIX
    if (!m_listing) {
        m_listing = std::make_unique<Listing>();
        // What the run has read of the folder serves, rather than a second copy of a folder of
        // a hundred thousand names.
        m_listing->names = m_reading.isValid() ? m_reading.take()
                           : m_reads          ? m_reads->takeNames(m_host)
                                              : NameIndex::readFolderAt(m_fd);
    }
    const std::optional<NameIndex::Found> it = m_listing->names.find(name);
    if (!it)
        return std::nullopt;
    if (it->name != name) {
        // Another spelling answers only where the exact name is not there.
        struct stat st;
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
    if (m_fd < 0)
        return fileExists(m_folder + name);
#ifdef Q_OS_UNIX
    const std::optional<Entry> e = find(name);
    if (!e || e->kind == DriveMap::Kind::Folder)
        return false;
    if (e->kind == DriveMap::Kind::File)
        return true;
    struct stat st;
    return ::fstatat(m_fd, QFile::encodeName(e->name).constData(), &st, 0) == 0 && S_ISREG(st.st_mode);
#else
    return false;
#endif
}

Created FolderFiles::write(const QString &name, const QByteArray &bytes)
{
    if (m_fd < 0)
        return createFile(m_folder + name, bytes);
#ifdef Q_OS_UNIX
    if (HostAccess::faulty(Op::Write, m_folder + name))
        return Created::Failed;
    const std::optional<Entry> e = find(name);
    const QByteArray host = QFile::encodeName(e ? e->name : name);
    const Created c = HostAccess::writeWholeAt(m_fd, host, bytes);
    // No spelling of the name was known: it is there now, written here or by another.
    if (!e && c != Created::Failed)
        m_listing->names.add(host.constData(), size_t(host.size()), DriveMap::Kind::File);
    return c;
#else
    return Created::Failed;
#endif
}

void FolderFiles::readAhead()
{
#ifdef Q_OS_UNIX
    if (m_fd < 0 || m_listing || m_reading.isValid())
        return;
    if (m_reads)
        m_reads->readAhead(m_host);
    else
        m_reading = Background::run([fd = m_fd] { return NameIndex::readFolderAt(fd); });
#endif
}

bool FolderFiles::waitForWrites(const std::function<bool()> &stop)
{
    return !m_queue || m_queue->waitUntilFewer(1, stop);
}

void FolderFiles::cancelWrites()
{
    if (m_queue)
        m_queue->cancel();
}

bool FolderFiles::writesNextHere() const
{
    return m_fd < 0 || (m_queue && !m_queue->hasRoom());
}

bool FolderFiles::waitForRoom(const std::function<bool()> &stop)
{
    return !m_queue || m_queue->waitUntilFewer(WriteQueue::maxInFlight, stop);
}

void FolderFiles::writeLater(const QString &name, const QByteArray &bytes)
{
    HandedOver handed;
#ifdef Q_OS_UNIX
    if (m_fd >= 0) {
        if (!m_queue)
            m_queue = std::make_unique<WriteQueue>(m_fd);
        // The worker has enough to do: this one is written here meanwhile.
        if (!m_queue->hasRoom()) {
            handed.doneHere = write(name, bytes);
            m_handedOver.push_back(std::move(handed));
            return;
        }
        const std::optional<Entry> e = find(name);
        handed.host = QFile::encodeName(e ? e->name : name);
        // Later names are chosen as if the write had already happened.
        if (!e) {
            m_listing->names.add(handed.host.constData(), size_t(handed.host.size()), DriveMap::Kind::File);
            handed.added = true;
        }
        handed.outcome = std::make_shared<std::atomic<int>>(WriteQueue::Open);
        m_queue->handOver(handed.host, bytes, m_folder + name, handed.outcome);
        m_handedOver.push_back(std::move(handed));
        return;
    }
#endif
    handed.doneHere = write(name, bytes);
    m_handedOver.push_back(std::move(handed));
}

void FolderFiles::collectWritten(const std::function<void(std::optional<Created>)> &ended, bool wait)
{
    if (wait && m_queue)
        m_queue->waitForAll();
    while (!m_handedOver.empty()) {
        HandedOver &h = m_handedOver.front();
        const int outcome = h.outcome                            ? h.outcome->load()
                            : h.doneHere == Created::Written ? WriteQueue::Written
                            : h.doneHere == Created::Exists  ? WriteQueue::Exists
                                                             : WriteQueue::Failed;
        if (outcome == WriteQueue::Open)
            break;
        // A name another writer took meanwhile stays taken.
        if ((outcome == WriteQueue::Failed || outcome == WriteQueue::NotStarted) && h.added)
            m_listing->names.remove(QFile::decodeName(h.host));
        m_handedOver.pop_front();
        if (!ended)
            continue;
        // A write dropped by a cancel never began: it has neither worked nor failed.
        if (outcome == WriteQueue::NotStarted)
            ended(std::nullopt);
        else
            ended(outcome == WriteQueue::Written  ? Created::Written
                  : outcome == WriteQueue::Exists ? Created::Exists
                                                  : Created::Failed);
    }
}

} // namespace Fs
