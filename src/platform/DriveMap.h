#pragma once

#include <QString>

// Maps the program's Windows path texts ("c:\topas\batch\") to host paths and back.
// Away from Windows, drive letters follow Wine's convention: $WINEPREFIX (default ~/.wine),
// folder dosdevices/, entries "c:", "d:" ...; "z:" is the root when the prefix lacks it.
// Each component is found ignoring letter case, an exact match first.
namespace DriveMap {

// The Wine-style prefix whose dosdevices/ folder holds the drives. Tests point it at a
// temporary folder; an empty text restores the default from the environment.
void setPrefix(const QString &hostFolder);
QString prefix();

// Host path of a path text; empty when the text names no drive that exists. Components
// that do not exist are appended as written, so the result also serves to create a file.
QString toHost(const QString &pathText);

// Path text of a host path (no trailing "\" except for a drive root).
QString fromHost(const QString &hostPath);

// Keeps the case-insensitive lookup in step with what the program itself creates or removes,
// so that a run writing thousands of files does not re-read the folder for each of them.
void noteCreated(const QString &hostPath);
void noteRemoved(const QString &hostPath);

// Forgets every cached folder listing.
void clearCache();

} // namespace DriveMap
