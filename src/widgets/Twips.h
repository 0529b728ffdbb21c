#pragma once

#include <QRect>
#include <QWidget>

// Places are kept in twips, 15 to a pixel at 96 dpi; Qt scales pixels on high-dpi screens.
inline int twips(int t)
{
    return (t + (t >= 0 ? 7 : -7)) / 15;
}

inline void placeTwips(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(twips(left), twips(top), twips(width), twips(height));
}
