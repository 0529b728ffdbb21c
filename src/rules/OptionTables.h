#pragma once

#include "core/SharedState.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

// What each picture file type offers: key texts, the entries of the boxes 2 to 5 and their
// defaults.
namespace OptionTables {

struct FileType {
    QString name;
    QString aspectKey;
    QString resolutionKey;
    QString compressionKey;
    QStringList aspectEntries;
    QStringList resolutionEntries;
    QStringList bitDepthEntries;
    QString aspectDefault;
    QString resolutionDefault;
    QString bitDepthDefault;
    QString compressionDefault;
};

const std::vector<FileType> &fileTypes();
QStringList fileTypeNames();
QStringList compressionEntries();

// The result of the list rebuild for the text of the file type box.
struct Rebuild {
    const FileType *matched = nullptr; // the last type whose name the text contains (case-sensitive)
    QStringList aspectEntries, resolutionEntries, bitDepthEntries;
    QString texts[4]; // boxes 2 to 5
};

// Applies the matched type's key texts to the pairs and works out what the boxes show:
// the held values when keepStoredOptions is set, otherwise the type's defaults (empty without a match).
Rebuild rebuild(SharedState &s, const QString &fileTypeText);

// The example set file with the placeholder "DATEINAME", every line ended by LF.
QString exampleText(const SharedState &s, const QString &modelFolder, const QLocale &locale,
                    const QDateTime &now);

} // namespace OptionTables
