#pragma once

#include "SharedState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The folder settings file "BatchOrdner_Optionen.txt" beside the program.
namespace FolderSettings {

QString filePath();

// The four values (batch, models, pictures, program) before any file is read, and what takes
// the place of one that does not exist.
const QStringList &initialValues();
const QStringList &fallbackValues();
// Replaces each value that names nothing existing (a folder; for the program, a file) by its
// fallback.
QStringList validated(const QStringList &values);

// What the window's start-up reads, without a window: the file over the validated initial
// values. Returns the notes of read().
QStringList readAsAtStart(SharedState &s);

// The fifth line of every file the program writes. It tells the reader that the first four
// lines are, by position and exactly, the batch, models and pictures folders and the program,
// whatever they contain; files without it are read by the fragments of their lines.
QString ownFormMark();

// A folder text ends with "\" (or "/"): file names are appended to it directly.
QString asFolder(const QString &text);

// Applies one line (1-based position) of a file in the hand-made form to the four path
// variables. A line is recognised by the fragments "\batch", "\models", "\pictures" and ".exe"
// (ignoring case) and kept in its own case. A program line (ending in ".exe", or the fourth
// line) sets only the program path. A line without any fragment is taken by its position, so
// that a folder such as "e:\jobs\" comes back. Folders get a missing final "\".
void applyLine(SharedState &s, const QString &line, int position);

// Reads the file, if any: the program's own form by position, any other by applyLine (the
// last line that sets a variable wins). While the values confirmed last could not be saved
// (s.unsavedFolders), they stand in for the file. Returns what the user should hear of the
// file's state (lines that were skipped), in German.
QStringList read(SharedState &s);

QByteArray bytes(const QString &batch, const QString &models, const QString &pictures,
                 const QString &program);
// Replaces the file as a whole; false when it could not be written.
bool write(const QString &batch, const QString &models, const QString &pictures,
           const QString &program);

} // namespace FolderSettings
