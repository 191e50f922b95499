/*
 * Appends timestamped lines to a trace file in the debug folder, opening the folder and the file
 * anew for each event. TraceText formats its text into the shared buffTrace and passes it on.
 * TraceFunction rotates an oversized file first, then builds one line according to the level and
 * writes it in a single call.
 */
#include "Trace.h"

#include "DebugFolder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

char buffTrace[2048];
int LastSavedErrno;

namespace {

const char kTraceFolder[] = "vozezidu";
const char kTraceFile[] = "DiViv.txt";
const char kOldTraceFile[] = "DiViv_old.txt";
const off_t kMaxTraceSize = 0x200000;

// "Mar  4 10:22:33.57 2019": month to seconds of the standard date text, milliseconds, year.
void timeStamp(char* stamp, size_t size)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    char date[64];
    if (!asctime_r(&local, date)) {
        snprintf(stamp, size, "?");
        return;
    }
    date[strcspn(date, "\n")] = '\0';
    // asctime_r gives fixed-width text "Www Mmm dd hh:mm:ss yyyy", so offset 4 starts the month,
    // 15 characters reach the seconds, and offset 20 holds the year; a shorter text gets no year.
    const char* year = strlen(date) > 20 ? date + 20 : "";
    // Milliseconds come from the nanoseconds, e.g. 570000000 gives 570.
    snprintf(stamp, size, "%.15s.%hu %4.4s", date + 4, static_cast<unsigned short>(now.tv_nsec / 1000000), year);
}

} // namespace

void CheckSizeTraceFile(int folderFd)
{
    struct stat st;
    // With AT_SYMLINK_NOFOLLOW, a link named like the trace file reports its own size; a missing
    // file or one within the limit is left as it is.
    if (fstatat(folderFd, kTraceFile, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_size <= kMaxTraceSize)
        return;
    unlinkat(folderFd, kOldTraceFile, 0);
    renameat(folderFd, kTraceFile, folderFd, kOldTraceFile);
}

void TraceFunction(const char* text, int reply, int level)
{
    if (level < 1 || level > 3)
        return;
    int dir = ravavive::openDebugFolder(kTraceFolder);
    if (dir < 0)
        return;
    CheckSizeTraceFile(dir);
    int fd = ravavive::openDebugFile(dir, kTraceFile, O_APPEND);
    close(dir);
    if (fd < 0)
        return;

    char stamp[32];
    timeStamp(stamp, sizeof stamp);
    char line[sizeof buffTrace + 128];
    int n = 0;
    if (level == 1)
        n = snprintf(line, sizeof line, "\n%s - Function called %s, reply = %d\n", stamp, text, reply);
    else if (level == 2)
        n = snprintf(line, sizeof line, "%s - %s, reply = %d\n", stamp, text, reply);
    else
        n = snprintf(line, sizeof line, "%s - %s\n", stamp, text);
    if (n > 0) {
        // snprintf returns the length it wanted, so a cut line writes only the bytes stored,
        // without the terminator.
        size_t length = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
        if (write(fd, line, length) < 0) {
            // Tracing must never disturb the scan: a failed write is dropped.
        }
    }
    close(fd);
}

void TraceText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(buffTrace, sizeof buffTrace, format, args);
    va_end(args);
    TraceFunction(buffTrace, 0, 3);
}
