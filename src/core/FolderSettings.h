#pragma once

#include "SharedState.h"

#include <QByteArray>
#include <QString>

// The folder settings file "BatchOrdner_Optionen.txt" beside the program.
namespace FolderSettings {

QString filePath();

// Applies one line (1-based position) of the file to the four path variables. A line is
// recognised by the fragments "\batch", "\models", "\pictures" and ".exe" (ignoring case) and
// kept in its own case. A program line (ending in ".exe", or the fourth line) sets only the
// program path. A line without any fragment is taken by its position, so a folder such as
// "e:\jobs\" saved by the program comes back after a restart.
void applyLine(SharedState &s, const QString &line, int position);

// Reads the file, if any, and applies its lines; the last line that sets a variable wins.
void read(SharedState &s);

QByteArray bytes(const QString &batch, const QString &models, const QString &pictures,
                 const QString &program);
// Replaces the file as a whole; false when it could not be written.
bool write(const QString &batch, const QString &models, const QString &pictures,
           const QString &program);

} // namespace FolderSettings
