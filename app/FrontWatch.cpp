/*
 * A repeating timer calls look(), which does nothing while mayLook is false, and which stops the
 * timer and reports the front application once the typing rule takes it.
 */
#include "FrontWatch.h"

FrontWatch::FrontWatch(FocusLayer& focus, const TypingRule& rule, std::function<bool()> mayLook, QObject* parent)
    : QObject(parent), d_focus(focus), d_rule(rule), d_mayLook(std::move(mayLook))
{
    d_timer.setInterval(kIntervalMs);
    connect(&d_timer, &QTimer::timeout, this, &FrontWatch::look);
}

void FrontWatch::look()
{
    if (!d_mayLook())
        return;
    const FocusLayer::ProcessSerial front = d_focus.frontProcess();
    if (!d_rule.takes(front))
        return;
    d_timer.stop();
    emit takerInFront(front);
}
