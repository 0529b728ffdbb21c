#pragma once

#include "seams/Launcher.h"

// Starts programs on this host. On Windows through the shell; elsewhere a program path text
// resolves through the drive map and starts directly, without a shell (a Windows program
// through wine when it is installed), "explorer " + folder opens the desktop's file manager
// and a web address the browser.
class ProcessLauncher : public Launcher
{
public:
    bool run(const QString &command, Failure *failure, Watch *watch = nullptr) override;
    bool startProgram(const QString &pathText, Failure *failure, Watch *watch = nullptr) override;
    QString shortPath(const QString &pathText) override;
};
