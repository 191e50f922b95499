/*
 * Queued dialogs are counted, and each is held until release() or else posted to the event loop at
 * once as its own queued call.
 */
#include "FirstDialogs.h"

void FirstDialogs::queue(std::function<void()> run)
{
    ++d_pending;
    if (d_held)
        d_heldDialogs.append(std::move(run));
    else
        post(run);
}

void FirstDialogs::release()
{
    d_held = false;
    const QList<std::function<void()>> held = d_heldDialogs;
    d_heldDialogs.clear();
    for (const std::function<void()>& run : held)
        post(run);
}

void FirstDialogs::post(const std::function<void()>& run)
{
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            run();
            // The count drops only after run returns, so a dialog queued from inside run keeps it
            // above zero and allClosed waits for that one too.
            if (--d_pending == 0)
                emit allClosed();
        },
        Qt::QueuedConnection);
}
