/*
 * Declares the Workspace-based Batch-Optionen dialog. Its widget pointers are public and stay null
 * until the constructor builds them. load must be called after construction to fill the boxes, and
 * the workspace must outlive the dialog.
 */
#pragma once

#include "widgets/UnloadingDialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TextPane;
class Workspace;

// "Batch-Optionen": the five render options, an example set file and saving them.
class RenderOptionsDialog : public UnloadingDialog
{
    Q_OBJECT
public:
    // parent becomes the Qt parent; workspace is referenced, not copied.
    RenderOptionsDialog(Workspace &workspace, QWidget *parent);

    QLabel *exampleLabel = nullptr;
    TextPane *examplePane = nullptr;
    QGroupBox *optionsFrame = nullptr;
    QPushButton *rebuildButton = nullptr;
    QPushButton *takeOptionsButton = nullptr;
    QLabel *fileTypeLabel = nullptr, *aspectRatioLabel = nullptr, *resolutionLabel = nullptr,
           *bitDepthLabel = nullptr, *compressionLabel = nullptr;
    QComboBox *fileTypeBox = nullptr, *aspectRatioBox = nullptr, *resolutionBox = nullptr,
              *bitDepthBox = nullptr, *compressionBox = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *showFileButton = nullptr;

    // Reads the stored options into the workspace and fills every box.
    void load();
    void showExample();
    void rebuildLists();
    void takeOptions();
    void saveOptions();
    void showSavedFile();

protected:
    // Swallows wheel events over combo boxes that lack the focus.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Not owned; the workspace must outlive this dialog.
    Workspace &m_workspace;
};
