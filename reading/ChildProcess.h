#pragma once
// Runs an outside program to its end, or until a time limit stops it, within limits on what it may use.
//
// The program is started with vfork, which lets the child use the caller's memory until it replaces itself
// with the program; in between, the child sets its limits, so the program never runs without them.
// QProcess forks: a fork of the whole reader copies its page tables and leaves every page of it
// copy-on-write until the child has replaced itself, which costs tens of milliseconds per start on a large
// program, and as much again in faults when the reader next writes to its memory.
#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>

namespace childprocess {

// Results beside the program's own exit code (0 to 255).
constexpr int kCrashed = -1;    // ended by a signal, or its end could not be learnt
constexpr int kNotStarted = -2; // no such program, not executable, no process could be made, or its limits
                                // could not be set
constexpr int kTimedOut = -3;   // still running at the time limit: killed
constexpr int kCpuLimit = -4;   // stopped by the system when it had used its processor time

// What the program may use; 0 for no limit. Memory beyond the limit is refused: an allocation fails.
struct Limits
{
    int cpuSeconds = 0;     // processor time, in seconds
    qint64 memoryBytes = 0; // address space, in bytes
};

// Runs program (a path; it is not looked up in PATH) with the arguments as they stand, no shell, its
// standard streams on the null device, in the caller's environment and folder, within limits and without
// a core file. Waits at most timeoutMs, running meanwhile (when given) every few milliseconds; a program still
// running then is killed. Returns its exit code or one of the results above, and in usedNs (when given) the
// processor time it used, in nanoseconds. The program is killed too when the calling thread ends before it
// does (the caller killed, or ended by a signal), so it is to be started from a thread that outlives it.
int run(const QString& program, const QStringList& arguments, int timeoutMs, const Limits& limits = {},
        const std::function<void()>& meanwhile = {}, qint64* usedNs = nullptr);

// What a program started beside the caller gets in place of the null device: descriptors of the caller that
// become its standard input and output, and its descriptor 3 (-1: the null device; for 3, none).
struct Channels
{
    int input = -1;
    int output = -1;
    int extra = -1;
};

// Starts program as run() does, with the given channels, and returns at once: its process id, or -1 when it
// could not be started. The caller collects its end (waitpid, or stop).
pid_t start(const QString& program, const QStringList& arguments, const Limits& limits, const Channels& channels);

// Ends a program that start() started: gives it graceMs to end by itself (0: none), kills it then, and collects
// its end. Returns the processor time it used in all, in nanoseconds; -1 when its end could not be collected.
qint64 end(pid_t pid, int graceMs = 0);

} // namespace childprocess
