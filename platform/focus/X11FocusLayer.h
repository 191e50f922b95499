#pragma once
// The front application of an X11 desktop. With a window manager that follows the desktop conventions
// the front is its active window (_NET_ACTIVE_WINDOW on the root window), and the focus is given back
// by asking the window manager to activate that window again. Without one (a bare X server) the front
// is the window holding the input focus, and the focus is set there directly.
// Whose a window is, and whether it is a terminal, comes from the process behind it: the one the X server
// knows behind the client that made it (the resource extension's client ids, trusted when the server finds
// the program's own connection under the program's process id), and the one its application names on it
// (_NET_WM_PID, on the top-level window that holds the focused one, unless it names another machine in
// WM_CLIENT_MACHINE). A window neither tells of belongs to nobody the layer can tell. Where the server
// finds the program's connection under another process id, the program runs in a process namespace of its
// own, whose numbers say nothing about the desktop's processes: no window can be told then.
// The desktop is the root window, the window manager's own (which holds the focus when no window does)
// and a window of the desktop's type (_NET_WM_WINDOW_TYPE_DESKTOP).
// Like the keyboard layer it keeps its own connection to the X server; Xlib stays in the .cpp.
#include "FocusLayer.h"

#include <memory>

class X11FocusLayer : public FocusLayer
{
public:
    // Connects to the display named by DISPLAY.
    X11FocusLayer();
    ~X11FocusLayer() override;
    X11FocusLayer(const X11FocusLayer&) = delete;
    X11FocusLayer& operator=(const X11FocusLayer&) = delete;

    // False without an X server; the layer then reports no front and changes nothing.
    bool isAvailable() const;

    ProcessSerial frontProcess() override;
    bool setFrontProcess(ProcessSerial process) override;
    Owner ownerOf(ProcessSerial process) override;
    Kind kindOf(ProcessSerial process) override;
    bool hasKeyboardFocus(ProcessSerial process) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
