/*
 * Carries out file operations on drive-letter path texts by turning each text into a host path
 * through DriveMap::toHost; a text that does not map counts as missing. Operations that create or
 * remove entries report the host path back to DriveMap so its cached folder listings stay current.
 * Name patterns are ";"-separated lists of "*" and "?" globs matched without regard to case, and
 * listFiles returns matching names sorted case-insensitively. A test hook can make reads and
 * writes fail on demand.
 */
#include "FileSystem.h"

#include "DriveMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <numeric>

namespace {

// When set, called with the operation and the path text; true makes readAll, writeFile or
// writeFileAtomic fail as if the file system had refused.
std::function<bool(Fs::Op, const QString &)> g_fault;

bool faulty(Fs::Op op, const QString &path)
{
    return g_fault && g_fault(op, path);
}

QString folderHost(const QString &path)
{
    return DriveMap::toHost(path);
}

// "*" any run, "?" one character; both sides already lower case.
bool globMatch(const QString &pattern, const QString &name)
{
    // Backtracking glob: starP remembers the last "*" and starN how far it has swallowed; on a
    // mismatch the star takes one more character. "a*c" against "abc": the star first takes
    // nothing, "c" fails on "b", the star takes "b", and "c" then matches.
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
    // Blank pieces are dropped, so "*.mdl; ;*.txt" gives two patterns, while a text of blanks
    // alone gives none and then matches no name.
    for (const QString &p : patterns.split(QLatin1Char(';'))) {
        const QString t = p.trimmed().toLower();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

bool matchesAny(const QStringList &lowered, const QString &name)
{
    const QString n = name.toLower();
    for (const QString &p : lowered) {
        // "*.*" lists every file, also those without an extension, as on Windows.
        if (p == QLatin1String("*.*") || globMatch(p, n))
            return true;
    }
    return false;
}

} // namespace

namespace Fs {

void setFaultForTests(std::function<bool(Op, const QString &)> fault)
{
    g_fault = std::move(fault);
}

bool fileExists(const QString &path)
{
    const QString host = DriveMap::toHost(path);
    return !host.isEmpty() && QFileInfo(host).isFile();
}

bool folderExists(const QString &path)
{
    const QString host = folderHost(path);
    return !host.isEmpty() && QFileInfo(host).isDir();
}

bool createFolder(const QString &path)
{
    const QString host = folderHost(path);
    // mkdir makes only the last level, so the parent folder must already exist.
    if (host.isEmpty() || !QDir().mkdir(host))
        return false;
    DriveMap::noteCreated(host);
    return true;
}

ReadResult readAll(const QString &path, qint64 maxBytes)
{
    ReadResult r;
    const QString host = DriveMap::toHost(path);
    const QFileInfo fi(host);
    if (host.isEmpty() || !fi.isFile()) {
        r.status = ReadStatus::Missing;
        return r;
    }
    // A negative maxBytes means no limit; with maxBytes 100, a 101-byte file is TooLarge without
    // being opened.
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
    // A read error after a successful open still gives Unreadable.
    r.status = f.error() == QFileDevice::NoError ? ReadStatus::Ok : ReadStatus::Unreadable;
    return r;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    const QString host = DriveMap::toHost(path);
    if (host.isEmpty())
        return false;
    QFile f(host);
    if (faulty(Op::Write, path) || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The open with Truncate has already created or emptied the file, so DriveMap learns of it
    // even when the write falls short.
    const bool ok = f.write(bytes) == bytes.size();
    f.close();
    DriveMap::noteCreated(host);
    return ok && f.error() == QFileDevice::NoError;
}

bool writeFileAtomic(const QString &path, const QByteArray &bytes)
{
    const QString host = DriveMap::toHost(path);
    if (host.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old content in place.
    QSaveFile f(host);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A fault injected here strikes after the new text is on disk, before it replaces the file.
    if (f.write(bytes) != bytes.size() || faulty(Op::Write, path)) {
        f.cancelWriting();
        return false;
    }
    const bool ok = f.commit();
    if (ok)
        DriveMap::noteCreated(host);
    return ok;
}

bool deleteFile(const QString &path)
{
    const QString host = DriveMap::toHost(path);
    const QFileInfo fi(host);
    // The owner's write bit stands for the read-only attribute (root may write anything).
    if (host.isEmpty() || !fi.isFile() || !(fi.permissions() & QFileDevice::WriteOwner))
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

QDateTime dateCreated(const QString &path)
{
    const QFileInfo fi(DriveMap::toHost(path));
    if (!fi.exists())
        return {};
    const QDateTime born = fi.birthTime();
    // File systems that keep no birth time fall back to the modification time.
    return born.isValid() ? born : fi.lastModified();
}

QString extensionName(const QString &path)
{
    // Both separators count; with none, lastIndexOf gives -1 and the whole text is searched.
    // "c:\a\b.tar.gz" gives "gz", "c:\a.b\c" gives an empty text.
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    const QString last = path.mid(sep + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.mid(dot + 1);
}

QString parentFolderName(const QString &path)
{
    QString p = path;
    // Trailing separators go, but never below three characters, so "c:\" keeps its backslash;
    // "c:\x\" becomes "c:\x" with the parent "c:\".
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

bool matchesPattern(const QString &name, const QString &patterns)
{
    const QStringList lowered = splitPatterns(patterns.isEmpty() ? QStringLiteral("*.*") : patterns);
    return matchesAny(lowered, name);
}

QStringList listFiles(const QString &folder, const QString &patterns, bool includeHidden)
{
    const QString host = folderHost(folder);
    if (host.isEmpty())
        return {};
    QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot;
    if (includeHidden)
        filters |= QDir::Hidden;
    const QStringList all = QDir(host).entryList(filters, QDir::Unsorted);
    const QStringList lowered = splitPatterns(patterns.isEmpty() ? QStringLiteral("*.*") : patterns);
    QStringList names;
    QStringList keys;
    names.reserve(all.size());
    keys.reserve(all.size());
    for (const QString &n : all) {
        if (matchesAny(lowered, n)) {
            names.append(n);
            keys.append(n.toLower());
        }
    }
    // Sorts indices by the lower-cased keys and breaks ties by the exact names, so "B.mdl",
    // "a.mdl", "A.mdl" come out as "A.mdl", "a.mdl", "B.mdl".
    std::vector<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = keys[a].compare(keys[b]);
        return c != 0 ? c < 0 : names[a] < names[b];
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (qsizetype i : order)
        sorted.append(names[i]);
    return sorted;
}

} // namespace Fs
