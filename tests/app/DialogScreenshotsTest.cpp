// On a real X server with the screen of a user's desktop: each dialog as the user sees it, saved into the
// artifacts folder for a person to look at, and used the way a user would: every control of the large
// dialogs keeps its own size and can be reached, Tab shows where it is, Return acts. ctest runs it on
// several screens (tests/app/CMakeLists.txt); the screen is part of each picture's name.
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/CodelineErrorDlg.h"
#include "app/dialogs/CodelineSuccessDlg.h"
#include "app/dialogs/PageScrollArea.h"
#include "reading/DeviceManager.h"
#include "DialogTestSupport.h"
#include "app/dialogs/QrCodeSuccessDlg.h"
#include "services/MyMessageBox.h"
#include "services/Settings.h"
#include "app/dialogs/SettingsDlg.h"
#include "app/Startup.h"
#include "app/dialogs/TestCenterDlg.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace {

// The screen of this run as a user names it: its pixels and dpi ("1920x1080_192dpi"). With Qt's own
// scaling off ("_unscaled") the frame scales its lengths by the dpi itself.
QString screenTag(const QWidget& w)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen->devicePixelRatio();
    QString tag = QStringLiteral("%1x%2_%3dpi")
                      .arg(qRound(screen->geometry().width() * ratio))
                      .arg(qRound(screen->geometry().height() * ratio))
                      .arg(qRound(w.logicalDpiY() * ratio));
    if (ratio == 1.0 && w.logicalDpiY() > 96)
        tag += QStringLiteral("_unscaled");
    return tag;
}

QTabWidget* tabsOf(QWidget& dlg)
{
    return dlg.findChild<QTabWidget*>();
}

PageScrollArea* areaOf(QWidget& dlg)
{
    return qobject_cast<PageScrollArea*>(tabsOf(dlg)->currentWidget());
}

// Where a control shows inside the page's viewport, cut to what the viewport lets be seen.
QRect shownPart(PageScrollArea* area, QWidget* control)
{
    return QRect(control->mapTo(area->viewport(), QPoint(0, 0)), control->size()) & area->viewport()->rect();
}

// Seen whole, or as much of it as the viewport can hold.
bool inView(PageScrollArea* area, QWidget* control)
{
    const QRect shown = shownPart(area, control);
    const QSize room = area->viewport()->size();
    return shown.width() == std::min(control->width(), room.width()) &&
           shown.height() == std::min(control->height(), room.height());
}

// The smallest size at which a control still shows all of itself: a label its whole text, a chooser or
// field its frame and one line; a fixed size is its size.
QSize designedSize(const QWidget* w)
{
    const int width = std::min(std::max(w->minimumWidth(), w->minimumSizeHint().width()), w->maximumWidth());
    const int height = w->hasHeightForWidth() ? w->heightForWidth(w->width())
                                              : std::max(w->minimumHeight(), w->sizeHint().height());
    return QSize(width, std::min(height, w->maximumHeight()));
}

bool isControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w);
}

QString describe(const QWidget* w)
{
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (auto* box = qobject_cast<const QComboBox*>(w))
        text = box->currentText();
    return QStringLiteral("%1 \"%2\" %3x%4")
        .arg(QString::fromLatin1(w->metaObject()->className()), text.left(40))
        .arg(w->width())
        .arg(w->height());
}

// The controls of the page in view, as the user can see them (not those of a hidden stacked page).
QList<QWidget*> shownControls(PageScrollArea* area)
{
    QList<QWidget*> controls;
    for (QWidget* w : area->widget()->findChildren<QWidget*>()) {
        if (w->isVisibleTo(area->widget()) && isControl(w))
            controls << w;
    }
    return controls;
}

// A pixel that differs from another clearly, not by a shade.
bool clearlyDifferent(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 80;
}

// The pixels that the focus changed clearly and that stand out clearly from what is around the control.
int markPixels(const QImage& without, const QImage& with, QColor around)
{
    if (without.size() != with.size())
        return 0;
    int n = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            n += clearlyDifferent(without.pixel(x, y), with.pixel(x, y)) && clearlyDifferent(with.pixel(x, y), around.rgb());
    return n;
}

// The pixels of `part` of a control that take the focus mark when the control gets the keyboard focus.
int focusMark(QWidget* control, const QRect& part, QColor around)
{
    control->clearFocus();
    QTest::qWait(50);
    const QImage without = control->grab(part).toImage();
    control->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    EXPECT_TRUE(control->hasFocus());
    return markPixels(without, control->grab(part).toImage(), around);
}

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
        const bool wasShown = dlg.isVisible();
        dlg.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        QTest::qWait(150);
        const QRect frame = dlg.frameGeometry();
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                                .toImage();
        const QString file = QStringLiteral("%1/dialogs_%2_%3.png").arg(testsupport::artifactsDir(), name, screenTag(dlg));
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
        if (!wasShown)
            dlg.hide();
        return shot;
    }

    static void showActive(QWidget& dlg)
    {
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }

    // The frame on this screen: inside the free area, its buttons above the footer and the page's room
    // above the buttons.
    static void expectFrameFits(MainWindow& dlg)
    {
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(avail.contains(dlg.frameGeometry())) << dlg.frameGeometry().height() << " > " << avail.height();
        PageScrollArea* area = areaOf(dlg);
        ASSERT_NE(area, nullptr);
        const QRect room(area->viewport()->mapTo(&dlg, QPoint(0, 0)), area->viewport()->size());
        const int footerTop = dlg.height() - dlg.scaled(60);
        for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
            if (tabsOf(dlg)->isAncestorOf(b))
                continue; // a button of a page, not of the bar
            const QRect r(b->mapTo(&dlg, QPoint(0, 0)), b->size());
            EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
            EXPECT_TRUE(dlg.rect().contains(r)) << b->text().toStdString();
            EXPECT_LE(r.bottom(), footerTop) << b->text().toStdString();
            EXPECT_LT(room.bottom(), r.top()) << b->text().toStdString();
        }
    }

    // Page `index` of a large dialog as the user finds it and, when it scrolls, scrolled to its end; every
    // control at no less than its designed size and reachable through the scroll area.
    static void checkPage(MainWindow& dlg, int index, const QString& name)
    {
        SCOPED_TRACE(name.toStdString());
        dlg.setCurrentTab(index);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        PageScrollArea* area = areaOf(dlg);
        ASSERT_NE(area, nullptr);
        area->verticalScrollBar()->setValue(0);
        area->horizontalScrollBar()->setValue(0);
        const QImage shot = shoot(dlg, name);
        // The footer strip is black at the bottom left, below everything else.
        EXPECT_EQ(shot.pixelColor(2, shot.height() - 2).rgb(), QColor(Qt::black).rgb());
        expectFrameFits(dlg);

        const QList<QWidget*> controls = shownControls(area);
        EXPECT_FALSE(controls.isEmpty());
        for (QWidget* w : controls) {
            SCOPED_TRACE(describe(w).toStdString());
            const QSize designed = designedSize(w);
            EXPECT_GE(w->width(), designed.width());
            EXPECT_GE(w->height(), designed.height());
            area->ensureWidgetVisible(w, 0, 0);
            QCoreApplication::processEvents();
            EXPECT_TRUE(inView(area, w)) << area->horizontalScrollBar()->value() << ","
                                         << area->verticalScrollBar()->value();
        }
        if (area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
            shoot(dlg, name + QStringLiteral("_end"));
            area->verticalScrollBar()->setValue(0);
            area->horizontalScrollBar()->setValue(0);
        }
    }

    // Tab from wherever the focus is, round the whole dialog: each control of the page that the focus
    // lands on is scrolled into view, and every enabled field, chooser and button of the page gets it.
    static void tabRound(MainWindow& dlg)
    {
        PageScrollArea* area = areaOf(dlg);
        ASSERT_NE(area, nullptr);
        area->verticalScrollBar()->setValue(0);
        QList<QWidget*> reached;
        for (int i = 0; i < 30; ++i) {
            QWidget* from = QApplication::focusWidget();
            ASSERT_NE(from, nullptr);
            QTest::keyClick(from, Qt::Key_Tab);
            QCoreApplication::processEvents();
            QWidget* now = QApplication::focusWidget();
            reached << now;
            if (area->widget()->isAncestorOf(now)) {
                EXPECT_TRUE(inView(area, now)) << describe(now).toStdString() << " at "
                                               << area->verticalScrollBar()->value();
            }
        }
        for (QWidget* w : shownControls(area)) {
            const bool stop = w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                              (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                               qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w));
            if (stop) {
                EXPECT_TRUE(reached.contains(w)) << describe(w).toStdString();
            }
        }
        // A link is a control too: the keyboard reaches it (and so scrolls it into view).
        for (QLabel* label : area->widget()->findChildren<QLabel*>()) {
            if (label->isVisibleTo(area->widget()) && label->text().contains(QLatin1String("href"))) {
                EXPECT_TRUE(reached.contains(label)) << label->text().left(60).toStdString();
            }
        }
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
        const QString config = QFile::decodeName(settings.d_appPath.configFilePath());
        QDir().mkpath(QFileInfo(config).absolutePath());
        // A run that was killed leaves its copy behind, and QFile::copy overwrites nothing.
        QFile::remove(config);
        return QFile::copy(testsupport::sourceDir() + "/Config/DorvexConfig.cci", config) ? config : QString();
    }

    TempStore d_store;
};

// The large dialogs, in German, with the shipped configuration installed and its first payment
// software in the first, active slot.
class LargeDialogs : public DialogScreenshots
{
protected:
    void SetUp() override
    {
        QSettings().setValue("Config/DialogLang", int(QLocale::German));
        d_settings = std::make_unique<Settings>(nullptr);
        d_config = installConfig(*d_settings);
        ASSERT_FALSE(d_config.isEmpty());
        d_settings->setBank(0, "Texteditor Kontrolle");
        d_settings->setCurrentBank(0);
    }

    void TearDown() override
    {
        if (!d_config.isEmpty())
            QFile::remove(d_config);
    }

    std::unique_ptr<Settings> d_settings;
    QString d_config;
};

TEST_F(LargeDialogs, SettingsDialogPages)
{
    Settings& settings = *d_settings;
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
    for (int i = 0; i < 5; ++i)
        checkPage(dlg, i, pages[i]);
    // The slot numbers and every chooser of the six rows show.
    dlg.setCurrentTab(1);
    for (int i = 0; i < SettingsDlg::kSlotCount; ++i) {
        EXPECT_TRUE(dlg.bankRadios()[i]->isVisible());
        EXPECT_EQ(dlg.bankRadios()[i]->text(), QString::number(i + 1));
        EXPECT_TRUE(dlg.bankBoxes()[i]->isVisible());
    }
    dlg.hide();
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

TEST_F(LargeDialogs, TestCenterAndAboutBox)
{
    Settings& settings = *d_settings;

    TestCenterDlg firstSteps(nullptr, settings.d_appPath, true);
    checkPage(firstSteps, 0, "testcenter_firststeps");
    firstSteps.hide();

    TestCenterDlg scanTest(nullptr, settings.d_appPath, false);
    checkPage(scanTest, 0, "testcenter_scantest");
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(corpus.isEmpty());
    scanTest.handleScan(QString::fromUtf8(corpus.first().payload), QImage(), DeviceManager::QrCode);
    ASSERT_EQ(scanTest.resultPage(), 1);
    checkPage(scanTest, 0, "testcenter_result");
    // The input line keeps to the page's width at every dpi.
    EXPECT_LE(scanTest.line()->width(), scanTest.tabWidth());
    scanTest.hide();

    AboutDlg about(nullptr, "1.7.3", QByteArray("ZO4000012345"), "2.14", nullptr);
    checkPage(about, 0, "about");
    about.hide();
}

// After a successful test scan the result page keeps to the dialog's width: it never scrolls sideways,
// the slip picture stays in view, and the account, reference and amount of every corpus bill show whole.
// A value longer than the room (a bill whose lines slipped, a long message where the reference stands)
// is cut short inside the page and keeps its whole text. Pictures of the bill with the longest values
// and of the slipped one.
TEST_F(LargeDialogs, TestCenterResultKeepsToThePageWidth)
{
    const auto shown = [](const QString& payload) {
        return payload.section('\n', 3, 3) + payload.section('\n', 28, 28) + payload.section('\n', 18, 18);
    };
    struct Case
    {
        QString name; // a picture is saved under it when it is not empty
        QString payload;
        bool whole;
    };
    QList<Case> cases;
    for (const testsupport::QrBillFixture& f : testsupport::qrBillCorpus({"png"}))
        cases.append({QString(), QString::fromUtf8(f.payload), true});
    ASSERT_FALSE(cases.isEmpty());
    Case& longest = *std::max_element(cases.begin(), cases.end(), [&](const Case& a, const Case& b) {
        return shown(a.payload).size() < shown(b.payload).size();
    });
    longest.name = "testcenter_result_longest";
    QStringList slipped = longest.payload.split('\n');
    slipped[28] = QStringLiteral("Rechnung 2020-0815 vom 15.06.2020, Auftrag 4711 (Wartung der Heizung und "
                                 "Ersatz der Umwaelzpumpe im Keller), zahlbar innert 30 Tagen netto");
    cases.append({"testcenter_result_long_reference", slipped.join('\n'), false});

    TestCenterDlg dlg(nullptr, d_settings->d_appPath, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.payload).toStdString());
        dlg.handleRepeat();
        dlg.handleScan(c.payload, QImage(), DeviceManager::QrCode);
        ASSERT_EQ(dlg.resultPage(), 1);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        QCoreApplication::processEvents();
        PageScrollArea* area = areaOf(dlg);
        ASSERT_NE(area, nullptr);
        area->horizontalScrollBar()->setValue(0);
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(area->widget()->width(), area->viewport()->width());

        QLabel* picture = nullptr;
        for (QLabel* label : area->widget()->findChildren<QLabel*>())
            if (!label->pixmap(Qt::ReturnByValue).isNull() && label->width() > dlg.scaled(100))
                picture = label;
        ASSERT_NE(picture, nullptr);
        const int pictureLeft = picture->mapTo(area->viewport(), QPoint(0, 0)).x();
        EXPECT_GE(pictureLeft, 0);
        EXPECT_LE(pictureLeft + picture->width(), area->viewport()->width());

        const QString lines[] = {c.payload.section('\n', 3, 3), c.payload.section('\n', 28, 28),
                                 c.payload.section('\n', 18, 18)};
        const QLabel* values[] = {dlg.konto(), dlg.refNr(), dlg.betrag()};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(lines[i].toStdString());
            EXPECT_EQ(values[i]->text(), lines[i]);
            // Inside the page's width (the page may scroll downwards on a low screen).
            const int left = values[i]->mapTo(area->viewport(), QPoint(0, 0)).x();
            EXPECT_GE(left, 0);
            EXPECT_LE(left + values[i]->width(), area->viewport()->width());
            const int whole = values[i]->fontMetrics().horizontalAdvance(lines[i]);
            if (c.whole || i != 1) {
                EXPECT_GE(values[i]->contentsRect().width(), whole);
            } else {
                EXPECT_LT(values[i]->contentsRect().width(), whole);
            }
        }
        if (!c.name.isEmpty()) {
            // The picture shows the values, wherever a low screen has scrolled the page to.
            area->ensureWidgetVisible(dlg.betrag());
            shoot(dlg, c.name);
            area->verticalScrollBar()->setValue(0);
        }
    }
    dlg.hide();
}

// No line of text shows cut at the top edge of the page's view, where the page was scrolled to: across
// a text label that the edge passes through, the view's first rows hold no ink, only the page (a picture
// may be cut; the bottom edge is where the page goes on).
void expectNoTextCutAtTheTop(PageScrollArea* area)
{
    const QImage view = area->viewport()->grab().toImage();
    const qreal ratio = view.devicePixelRatio();
    for (QLabel* label : area->widget()->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(area->widget()) || label->text().isEmpty())
            continue;
        const QPoint at = label->mapTo(area->viewport(), QPoint(0, 0));
        if (at.y() >= 0 || at.y() + label->height() <= 0)
            continue;
        const int left = std::max(0, qRound(at.x() * ratio));
        const int right = std::min(view.width(), qRound((at.x() + label->width()) * ratio));
        int ink = 0;
        for (int y = 0; y < qRound(2 * ratio); ++y)
            for (int x = left; x < right; ++x)
                ink += view.pixel(x, y) != view.pixel(left, y);
        EXPECT_EQ(ink, 0) << describe(label).toStdString() << " from " << at.y() << " to " << at.y() + label->height();
    }
}

// Whatever has the keyboard focus in the dialog shows: a control of the page whole in the page's view
// (controls outside the page, the tab bar and the button bar, always show).
void expectFocusInView(MainWindow& dlg)
{
    PageScrollArea* area = areaOf(dlg);
    QWidget* focus = dlg.focusWidget();
    ASSERT_NE(focus, nullptr);
    if (area->widget()->isAncestorOf(focus)) {
        EXPECT_TRUE(inView(area, focus)) << describe(focus).toStdString() << " at " << area->verticalScrollBar()->value();
    }
}

// Whether the page's view can show the stretch from the top of `first` to the bottom of `last` whole.
bool fitsTogether(PageScrollArea* area, QWidget* first, QWidget* last)
{
    const int top = first->mapTo(area->widget(), QPoint(0, 0)).y();
    const int bottom = last->mapTo(area->widget(), QPoint(0, last->height())).y();
    return bottom - top <= area->viewport()->height();
}

// What the user must read next comes into view when it appears, on every screen, with no line of text
// cut at the view's top edge, and whatever has the focus stays in view: after a test scan the result from
// its first line ("Gratulation! ...") to "Ihr Gerät ist nun betriebsbereit", which lies below the fold of a
// low screen (where it cannot show with the input line that had the focus, the focus goes to the bar's
// Close button), and after "Wiederholen" (the keyboard's Space on the button) the page from its welcome
// with the cursor in the input line; in the first steps, once a payment software is picked, in the
// chooser's list or with the arrow keys on the closed chooser (Down, Down, Up), the note on the cursor
// and the example's animation as far as the chooser, which keeps the focus, stays in view with the
// entry picked. A picture of each.
TEST_F(LargeDialogs, TestCenterBringsWhatToReadNextIntoView)
{
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(corpus.isEmpty());
    const auto labelWith = [](MainWindow& dlg, const QString& text) {
        for (QLabel* label : areaOf(dlg)->widget()->findChildren<QLabel*>())
            if (label->isVisibleTo(areaOf(dlg)->widget()) && label->text().contains(text))
                return label;
        return static_cast<QLabel*>(nullptr);
    };
    {
        TestCenterDlg dlg(nullptr, d_settings->d_appPath, false);
        showActive(dlg);
        dlg.line()->setFocus(Qt::TabFocusReason); // the cursor at the start of the input line
        dlg.handleScan(QString::fromUtf8(corpus.first().payload), QImage(), DeviceManager::QrCode);
        ASSERT_EQ(dlg.resultPage(), 1);
        PageScrollArea* area = areaOf(dlg);
        QLabel* first = labelWith(dlg, QStringLiteral("Gratulation!"));
        QLabel* last = labelWith(dlg, QStringLiteral("Ihr Gerät ist nun betriebsbereit"));
        ASSERT_TRUE(first && last);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(dlg.konto()),
                           static_cast<QWidget*>(dlg.refNr()), static_cast<QWidget*>(dlg.betrag()),
                           static_cast<QWidget*>(last)}) {
            EXPECT_TRUE(inView(area, w)) << describe(w).toStdString() << " at " << area->verticalScrollBar()->value();
        }
        // The input line keeps the focus where the view holds it with the result.
        EXPECT_EQ(dlg.focusWidget() == dlg.line(), fitsTogether(area, dlg.line(), last));
        expectFocusInView(dlg);
        expectNoTextCutAtTheTop(area);
        shoot(dlg, "testcenter_result_in_view");

        QPushButton* repeat = nullptr;
        for (QPushButton* b : dlg.findChildren<QPushButton*>())
            repeat = b->text() == "Wiederholen" ? b : repeat;
        ASSERT_NE(repeat, nullptr);
        repeat->setFocus(Qt::TabFocusReason);
        QTest::keyClick(repeat, Qt::Key_Space);
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.resultPage(), 0);
        EXPECT_EQ(dlg.line()->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), dlg.line());
        QLabel* welcome = labelWith(dlg, QStringLiteral("Willkommen im Test Center"));
        ASSERT_NE(welcome, nullptr);
        for (QWidget* w : {static_cast<QWidget*>(welcome), static_cast<QWidget*>(dlg.line())}) {
            EXPECT_TRUE(inView(area, w)) << describe(w).toStdString() << " at " << area->verticalScrollBar()->value();
        }
        expectNoTextCutAtTheTop(area);
        shoot(dlg, "testcenter_repeated");
        dlg.hide();
    }
    // The first steps after a pick: the chooser with the focus and its entry in view, the note on the
    // cursor below it, the example's animation where the view holds it with the chooser; a picture.
    const auto expectPickInView = [&](TestCenterDlg& dlg, const QString& entry, const char* picture) {
        PageScrollArea* area = areaOf(dlg);
        QLabel* note = labelWith(dlg, QStringLiteral("Hinweis:"));
        QLabel* animation = nullptr;
        for (QLabel* label : area->widget()->findChildren<QLabel*>())
            animation = label->movie() != nullptr ? label : animation;
        ASSERT_TRUE(note && animation);
        EXPECT_EQ(QApplication::focusWidget(), dlg.targets());
        EXPECT_FALSE(dlg.targets()->view()->window()->isVisible());
        EXPECT_EQ(dlg.getTarget(), entry);
        EXPECT_TRUE(inView(area, dlg.targets())) << area->verticalScrollBar()->value();
        EXPECT_TRUE(inView(area, note)) << area->verticalScrollBar()->value();
        if (fitsTogether(area, dlg.targets(), animation)) {
            EXPECT_TRUE(inView(area, animation)) << area->verticalScrollBar()->value();
        }
        expectNoTextCutAtTheTop(area);
        if (picture != nullptr)
            shoot(dlg, QString::fromLatin1(picture));
    };
    {
        TestCenterDlg dlg(nullptr, d_settings->d_appPath, true);
        showActive(dlg);
        PageScrollArea* area = areaOf(dlg);
        EXPECT_TRUE(inView(area, dlg.targets()));
        QTest::mouseClick(dlg.targets(), Qt::LeftButton);
        QAbstractItemView* list = dlg.targets()->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        list->setCurrentIndex(dlg.targets()->model()->index(dlg.targets()->findText("Texteditor Kontrolle"), 0));
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->window()->isVisible(); }));
        QTest::qWait(50);
        expectPickInView(dlg, "Texteditor Kontrolle", "testcenter_firststeps_example_in_view");
        dlg.hide();
    }
    {
        // The arrow keys on the closed chooser, as a user who does not open the list picks: each one picks
        // the next entry or the one before, which shows in the chooser.
        TestCenterDlg dlg(nullptr, d_settings->d_appPath, true);
        showActive(dlg);
        ASSERT_EQ(QApplication::focusWidget(), dlg.targets());
        const struct
        {
            Qt::Key key;
            int entry;
            const char* picture;
        } steps[] = {
            {Qt::Key_Down, 1, nullptr},
            {Qt::Key_Down, 2, nullptr},
            {Qt::Key_Up, 1, "testcenter_firststeps_keyboard_pick_in_view"},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.entry);
            QTest::keyClick(dlg.targets(), step.key);
            QTest::qWait(50);
            expectPickInView(dlg, dlg.targets()->itemText(step.entry), step.picture);
        }
        dlg.hide();
    }
}

// A chooser's list opens at the length of its entries: the first steps' payment-software list and that
// of a settings row show every entry, none half behind a scroll arrow. Opened with a click, as a user
// does, so the chooser has the keyboard focus (and its focused look) as the list opens. A picture of each.
TEST_F(LargeDialogs, ChooserListsShowEveryEntry)
{
    TestCenterDlg firstSteps(nullptr, d_settings->d_appPath, true);
    SettingsDlg settings(nullptr, d_settings.get(), SettingsDlg::BankingSection);
    const struct
    {
        MainWindow* dlg;
        QComboBox* box;
        const char* name;
    } cases[] = {
        {&firstSteps, firstSteps.targets(), "testcenter_firststeps_list"},
        {&settings, settings.bankBoxes()[1], "settings_banking_list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showActive(*c.dlg);
        ASSERT_EQ(c.box->count(), 4);
        areaOf(*c.dlg)->ensureWidgetVisible(c.box);
        QTest::mouseClick(c.box, Qt::LeftButton);
        QAbstractItemView* list = c.box->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        QTest::qWait(100);
        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
        for (int i = 0; i < c.box->count(); ++i) {
            const QRect row = list->visualRect(c.box->model()->index(i, 0));
            EXPECT_TRUE(row.top() >= 0 && row.bottom() < list->viewport()->height())
                << c.box->itemText(i).toStdString() << ": " << row.y() << "+" << row.height() << " in "
                << list->viewport()->height();
        }
        const QRect popup = list->window()->frameGeometry().adjusted(-20, -20, 20, 20);
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, popup.x(), popup.y(), popup.width(), popup.height())
                                .toImage();
        const QString file =
            QStringLiteral("%1/dialogs_%2_%3.png").arg(testsupport::artifactsDir(), c.name, screenTag(*c.dlg));
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
        c.box->hidePopup();
        c.dlg->hide();
    }
}

// Tab goes round every large dialog from the control it starts at; whatever it lands on in a page that
// scrolls is brought into view. Return then does what the bar's default button does.
TEST_F(LargeDialogs, TabAndReturnInTheLargeDialogs)
{
    Settings& settings = *d_settings;

    {
        SCOPED_TRACE("first steps");
        TestCenterDlg dlg(nullptr, settings.d_appPath, true);
        showActive(dlg);
        EXPECT_EQ(QApplication::focusWidget(), dlg.targets());
        tabRound(dlg);
        // The chooser, wherever the page was scrolled, picked with the keyboard; Return finishes.
        dlg.targets()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(dlg.targets(), "Tex");
        EXPECT_TRUE(inView(areaOf(dlg), dlg.targets()));
        shoot(dlg, "testcenter_firststeps_chosen");
        QTest::keyClick(dlg.targets(), Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.getTarget(), "Texteditor Kontrolle");
    }
    {
        SCOPED_TRACE("scan test");
        TestCenterDlg dlg(nullptr, settings.d_appPath, false);
        showActive(dlg);
        dlg.line()->setFocus(Qt::TabFocusReason);
        tabRound(dlg);
        dlg.hide();
    }
    {
        SCOPED_TRACE("about box");
        AboutDlg dlg(nullptr, "1.7.3", QByteArray("ZO4000012345"), "2.14", nullptr);
        showActive(dlg);
        tabRound(dlg);
        dlg.hide();
    }
    const char* pages[] = {"language", "banking", "image", "resolution", "sounds"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(std::string("settings ") + pages[i]);
        SettingsDlg dlg(nullptr, &settings, SettingsDlg::BankingSection);
        dlg.setCurrentTab(i);
        showActive(dlg);
        tabRound(dlg);
        if (i == 4) {
            // Space ticks the focused box; Return is OK and stores it.
            QCheckBox* led = areaOf(dlg)->widget()->findChildren<QCheckBox*>().last();
            led->setFocus(Qt::TabFocusReason);
            QTest::keyClick(led, Qt::Key_Space);
            QTest::keyClick(led, Qt::Key_Return);
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_TRUE(settings.ledOn());
        }
        dlg.hide();
    }
}

// The orange buttons and the tab bar show the keyboard focus with a mark that stands out from the white
// bar and from the header at once: not a shade of the same colour, nor white on white.
TEST_F(LargeDialogs, FocusOnOrangeButtonsAndTabBarStandsOut)
{
    Settings& settings = *d_settings;

    SettingsDlg settingsDlg(nullptr, &settings, SettingsDlg::BankingSection);
    TestCenterDlg firstSteps(nullptr, settings.d_appPath, true);
    TestCenterDlg scanTest(nullptr, settings.d_appPath, false);
    AboutDlg about(nullptr, "1.7.3", QByteArray("ZO4000012345"), "2.14", nullptr);
    const struct
    {
        MainWindow* dlg;
        const char* button;
        const char* name;
    } cases[] = {
        {&settingsDlg, "OK", "settings_focus_ok"},
        {&firstSteps, "Fertigstellen", "testcenter_firststeps_focus_fertigstellen"},
        {&scanTest, "Wiederholen", "testcenter_scantest_focus_wiederholen"},
        {&about, "Fernwartung", "about_focus_fernwartung"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        showActive(*c.dlg);
        QPushButton* button = nullptr;
        for (QPushButton* b : c.dlg->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(c.button))
                button = b;
        ASSERT_NE(button, nullptr);
        const QColor bar = button->parentWidget()->palette().color(QPalette::Window);
        EXPECT_EQ(bar, QColor(Qt::white));
        // At least a ring of one pixel all round.
        EXPECT_GE(focusMark(button, button->rect(), bar), 2 * (button->width() + button->height()));
        shoot(*c.dlg, c.name);

        QTabBar* tabBar = tabsOf(*c.dlg)->findChild<QTabBar*>();
        ASSERT_NE(tabBar, nullptr);
        EXPECT_TRUE(tabBar->focusPolicy() & Qt::TabFocus);
        const QRect tab = tabBar->tabRect(tabBar->currentIndex());
        // The header around the tabs is black; the current tab white with an orange top.
        EXPECT_GE(focusMark(tabBar, tab, Qt::black), 2 * (tab.width() + tab.height()));
        shoot(*c.dlg, QString::fromLatin1(c.name).section('_', 0, -3) + QStringLiteral("_focus_tabbar"));
        c.dlg->hide();
    }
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
TEST_F(LargeDialogs, KeyboardFocusAndDisabledRadiosAreVisible)
{
    Settings& settings = *d_settings;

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
    dlg.hide();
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

namespace {

// The colour that the user sees around a control: the window's pixel just left of it, or just right of
// it where the control starts at the window's edge.
QColor colourAround(QWidget* control, const QImage& window)
{
    const qreal ratio = window.devicePixelRatio();
    QPoint at = control->mapTo(control->window(), QPoint(-2, control->height() / 2));
    if (at.x() < 0)
        at = control->mapTo(control->window(), QPoint(control->width() + 1, control->height() / 2));
    return window.pixelColor(qRound(at.x() * ratio), qRound(at.y() * ratio));
}

// The part of a control that shows its focus: the current tab of a tab bar, else all of it.
QRect focusPart(QWidget* control)
{
    if (auto* tabBar = qobject_cast<QTabBar*>(control))
        return tabBar->tabRect(tabBar->currentIndex());
    return control->rect();
}

// Tab reaches it, or, for an option of an exclusive group that Tab enters elsewhere, the arrow keys do.
bool takesTabFocus(const QWidget* w)
{
    const auto* radio = qobject_cast<const QRadioButton*>(w);
    const bool arrowStop = radio != nullptr && radio->autoExclusive() && w->focusPolicy() != Qt::NoFocus;
    return w->isVisible() && w->isEnabled() && ((w->focusPolicy() & Qt::TabFocus) || arrowStop) &&
           w->focusProxy() == nullptr;
}

} // namespace

// Tab round every dialog, from the control it opens with (and the arrow keys through each group of radio
// buttons): wherever the focus lands (button, tab bar, chooser, text field, check box, radio button,
// link, the file picker's lists) the control shows a mark at once, a ring's worth of pixels that the
// focus changed into a colour standing out from what is around. Inside a label with several links each
// further Tab moves the mark to the next link. A picture of each kind of mark where it first shows.
TEST_F(LargeDialogs, EveryTabStopShowsTheFocus)
{
    Settings& settings = *d_settings;
    QCursor::setPos(0, 0); // hover marks of their own stay out of the pictures

    QSet<QString> shot; // one picture of each kind of mark
    auto walk = [&shot](QWidget& dlg, const QString& name) {
        SCOPED_TRACE(name.toStdString());
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QWidget* start = QApplication::focusWidget();
        ASSERT_NE(start, nullptr);
        ASSERT_EQ(start->window(), &dlg);

        // Every control as it looks without the focus.
        start->clearFocus();
        QTest::qWait(50);
        const QImage window = dlg.grab().toImage();
        QHash<QWidget*, QImage> without;
        QHash<QWidget*, QColor> around;
        for (QWidget* w : dlg.findChildren<QWidget*>()) {
            if (takesTabFocus(w)) {
                without.insert(w, w->grab(focusPart(w)).toImage());
                around.insert(w, colourAround(w, window));
            }
        }
        ASSERT_FALSE(without.isEmpty());

        start->setFocus(Qt::TabFocusReason);
        QSet<QWidget*> reached;
        QWidget* previous = nullptr;
        QImage previousLook;
        for (int i = 0; i < 80; ++i) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            if (i > 0 && w == start)
                break;
            const QString kind = QString::fromLatin1(w->metaObject()->className()).toLower();
            SCOPED_TRACE(describe(w).toStdString());
            ASSERT_TRUE(without.contains(w));
            const QImage look = w->grab(focusPart(w)).toImage();
            // A link, the first one of its label or the next one: marked, a few letters' worth at least.
            const QFontMetrics metrics(w->font());
            const int link = 2 * metrics.height() * metrics.averageCharWidth();
            if (w == previous) {
                EXPECT_GE(markPixels(previousLook, look, around[w]), link);
            } else {
                const QRect part = focusPart(w);
                const int mark = markPixels(without[w], look, around[w]);
                EXPECT_GE(mark, 2 * (part.width() + part.height()));
                if (qobject_cast<QLabel*>(w)) {
                    EXPECT_GE(mark, 2 * (part.width() + part.height()) + link);
                }
            }
            const QString picture = w == previous ? kind + QStringLiteral("_nextlink") : kind;
            if (!shot.contains(picture)) {
                shot.insert(picture);
                shoot(dlg, QStringLiteral("%1_focus_%2").arg(name, picture));
            }
            reached.insert(w);
            previous = w;
            previousLook = look;
            QTest::keyClick(w, Qt::Key_Tab);
        }
        // Tab reaches one radio button of a group, the checked one; the arrow keys move on to the others,
        // below it and above it.
        const QSet<QWidget*> tabStops = reached;
        for (QWidget* stop : tabStops) {
            auto* radio = qobject_cast<QRadioButton*>(stop);
            if (radio == nullptr || !radio->autoExclusive())
                continue;
            for (const Qt::Key arrow : {Qt::Key_Down, Qt::Key_Up}) {
                radio->setFocus(Qt::TabFocusReason);
                for (int i = 0; i < 10; ++i) {
                    QTest::keyClick(QApplication::focusWidget(), arrow);
                    QWidget* w = QApplication::focusWidget();
                    if (reached.contains(w))
                        break;
                    SCOPED_TRACE(describe(w).toStdString());
                    ASSERT_TRUE(without.contains(w));
                    EXPECT_GE(markPixels(without[w], w->grab().toImage(), around[w]),
                              2 * (w->width() + w->height()));
                    reached.insert(w);
                }
            }
        }
        for (QWidget* w : without.keys()) {
            EXPECT_TRUE(reached.contains(w)) << describe(w).toStdString();
        }
        dlg.hide();
    };

    const char* pages[] = {"language", "banking", "image", "resolution", "sounds"};
    for (int i = 0; i < 5; ++i) {
        SettingsDlg dlg(nullptr, &settings, SettingsDlg::BankingSection);
        dlg.setCurrentTab(i);
        walk(dlg, QStringLiteral("settings_%1").arg(QString::fromLatin1(pages[i])));
    }
    {
        TestCenterDlg dlg(nullptr, settings.d_appPath, true);
        walk(dlg, QStringLiteral("testcenter_firststeps"));
    }
    {
        TestCenterDlg dlg(nullptr, settings.d_appPath, false);
        walk(dlg, QStringLiteral("testcenter_scantest"));
    }
    {
        AboutDlg dlg(nullptr, "1.7.3", QByteArray("ZO4000012345"), "2.14", nullptr);
        walk(dlg, QStringLiteral("about"));
    }
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(corpus.isEmpty());
    {
        QrCodeSuccessDlg dlg(nullptr);
        dlg.setResult(QString::fromUtf8(corpus.first().payload), QImage(corpus.first().file).scaledToWidth(300));
        walk(dlg, QStringLiteral("qr_success"));
    }
    {
        CodelineSuccessDlg dlg(nullptr);
        dlg.setResult("0100000124004>330115000160773400000027900+ 010033018>", orangeSlip(corpus.first().file));
        walk(dlg, QStringLiteral("codeline_success"));
    }
    {
        CodelineErrorDlg dlg(nullptr, 2);
        dlg.setText("0100000124004>3301150001607734000000279?0+ 010033018>");
        dlg.setImage(orangeSlip(corpus.first().file));
        walk(dlg, QStringLiteral("codeline_error"));
    }
    const char* kinds[] = {"information", "warning", "question", "critical"};
    for (int k = 0; k < 4; ++k) {
        MyMessageBox box(MyMessageBox::Kind(k), nullptr);
        box.setText(QStringLiteral("Der Dorvex ist angeschlossen und wurde erkannt!"));
        walk(box, QStringLiteral("messagebox_%1").arg(QString::fromLatin1(kinds[k])));
    }
    {
        QTemporaryDir folder;
        QFile(folder.filePath("beleg.png")).open(QIODevice::WriteOnly);
        QFileDialog picker(nullptr, "Select File to scan", folder.path(), "*.png *.jpg *.pdf");
        picker.setOption(QFileDialog::DontUseNativeDialog);
        picker.setFileMode(QFileDialog::ExistingFile);
        walk(picker, QStringLiteral("file_picker"));
    }
}
