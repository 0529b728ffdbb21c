/*
 * Closing by any path (close box, Esc or reject) runs unload, which signals, hides and then
 * schedules the dialog's deletion.
 */
#include "UnloadingDialog.h"

#include <QCloseEvent>

void UnloadingDialog::unload()
{
    emit unloaded();
    hide();
    deleteLater();
}

void UnloadingDialog::closeEvent(QCloseEvent *event)
{
    event->accept();
    unload();
}

void UnloadingDialog::reject()
{
    unload();
}
