/*
 * Passes the window and its close action to the input gate's Escape handling.
 */
#include "EscapeCloses.h"

#include "InputGate.h"

namespace EscapeCloses
{

void install(QWidget *window, std::function<void()> close)
{
    InputGate::instance().closeOnEscape(window, std::move(close));
}

} // namespace EscapeCloses
