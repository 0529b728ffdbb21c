#pragma once

#include "DriveMap.h"
#include "HostNames.h"
#include "NameIndex.h"
#include "Background.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A folder listed for a list box: its matching names sorted, their host bytes, and every name
// of the folder for path lookups.
struct ListedFolder {
    QStringList names;
    Fs::HostNames hostNames;
    NameIndex everyName;
    bool everyNameRead = false;
};

// What one run has read of its folders: a save run, a command, the window's start-up or one of
// its refreshes creates one, hands it to the calls it makes and drops it at its end. Within a run
// nothing but the run itself is expected to change these folders, and it notes what it creates;
// so nothing here is checked for staleness, and nothing outlives the run. Used on the run's own
// thread; reads started ahead run on the worker thread and are taken here.
class FolderReads
{
public:
    // A run that can be stopped hands its Stop: the folders' names are read no further once it
    // is requested.
    explicit FolderReads(const Background::Stop *stop = nullptr);
    ~FolderReads();
    FolderReads(const FolderReads &) = delete;
    FolderReads &operator=(const FolderReads &) = delete;

    // The host folder a drive letter stands for (lower case), found once in the run; empty
    // when there is no such drive.
    QString driveRoot(QChar letter);

    // Whether the names of a host folder have been read (or are being read) in this run.
    bool knows(const QString &hostFolder) const;
    // The names of a host folder, read once in the run.
    const NameIndex &names(const QString &hostFolder);
    // Starts reading a folder's names on the worker thread, for the first question to take.
    void readAhead(const QString &hostFolder);
    // Lends the names to one who keeps them in step while writing (a folder's writing run),
    // reading them first where the run has not; putNames gives them back.
    NameIndex takeNames(const QString &hostFolder);
    void putNames(const QString &hostFolder, NameIndex &&names);

    // A listing for a list box started ahead on the worker thread, and taken by the listing that
    // asks for the same folder, patterns and hidden files.
    void listAhead(const QString &hostFolder, const QString &patterns, bool includeHidden);
    std::optional<ListedFolder> takeListed(const QString &hostFolder, const QString &patterns,
                                           bool includeHidden);

    // A list box's listing (its folder, patterns and hidden files, as one text) made in this
    // run: a second look within the run lists nothing again.
    void noteListed(const QString &listing) { m_listed.insert(listing); }
    const Background::Stop *stop() const { return m_stop; }
    bool wasListed(const QString &listing) const { return m_listed.contains(listing); }

private:
    struct Ahead {
        QString hostFolder;
        QString patterns;
        bool includeHidden = false;
        Background::Task<ListedFolder> listed;
    };
    QHash<QChar, QString> m_roots;
    QHash<QString, NameIndex> m_names;
    QHash<QString, std::shared_ptr<Background::Task<NameIndex>>> m_reading;
    std::unique_ptr<Ahead> m_ahead;
    QSet<QString> m_listed;
    const Background::Stop *m_stop = nullptr;
};
