/*
 * Caches what one run reads of host folders so each read happens at most once. A folder's names
 * come from the cache, else from a read started ahead on the worker thread, else from a read done
 * on the spot. A list-box listing started ahead goes only to the request with the same folder,
 * patterns and hidden flag, and its full name index also fills the names cache.
 */
#include "FolderReads.h"

#include "HostAccess.h"

FolderReads::FolderReads(const Background::Stop *stop) : m_stop(stop) {}
FolderReads::~FolderReads() = default;

QString FolderReads::driveRoot(QChar letter)
{
    // Keyed by lower case, so 'C' and 'c' share one entry; an empty answer is cached too, so a
    // missing drive is asked about once per run.
    const QChar key = letter.toLower();
    auto it = m_roots.constFind(key);
    if (it == m_roots.constEnd())
        it = m_roots.insert(key, DriveMap::driveRoot(key));
    return *it;
}

bool FolderReads::knows(const QString &hostFolder) const
{
    return m_names.contains(hostFolder) || m_reading.contains(hostFolder);
}

const NameIndex &FolderReads::names(const QString &hostFolder)
{
    auto it = m_names.find(hostFolder);
    if (it != m_names.end())
        return *it;
    // Waits for the read started ahead, then moves its result into the cache and drops the pending
    // entry, so knows still answers true.
    if (const auto reading = m_reading.take(hostFolder))
        return *m_names.insert(hostFolder, reading->take());
    return *m_names.insert(hostFolder, NameIndex::readFolder(hostFolder, m_stop));
}

void FolderReads::readAhead(const QString &hostFolder)
{
    if (knows(hostFolder))
        return;
    m_reading.insert(hostFolder, std::make_shared<Background::Task<NameIndex>>(
                                     Background::run([hostFolder, stop = m_stop] { return NameIndex::readFolder(hostFolder, stop); })));
}

NameIndex FolderReads::takeNames(const QString &hostFolder)
{
    // Makes sure the names are cached before taking them out; until putNames returns them, knows
    // is false and a names call would read the folder again.
    names(hostFolder);
    return m_names.take(hostFolder);
}

void FolderReads::putNames(const QString &hostFolder, NameIndex &&names)
{
    m_names.insert(hostFolder, std::move(names));
}

void FolderReads::listAhead(const QString &hostFolder, const QString &patterns, bool includeHidden)
{
    auto ahead = std::make_unique<Ahead>();
    ahead->hostFolder = hostFolder;
    ahead->patterns = patterns;
    ahead->includeHidden = includeHidden;
    ahead->listed = Background::run(
        [hostFolder, patterns, includeHidden] { return HostAccess::listHostFolder(hostFolder, patterns, includeHidden); });
    m_ahead = std::move(ahead);
}

std::optional<ListedFolder> FolderReads::takeListed(const QString &hostFolder, const QString &patterns,
                                                    bool includeHidden)
{
    // A mismatch leaves the pending listing where it is; only a match waits for it and then drops
    // it.
    if (!m_ahead || m_ahead->hostFolder != hostFolder || m_ahead->patterns != patterns ||
        m_ahead->includeHidden != includeHidden)
        return std::nullopt;
    ListedFolder listed = m_ahead->listed.take();
    m_ahead.reset();
    // The same read answers the run's path lookups in that folder.
    if (listed.everyNameRead && !m_names.contains(hostFolder)) {
        m_reading.remove(hostFolder);
        m_names.insert(hostFolder, std::move(listed.everyName));
    }
    return listed;
}
