// The X11 focus layer under a real window manager (openbox, which the test X server of the suite runs
// too), started on this test's own X server: the front is the window the manager names active, and
// the focus is handed back through it.
#include "platform/focus/X11FocusLayer.h"

#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The manager runs as its own process; it answers activation requests and sets the root window's
// _NET_ACTIVE_WINDOW only after the focus has moved, so tests wait for its word, never for a time.
class RealWindowManager
{
public:
    RealWindowManager()
    {
        d_display = XOpenDisplay(nullptr);
        d_root = DefaultRootWindow(d_display);
        d_netActive = XInternAtom(d_display, "_NET_ACTIVE_WINDOW", False);
        d_netCheck = XInternAtom(d_display, "_NET_SUPPORTING_WM_CHECK", False);
        d_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        d_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    }
    ~RealWindowManager()
    {
        d_process.terminate();
        d_process.waitForFinished(10000);
        XCloseDisplay(d_display);
    }

    // True once the manager's check window names itself, as a running manager's does.
    bool waitUntilRunning()
    {
        if (!d_process.waitForStarted(10000))
            return false;
        return QTest::qWaitFor(
            [this] {
                const unsigned long check = windowProperty(d_root, d_netCheck);
                return check != 0 && windowProperty(check, d_netCheck) == check;
            },
            10000);
    }

    unsigned long active() { return windowProperty(d_root, d_netActive); }

private:
    unsigned long windowProperty(unsigned long on, Atom property)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        unsigned long value = 0;
        if (XGetWindowProperty(d_display, on, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success &&
            type == XA_WINDOW && format == 32 && count == 1 && data)
            value = reinterpret_cast<unsigned long*>(data)[0];
        if (data)
            XFree(data);
        return value;
    }

    QProcess d_process;
    Display* d_display;
    Window d_root;
    Atom d_netActive, d_netCheck;
};

std::unique_ptr<QLineEdit> showWindow(const QString& name, int x)
{
    auto w = std::make_unique<QLineEdit>();
    w->setObjectName(name);
    w->setGeometry(x, 100, 200, 30);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
}

} // namespace

TEST(X11FocusWithWindowManager, FrontIsTheManagersActiveWindowAndTheFocusGoesBackThroughIt)
{
    RealWindowManager wm;
    ASSERT_TRUE(wm.waitUntilRunning());
    X11FocusLayer layer;
    auto a = showWindow("a", 100);
    auto b = showWindow("b", 400);

    b->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->isActiveWindow() && wm.active() == b->winId(); }, 5000));
    const FocusLayer::ProcessSerial front = layer.frontProcess();
    EXPECT_EQ(front, b->winId());

    a->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->isActiveWindow() && wm.active() == a->winId(); }, 5000));
    EXPECT_EQ(layer.frontProcess(), a->winId());

    // Handing the focus back to the remembered window: the manager activates it.
    EXPECT_TRUE(layer.setFrontProcess(front));
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->isActiveWindow() && wm.active() == b->winId(); }, 5000));
    EXPECT_EQ(layer.frontProcess(), b->winId());
}
