/*
 * Reports through changed() when an entry with one name appears in a host folder, leaves it or is
 * renamed within it. On Linux the constructor opens one non-blocking inotify descriptor, and a
 * QSocketNotifier calls readEvents() whenever it has data; watch() swaps the single folder watch
 * on it, and readEvents() drains every pending event and emits changed() at most once per drain.
 * Elsewhere watch() builds a fresh QFileSystemWatcher for each folder and forwards its
 * directoryChanged signal straight to changed(). m_folder holds the folder being watched and is
 * empty whenever no watch stands.
 */
#include "NameWatch.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

NameWatch::NameWatch(QObject *parent) : QObject(parent)
{
#ifdef Q_OS_LINUX
    // IN_NONBLOCK is needed because readEvents() reads until read() fails; a blocking descriptor
    // would hang on that last read.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &NameWatch::readEvents);
    }
#endif
}

NameWatch::~NameWatch()
{
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        delete m_notifier;
        ::close(m_fd);
    }
#endif
}

bool NameWatch::watch(const QString &hostFolder, const QString &name)
{
    m_name = name;
#ifdef Q_OS_LINUX
    // Keeping the bytes of an all-ASCII name lets isWatchedName() compare raw event names without
    // decoding them; any non-ASCII character leaves m_asciiName empty, which forces the decoded
    // comparison.
    const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
    m_asciiName = ascii ? name.toLatin1() : QByteArray();
#endif
    // The name set above still takes effect; the existing watch stays, and the answer says whether
    // one stands.
    if (hostFolder == m_folder)
        return !m_folder.isEmpty();
#ifdef Q_OS_LINUX
    if (m_watch >= 0) {
        ::inotify_rm_watch(m_fd, m_watch);
        m_watch = -1;
    }
    m_folder.clear();
    if (hostFolder.isEmpty() || m_fd < 0)
        return false;
    // IN_ONLYDIR makes this fail for a path that is not a directory.
    m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(hostFolder).constData(),
                                  IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                      IN_MOVE_SELF | IN_ONLYDIR);
    if (m_watch < 0)
        return false;
#else
    delete m_watcher;
    m_watcher = nullptr;
    m_folder.clear();
    if (hostFolder.isEmpty())
        return false;
    m_watcher = new QFileSystemWatcher(this);
    if (!m_watcher->addPath(hostFolder))
        return false;
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &NameWatch::changed);
#endif
    m_folder = hostFolder;
    return true;
}

#ifdef Q_OS_LINUX
bool NameWatch::isWatchedName(const char *raw) const
{
    // Set files arrive by the thousand: a plain ASCII name is compared on its bytes.
    const size_t length = std::strlen(raw);
    bool ascii = true;
    for (size_t i = 0; ascii && i < length; ++i)
        ascii = static_cast<unsigned char>(raw[i]) < 0x80;
    if (ascii && !m_asciiName.isEmpty())
        return length == size_t(m_asciiName.size()) && qstricmp(raw, m_asciiName.constData()) == 0;
    return QFile::decodeName(raw).compare(m_name, Qt::CaseInsensitive) == 0;
}

void NameWatch::readEvents()
{
    alignas(inotify_event) char buffer[16384];
    bool relevant = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero, or EAGAIN on the non-blocking descriptor, means the queue is drained.
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            // Each record is the header plus e->len name bytes, padding included.
            at += ssize_t(sizeof(inotify_event)) + e->len;
            if ((e->mask & IN_IGNORED) && e->wd == m_watch) {
                // The folder is gone: the next watch() starts anew.
                m_watch = -1;
                m_folder.clear();
                relevant = true;
            } else if (e->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF)) {
                relevant = true;
            } else if (!relevant && e->wd == m_watch && e->len > 0) {
                relevant = isWatchedName(e->name);
            }
        }
    }
    if (relevant)
        emit changed();
}
#endif
