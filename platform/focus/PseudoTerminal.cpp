#include "PseudoTerminal.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace pseudoterminal {

namespace {

// The multiplexer's device. Opened through another path (a container's or a chroot's own /dev), the
// process table names it by that path.
constexpr unsigned kMultiplexerMajor = 5;
constexpr unsigned kMultiplexerMinor = 2;

bool isMultiplexerDevice(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == kMultiplexerMajor &&
           minor(st.st_rdev) == kMultiplexerMinor;
}

} // namespace

bool isMultiplexer(const QByteArray& link)
{
    return link == "/dev/ptmx" || link == "/dev/pts/ptmx";
}

Holding heldBy(qint64 pid)
{
    if (pid <= 0)
        return Holding::CannotTell;
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd/";
    // A folder that cannot be listed (another user's process, or one that is gone) tells nothing.
    DIR* fds = ::opendir(folder.constData());
    if (!fds)
        return Holding::CannotTell;
    Holding holding = Holding::NoMaster;
    while (const dirent* entry = ::readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        const QByteArray path = folder + entry->d_name;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
        // A file closed meanwhile is no longer held.
        if (length <= 0)
            continue;
        const QByteArray link(target, int(length));
        if (isMultiplexer(link) || (link.endsWith("/ptmx") && isMultiplexerDevice(path))) {
            holding = Holding::Master;
            break;
        }
    }
    ::closedir(fds);
    return holding;
}

} // namespace pseudoterminal
