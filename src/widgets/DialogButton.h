#pragma once

#include "Twips.h"

#include <QPushButton>

// A dialog's push button as both dialogs lay them out: placed in twips, with a tooltip and the
// pointing hand, and never the default button (Return does not press it).
inline QPushButton *dialogButton(QWidget *parent, const QString &caption, const QString &tip, int left,
                                 int top, int width, int height)
{
    auto *b = new QPushButton(caption, parent);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    placeTwips(b, left, top, width, height);
    return b;
}
