#pragma once
// Whether a process is a terminal: it holds the master side of a pseudo-terminal, the end a terminal
// emulator writes the user's keys into and reads the screen from. Whatever runs on the other side (a
// shell, tmux or screen, an editor with a shell of its own) would take typed lines as commands. The
// mark holds whoever started the terminal and whatever runs inside it, and it is read from the
// kernel's process table (/proc) on every question.
#include <QByteArray>
#include <QtGlobal>

namespace pseudoterminal {

enum class Holding
{
    Master,    // the process holds a master side
    NoMaster,  // it holds none
    CannotTell // its open files cannot be looked into (another user's process, one that is gone)
};

// Whether an open file that the process table names `link` is the pseudo-terminal multiplexer, every
// open file of which is a master side.
bool isMultiplexer(const QByteArray& link);

// What process `pid` holds.
Holding heldBy(qint64 pid);

} // namespace pseudoterminal
