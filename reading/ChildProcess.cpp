#include "ChildProcess.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#if defined(__linux__)
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

extern char** environ;

namespace childprocess {

namespace {

// How often the end is looked for where the system gives no descriptor to wait on.
constexpr useconds_t kPollIntervalUs = 2000;
// How often what the caller does meanwhile runs.
constexpr qint64 kMeanwhileEveryMs = 20;

// How a child ended: its status, and the resources it used.
struct End
{
    int status = 0;
    rusage usage{};
};

// Collects the end of a child that has ended or was killed. False when it cannot be had (someone else
// collected it).
bool reap(pid_t pid, End* end)
{
    for (;;) {
        if (wait4(pid, &end->status, 0, &end->usage) == pid)
            return true;
        if (errno != EINTR)
            return false;
    }
}

enum class Wait
{
    Ended,
    TimedOut,
    Lost
};

#if defined(__linux__) && defined(SYS_pidfd_open)
// Waits on a descriptor of the process, which becomes readable when it ends: no polling. Returns false
// when the system offers none.
bool waitOnDescriptor(pid_t pid, int timeoutMs, const std::function<void()>& meanwhile, Wait* outcome)
{
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    *outcome = Wait::Lost;
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            *outcome = Wait::TimedOut;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, meanwhile ? int(std::min<qint64>(left, kMeanwhileEveryMs)) : int(left));
        if (ready > 0) {
            *outcome = Wait::Ended;
            break;
        }
        if (ready < 0 && errno != EINTR)
            break;
        if (meanwhile)
            meanwhile();
    }
    close(fd);
    return *outcome != Wait::Lost;
}
#endif

Wait waitFor(pid_t pid, int timeoutMs, End* end, const std::function<void()>& meanwhile = {})
{
#if defined(__linux__) && defined(SYS_pidfd_open)
    Wait outcome = Wait::Lost;
    if (waitOnDescriptor(pid, timeoutMs, meanwhile, &outcome)) {
        if (outcome == Wait::TimedOut)
            return outcome;
        return reap(pid, end) ? Wait::Ended : Wait::Lost;
    }
#endif
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer meanwhileClock;
    meanwhileClock.start();
    for (;;) {
        const pid_t done = wait4(pid, &end->status, WNOHANG, &end->usage);
        if (done == pid)
            return Wait::Ended;
        if (done < 0 && errno != EINTR)
            return Wait::Lost;
        if (clock.elapsed() >= timeoutMs)
            return Wait::TimedOut;
        usleep(kPollIntervalUs);
        if (meanwhile && meanwhileClock.elapsed() >= kMeanwhileEveryMs) {
            meanwhile();
            meanwhileClock.restart();
        }
    }
}

// Everything the child needs between vfork and exec, made beforehand: in between it may only make system
// calls, on its own stack, and must not return.
struct Start
{
    char* const* argv;
    pid_t caller;        // the process that starts the program
    int null;            // the null device, open for reading and writing
    int sources[4];      // what becomes the program's descriptors 0 to 3 (-1: none)
    rlimit limits[3];    // processor time, address space, core file
    sigset_t none;       // no signal blocked
    volatile int* error; // where the child leaves errno when it cannot start the program
};

// The lowest descriptor the child moves its sources to before it puts them in place, so that putting one in
// place never closes another still to be placed.
constexpr int kAsideFrom = 10;

constexpr int kLimited[3] = {RLIMIT_CPU, RLIMIT_AS, RLIMIT_CORE};

[[noreturn]] void startChild(const Start& start)
{
    // A handler of the caller's would run in the caller's memory: every one goes back to its default.
    // Ignored signals stay ignored, as a program started from a shell has them, but for SIGPIPE (which Qt
    // may ignore) and SIGXCPU (which ends a program at its processor-time limit).
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current;
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_DFL)
            continue;
        if (current.sa_handler == SIG_IGN && signal != SIGPIPE && signal != SIGXCPU)
            continue;
        sigaction(signal, &defaults, nullptr);
    }
    bool ready = true;
#if defined(__linux__)
    // The program ends with the caller, however the caller ends: killed, it could not stop the program,
    // which would run on until its own limits, writing into a folder nobody reads. A caller already gone by
    // now would never send the signal.
    ready = prctl(PR_SET_PDEATHSIG, SIGKILL) == 0;
    if (getppid() != start.caller)
        _exit(127);
#endif
    int aside[4] = {-1, -1, -1, -1};
    for (int fd = 0; ready && fd < 4; ++fd) {
        if (start.sources[fd] >= 0) {
            aside[fd] = fcntl(start.sources[fd], F_DUPFD_CLOEXEC, kAsideFrom);
            ready = aside[fd] >= 0;
        }
    }
    for (int fd = 0; ready && fd < 4; ++fd) {
        if (aside[fd] >= 0)
            ready = dup2(aside[fd], fd) == fd;
    }
    // Set before the program runs: it never sees its input without them.
    for (int i = 0; ready && i < 3; ++i)
        ready = setrlimit(kLimited[i], &start.limits[i]) == 0;
    if (ready) {
        sigprocmask(SIG_SETMASK, &start.none, nullptr);
        execve(start.argv[0], start.argv, environ);
    }
    *start.error = errno != 0 ? errno : EINVAL;
    _exit(127);
}

// The limit of a resource for the program: soft and hard as asked, within the hard limit the caller has;
// the caller's own where none is asked (soft 0).
rlimit within(int resource, rlim_t soft, rlim_t hard)
{
    rlimit current{RLIM_INFINITY, RLIM_INFINITY};
    getrlimit(resource, &current);
    if (soft == 0)
        return current;
    hard = std::min(hard, current.rlim_max);
    return {std::min(soft, hard), hard};
}

qint64 cpuNsOf(const rusage& usage)
{
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000 +
           (qint64(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
}

bool stoppedByCpuLimit(const End& end, const Limits& limits)
{
    if (limits.cpuSeconds <= 0 || !WIFSIGNALED(end.status))
        return false;
    const int signal = WTERMSIG(end.status);
    const qint64 usedMs = (qint64(end.usage.ru_utime.tv_sec) + end.usage.ru_stime.tv_sec) * 1000 +
                          (end.usage.ru_utime.tv_usec + end.usage.ru_stime.tv_usec) / 1000;
    return signal == SIGXCPU || (signal == SIGKILL && usedMs >= qint64(limits.cpuSeconds) * 1000);
}

} // namespace

pid_t start(const QString& program, const QStringList& arguments, const Limits& limits, const Channels& channels)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : arguments)
        words.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    // At the processor-time limit the program gets SIGXCPU, which ends it; a second later the hard limit
    // kills it should it have caught that signal. The core file is always left out, so a program stopped
    // at a limit leaves nothing in the caller's folder.
    const rlimit cpu = within(RLIMIT_CPU, rlim_t(std::max(limits.cpuSeconds, 0)), rlim_t(limits.cpuSeconds) + 1);
    const rlimit memory = within(RLIMIT_AS, rlim_t(std::max<qint64>(limits.memoryBytes, 0)),
                                 rlim_t(std::max<qint64>(limits.memoryBytes, 0)));
    volatile int error = 0;
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return -1;
    Start start{argv.data(),
                getpid(),
                null,
                {channels.input >= 0 ? channels.input : null, channels.output >= 0 ? channels.output : null, null,
                 channels.extra},
                {cpu, memory, {0, 0}},
                {},
                &error};
    sigemptyset(&start.none);

    // No signal reaches the child before its handlers are reset.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = vfork();
    if (pid == 0)
        startChild(start);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    close(null);
    if (pid < 0)
        return -1;
    if (error != 0) {
        End end;
        reap(pid, &end);
        return -1;
    }
    return pid;
}

qint64 end(pid_t pid, int graceMs)
{
    if (pid <= 0)
        return -1;
    End ended;
    const Wait waited = graceMs > 0 ? waitFor(pid, graceMs, &ended) : Wait::TimedOut;
    if (waited == Wait::Lost)
        return -1;
    if (waited == Wait::TimedOut) {
        kill(pid, SIGKILL);
        if (!reap(pid, &ended))
            return -1;
    }
    return cpuNsOf(ended.usage);
}

int run(const QString& program, const QStringList& arguments, int timeoutMs, const Limits& limits,
        const std::function<void()>& meanwhile, qint64* usedNs)
{
    qint64 ignored = 0;
    usedNs = usedNs ? usedNs : &ignored;
    *usedNs = 0;
    const pid_t pid = start(program, arguments, limits, {});
    if (pid < 0)
        return kNotStarted;
    End ended;
    switch (waitFor(pid, timeoutMs, &ended, meanwhile)) {
    case Wait::Ended:
        *usedNs = cpuNsOf(ended.usage);
        break;
    case Wait::TimedOut:
        *usedNs = std::max<qint64>(0, end(pid));
        return kTimedOut;
    case Wait::Lost:
        return kCrashed;
    }
    if (WIFEXITED(ended.status))
        return WEXITSTATUS(ended.status);
    return stoppedByCpuLimit(ended, limits) ? kCpuLimit : kCrashed;
}

} // namespace childprocess
