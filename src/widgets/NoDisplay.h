#pragma once

// The window without a display to show it on: said in German, with a pointer to the command
// line, and exit code 3, rather than Qt's English abort.
namespace NoDisplay
{

// Before the application exists: true when no display is named at all (Unix: neither DISPLAY
// nor WAYLAND_DISPLAY, and no platform chosen by QT_QPA_PLATFORM).
bool obviouslyMissing();
// Says so on standard error; the exit code to end with.
int report();
// From here on, a display that is named but cannot be reached ends the program the same way.
void watchStart();
// The start went through: messages go their normal way again.
void startDone();

} // namespace NoDisplay
