#include "Quiet.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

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

} // namespace quiet
