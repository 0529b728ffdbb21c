#pragma once

#include <QDialog>

// A modeless dialog that is unloaded, not merely hidden, when it closes (its button, Esc or the
// close box): its boxes are a working copy that the next opening starts afresh.
class UnloadingDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    void unload();

signals:
    // Hidden and on its way out: the owner forgets it now, not only once it is deleted.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
};
