#include "DriveMap.h"
#include "NameIndex.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace
{

QString g_prefix;

struct Listing {
    qint64 mtimeNs = -1;
    qint64 readNs = -1;     // when the names were read (or handed over), on the same clock
    int trustedInBatch = 0; // the Batch generation that already read or checked it
    int exactLookups = 0;   // names looked up one by one in the current Batch
    NameIndex names;
};

// Held by pointer so that a Listing stays where it is while the table grows.
QHash<QString, std::shared_ptr<Listing>> g_listings;
// The folder asked about last: runs ask thousands of times in the same one.
QString g_lastListingFolder;
Listing *g_lastListing = nullptr;

Listing *listingEntry(const QString &hostDir, bool create)
{
    if (g_lastListing && hostDir == g_lastListingFolder)
        return g_lastListing;
    auto it = g_listings.find(hostDir);
    if (it == g_listings.end()) {
        if (!create)
            return nullptr;
        it = g_listings.insert(hostDir, std::make_shared<Listing>());
    }
    g_lastListingFolder = hostDir;
    g_lastListing = it->get();
    return g_lastListing;
}
QHash<QChar, QString> g_driveRoots;
int g_batchDepth = 0;
int g_batchGeneration = 0;
int g_changeCount = 0;
// Folder path texts (lower case) resolved while a Batch lives.
QHash<QString, QString> g_resolvedFolders;
QString g_lastFolderText;
QString g_lastFolderHost;

qint64 mtimeNs(const QString &hostDir)
{
    struct stat st;
    if (::stat(QFile::encodeName(hostDir).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

qint64 nowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

using DriveMap::lowerKey;

DriveMap::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return DriveMap::Kind::File;
    if (S_ISDIR(mode))
        return DriveMap::Kind::Folder;
    return DriveMap::Kind::Unknown;
}

DriveMap::Kind exactKind(const QString &hostPath)
{
    struct stat st;
    if (::lstat(QFile::encodeName(hostPath).constData(), &st) != 0)
        return DriveMap::Kind::Missing;
    return S_ISLNK(st.st_mode) ? DriveMap::Kind::Unknown : kindOf(st.st_mode);
}

QString joined(const QString &dir, QStringView name)
{
    QString out;
    out.reserve(dir.size() + name.size() + 1);
    out += dir;
    if (!dir.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    out += name;
    return out;
}

Listing &listingOf(const QString &hostDir)
{
    Listing &l = *listingEntry(hostDir, true);
    if (g_batchDepth > 0 && l.trustedInBatch == g_batchGeneration)
        return l;
    const qint64 now = mtimeNs(hostDir);
    if (l.mtimeNs != now || now == -1) {
        l.mtimeNs = now;
        l.readNs = nowNs();
        l.names = NameIndex::readFolder(hostDir);
    }
    if (g_batchDepth > 0) {
        l.trustedInBatch = g_batchGeneration;
        l.exactLookups = 0;
    }
    return l;
}

// The entry of hostDir whose name equals `name` ignoring case (an exact match first), or the
// name itself.
QString findComponent(const QString &hostDir, const QString &name, DriveMap::Kind *kind)
{
    // In a Batch a folder read once answers alone; until then, and outside a Batch, an exact
    // name is found without reading a folder that may hold a hundred thousand files.
    // A Batch that keeps asking in one folder reads it once instead of asking name by name.
    bool trusted = false;
    if (g_batchDepth > 0) {
        Listing &l = *listingEntry(hostDir, true);
        trusted = l.trustedInBatch == g_batchGeneration || ++l.exactLookups > 32;
    }
    if (!trusted) {
        const DriveMap::Kind exact = exactKind(joined(hostDir, name));
        if (exact != DriveMap::Kind::Missing) {
            *kind = exact;
            return name;
        }
    }
    const Listing &l = listingOf(hostDir);
    const std::optional<NameIndex::Found> it = l.names.find(name);
    if (!it) {
        *kind = DriveMap::Kind::Missing;
        return name;
    }
    // In a Batch the listing answers alone: an exact name wins over another spelling there too.
    if (g_batchDepth > 0 && it->name != name) {
        const DriveMap::Kind exact = exactKind(joined(hostDir, name));
        if (exact != DriveMap::Kind::Missing) {
            *kind = exact;
            return name;
        }
    }
    *kind = it->kind;
    return it->name;
}

QString findDriveRoot(QChar letter)
{
    const QString entry =
        QDir(DriveMap::prefix()).filePath(QStringLiteral("dosdevices/")) + letter + QLatin1Char(':');
    QFileInfo fi(entry);
    if (fi.exists())
        return fi.canonicalFilePath();
    if (letter == QLatin1Char('z'))
        return QStringLiteral("/");
    return {};
}

QString driveRoot(QChar letter)
{
    const QChar key = letter.toLower();
    auto it = g_driveRoots.constFind(key);
    if (it != g_driveRoots.constEnd())
        return *it;
    const QString root = findDriveRoot(key);
    // A drive that is not there yet may be added while the program runs: only found ones stay.
    if (!root.isEmpty())
        g_driveRoots.insert(key, root);
    return root;
}

QString toHostUncached(const QString &pathText, DriveMap::Kind *kind)
{
    QString host = driveRoot(pathText[0]);
    if (host.isEmpty())
        return {};
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList parts = pathText.mid(2).split(separators, Qt::SkipEmptyParts);
    QStringList resolved;
    DriveMap::Kind k = DriveMap::Kind::Folder;
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!resolved.isEmpty())
                resolved.removeLast();
            continue;
        }
        if (k == DriveMap::Kind::Missing || k == DriveMap::Kind::File) {
            // Below something that is not a folder nothing can be found.
            resolved.append(part);
            k = DriveMap::Kind::Missing;
            continue;
        }
        QString dir = host;
        for (const QString &r : std::as_const(resolved))
            dir = joined(dir, r);
        resolved.append(findComponent(dir, part, &k));
    }
    for (const QString &r : std::as_const(resolved))
        host = joined(host, r);
    if (kind)
        *kind = k;
    return host;
}

} // namespace

namespace DriveMap
{

void setPrefix(const QString &hostFolder)
{
    g_prefix = hostFolder;
    clearCache();
}

QString prefix()
{
    if (!g_prefix.isEmpty())
        return g_prefix;
    const QString env = qEnvironmentVariable("WINEPREFIX");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : env;
}

QString toHost(const QString &pathText, Kind *kind)
{
    if (kind)
        *kind = Kind::Missing;
    if (pathText.size() < 2 || pathText[1] != QLatin1Char(':') || !pathText[0].isLetter() ||
        pathText[0].unicode() > 127)
        return {};
    if (g_batchDepth > 0) {
        // The folder part is resolved once per Batch; only the last component is looked up.
        qsizetype sep = pathText.size() - 1;
        while (sep >= 0 && pathText[sep] != QLatin1Char('\\') && pathText[sep] != QLatin1Char('/'))
            --sep;
        const QString name = pathText.mid(sep + 1);
        if (sep > 2 && !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")) {
            // Runs ask for many names in the same folder, usually spelt the same way.
            const QStringView folderText = QStringView(pathText).left(sep);
            if (folderText != g_lastFolderText) {
                const QString folderKey = folderText.toString().toLower();
                auto found = g_resolvedFolders.constFind(folderKey);
                if (found == g_resolvedFolders.constEnd()) {
                    Kind folderKind = Kind::Missing;
                    QString folder = toHostUncached(pathText.left(sep), &folderKind);
                    if (folderKind != Kind::Folder && folderKind != Kind::Unknown)
                        folder.clear();
                    found = g_resolvedFolders.insert(folderKey, folder);
                }
                g_lastFolderText = folderText.toString();
                g_lastFolderHost = *found;
            }
            const QString *it = &g_lastFolderHost;
            if (it->isEmpty())
                return toHostUncached(pathText, kind);
            Kind k = Kind::Missing;
            const QString found = findComponent(*it, name, &k);
            if (kind)
                *kind = k;
            return joined(*it, found);
        }
    }
    return toHostUncached(pathText, kind);
}

QString fromHost(const QString &hostPath)
{
    QFileInfo fi(hostPath);
    QString abs = fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(fi.absoluteFilePath());
    QString bestLetter;
    QString bestRoot;
    bool haveZ = false;
    const QDir devices(QDir(prefix()).filePath(QStringLiteral("dosdevices")));
    for (char c = 'a'; c <= 'z'; ++c) {
        const QString name = QString(QLatin1Char(c)) + QLatin1Char(':');
        QFileInfo entry(devices.filePath(name));
        if (!entry.exists())
            continue;
        if (c == 'z')
            haveZ = true;
        const QString root = entry.canonicalFilePath();
        const bool inside =
            abs == root || root == QLatin1String("/") || abs.startsWith(root + QLatin1Char('/'));
        if (inside && root.size() > bestRoot.size()) {
            bestRoot = root;
            bestLetter = name;
        }
    }
    if (bestLetter.isEmpty()) {
        if (haveZ)
            return {};
        bestLetter = QStringLiteral("z:");
        bestRoot = QStringLiteral("/");
    }
    QString rest = abs.mid(bestRoot == QLatin1String("/") ? 0 : bestRoot.size());
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (rest.isEmpty())
        rest = QStringLiteral("\\");
    return bestLetter + rest;
}

void noteCreated(const QString &hostPath, Kind kind)
{
    ++g_changeCount;
    const qsizetype slash = hostPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash == 0 ? QStringLiteral("/") : hostPath.left(slash);
    Listing *it = listingEntry(folder, false);
    if (!it)
        return;
    const QString name = hostPath.mid(slash + 1);
    it->names.insert(name, kind);
    // In a Batch the listing is trusted as it stands; afterwards it is checked again.
    it->mtimeNs = g_batchDepth > 0 ? -1 : mtimeNs(folder);
}

void noteRemoved(const QString &hostPath)
{
    ++g_changeCount;
    const QFileInfo fi(hostPath);
    Listing *it = listingEntry(fi.absolutePath(), false);
    if (!it)
        return;
    it->names.remove(fi.fileName());
    it->mtimeNs = g_batchDepth > 0 ? -1 : mtimeNs(fi.absolutePath());
}

void noteFolderChanged(const QString &hostFolder)
{
    ++g_changeCount;
    if (g_lastListingFolder == hostFolder) {
        g_lastListing = nullptr;
        g_lastListingFolder.clear();
    }
    g_listings.remove(hostFolder);
}

void noteFolderChanged(const QString &hostFolder, NameIndex &&names)
{
    noteFolderChanged(hostFolder);
    Listing &l = *listingEntry(hostFolder, true);
    l.names = std::move(names);
    l.mtimeNs = mtimeNs(hostFolder);
    l.readNs = nowNs();
    if (g_batchDepth > 0) {
        l.trustedInBatch = g_batchGeneration;
        l.exactLookups = 0;
    }
}

ReadStamp stampBeforeRead(const QString &hostFolder)
{
    ReadStamp stamp;
    stamp.mtimeNs = mtimeNs(hostFolder);
    if (stamp.mtimeNs != -1)
        stamp.readNs = nowNs();
    return stamp;
}

void noteFolderRead(const QString &hostFolder, const ReadStamp &stamp, NameIndex &&names)
{
    Listing &l = *listingEntry(hostFolder, true);
    l.names = std::move(names);
    l.mtimeNs = stamp.mtimeNs;
    l.readNs = stamp.readNs;
    l.trustedInBatch = 0;
    l.exactLookups = 0;
}

bool takeFolderListing(const QString &hostFolder, NameIndex *names)
{
    Listing *l = listingEntry(hostFolder, false);
    if (!l || l->mtimeNs == -1 || l->mtimeNs != mtimeNs(hostFolder))
        return false;
    // A time stamp with parts of a second comes from a file system that keeps them: any later
    // change shows in it. Whole seconds may come from one that counts in two-second steps.
    const bool fine = l->mtimeNs % 1000000000 != 0;
    if (!fine && l->readNs - l->mtimeNs < qint64(3) * 1000000000)
        return false;
    *names = std::move(l->names);
    g_lastListing = nullptr;
    g_lastListingFolder.clear();
    g_listings.remove(hostFolder);
    return true;
}

void clearCache()
{
    g_listings.clear();
    g_lastListing = nullptr;
    g_lastListingFolder.clear();
    g_driveRoots.clear();
    g_resolvedFolders.clear();
    g_lastFolderText.clear();
    g_lastFolderHost.clear();
}

int batchGeneration()
{
    return g_batchDepth > 0 ? g_batchGeneration : 0;
}

int changeCount()
{
    return g_changeCount;
}

Batch::Batch()
{
    if (g_batchDepth++ == 0)
        ++g_batchGeneration;
}

Batch::~Batch()
{
    if (--g_batchDepth == 0) {
        g_resolvedFolders.clear();
        g_lastFolderText.clear();
        g_lastFolderHost.clear();
    }
}

} // namespace DriveMap
