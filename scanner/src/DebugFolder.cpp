/*
 * Opens a named folder under debugRoot() only when the opened descriptor proves to be a directory
 * owned by the effective user and not writable by group or others. Files are then opened relative
 * to that descriptor, without following links. writeDebugFile chains the two steps and closes the
 * folder before writing.
 */
#include "DebugFolder.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravavive {

int openDebugFolder(const char* name)
{
    char path[512];
    int n = snprintf(path, sizeof path, "%s/%s", debugRoot(), name);
    // A path cut off by the 512-byte buffer is refused rather than opened under a shortened name.
    if (n < 0 || n >= static_cast<int>(sizeof path))
        return -1;
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    // The checks run on the descriptor, so the folder checked is the one later used by openat.
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
        close(fd);
        return -1;
    }
    return fd;
}

int openDebugFile(int folderFd, const char* file, int flags)
{
    return openat(folderFd, file, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | flags, 0600);
}

bool writeDebugFile(const char* folder, const char* file, const void* data, size_t length)
{
    int dir = openDebugFolder(folder);
    if (dir < 0)
        return false;
    int fd = openDebugFile(dir, file, O_TRUNC);
    close(dir);
    if (fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    size_t left = length;
    while (left > 0) {
        ssize_t w = write(fd, p, left);
        // A write of zero bytes or an error ends the loop, and the call returns false.
        if (w <= 0)
            break;
        p += w;
        left -= static_cast<size_t>(w);
    }
    close(fd);
    return left == 0;
}

} // namespace ravavive
