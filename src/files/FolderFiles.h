#pragma once

#include "DriveMap.h"
#include "FileSystem.h"
#include "NameIndex.h"
#include "WriteQueue.h"
#include "core/Background.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class FolderReads;

namespace Fs
{

// One folder, resolved and read once, for a run that asks about and writes thousands of files
// in it, where nothing else is expected to change it meanwhile. Names are matched as path texts
// are: the exact name first, else ignoring letter case.
class FolderFiles
{
public:
    // Writes under way at most: those handed to the worker and the one the run writes itself.
    // A cancelled run finishes its own, waits for the worker's one in work and drops the others.
    static constexpr int maxInFlight = WriteQueue::maxInFlight + 1;

    explicit FolderFiles(const QString &folder, FolderReads *reads = nullptr);
    ~FolderFiles();
    FolderFiles(const FolderFiles &) = delete;
    FolderFiles &operator=(const FolderFiles &) = delete;

    // As fileExists(folder + name).
    bool exists(const QString &name);
    // As createFile(folder + name, bytes).
    Created write(const QString &name, const QByteArray &bytes);
    // As write, handed to a worker thread where it has room, else written here: two files are
    // written side by side, one by the worker and one by the run, which never waits for room.
    // Until the write is said to have failed, the name counts as there.
    void writeLater(const QString &name, const QByteArray &bytes);
    // Whether the next writeLater writes its file here rather than handing it over.
    bool writesNextHere() const;
    // For a loop that looks at the input, on a disk where a file takes a while: waits until the
    // worker has room for the next file, asking `stop` whenever a few milliseconds pass without
    // a write ending; false as soon as stop says yes.
    bool waitForRoom(const std::function<bool()> &stop);
    // For a loop that looks at the input: waits until every write handed over has ended,
    // asking `stop` whenever a few milliseconds pass without a write ending; false as soon as
    // stop says yes.
    bool waitForWrites(const std::function<bool()> &stop);
    // A cancelled run: the writes handed over and not yet started are not done (and not said to
    // have ended); those in work are waited for.
    void cancelWrites();
    // Says for each write handed over and ended since the last call, in the order handed over
    // (a later write that ended first waits for the earlier ones), what became of it: nothing
    // for one a cancel dropped before it began. With `wait` it first waits until every write
    // handed over has ended.
    void collectWritten(const std::function<void(std::optional<Created>)> &ended, bool wait);
    // Starts reading the folder's names on the worker thread, for the first question to take:
    // two folders that a run needs are then read side by side.
    void readAhead();
    // The folder the files are written into, as it was found when the run began.
    FolderId id() const { return m_id; }

private:
    struct Entry {
        QString name;
        DriveMap::Kind kind = DriveMap::Kind::Unknown;
    };
    struct Listing;
    struct HandedOver {
        QByteArray host;
        bool added = false;     // the name joined the listing when it was handed over
        Created doneHere = Created::Failed; // written on this thread (no worker was used)
        std::shared_ptr<std::atomic<int>> outcome; // the worker's, where one writes it
    };
    QString m_folder;
    FolderReads *m_reads = nullptr;
    QString m_host;
    int m_fd = -1;
    FolderId m_id;
    std::unique_ptr<Listing> m_listing;
    Background::Task<NameIndex> m_reading;
    std::deque<HandedOver> m_handedOver;
    std::unique_ptr<WriteQueue> m_queue;
    std::optional<Entry> find(const QString &name);
};

} // namespace Fs
