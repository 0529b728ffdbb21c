#pragma once

#include "DriveMap.h"
#include "NameIndex.h"
#include "core/Background.h"

#include <QByteArray>
#include <QString>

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
    // Files in work at once, at most: one on the worker thread, one on the caller's.
    static constexpr int maxInFlight = 2;

    // With `reads`, the names the run has read of the folder serve, and the folder's names,
    // with the files written, go back to the run at the end.
    explicit FolderFiles(const QString &folder, FolderReads *reads = nullptr);
    ~FolderFiles();
    FolderFiles(const FolderFiles &) = delete;
    FolderFiles &operator=(const FolderFiles &) = delete;

    // As fileExists(folder + name).
    bool exists(const QString &name);
    // As writeFile(folder + name, bytes).
    bool write(const QString &name, const QByteArray &bytes);
    // As write, done on the worker thread when it is free, else here and now: the system calls
    // of one file cost about what working out the next one costs, and the two overlap on a
    // second core. A loop that looks at the input between two calls is never held up by more
    // than the file it writes itself. Until the write is said to have failed, the name counts
    // as there.
    void writeLater(const QString &name, const QByteArray &bytes);
    // Says for each write handed over and ended since the last call, in the order handed over
    // (a later write that ended first waits for the earlier ones), whether it worked; with
    // `wait` it first waits until every write handed over has ended.
    void collectWritten(const std::function<void(bool written)> &ended, bool wait);
    // Starts reading the folder's names on the worker thread, for the first question to take:
    // two folders that a run needs are then read side by side.
    void readAhead();

private:
    struct Entry {
        QString name;
        DriveMap::Kind kind = DriveMap::Kind::Unknown;
    };
    struct Listing;
    struct HandedOver {
        QByteArray host;
        bool added = false;     // the name joined the listing when it was handed over
        bool doneHere = false;  // written on this thread (no worker was used): the outcome
        Background::Task<bool> task;
    };
    QString m_folder;
    FolderReads *m_reads = nullptr;
    QString m_host;
    int m_fd = -1;
    std::unique_ptr<Listing> m_listing;
    Background::Task<NameIndex> m_reading;
    std::deque<HandedOver> m_handedOver;
    HandedOver *m_atWorker = nullptr; // the write the worker has, while it is handed over
    std::optional<Entry> find(const QString &name);
};

} // namespace Fs
