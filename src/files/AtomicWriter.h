#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Every whole-file replace of the program goes through here (used only inside files/).

#ifdef Q_OS_UNIX
// Writes a new version of a file into a temporary file beside it and puts it in its place
// only when every byte is on the disk: written, synced and of the expected size. A writer that
// holds the file's lock (see QueueLock) passes `lockedTemp`: its temporary file has that fixed
// name, and one left there by a writer that was killed is garbage and goes first.
class AtomicWriter
{
public:
    explicit AtomicWriter(const QString &host, const char *lockedTemp = nullptr)
        : m_target(QFile::encodeName(host))
    {
        struct stat old;
        const bool hadOld = ::stat(m_target.constData(), &old) == 0;
        if (lockedTemp) {
            m_temp = m_target + lockedTemp;
            ::unlink(m_temp.constData());
            m_fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        }
        for (int attempt = 0; attempt < 100 && m_fd < 0 && !lockedTemp; ++attempt) {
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
        // The rename itself reaches the disk with the folder. The new version is in place
        // whether this works or not, so a failure here is not the replace's.
        const int slash = m_target.lastIndexOf('/');
        const int folder =
            ::open(slash > 0 ? m_target.left(slash).constData() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_folderSynced = folder >= 0 && ::fsync(folder) == 0;
        if (folder >= 0)
            ::close(folder);
        return true;
    }
    // Whether the rename itself is known to be on the disk (after a commit that replaced).
    bool folderSynced() const { return m_folderSynced; }

private:
    QByteArray m_target;
    QByteArray m_temp;
    int m_fd = -1;
    bool m_ok = true;
    bool m_done = false;
    bool m_folderSynced = false;
    qint64 m_written = 0;
};
#else
// The same promise with the system's own replace: QSaveFile would take a ".lnk" for a link to
// follow.
class AtomicWriter
{
public:
    explicit AtomicWriter(const QString &host, const char *lockedTemp = nullptr) : m_target(host)
    {
        if (lockedTemp) {
            m_file.setFileName(host + QLatin1String(lockedTemp));
            QFile::remove(m_file.fileName());
            m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        }
        for (int attempt = 0; attempt < 100 && !m_file.isOpen() && !lockedTemp; ++attempt) {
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
        if (m_file.error() != QFileDevice::NoError || QFileInfo(m_file.fileName()).size() != m_written)
            return false;
        // A reader that has the file open (Topas reading its queue, a virus scanner) holds the
        // replace up for a moment: it is tried again for up to two seconds, each time right
        // after the last check (the file may change while the replace waits).
        const QString fromText = QDir::toNativeSeparators(m_file.fileName());
        const QString toText = QDir::toNativeSeparators(m_target);
        const auto *from = reinterpret_cast<const wchar_t *>(fromText.utf16());
        const auto *to = reinterpret_cast<const wchar_t *>(toText.utf16());
        bool moved = false;
        for (int attempt = 0; attempt < 40 && !moved; ++attempt) {
            if (lastCheck && !lastCheck())
                return false;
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
    // MOVEFILE_WRITE_THROUGH returns only once the move is on the disk.
    bool folderSynced() const { return m_done; }

private:
    QString m_target;
    QFile m_file;
    bool m_ok = true;
    bool m_done = false;
    qint64 m_written = 0;
};
#endif
