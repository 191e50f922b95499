/*
 * Serves pending paint and window-manager events on the application's own thread, leaving input,
 * socket notifiers and timers queued.
 */
#include "WhileWaiting.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace whilewaiting {

void serveWindows()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // Without an application, or off its thread, it does nothing.
    if (!application || QThread::currentThread() != application->thread())
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
}

} // namespace whilewaiting
