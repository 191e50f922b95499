#include "app/dialogs/TestCenterDlg.h"
#include "reading/DeviceManager.h"
#include "DialogTestSupport.h"
#include "services/Settings.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace {

const char* const kFailure = "Code konnte nicht eingelesen werden. Falscher Code oder nicht lesbar. Nochmals versuchen";

// The test binary lives in a folder of its own: the configuration below its installation root is this
// test's alone.
class TestCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().setValue("Config/DialogLang", int(QLocale::German));
        d_settings = std::make_unique<Settings>(nullptr); // loads the German table
        d_path = std::make_unique<AppPath>(static_cast<QObject*>(nullptr));
        d_configFile = QFile::decodeName(d_path->configFilePath());
        QDir().mkpath(QFileInfo(d_configFile).absolutePath());
        QFile f(d_configFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[KREDITOR_MAC]\nZahlprogramm Klassik\nTexteditor Kontrolle\n\n"
                "[Texteditor Kontrolle]\nHelp=texteditor.pdf\nWENN_SPC...\n\n"
                "[Zahlprogramm Klassik]\nWENN_SPC...\n");
    }

    void TearDown() override
    {
        QFile::remove(d_configFile);
        d_settings.reset();
    }

    static QPushButton* button(QWidget& dlg, const QString& text)
    {
        for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    TempStore d_store;
    std::unique_ptr<Settings> d_settings;
    std::unique_ptr<AppPath> d_path;
    QString d_configFile;
};

// A QR-bill payload of version 1.0, laid out line by line as that version has it.
QString version0100Payload()
{
    QStringList lines = QVector<QString>(28).toList();
    lines[0] = "SPC";
    lines[1] = "0100";
    lines[2] = "1";
    lines[3] = "CH4431999123000889012";
    lines[4] = "Robert Schneider AG";
    lines[16] = "1949.75";
    lines[17] = "CHF";
    lines[25] = "QRR";
    lines[26] = "210000000003139471430009017";
    return lines.join("\r\n");
}

// Every QR code that was read is a successful read: a QR-bill shows its account, reference and amount,
// as far as its lines reach; any other code shows why it is none in the reference field. Only a result
// that is no QR code and a code line that fails take the failure step with its box.
TEST_F(TestCenterTest, ScanTestShowsWhatWasRead)
{
    struct Case
    {
        QString name;
        QString text;
        int kind;
        bool success;
        QString account, reference, amount; // on success
    };
    QList<Case> cases;
    for (const testsupport::QrBillFixture& bill : testsupport::qrBillCorpus({"png"})) {
        const QString payload = QString::fromUtf8(bill.payload);
        const QStringList lines = payload.split(QRegularExpression("\r\n|\n|\r"));
        cases.append({QFileInfo(bill.file).fileName(), payload, DeviceManager::QrCode, true, lines[3], lines[28],
                      lines[18]});
    }
    ASSERT_GE(cases.size(), 10);
    const QString bill = cases.first().text;
    ASSERT_EQ(bill.section('\n', 30, 30), "EPD");
    const QString iban = bill.section('\n', 3, 3), amount = bill.section('\n', 18, 18),
                  reference = bill.section('\n', 28, 28);
    const QString noBill = "Kein Swiss QR Code.", unknown = "Unbekannte Swiss QR Code Version.";
    const int qr = DeviceManager::QrCode;
    cases += QList<Case>{
        {"version 0100", version0100Payload(), qr, true, "CH4431999123000889012", "210000000003139471430009017",
         "1949.75"},
        {"SPC with a blank", QString(bill).replace(0, 3, "SPC "), qr, true, {}, noBill, {}},
        {"spc in lower case", QString(bill).replace(0, 3, "spc"), qr, true, {}, noBill, {}},
        // Characters that show nothing are not typed: the bill shows as it is typed.
        {"led by a byte-order mark", QChar(0xFEFF) + bill, qr, true, iban, reference, amount},
        {"zero-width spaces in its lines", QString(bill).replace("\n", QString(QChar(0x200B)) + "\n"), qr, true, iban,
         reference, amount},
        {"parameter code", "params:\nmindelay=20\n", qr, true, {}, noBill, {}},
        {"web link", "https://www.example.com/rechnung?nr=4711", qr, true, {}, noBill, {}},
        {"unknown version", QString(bill).replace("0200", "0300"), qr, true, {}, unknown, {}},
        // The version line must be one of the two versions exactly, not merely begin like one.
        {"version 0201", QString(bill).replace("\n0200", "\n0201"), qr, true, {}, unknown, {}},
        {"version 0101", version0100Payload().replace("\r\n0100", "\r\n0101"), qr, true, {}, unknown, {}},
        {"version 0200 with a blank", QString(bill).replace("\n0200", "\n0200 "), qr, true, {}, unknown, {}},
        {"version 02", QString(bill).replace("\n0200", "\n02"), qr, true, {}, unknown, {}},
        {"just SPC", "SPC", qr, true, {}, unknown, {}},
        // A bill cut short shows the lines it holds; a line it lacks stays empty, nothing is read past its end.
        {"0200 without EPD", bill.section('\n', 0, 29), qr, true, iban, reference, amount},
        {"0200 up to its amount", bill.section('\n', 0, 20), qr, true, iban, {}, amount},
        {"0200 up to its account", bill.section('\n', 0, 3), qr, true, iban, {}, {}},
        {"version line only", "SPC\n0200", qr, true, {}, {}, {}},
        {"0100 up to its amount", version0100Payload().section("\r\n", 0, 16), qr, true, "CH4431999123000889012",
         {}, "1949.75"},
        {"0100 without its last line", version0100Payload().section("\r\n", 0, 26), qr, true,
         "CH4431999123000889012", "210000000003139471430009017", "1949.75"},
        {"nothing recognised", "", DeviceManager::NoCode, false, {}, {}, {}},
        {"IBAN kind", "CH4431999123000889012", DeviceManager::Iban, false, {}, {}, {}},
        {"code line", "0100000124004>330115000160773400000027900+ 010033018>", 1, true, "01-003301-8",
         "33 01150 00160 77340 00000 27900", "124.00"},
        {"code line with a wrong digit", "0100000124005>330115000160773400000027900+ 010033018>", 1, false, {}, {},
         {}},
    };

    TestCenterDlg dlg(nullptr, *d_path, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        dlg.handleRepeat();
        BoxCatcher boxes;
        dlg.handleScan(c.text, QImage(), c.kind);
        EXPECT_EQ(dlg.line()->text(), c.text.simplified());
        EXPECT_EQ(dlg.line()->cursorPosition(), 0);
        if (c.success) {
            EXPECT_TRUE(boxes.boxes.isEmpty());
            EXPECT_EQ(dlg.resultPage(), 1);
            EXPECT_EQ(dlg.konto()->text(), c.account);
            EXPECT_EQ(dlg.refNr()->text(), c.reference);
            EXPECT_EQ(dlg.betrag()->text(), c.amount);
        } else {
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_EQ(boxes.boxes[0].title, "Test Center");
            EXPECT_EQ(boxes.boxes[0].text, kFailure);
            EXPECT_EQ(dlg.resultPage(), 0);
        }
    }
}

TEST_F(TestCenterTest, RepeatBringsBackTheHelpLine)
{
    TestCenterDlg dlg(nullptr, *d_path, false);
    dlg.handleScan(version0100Payload(), QImage(), DeviceManager::QrCode);
    ASSERT_EQ(dlg.resultPage(), 1);
    button(dlg, "Wiederholen")->click();
    EXPECT_EQ(dlg.resultPage(), 0);
    EXPECT_TRUE(dlg.line()->text().isEmpty());
    // The input line is as wide as the page allows at any dpi, never wider.
    EXPECT_EQ(dlg.line()->width(), static_cast<int>(dlg.tabWidth() * 0.55));
}

// A result that arrives while the failure box of the previous one is open is not shown.
TEST_F(TestCenterTest, ScanWhileABoxIsOpenIsIgnored)
{
    TestCenterDlg dlg(nullptr, *d_path, false);
    BoxCatcher boxes;
    boxes.onBox = [&] { dlg.handleScan(version0100Payload(), QImage(), DeviceManager::QrCode); };
    dlg.handleScan("", QImage(), DeviceManager::NoCode);
    EXPECT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(dlg.resultPage(), 0);
    EXPECT_TRUE(dlg.line()->text().isEmpty());
}

TEST_F(TestCenterTest, FirstStepsAsksForThePaymentSoftware)
{
    TestCenterDlg dlg(nullptr, *d_path, true);
    EXPECT_EQ(dlg.findChild<QTabWidget*>()->tabText(0), "Dorvex Erste Schritte");
    EXPECT_EQ(dlg.line(), nullptr);
    QComboBox* box = dlg.targets();
    ASSERT_NE(box, nullptr);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    EXPECT_EQ(items, QStringList({"", "Texteditor Kontrolle", "Zahlprogramm Klassik"}));
    EXPECT_LE(box->maximumWidth(), static_cast<int>(dlg.tabWidth() * 0.4));

    // A slip fed now is not typed anywhere: the user is told to place the cursor first.
    {
        BoxCatcher boxes;
        dlg.handleScan(version0100Payload(), QImage(), DeviceManager::QrCode);
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].title, "Test Center");
        EXPECT_EQ(boxes.boxes[0].text, "Sie müssen den Cursor zuerst in das Textfeld setzen!");
    }

    // "Fertigstellen" without a choice keeps the dialog open.
    QTimer::singleShot(0, &dlg, [&] {
        BoxCatcher boxes;
        button(dlg, "Fertigstellen")->click();
        EXPECT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].title, "Keine Zahlungserfassungs-Software ausgewählt");
        EXPECT_TRUE(dlg.isVisible());

        box->setCurrentIndex(box->findText("Texteditor Kontrolle"));
        emit box->activated(box->currentIndex());
        button(dlg, "Fertigstellen")->click();
    });
    QTimer::singleShot(5000, &dlg, [&] { dlg.done(-1); });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.getTarget(), "Texteditor Kontrolle");
    EXPECT_EQ(dlg.helpFile(), d_path->targetHelpPath("texteditor.pdf"));

    // A payment software without its own help file points at the default one.
    box->setCurrentIndex(box->findText("Zahlprogramm Klassik"));
    emit box->activated(box->currentIndex());
    EXPECT_EQ(dlg.helpFile(), d_path->defaultHelpPath());
}

// First steps starts with the focus in the chooser. Return closes while nothing is chosen; once a
// payment software is chosen it finishes, as "Fertigstellen" does; Escape still closes without it.
TEST_F(TestCenterTest, ReturnFinishesFirstStepsOnceAChoiceIsMade)
{
    struct Case
    {
        const char* choice;
        Qt::Key key;
        int result;
    };
    const Case cases[] = {
        {"", Qt::Key_Return, QDialog::Rejected},
        {"Texteditor Kontrolle", Qt::Key_Return, QDialog::Accepted},
        {"Texteditor Kontrolle", Qt::Key_Enter, QDialog::Accepted},
        {"Texteditor Kontrolle", Qt::Key_Escape, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + " " + QKeySequence(c.key).toString().toStdString());
        TestCenterDlg dlg(nullptr, *d_path, true);
        QComboBox* box = dlg.targets();
        QTimer::singleShot(0, &dlg, [&] {
            EXPECT_EQ(dlg.focusWidget(), box);
            // The user picks with the keyboard: the first letters select the entry.
            if (*c.choice)
                QTest::keyClicks(box, "Tex");
            EXPECT_EQ(box->currentText(), c.choice);
            QTest::keyClick(box, c.key);
        });
        QTimer::singleShot(5000, &dlg, [&] { dlg.done(-1); });
        EXPECT_EQ(dlg.exec(), c.result);
        EXPECT_EQ(dlg.getTarget(), c.choice);
    }
}

TEST_F(TestCenterTest, CloseRejects)
{
    TestCenterDlg dlg(nullptr, *d_path, false);
    EXPECT_EQ(dlg.getTarget(), "");
    QTimer::singleShot(0, &dlg, [&] { button(dlg, "Schließen")->click(); });
    QTimer::singleShot(5000, &dlg, [&] { dlg.done(-1); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}

TEST_F(TestCenterTest, MissingConfigurationLeavesNothingToChoose)
{
    QFile::remove(d_configFile);
    BoxCatcher boxes;
    TestCenterDlg dlg(nullptr, *d_path, true);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, "Dorvex Konfigurationsdatei");
    EXPECT_EQ(dlg.targets()->count(), 0);
    button(dlg, "Fertigstellen")->click();
    EXPECT_EQ(boxes.boxes.size(), 2);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
}

const char* const kCommittedAnimation = "/app/resources/images/cursorplatzierung.gif";

// Runs the drawing tool into `out`: the pictures in images/, the animation's frames as drawn in frames/.
void drawResources(const QTemporaryDir& out)
{
    ASSERT_TRUE(out.isValid());
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral(DORVEX_DRAWRESOURCES),
               {out.filePath("images"), out.filePath("rc"), out.filePath("boxes"), out.filePath("frames")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0);
}

// The picture of the first-steps example is the one our drawing tool makes: run the tool and compare.
TEST(FirstStepsAnimation, CommittedFileIsWhatTheToolDraws)
{
    QTemporaryDir out;
    drawResources(out);
    const QByteArray drawn = testsupport::readFile(out.filePath("images/cursorplatzierung.gif"));
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_TRUE(drawn == testsupport::readFile(testsupport::sourceDir() + kCommittedAnimation))
        << "run tools/draw-resources and commit app/resources/images/cursorplatzierung.gif";
}

// Our own encoder wrote the committed file: a GIF reader that is not ours (Qt's) decodes every frame of it
// to the pixels the tool drew, each for the time the tool gave it (in the format's hundredths of a
// second), and the animation loops for ever.
TEST(FirstStepsAnimation, CommittedFileDecodesToTheFramesTheToolDrew)
{
    QTemporaryDir out;
    drawResources(out);
    const QList<QByteArray> times = testsupport::readFile(out.filePath("frames/frames.txt")).split('\n');
    QList<QImage> drawn;
    for (int i = 0; QFileInfo::exists(out.filePath(QStringLiteral("frames/frame-%1.png").arg(i, 2, 10, QChar('0'))));
         ++i)
        drawn.append(QImage(out.filePath(QStringLiteral("frames/frame-%1.png").arg(i, 2, 10, QChar('0'))))
                         .convertToFormat(QImage::Format_RGB32));
    ASSERT_GE(drawn.size(), 2);
    ASSERT_GE(times.size(), drawn.size());

    QImageReader reader(testsupport::sourceDir() + kCommittedAnimation, "gif");
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    EXPECT_EQ(reader.imageCount(), drawn.size());
    EXPECT_EQ(reader.loopCount(), -1);
    for (int i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        const QImage frame = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(frame.isNull()) << reader.errorString().toStdString();
        ASSERT_EQ(frame.size(), drawn[i].size());
        int differing = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                differing += frame.pixel(x, y) != drawn[i].pixel(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(reader.nextImageDelay(), (times[i].toInt() + 5) / 10 * 10);
    }
    EXPECT_TRUE(reader.read().isNull());
}

// The example plays: the label's animation runs through several frames; the mouse pointer moves, and
// the text cursor then blinks in the field, right of the red arrow.
TEST_F(TestCenterTest, FirstStepsPlaysTheCursorAnimation)
{
    TestCenterDlg dlg(nullptr, *d_path, true);
    QMovie* playing = nullptr;
    for (QLabel* label : dlg.findChildren<QLabel*>())
        playing = label->movie() != nullptr ? label->movie() : playing;
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->state(), QMovie::Running);
    EXPECT_EQ(playing->fileName(), ":/Dorvex/images/cursorplatzierung.gif");

    QMovie movie(playing->fileName(), "gif");
    ASSERT_GT(movie.frameCount(), 1);
    QList<QImage> frames;
    for (int i = 0; i < movie.frameCount(); ++i) {
        ASSERT_TRUE(movie.jumpToFrame(i));
        frames.append(movie.currentImage().convertToFormat(QImage::Format_RGB32));
    }
    int moves = 0, blinks = 0;
    for (int i = 1; i < frames.size(); ++i) {
        QRect changed;
        for (int y = 0; y < frames[i].height(); ++y)
            for (int x = 0; x < frames[i].width(); ++x)
                if (frames[i].pixel(x, y) != frames[i - 1].pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        if (changed.isEmpty())
            continue;
        if (changed.width() > 4) {
            ++moves;
            continue;
        }
        // A text cursor, on or off: a thin upright bar, with the red arrow a little to its left.
        ++blinks;
        EXPECT_GE(changed.height(), 10);
        bool arrow = false;
        for (int x = changed.left() - 1; x >= std::max(0, changed.left() - 40); --x) {
            const QColor c = frames[i].pixelColor(x, changed.center().y());
            arrow = arrow || (c.red() > 180 && c.green() < 90 && c.blue() < 90);
        }
        EXPECT_TRUE(arrow) << "no red arrow left of the cursor at " << changed.x();
    }
    EXPECT_GE(moves, 2);
    EXPECT_GE(blinks, 2);
}

} // namespace
