#pragma once

#include <functional>

class QWidget;

// Closes a window when Esc is released in it, whichever of its controls has the focus, and only
// when the press went to this window too: a held Esc or a press that closed a window above
// (a chooser, a list's editor) does not close it as well.
namespace EscapeCloses
{
void install(QWidget *window, std::function<void()> close);
}
