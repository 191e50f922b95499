#pragma once
// What the reader does while it waits on a helper process or on the PDF converter. The program has one
// thread, and its windows would stand still meanwhile, not even repainted when uncovered or moved, for as long
// as a document takes. The events that need no user are served: painting and the window manager's. Input,
// timers and sockets are not, so nothing the user does, no scanner poll and no network answer starts anything
// in the middle of a read; they are served once it is done. What other code queued before the read goes on
// (the keystrokes of a bill still being typed), as it would right after it.
namespace whilewaiting {

void serveWindows();

} // namespace whilewaiting
