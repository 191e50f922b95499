#pragma once
// Keystroke throughput: characters go as key events through the queued connection into the keystroke
// transmitter and the X11 keyboard layer (no pause between them, minimum delay 0), and arrive in a text
// field of a window on the X server. Events per second from the first event queued until the last
// character is in the field, and how many characters did not arrive as typed.
#include "Context.h"

namespace keystrokebench {

QString rowName();
void run(BenchContext& ctx);

} // namespace keystrokebench
