// On a real X server: each dialog as the user sees it, saved into the artifacts folder for a person to
// look at. Runs once at 96 and once at 192 dpi.
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/CodelineErrorDlg.h"
#include "app/dialogs/CodelineSuccessDlg.h"
#include "reading/DeviceManager.h"
#include "DialogTestSupport.h"
#include "app/dialogs/QrCodeSuccessDlg.h"
#include "services/Settings.h"
#include "app/dialogs/SettingsDlg.h"
#include "app/Startup.h"
#include "app/dialogs/TestCenterDlg.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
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

    // The shipped configuration at the place the settings look for it; its path, empty when it failed.
    static QString installConfig(const Settings& settings)
    {
        const QString config = QString::fromLatin1(settings.d_appPath.configFilePath());
        QDir().mkpath(QFileInfo(config).absolutePath());
        QFile::remove(config);
        return QFile::copy(testsupport::sourceDir() + "/Config/DorvexConfig.cci", config) ? config : QString();
    }

    TempStore d_store;
};

TEST_F(DialogScreenshots, SettingsDialogPages)
{
    QSettings().setValue("Config/DialogLang", int(QLocale::German));
    Settings settings(nullptr);
    const QString config = installConfig(settings);
    ASSERT_FALSE(config.isEmpty());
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
    const QString config = installConfig(settings);
    ASSERT_FALSE(config.isEmpty());

    TestCenterDlg firstSteps(nullptr, settings.d_appPath, true);
    shoot(firstSteps, "testcenter_firststeps");

    TestCenterDlg scanTest(nullptr, settings.d_appPath, false);
    shoot(scanTest, "testcenter_scantest");
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(corpus.isEmpty());
    scanTest.handleScan(QString::fromUtf8(corpus.first().payload), QImage(), DeviceManager::QrCode);
    ASSERT_EQ(scanTest.resultPage(), 1);
    shoot(scanTest, "testcenter_result");
    // The input line stays inside the page at every dpi.
    EXPECT_LE(scanTest.line()->width(), scanTest.tabWidth());

    AboutDlg about(nullptr, "1.7.3", QByteArray("ZO4000012345"), "2.14", nullptr);
    shoot(about, "about");
    QFile::remove(config);
}

} // namespace

namespace {

// How many pixels of two grabs of the same widget differ.
int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

// Tab shows where it is: a focused button, check box, radio and chooser each look different from the
// same control without the focus. The radios of empty payment-software rows have the disabled look.
TEST_F(DialogScreenshots, KeyboardFocusAndDisabledRadiosAreVisible)
{
    QSettings().setValue("Config/DialogLang", int(QLocale::German));
    Settings settings(nullptr);
    const QString config = installConfig(settings);
    ASSERT_FALSE(config.isEmpty());
    settings.setBank(0, "Texteditor Kontrolle");
    settings.setCurrentBank(0);

    SettingsDlg dlg(nullptr, &settings, SettingsDlg::BankingSection);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));

    QWidget* page = dlg.findChild<QTabWidget*>()->currentWidget();
    const QList<QRadioButton*> radios = page->findChildren<QRadioButton*>();
    ASSERT_GE(radios.size(), 2);
    QRadioButton* enabledRadio = radios[0];
    QRadioButton* disabledRadio = radios.last();
    ASSERT_TRUE(enabledRadio->isEnabled());
    ASSERT_FALSE(disabledRadio->isEnabled());
    // An unchecked enabled radio beside a disabled one: the indicators differ.
    QRadioButton probe(disabledRadio->text(), page);
    probe.setGeometry(disabledRadio->geometry().translated(0, 0));
    QImage enabledLook = probe.grab().toImage();
    probe.hide();
    EXPECT_GT(differingPixels(enabledLook, disabledRadio->grab().toImage()), 10);

    QList<QWidget*> controls = {page->findChild<QComboBox*>(), enabledRadio};
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        controls << b;
    for (QWidget* w : controls) {
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->metaObject()->className());
        dlg.setFocus(); // away from the control
        QTest::qWait(50);
        const QImage without = w->grab().toImage();
        w->setFocus(Qt::TabFocusReason);
        QTest::qWait(50);
        EXPECT_TRUE(w->hasFocus());
        EXPECT_GT(differingPixels(without, w->grab().toImage()), 10);
    }
    dlg.findChildren<QPushButton*>().last()->setFocus(Qt::TabFocusReason);
    shoot(dlg, "settings_banking_focus_on_ok");
    dlg.hide();
    QFile::remove(config);
}

// A QR-bill read from a whole A4 page: the dialog keeps to the screen's free area, Close included.
TEST_F(DialogScreenshots, QrSuccessWithAPagePictureFitsTheScreen)
{
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(corpus.isEmpty());
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(QRect(1400, 2600, 800, 800), QImage(corpus.first().file));
    QrCodeSuccessDlg qr(nullptr);
    qr.setResult(QString::fromUtf8(corpus.first().payload), page);
    qr.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&qr));
    QTest::qWait(150);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(avail.contains(qr.frameGeometry())) << qr.frameGeometry().height() << " > " << avail.height();
    QPushButton* close = qr.findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(avail.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));
    shoot(qr, "qr_success_a4_page");
}

// The file picker under the style sheet: its "Open" button, disabled until a file is chosen, is light
// on the picker's white page with its text readable, not a dark block.
TEST_F(DialogScreenshots, FilePickerOpenButtonIsDrawnLight)
{
    QTranslator qt;
    ASSERT_TRUE(qt.load("qt_de", ":/Dorvex/translations"));
    QCoreApplication::installTranslator(&qt);
    QTemporaryDir empty;
    QFileDialog picker(nullptr, "Select File to scan", empty.path(), "*.png *.jpg *.pdf");
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setFileMode(QFileDialog::ExistingFile); // as the scan-from-file command opens it
    QPushButton* open = nullptr;
    for (QPushButton* b : picker.findChildren<QPushButton*>())
        if (b->text().remove('&') == QString::fromUtf8("Öffnen"))
            open = b;
    ASSERT_NE(open, nullptr);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    QTest::qWait(150);
    ASSERT_FALSE(open->isEnabled());
    const QImage look = open->grab().toImage();
    EXPECT_GT(qGray(look.pixel(3, look.height() / 2)), 180);
    shoot(picker, "file_picker");
    QCoreApplication::removeTranslator(&qt);
}
