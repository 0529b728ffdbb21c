#pragma once

#include "seams/Prompter.h"

// Message boxes shown with QMessageBox, over the active window.
class QMessageBox;

class WidgetPrompter : public Prompter
{
public:
    void inform(const QString &text, const QString &title, Icon icon) override;
    Answer ask(const QString &text, const QString &title, Icon icon, bool defaultCancel) override;
    int choose(const QString &text, const QString &title, Icon icon, const QStringList &buttons,
               int defaultButton) override;

    // Widens a box whose text is short ("Abgebrochen") so that its title bar shows the whole
    // title, not "Zerb…".
    static void fitTitle(QMessageBox &box);
};
