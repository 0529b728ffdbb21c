#pragma once

#include "seams/Prompter.h"

// Message boxes shown with QMessageBox, over the active window.
class WidgetPrompter : public Prompter
{
public:
    void inform(const QString &text, const QString &title, Icon icon) override;
    Answer ask(const QString &text, const QString &title, Icon icon, bool defaultCancel) override;
    int choose(const QString &text, const QString &title, Icon icon, const QStringList &buttons,
               int defaultButton) override;
};
