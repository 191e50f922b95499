#include "FrontWatch.h"

FrontWatch::FrontWatch(FocusLayer& focus, std::function<bool()> mayLook, QObject* parent)
    : QObject(parent), d_focus(focus), d_mayLook(std::move(mayLook))
{
    d_timer.setInterval(kIntervalMs);
    connect(&d_timer, &QTimer::timeout, this, &FrontWatch::look);
}

bool FrontWatch::takesKeystrokesAtOnce(FocusLayer& focus, FocusLayer::ProcessSerial front)
{
    return focus.ownerOf(front) == FocusLayer::Owner::OtherApplication;
}

void FrontWatch::start(FocusLayer::ProcessSerial refused)
{
    d_refused = refused;
    d_timer.start();
}

void FrontWatch::look()
{
    if (!d_mayLook())
        return;
    const FocusLayer::ProcessSerial front = d_focus.frontProcess();
    if (front == FocusLayer::NoProcess || front == d_refused)
        return;
    // A window that the desktop cannot name counts once the user has brought it to the front: most of
    // those are ordinary applications, and only the one that was in front at start is in doubt.
    const FocusLayer::Owner owner = d_focus.ownerOf(front);
    if (owner != FocusLayer::Owner::OtherApplication && owner != FocusLayer::Owner::Unknown)
        return;
    d_timer.stop();
    emit anotherApplicationInFront(front);
}
