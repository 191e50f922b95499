#include "X11FocusLayer.h"

#include "ProcessAncestry.h"
#include "PseudoTerminal.h"

#include <QByteArray>
#include <QVector>
#include <unistd.h>

// Xlib last: its macros (None, Bool, Status...) would break the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

namespace {

// Xlib's default error handler ends the process. A window we remembered may be gone by the time we
// hand the focus back, so every request on a foreign window runs under this trap instead.
class ErrorTrap
{
public:
    explicit ErrorTrap(Display* display) : d_display(display)
    {
        XSync(d_display, False);
        s_errors = 0;
        d_previous = XSetErrorHandler(&ErrorTrap::count);
    }
    ~ErrorTrap() { XSetErrorHandler(d_previous); }
    // Waits for the server's answers to everything sent so far; true when one of them was an error.
    bool failed()
    {
        XSync(d_display, False);
        return s_errors != 0;
    }

private:
    static int count(Display*, XErrorEvent*)
    {
        ++s_errors;
        return 0;
    }

    static int s_errors;
    Display* d_display;
    int (*d_previous)(Display*, XErrorEvent*) = nullptr;
};

int ErrorTrap::s_errors = 0;

// Deeper than the windows of any toolkit stand inside each other.
const int kMaxDepth = 16;

} // namespace

struct X11FocusLayer::Private
{
    Display* display = nullptr;
    Window root = 0;
    Atom netActiveWindow = 0;
    Atom netSupported = 0;
    Atom netSupportingWmCheck = 0;
    Atom netWmPid = 0;
    Atom netWmWindowType = 0;
    Atom netWmWindowTypeDesktop = 0;
    // What the X server says of the process behind its clients, judged by what it says of the program's
    // own connection.
    enum class ServerPids
    {
        Silent, // nothing (no resource extension with client ids, or a client over the network)
        Ours,   // the program's own process id: its numbers are this machine's and this namespace's
        Foreign // another number: the program runs in a process namespace of its own
    };
    ServerPids serverPids = ServerPids::Silent;

    // The one 32-bit value of `property` on `w` when it has the type `type`, 0 when it is missing or
    // of another type (or `w` is gone).
    unsigned long single32(Window w, Atom property, Atom type)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        unsigned long value = 0;
        ErrorTrap trap(display);
        if (XGetWindowProperty(display, w, property, 0, 1, False, type, &actualType, &format, &count, &after, &data) ==
                Success &&
            actualType == type && format == 32 && count == 1 && data)
            value = reinterpret_cast<unsigned long*>(data)[0];
        if (data)
            XFree(data);
        return trap.failed() ? 0 : value;
    }

    // One window-typed value of a property, 0 when it is missing or not a window.
    Window windowProperty(Window w, Atom property) { return static_cast<Window>(single32(w, property, XA_WINDOW)); }

    // A window manager that keeps the active window: its check window names itself, as the desktop
    // conventions ask, and it lists _NET_ACTIVE_WINDOW as supported. A check window left behind by a
    // window manager that has gone fails the first test.
    bool windowManagerKeepsActiveWindow()
    {
        const Window check = windowProperty(root, netSupportingWmCheck);
        if (!check || windowProperty(check, netSupportingWmCheck) != check)
            return false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool supported = false;
        if (XGetWindowProperty(display, root, netSupported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            type == XA_ATOM && format == 32 && data) {
            const unsigned long* atoms = reinterpret_cast<unsigned long*>(data);
            for (unsigned long i = 0; i < count && !supported; ++i)
                supported = atoms[i] == netActiveWindow;
        }
        if (data)
            XFree(data);
        return supported;
    }

    // The process behind the client that made `w`, as the X server knows it; 0 when it cannot tell
    // (a client over the network, a server without the resource extension's client ids).
    qint64 serverPid(Window w)
    {
        XResClientIdSpec spec;
        spec.client = w;
        spec.mask = XRES_CLIENT_ID_PID_MASK;
        long count = 0;
        XResClientIdValue* ids = nullptr;
        qint64 pid = 0;
        ErrorTrap trap(display);
        if (XResQueryClientIds(display, 1, &spec, &count, &ids) == Success) {
            for (long i = 0; i < count && pid <= 0; ++i)
                pid = XResGetClientPid(&ids[i]);
            XResClientIdsDestroy(count, ids);
        }
        return trap.failed() || pid < 0 ? 0 : pid;
    }

    // What the server says of this program's own connection: it has the resource extension with client
    // ids (1.2), and names this process's id or another one.
    ServerPids askServerForProcesses()
    {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XResQueryExtension(display, &event, &error) || !XResQueryVersion(display, &major, &minor) ||
            (major < 1 || (major == 1 && minor < 2)))
            return ServerPids::Silent;
        const Window probe = XCreateWindow(display, root, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0,
                                           nullptr);
        const qint64 pid = serverPid(probe);
        XDestroyWindow(display, probe);
        XSync(display, False);
        if (pid == 0)
            return ServerPids::Silent;
        return pid == ::getpid() ? ServerPids::Ours : ServerPids::Foreign;
    }

    // The process id that the window's application names on it, 0 when it names none.
    qint64 pidProperty(Window w) { return static_cast<qint64>(single32(w, netWmPid, XA_CARDINAL)); }

    // The machine the window's application runs on, as it names it; empty when it names none.
    QByteArray clientMachine(Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        QByteArray machine;
        ErrorTrap trap(display);
        if (XGetWindowProperty(display, w, XA_WM_CLIENT_MACHINE, 0, 256, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            format == 8 && data)
            machine = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(count));
        if (data)
            XFree(data);
        return trap.failed() ? QByteArray() : machine;
    }

    // The window that holds `w`, 0 at the root or when `w` is gone.
    Window parentOf(Window w)
    {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        ErrorTrap trap(display);
        const Status ok = XQueryTree(display, w, &rootReturn, &parent, &children, &count);
        if (children)
            XFree(children);
        return trap.failed() || !ok || parent == rootReturn ? 0 : parent;
    }

    // The processes behind `w` whose numbers this program can look up: the one the server knows first (0
    // when it tells none), then the one the application names; empty when there is none.
    QVector<qint64> processesBehind(Window w)
    {
        QVector<qint64> pids;
        if (serverPids == ServerPids::Foreign)
            return pids;
        pids.append(serverPids == ServerPids::Ours ? serverPid(w) : 0);
        // Without a window manager the focus may rest on a window inside an application's top-level
        // window, which is where the application names its process. A few levels suffice for any toolkit.
        qint64 named = 0;
        for (int depth = 0; w != 0 && named == 0 && depth < kMaxDepth; ++depth) {
            named = pidProperty(w);
            if (named == 0)
                w = parentOf(w);
        }
        // A process id names a process of the machine the application runs on; another machine's number
        // says nothing about this one's processes.
        if (named > 0) {
            const QByteArray machine = clientMachine(w);
            char host[256] = {};
            if (machine.isEmpty() || (::gethostname(host, sizeof host - 1) == 0 && machine == QByteArray(host)))
                pids.append(named);
        }
        if (pids.size() == 1 && pids.first() == 0)
            pids.clear();
        return pids;
    }

    // Whether `w` is of the desktop's type, as its application says on it or on the window that holds it.
    bool isDesktopType(Window w)
    {
        for (int depth = 0; w != 0 && depth < kMaxDepth; ++depth) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            bool named = false, desktop = false;
            ErrorTrap trap(display);
            if (XGetWindowProperty(display, w, netWmWindowType, 0, 32, False, XA_ATOM, &type, &format, &count, &after,
                                   &data) == Success &&
                type == XA_ATOM && format == 32 && data) {
                named = true;
                const unsigned long* atoms = reinterpret_cast<unsigned long*>(data);
                for (unsigned long i = 0; i < count && !desktop; ++i)
                    desktop = atoms[i] == netWmWindowTypeDesktop;
            }
            if (data)
                XFree(data);
            if (trap.failed())
                return false;
            if (named)
                return desktop;
            w = parentOf(w);
        }
        return false;
    }

    // The window may have been destroyed or unmapped since it was remembered.
    bool isViewable(Window w)
    {
        XWindowAttributes attributes;
        ErrorTrap trap(display);
        const Status ok = XGetWindowAttributes(display, w, &attributes);
        return !trap.failed() && ok && attributes.map_state == IsViewable;
    }
};

X11FocusLayer::X11FocusLayer() : d(new Private)
{
    d->display = XOpenDisplay(nullptr);
    if (!d->display)
        return;
    d->root = DefaultRootWindow(d->display);
    d->netActiveWindow = XInternAtom(d->display, "_NET_ACTIVE_WINDOW", False);
    d->netSupported = XInternAtom(d->display, "_NET_SUPPORTED", False);
    d->netSupportingWmCheck = XInternAtom(d->display, "_NET_SUPPORTING_WM_CHECK", False);
    d->netWmPid = XInternAtom(d->display, "_NET_WM_PID", False);
    d->netWmWindowType = XInternAtom(d->display, "_NET_WM_WINDOW_TYPE", False);
    d->netWmWindowTypeDesktop = XInternAtom(d->display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    d->serverPids = d->askServerForProcesses();
}

X11FocusLayer::~X11FocusLayer()
{
    if (d->display)
        XCloseDisplay(d->display);
}

bool X11FocusLayer::isAvailable() const
{
    return d->display != nullptr;
}

FocusLayer::ProcessSerial X11FocusLayer::frontProcess()
{
    if (!d->display)
        return NoProcess;
    if (d->windowManagerKeepsActiveWindow()) {
        if (const Window active = d->windowProperty(d->root, d->netActiveWindow))
            return active;
    }
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(d->display, &focus, &revertTo);
    // None and PointerRoot name no application.
    if (focus == None || focus == PointerRoot || focus == d->root)
        return NoProcess;
    return focus;
}

bool X11FocusLayer::setFrontProcess(ProcessSerial process)
{
    if (!d->display || process == NoProcess)
        return false;
    const Window window = static_cast<Window>(process);
    if (!d->isViewable(window))
        return false;

    if (d->windowManagerKeepsActiveWindow()) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = d->netActiveWindow;
        event.xclient.format = 32;
        // Source 2 ("pager"): the request acts for the user, who had this window in front a moment ago.
        // A request marked as coming from an application may be refused by focus-stealing prevention.
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        event.xclient.data.l[2] = 0;
        ErrorTrap trap(d->display);
        XSendEvent(d->display, d->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        return !trap.failed();
    }

    ErrorTrap trap(d->display);
    XRaiseWindow(d->display, window);
    XSetInputFocus(d->display, window, RevertToPointerRoot, CurrentTime);
    return !trap.failed();
}

FocusLayer::Owner X11FocusLayer::ownerOf(ProcessSerial process)
{
    if (!d->display || process == NoProcess)
        return Owner::Unknown;
    // Two witnesses, each taken when it can be trusted: the server, which knows the process behind a
    // local client whether or not it names itself, and the process id the application names on its
    // window. Where they disagree, the one that names a starter wins.
    const QVector<qint64> pids = d->processesBehind(static_cast<Window>(process));
    if (pids.isEmpty())
        return Owner::Unknown;
    Owner owner = Owner::OtherApplication;
    for (const qint64 pid : pids) {
        if (pid == 0)
            continue;
        const Owner o = processancestry::ownerOfProcess(pid);
        if (o == Owner::Starter)
            return o;
        if (o == Owner::ThisProgram)
            owner = o;
    }
    return owner;
}

FocusLayer::Kind X11FocusLayer::kindOf(ProcessSerial process)
{
    if (!d->display || process == NoProcess)
        return Kind::Unknown;
    const Window window = static_cast<Window>(process);
    // The window manager's own window holds the focus when the user clicked the bare desktop.
    if (window == d->root || window == d->windowProperty(d->root, d->netSupportingWmCheck) || d->isDesktopType(window))
        return Kind::Desktop;
    // Either witness holding a terminal makes it one. The server's word, when its process can be looked
    // into, settles the rest: an application in a sandbox names a number of its own namespace on its window,
    // which may be no process here, or one that cannot be looked into.
    const QVector<qint64> pids = d->processesBehind(window);
    if (pids.isEmpty())
        return Kind::Unknown;
    bool untold = false;
    bool serverTold = false;
    for (int i = 0; i < pids.size(); ++i) {
        if (pids[i] == 0)
            continue;
        switch (pseudoterminal::heldBy(pids[i])) {
        case pseudoterminal::Holding::Master:
            return Kind::Terminal;
        case pseudoterminal::Holding::CannotTell:
            untold = true;
            break;
        case pseudoterminal::Holding::NoMaster:
            serverTold |= i == 0;
            break;
        }
    }
    return untold && !serverTold ? Kind::Unknown : Kind::Application;
}

bool X11FocusLayer::hasKeyboardFocus(ProcessSerial process)
{
    if (!d->display || process == NoProcess)
        return false;
    // The server sends a key to the window holding the input focus (or to one inside it under the pointer);
    // the focus may rest on a window inside the application's top-level one.
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(d->display, &focus, &revertTo);
    if (focus == None || focus == PointerRoot)
        return false;
    for (int depth = 0; focus != 0 && depth < kMaxDepth; ++depth) {
        if (focus == static_cast<Window>(process))
            return true;
        focus = d->parentOf(focus);
    }
    return false;
}
