#pragma once
// The desktop's idea of the application in front: which one holds the keyboard focus now, and handing
// the focus back to one remembered earlier. The program needs this because its own dialogs take the
// focus, and the keystrokes it types must land in the user's payment software afterwards. One
// implementation per windowing system, plus one that records for the tests.
#include <QtGlobal>

class FocusLayer
{
public:
    // The windowing system's handle of a front application; NoProcess when there is none.
    using ProcessSerial = quint64;
    static constexpr ProcessSerial NoProcess = 0;

    virtual ~FocusLayer();

    // The application in front now, NoProcess when none can be told.
    virtual ProcessSerial frontProcess() = 0;

    // Brings `process` to the front with the keyboard focus. False when that failed (the application
    // is gone, or NoProcess was given); callers have nothing better to do then than to go on.
    virtual bool setFrontProcess(ProcessSerial process) = 0;
};
