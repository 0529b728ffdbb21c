#pragma once

#include "FileSystem.h"

#include <QString>

#include <functional>
#include <optional>

class QueueLock;

// What every writer of a queue does once it holds the queue's lock; used only inside files/.
namespace QueueReplace
{

// Why the queue must not be replaced now, its lock just asked for (not held, a link, read-only);
// nothing when it may. A taking step of the inbox that a crash interrupted is finished first,
// before anything else touches the queue or its temporary copy.
std::optional<Fs::AppendStatus> takeLock(const QueueLock &lock, const QString &host);

// What a writer does around the replace itself: `before` runs once the new copy is on the disk,
// right before the queue's content is compared with what was copied and the copy replaces it
// (false stops the replace); `failed` runs when a replace did not happen, while its copy is
// still there.
struct RenameHooks {
    std::function<bool()> before;
    std::function<void()> failed;
};

// What is appended, handed to `write` piece by piece (it may be asked for more than once, when
// the queue changed under the copy); false when it could not be made whole.
using TailSource = std::function<bool(const std::function<bool(QByteArrayView)> &write)>;

// Appends as appendAtomic does, under the lock the caller holds.
Fs::AppendResult appendHeld(const QString &path, const QString &host, const TailSource &tail,
                            const Fs::FolderId &folder, const RenameHooks &hooks);

// The file's last `size` bytes as an MD5 digest; empty when it is shorter or unreadable.
QByteArray digestOfEnd(const QString &host, qint64 size);

// Finishes a taking step of the inbox of the queue `host` that ended half-way (see Inbox.cpp);
// under the queue's lock.
void finishInterruptedTake(const QString &host);

} // namespace QueueReplace
