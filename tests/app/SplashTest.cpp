#include "app/Startup.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

// On a real X server: the splash shows the picture with its notice and closes by itself.
TEST(Splash, ShowsAndClosesByItself)
{
    Startup startup(*qApp);
    startup.prepareApplication();
    startup.showSplash();
    QSplashScreen* splash = startup.splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->pixmap().size(), QSize(666, 236));

    startup.startSplashTimer();
    QTest::qWait(300);
    EXPECT_TRUE(splash->isVisible());
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    shot.save(testsupport::artifactsDir() + "/splash.png");

    // The notice is painted in white onto the black band.
    const QImage pic = splash->pixmap().toImage();
    bool white = false;
    for (int x = 0; x < pic.width() && !white; ++x)
        white = pic.pixelColor(x, 208).lightness() > 200;
    EXPECT_TRUE(white);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash->isVisible(); }, 20000));
}
