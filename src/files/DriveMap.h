#pragma once

#include <QString>

class FolderReads;

// Maps the program's Windows path texts ("c:\topas\batch\") to host paths and back.
// Away from Windows, drive letters follow Wine's convention: $WINEPREFIX (default ~/.wine),
// folder dosdevices/, entries "c:", "d:" ...; "z:" is the root when the prefix lacks it.
// Each component is found ignoring letter case, an exact match first.
// The map keeps nothing between calls: what a run has read of its folders is the run's own
// (FolderReads), handed to the lookups that may use it.
namespace DriveMap
{

// The Wine-style prefix whose dosdevices/ folder holds the drives. On Windows the drives are
// the system's own unless $ZERBALO_DRIVES names a folder whose "drive_x" subfolders stand for
// them (for tests).
QString prefix();

// A name in lower case, the key of case-insensitive lookups; most names are lower case
// already and need no copy.
QString lowerKey(const QString &name);

// What a path text names, where the lookup found out on the way.
enum class Kind : quint8 { Missing, File, Folder, Unknown };

// The host folder of a drive letter; empty when there is no such drive.
QString driveRoot(QChar letter);

// Host path of a path text; empty when the text names no drive that exists. Components
// that do not exist are appended as written, so the result also serves to create a file.
// With `reads`, folders whose names the run has read are answered from them, and a folder that
// must be read to find another spelling is read once for the run.
QString toHost(const QString &pathText, Kind *kind = nullptr, FolderReads *reads = nullptr);

// Path text of a host path (no trailing "\" except for a drive root).
QString fromHost(const QString &hostPath);

} // namespace DriveMap
