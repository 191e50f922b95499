/*
 * Checks the about dialog: the static version line built from the serial bytes, the credits with
 * their Qt link, where each link or button sends its URL, Tab and Return on the labels' links, and
 * the self-advancing progress dialog. Outgoing https URLs are routed to a UrlRecorder through
 * QDesktopServices::setUrlHandler, so the tests read what would have opened instead of starting a
 * browser. Each test unsets the handler before the recorder is destroyed.
 */
#include "app/dialogs/AboutDlg.h"
#include "services/AppPath.h"
#include "DialogTestSupport.h"
#include "tests/support/UrlRecorder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using testsupport::UrlRecorder;

// Returns the first label in findChildren order whose text starts with the prefix, or null when
// none does.
QLabel* labelStartingWith(QWidget& dlg, const QString& start)
{
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        if (label->text().startsWith(start))
            return label;
    }
    return nullptr;
}

TEST(AboutDlg, VersionLine)
{
    // Empty and zero-filled serials both show as "-", trailing zero bytes are cut, and markup is
    // kept as literal text.
    const struct
    {
        const char* name;
        QByteArray serial;
        const char* shown;
    } cases[] = {
        {"no scanner seen", QByteArray(), "-"},
        {"twelve zero bytes", QByteArray(12, '\0'), "-"},
        {"trailing zero bytes", QByteArray("A1B2C3\0\0\0\0\0\0", 12), "A1B2C3"},
        {"full identity", "ZO4000012345", "ZO4000012345"},
        {"markup in the identity", "<b>X</b>", "<b>X</b>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AboutDlg::versionLine("1.7.3", c.serial, "2.14"),
                  QStringLiteral("Dorvex Version: 1.7.3 | Cfg-File Version: 2.14 | Seriennummer: %1").arg(c.shown))
            << c.name;
    }

    TempStore store;
    // The configuration version "%1" shows that the serial is inserted only once. A further arg()
    // call on the finished line would have replaced that %1, yet the expected text keeps it
    // literally.
    AboutDlg about(nullptr, "1.7.3", "<b>X</b>", "%1", nullptr);
    QLabel* line = labelStartingWith(about, "Dorvex Version:");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->textFormat(), Qt::PlainText); // the device's bytes are never markup
    EXPECT_EQ(line->text(), "Dorvex Version: 1.7.3 | Cfg-File Version: %1 | Seriennummer: <b>X</b>");
}

TEST(AboutDlg, CreditsNameTheRunningQt)
{
    const QString credits = AboutDlg::creditsLine();
    // qVersion() gives the Qt version the program runs with, not the one it was built against.
    EXPECT_TRUE(credits.contains(QStringLiteral("Qt %1</a>").arg(qVersion())));
    EXPECT_TRUE(credits.contains("href='qt:about'"));
    EXPECT_FALSE(credits.contains("%1"));
    EXPECT_TRUE(credits.contains("Tesseract</a>") && credits.contains("Leptonica</a>"));
}

// The Qt link opens the toolkit's own about box, not a browser; the handler lapses with the dialog.
TEST(AboutDlg, QtLinkShowsTheToolkitsAboutBox)
{
    TempStore store;
    UrlRecorder browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    QString seen;
    {
        AboutDlg about(nullptr, "1.7.3", QByteArray(), "", nullptr);
        QTimer poll;
        // openUrl on qt:about runs the toolkit's modal box and does not return until it closes.
        // This 5 ms timer fires inside that box's event loop, records its class and closes it, so
        // the test goes on.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = box->metaObject()->className();
                box->done(0);
            }
        });
        poll.start(5);
        EXPECT_TRUE(QDesktopServices::openUrl(QUrl("qt:about")));
        EXPECT_EQ(seen, "QMessageBox");

        // Remote support goes to the maker's fixed page.
        QPushButton* remote = nullptr;
        // The loop keeps the last button labelled Fernwartung.
        for (QPushButton* b : about.findChildren<QPushButton*>())
            remote = b->text() == "Fernwartung" ? b : remote;
        ASSERT_NE(remote, nullptr);
        remote->click();
        EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(AppPath::kRemoteSupportUrl)});
    }
    // The handler is unset while the recorder is still alive, since the handler points at it.
    QDesktopServices::unsetUrlHandler("https");
}

// Tab lands on a link at once and Return opens it: forwards onto the first link of a label, backwards
// onto its last one.
TEST(AboutDlg, TabStandsOnALinkThatReturnOpens)
{
    TempStore store;
    UrlRecorder browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    {
        AboutDlg about(nullptr, "1.7.3", QByteArray(), "", nullptr);
        about.show();
        // The window must be active, or the simulated key presses would not move the focus inside
        // it.
        about.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
        QLabel* website = labelStartingWith(about, "<html><a href='https://support.");
        QLabel* credits = labelStartingWith(about, "Dorvex II verwendet");
        ASSERT_NE(website, nullptr);
        ASSERT_NE(credits, nullptr);
        QPushButton* remote = nullptr;
        for (QPushButton* b : about.findChildren<QPushButton*>())
            remote = b->text() == "Fernwartung" ? b : remote;
        ASSERT_NE(remote, nullptr);

        const struct
        {
            QWidget* from;
            Qt::KeyboardModifiers modifiers;
            QLabel* to;
            QString opens;
        } cases[] = {
            {remote, Qt::NoModifier, website, "https://support.tramundo.example/dorvex"},
            {remote, Qt::ShiftModifier, credits, "https://opensource.org/licenses/MIT"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.opens.toStdString());
            c.from->setFocus(Qt::OtherFocusReason);
            // At most ten Tab presses with the case's modifiers; the cap ends the loop when the
            // label is never reached, and the assertion below then fails.
            for (int i = 0; i < 10 && QApplication::focusWidget() != c.to; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, c.modifiers);
            ASSERT_EQ(QApplication::focusWidget(), c.to);
            // Cleared so that only the URL opened by Return is compared.
            browser.opened.clear();
            QTest::keyClick(c.to, Qt::Key_Return);
            EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(c.opens)});
        }
    }
    QDesktopServices::unsetUrlHandler("https");
}

TEST(AboutDlg, ProgressAdvancesUntilStopped)
{
    QWidget parent;
    AutoProgressDlg progress(&parent);
    EXPECT_EQ(progress.minimum(), 0);
    EXPECT_EQ(progress.maximum(), 100);
    // The dialog starts at 1 on a 0 to 100 range, and each onProgress step adds one.
    EXPECT_EQ(progress.value(), 1);
    EXPECT_EQ(progress.windowModality(), Qt::WindowModal);
    progress.onProgress();
    EXPECT_EQ(progress.value(), 2);

    progress.setValue(99);
    // From 99 one step reaches the maximum, and the bar is expected to show minimum() - 1, here
    // -1, which is QProgressBar's reset value.
    progress.onProgress(); // reaching the maximum starts the bar again
    EXPECT_EQ(progress.value(), progress.minimum() - 1);

    progress.onStop();
    EXPECT_FALSE(progress.isVisible());
    const int stopped = progress.value();
    progress.onProgress(); // the timer stopped with the hide
    EXPECT_EQ(progress.value(), stopped);
}

} // namespace
