#pragma once

#include "SharedState.h"
#include "files/FileSystem.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the dialogs and the details window need of the main window, so that none of them
// depends on it: the shared state, the model list and the few routines they call back.
class Workspace
{
public:
    virtual ~Workspace() = default;

    virtual SharedState &sharedState() = 0;

    // The model list: the folder it shows, its entries and which of them are selected.
    virtual QString modelListFolder() const = 0;
    virtual const QStringList &modelEntries() const = 0;
    // The entries in the host file system's bytes, for stats of every entry.
    virtual const Fs::HostNames &modelHostNames() const = 0;
    virtual std::vector<bool> modelSelection() const = 0;
    // Reads the model list again; selects exactly the given entries (indices, ascending).
    virtual void refreshModelList() = 0;
    virtual void selectModels(const std::vector<int> &entries) = 0;

    // Reads the folder settings into the shared state (through the folder dialog's boxes).
    virtual void readFolderSettings() = 0;
    // Shows the folders of the shared state in the main window.
    virtual void showFolders() = 0;
    virtual void showRenderOptions() = 0;
    // Tells the user that a loop was cancelled and resets the window.
    virtual void cancelLoop() = 0;
    // Where "Batch-Aufträge speichern" sends the jobs: empty for this machine, a render machine's
    // name, or "alle".
    virtual QString machineChoice() const = 0;
    virtual void setMachineChoice(const QString &choice) = 0;
};
