#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class Workspace;

// "Batch Optionen": the batch, models and pictures folders and the program path. Its boxes
// are the working copy of these settings while it is loaded.
class FolderDialog : public QDialog
{
    Q_OBJECT
public:
    FolderDialog(Workspace &workspace, QWidget *parent);

    QLabel *titleLabel = nullptr, *batchExampleLabel = nullptr, *modelsExampleLabel = nullptr, *picturesExampleLabel = nullptr, *programExampleLabel = nullptr,
           *programLabel = nullptr, *errorLabel = nullptr;
    QLineEdit *batchEdit = nullptr, *modelsEdit = nullptr, *picturesEdit = nullptr, *programEdit = nullptr;
    QPushButton *browseBatchButton = nullptr, *browseModelsButton = nullptr, *browsePicturesButton = nullptr, *browseProgramButton = nullptr,
                *renderOptionsButton = nullptr, *okButton = nullptr, *cancelButton = nullptr;

    void load();
    void browse(QPushButton *button);
    void saveFolders();
    void unload();

signals:
    // Hidden and on its way out: the owner forgets it now, not only once it is deleted.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    Workspace &m_workspace;
};
