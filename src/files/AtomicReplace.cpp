#include "FileSystem.h"

#include "AtomicWriter.h"
#include "DriveMap.h"
#include "HostAccess.h"

#include "QueueLock.h"
#include "QueueReplace.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <optional>

namespace
{

std::function<void(const QString &)> g_beforeReplace;

// Right before a queue is replaced: the tests' fault hook may refuse, and their other hook may
// change the file, as another writer would.
bool testsLetReplace(const QString &path)
{
    if (HostAccess::faulty(Fs::Op::Write, path))
        return false;
    if (g_beforeReplace)
        g_beforeReplace(path);
    return true;
}

} // namespace

namespace Fs
{

bool writeFileAtomic(const QString &path, const QByteArray &bytes)
{
    const QString host = DriveMap::toHost(path);
    if (host.isEmpty())
        return false;
    AtomicWriter writer(host);
    if (!writer.isOpen() || !writer.write(bytes.constData(), bytes.size()))
        return false;
    // A fault injected here strikes after the new text is on disk, before it replaces the file.
    return writer.commit([&] { return !HostAccess::faulty(Op::Write, path); });
}

void setBeforeReplaceForTests(std::function<void(const QString &)> hook)
{
    g_beforeReplace = std::move(hook);
}

namespace
{

enum class Attempt { Done, Changed, Failed };

// A file's content as a digest and its length; a file that is not there has none.
struct Content {
    bool exists = false;
    qint64 size = 0;
    QByteArray digest;
    bool operator==(const Content &o) const { return exists == o.exists && size == o.size && digest == o.digest; }
};

// The content of the file as it is now, read again: on a network share the attributes a
// client sees can hide another machine's change for seconds, the bytes cannot.
Content contentNow(const QString &host)
{
    Content c;
    QFile f(host);
    if (!HostAccess::isPlainFile(host) || !f.open(QIODevice::ReadOnly))
        return c;
    c.exists = true;
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (qint64 n; (n = f.read(chunk.data(), chunk.size())) > 0;) {
        hash.addData(QByteArrayView(chunk.constData(), n));
        c.size += n;
    }
    c.digest = hash.result();
    return c;
}

// One copy of the old content and the tail into a new version, put in place unless the file
// changed since the copy began.
Attempt appendOnce(const QString &path, const QString &host, const QueueReplace::TailSource &tail, const FolderId &folder,
                   const QueueReplace::RenameHooks &hooks, AppendResult &r)
{
    r = {};
    QFile old(host);
    const bool hadOld = HostAccess::isPlainFile(host);
    if (hadOld && (HostAccess::faulty(Op::Read, path) || !old.open(QIODevice::ReadOnly))) {
        r.status = AppendStatus::Unreadable;
        return Attempt::Failed;
    }
    // Only the lock's holder writes this temporary file: one a killed writer left is replaced.
    AtomicWriter writer(host, ".zerbalo-neu");
    if (!writer.isOpen())
        return Attempt::Failed;
    char last = '\n';
    // What was copied, to be compared with the file right before it is replaced.
    Content copied;
    copied.exists = hadOld;
    QCryptographicHash hash(QCryptographicHash::Md5);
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
            hash.addData(QByteArrayView(chunk.constData(), n));
            if (!writer.write(chunk.constData(), n))
                return Attempt::Failed;
        }
        copied.size = r.oldSize;
        copied.digest = hash.result();
    }
    if (last != '\n' && last != '\r') {
        r.lineBreakAdded = true;
        if (!writer.write("\r\n", 2))
            return Attempt::Failed;
    }
    if (!tail([&](QByteArrayView piece) { return writer.write(piece.data(), piece.size()); }))
        return Attempt::Failed;
    // Windows cannot replace a file that is still open.
    old.close();
    bool changed = false;
    bool moved = false;
    const bool done = writer.commit([&] {
        if (!testsLetReplace(path))
            return false;
        // The folder swapped since the lock was taken: the new queue would name set files that
        // are not beside it.
        moved = folder.valid && HostAccess::folderIdOf(QFileInfo(host).absolutePath()) != folder;
        if (moved || (hooks.before && !hooks.before()))
            return false;
        // The queue's content is compared last, after the look for Topas, as close to the
        // rename as the files allow: a Topas that began meanwhile and changed it is seen here.
        changed = !(contentNow(host) == copied);
        return !changed;
    });
    // Still before the copy is removed: whoever finds it later knows the replace did not happen.
    if (!done && hooks.failed)
        hooks.failed();
    if (moved) {
        r.status = AppendStatus::FolderMoved;
        return Attempt::Failed;
    }
    if (changed)
        return Attempt::Changed;
    if (!done)
        return Attempt::Failed;
    // The tests make the folder's sync fail through the fault hook, asked for the folder.
    const QString folderText = path.left(path.lastIndexOf(QLatin1Char('\\')) + 1);
    r.status = writer.folderSynced() && !HostAccess::faulty(Op::Write, folderText) ? AppendStatus::Saved
                                                                                   : AppendStatus::SavedUnsynced;
    return Attempt::Done;
}

// Why a shared file must not be replaced now, its lock just asked for; nothing when it may.
std::optional<AppendStatus> refusal(const QueueLock &lock, const QString &host)
{
    if (lock.status() != QueueLock::Status::Held) {
        if (lock.status() == QueueLock::Status::Busy)
            return AppendStatus::Locked;
        return lock.cause() == QueueLock::Cause::Denied      ? AppendStatus::LockDenied
               : lock.cause() == QueueLock::Cause::NotAFile ? AppendStatus::LockNotAFile
                                                            : AppendStatus::WriteFailed;
    }
    // A queue the user made read-only, or a link to one elsewhere, is not replaced by a plain
    // file of the program's own; one the user may not even read is not read-only but unreadable.
    if (HostAccess::isLink(host))
        return AppendStatus::IsLink;
    if (HostAccess::isPlainFile(host) && !QFileInfo(host).isReadable())
        return AppendStatus::Unreadable;
    if (HostAccess::isPlainFile(host) && HostAccess::isReadOnly(host))
        return AppendStatus::ReadOnly;
    return std::nullopt;
}

QByteArray fingerprintOf(const Content &c)
{
    // No digest is one byte long: a file that is not there matches no text read.
    return c.exists ? c.digest : QByteArray("-");
}

} // namespace

QByteArray fingerprint(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

ReplaceStatus replaceShared(const QString &path, const QByteArray &bytes, const QByteArray &read, int lockWaitMs)
{
    const QString host = DriveMap::toHost(path);
    if (host.isEmpty())
        return ReplaceStatus::WriteFailed;
    const QueueLock lock(host + QStringLiteral(".lock"), lockWaitMs);
    if (const std::optional<AppendStatus> refused = QueueReplace::takeLock(lock, host)) {
        switch (*refused) {
        case AppendStatus::Locked:
            return ReplaceStatus::Locked;
        case AppendStatus::IsLink:
            return ReplaceStatus::IsLink;
        case AppendStatus::ReadOnly:
            return ReplaceStatus::ReadOnly;
        default:
            return ReplaceStatus::WriteFailed;
        }
    }
    const Content before = contentNow(host);
    if (!read.isEmpty() && fingerprintOf(before) != read)
        return ReplaceStatus::Changed;
    AtomicWriter writer(host, ".zerbalo-neu");
    if (!writer.isOpen() || !writer.write(bytes.constData(), bytes.size()))
        return ReplaceStatus::WriteFailed;
    // A writer that takes no lock (Topas) may change the file up to the last moment.
    bool changed = false;
    const bool done = writer.commit([&] {
        if (!testsLetReplace(path))
            return false;
        changed = !(contentNow(host) == before);
        return !changed;
    });
    if (changed)
        return ReplaceStatus::Changed;
    return done ? ReplaceStatus::Saved : ReplaceStatus::WriteFailed;
}

AppendResult appendAtomic(const QString &path, const QByteArray &tail, int lockWaitMs, const FolderId &folder,
                          const std::function<bool()> &stillMay)
{
    AppendResult r;
    const QString host = DriveMap::toHost(path);
    if (host.isEmpty())
        return r;
    // Not even a lock file goes into a folder that is not the one expected.
    if (folder.valid && HostAccess::folderIdOf(QFileInfo(host).absolutePath()) != folder) {
        r.status = AppendStatus::FolderMoved;
        return r;
    }
    // The set files the queue is about to name reach the disk first: after a power cut the
    // queue must not name files that are empty. One sync of the folder's file system costs
    // what the files written since the last one cost, not a sync per file.
    if (!HostAccess::syncFileSystemOf(QFileInfo(host).absolutePath())) {
        r.status = AppendStatus::WriteFailed;
        return r;
    }
    const QueueLock lock(host + QStringLiteral(".lock"), lockWaitMs);
    if (const std::optional<AppendStatus> refused = QueueReplace::takeLock(lock, host)) {
        r.status = *refused;
        return r;
    }
    bool refused = false;
    QueueReplace::RenameHooks hooks;
    if (stillMay)
        hooks.before = [&] {
            refused = !stillMay();
            return !refused;
        };
    AppendResult r2 = QueueReplace::appendHeld(
        path, host, [&](const std::function<bool(QByteArrayView)> &write) { return write(tail); }, folder, hooks);
    if (refused)
        r2.status = AppendStatus::Refused;
    return r2;
}

} // namespace Fs

namespace QueueReplace
{

using namespace Fs;

std::optional<AppendStatus> takeLock(const QueueLock &lock, const QString &host)
{
    if (const std::optional<AppendStatus> refused = refusal(lock, host))
        return refused;
    finishInterruptedTake(host);
    return std::nullopt;
}

QByteArray digestOfEnd(const QString &host, qint64 size)
{
    QFile f(host);
    if (!f.open(QIODevice::ReadOnly) || f.size() < size || !f.seek(f.size() - size))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    qint64 left = size;
    while (left > 0) {
        const qint64 n = f.read(chunk.data(), std::min<qint64>(left, chunk.size()));
        if (n <= 0)
            return {};
        hash.addData(QByteArrayView(chunk.constData(), n));
        left -= n;
    }
    return hash.result();
}

AppendResult appendHeld(const QString &path, const QString &host, const TailSource &tail, const FolderId &folder,
                        const RenameHooks &hooks)
{
    AppendResult r;
    for (int attempt = 0; attempt < 50; ++attempt) {
        switch (appendOnce(path, host, tail, folder, hooks, r)) {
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

} // namespace QueueReplace
