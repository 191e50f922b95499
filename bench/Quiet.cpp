#include "Quiet.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace quiet {

namespace {
void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}
} // namespace

void install()
{
    if (!qEnvironmentVariableIsSet("DORVEX_BENCH_LOG"))
        qInstallMessageHandler(handler);
}

std::FILE* keepStandardOutputForResult()
{
    // Close-on-exec: the peers and the converter started while measuring must not hold the result open.
    const int saved = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    std::FILE* result = saved >= 0 ? ::fdopen(saved, "w") : nullptr;
    if (!result || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "cannot keep standard output for the result: other output may join it\n");
        if (result)
            std::fclose(result);
        else if (saved >= 0)
            ::close(saved);
        return stdout;
    }
    // Unbuffered, so that a decoder's line lands among the progress lines where it was printed.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return result;
}

} // namespace quiet
