#include "FileSystem.h"

#include "DriveMap.h"
#include "HostAccess.h"
#include "FolderReads.h"
#include "NameIndex.h"
#include "Background.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Fs
{

std::vector<FileStat> statFiles(const QString &folder, const QStringList &names, const HostNames *hostNames,
                                FolderReads *reads)
{
    std::vector<FileStat> out(names.size());
    const QString host = DriveMap::toHost(folder, nullptr, reads);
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
    // The other half's entries of `out` are the worker's alone until its task is taken.
    Background::Task<bool> other;
    if (names.size() >= 4096 && std::thread::hardware_concurrency() > 1)
        other = Background::run([&] {
            statRange(half, names.size());
            return true;
        });
    statRange(0, other.isValid() ? half : names.size());
    if (other.isValid())
        other.take();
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
namespace
{

// A host folder's listing, sorted as listFiles gives it. Touches nothing but the folder and
// its arguments, so that it can run on another thread. `everyName`, where given, receives
// every name of the folder (Unix).
QStringList listInto(const QString &host, const QString &patterns, bool includeHidden, HostNames *hostNames,
                     NameIndex *everyName = nullptr);

} // namespace

void listFilesAhead(const QString &folder, const QString &patterns, bool includeHidden, FolderReads &reads)
{
    if (std::thread::hardware_concurrency() < 2)
        return;
    const QString host = DriveMap::toHost(folder, nullptr, &reads);
    if (!host.isEmpty())
        reads.listAhead(host, patterns, includeHidden);
}

void readNamesAhead(const QString &folder, FolderReads &reads)
{
#ifdef Q_OS_UNIX
    if (std::thread::hardware_concurrency() < 2)
        return;
    DriveMap::Kind kind = DriveMap::Kind::Missing;
    const QString host = DriveMap::toHost(folder, &kind, &reads);
    if (!host.isEmpty() && kind != DriveMap::Kind::Missing && kind != DriveMap::Kind::File)
        reads.readAhead(host);
#else
    // Windows finds every spelling itself: no run asks for a folder's names there.
    Q_UNUSED(folder);
    Q_UNUSED(reads);
#endif
}

QStringList listFiles(const QString &folder, const QString &patterns, bool includeHidden,
                      HostNames *hostNames, FolderReads *reads)
{
    const QString host = DriveMap::toHost(folder, nullptr, reads);
    if (host.isEmpty())
        return {};
    std::optional<ListedFolder> listed;
    if (reads)
        listed = reads->takeListed(host, patterns, includeHidden);
    // A run that holds the folder's names already needs none collected again.
    if (!listed && (!reads || reads->knows(host)))
        return listInto(host, patterns, includeHidden, hostNames);
    if (!listed) {
        listed = HostAccess::listHostFolder(host, patterns, includeHidden);
        // The same read answers the run's later questions about the folder (such as whether the
        // queue is there in another spelling).
        if (listed->everyNameRead)
            reads->putNames(host, std::move(listed->everyName));
    }
    if (hostNames)
        *hostNames = std::move(listed->hostNames);
    return std::move(listed->names);
}

} // namespace Fs

ListedFolder HostAccess::listHostFolder(const QString &host, const QString &patterns, bool includeHidden)
{
    ListedFolder l;
#ifdef Q_OS_UNIX
    l.everyNameRead = true;
    l.names = Fs::listInto(host, patterns, includeHidden, &l.hostNames, &l.everyName);
#else
    l.names = Fs::listInto(host, patterns, includeHidden, &l.hostNames);
#endif
    return l;
}

namespace Fs
{

namespace
{

QStringList listInto(const QString &host, const QString &patterns, bool includeHidden, HostNames *hostNames,
                     NameIndex *everyName)
{
    const QStringList lowered = HostAccess::splitPatterns(patterns.isEmpty() ? QStringLiteral("*.*") : patterns);
    QStringList names;
    QStringList keys;
    // The taken names' own bytes, one after another, where the host has them.
    QByteArray raws;
    std::vector<qsizetype> rawEnds;
    const auto take = [&](const QString &n) {
        QString key = DriveMap::lowerKey(n);
        if (!HostAccess::matchesLowered(lowered, key))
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
    // A folder of a million names holds each of them several times over here: what the sort
    // needed goes before the names are put in order, and the host's bytes as soon as their
    // sorted copy is made.
    keys = QStringList();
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
    raws = QByteArray();
    std::vector<qsizetype>().swap(rawEnds);
    // Put in order in place, cycle by cycle: a sorted copy would hold a second list.
    for (qsizetype start = 0; start < qsizetype(items.size()); ++start) {
        if (items[size_t(start)].index < 0)
            continue;
        QString carried = std::move(names[start]);
        qsizetype at = start;
        for (;;) {
            const qsizetype from = items[size_t(at)].index;
            items[size_t(at)].index = -1;
            if (from == start) {
                names[at] = std::move(carried);
                break;
            }
            names[at] = std::move(names[from]);
            at = from;
        }
    }
    return names;
}

} // namespace

} // namespace Fs
