#pragma once

#include "SharedState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The render options file "Batch_Optionen.ini" beside the program.
namespace RenderOptions {

// The file's path: an existing file of that name in any letter case, otherwise the name
// under which a new file is created ("batch_optionen.ini").
QString filePath();

// "[Einstellungen Zerbalo V1.0.23]"
QString sectionLine();

// Applies one line of the file to the option pairs by the eight key words.
void applyLine(SharedState &s, const QString &line);

// Reads the file into the pairs (a pair no line sets keeps its value), then fills
// the gaps with applyDefaultOptions. Over-long lines and lines with control characters are
// left out; the returned notes (German) say so.
QStringList read(SharedState &s);

QByteArray bytes(const SharedState &s);
// Replaces the file as a whole; false when it could not be written.
bool write(const SharedState &s);

} // namespace RenderOptions
