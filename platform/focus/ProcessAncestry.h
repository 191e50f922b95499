#pragma once
// Which processes this program descends from: the shell, the terminal emulator or file manager that
// started it, and theirs in turn. A window of one of them is no place to type a bill into: a terminal
// would run its lines as commands. Read from the kernel's process table (/proc) on every question,
// since a parent that ends hands its children on to another.
#include "FocusLayer.h"

#include <QByteArray>
#include <QVector>

namespace processancestry {

// The parent named in a process's status line ("pid (name) state ppid ..."), -1 when the line is no
// such line. The name may hold blanks and parentheses of its own.
qint64 parentFromStatus(const QByteArray& statusLine);

// The ancestors of `pid`, its parent first, up to the system's first process; empty when `pid` is
// unknown.
QVector<qint64> ancestorsOf(qint64 pid);

// Whose process `pid` is from this program's side: itself, one it descends from, or another one.
FocusLayer::Owner ownerOfProcess(qint64 pid);

} // namespace processancestry
