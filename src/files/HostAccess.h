#pragma once

#include "FileSystem.h"
#include "FolderReads.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the file layer's parts share about the host file system; used only inside files/.
namespace HostAccess
{

#ifdef Q_OS_UNIX
// Creates a file new relative to an open folder (AT_FDCWD for none): open, write and close,
// nothing more, since thousands of set files are written in one run. Whatever has that name
// already (a file, a link that could point anywhere) is left alone: Exists. An incomplete file
// (a full disk) is removed: it would look like a job and make later runs avoid its name.
Fs::Created writeWholeAt(int dirFd, const QByteArray &name, const QByteArray &bytes);
#endif

// The tests' fault hook, asked on the thread that does the access.
void setFault(std::function<bool(Fs::Op, const QString &)> fault);
bool hasFault();
bool faulty(Fs::Op op, const QString &path);

// A file of its own, not a folder.
bool isPlainFile(const QString &host);
// The read-only attribute; elsewhere the owner's write bit stands for it.
bool isReadOnly(const QString &host);
// The folder a host path leads to (links followed).
Fs::FolderId folderIdOf(const QString &hostFolder);
// A symbolic link (on Windows any reparse point), whatever it points to.
bool isLink(const QString &host);
// Brings what was written on the file system of a host folder to the disk (Linux: syncfs;
// elsewhere on Unix: sync; Windows writes the set files through and has nothing to do here).
bool syncFileSystemOf(const QString &hostFolder);

// Pattern lists such as "*.set;*.que": split and lowered once, then matched against names in
// lower case.
QStringList splitPatterns(const QString &patterns);

// A folder listed as listFiles lists it, with every name of it where the host has them.
ListedFolder listHostFolder(const QString &host, const QString &patterns, bool includeHidden);
bool matchesLowered(const QStringList &lowered, const QString &name);

} // namespace HostAccess
