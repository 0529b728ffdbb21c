#pragma once

#include <QString>

class NameIndex;

// Maps the program's Windows path texts ("c:\topas\batch\") to host paths and back.
// Away from Windows, drive letters follow Wine's convention: $WINEPREFIX (default ~/.wine),
// folder dosdevices/, entries "c:", "d:" ...; "z:" is the root when the prefix lacks it.
// Each component is found ignoring letter case, an exact match first.
namespace DriveMap
{

// The Wine-style prefix whose dosdevices/ folder holds the drives. Tests point it at a
// temporary folder; an empty text restores the default from the environment.
void setPrefix(const QString &hostFolder);
QString prefix();

// A name in lower case, the key of case-insensitive lookups; most names are lower case
// already and need no copy.
QString lowerKey(const QString &name);

// What a path text names, where the lookup found out on the way.
enum class Kind : quint8 { Missing, File, Folder, Unknown };

// Host path of a path text; empty when the text names no drive that exists. Components
// that do not exist are appended as written, so the result also serves to create a file.
QString toHost(const QString &pathText, Kind *kind = nullptr);

// Path text of a host path (no trailing "\" except for a drive root).
QString fromHost(const QString &hostPath);

// Keeps the case-insensitive lookup in step with what the program itself creates or removes,
// so that a run writing thousands of files does not re-read the folder for each of them.
void noteCreated(const QString &hostPath, Kind kind = Kind::File);
void noteRemoved(const QString &hostPath);
// Many changes in one folder at once: its listing is read again when next needed.
void noteFolderChanged(const QString &hostFolder);
// The same, from someone who read the folder and kept its names up to date while writing:
// their listing stands in for a new read.
void noteFolderChanged(const QString &hostFolder, NameIndex &&names);

// The folder's time stamp and the time, taken just before someone else reads the folder whole
// (on any thread: it touches nothing the path map keeps); mtimeNs is -1 where there is none.
struct ReadStamp {
    qint64 mtimeNs = -1;
    qint64 readNs = -1;
};
ReadStamp stampBeforeRead(const QString &hostFolder);
// A listing someone else read whole after taking that stamp: kept as if the path map had read
// it then.
void noteFolderRead(const QString &hostFolder, const ReadStamp &stamp, NameIndex &&names);
// Hands over the cached listing of a folder for someone who keeps it up to date while writing
// and hands it back with noteFolderChanged: true (and the names moved into *names) only where
// the listing is known to be current: the folder's time stamp is the one it was read with, and
// that stamp would show any change made after the read (not so on a file system that counts
// whole seconds, for a listing read within a few seconds of the folder's last change).
bool takeFolderListing(const QString &hostFolder, NameIndex *names);

// Forgets every cached folder listing.
void clearCache();

// While a Batch lives, folders are resolved once and their listings are trusted without
// asking the file system whether they changed: for loops over thousands of files that the
// program itself creates or reads, where nothing else is expected to change the folders.
// The current Batch's number (0 outside a Batch), and a count of the creations and removals
// the program made, so that a list read within a Batch need not be read twice.
int batchGeneration();
int changeCount();

class Batch
{
public:
    Batch();
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
};

} // namespace DriveMap
