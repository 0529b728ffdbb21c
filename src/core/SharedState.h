#pragma once

#include <QString>
#include <QStringList>

// The state that every window reads and writes. It lives as long as the main window.
struct SharedState {
    // Folders end with "\"; file names are appended directly.
    QString batchFolder;
    QString modelsFolder;
    QString picturesFolder;
    QString programPath;

    // Render-option pairs: key text (ending with one blank) and value.
    QString fileTypeKey;
    QString fileType;
    QString aspectRatioKey;
    QString aspectRatio;
    QString resolutionKey;
    QString resolution;
    QString bitDepthKey;
    QString bitDepth;
    QString compressionKey;
    QString compression;

    bool keepStoredOptions = false;
    int fixedHeightTwips = 0;
    int fixedWidthTwips = 0;
    // The four path values (batch, models, pictures, program) confirmed last, while they could
    // not be saved; empty once the folder settings file holds what is in use.
    QStringList unsavedFolders;
    // The file whose text the set pane shows.
    QString setPaneFile;
};

// Fills every empty option value and key text with its default; filled ones stay as they are.
void applyDefaultOptions(SharedState &s);
