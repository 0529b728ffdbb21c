#include "FileSystem.h"

#include "DriveMap.h"
#include "NameIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <numeric>
#include <string_view>
#include <thread>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <io.h>
#include <windows.h>
#endif

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

std::function<bool(Fs::Op, const QString &)> g_fault;
std::function<void(const QString &)> g_beforeReplace;

// What tells one version of a file from another without reading it.
struct Version {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    bool operator==(const Version &o) const
    {
        return exists == o.exists && size == o.size && modifiedNs == o.modifiedNs && inode == o.inode;
    }
};

Version versionOf(const QString &host)
{
    Version v;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(host).constData(), &st) != 0)
        return v;
    v.exists = true;
    v.size = st.st_size;
    v.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    v.inode = st.st_ino;
#else
    const QFileInfo fi(host);
    if (!fi.exists())
        return v;
    v.exists = true;
    v.size = fi.size();
    v.modifiedNs = fi.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return v;
}

#ifdef Q_OS_UNIX
// Creates or overwrites a file relative to an open folder: open, write and close, nothing more,
// since thousands of set files are written in one run. A link at that name could point
// anywhere: refused like a file that cannot be written. An incomplete file (a full disk) is
// removed: it would look like a job and make later runs avoid its name.
bool writeWholeAt(int dirFd, const QByteArray &name, const QByteArray &bytes)
{
    const int fd =
        ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        data += n;
        left -= n;
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlinkat(dirFd, name.constData(), 0);
    return ok;
}
#endif

bool faulty(Fs::Op op, const QString &path)
{
    return g_fault && g_fault(op, path);
}

// A file of its own, not a folder. Windows: asked of the system itself, since Qt takes a shortcut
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

// The read-only attribute; elsewhere the owner's write bit stands for it.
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

QString folderHost(const QString &path)
{
    return DriveMap::toHost(path);
}

// "*" any run, "?" one character; both sides already lower case.
bool globMatch(const QString &pattern, const QString &name)
{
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

QStringList splitPatterns(const QString &patterns)
{
    QStringList out;
    for (const QString &p : patterns.split(QLatin1Char(';'))) {
        const QString t = p.trimmed().toLower();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

// Both the patterns and the name in lower case.
bool matchesLowered(const QStringList &lowered, const QString &n)
{
    for (const QString &p : lowered) {
        // "*.*" lists every file, also those without an extension, as on Windows.
        if (p == QLatin1String("*.*") || globMatch(p, n))
            return true;
    }
    return false;
}

#ifdef Q_OS_UNIX
// Writes a new version of a file into a temporary file beside it and puts it in its place
// only when every byte is on the disk: written, synced and of the expected size.
class AtomicWriter
{
public:
    explicit AtomicWriter(const QString &host) : m_target(QFile::encodeName(host))
    {
        struct stat old;
        const bool hadOld = ::stat(m_target.constData(), &old) == 0;
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_temp = m_target + ".zerbalo-" + QByteArray::number(quint64(::getpid())) + '-' +
                     QByteArray::number(attempt);
            m_fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd >= 0 && hadOld)
            ::fchmod(m_fd, old.st_mode & 07777);
    }
    ~AtomicWriter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_done && !m_temp.isEmpty())
            ::unlink(m_temp.constData());
    }
    bool isOpen() const { return m_fd >= 0; }
    bool write(const char *data, qint64 size)
    {
        while (size > 0 && m_ok) {
            const ssize_t n = ::write(m_fd, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_ok = false;
                break;
            }
            data += n;
            size -= n;
            m_written += n;
        }
        return m_ok;
    }
    // `lastCheck` may still refuse (the tests' fault hook) once the text is on the disk.
    bool commit(const std::function<bool()> &lastCheck)
    {
        struct stat st;
        if (!m_ok || ::fsync(m_fd) != 0 || ::fstat(m_fd, &st) != 0 || st.st_size != m_written)
            return false;
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 || (lastCheck && !lastCheck()))
            return false;
        if (::rename(m_temp.constData(), m_target.constData()) != 0)
            return false;
        m_done = true;
        return true;
    }

private:
    QByteArray m_target;
    QByteArray m_temp;
    int m_fd = -1;
    bool m_ok = true;
    bool m_done = false;
    qint64 m_written = 0;
};
#else
// The same promise with the system's own replace: QSaveFile would take a ".lnk" for a link to
// follow.
class AtomicWriter
{
public:
    explicit AtomicWriter(const QString &host) : m_target(host)
    {
        for (int attempt = 0; attempt < 100 && !m_file.isOpen(); ++attempt) {
            m_file.setFileName(
                host + QStringLiteral(".zerbalo-%1-%2").arg(QCoreApplication::applicationPid()).arg(attempt));
            if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                break;
        }
    }
    ~AtomicWriter()
    {
        if (m_file.isOpen())
            m_file.close();
        if (!m_done && !m_file.fileName().isEmpty())
            QFile::remove(m_file.fileName());
    }
    bool isOpen() const { return m_file.isOpen(); }
    bool write(const char *data, qint64 size)
    {
        m_ok = m_ok && m_file.write(data, size) == size;
        m_written += size;
        return m_ok;
    }
    bool commit(const std::function<bool()> &lastCheck)
    {
        if (!m_ok || !m_file.flush() || !::FlushFileBuffers(HANDLE(::_get_osfhandle(m_file.handle()))))
            return false;
        m_file.close();
        if (m_file.error() != QFileDevice::NoError || QFileInfo(m_file.fileName()).size() != m_written ||
            (lastCheck && !lastCheck()))
            return false;
        // A reader that has the file open (Topas reading its queue, a virus scanner) holds the
        // replace up for a moment: it is tried again for up to two seconds.
        const QString fromText = QDir::toNativeSeparators(m_file.fileName());
        const QString toText = QDir::toNativeSeparators(m_target);
        const auto *from = reinterpret_cast<const wchar_t *>(fromText.utf16());
        const auto *to = reinterpret_cast<const wchar_t *>(toText.utf16());
        bool moved = false;
        for (int attempt = 0; attempt < 40 && !moved; ++attempt) {
            moved = ::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
            const DWORD error = moved ? 0 : ::GetLastError();
            if (!moved && error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
                break;
            if (!moved)
                ::Sleep(50);
        }
        if (!moved)
            return false;
        m_done = true;
        return true;
    }

private:
    QString m_target;
    QFile m_file;
    bool m_ok = true;
    bool m_done = false;
    qint64 m_written = 0;
};
#endif

} // namespace

namespace Fs
{

void setFaultForTests(std::function<bool(Op, const QString &)> fault)
{
    g_fault = std::move(fault);
}

bool fileExists(const QString &path)
{
    DriveMap::Kind kind = DriveMap::Kind::Missing;
    const QString host = DriveMap::toHost(path, &kind);
    if (host.isEmpty() || kind == DriveMap::Kind::Missing || kind == DriveMap::Kind::Folder)
        return false;
    return kind == DriveMap::Kind::File || isPlainFile(host);
}

bool folderExists(const QString &path)
{
    DriveMap::Kind kind = DriveMap::Kind::Missing;
    const QString host = DriveMap::toHost(path, &kind);
    if (host.isEmpty() || kind == DriveMap::Kind::Missing || kind == DriveMap::Kind::File)
        return false;
    return kind == DriveMap::Kind::Folder || QFileInfo(host).isDir();
}

bool createFolder(const QString &path)
{
    const QString host = folderHost(path);
    if (host.isEmpty() || !QDir().mkdir(host))
        return false;
    DriveMap::noteCreated(host, DriveMap::Kind::Folder);
    return true;
}

ReadResult readAll(const QString &path, qint64 maxBytes)
{
    ReadResult r;
    const QString host = DriveMap::toHost(path);
    const QFileInfo fi(host);
    if (host.isEmpty() || !isPlainFile(host)) {
        r.status = ReadStatus::Missing;
        return r;
    }
    if (maxBytes >= 0 && fi.size() > maxBytes) {
        r.status = ReadStatus::TooLarge;
        return r;
    }
    QFile f(host);
    if (faulty(Op::Read, path) || !f.open(QIODevice::ReadOnly)) {
        r.status = ReadStatus::Unreadable;
        return r;
    }
    r.bytes = f.readAll();
    r.status = f.error() == QFileDevice::NoError ? ReadStatus::Ok : ReadStatus::Unreadable;
    return r;
}

ReadResult readHead(const QString &path, qint64 maxBytes, bool *truncated)
{
    ReadResult r;
    *truncated = false;
    const QString host = DriveMap::toHost(path);
    if (host.isEmpty() || !isPlainFile(host))
        return r;
    QFile f(host);
    if (faulty(Op::Read, path) || !f.open(QIODevice::ReadOnly)) {
        r.status = ReadStatus::Unreadable;
        return r;
    }
    r.bytes = f.read(maxBytes);
    *truncated = !f.atEnd();
    r.status = f.error() == QFileDevice::NoError ? ReadStatus::Ok : ReadStatus::Unreadable;
    return r;
}

ReadStatus readHeadInChunks(const QString &path, qint64 maxBytes, bool *truncated,
                            const std::function<void(QByteArrayView)> &chunk)
{
    *truncated = false;
    const QString host = DriveMap::toHost(path);
    if (host.isEmpty() || !isPlainFile(host))
        return ReadStatus::Missing;
    QFile f(host);
    if (faulty(Op::Read, path) || !f.open(QIODevice::ReadOnly))
        return ReadStatus::Unreadable;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (qint64 left = maxBytes; left > 0;) {
        const qint64 n = f.read(buffer.data(), std::min<qint64>(left, buffer.size()));
        if (n < 0)
            return ReadStatus::Unreadable;
        if (n == 0)
            break;
        chunk(QByteArrayView(buffer.constData(), n));
        left -= n;
    }
    *truncated = !f.atEnd();
    return f.error() == QFileDevice::NoError ? ReadStatus::Ok : ReadStatus::Unreadable;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    const QString host = DriveMap::toHost(path);
    if (host.isEmpty())
        return false;
    if (faulty(Op::Write, path))
        return false;
#ifdef Q_OS_UNIX
    const bool ok = writeWholeAt(AT_FDCWD, QFile::encodeName(host), bytes);
    if (ok)
        DriveMap::noteCreated(host);
    return ok;
#else
    if (QFileInfo(host).isSymLink())
        return false;
    QFile f(host);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool ok = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    ok = ok && f.error() == QFileDevice::NoError;
    if (!ok)
        f.remove();
    else
        DriveMap::noteCreated(host);
    return ok;
#endif
}

namespace
{

// A thread for `work`, or none (not joinable) where the system has none to give: the caller
// then does the work itself.
template <class F> std::thread threadFor(F &&work)
{
    try {
        return std::thread(std::forward<F>(work));
    } catch (const std::system_error &) {
        return std::thread();
    }
}

// Work done on another thread, its result taken once; joined at the latest when destroyed.
template <class T> struct Background {
    T result;
    std::thread thread;
    ~Background()
    {
        if (thread.joinable())
            thread.join();
    }
    T take()
    {
        if (thread.joinable())
            thread.join();
        return std::move(result);
    }
};

// Null where no thread is to be had.
template <class T> std::unique_ptr<Background<T>> inBackground(std::function<T()> work)
{
    auto b = std::make_unique<Background<T>>();
    b->thread = threadFor([p = b.get(), work = std::move(work)] { p->result = work(); });
    return b->thread.joinable() ? std::move(b) : nullptr;
}

} // namespace

struct FolderFiles::Entry {
    QString name;
    DriveMap::Kind kind = DriveMap::Kind::Unknown;
};

struct FolderFiles::Listing {
    NameIndex names;
};

// The writes handed over to the folder's threads, and what became of them. A thread takes a
// run of waiting writes at once and says how they ended at once: a lock per file would cost the
// two sides more waiting on each other than the writes themselves. Two threads: a file's
// system calls hold the folder only while its name is made, so one thread writes and closes
// while the other creates.
struct FolderFiles::Writer {
    struct Job {
        QByteArray host;
        QByteArray bytes;
        bool refused = false;
    };
    // What the asking side remembers of a write until it has ended.
    struct HandedOver {
        QByteArray host;
        bool added = false; // the name joined the listing when it was handed over
    };
    static constexpr int threadCount = 2;
    // Enough to keep the threads busy; few enough that a cancelled run waits for no more than
    // a moment, and that little memory is held.
    static constexpr size_t maxWaiting = 64;
    static constexpr size_t maxTaken = maxWaiting / threadCount;
    enum Outcome : char { Open, Written, Failed };

    // The asking side's alone.
    std::deque<HandedOver> handedOver;
    std::vector<bool> endedHere;

    std::mutex mutex;
    std::condition_variable wake; // the threads: work has come, or the end
    std::condition_variable room; // the asking side: room for more, or everything written
    std::deque<Job> waiting;
    // Every write handed over and not yet said to have ended, oldest first: runs end in any
    // order, the asking side hears of them in the order handed over.
    std::deque<Outcome> outcomes;
    quint64 firstOutcome = 0; // the number of the write at outcomes.front()
    quint64 nextTaken = 0;    // the number of the write at waiting.front()
    std::vector<bool> ended;
    bool stop = false;
    std::vector<std::thread> threads;
    bool withoutThreads = false; // none was to be had: not asked again for every write

    // False where the system has no thread to give: the writes are then done by the caller.
    bool start(int folderFd)
    {
        for (int i = 0; i < threadCount; ++i) {
            std::thread t = threadFor([this, folderFd] { run(folderFd); });
            if (!t.joinable())
                break;
            threads.push_back(std::move(t));
        }
        return !threads.empty();
    }

    void run(int folderFd)
    {
        std::vector<Job> batch;
        std::vector<Outcome> results;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !waiting.empty(); });
            if (waiting.empty())
                return;
            const quint64 first = nextTaken;
            const auto count = qsizetype(std::min(waiting.size(), maxTaken));
            std::move(waiting.begin(), waiting.begin() + count, std::back_inserter(batch));
            waiting.erase(waiting.begin(), waiting.begin() + count);
            nextTaken += quint64(count);
            lock.unlock();
            room.notify_one();
            for (Job &job : batch) {
#ifdef Q_OS_UNIX
                const bool ok = !job.refused && writeWholeAt(folderFd, job.host, job.bytes);
#else
                // Not used there: the folder is never open as a descriptor.
                Q_UNUSED(folderFd);
                Q_UNUSED(job);
                const bool ok = false;
#endif
                results.push_back(ok ? Written : Failed);
            }
            batch.clear();
            lock.lock();
            // This run's outcomes are still held: only ended ones leave the front.
            std::copy(results.begin(), results.end(), outcomes.begin() + qsizetype(first - firstOutcome));
            results.clear();
            while (!outcomes.empty() && outcomes.front() != Open) {
                ended.push_back(outcomes.front() == Written);
                outcomes.pop_front();
                ++firstOutcome;
            }
            room.notify_one();
        }
    }

    // Also takes over what has ended meanwhile, under the same lock.
    void handOver(Job job)
    {
        std::unique_lock lock(mutex);
        room.wait(lock, [this] { return waiting.size() < maxWaiting; });
        waiting.push_back(std::move(job));
        outcomes.push_back(Open);
        takeEnded();
        lock.unlock();
        wake.notify_one();
    }

    void waitForAll()
    {
        std::unique_lock lock(mutex);
        room.wait(lock, [this] { return outcomes.empty(); });
        takeEnded();
    }

    void takeEnded()
    {
        endedHere.insert(endedHere.end(), ended.begin(), ended.end());
        ended.clear();
    }

    ~Writer()
    {
        if (threads.empty())
            return;
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        for (std::thread &t : threads)
            t.join();
    }
};

#ifdef Q_OS_UNIX
namespace
{

// A folder's names being read on another thread.
using FolderRead = Background<NameIndex>;

// Folders read ahead for a run to come within the same Batch (see readFolderAhead).
struct FolderAhead {
    QString host;
    int batch = 0;
    int changes = 0;
    std::unique_ptr<FolderRead> read;
};
std::vector<FolderAhead> g_foldersAhead;

std::unique_ptr<FolderRead> takeFolderAhead(const QString &host)
{
    std::unique_ptr<FolderRead> found;
    const int batch = DriveMap::batchGeneration();
    for (auto it = g_foldersAhead.begin(); it != g_foldersAhead.end();) {
        if (it->batch != batch) {
            it = g_foldersAhead.erase(it);
        } else if (it->host == host) {
            // A change of the program's own since the read started may be missing from it.
            if (it->changes == DriveMap::changeCount())
                found = std::move(it->read);
            it = g_foldersAhead.erase(it);
        } else {
            ++it;
        }
    }
    return found;
}

} // namespace
#endif

void readFolderAhead(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int batch = DriveMap::batchGeneration();
    if (batch == 0 || std::thread::hardware_concurrency() < 2)
        return;
    DriveMap::Kind kind = DriveMap::Kind::Missing;
    const QString host = DriveMap::toHost(folder, &kind);
    if (host.isEmpty() || kind == DriveMap::Kind::Missing || kind == DriveMap::Kind::File)
        return;
    takeFolderAhead(QString()); // drops those of an earlier Batch
    for (const FolderAhead &a : g_foldersAhead)
        if (a.host == host)
            return;
    std::unique_ptr<FolderRead> read =
        inBackground<NameIndex>([host] { return NameIndex::readFolder(host); });
    if (read)
        g_foldersAhead.push_back({host, batch, DriveMap::changeCount(), std::move(read)});
#else
    Q_UNUSED(folder);
#endif
}

struct FolderFiles::Reading {
#ifdef Q_OS_UNIX
    std::unique_ptr<FolderRead> read;
#endif
};

FolderFiles::FolderFiles(const QString &folder) : m_folder(folder)
{
#ifdef Q_OS_UNIX
    DriveMap::Kind kind = DriveMap::Kind::Missing;
    const QString host = DriveMap::toHost(folder, &kind);
    if (host.isEmpty() || kind == DriveMap::Kind::Missing || kind == DriveMap::Kind::File)
        return;
    m_fd = ::open(QFile::encodeName(host).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0)
        m_host = host;
#endif
}

FolderFiles::~FolderFiles()
{
    if (m_writer)
        collectWritten({}, true);
    m_writer.reset();
    m_reading.reset();
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_changed && m_listing)
        DriveMap::noteFolderChanged(m_host, std::move(m_listing->names));
    else if (m_changed)
        DriveMap::noteFolderChanged(m_host);
#endif
}

std::optional<FolderFiles::Entry> FolderFiles::find(const QString &name)
{
#ifdef Q_OS_UNIX
    if (!m_listing && !m_reading)
        takeReadOrListing();
    if (!m_listing) {
        m_listing = std::make_unique<Listing>();
        if (m_reading) {
            m_listing->names = m_reading->read->take();
            m_reading.reset();
        } else {
            m_listing->names = NameIndex::readFolderAt(m_fd);
        }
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

bool FolderFiles::write(const QString &name, const QByteArray &bytes)
{
    if (m_fd < 0)
        return writeFile(m_folder + name, bytes);
#ifdef Q_OS_UNIX
    if (g_fault && faulty(Op::Write, m_folder + name))
        return false;
    const std::optional<Entry> e = find(name);
    const QByteArray host = QFile::encodeName(e ? e->name : name);
    if (!writeWholeAt(m_fd, host, bytes))
        return false;
    m_changed = true;
    // No spelling of the name was there: the new one joins the listing as it was written.
    if (!e)
        m_listing->names.add(host.constData(), size_t(host.size()), DriveMap::Kind::File);
    return true;
#else
    return false;
#endif
}

bool FolderFiles::takeReadOrListing()
{
#ifdef Q_OS_UNIX
    if (std::unique_ptr<FolderRead> read = takeFolderAhead(m_host)) {
        m_reading = std::make_unique<Reading>(Reading{std::move(read)});
        return true;
    }
    // A listing the path map holds and knows to be current serves, rather than a second copy
    // of a folder of a hundred thousand names.
    auto listing = std::make_unique<Listing>();
    if (DriveMap::takeFolderListing(m_host, &listing->names)) {
        m_listing = std::move(listing);
        return true;
    }
#endif
    return false;
}

void FolderFiles::readAhead()
{
#ifdef Q_OS_UNIX
    if (m_fd < 0 || m_listing || m_reading || takeReadOrListing())
        return;
    std::unique_ptr<FolderRead> read =
        inBackground<NameIndex>([fd = m_fd] { return NameIndex::readFolderAt(fd); });
    if (read) // else read when first asked
        m_reading = std::make_unique<Reading>(Reading{std::move(read)});
#endif
}

void FolderFiles::writeLater(const QString &name, const QByteArray &bytes)
{
    if (!m_writer)
        m_writer = std::make_unique<Writer>();
#ifdef Q_OS_UNIX
    // Without a thread of its own the writes are done here.
    if (m_fd >= 0 && m_writer->threads.empty() && !m_writer->withoutThreads)
        m_writer->withoutThreads = !m_writer->start(m_fd);
    if (!m_writer->threads.empty()) {
        Writer::Job job;
        Writer::HandedOver handed;
        // The hook is asked here, in the order of the writes, as write() asks it.
        job.refused = g_fault && faulty(Op::Write, m_folder + name);
        if (!job.refused) {
            const std::optional<Entry> e = find(name);
            handed.host = QFile::encodeName(e ? e->name : name);
            // Later names are chosen as if the write had already happened.
            if (!e) {
                m_listing->names.add(handed.host.constData(), size_t(handed.host.size()),
                                     DriveMap::Kind::File);
                handed.added = true;
            }
            job.host = handed.host;
            job.bytes = bytes;
        }
        m_writer->handedOver.push_back(std::move(handed));
        m_writer->handOver(std::move(job));
        return;
    }
#endif
    const bool ok = write(name, bytes);
    m_writer->handedOver.emplace_back();
    m_writer->endedHere.push_back(ok);
}

void FolderFiles::collectWritten(const std::function<void(bool written)> &ended, bool wait)
{
    if (!m_writer)
        return;
    if (wait && !m_writer->threads.empty())
        m_writer->waitForAll();
    for (const bool ok : m_writer->endedHere) {
        const Writer::HandedOver handed = std::move(m_writer->handedOver.front());
        m_writer->handedOver.pop_front();
        if (ok && !m_writer->threads.empty())
            m_changed = true;
        else if (handed.added)
            m_listing->names.remove(QFile::decodeName(handed.host));
        if (ended)
            ended(ok);
    }
    m_writer->endedHere.clear();
}

bool writeFileAtomic(const QString &path, const QByteArray &bytes)
{
    const QString host = DriveMap::toHost(path);
    if (host.isEmpty())
        return false;
    AtomicWriter writer(host);
    if (!writer.isOpen() || !writer.write(bytes.constData(), bytes.size()))
        return false;
    // A fault injected here strikes after the new text is on disk, before it replaces the file.
    if (!writer.commit([&] { return !faulty(Op::Write, path); }))
        return false;
    DriveMap::noteCreated(host);
    return true;
}

void setBeforeReplaceForTests(std::function<void(const QString &)> hook)
{
    g_beforeReplace = std::move(hook);
}

namespace
{

enum class Attempt { Done, Changed, Failed };

// One copy of the old content and the tail into a new version, put in place unless the file
// changed since the copy began.
Attempt appendOnce(const QString &path, const QString &host, const QByteArray &tail, AppendResult &r)
{
    r = {};
    const Version before = versionOf(host);
    QFile old(host);
    const bool hadOld = isPlainFile(host);
    if (hadOld && (faulty(Op::Read, path) || !old.open(QIODevice::ReadOnly))) {
        r.status = AppendStatus::Unreadable;
        return Attempt::Failed;
    }
    AtomicWriter writer(host);
    if (!writer.isOpen())
        return Attempt::Failed;
    char last = '\n';
    if (hadOld) {
        QByteArray chunk(1 << 16, Qt::Uninitialized);
        for (;;) {
            const qint64 n = old.read(chunk.data(), chunk.size());
            if (n < 0) {
                r.status = AppendStatus::Unreadable;
                return Attempt::Failed;
            }
            if (n == 0)
                break;
            last = chunk[n - 1];
            r.oldSize += n;
            if (!writer.write(chunk.constData(), n))
                return Attempt::Failed;
        }
    }
    if (last != '\n' && last != '\r') {
        r.lineBreakAdded = true;
        if (!writer.write("\r\n", 2))
            return Attempt::Failed;
    }
    if (!writer.write(tail.constData(), tail.size()))
        return Attempt::Failed;
    // Windows cannot replace a file that is still open.
    old.close();
    bool changed = false;
    const bool done = writer.commit([&] {
        if (faulty(Op::Write, path))
            return false;
        if (g_beforeReplace)
            g_beforeReplace(path);
        changed = !(versionOf(host) == before);
        return !changed;
    });
    if (changed)
        return Attempt::Changed;
    if (!done)
        return Attempt::Failed;
    DriveMap::noteCreated(host);
    r.status = AppendStatus::Saved;
    return Attempt::Done;
}

} // namespace

AppendResult appendAtomic(const QString &path, const QByteArray &tail, int lockWaitMs)
{
    AppendResult r;
    const QString host = DriveMap::toHost(path);
    if (host.isEmpty())
        return r;
    QLockFile lock(host + QStringLiteral(".lock"));
    // A lock older than this belongs to a writer that hangs; one of a dead process is taken
    // over at once.
    lock.setStaleLockTime(5 * 60 * 1000);
    if (!lock.tryLock(lockWaitMs)) {
        r.status =
            lock.error() == QLockFile::LockFailedError ? AppendStatus::Locked : AppendStatus::WriteFailed;
        return r;
    }
    for (int attempt = 0; attempt < 50; ++attempt) {
        switch (appendOnce(path, host, tail, r)) {
        case Attempt::Done:
        case Attempt::Failed:
            return r;
        case Attempt::Changed:
            break; // copied again from what the other writer left
        }
    }
    r.status = AppendStatus::WriteFailed;
    return r;
}

bool deleteFile(const QString &path)
{
    const QString host = DriveMap::toHost(path);
    // A read-only file stays, as Windows keeps it (root may write anything elsewhere).
    if (host.isEmpty() || !isPlainFile(host) || isReadOnly(host))
        return false;
    if (!QFile::remove(host))
        return false;
    DriveMap::noteRemoved(host);
    return true;
}

qint64 fileLen(const QString &path)
{
    const QFileInfo fi(DriveMap::toHost(path));
    return fi.isFile() ? fi.size() : -1;
}

QDateTime fileDateTime(const QString &path)
{
    const QFileInfo fi(DriveMap::toHost(path));
    return fi.exists() ? fi.lastModified() : QDateTime();
}

QString extensionName(const QString &path)
{
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    const QString last = path.mid(sep + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.mid(dot + 1);
}

QString parentFolderName(const QString &path)
{
    QString p = path;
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

void HostNames::reserve(qsizetype names, qsizetype bytes)
{
    m_starts.reserve(size_t(names));
    m_bytes.reserve(bytes + names);
}

void HostNames::append(const char *name, size_t length)
{
    m_starts.push_back(m_bytes.size());
    m_bytes.append(name, qsizetype(length));
    m_bytes.append('\0');
}

std::vector<FileStat> statFiles(const QString &folder, const QStringList &names, const HostNames *hostNames)
{
    std::vector<FileStat> out(names.size());
    const QString host = folderHost(folder);
    if (host.isEmpty())
        return out;
#ifdef Q_OS_UNIX
    // Relative to an open folder, so the folder's path is walked once, not once per file.
    const int dirFd = ::open(QFile::encodeName(host).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return out;
    const bool known = hostNames && hostNames->size() == names.size();
    const auto statRange = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            struct statx st;
            if (::statx(dirFd, known ? hostNames->at(i) : QFile::encodeName(names[i]).constData(), 0,
                        STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME | STATX_CTIME, &st) != 0 ||
                !S_ISREG(st.stx_mode))
                continue;
            FileStat &f = out[i];
            f.ok = true;
            f.size = qint64(st.stx_size);
            f.modified = st.stx_mtime.tv_sec;
            f.created = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_mtime.tv_sec;
        }
    };
    // The date filters wait for a stat of every model: on a second core, half of them are asked
    // meanwhile (each call is the kernel's work alone, and the two halves share nothing).
    const qsizetype half = names.size() / 2;
    std::thread other;
    if (names.size() >= 4096 && std::thread::hardware_concurrency() > 1)
        other = threadFor([&] { statRange(half, names.size()); });
    statRange(0, other.joinable() ? half : names.size());
    if (other.joinable())
        other.join();
    ::close(dirFd);
#else
    Q_UNUSED(hostNames);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QFileInfo fi(host + QLatin1Char('/') + names[i]);
        if (!fi.isFile())
            continue;
        FileStat &f = out[i];
        f.ok = true;
        f.size = fi.size();
        f.modified = fi.lastModified().toSecsSinceEpoch();
        const QDateTime born = fi.birthTime();
        f.created = born.isValid() ? born.toSecsSinceEpoch() : f.modified;
    }
#endif
    return out;
}

qint64 folderStamp(const QString &folder)
{
    const QString host = folderHost(folder);
    if (host.isEmpty())
        return -1;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(host).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#else
    const QFileInfo fi(host);
    return fi.isDir() ? fi.lastModified().toMSecsSinceEpoch() * 1000000 : -1;
#endif
}

LocalTime localTime(qint64 secsSinceEpoch)
{
    LocalTime l;
#ifdef Q_OS_UNIX
    const time_t t = time_t(secsSinceEpoch);
    struct tm tm;
    if (!::localtime_r(&t, &tm))
        return l;
    l.year = tm.tm_year + 1900;
    l.month = tm.tm_mon + 1;
    l.day = tm.tm_mday;
    l.hour = tm.tm_hour;
    l.minute = tm.tm_min;
    l.second = tm.tm_sec;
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
    while (f.size() > 3 && (f.endsWith(QLatin1Char('\\')) || f.endsWith(QLatin1Char('/'))))
        f.chop(1);
    if (f.size() == 2 && f[1] == QLatin1Char(':'))
        f += QLatin1Char('\\');
    return f;
}

bool matchesPattern(const QString &name, const QString &patterns)
{
    const QStringList lowered = splitPatterns(patterns.isEmpty() ? QStringLiteral("*.*") : patterns);
    return matchesLowered(lowered, DriveMap::lowerKey(name));
}

namespace
{

// A host folder's listing, sorted as listFiles gives it. Touches nothing but the folder and
// its arguments, so that it can run on another thread. `everyName`, where given, receives
// every name of the folder (Unix).
QStringList listHostFolder(const QString &host, const QString &patterns, bool includeHidden,
                           HostNames *hostNames, NameIndex *everyName = nullptr);

// A listing read whole, with every name of the folder for the path map.
struct Listed {
    QStringList names;
    HostNames hostNames;
    NameIndex everyName;
    DriveMap::ReadStamp stamp;
};

// A listing read on another thread for a listFiles call to come (see listFilesAhead).
struct Ahead {
    QString host;
    QString patterns;
    bool includeHidden = false;
    int batch = 0;
    int changes = 0;
    std::unique_ptr<Background<Listed>> listed;
};
std::unique_ptr<Ahead> g_ahead;

} // namespace

void listFilesAhead(const QString &folder, const QString &patterns, bool includeHidden)
{
    g_ahead.reset();
    const int batch = DriveMap::batchGeneration();
    if (batch == 0 || std::thread::hardware_concurrency() < 2)
        return;
    const QString host = folderHost(folder);
    if (host.isEmpty())
        return;
    auto ahead = std::make_unique<Ahead>();
    ahead->host = host;
    ahead->patterns = patterns;
    ahead->includeHidden = includeHidden;
    ahead->batch = batch;
    ahead->changes = DriveMap::changeCount();
    ahead->listed = inBackground<Listed>([host, patterns, includeHidden] {
        Listed l;
        l.stamp = DriveMap::stampBeforeRead(host);
        l.names = listHostFolder(host, patterns, includeHidden, &l.hostNames,
                                 l.stamp.mtimeNs == -1 ? nullptr : &l.everyName);
        return l;
    });
    if (!ahead->listed)
        return;
    g_ahead = std::move(ahead);
}

QStringList listFiles(const QString &folder, const QString &patterns, bool includeHidden,
                      HostNames *hostNames)
{
    const QString host = folderHost(folder);
    if (host.isEmpty())
        return {};
    if (g_ahead) {
        std::unique_ptr<Ahead> ahead = std::move(g_ahead);
        // Only within the Batch it was started in, and with no change of the program's own since.
        if (ahead->host == host && ahead->patterns == patterns && ahead->includeHidden == includeHidden &&
            ahead->batch == DriveMap::batchGeneration() && ahead->changes == DriveMap::changeCount()) {
            Listed l = ahead->listed->take();
            // The same read answers the path map's questions about the folder (such as whether
            // the queue is there in another spelling).
            if (l.stamp.mtimeNs != -1)
                DriveMap::noteFolderRead(host, l.stamp, std::move(l.everyName));
            if (hostNames)
                *hostNames = std::move(l.hostNames);
            return std::move(l.names);
        }
        // Another listing: the one read ahead waits for its own call while its Batch lasts.
        if (ahead->batch == DriveMap::batchGeneration())
            g_ahead = std::move(ahead);
    }
    return listHostFolder(host, patterns, includeHidden, hostNames);
}

namespace
{

QStringList listHostFolder(const QString &host, const QString &patterns, bool includeHidden,
                           HostNames *hostNames, NameIndex *everyName)
{
    const QStringList lowered = splitPatterns(patterns.isEmpty() ? QStringLiteral("*.*") : patterns);
    QStringList names;
    QStringList keys;
    // The taken names' own bytes, one after another, where the host has them.
    QByteArray raws;
    std::vector<qsizetype> rawEnds;
    const auto take = [&](const QString &n) {
        QString key = DriveMap::lowerKey(n);
        if (!matchesLowered(lowered, key))
            return false;
        names.append(n);
        keys.append(std::move(key));
        return true;
    };
#ifdef Q_OS_UNIX
    // Patterns that only ask for an ending ("*.que") are checked on the name's own bytes
    // first: the queue view would otherwise decode every set file of the folder to drop it.
    // Such an ending is plain ASCII, which no other character turns into in lower case.
    std::vector<QByteArray> endings;
    for (const QString &p : lowered) {
        bool plain = p.size() > 2 && p.startsWith(QLatin1String("*.")) && p != QLatin1String("*.*");
        for (qsizetype i = 2; plain && i < p.size(); ++i)
            plain = p[i].unicode() < 0x80 && (p[i].isLetterOrNumber() || p[i] == QLatin1Char('_'));
        if (!plain) {
            endings.clear();
            break;
        }
        endings.push_back(p.mid(1).toLatin1());
    }
    const auto mayMatch = [&endings](const char *raw, size_t length) {
        if (endings.empty())
            return true;
        for (const QByteArray &e : endings)
            if (length >= size_t(e.size()) &&
                qstrnicmp(raw + length - size_t(e.size()), e.constData(), size_t(e.size())) == 0)
                return true;
        return false;
    };
    // One pass over the folder; the entry type comes with the name on most file systems,
    // so only links and unknown entries cost a stat.
    DIR *dir = ::opendir(QFile::encodeName(host).constData());
    if (!dir)
        return {};
    const int dirFd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        const char *raw = e->d_name;
        if (everyName)
            everyName->addEntry(raw, e->d_type);
        if (raw[0] == '.' && (!includeHidden || raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        const size_t length = std::strlen(raw);
        if (!mayMatch(raw, length))
            continue;
        bool regular = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            regular = ::fstatat(dirFd, raw, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (!regular)
            continue;
        const QString name = NameIndex::decodeName(raw, length);
        if (take(name) && hostNames) {
            // A name the file system's encoding cannot carry back is asked about as the program
            // spells it, as everywhere else: it stays the file that cannot be read.
            const bool roundTrip =
                !name.contains(QChar::ReplacementCharacter) || QFile::encodeName(name) == raw;
            if (roundTrip)
                raws.append(raw);
            else
                raws.append(QFile::encodeName(name));
            rawEnds.push_back(raws.size());
        }
    }
    ::closedir(dir);
#else
    Q_UNUSED(everyName);
    QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot;
    if (includeHidden)
        filters |= QDir::Hidden;
    const QStringList all = QDir(host).entryList(filters, QDir::Unsorted);
    for (const QString &n : all)
        take(n);
#endif
    // Sorting a hundred thousand names is most of a listing's cost: compare plain UTF-16 views
    // held side by side rather than going through QStringList for each comparison.
    // Names in one folder tend to share a beginning ("model_"): the four characters after it,
    // packed into one number, decide most comparisons without a loop over the characters.
    qsizetype common = keys.isEmpty() ? 0 : keys[0].size();
    for (qsizetype i = 1; i < keys.size() && common > 0; ++i) {
        const QString &k = keys[i];
        qsizetype c = 0;
        while (c < common && c < k.size() && k[c] == keys[0][c])
            ++c;
        common = c;
    }
    struct Item {
        quint64 prefix;
        std::u16string_view key;
        std::u16string_view name;
        qsizetype index;
    };
    std::vector<Item> items;
    items.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &k = keys[i];
        quint64 prefix = 0;
        for (qsizetype c = common; c < common + 4; ++c)
            prefix = (prefix << 16) | (c < k.size() ? k[c].unicode() : 0u);
        items.push_back({prefix,
                         std::u16string_view(reinterpret_cast<const char16_t *>(k.utf16()), size_t(k.size())),
                         std::u16string_view(reinterpret_cast<const char16_t *>(names[i].utf16()),
                                             size_t(names[i].size())),
                         i});
    }
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const Item &item : items)
        sorted.append(names[item.index]);
    if (hostNames) {
        *hostNames = HostNames();
        if (qsizetype(rawEnds.size()) == names.size()) {
            hostNames->reserve(names.size(), raws.size());
            for (const Item &item : items) {
                const qsizetype from = item.index == 0 ? 0 : rawEnds[size_t(item.index) - 1];
                hostNames->append(raws.constData() + from, size_t(rawEnds[size_t(item.index)] - from));
            }
        }
    }
    return sorted;
}

} // namespace

} // namespace Fs
