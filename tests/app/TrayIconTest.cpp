#include "tests/support/TestSupport.h"
#include "app/TrayMenu2.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Real pointer input through the X server, as a user's click arrives.
bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start("xdotool", args);
    if (!p.waitForStarted(5000))
        return false;
    // Keep our event loop running: the popup must react while xdotool works.
    if (!QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 10000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool clickAt(const QPoint& global)
{
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

} // namespace

// On a real X server with a system tray: a click on the tray icon opens the popup where the pointer
// is, a click on a row runs its action, a click elsewhere closes it.
TEST(TrayIcon, ClickOnTheIconOpensThePopup)
{
    if (!QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000)) {
        std::fprintf(stderr, "no system tray on this display: skipped\n");
        std::fflush(stderr);
        std::_Exit(77); // ctest's skip code
    }

    QAction scanFile("&Datei Scannen"), setup("&Einstellungen..."), wizzard("&Test Center"), help("&Hilfe"),
        about(QString::fromUtf8("&Info über Dorvex")), quit("&Beenden");
    QAction bank("Muster Zahlungssoftware");
    bank.setCheckable(true);
    bank.setChecked(true);
    QSignalSpy setupSpy(&setup, &QAction::triggered);

    TrayMenu2 tray;
    int opened = 0;
    int closed = 0;
    QPoint openedAt;
    // The popup runs its own loop inside the icon's click: what the test does while it is open runs
    // from there.
    std::function<void()> whileOpen;
    QSystemTrayIcon icon(QIcon(":/Dorvex/images/Disconnected_16.png"));
    // What the controller does on a click of its icon: hand over the actions, run the popup.
    QObject::connect(&icon, &QSystemTrayIcon::activated, [&](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context)
            return;
        if (tray.isVisible()) {
            tray.close();
            return;
        }
        tray.setAboutAction(&about);
        tray.setSetupAction(&setup);
        tray.setBanksMenu({&bank});
        tray.setHelpAction(&help);
        tray.setWizzardAction(&wizzard);
        tray.setQuitAction(&quit);
        tray.setScanFromFileAction(&scanFile);
        tray.setEnabled(true);
        tray.activateWindow();
        ++opened;
        openedAt = QCursor::pos();
        QTimer::singleShot(0, &tray, [&] {
            if (whileOpen)
                whileOpen();
            if (tray.isVisible()) {
                ADD_FAILURE() << "popup still open";
                tray.hide();
            }
        });
        tray.exec(openedAt);
        ++closed;
    });
    icon.show();
    // Until the panel has taken the icon in, the icon's window sits at the origin.
    ASSERT_TRUE(
        QTest::qWaitFor([&icon] { return icon.geometry().isValid() && !icon.geometry().topLeft().isNull(); }, 10000))
        << "icon not embedded";
    // A panel sized by its icons may still move the icon once it has taken it in: click only where it
    // has stayed for a moment, or the click lands beside it.
    QRect placed = icon.geometry();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::qWait(300);
            const QRect now = icon.geometry();
            const bool still = now == placed;
            placed = now;
            return still;
        },
        10000))
        << "icon keeps moving";
    // On a loaded machine the panel may still be laying out its icons when a click comes, and the click
    // goes beside the icon: it is given again where the icon now stands, and opens the popup once.
    auto clickIcon = [&] {
        const int before = opened;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!clickAt(icon.geometry().center()))
                return false;
            if (QTest::qWaitFor([&] { return opened > before; }, 3000))
                return true;
        }
        return false;
    };

    // Open: the popup appears at the pointer, kept on the screen; a click on the settings row runs
    // the settings action and closes the popup.
    whileOpen = [&] {
        ASSERT_TRUE(QTest::qWaitFor([&tray] { return tray.isVisible(); }, 10000));
        EXPECT_EQ(tray.pos(), tray.optimalPosition(openedAt));
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(tray.geometry()));
        EXPECT_EQ(tray.rowText(0), "Muster Zahlungssoftware");
        EXPECT_EQ(tray.rowText(2), "Einstellungen...");
        QTest::qWait(300); // let the X server draw the popup before the screenshot

        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        shot.save(testsupport::artifactsDir() + "/tray-popup.png");
        // The screen shows the popup: black rows below the header, white text in the settings row.
        const QPoint origin = tray.pos();
        EXPECT_EQ(shot.pixelColor(origin + QPoint(3, tray.itemToRect(4).top() + 2)), QColor(Qt::black));
        int brightest = 0;
        const QRect row2 = tray.itemToRect(2).translated(origin);
        for (int x = row2.left(); x <= row2.right(); ++x)
            brightest = qMax(brightest, qGray(shot.pixel(x, row2.center().y())));
        EXPECT_GT(brightest, 200);

        EXPECT_TRUE(clickAt(tray.mapToGlobal(tray.itemToRect(2).center())));
        EXPECT_TRUE(QTest::qWaitFor([&tray] { return !tray.isVisible(); }, 10000));
    };
    ASSERT_TRUE(clickIcon());
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed == 1; }, 10000));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(setupSpy.count(), 1);

    // Open again and click beside it: it closes and runs nothing.
    whileOpen = [&] {
        ASSERT_TRUE(QTest::qWaitFor([&tray] { return tray.isVisible(); }, 10000));
        const QRect g = tray.geometry();
        EXPECT_TRUE(clickAt(g.left() > 20 ? g.bottomLeft() + QPoint(-10, 0) : g.bottomRight() + QPoint(10, 0)));
        EXPECT_TRUE(QTest::qWaitFor([&tray] { return !tray.isVisible(); }, 10000));
    };
    ASSERT_TRUE(clickIcon());
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed == 2; }, 10000));
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(setupSpy.count(), 1);
}
