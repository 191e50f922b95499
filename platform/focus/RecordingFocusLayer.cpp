/*
 * Answers focus questions from state the test sets, logging each frontProcess call as Remember and
 * each setFrontProcess call as Restore in call order.
 */
#include "RecordingFocusLayer.h"

int RecordingFocusLayer::count(Event::Type type) const
{
    int n = 0;
    for (const Event& e : d_events)
        n += e.type == type ? 1 : 0;
    return n;
}

FocusLayer::ProcessSerial RecordingFocusLayer::frontProcess()
{
    d_events.append({Event::Remember, d_front});
    return d_front;
}

bool RecordingFocusLayer::setFrontProcess(ProcessSerial process)
{
    d_events.append({Event::Restore, process});
    // The Restore event is logged even for NoProcess, which leaves the front unchanged.
    if (process == NoProcess)
        return false;
    d_front = process;
    return true;
}

FocusLayer::Owner RecordingFocusLayer::ownerOf(ProcessSerial process)
{
    if (process == NoProcess)
        return Owner::Unknown;
    return d_owners.value(process, Owner::OtherApplication);
}

FocusLayer::Kind RecordingFocusLayer::kindOf(ProcessSerial process)
{
    if (process == NoProcess)
        return Kind::Unknown;
    return d_kinds.value(process, Kind::Application);
}

bool RecordingFocusLayer::hasKeyboardFocus(ProcessSerial process)
{
    // NoProcess never has focus, even when the front is unset.
    return process != NoProcess && process == d_front;
}
