/*
 * Translates drive-letter path texts such as "c:\Models\a.mdl" into host paths through the entries
 * of the prefix's dosdevices folder, and host paths back into drive-letter texts. Each component
 * is looked up ignoring letter case, first as typed and then in a cached listing of its folder.
 * g_listings maps a host folder to its lower-cased names and is trusted only while the folder's
 * modification time is unchanged. noteCreated and noteRemoved patch a cached listing after the
 * program changes that folder, and setPrefix and clearCache drop every listing.
 */
#include "DriveMap.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <sys/stat.h>

namespace {

QString g_prefix;

struct Listing {
    // -1 marks a listing that was never read or whose folder stat could not read, and such a
    // listing is read again on the next use.
    qint64 mtimeNs = -1;
    QHash<QString, QString> byLower;
};

QHash<QString, Listing> g_listings;

qint64 mtimeNs(const QString &hostDir)
{
    struct stat st;
    if (::stat(QFile::encodeName(hostDir).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool existsExactly(const QString &hostPath)
{
    struct stat st;
    return ::lstat(QFile::encodeName(hostPath).constData(), &st) == 0;
}

QString joined(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

Listing &listingOf(const QString &hostDir)
{
    const qint64 now = mtimeNs(hostDir);
    Listing &l = g_listings[hostDir];
    // A folder whose time cannot be read is never served from the cache and is listed again on
    // every call.
    if (l.mtimeNs == now && now != -1)
        return l;
    l.mtimeNs = now;
    l.byLower.clear();
    QStringList names = QDir(hostDir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &n : std::as_const(names)) {
        const QString key = n.toLower();
        // Where names differ only in case, the first one in the listing's name order keeps the
        // key.
        if (!l.byLower.contains(key))
            l.byLower.insert(key, n);
    }
    return l;
}

// The entry of hostDir whose name equals `name` ignoring case, or the name itself.
QString findComponent(const QString &hostDir, const QString &name, bool *found)
{
    // A name that exists exactly as typed needs no listing, so such lookups never read the folder.
    if (existsExactly(joined(hostDir, name))) {
        *found = true;
        return name;
    }
    const Listing &l = listingOf(hostDir);
    const auto it = l.byLower.constFind(name.toLower());
    *found = it != l.byLower.constEnd();
    return *found ? *it : name;
}

QString driveRoot(QChar letter)
{
    const QString entry = QDir(DriveMap::prefix()).filePath(QStringLiteral("dosdevices/")) +
                          letter.toLower() + QLatin1Char(':');
    QFileInfo fi(entry);
    if (fi.exists())
        return fi.canonicalFilePath();
    // Without a z: entry, z: stands for the host root.
    if (letter.toLower() == QLatin1Char('z'))
        return QStringLiteral("/");
    return {};
}

} // namespace

namespace DriveMap {

void setPrefix(const QString &hostFolder)
{
    g_prefix = hostFolder;
    g_listings.clear();
}

QString prefix()
{
    if (!g_prefix.isEmpty())
        return g_prefix;
    const QString env = qEnvironmentVariable("WINEPREFIX");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : env;
}

QString toHost(const QString &pathText)
{
    // Only text starting with an ASCII letter and a colon is a drive path; anything else gives an
    // empty result.
    if (pathText.size() < 2 || pathText[1] != QLatin1Char(':') || !pathText[0].isLetter() ||
        pathText[0].unicode() > 127)
        return {};
    QString host = driveRoot(pathText[0]);
    if (host.isEmpty())
        return {};
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList parts = pathText.mid(2).split(separators, Qt::SkipEmptyParts);
    QStringList resolved;
    bool present = true;
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // A ".." at the drive root is dropped, so the result never climbs above the root.
            if (!resolved.isEmpty())
                resolved.removeLast();
            continue;
        }
        QString dir = host;
        for (const QString &r : std::as_const(resolved))
            dir = joined(dir, r);
        bool found = false;
        // After the first component that is not found, the rest are kept as typed without lookups:
        // "c:\Docs\new\A.txt" with only a folder "docs" gives docs/new/A.txt under the root.
        resolved.append(present ? findComponent(dir, part, &found) : part);
        present = present && found;
    }
    for (const QString &r : std::as_const(resolved))
        host = joined(host, r);
    return host;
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
        const bool inside = abs == root || root == QLatin1String("/") ||
                            abs.startsWith(root + QLatin1Char('/'));
        // The longest root wins, so a drive mapped inside another drive's folder takes precedence;
        // on equal lengths the earlier letter stays.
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
    // For the root "/" the leading slash is kept and becomes the backslash after the colon, so
    // "/tmp/a" gives "z:\tmp\a"; a path equal to a drive's root gives "c:\".
    QString rest = abs.mid(bestRoot == QLatin1String("/") ? 0 : bestRoot.size());
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (rest.isEmpty())
        rest = QStringLiteral("\\");
    return bestLetter + rest;
}

void noteCreated(const QString &hostPath)
{
    const QFileInfo fi(hostPath);
    // Only a folder already cached is patched; reading its time again lets the next listingOf keep
    // the patched listing instead of rescanning.
    auto it = g_listings.find(fi.absolutePath());
    if (it == g_listings.end())
        return;
    const QString key = fi.fileName().toLower();
    if (!it->byLower.contains(key))
        it->byLower.insert(key, fi.fileName());
    it->mtimeNs = mtimeNs(fi.absolutePath());
}

void noteRemoved(const QString &hostPath)
{
    const QFileInfo fi(hostPath);
    auto it = g_listings.find(fi.absolutePath());
    if (it == g_listings.end())
        return;
    it->byLower.remove(fi.fileName().toLower());
    it->mtimeNs = mtimeNs(fi.absolutePath());
}

void clearCache()
{
    g_listings.clear();
}

} // namespace DriveMap
