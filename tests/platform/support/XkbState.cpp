/*
 * Each helper opens its own connection to the display that DISPLAY names, acts on the core
 * keyboard through the X keyboard extension, and closes the connection again. Setters call XSync
 * before closing, so the change has reached the server when they return. When no server answers,
 * setters do nothing and queries report false or 0.
 */
#include "XkbState.h"

#include <QProcess>
#include <QStringList>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace xkbstate {

namespace {

// A display that cannot be opened leaves the state zeroed, so capsLocked and modifierKeyHeld then
// report false.
XkbStateRec queryState()
{
    XkbStateRec state{};
    if (Display* display = XOpenDisplay(nullptr)) {
        XkbGetState(display, XkbUseCoreKbd, &state);
        XCloseDisplay(display);
    }
    return state;
}

} // namespace

bool setLayout(const QStringList& arguments)
{
    QProcess process;
    process.start("setxkbmap", arguments);
    // True only when setxkbmap finished within 30 s and exited normally with code 0.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool capsLocked()
{
    return queryState().locked_mods & LockMask;
}

void setCapsLocked(bool locked)
{
    if (Display* display = XOpenDisplay(nullptr)) {
        XkbLockModifiers(display, XkbUseCoreKbd, LockMask, locked ? LockMask : 0);
        XSync(display, False);
        XCloseDisplay(display);
    }
}

void lockGroup(int group)
{
    if (Display* display = XOpenDisplay(nullptr)) {
        // Groups count from 0, so after "us,ch" group 1 is the second layout.
        XkbLockGroup(display, XkbUseCoreKbd, unsigned(group));
        XSync(display, False);
        XCloseDisplay(display);
    }
}

bool modifierKeyHeld()
{
    return queryState().base_mods & (ShiftMask | ControlMask | Mod1Mask);
}

unsigned long inputFocus()
{
    Window focus = None;
    if (Display* display = XOpenDisplay(nullptr)) {
        int revertTo = 0;
        XGetInputFocus(display, &focus, &revertTo);
        XCloseDisplay(display);
    }
    return focus;
}

void setAutoRepeat(bool on)
{
    if (Display* display = XOpenDisplay(nullptr)) {
        if (on)
            XAutoRepeatOn(display);
        else
            XAutoRepeatOff(display);
        XSync(display, False);
        XCloseDisplay(display);
    }
}

} // namespace xkbstate
