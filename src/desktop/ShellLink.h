#pragma once

#include <QByteArray>
#include <QString>

// A Windows shell link (.lnk) in the binary shell-link format, as the shell's
// CreateShortcut/Save writes it for a target on a local drive.
struct ShellLink {
    QString targetPath;
    QString workingDirectory;
    int windowStyle = 1;
    // "path, index" as the shell takes it: the part before the last comma is the icon file.
    QString iconLocation;

    QByteArray bytes() const;
};

// Replaces %NAME% references with the environment's values; unknown names stay as written.
QString expandEnvironmentStrings(const QString &text);
