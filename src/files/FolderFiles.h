#pragma once

#include "DriveMap.h"
#include "FileSystem.h"
#include "NameIndex.h"
#include "Background.h"

#include <QByteArray>
#include <QSet>
#include <QString>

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
    explicit FolderFiles(const QString &folder, FolderReads *reads = nullptr);
    ~FolderFiles();
    FolderFiles(const FolderFiles &) = delete;
    FolderFiles &operator=(const FolderFiles &) = delete;

    // As fileExists(folder + name).
    bool exists(const QString &name);
    // As createFile(folder + name, bytes).
    Created write(const QString &name, const QByteArray &bytes);

    // A name about to be written, in the spelling the folder has for it. Until it is released
    // it counts as there, so that later names are chosen around it.
    struct Claim {
        QString name;
        QByteArray host;
        bool added = false; // the name joined the listing with the claim
    };
    Claim claim(const QString &name);
    // Writes a claimed name as createFile would. Uses nothing but the open folder, so the run
    // may hand it to a worker thread while it goes on claiming names.
    Created writeClaimed(const Claim &claim, const QByteArray &bytes) const;
    // A claimed name that was not written after all (it failed, or a stop came first) is free
    // again; a name another writer took meanwhile stays taken.
    void release(const Claim &claim);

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
    QString m_folder;
    FolderReads *m_reads = nullptr;
    QString m_host;
    int m_fd = -1;
    FolderId m_id;
    std::optional<NameIndex> m_listing;
    // Where the folder keeps no listing (Windows finds every spelling itself): the names claimed
    // and not yet written, in lower case.
    QSet<QString> m_claimed;
    Background::Task<NameIndex> m_reading;
    std::optional<Entry> find(const QString &name);
};

} // namespace Fs
