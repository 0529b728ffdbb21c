#pragma once

#include <QString>

// The state that every window reads and writes. It lives as long as the main window.
struct SharedState {
    // Folders end with "\"; file names are appended directly.
    QString Batchpfad;
    QString Modelpfad;
    QString Picturespfad;
    QString Programmpfad;

    // Render-option pairs: key text (ending with one blank) and value.
    QString BatchFileTypeText;
    QString BatchFileType;
    QString BatchAspectRatioText;
    QString BatchAspectRatio;
    QString BatchResolutionText;
    QString BatchResolution;
    QString BatchBitDepthText;
    QString BatchBitDepth;
    QString BatchCompressionText;
    QString BatchCompression;

    bool StandadINI = false;
    int FixHöhe = 0;
    int FixBreite = 0;
    // The file whose text the set pane shows.
    QString Datei;
};

// Fills every empty option value and key text with its default; filled ones stay as they are.
void StandardOptionen(SharedState &s);
