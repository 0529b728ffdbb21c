#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "HostNames.h"

class FolderReads;

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Every file operation of the program, on Windows path texts (see DriveMap).
namespace Fs
{

bool fileExists(const QString &path, FolderReads *reads = nullptr);
// A folder path with or without its final "\".
bool folderExists(const QString &path, FolderReads *reads = nullptr);

// Which folder a path leads to, as opposed to the path: a folder renamed away and another put
// under its name (or a link to another folder) is another folder. Not valid where nothing is
// found.
struct FolderId {
    quint64 volume = 0;
    quint64 node = 0;
    bool valid = false;
    bool operator==(const FolderId &) const = default;
};
FolderId folderId(const QString &path);
bool createFolder(const QString &path);
// Whether the user may create files in the folder: not in the system's own folders (under /usr
// or /opt, which only the package manager writes, even for root), nor where the system refuses.
bool userMayWrite(const QString &folder);
// The folder with every folder above it that is missing.
bool createFolders(const QString &path);

enum class ReadStatus { Ok, Missing, Unreadable, TooLarge };
struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;
};
// The whole file; maxBytes < 0 means no limit.
ReadResult readAll(const QString &path, qint64 maxBytes = -1, FolderReads *reads = nullptr);

// At most the first maxBytes bytes of the file; `truncated` tells whether there was more.
ReadResult readHead(const QString &path, qint64 maxBytes, bool *truncated, FolderReads *reads = nullptr);
// The same handed to `chunk` piece by piece, so that a large file is never held whole;
// Ok, Missing or Unreadable.
ReadStatus readHeadInChunks(const QString &path, qint64 maxBytes, bool *truncated,
                            const std::function<void(QByteArrayView)> &chunk, FolderReads *reads = nullptr);

// What became of a file to be created new.
enum class Created { Written, Exists, Failed };
// Creates the file new and writes it whole: never over a file (or a link, or a folder) of that
// name, which another writer may have made a moment ago: Exists. A file that could not be
// written whole is removed again.
Created createFile(const QString &path, const QByteArray &bytes);
// Replaces the file as a whole: the new text goes into a temporary file beside it, which
// replaces the file only once every byte is known to be on the disk. A failed or interrupted
// write (a full disk, say) leaves the old file untouched.
bool writeFileAtomic(const QString &path, const QByteArray &bytes);

enum class AppendStatus {
    Saved,
    Unreadable,
    WriteFailed,
    Locked,
    ReadOnly,
    IsLink,
    FolderMoved,
    Refused,
    LockDenied,     // the lock file may not be opened for writing
    LockNotAFile,   // the lock file is a folder, a link or no file
    SavedUnsynced,  // replaced, but the folder could not be brought to the disk after the rename
};
struct AppendResult {
    AppendStatus status = AppendStatus::WriteFailed;
    qint64 oldSize = 0;          // bytes of the old file, 0 when there was none
    bool lineBreakAdded = false; // a CR LF was put after an old last line that had none
};
// Replaces the file, as writeFileAtomic does, by its old content followed by `tail`, with a
// CR LF between when the old content does not end a line. The old content is copied piece by
// piece, so a file of any size costs little memory. An old file that cannot be read is left
// as it is (Unreadable): writing the tail alone would lose it.
// Several writers share the file: each holds a QueueLock on `path` + ".lock" (the system lets
// go the lock of a writer that died; after lockWaitMs the append gives up: Locked). A writer
// that takes no lock (Topas removing the lines it has done) is noticed when the file changed
// between the copy and the replace: the copy is then made again from the new content.
// With `folder` valid, the file is appended only while its path leads into that folder (the one
// the set files it names were written into); otherwise nothing is touched: FolderMoved.
// `stillMay`, where given, is asked right before the replace, under the lock: false leaves the
// file as it is (Refused).
AppendResult appendAtomic(const QString &path, const QByteArray &tail, int lockWaitMs = 10000,
                          const FolderId &folder = {}, const std::function<bool()> &stillMay = {});
// What a file held when it was read, to tell later whether it has changed since.
QByteArray fingerprint(const QByteArray &bytes);
enum class ReplaceStatus { Saved, Changed, Locked, ReadOnly, IsLink, WriteFailed };
// Replaces a file that several writers share (the queue) with `bytes`, under the same lock and
// with the same refusals as appendAtomic, and only while it still holds what the caller read
// (`read`, its fingerprint): otherwise nothing is written (Changed). An empty `read` replaces
// whatever the file holds now.
ReplaceStatus replaceShared(const QString &path, const QByteArray &bytes, const QByteArray &read,
                            int lockWaitMs = 10000);
// Called just before a replace checks whether the file changed meanwhile; tests change it there.
void setBeforeReplaceForTests(std::function<void(const QString &path)> hook);

// Removes a file; a read-only file stays, as it would on Windows.
bool deleteFile(const QString &path);

// -1 when the length cannot be read.
qint64 fileLen(const QString &path, FolderReads *reads = nullptr);
// Invalid when the file cannot be read.
QDateTime fileDateTime(const QString &path, FolderReads *reads = nullptr);

// The text after the last "." of the last component, without the dot.
QString extensionName(const QString &path);
// The path without its last component and without a trailing "\".
QString parentFolderName(const QString &path);

// True when a pattern list such as "*.set;*.que" matches the name, ignoring letter case.
bool matchesPattern(const QString &name, const QString &patterns);

struct Entry {
    QString name;
    qint64 size = -1;
    QDateTime modified;
    QDateTime created;
};

// What one stat of a file tells, times in seconds since the epoch.
struct FileStat {
    bool ok = false;
    qint64 size = -1;
    qint64 modified = 0;
    qint64 created = 0; // the last change where the file system keeps no creation time
};
// Stats the named files of one folder, resolving the folder once; for long lists. `hostNames`,
// when it is the listing that gave `names`, spares encoding each name.
std::vector<FileStat> statFiles(const QString &folder, const QStringList &names,
                                const HostNames *hostNames = nullptr, FolderReads *reads = nullptr);

// A moment in local time, broken down.
struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int weekday = 0; // 1 = Monday ... 7 = Sunday
    QDate date() const { return QDate(year, month, day); }
};
LocalTime localTime(qint64 secsSinceEpoch);
LocalTime localTime(const QDateTime &t);

// When a folder's list of names last changed (nanoseconds since the epoch), -1 when unknown.
qint64 folderStamp(const QString &folder, FolderReads *reads = nullptr);

// A folder as a file list shows it: without a trailing "\" except for a drive root ("d:\").
QString listFolderText(QString folder);

// Starts reading a folder on the worker thread for the run's listFiles call with the same
// arguments: two folders read one after the other then take the time of one.
void listFilesAhead(const QString &folder, const QString &patterns, bool includeHidden, FolderReads &reads);
// Starts reading a folder's names on the worker thread for the run's first question about a
// name in it (such as a FolderFiles of that folder made with the same reads).
void readNamesAhead(const QString &folder, FolderReads &reads);

// Files (not folders) of a folder that match the patterns, sorted by name ignoring case.
// Hidden files (a leading dot on hosts without the attribute) are listed only on request.
// `hostNames`, when given, receives the listed names in the host's bytes, in the same order.
// With `reads`, a listing the run started ahead is taken, and the folder's names stay known
// to the run's path lookups.
QStringList listFiles(const QString &folder, const QString &patterns, bool includeHidden,
                      HostNames *hostNames = nullptr, FolderReads *reads = nullptr);

// Lets tests make reads or writes fail on purpose (the tests run as root, where permissions
// do not refuse anything). The hook gets the operation and the path text.
enum class Op { Read, Write };
void setFaultForTests(std::function<bool(Op, const QString &)> fault);

} // namespace Fs
