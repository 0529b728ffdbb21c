#pragma once

class QWidget;

namespace OnScreen
{

// Places a window that is about to open centred over `over` (a window already shown), moved so
// that it lies whole on the screen's free area, title bar and frame included; the window system
// would otherwise put a large window partly below the screen. One larger than the screen keeps
// its size (its columns are sized to show whole) and shows its title bar and left edge.
void placeOver(QWidget *window, const QWidget *over);

} // namespace OnScreen
