#pragma once

#include "widgets/UnloadingDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class Workspace;

// "Batch Optionen": the batch, models and pictures folders and the program path. Its boxes
// are the working copy of these settings while it is loaded.
class FolderDialog : public UnloadingDialog
{
    Q_OBJECT
public:
    FolderDialog(Workspace &workspace, QWidget *parent);

    QLabel *titleLabel = nullptr, *batchExampleLabel = nullptr, *modelsExampleLabel = nullptr,
           *picturesExampleLabel = nullptr, *programExampleLabel = nullptr, *programLabel = nullptr,
           *errorLabel = nullptr;
    QLineEdit *batchEdit = nullptr, *modelsEdit = nullptr, *picturesEdit = nullptr, *programEdit = nullptr;
    QPushButton *browseBatchButton = nullptr, *browseModelsButton = nullptr, *browsePicturesButton = nullptr,
                *browseProgramButton = nullptr, *renderOptionsButton = nullptr, *okButton = nullptr,
                *cancelButton = nullptr;

    void load();
    void browse(QPushButton *button);
    void saveFolders();

private:
    Workspace &m_workspace;
};
