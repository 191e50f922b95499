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
#include <cstdio>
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
    unsigned long checkWindow() const { return d_check; }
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

// Sets the process id (0: takes it away) and the machine that an application names on window `w`.
void nameOn(Display* display, unsigned long w, qint64 pid, const QByteArray& machine)
{
    const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    if (pid > 0) {
        unsigned long value = static_cast<unsigned long>(pid);
        XChangeProperty(display, w, netWmPid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&value), 1);
    } else {
        XDeleteProperty(display, w, netWmPid);
    }
    if (!machine.isEmpty())
        XChangeProperty(display, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(machine.constData()), machine.size());
    XSync(display, False);
}

QByteArray hostName()
{
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return QByteArray(host);
}

// The window that `program`, started by the test with `args`, shows under the class name `name`; its id
// once it is on the screen, 0 when it does not come.
unsigned long startedWindow(QProcess& process, const QString& program, const QStringList& args, const QString& name)
{
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return 0;
    unsigned long id = 0;
    (void)QTest::qWaitFor(
        [&] {
            QProcess search;
            search.start("xdotool", {"search", "--onlyvisible", "--classname", name});
            search.waitForFinished(5000);
            id = search.readAllStandardOutput().split('\n').value(0).toULong();
            return id != 0;
        },
        10000);
    return id;
}

// A window of another application, which names no process on it (as many X toolkits do not).
unsigned long otherApplicationsWindow(QProcess& process)
{
    return startedWindow(process, "xmessage", {"-name", "otherapplication", "-geometry", "+600+100", "other"},
                         "otherapplication");
}

// What the layer tells of `windows` (owner and kind) in a process of its own, started by this test (so this
// test is among its starters) through `wrapper` when one is given; empty when the probe did not answer.
QList<QPair<int, int>> probeFromAChild(const QList<unsigned long>& windows, const QStringList& wrapper = {})
{
    QStringList ids;
    for (unsigned long w : windows)
        ids << QString::number(w);
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DORVEX_OWNER_PROBE", ids.join(','));
    probe.setProcessEnvironment(env);
    QStringList command = wrapper;
    command << QCoreApplication::applicationFilePath() << "--gtest_filter=X11Focus.OwnerProbe";
    probe.start(command.takeFirst(), command);
    if (!probe.waitForFinished(30000))
        return {};
    QList<QPair<int, int>> told;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 4 && words[0] == "owner" && words[2] == "kind")
            told << qMakePair(words[1].toInt(), words[3].toInt());
    }
    return told;
}

QList<int> ownersFromAChild(const QList<unsigned long>& windows)
{
    QList<int> owners;
    for (const QPair<int, int>& told : probeFromAChild(windows))
        owners << told.first;
    return owners;
}

// A terminal emulator's window, whose shell only waits.
unsigned long terminalWindow(QProcess& process)
{
    return startedWindow(process, "xterm",
                         {"-name", "terminalwindow", "-geometry", "40x5+100+300", "-e", "sleep", "60"},
                         "terminalwindow");
}

// The first window inside `w` that is on the screen, 0 when it holds none.
unsigned long firstChild(Display* display, unsigned long w)
{
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long child = 0;
    if (XQueryTree(display, w, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && child == 0; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                child = children[i];
        }
    }
    if (children)
        XFree(children);
    return child;
}

// Gives the input focus to `w` and waits until the server says it has it.
bool focusOn(Display* display, unsigned long w)
{
    return QTest::qWaitFor(
        [&] {
            XSetInputFocus(display, w, RevertToPointerRoot, CurrentTime);
            XSync(display, False);
            Window focus = 0;
            int revertTo = 0;
            XGetInputFocus(display, &focus, &revertTo);
            return focus == w;
        },
        5000);
}

} // namespace

// Run by OwnerOfAWindowFollowsItsProcess in a process of its own: tells the owner of each window named.
TEST(X11Focus, OwnerProbe)
{
    const QByteArray ids = qgetenv("DORVEX_OWNER_PROBE");
    if (ids.isEmpty())
        GTEST_SKIP() << "run by OwnerOfAWindowFollowsItsProcess";
    X11FocusLayer layer;
    for (const QByteArray& id : ids.split(','))
        std::printf("owner %d kind %d\n", int(layer.ownerOf(id.toULong())), int(layer.kindOf(id.toULong())));
    std::fflush(stdout);
}

// Whose a window is, by the process behind it: seen from this test, its own window is this program's and
// another application's (one that names no process) is another's; seen from a process this test started,
// the test's windows are a starter's, those that name no process included, and also where the window names
// another process; the other application's window stays another's, and a process id named on it counts
// when it names a starter of this machine, not one of another machine. No window, or one whose process
// has ended, is nobody's.
TEST(X11Focus, OwnerOfAWindowFollowsItsProcess)
{
    using Owner = FocusLayer::Owner;
    X11FocusLayer layer;
    ASSERT_TRUE(layer.isAvailable());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    auto own = showWindow("own", 100);
    const unsigned long unnamed = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    const unsigned long naming = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    QProcess other;
    const unsigned long otherWindow = otherApplicationsWindow(other);
    ASSERT_NE(otherWindow, 0ul);
    nameOn(display, naming, other.processId(), hostName());
    const QByteArray host = hostName();

    EXPECT_EQ(int(layer.ownerOf(own->winId())), int(Owner::ThisProgram));
    EXPECT_EQ(int(layer.ownerOf(otherWindow)), int(Owner::OtherApplication));
    EXPECT_EQ(int(layer.ownerOf(FocusLayer::NoProcess)), int(Owner::Unknown));

    EXPECT_EQ(ownersFromAChild({own->winId(), unnamed, naming, otherWindow}),
              QList<int>({int(Owner::Starter), int(Owner::Starter), int(Owner::Starter),
                          int(Owner::OtherApplication)}));
    // The other application names this test's process, first as of another machine.
    nameOn(display, otherWindow, QCoreApplication::applicationPid(), "elsewhere.invalid");
    EXPECT_EQ(ownersFromAChild({otherWindow}), QList<int>({int(Owner::OtherApplication)}));
    nameOn(display, otherWindow, QCoreApplication::applicationPid(), host);
    EXPECT_EQ(ownersFromAChild({otherWindow}), QList<int>({int(Owner::Starter)}));

    other.kill();
    other.waitForFinished();
    QTest::qWait(100);
    EXPECT_EQ(int(layer.ownerOf(otherWindow)), int(Owner::Unknown));
    XCloseDisplay(display);
}

// What kind a window is: a terminal emulator's window, and a window inside it, is a terminal, whoever
// started it; another application's and this test's own are applications, also where the window names a
// process that is not there; the root window, the window
// manager's own and a window of the desktop's type are the desktop; no window, or one whose process has
// ended, cannot be told. Keys go to the window holding the input focus and to the top-level window around
// it, and nowhere the layer can name while the focus follows the pointer or rests nowhere. Seen from a
// process namespace of its own, whose process ids say nothing of the desktop's, no window can be told.
TEST(X11Focus, KindOfAWindowAndWhereKeysGo)
{
    using Kind = FocusLayer::Kind;
    FakeWindowManager wm;
    X11FocusLayer layer;
    ASSERT_TRUE(layer.isAvailable());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    auto own = showWindow("own", 100);
    QProcess terminal, other;
    const unsigned long terminalId = terminalWindow(terminal);
    ASSERT_NE(terminalId, 0ul);
    const unsigned long insideTerminal = firstChild(display, terminalId);
    ASSERT_NE(insideTerminal, 0ul);
    const unsigned long otherWindow = otherApplicationsWindow(other);
    ASSERT_NE(otherWindow, 0ul);
    const Window desktop = XCreateSimpleWindow(display, root, 0, 0, 50, 50, 0, 0, 0);
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom desktopType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(display, desktop, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&desktopType), 1);
    const Window insideDesktop = XCreateSimpleWindow(display, desktop, 0, 0, 10, 10, 0, 0, 0);
    // A window of this test that names a number of a sandbox's own, no process here: the server's word counts.
    QProcess gone;
    gone.start("true", QStringList());
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 gonePid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    const Window sandboxed = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    nameOn(display, sandboxed, gonePid, hostName());
    XSync(display, False);

    const struct
    {
        const char* name;
        unsigned long window;
        Kind kind;
    } cases[] = {
        {"a terminal", terminalId, Kind::Terminal},
        {"a window inside a terminal", insideTerminal, Kind::Terminal},
        {"another application", otherWindow, Kind::Application},
        {"this test's own window", own->winId(), Kind::Application},
        {"a window naming no process here", sandboxed, Kind::Application},
        {"the root window", root, Kind::Desktop},
        {"the window manager's own", wm.checkWindow(), Kind::Desktop},
        {"a window of the desktop's type", desktop, Kind::Desktop},
        {"a window inside it", insideDesktop, Kind::Desktop},
        {"no window", FocusLayer::NoProcess, Kind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(layer.kindOf(c.window)), int(c.kind)) << c.name;

    ASSERT_TRUE(focusOn(display, insideTerminal));
    EXPECT_TRUE(layer.hasKeyboardFocus(terminalId));
    EXPECT_TRUE(layer.hasKeyboardFocus(insideTerminal));
    EXPECT_FALSE(layer.hasKeyboardFocus(otherWindow));
    EXPECT_FALSE(layer.hasKeyboardFocus(FocusLayer::NoProcess));
    for (const Window focus : {Window(PointerRoot), Window(None)}) {
        XSetInputFocus(display, focus, RevertToNone, CurrentTime);
        XSync(display, False);
        EXPECT_FALSE(layer.hasKeyboardFocus(terminalId));
        EXPECT_FALSE(layer.hasKeyboardFocus(root));
    }

    // From a process namespace of its own, when the system lets the test make one.
    const QList<QPair<int, int>> apart =
        probeFromAChild({terminalId, otherWindow, own->winId()}, {"unshare", "--pid", "--fork", "--mount-proc"});
    if (apart.isEmpty()) {
        std::fprintf(stderr, "no process namespace of its own here: that part is left out\n");
    } else {
        const QPair<int, int> untold(int(FocusLayer::Owner::Unknown), int(Kind::Unknown));
        EXPECT_EQ(apart, (QList<QPair<int, int>>{untold, untold, untold}));
    }

    for (QProcess* p : {&terminal, &other}) {
        p->kill();
        p->waitForFinished();
    }
    QTest::qWait(100);
    EXPECT_EQ(int(layer.kindOf(terminalId)), int(Kind::Unknown));
    XDestroyWindow(display, desktop);
    XCloseDisplay(display);
}
