/*
 * Checks what Startup::prepareApplication sets up for the whole application (font, identity, style
 * sheet, window icon) and Startup's static helpers, then the embedded resources: each listed image
 * loads at its expected size, the splash and payment-part pictures have the expected pixels, and
 * each translation table loads and translates sample strings. The fixture prepares the application
 * once for its suite, through a Startup that lives for the rest of the program. The other tests
 * call only static functions of Startup or load resources directly.
 */
#include "app/Startup.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QImageReader>
#include <QPushButton>
#include <QScreen>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

class StartupTest : public ::testing::Test
{
protected:
    // gtest calls this once, before the first StartupTest test. The function-local static keeps
    // startup alive past the call, so what prepareApplication set up stays in place for every
    // later test.
    static void SetUpTestSuite()
    {
        static Startup startup(*qApp);
        startup.prepareApplication();
    }
};

TEST_F(StartupTest, ApplicationFontIsEmbeddedOpenSans)
{
    EXPECT_EQ(QApplication::font().family(), "Open Sans");
    // 13 pixels at 96 dpi, as on a desktop where a point is a pixel, and proportionally more above.
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), 9.75);
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // Example: at 120 dpi, 13 * 120 / 96 = 16.25, which rounds to 16 pixels.
    EXPECT_EQ(QFontInfo(QApplication::font()).pixelSize(), qRound(13 * dpi / 96));
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "Open Sans");
}

TEST_F(StartupTest, IdentityAndStyleSheet)
{
    EXPECT_EQ(QCoreApplication::organizationName(), "TRAMUNDO AG");
    EXPECT_EQ(QCoreApplication::applicationName(), "Dorvex");
    const QString css = qApp->styleSheet();
    EXPECT_TRUE(css.contains("#ffa814"));
    EXPECT_TRUE(css.contains("QPushButton[closeButton=\"true\"]"));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST(StyleSheetText, StopsAtFirstNulByte)
{
    EXPECT_EQ(Startup::styleSheetText(QByteArray("QWidget {}")), "QWidget {}");
    // The size 20 makes the array keep the NUL and the text after it: 9 bytes, the NUL, then 10
    // more. Without the size, the constructor itself would stop at the NUL, and styleSheetText
    // would not be tested.
    EXPECT_EQ(Startup::styleSheetText(QByteArray("QFrame {}\0QDialog {}", 20)), "QFrame {}");
    // A two-byte UTF-8 sequence must come out as the one character fromUtf8 makes, so the bytes
    // are read as UTF-8, not one character per byte.
    EXPECT_EQ(Startup::styleSheetText(QByteArray("\xc3\xa4")), QString::fromUtf8("\xc3\xa4"));
    EXPECT_EQ(Startup::styleSheetText(QByteArray()), "");
}

TEST(FileArgument, OnlyTheFirstAfterTheProgram)
{
    EXPECT_EQ(Startup::fileArgument({"Dorvex"}), "");
    // A path with a blank stays whole, since the arguments arrive already split.
    EXPECT_EQ(Startup::fileArgument({"Dorvex", "/a b/bill.pdf"}), "/a b/bill.pdf");
    EXPECT_EQ(Startup::fileArgument({"Dorvex", "one.png", "two.png"}), "one.png");
}

TEST(SplashNotice, CarriesTheYear)
{
    EXPECT_TRUE(Startup::splashNotice(2026).contains("2026"));
    EXPECT_TRUE(Startup::splashNotice(2026).contains("Dorvex"));
    EXPECT_TRUE(Startup::splashNotice(2026).contains("TRAMUNDO AG"));
}

TEST(Resources, EveryImageLoadsAtItsSize)
{
    struct Entry
    {
        const char* path;
        int w, h;
    };
    const Entry table[] = {
        {":/Dorvex/images/Dorvex_16.png", 16, 16},
        {":/Dorvex/images/Dorvex_32.png", 32, 32},
        {":/Dorvex/images/Dorvex_48.png", 48, 48},
        {":/Dorvex/images/Dorvex_128.png", 128, 128},
        {":/Dorvex/images/splash-screen.png", 666, 236},
        {":/Dorvex/images/logo_vortline.png", 185, 69},
        {":/Dorvex/images/Disconnected_16.png", 16, 16},
        {":/Dorvex/images/Orvilink.png", 16, 16},
        {":/Dorvex/images/Connected_16.png", 16, 16},
        {":/Dorvex/images/info64.png", 70, 70},
        {":/Dorvex/images/question64.png", 70, 70},
        {":/Dorvex/images/warning64.png", 70, 70},
        {":/Dorvex/images/error64.png", 70, 70},
        {":/Dorvex/images/product_logo_128.png", 128, 128},
        {":/Dorvex/images/logo-tramundo.png", 217, 57},
        {":/Dorvex/images/icon_info_website.png", 60, 60},
        {":/Dorvex/images/icon_info_formular.png", 60, 60},
        {":/Dorvex/images/icon_info_callsenter.png", 60, 60},
        {":/Dorvex/images/qr-rechnung.png", 259, 151},
        {":/Dorvex/images/RedArrow_32.png", 21, 16},
        {":/Dorvex/images/cursorplatzierung.gif", 475, 45},
        {":/Dorvex/images/tray-menu-header.png", 280, 122},
        {":/qss_icons/rc/checkbox_unchecked.png", 18, 18},
        {":/qss_icons/rc/checkbox_checked.png", 18, 18},
        {":/qss_icons/rc/checkbox_checked_disabled.png", 18, 18},
        {":/qss_icons/rc/checkbox_unchecked_disabled.png", 18, 18},
        {":/qss_icons/rc/arrow-down.png", 14, 14},
        {":/qss_icons/rc/arrow-up.png", 14, 14},
    };
    // Each failing expectation prints its path, so a broken entry can be found in the output.
    for (const Entry& e : table) {
        const QImage img(QString::fromLatin1(e.path));
        EXPECT_FALSE(img.isNull()) << e.path;
        EXPECT_EQ(img.size(), QSize(e.w, e.h)) << e.path;
    }
    // Nine rows, each with a plain and a "-blue" variant, give 18 images of 27 by 27. For example,
    // "file" with "-blue" gives :/Dorvex/images/tray-file-blue.png.
    for (const char* row : {"close", "file", "financial", "info", "popdown", "popup", "settings", "support", "test"})
        for (const char* suffix : {"", "-blue"}) {
            const QString path = QString(":/Dorvex/images/tray-%1%2.png").arg(row, suffix);
            EXPECT_EQ(QImage(path).size(), QSize(27, 27)) << qPrintable(path);
        }

    // The splash is opaque, with its black band from row 180 down.
    const QImage splash(":/Dorvex/images/splash-screen.png");
    // Passes when the image has no alpha channel, or has one while its top-left pixel is fully
    // opaque.
    EXPECT_FALSE(splash.hasAlphaChannel() && splash.pixelColor(0, 0).alpha() < 255);
    EXPECT_EQ(splash.pixelColor(10, 200), QColor(Qt::black));
    EXPECT_EQ(splash.pixelColor(10, 235), QColor(Qt::black));

    // The payment-part picture's receipt title ends before the dashed cut at 30 % of the width: the
    // columns just left of the cut are blank paper in the title's band.
    const QImage bill(":/Dorvex/images/qr-rechnung.png");
    // Example: a width of 259 gives int(77.7) = 77, so columns 74 to 76 are checked in rows 4 to
    // 17 for a gray level above 200.
    const int cut = int(bill.width() * 0.3);
    for (int x = cut - 3; x < cut; ++x)
        for (int y = 4; y < 18; ++y)
            EXPECT_GT(qGray(bill.pixel(x, y)), 200) << x << "," << y;
}

TEST(Translations, EveryTableLoadsAndTranslates)
{
    struct Sample
    {
        const char* lang;
        const char* context;
        const char* source;
        QString expected;
    };
    const Sample table[] = {
        {"de", "QMenuBar", "About %1",
         QString::fromUtf8("\xc3\x9c"
                           "ber %1")},
        {"de", "QMenuBar", "Quit %1", "%1 Beenden"},
        {"fr", "QMenuBar", "About %1", "A propos du %1"},
        {"fr", "QMenuBar", "Quit %1", "Quitter %1"},
        {"it", "QMenuBar", "About %1", "Informazioni su %1"},
        {"it", "QMenuBar", "Quit %1", "Esci %1"},
        // An entry without a translation shows its source.
        {"en", "QMenuBar", "About %1", ""},
    };
    for (const Sample& s : table) {
        QTranslator t;
        // The table is looked up by name in the resource folder. A table that fails to load ends
        // the whole test, so later languages are not checked.
        ASSERT_TRUE(t.load(QString("dorvex_%1").arg(s.lang), ":/Dorvex/translations")) << s.lang;
        EXPECT_EQ(t.translate(s.context, s.source), s.expected) << s.lang << " " << s.source;
    }
}

TEST(Translations, QtGermanTableTranslatesStandardButtons)
{
    // The French and Italian Qt tables only need to load; only the German one is installed and
    // checked by a button's text.
    for (const char* lang : {"de", "fr", "it"}) {
        QTranslator t;
        EXPECT_TRUE(t.load(QString("qt_%1").arg(lang), ":/Dorvex/translations")) << lang;
    }
    QTranslator qt;
    ASSERT_TRUE(qt.load("qt_de", ":/Dorvex/translations"));
    // The translator is installed for the whole application, so the box picks up the German text
    // when it is built. It is removed afterwards so later tests do not see German standard texts.
    QCoreApplication::installTranslator(&qt);
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
    QCoreApplication::removeTranslator(&qt);
}

} // namespace
