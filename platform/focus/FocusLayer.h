#pragma once
// The desktop's idea of the application in front: which one holds the keyboard focus now, handing the
// focus back to one remembered earlier, whose it is and what kind of window it is. The program needs this
// because its own dialogs take the focus, and the keystrokes it types must land in the user's payment
// software afterwards, never in a terminal or on the desktop. One implementation per windowing system,
// plus one that records for the tests.
#include <QtGlobal>

class FocusLayer
{
public:
    // The windowing system's handle of a front application; NoProcess when there is none.
    using ProcessSerial = quint64;
    static constexpr ProcessSerial NoProcess = 0;

    // Whose window a front application is, as far as typing into it goes.
    enum class Owner
    {
        OtherApplication, // an application that did not start this program, such as the payment software
        ThisProgram,      // a window of this program itself
        Starter,          // a process this program descends from: the terminal, file manager or launcher
                          // that started it. Keystrokes there could run a bill's lines as commands.
        Unknown           // the desktop cannot tell whose it is (no process named for it), or none is in front
    };

    // What kind of window a front application is, as far as typing into it goes.
    enum class Kind
    {
        Application, // an application's window whose process holds no terminal
        Terminal,    // its process holds the master side of a pseudo-terminal: a terminal emulator, whoever
                     // started it and whatever runs inside (a shell, tmux, screen, an editor), or a program
                     // with a shell of its own. Typed lines could run as commands there.
        Desktop,     // the desktop itself: its background window, the root window, the window manager's own
        Unknown      // the layer cannot tell: no process is known for it, or its process cannot be looked into
    };

    virtual ~FocusLayer();

    // The application in front now, NoProcess when none can be told.
    virtual ProcessSerial frontProcess() = 0;

    // Brings `process` to the front with the keyboard focus. False when that failed (the application
    // is gone, or NoProcess was given); callers have nothing better to do then than to go on.
    virtual bool setFrontProcess(ProcessSerial process) = 0;

    // Whose `process` is; Unknown for NoProcess.
    virtual Owner ownerOf(ProcessSerial process) = 0;

    // What kind of window `process` is; Unknown for NoProcess.
    virtual Kind kindOf(ProcessSerial process) = 0;

    // Whether keys posted now go to `process`: the desktop's keyboard focus is in its window. Cheap enough
    // to be asked before every key; false for NoProcess.
    virtual bool hasKeyboardFocus(ProcessSerial process) = 0;
};
