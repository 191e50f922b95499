// The X11 focus layer against a bare X server of its own (no real window manager answers there, so the
// fake one below is the only one): the front window with and without a window manager that keeps the
// active window, handing the focus back, also to windows that have gone meanwhile, and whose a window is.
#include "platform/focus/ProcessAncestry.h"
#include "platform/focus/X11FocusLayer.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A top-level text window that the test puts in front.
std::unique_ptr<QLineEdit> showWindow(const QString& name, int x)
{
    auto w = std::make_unique<QLineEdit>();
    w->setObjectName(name);
    w->setGeometry(x, 100, 200, 30);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
}

bool activate(QWidget* w)
{
    w->activateWindow();
    return QTest::qWaitFor([w] { return w->isActiveWindow(); }, 5000);
}

// Plays a window manager that keeps _NET_ACTIVE_WINDOW, just far enough for the layer to believe in it:
// the check window, the supported list and the active window on the root, and the requests to activate
// a window read back from the root window.
class FakeWindowManager
{
public:
    FakeWindowManager()
    {
        d_display = XOpenDisplay(nullptr);
        d_root = DefaultRootWindow(d_display);
        d_check = XCreateSimpleWindow(d_display, d_root, 0, 0, 1, 1, 0, 0, 0);
        d_netActive = XInternAtom(d_display, "_NET_ACTIVE_WINDOW", False);
        d_netSupported = XInternAtom(d_display, "_NET_SUPPORTED", False);
        d_netCheck = XInternAtom(d_display, "_NET_SUPPORTING_WM_CHECK", False);
        setWindow(d_root, d_netCheck, d_check);
        setWindow(d_check, d_netCheck, d_check);
        unsigned long supported[] = {d_netActive};
        XChangeProperty(d_display, d_root, d_netSupported, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(supported), 1);
        XSelectInput(d_display, d_root, SubstructureNotifyMask);
        XSync(d_display, False);
    }
    ~FakeWindowManager()
    {
        XDeleteProperty(d_display, d_root, d_netCheck);
        XDeleteProperty(d_display, d_root, d_netSupported);
        XDeleteProperty(d_display, d_root, d_netActive);
        XDestroyWindow(d_display, d_check);
        XCloseDisplay(d_display);
    }

    void setActive(unsigned long window) { setWindow(d_root, d_netActive, window); }
    // Leaves the check window's own property out, as after a window manager died.
    void breakCheckWindow()
    {
        XDeleteProperty(d_display, d_check, d_netCheck);
        XSync(d_display, False);
    }

    // The window of the next activation request that reaches the root window, 0 when none comes.
    unsigned long nextActivationRequest(long* source)
    {
        for (int i = 0; i < 100; ++i) {
            while (XPending(d_display)) {
                XEvent e;
                XNextEvent(d_display, &e);
                if (e.type == ClientMessage && e.xclient.message_type == d_netActive) {
                    *source = e.xclient.data.l[0];
                    return e.xclient.window;
                }
            }
            QTest::qWait(20);
        }
        return 0;
    }

private:
    void setWindow(Window on, Atom property, unsigned long value)
    {
        XChangeProperty(d_display, on, property, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&value), 1);
        XSync(d_display, False);
    }

    Display* d_display;
    Window d_root, d_check;
    Atom d_netActive, d_netSupported, d_netCheck;
};

} // namespace

// A bare X server: the front is the window holding the input focus, and giving it back moves the focus.
TEST(X11Focus, WithoutWindowManagerFollowsTheInputFocus)
{
    X11FocusLayer layer;
    ASSERT_TRUE(layer.isAvailable());
    auto a = showWindow("a", 100);
    auto b = showWindow("b", 400);

    ASSERT_TRUE(activate(a.get()));
    const FocusLayer::ProcessSerial front = layer.frontProcess();
    EXPECT_EQ(front, a->winId());

    ASSERT_TRUE(activate(b.get()));
    EXPECT_EQ(layer.frontProcess(), b->winId());

    EXPECT_TRUE(layer.setFrontProcess(front));
    EXPECT_TRUE(QTest::qWaitFor([&] { return a->isActiveWindow(); }, 5000));
    EXPECT_EQ(layer.frontProcess(), a->winId());
}

// A remembered application that went away, or none at all: nothing happens, and the process lives on
// (an unguarded request on a destroyed window would end it through Xlib's default error handler).
TEST(X11Focus, GoneOrHiddenWindowsAreRefused)
{
    X11FocusLayer layer;
    auto a = showWindow("a", 100);
    ASSERT_TRUE(activate(a.get()));

    auto gone = showWindow("gone", 400);
    const FocusLayer::ProcessSerial goneId = gone->winId();
    gone.reset();
    QTest::qWait(50);
    EXPECT_FALSE(layer.setFrontProcess(goneId));

    auto hidden = showWindow("hidden", 400);
    const FocusLayer::ProcessSerial hiddenId = hidden->winId();
    hidden->hide();
    QTest::qWait(50);
    EXPECT_FALSE(layer.setFrontProcess(hiddenId));

    EXPECT_FALSE(layer.setFrontProcess(FocusLayer::NoProcess));
    EXPECT_TRUE(a->isActiveWindow());
    EXPECT_EQ(layer.frontProcess(), a->winId());
}

// With a window manager that keeps the active window, the front is its answer and the focus is handed
// back by asking it, acting for the user.
TEST(X11Focus, WithWindowManagerAsksIt)
{
    auto a = showWindow("a", 100);
    auto b = showWindow("b", 400);
    ASSERT_TRUE(activate(b.get()));
    FakeWindowManager wm;
    wm.setActive(a->winId());

    X11FocusLayer layer;
    EXPECT_EQ(layer.frontProcess(), a->winId());

    EXPECT_TRUE(layer.setFrontProcess(a->winId()));
    long source = 0;
    EXPECT_EQ(wm.nextActivationRequest(&source), a->winId());
    EXPECT_EQ(source, 2);

    // The manager has no active window: the input focus tells.
    wm.setActive(0);
    EXPECT_EQ(layer.frontProcess(), b->winId());

    // A check window that does not name itself is left over from a manager that is gone.
    wm.setActive(a->winId());
    wm.breakCheckWindow();
    EXPECT_EQ(layer.frontProcess(), b->winId());
}

namespace {

// A plain top-level window of the test's own connection with the properties an application would set:
// the process id (0: none) and the machine (empty: none). Gone with the connection.
unsigned long windowNaming(Display* display, qint64 pid, const QByteArray& machine, unsigned long parent = 0)
{
    const Window root = DefaultRootWindow(display);
    const Window w = XCreateSimpleWindow(display, parent ? parent : root, 0, 0, 10, 10, 0, 0, 0);
    if (pid > 0) {
        unsigned long value = static_cast<unsigned long>(pid);
        XChangeProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&value), 1);
    }
    if (!machine.isEmpty())
        XChangeProperty(display, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(machine.constData()), machine.size());
    XSync(display, False);
    return w;
}

QByteArray hostName()
{
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return QByteArray(host);
}

} // namespace

// Whose a window is, by the process its application names on it: this test's own window, one of the
// test's parent or grandparent (the processes that started it), one of a process the test started, and
// windows that name no process, or a process of another machine. A window inside a top-level window is
// its application's; a window that is gone names nobody.
TEST(X11Focus, OwnerOfAWindowFollowsItsProcess)
{
    using Owner = FocusLayer::Owner;
    X11FocusLayer layer;
    ASSERT_TRUE(layer.isAvailable());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    auto own = showWindow("own", 100);

    QProcess other;
    other.start("sleep", {"30"});
    ASSERT_TRUE(other.waitForStarted());
    const qint64 parent = getppid();
    const QVector<qint64> ancestors = processancestry::ancestorsOf(QCoreApplication::applicationPid());
    ASSERT_GE(ancestors.size(), 2);
    const QByteArray host = hostName();
    const unsigned long starter = windowNaming(display, parent, host);

    const struct
    {
        const char* name;
        unsigned long window;
        Owner owner;
    } cases[] = {
        {"this program's window", own->winId(), Owner::ThisProgram},
        {"the parent's window", starter, Owner::Starter},
        {"the parent's, naming no machine", windowNaming(display, parent, {}), Owner::Starter},
        {"the grandparent's window", windowNaming(display, ancestors[1], host), Owner::Starter},
        {"a window inside the parent's", windowNaming(display, 0, {}, starter), Owner::Starter},
        {"a child process's window", windowNaming(display, other.processId(), host), Owner::OtherApplication},
        {"no process named", windowNaming(display, 0, host), Owner::Unknown},
        {"the parent's number on another machine", windowNaming(display, parent, "elsewhere.invalid"), Owner::Unknown},
        {"no window", FocusLayer::NoProcess, Owner::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(int(layer.ownerOf(c.window)), int(c.owner));
    }

    const unsigned long gone = windowNaming(display, parent, host);
    XDestroyWindow(display, gone);
    XSync(display, False);
    EXPECT_EQ(int(layer.ownerOf(gone)), int(Owner::Unknown));

    other.kill();
    other.waitForFinished();
    XCloseDisplay(display);
}
