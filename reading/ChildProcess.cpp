#include "ChildProcess.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

extern char** environ;

namespace childprocess {

namespace {

// How often the end is looked for where the system gives no descriptor to wait on.
constexpr useconds_t kPollIntervalUs = 2000;

// Collects the status of a child that has ended or was killed. False when it cannot be had (someone else
// collected it).
bool reap(pid_t pid, int* status)
{
    for (;;) {
        if (waitpid(pid, status, 0) == pid)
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
bool waitOnDescriptor(pid_t pid, int timeoutMs, Wait* outcome)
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
        const int ready = poll(&p, 1, int(left));
        if (ready > 0) {
            *outcome = Wait::Ended;
            break;
        }
        if (ready < 0 && errno != EINTR)
            break;
    }
    close(fd);
    return *outcome != Wait::Lost;
}
#endif

Wait waitFor(pid_t pid, int timeoutMs, int* status)
{
#if defined(__linux__) && defined(SYS_pidfd_open)
    Wait outcome = Wait::Lost;
    if (waitOnDescriptor(pid, timeoutMs, &outcome)) {
        if (outcome == Wait::TimedOut)
            return outcome;
        return reap(pid, status) ? Wait::Ended : Wait::Lost;
    }
#endif
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid)
            return Wait::Ended;
        if (done < 0 && errno != EINTR)
            return Wait::Lost;
        if (clock.elapsed() >= timeoutMs)
            return Wait::TimedOut;
        usleep(kPollIntervalUs);
    }
}

// posix_spawn's settings, released with the object.
class SpawnSettings
{
public:
    SpawnSettings()
    {
        posix_spawn_file_actions_init(&d_actions);
        posix_spawnattr_init(&d_attributes);
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&d_actions);
        posix_spawnattr_destroy(&d_attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    // Standard streams on the null device; no signal blocked, and SIGPIPE (which Qt may ignore) back to
    // its default, as a program started from a shell would have them.
    bool prepare()
    {
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        return posix_spawn_file_actions_addopen(&d_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
               posix_spawn_file_actions_addopen(&d_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
               posix_spawn_file_actions_addopen(&d_actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
               posix_spawnattr_setsigmask(&d_attributes, &none) == 0 &&
               posix_spawnattr_setsigdefault(&d_attributes, &defaults) == 0 &&
               posix_spawnattr_setflags(&d_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }

    const posix_spawn_file_actions_t* actions() const { return &d_actions; }
    const posix_spawnattr_t* attributes() const { return &d_attributes; }

private:
    posix_spawn_file_actions_t d_actions;
    posix_spawnattr_t d_attributes;
};

} // namespace

int run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : arguments)
        words.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    SpawnSettings settings;
    if (!settings.prepare())
        return kNotStarted;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], settings.actions(), settings.attributes(), argv.data(), environ) != 0)
        return kNotStarted;

    int status = 0;
    switch (waitFor(pid, timeoutMs, &status)) {
    case Wait::Ended:
        break;
    case Wait::TimedOut:
        kill(pid, SIGKILL);
        reap(pid, &status);
        return kTimedOut;
    case Wait::Lost:
        return kCrashed;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return kCrashed;
}

} // namespace childprocess
