/*
 * Resolves drive-letter path texts to host paths through the Wine prefix's dosdevices entries, and
 * turns host paths back into path texts. toHost splits the text at either slash and folds "." and
 * "..". It asks findComponent for each component under the folder resolved so far; once a
 * component is missing or a file, the rest are appended as written. findComponent tries the exact
 * name with lstat first, then a case-insensitive NameIndex of the folder, taken from the run's
 * FolderReads when one is given. fromHost picks the dosdevices entry with the longest canonical
 * root that contains the path.
 */
#include "DriveMap.h"

#include "FolderReads.h"
#include "NameIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <sys/stat.h>

namespace
{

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
    // lstat does not follow links, so a symbolic link comes out Unknown rather than as its
    // target's kind; Fs::fileExists and folderExists then settle Unknown themselves.
    return S_ISLNK(st.st_mode) ? DriveMap::Kind::Unknown : kindOf(st.st_mode);
}

QString joined(const QString &dir, QStringView name)
{
    QString out;
    out.reserve(dir.size() + name.size() + 1);
    out += dir;
    // Avoids a doubled slash when dir is the root: "/" joined with "tmp" gives "/tmp", and "/a"
    // with "b" gives "/a/b".
    if (!dir.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    out += name;
    return out;
}

// The entry of hostDir whose name equals `name` ignoring case (an exact match first), or the
// name itself.
QString findComponent(const QString &hostDir, const QString &name, DriveMap::Kind *kind, FolderReads *reads)
{
    // Names the run has read answer alone, without asking the file system name by name; only
    // where they know another spelling is the exact name asked for, since it wins.
    const bool known = reads && reads->knows(hostDir);
    if (!known) {
        const DriveMap::Kind exact = exactKind(joined(hostDir, name));
        if (exact != DriveMap::Kind::Missing) {
            *kind = exact;
            return name;
        }
    }
    // Another spelling: the folder is read (once for the run, where there is one).
    NameIndex read;
    // Without reads the folder is read into the local `read` and the reference binds to it; with
    // reads the index stays owned by the run's FolderReads.
    const NameIndex &names = reads ? reads->names(hostDir) : (read = NameIndex::readFolder(hostDir));
    const std::optional<NameIndex::Found> it = names.find(name);
    if (!it) {
        *kind = DriveMap::Kind::Missing;
        return name;
    }
    // A known folder skipped the first exact check, so when the read names offer only another
    // spelling, an existing exact name is still asked for and wins.
    if (known && it->name != name) {
        const DriveMap::Kind exact = exactKind(joined(hostDir, name));
        if (exact != DriveMap::Kind::Missing) {
            *kind = exact;
            return name;
        }
    }
    *kind = it->kind;
    return it->name;
}

} // namespace

namespace DriveMap
{

QString prefix()
{
    const QString env = qEnvironmentVariable("WINEPREFIX");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : env;
}

QString driveRoot(QChar letter)
{
    // Entries are lower case: letter 'C' gives "<prefix>/dosdevices/c:", and the canonical path
    // follows that entry's link to the drive's folder.
    const QString entry = prefix() + QStringLiteral("/dosdevices/") + letter.toLower() + QLatin1Char(':');
    QFileInfo fi(entry);
    if (fi.exists())
        return fi.canonicalFilePath();
    // z: falls back to the host root only when the prefix has no z: entry of its own.
    if (letter.toLower() == QLatin1Char('z'))
        return QStringLiteral("/");
    return {};
}

QString toHost(const QString &pathText, Kind *kind, FolderReads *reads)
{
    if (kind)
        *kind = Kind::Missing;
    // Only "X:" with an ASCII letter counts as a drive path; shorter or relative texts give an
    // empty result with kind Missing.
    if (pathText.size() < 2 || pathText[1] != QLatin1Char(':') || !pathText[0].isLetter() ||
        pathText[0].unicode() > 127)
        return {};
    QString host = reads ? reads->driveRoot(pathText[0]) : driveRoot(pathText[0]);
    if (host.isEmpty())
        return {};
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList parts = pathText.mid(2).split(separators, Qt::SkipEmptyParts);
    QStringList resolved;
    // Starts as Folder so the first component is looked up under the drive root; "c:\" with no
    // components yields the root itself with kind Folder.
    Kind k = Kind::Folder;
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // ".." above the drive root is dropped, so "c:\..\x" resolves like "c:\x".
            if (!resolved.isEmpty())
                resolved.removeLast();
            continue;
        }
        if (k == Kind::Missing || k == Kind::File) {
            // Below something that is not a folder nothing can be found.
            resolved.append(part);
            k = Kind::Missing;
            continue;
        }
        // The folder is rebuilt from the spellings found so far, so each lookup runs in the
        // directory as it is really named.
        QString dir = host;
        for (const QString &r : std::as_const(resolved))
            dir = joined(dir, r);
        resolved.append(findComponent(dir, part, &k, reads));
    }
    for (const QString &r : std::as_const(resolved))
        host = joined(host, r);
    if (kind)
        *kind = k;
    return host;
}

QString fromHost(const QString &hostPath)
{
    QFileInfo fi(hostPath);
    // An existing path is canonicalized so it compares against canonical drive roots; a missing
    // one is only cleaned, e.g. "/a/./b/../c" gives "/a/c".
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
        // A "/" root contains everything; any other root needs a "/" right after it, so "/data2"
        // is not inside "/data".
        const bool inside =
            abs == root || root == QLatin1String("/") || abs.startsWith(root + QLatin1Char('/'));
        // The longest root wins: with c: at "/home/u/.wine/drive_c" and z: at "/", a path under
        // drive_c maps to c:.
        if (inside && root.size() > bestRoot.size()) {
            bestRoot = root;
            bestLetter = name;
        }
    }
    if (bestLetter.isEmpty()) {
        // A z: entry that exists but did not contain the path means no text at all; without an
        // entry, z: stands for "/" as driveRoot assumes.
        if (haveZ)
            return {};
        bestLetter = QStringLiteral("z:");
        bestRoot = QStringLiteral("/");
    }
    // For the "/" root the whole path is kept and its leading "/" becomes the "\" after the
    // letter: "/tmp/a" gives "z:\tmp\a".
    QString rest = abs.mid(bestRoot == QLatin1String("/") ? 0 : bestRoot.size());
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The drive root itself leaves nothing after the letter, so it becomes e.g. "c:\".
    if (rest.isEmpty())
        rest = QStringLiteral("\\");
    return bestLetter + rest;
}

} // namespace DriveMap
