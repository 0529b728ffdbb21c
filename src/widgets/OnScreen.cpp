#include "OnScreen.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace OnScreen
{

void placeOver(QWidget *window, const QWidget *over)
{
    const QScreen *screen = over->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // The new window gets the decorations the one below it has; its own are known only once
    // the window system has shown it.
    const QRect outer = over->frameGeometry();
    const QRect inner = over->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    QRect placed(QPoint(), window->size().grownBy(frame));
    placed.moveCenter(outer.center());
    placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() + 1 - placed.width())));
    placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() + 1 - placed.height())));
    // A top-level window's position is its frame's.
    window->move(placed.topLeft());
}

} // namespace OnScreen
