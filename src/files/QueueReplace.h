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

// What a writer does around the replace itself: `before` runs once the new copy is on the disk
// and found current, right before it replaces the queue (false stops the replace); `failed`
// runs when a replace did not happen, while its copy is still there.
struct RenameHooks {
    std::function<bool()> before;
    std::function<void()> failed;
};

// Appends as appendAtomic does, under the lock the caller holds.
Fs::AppendResult appendHeld(const QString &path, const QString &host, const QByteArray &tail,
                            const Fs::FolderId &folder, const RenameHooks &hooks);

// Finishes a taking step of the inbox of the queue folder `hostFolder` that ended half-way (see
// Inbox.cpp); under the queue's lock.
void finishInterruptedTake(const QString &hostFolder);

} // namespace QueueReplace
