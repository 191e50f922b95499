#pragma once
// Reads and sets the X server's keyboard state for the tests, over a connection of its own; the Xlib
// headers stay in the .cpp.
#include <QStringList>

namespace xkbstate {

// Runs setxkbmap with the given arguments; true when it succeeded.
bool setLayout(const QStringList& arguments);
bool capsLocked();
void setCapsLocked(bool locked);
void lockGroup(int group);
// Whether a Shift, Control or Alt (Mod1) key is down on the server.
bool modifierKeyHeld();
// The window that has the server's input focus (the one keystrokes reach), or 0.
unsigned long inputFocus();
// Whether a key held down repeats, for the whole server.
void setAutoRepeat(bool on);

} // namespace xkbstate
