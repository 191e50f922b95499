// On a real X server: each dialog as the user sees it, saved into the artifacts folder for a person to
// look at. Runs once at 96 and once at 192 dpi.
#include "AboutDlg.h"
#include "CodelineErrorDlg.h"
#include "CodelineSuccessDlg.h"
#include "DialogTestSupport.h"
#include "QrCodeSuccessDlg.h"
#include "Settings.h"
#include "SettingsDlg.h"
#include "Startup.h"
#include "TestCenterDlg.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DialogScreenshots : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static Startup* startup = nullptr; // font and style sheet, as the program has them
        if (startup == nullptr) {
            startup = new Startup(*qApp);
            startup->prepareApplication();
        }
    }

    // Shows the dialog, lets it paint and saves what the screen shows of it.
    static QImage shoot(QWidget& dlg, const QString& name)
    {
        dlg.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        QTest::qWait(150);
        const QRect frame = dlg.frameGeometry();
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                                .toImage();
        const QString file =
            QStringLiteral("%1/dialogs_%2_%3dpi.png").arg(testsupport::artifactsDir(), name).arg(dlg.logicalDpiY());
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
        dlg.hide();
        return shot;
    }

    static QImage orangeSlip(const QString& qrFile)
    {
        QImage slip(900, 420, QImage::Format_RGB32);
        slip.fill(QColor("#f6d8b8"));
        QPainter p(&slip);
        p.setPen(Qt::black);
        p.drawRect(10, 10, 879, 399);
        p.drawImage(QRect(30, 40, 220, 220), QImage(qrFile));
        p.setFont(QFont("DejaVu Sans Mono", 18));
        p.drawText(QRect(20, 340, 860, 60), Qt::AlignCenter, "0100000124004>330115000160773400000027900+ 010033018>");
        return slip;
    }

    TempStore d_store;
};

TEST_F(DialogScreenshots, SettingsDialogPages)
{
    QSettings().setValue("Config/DialogLang", int(QLocale::German));
    Settings settings(nullptr);
    const QString config = QString::fromLatin1(settings.d_appPath.configFilePath());
    QDir().mkpath(QFileInfo(config).absolutePath());
    QFile::remove(config);
    ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + "/Config/DorvexConfig.cci", config));
    settings.setBank(0, "Texteditor Kontrolle");
    settings.setBank(1, "E-Banking Formular");
    settings.setCurrentBank(1);
    settings.setOkSoundOn(true);
    settings.setSaveImage(true);
    settings.setImagePath(QDir::homePath() + "/Scans/beleg.png");

    SettingsDlg dlg(nullptr, &settings, SettingsDlg::BankingSection);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const float s = dlg.scale();
    EXPECT_EQ(dlg.size(), QSize(std::min(avail.width(), MainWindow::scaled(1140, s)),
                                std::min(avail.height(), MainWindow::scaled(900, s))));

    const char* pages[] = {"settings_language", "settings_banking", "settings_image", "settings_resolution",
                           "settings_sounds"};
    for (int i = 0; i < 5; ++i) {
        dlg.setCurrentTab(i);
        const QImage shot = shoot(dlg, pages[i]);
        // The footer strip is black at the bottom left, below everything else.
        EXPECT_EQ(shot.pixelColor(2, shot.height() - 2).rgb(), QColor(Qt::black).rgb());
    }
    QFile::remove(config);
}

TEST_F(DialogScreenshots, ResultDialogs)
{
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(corpus.isEmpty());

    QrCodeSuccessDlg qr(nullptr);
    qr.setResult(QString::fromUtf8(corpus.first().payload), QImage(corpus.first().file).scaledToWidth(300));
    shoot(qr, "qr_success");

    CodelineSuccessDlg ok(nullptr);
    ok.setResult("0100000124004>330115000160773400000027900+ 010033018>", orangeSlip(corpus.first().file));
    shoot(ok, "codeline_success");

    CodelineErrorDlg error(nullptr, 2);
    error.setText("0100000124004>3301150001607734000000279?0+ 010033018>");
    error.setImage(orangeSlip(corpus.first().file));
    shoot(error, "codeline_error");

    // The code-line fields are as wide as a whole line in their font, at every dpi.
    const QString line = "0100000124004>330115000160773400000027900+ 010033018>     ";
    EXPECT_EQ(ok.lineEdit()->minimumWidth(), QFontMetrics(ok.lineEdit()->font()).horizontalAdvance(line));
    EXPECT_EQ(error.lineEdit()->minimumWidth(), QFontMetrics(error.font()).horizontalAdvance(line));
}

TEST_F(DialogScreenshots, TestCenterAndAboutBox)
{
    QSettings().setValue("Config/DialogLang", int(QLocale::German));
    Settings settings(nullptr);
    const QString config = QString::fromLatin1(settings.d_appPath.configFilePath());
    QDir().mkpath(QFileInfo(config).absolutePath());
    QFile::remove(config);
    ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + "/Config/DorvexConfig.cci", config));

    TestCenterDlg firstSteps(nullptr, settings.d_appPath, true);
    shoot(firstSteps, "testcenter_firststeps");

    TestCenterDlg scanTest(nullptr, settings.d_appPath, false);
    shoot(scanTest, "testcenter_scantest");
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(corpus.isEmpty());
    scanTest.handleScan(QString::fromUtf8(corpus.first().payload), QImage(), 2);
    ASSERT_EQ(scanTest.resultPage(), 1);
    shoot(scanTest, "testcenter_result");
    // The input line stays inside the page at every dpi.
    EXPECT_LE(scanTest.line()->width(), scanTest.tabWidth());

    AboutDlg about(nullptr, "1.7.3", QByteArray("ZO4000012345"), "2.14", nullptr);
    shoot(about, "about");
    QFile::remove(config);
}

} // namespace
