/*
 * Checks a batch folder's inbox subfolder once and then lets callers list, open, rename and remove
 * only files named by the run pattern, plus the journal for opening. On Unix the constructor keeps
 * a descriptor of the folder, opened without following a link, and opening, renaming and removing
 * resolve names relative to it. On Windows each path is checked for the reparse-point attribute
 * instead. Every listing and file call first requires the state to be Ok, which only the
 * constructor can set.
 */
#include "InboxFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

namespace
{

const char *const inboxName = "eingang";
// Besides run names, open accepts this name only; it must match the string journal() returns.
const char *const journalName = "uebernahme.journal";
// A writer's temporary file (see AtomicWriter) older than this belongs to a writer that died.
constexpr qint64 graceSecs = 15 * 60;

#ifdef Q_OS_WIN
// INVALID_FILE_ATTRIBUTES for a path that cannot be queried, which the callers treat as missing.
DWORD attributesOf(const QString &host)
{
    return ::GetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(host).utf16()));
}
#endif

} // namespace

InboxFolder::InboxFolder(const QString &batchHost, bool create)
    : m_host(batchHost + QLatin1Char('/') + QLatin1String(inboxName))
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(m_host);
    // EEXIST is fine; any other failure to make the folder marks it unusable without trying to
    // open it.
    if (create && ::mkdir(path.constData(), 0777) != 0 && errno != EEXIST) {
        m_state = State::Unusable;
        return;
    }
    // O_NOFOLLOW makes a linked inbox fail here, so it is sorted out by the lstat below.
    m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd >= 0) {
        m_state = State::Ok;
        return;
    }
    struct stat st;
    // Reached only after the open failed: a real folder that still could not be opened counts as
    // unusable.
    if (::lstat(path.constData(), &st) != 0)
        m_state = errno == ENOENT ? State::Missing : State::Unusable;
    else
        m_state = S_ISLNK(st.st_mode) ? State::Link : S_ISDIR(st.st_mode) ? State::Unusable : State::NotFolder;
#else
    if (create && !QFileInfo::exists(m_host))
        QDir().mkdir(m_host);
    const DWORD a = attributesOf(m_host);
    // Reparse points, junctions included, count as links before the directory bit is looked at.
    m_state = a == INVALID_FILE_ATTRIBUTES         ? State::Missing
              : (a & FILE_ATTRIBUTE_REPARSE_POINT) ? State::Link
              : !(a & FILE_ATTRIBUTE_DIRECTORY)    ? State::NotFolder
                                                   : State::Ok;
#endif
}

InboxFolder::~InboxFolder()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

QString InboxFolder::problem() const
{
    // Missing gives no message, like Ok, but the other calls still refuse it because they require
    // Ok.
    switch (m_state) {
    case State::Ok:
    case State::Missing:
        return {};
    case State::Link:
        return QStringLiteral("Eingang ist eine Verknüpfung und wird nicht benutzt");
    case State::NotFolder:
        return QStringLiteral("Eingang ist kein Ordner");
    case State::Unusable:
        break;
    }
    return QStringLiteral("Eingang nicht lesbar");
}

bool InboxFolder::isRunName(const QString &name)
{
    // No separator and no leading dot can match, and 1 to 160 characters come before ".auf".
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Za-z_-]{1,160}\\.auf$"));
    return pattern.match(name).hasMatch();
}

qint64 InboxFolder::arrivalOf(const QString &name)
{
    // Arrival numbers have sixteen digits and a "_"; older names began "20261213-".
    if (name.size() < 17 || name[16] != QLatin1Char('_'))
        return -1;
    bool ok = false;
    // For example, "0000000000000042_a.auf" gives 42; a non-digit among the first sixteen makes
    // toLongLong fail, giving -1.
    const qint64 n = name.left(16).toLongLong(&ok);
    return ok ? n : -1;
}

QStringList InboxFolder::runs() const
{
    if (m_state != State::Ok)
        return {};
    QStringList names;
    for (const QString &n : QDir(m_host).entryList({QStringLiteral("*.auf")},
                                                     QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden))
        if (isRunName(n))
            names << n;
    // Older names first, by their moment; then by arrival.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // A -1 sorts before any arrival number; equal numbers, two -1s included, fall back to
        // comparing names.
        const qint64 x = arrivalOf(a), y = arrivalOf(b);
        return x != y ? x < y : a < b;
    });
    return names;
}

QString InboxFolder::open(const QString &name, QFile &file) const
{
    if (m_state != State::Ok || (!isRunName(name) && name != QLatin1String(journalName)))
        return QStringLiteral("nicht lesbar");
#ifdef Q_OS_UNIX
    // The held descriptor keeps a swapped inbox path from redirecting this; a linked file fails
    // with ELOOP, and O_NONBLOCK keeps a FIFO from blocking before fstat rejects it.
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? QStringLiteral("Verknüpfung") : QStringLiteral("nicht lesbar");
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QStringLiteral("keine Datei");
    }
    // After a successful open, AutoCloseHandle gives the descriptor to the QFile.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QStringLiteral("nicht lesbar");
    }
    return {};
#else
    const QString path = m_host + QLatin1Char('/') + name;
    const DWORD a = attributesOf(path);
    // A missing file falls through to the open, which then fails.
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT))
        return QStringLiteral("Verknüpfung");
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
        return QStringLiteral("keine Datei");
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) ? QString() : QStringLiteral("nicht lesbar");
#endif
}

bool InboxFolder::remove(const QString &name) const
{
    // Any bare name passes, not only run names, so removeLeftovers can remove temporary files.
    if (m_state != State::Ok || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')))
        return false;
#ifdef Q_OS_UNIX
    // Removes the name only; a link's target is never touched.
    return ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0) == 0;
#else
    return QFile::remove(m_host + QLatin1Char('/') + name);
#endif
}

bool InboxFolder::rename(const QString &from, const QString &to) const
{
    if (m_state != State::Ok || !isRunName(from) || !isRunName(to))
        return false;
#ifdef Q_OS_UNIX
    // Both names resolve in the held folder, so the file cannot leave it; renameat replaces an
    // existing target.
    return ::renameat(m_fd, QFile::encodeName(from).constData(), m_fd, QFile::encodeName(to).constData()) == 0;
#else
    return QFile::rename(m_host + QLatin1Char('/') + from, m_host + QLatin1Char('/') + to);
#endif
}

void InboxFolder::removeLeftovers(const QDateTime &now) const
{
    if (m_state != State::Ok)
        return;
    // For example, "a.auf.zerbalo-123-4" matches.
    static const QRegularExpression temporary(QStringLiteral("^[0-9A-Za-z_.-]{1,200}\\.zerbalo-[0-9]{1,10}-[0-9]{1,3}$"));
    const QFileInfoList entries = QDir(m_host).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : entries)
        if (temporary.match(fi.fileName()).hasMatch() && !fi.isSymLink() &&
            fi.lastModified().secsTo(now) > graceSecs)
            remove(fi.fileName());
}
