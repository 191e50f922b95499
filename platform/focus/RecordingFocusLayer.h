#pragma once
// A front application that the test sets, with every question and every hand-back recorded.
#include "FocusLayer.h"

#include <QHash>
#include <QVector>

class RecordingFocusLayer : public FocusLayer
{
public:
    struct Event
    {
        enum Type
        {
            Remember, // the front was asked for; `process` is what was answered
            Restore   // the focus was given to `process`
        };
        Type type;
        ProcessSerial process;

        bool operator==(const Event& o) const { return type == o.type && process == o.process; }
    };

    // What frontProcess() answers from now on; setFrontProcess changes it too, as the desktop would.
    void setFront(ProcessSerial process) { d_front = process; }
    ProcessSerial front() const { return d_front; }

    // Whose `process` is from now on; every other one is another application's (NoProcess nobody's).
    void setOwner(ProcessSerial process, Owner owner) { d_owners.insert(process, owner); }
    // What kind `process` is from now on; every other one is an application (NoProcess unknown).
    void setKind(ProcessSerial process, Kind kind) { d_kinds.insert(process, kind); }

    const QVector<Event>& events() const { return d_events; }
    void clearEvents() { d_events.clear(); }
    int count(Event::Type type) const;

    ProcessSerial frontProcess() override;
    bool setFrontProcess(ProcessSerial process) override;
    Owner ownerOf(ProcessSerial process) override;
    Kind kindOf(ProcessSerial process) override;
    // The application in front has the keyboard.
    bool hasKeyboardFocus(ProcessSerial process) override;

private:
    ProcessSerial d_front = NoProcess;
    QHash<ProcessSerial, Owner> d_owners;
    QHash<ProcessSerial, Kind> d_kinds;
    QVector<Event> d_events;
};
