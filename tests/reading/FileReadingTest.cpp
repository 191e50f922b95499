// Image files through the document reader: every corpus image gives its exact payload, and the QR search
// looks in the payment part's QR window first, then in the whole page.
#include "recognition/ByteImage.h"
#include "tests/recognition/QrSamples.h"
#include "reading/QrSearch.h"
#include "reading/QrWindow.h"
#include "HostileFiles.h"
#include "ReaderFixture.h"
#include "recognition/Recognizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Gaussian grain of 32 grey levels on count pixels, drawn from rng: the noise of a poor scan.
void addNoise(uchar* pixels, int count, std::mt19937& rng)
{
    std::normal_distribution<double> noise(0, 32);
    for (uchar* p = pixels; p < pixels + count; ++p)
        *p = uchar(qBound(0, int(*p + noise(rng) + 0.5), 255));
}

class FileReading : public ::testing::Test, public ReaderFixture
{
protected:
    // A generated page written as a PNG file in the test's folder.
    QString savePage(const ByteImage& page, const QString& name)
    {
        const QString path = d_dir.filePath(name);
        EXPECT_TRUE(page.saveToFile(path.toUtf8().constData()));
        return path;
    }

    // A shell script in the test's folder, to be run as a program.
    QString script(const QString& name, const QByteArray& body)
    {
        QFile f(d_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return f.fileName();
    }

    // The QR search helper beside the test, started once the shell commands before have run.
    QString helperAfter(const QString& name, const QByteArray& before)
    {
        return script(name,
                      before + "\nexec '" + QFile::encodeName(QCoreApplication::applicationDirPath()) + "/qrsearch'");
    }

    QTemporaryDir d_dir;
};

TEST_F(FileReading, EveryCorpusImageGivesItsExactPayload)
{
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"png"});
    ASSERT_GE(corpus.size(), 16) << "corpus missing under " << testsupport::fixturesDir().toStdString();
    for (const testsupport::QrBillFixture& f : corpus) {
        SCOPED_TRACE(QFileInfo(f.file).fileName().toStdString());
        record->recognized.clear();
        EXPECT_TRUE(reader->loadFromFile(f.file));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), f.payload);
        EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
        // The page as it was loaded: not thresholded, not cropped.
        EXPECT_EQ(record->recognized[0].image.size(), QImage(f.file).size());
    }
    EXPECT_TRUE(record->messages.isEmpty());
}

TEST_F(FileReading, PageWithoutCodeIsReportedAsNothingFound)
{
    const ByteImage blank(800, 600, QByteArray(800 * 600, char(230)));
    const QString path = savePage(blank, QStringLiteral("blank.png"));

    EXPECT_FALSE(reader->loadFromFile(path));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_TRUE(record->recognized[0].text.isNull());
    EXPECT_EQ(record->recognized[0].type, DeviceManager::NoCode);
    EXPECT_EQ(record->recognized[0].image.size(), QSize(800, 600));
    EXPECT_TRUE(record->messages.isEmpty());
}

// A file that is no picture, or is missing, gives no result; the user, who named it, is told that it could not
// be read, and the log says which.
TEST_F(FileReading, UnreadableFileIsTold)
{
    QFile broken(d_dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();

    for (const QString& path : {broken.fileName(), d_dir.filePath(QStringLiteral("missing.png"))}) {
        SCOPED_TRACE(path.toStdString());
        record->messages.clear();
        qrsamples::LogCapture log;
        EXPECT_FALSE(reader->loadFromFile(path));
        EXPECT_TRUE(record->recognized.isEmpty());
        ASSERT_EQ(record->messages.size(), 1);
        EXPECT_EQ(record->messages[0].title, QStringLiteral("Read from file"));
        EXPECT_EQ(record->messages[0].text, QStringLiteral("The file could not be read"));
        EXPECT_TRUE(log.contains(QStringLiteral("DeviceManager::loadFromFile: cannot load ") + path));
    }
}

// Opens the FIFO for writing whenever someone waits to read it, so that a reader blocked in its open
// goes on (and reads nothing), and notes that it happened.
class FifoWatch
{
public:
    explicit FifoWatch(const QString& path) : d_path(QFile::encodeName(path))
    {
        d_thread = std::thread([this] {
            while (!d_stop) {
                const int fd = ::open(d_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    d_opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~FifoWatch()
    {
        d_stop = true;
        d_thread.join();
    }
    bool opened() const { return d_opened; }

private:
    QByteArray d_path;
    std::atomic<bool> d_stop{false};
    std::atomic<bool> d_opened{false};
    std::thread d_thread;
};

// Anything but a regular file is refused before it is opened, as a file that cannot be read: a FIFO would
// block the open until someone writes to it, a folder has nothing to read. On the image road the user hears
// that the file could not be read, on the PDF road (also straight from the file picker) that the PDF could
// not be opened. The next file is read.
TEST_F(FileReading, OnlyRegularFilesAreOpened)
{
    const QList<testsupport::QrBillFixture> pngs = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(pngs.isEmpty());
    const testsupport::QrBillFixture bill = pngs.first();
    const QString fifoPng = d_dir.filePath(QStringLiteral("fifo.png"));
    const QString fifoPdf = d_dir.filePath(QStringLiteral("fifo.pdf"));
    const QString folderPdf = d_dir.filePath(QStringLiteral("folder.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoPng).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoPdf).constData(), 0600), 0);
    ASSERT_TRUE(QDir(d_dir.path()).mkdir(QStringLiteral("folder.pdf")));
    const QString converterOpened = d_dir.filePath(QStringLiteral("converter ran"));
    QFile converter(d_dir.filePath(QStringLiteral("converter")));
    ASSERT_TRUE(converter.open(QIODevice::WriteOnly));
    converter.write("#!/bin/sh\ntouch '" + converterOpened.toUtf8() + "'\nexit 1\n");
    converter.close();
    converter.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    const struct
    {
        QString path;
        bool viaPicker; // the file picker hands a PDF straight to the PDF road
        QString message;
    } cases[] = {
        {fifoPng, false, QStringLiteral("The file could not be read")},
        {fifoPdf, false, QStringLiteral("Error opening a PDF file")},
        {fifoPdf, true, QStringLiteral("Error opening a PDF file")},
        {folderPdf, false, QStringLiteral("Error opening a PDF file")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        record->recognized.clear();
        record->messages.clear();
        reader->setPdfConverter(converter.fileName());
        {
            FifoWatch watch(c.path);
            qrsamples::LogCapture log;
            EXPECT_FALSE(c.viaPicker ? reader->readFromPdf(c.path) : reader->loadFromFile(c.path));
            EXPECT_FALSE(watch.opened()) << "the file was opened";
            EXPECT_FALSE(QFileInfo::exists(converterOpened)) << "the converter was started";
            EXPECT_TRUE(record->recognized.isEmpty());
            ASSERT_EQ(record->messages.size(), 1);
            EXPECT_EQ(record->messages[0].title,
                      c.path == fifoPng ? QStringLiteral("Read from file") : QStringLiteral("Read from PDF"));
            EXPECT_EQ(record->messages[0].text, c.message);
            EXPECT_EQ(log.contains(QStringLiteral("DeviceManager::loadFromFile: cannot load")), c.path == fifoPng);
        }

        reader->setPdfConverter(testsupport::stageDir() + QStringLiteral("/bin/pdftopng"));
        EXPECT_TRUE(reader->loadFromFile(bill.file));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), bill.payload);
    }
}

// A picture whose header announces more than the reading may cost (a side, the pixels, or the bytes Qt
// would decode it to) is refused before it is decoded, with the box that says so; the picture at the bounds
// and an A4 bill scanned at 600 dpi are read.
TEST_F(FileReading, HugePictureIsRefusedFromItsHeader)
{
    const QString tooLarge = QStringLiteral("The picture is too large to be read");
    const struct
    {
        int width, height;
        bool read;
    } cases[] = {{16000, 16000, false},
                 {ByteImage::kMaxFileSide + 1, 8, false},
                 {8, ByteImage::kMaxFileSide + 1, false},
                 {ByteImage::kMaxFileSide, 8, true},
                 {11999, 11999, false}, // within the sides, beyond the pixels
                 {8000, 6000, true}};   // at the pixels
    auto expectRefused = [&](const QString& path, bool refused) {
        record->recognized.clear();
        record->messages.clear();
        qrsamples::LogCapture log;
        EXPECT_FALSE(reader->loadFromFile(path));
        EXPECT_EQ(record->recognized.size(), refused ? 0 : 1);
        EXPECT_EQ(log.contains(QStringLiteral("DeviceManager::loadFromFile: cannot load")), refused);
        ASSERT_EQ(record->messages.size(), refused ? 1 : 0);
        if (refused) {
            EXPECT_EQ(record->messages[0].title, QStringLiteral("Read from file"));
            EXPECT_EQ(record->messages[0].text, tooLarge);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        QImage white(c.width, c.height, QImage::Format_Mono);
        white.fill(1);
        const QString path = d_dir.filePath(QStringLiteral("white.png"));
        ASSERT_TRUE(white.save(path));
        white = QImage();
        expectRefused(path, !c.read);
    }

    // A megabyte of file announcing eight bytes for each of 144 million pixels.
    const QString deep = d_dir.filePath(QStringLiteral("deep.png"));
    hostilefiles::writeDeepPng(deep, 11999, 11999);
    EXPECT_LT(QFileInfo(deep).size(), 4 << 20);
    EXPECT_EQ(QImageReader(deep).imageFormat(), QImage::Format_RGBA64);
    {
        SCOPED_TRACE("16-bit RGBA");
        expectRefused(deep, true);
    }

    QRcode* code = qrsamples::encodeBytes(qrsamples::billPayload());
    const ByteImage page = qrsamples::a4Page(code, 600);
    QRcode_free(code);
    const QString scan = d_dir.filePath(QStringLiteral("scan600.png"));
    ASSERT_TRUE(QImage(reinterpret_cast<const uchar*>(page.bytes().constData()), page.width(), page.height(),
                       page.width(), QImage::Format_Grayscale8)
                    .save(scan));
    record->recognized.clear();
    record->messages.clear();
    EXPECT_TRUE(reader->loadFromFile(scan));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].text.toUtf8(), qrsamples::billPayload());
    EXPECT_TRUE(record->messages.isEmpty());
}

// A page tiled with QR finder patterns, as a picture of a few kilobytes can be: the decoders that pair them
// into threes would take minutes over it while the program waits. Each decoder's search of the page stops at
// its bound of processor time: a page without a bill is given up and the user told within seconds, a bill in
// the payment part's window is read there at once, a bill at the top of the page by the decoder that gets
// through, and the next picture is read as itself.
TEST_F(FileReading, PageTiledWithFinderPatternsIsGivenUpAtItsBound)
{
    auto mm = [](double v) { return int(v * 200 / 25.4); };
    QRcode* code = qrsamples::encodeBytes(qrsamples::billPayload());
    // A bill's code, 46 mm square with white around it: on a bill the QR section of the payment part, on the
    // page's top 5 mm all round.
    const struct
    {
        const char* name;
        bool bill;
        QPoint at; // the code's top-left corner
        QRect clear;
        bool inWindow;
    } cases[] = {{"no code", false, {}, {}, false},
                 {"bill in the payment part", true, {mm(67), mm(297 - 105 + 17)},
                  QRect(QPoint(mm(62), mm(297 - 95)), QPoint(mm(118), mm(297 - 30))), true},
                 {"bill at the top", true, {mm(20), mm(20)}, QRect(mm(15), mm(15), mm(56), mm(56)), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record->recognized.clear();
        record->messages.clear();
        ByteImage page = hostilefiles::finderPage(1654, 2339, 4, 8, c.bill ? QList<QRect>{c.clear} : QList<QRect>{});
        if (c.bill)
            qrsamples::drawCode(page, code, c.at.x(), c.at.y(), mm(46) / double(code->width));
        const QString path = savePage(page, QStringLiteral("tiled.png"));
        EXPECT_LT(QFileInfo(path).size(), 64 << 10);

        qrsamples::LogCapture log;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(reader->loadFromFile(path), c.bill);
        // The bound is a second or a few of processor time per decoder; without it, minutes.
        EXPECT_LT(clock.elapsed(), 60000);
        if (c.bill) {
            ASSERT_EQ(record->recognized.size(), 1);
            EXPECT_EQ(record->recognized[0].text.toUtf8(), qrsamples::billPayload());
            EXPECT_TRUE(record->messages.isEmpty());
        } else {
            EXPECT_TRUE(record->recognized.isEmpty());
            ASSERT_EQ(record->messages.size(), 1);
            EXPECT_EQ(record->messages[0].title, QStringLiteral("Read from file"));
            EXPECT_EQ(record->messages[0].text,
                      QStringLiteral("Searching the picture for a QR code took too long and was stopped"));
        }
        // In the window, the first decoder reads it before any decoder meets the patterns around it.
        EXPECT_EQ(log.contains(QStringLiteral("Found QR code in cropped image")), c.inWindow);
        EXPECT_EQ(log.contains(QStringLiteral("QR search stopped")), !c.inWindow);
    }
    QRcode_free(code);

    const QList<testsupport::QrBillFixture> pngs = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(pngs.isEmpty());
    record->recognized.clear();
    record->messages.clear();
    EXPECT_TRUE(reader->loadFromFile(pngs.first().file));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].text.toUtf8(), pngs.first().payload);
    EXPECT_TRUE(record->messages.isEmpty());
}

// The decoders after the first run in a helper program, which says when it is ready. A helper that is
// missing, ends before it is ready or never gets ready could not be started; one that ends in the middle of a
// job, or answers nonsense, failed; one that uses up its job's time, or sends half an answer and no more, took
// too long and was stopped. The user is told which, nothing is reported from such a read, and the next read
// with a working helper is read as itself.
TEST_F(FileReading, HelperThatFailsGivesTheReadUpAndSaysWhy)
{
    // A bare code: the first decoder does not read it, the others do.
    const QList<testsupport::QrBillFixture> pngs = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(pngs.isEmpty());
    const testsupport::QrBillFixture bill = pngs.first();
    // The helper's words on its socket (its standard input): ready, with no processor time used; the head of
    // an answer of 100 bytes.
    const QByteArray ready = "printf '\\122\\122\\121\\104\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0' >&0\n";
    const QByteArray answerHead = "printf '\\101\\122\\121\\104\\144\\0\\0\\0xxxxxxxxxx' >&0\n";
    const QString notStarted = QStringLiteral("The QR code search could not be started");
    const QString failed = QStringLiteral("Searching the picture for a QR code failed");
    const QString stopped = QStringLiteral("Searching the picture for a QR code took too long and was stopped");
    const struct
    {
        QString helper;
        QString message;
    } cases[] = {
        {d_dir.filePath(QStringLiteral("missing")), notStarted},
        {script(QStringLiteral("ends"), "exit 3"), notStarted},
        {script(QStringLiteral("never ready"), "while :; do :; done"), notStarted},
        {script(QStringLiteral("ready, then ends"), ready + "exit 0"), failed},
        {script(QStringLiteral("ready, then nonsense"), ready + "printf 'nonsense' >&0\nexec sleep 60"), failed},
        {script(QStringLiteral("ready, then busy"), ready + "while :; do :; done"), stopped},
        {script(QStringLiteral("half an answer"), ready + answerHead + "exec sleep 60"), stopped},
    };
    const QString working = QCoreApplication::applicationDirPath() + QStringLiteral("/qrsearch");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.helper.toStdString());
        record->recognized.clear();
        record->messages.clear();
        reader->setQrSearchHelper(c.helper);
        reader->setQrSearchCpuMs(300);
        // A helper that never gets ready is stopped at the document's bound.
        reader->setQrSearchDocumentCpuMs(600);
        EXPECT_FALSE(reader->loadFromFile(bill.file));
        EXPECT_TRUE(record->recognized.isEmpty());
        ASSERT_EQ(record->messages.size(), 1);
        EXPECT_EQ(record->messages[0].title, QStringLiteral("Read from file"));
        EXPECT_EQ(record->messages[0].text, c.message);

        record->messages.clear();
        reader->setQrSearchHelper(working);
        reader->setQrSearchCpuMs(QrSearch::kPageCpuMs);
        reader->setQrSearchDocumentCpuMs(QrSearch::kDocumentCpuMs);
        EXPECT_TRUE(reader->loadFromFile(bill.file));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), bill.payload);
        EXPECT_TRUE(record->messages.isEmpty());
    }
}

// A helper's start is its own: a fresh helper that takes a second of processor time to start (loading, say,
// on a slow disk) reads a bill whose job takes milliseconds within a job's bound of a third of a second. Each
// read starts a fresh one.
TEST_F(FileReading, HelpersStartIsNotBilledToItsJob)
{
    // A bare code: the first decoder does not read it, the others do.
    const QList<testsupport::QrBillFixture> pngs = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(pngs.isEmpty());
    const testsupport::QrBillFixture bill = pngs.first();
    const QString slow =
        helperAfter(QStringLiteral("slow start"), "i=0\nwhile [ $i -lt 1000000 ]; do i=$((i+1)); done");
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(read);
        record->recognized.clear();
        record->messages.clear();
        reader->setQrSearchHelper(slow);
        reader->setQrSearchCpuMs(300);
        EXPECT_TRUE(reader->loadFromFile(bill.file));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), bill.payload);
        EXPECT_TRUE(record->messages.isEmpty());
        // The next read with a helper of another name starts a fresh one.
        reader->setQrSearchHelper(QCoreApplication::applicationDirPath() + QStringLiteral("/qrsearch"));
    }
}

// While the reader waits on its helper (here one that takes a second to start), the program's windows are
// served: a window asked to repaint is painted, and what was queued before goes on. Timers and input wait
// until the read is done, so no scanner poll starts in the middle of it; a read asked for meanwhile (by what
// was queued) is refused, and the read under way goes on to its bill. The same holds while the PDF converter
// runs.
TEST_F(FileReading, WindowsArePaintedWhileTheReaderWaits)
{
    // A bare code: the first decoder does not read it, the others do.
    const QList<testsupport::QrBillFixture> pngs = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(pngs.isEmpty());
    const testsupport::QrBillFixture bill = pngs.first();
    reader->setQrSearchHelper(helperAfter(QStringLiteral("slow start"), "sleep 1"));
    reader->setPdfConverter(
        script(QStringLiteral("slow converter"),
               "sleep 1\nexec '" + QFile::encodeName(testsupport::stageDir()) + "/bin/pdftopng' \"$@\""));
    const QString pdf = testsupport::qrBillCorpus({"pdf"}).value(0).file;
    ASSERT_FALSE(pdf.isEmpty());

    struct Window : QWidget
    {
        std::function<void()> painted = [] {};
        void paintEvent(QPaintEvent*) override { painted(); }
    } window;
    window.resize(200, 100);
    window.show();
    QCoreApplication::processEvents();

    for (const QString& file : {bill.file, pdf}) {
        SCOPED_TRACE(file.toStdString());
        record->recognized.clear();
        bool reading = false;
        int paintedMeanwhile = 0;
        bool tickedMeanwhile = false;
        bool secondRead = true;
        window.painted = [&] { paintedMeanwhile += reading ? 1 : 0; };
        // A timer of its own (one of 0 ms is a queued call).
        QTimer::singleShot(10, [&] { tickedMeanwhile = reading; });
        QMetaObject::invokeMethod(
            &window,
            [&] {
                window.update();
                secondRead = reader->loadFromFile(bill.file);
            },
            Qt::QueuedConnection);

        qrsamples::LogCapture log;
        reading = true;
        EXPECT_TRUE(reader->loadFromFile(file));
        reading = false;
        EXPECT_GT(paintedMeanwhile, 0);
        EXPECT_FALSE(tickedMeanwhile);
        EXPECT_FALSE(secondRead);
        EXPECT_TRUE(log.contains(QStringLiteral("Not read while another document is being read")));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(),
                  file == pdf ? testsupport::qrBillCorpus({"pdf"})[0].payload : bill.payload);
        EXPECT_TRUE(record->messages.isEmpty());
        QCoreApplication::processEvents();
    }
}

// How much this process's peak memory grows while read runs: the peak is set back to what the process holds
// at the start, and what it reaches meanwhile is compared with that.
qint64 peakGrowthWhile(const std::function<void()>& read)
{
    auto status = [](const QByteArray& key) {
        for (const QByteArray& line : testsupport::readFile(QStringLiteral("/proc/self/status")).split('\n')) {
            if (line.startsWith(key))
                return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() << 10;
        }
        return qint64(-1);
    };
    QFile peak(QStringLiteral("/proc/self/clear_refs"));
    EXPECT_TRUE(peak.open(QIODevice::WriteOnly) && peak.write("5") == 1) << "cannot set the peak back";
    peak.close();
    const qint64 before = status("VmRSS:");
    read();
    return status("VmHWM:") - before;
}

// A picture costs what it decodes to, not what a header around it announces, and the reading stays within
// bounds of memory and time: an icon named as a PNG (its directory announcing 256 × 256, its picture 11999 ×
// 11999 in 16-bit colour) is refused for its format, a progressive CMYK JPEG whose coefficients alone take
// 384 MB and a JPEG of a hundred scans as too large; so are a JPEG with 105 MB of comments before its frame and
// an RGBA PNG of 6928 × 6928 with eight chunks of packed text that unpack to 8 MB each, which the decoder keeps
// (as text twice over) before the reading could look at the picture. Pictures larger than any bill needs are
// read at the resolution the search uses, without the whole picture in grey beside them: an RGBA PNG of 6928 ×
// 6928, a BMP of 11999 × 4000 packed into a few kilobytes, a JPEG of 20 megapixels (scaled as it is decoded),
// whose bill is read; so is the bill of a JPEG with a few comments. After each the next picture is read as
// itself.
TEST_F(FileReading, PicturesCostWhatTheyDecodeTo)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed memory aside for a while instead of handing it out again.
    const qint64 kReadingMemory = qint64(640) << 20;
#else
    const qint64 kReadingMemory = qint64(320) << 20;
#endif
    const QString formatBox = QStringLiteral("Only PNG, JPEG and BMP pictures can be read");
    const QString largeBox = QStringLiteral("The picture is too large to be read");
    QRcode* code = qrsamples::encodeBytes(qrsamples::billPayload());
    const QImage billPage = qrsamples::a4Page(code, 200).toImage(false, false);
    const struct
    {
        const char* name;
        std::function<void(const QString&)> write;
        QString box;                // the box the picture gets, or none
        QSize read;                 // else the size it is read at
        bool bill;
        qint64 fileBytes = 4 << 20; // the file's size at most
    } cases[] = {
        {"icon.png", [](const QString& p) { hostilefiles::writeLyingIcon(p, 11999, 11999); }, formatBox, {}, false},
        {"cmyk.jpg", [](const QString& p) { hostilefiles::writeProgressiveCmykJpegHeaders(p, 6928, 6928); },
         largeBox, {}, false},
        {"scans.jpg", [](const QString& p) { hostilefiles::writeManyScansJpeg(p, 1000, 1000, 100); }, largeBox, {},
         false},
        {"rgba.png", [](const QString& p) { hostilefiles::writeFlatPng(p, 6928, 6928); }, {}, {3464, 3464}, false},
        {"packed.bmp", [](const QString& p) { hostilefiles::writeRunLengthBmp(p, 11999, 4000); }, {}, {6000, 2000},
         false},
        {"scan.jpg",
         [&](const QString& p) {
             ByteImage page(5000, 4000, QByteArray(5000 * 4000, char(235)));
             qrsamples::drawCode(page, code, 400, 400, 16);
             QImage picture(reinterpret_cast<const uchar*>(page.bytes().constData()), 5000, 4000, 5000,
                            QImage::Format_Grayscale8);
             QImageWriter writer(p, "jpeg");
             writer.setProgressiveScanWrite(true);
             EXPECT_TRUE(writer.write(picture));
         },
         {}, {3750, 3000}, true},
        {"comments.jpg",
         [](const QString& p) {
             QImage white(400, 400, QImage::Format_Grayscale8);
             white.fill(255);
             hostilefiles::writeCommentedJpeg(p, white, 1600, 65533);
         },
         largeBox, {}, false, qint64(110) << 20},
        {"text.png", [](const QString& p) { hostilefiles::writePackedTextPng(p, 6928, 6928, 8, 7900000); }, largeBox,
         {}, false},
        {"commented bill.jpg",
         [&](const QString& p) { hostilefiles::writeCommentedJpeg(p, billPage, 32, 65533); }, {}, billPage.size(),
         true},
    };
    const QList<testsupport::QrBillFixture> pngs = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(pngs.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record->recognized.clear();
        record->messages.clear();
        const QString path = d_dir.filePath(QString::fromLatin1(c.name));
        c.write(path);
        EXPECT_LT(QFileInfo(path).size(), c.fileBytes);

        QElapsedTimer clock;
        clock.start();
        bool read = false;
        const qint64 growth = peakGrowthWhile([&] { read = reader->loadFromFile(path); });
        EXPECT_LT(clock.elapsed(), 60000);
        // The largest of them decodes to 192 MB; what the reading holds beside it stays small.
        EXPECT_LT(growth, kReadingMemory);
        EXPECT_EQ(read, c.bill);
        if (!c.box.isEmpty()) {
            EXPECT_TRUE(record->recognized.isEmpty());
            ASSERT_EQ(record->messages.size(), 1);
            EXPECT_EQ(record->messages[0].title, QStringLiteral("Read from file"));
            EXPECT_EQ(record->messages[0].text, c.box);
        } else {
            EXPECT_TRUE(record->messages.isEmpty());
            ASSERT_EQ(record->recognized.size(), 1);
            EXPECT_EQ(record->recognized[0].image.size(), c.read);
            EXPECT_EQ(record->recognized[0].text.toUtf8(), c.bill ? qrsamples::billPayload() : QByteArray());
        }
        QFile::remove(path);

        record->recognized.clear();
        record->messages.clear();
        EXPECT_TRUE(reader->loadFromFile(pngs.first().file));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), pngs.first().payload);
        EXPECT_TRUE(record->messages.isEmpty());
    }
    QRcode_free(code);
}

// An 8-bit grey BMP of a page, stored from its bottom row up (as most writers store it) or from its top row
// down (its height negative, as some scanners' software writes it): both are read as the page they show and
// their bill reported.
TEST_F(FileReading, BmpIsReadWhicheverWayItsRowsAreStored)
{
    auto bmp = [](const ByteImage& page, bool topDown) {
        auto little = [](qint64 v, int bytes) {
            QByteArray out;
            for (int i = 0; i < bytes; ++i)
                out += char((v >> (8 * i)) & 0xff);
            return out;
        };
        const int stride = (page.width() + 3) / 4 * 4;
        QByteArray pixels;
        for (int row = 0; row < page.height(); ++row) {
            const int y = topDown ? row : page.height() - 1 - row;
            pixels += page.bytes().mid(y * page.width(), page.width()) + QByteArray(stride - page.width(), '\0');
        }
        QByteArray palette;
        for (int i = 0; i < 256; ++i)
            palette += QByteArray(3, char(i)) + '\0';
        // The information header: its size, width, height, one plane, 8 bits, no packing, 200 dpi, a full palette.
        const QByteArray info = little(40, 4) + little(page.width(), 4) +
                                little(topDown ? -page.height() : page.height(), 4) + little(1, 2) + little(8, 2) +
                                little(0, 4) + little(pixels.size(), 4) + little(7874, 4) + little(7874, 4) +
                                little(256, 4) + little(0, 4);
        const int offset = 14 + info.size() + palette.size();
        return "BM" + little(offset + pixels.size(), 4) + little(0, 4) + little(offset, 4) + info + palette + pixels;
    };
    QRcode* code = qrsamples::encodeBytes(qrsamples::billPayload());
    const ByteImage page = qrsamples::a4Page(code, 200);
    QRcode_free(code);
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top down" : "bottom up");
        const QString path = d_dir.filePath(QStringLiteral("page.bmp"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bmp(page, topDown));
        file.close();
        record->recognized.clear();

        EXPECT_TRUE(reader->loadFromFile(path));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), qrsamples::billPayload());
        EXPECT_TRUE(record->recognized[0].image == page.toImage(false, false));
        EXPECT_TRUE(record->messages.isEmpty());
    }
}

// Only the last suffix decides: ".pdf.png" is an image.
TEST_F(FileReading, PdfPngNameTakesTheImageRoad)
{
    const QList<testsupport::QrBillFixture> pngs = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(pngs.isEmpty());
    const testsupport::QrBillFixture f = pngs.first();
    const QString path = d_dir.filePath(QStringLiteral("bill.pdf.png"));
    ASSERT_TRUE(QFile::copy(f.file, path));
    reader->setPdfConverter(QStringLiteral("/nonexistent/pdftopng"));

    EXPECT_TRUE(reader->loadFromFile(path));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].text.toUtf8(), f.payload);
    EXPECT_TRUE(record->messages.isEmpty());
}

TEST_F(FileReading, CodeInThePaymentPartIsFoundInTheWindow)
{
    QRcode* code = qrsamples::encodeBytes(qrsamples::billPayload());
    const ByteImage page = qrsamples::a4Page(code, 200);
    QRcode_free(code);

    {
        qrsamples::LogCapture log;
        EXPECT_TRUE(reader->readImage(page, true, false, false, true, 200));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), qrsamples::billPayload());
        EXPECT_EQ(record->recognized[0].image.size(), QSize(page.width(), page.height()));
        EXPECT_TRUE(log.contains(QStringLiteral("Found QR code in cropped image")));
    }
    {
        // Without a resolution there is no window: the whole page is read at once.
        record->recognized.clear();
        qrsamples::LogCapture log;
        EXPECT_TRUE(reader->readImage(page, true, false, false, true, 0));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_FALSE(log.contains(QStringLiteral("Found QR code in cropped image")));
    }

    // Nothing is looked for when the QR search is not asked for.
    record->recognized.clear();
    EXPECT_FALSE(reader->readImage(page, false, false, false, true, 200));
    EXPECT_TRUE(record->recognized.isEmpty());
}

// A bill printed at the top of the page, at 200 and at 300 dpi: the window holds nothing, the whole-page
// read (on a copy two thirds the size at 300 dpi) finds it, and the full page goes out with the payload.
TEST_F(FileReading, CodeOutsideTheWindowIsFoundInTheWholePage)
{
    for (const int dpi : {200, 300}) {
        SCOPED_TRACE(dpi);
        record->recognized.clear();
        QRcode* code = qrsamples::encodeBytes(qrsamples::billPayload());
        const int w = int(210 * dpi / 25.4), h = int(297 * dpi / 25.4);
        ByteImage page(ushort(w), ushort(h), QByteArray(w * h, char(235)));
        qrsamples::drawCode(page, code, 30 * dpi / 25.4, 30 * dpi / 25.4, 46.0 * dpi / 25.4 / code->width);
        QRcode_free(code);

        qrsamples::LogCapture log;
        EXPECT_TRUE(reader->readImage(page, true, false, false, true, dpi));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), qrsamples::billPayload());
        EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
        EXPECT_EQ(record->recognized[0].image.size(), QSize(w, h));
        EXPECT_FALSE(log.contains(QStringLiteral("Found QR code in cropped image")));
    }
}

// A 300-dpi file is read in the payment part's window, whether the file states its resolution or only its
// A4 size tells it; the page goes out as loaded.
TEST_F(FileReading, WindowFollowsTheFilesResolution)
{
    QRcode* code = qrsamples::encodeBytes(qrsamples::billPayload());
    const ByteImage page = qrsamples::a4Page(code, 300);
    QRcode_free(code);
    QImage stated = page.toImage(false, false).convertToFormat(QImage::Format_Grayscale8);
    stated.setDotsPerMeterX(int(300 / 0.0254 + 0.5));
    stated.setDotsPerMeterY(int(300 / 0.0254 + 0.5));
    const QString statedPath = d_dir.filePath(QStringLiteral("stated.png"));
    ASSERT_TRUE(stated.save(statedPath));
    const QString sizeOnly = savePage(page, QStringLiteral("size-only.png"));

    for (const QString& path : {statedPath, sizeOnly}) {
        SCOPED_TRACE(path.toStdString());
        record->recognized.clear();
        qrsamples::LogCapture log;
        EXPECT_TRUE(reader->loadFromFile(path));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), qrsamples::billPayload());
        EXPECT_EQ(record->recognized[0].image.size(), QSize(page.width(), page.height()));
        EXPECT_TRUE(log.contains(QStringLiteral("Found QR code in cropped image")));
    }
}

// Noisy scans of the corpus bills: the threshold at 30 % of the mean turns the noise into speckles that
// defeat every decoder on many of them; the last attempt, on the page as loaded, reads some of those, and
// whatever is read is the exact payload. A noisy page without a code still gives nothing.
TEST_F(FileReading, NoisyScansAreReadInTheLastAttempt)
{
    auto addNoise = [](ByteImage& image) {
        std::mt19937 rng(4711);
        QByteArray bytes = image.bytes();
        ::addNoise(reinterpret_cast<uchar*>(bytes.data()), bytes.size(), rng);
        image = ByteImage(image.width(), image.height(), bytes);
    };
    Recognizer plain(nullptr, QByteArray(), false);
    int gained = 0;
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"png"});
    ASSERT_GE(corpus.size(), 16);
    for (const testsupport::QrBillFixture& f : corpus) {
        SCOPED_TRACE(QFileInfo(f.file).fileName().toStdString());
        ByteImage page;
        ASSERT_TRUE(page.loadFromFile(f.file.toUtf8().constData()));
        addNoise(page);
        ByteImage thresholded(page);
        thresholded.autoThreshold(0.3, false);
        const bool defeated = plain.readQrCode(thresholded, nullptr).isEmpty();

        record->recognized.clear();
        if (!reader->readImage(page, true, false, false, true, 200))
            continue;
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), f.payload);
        gained += defeated ? 1 : 0;
    }
    EXPECT_GE(gained, 6); // 9 on the corpus of this writing

    record->recognized.clear();
    ByteImage blank(1654, 2339, QByteArray(1654 * 2339, char(230)));
    addNoise(blank);
    EXPECT_FALSE(reader->readImage(blank, true, false, false, true, 200));
    EXPECT_TRUE(record->recognized.isEmpty());
}

// Noisy scan files whose grain defeats every read of the page at full size, the hard one included: a
// copy a third as large averages the grain away and gives the exact payload. A noisy page of text whose
// code is painted over still gives nothing, in every smaller copy.
TEST_F(FileReading, NoisyScanFilesAreReadInASmallerCopy)
{
    // The grey picture of a file with fresh grain, written as a grey PNG file.
    auto noisyFile = [this](QImage grey, const QString& name) {
        grey = grey.convertToFormat(QImage::Format_Grayscale8);
        std::mt19937 rng(4711);
        for (int y = 0; y < grey.height(); ++y)
            addNoise(grey.scanLine(y), grey.width(), rng);
        const QString path = d_dir.filePath(name);
        EXPECT_TRUE(grey.save(path, "PNG"));
        return path;
    };

    const QStringList bills = {"qr-minimal-setup", "qr-payment-information-without-amount",
                               "qr-payment-information-zero-amount", "qr-payment-reference-non",
                               "qr-payment-reference-scor"};
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"png"});
    for (const QString& bill : bills) {
        SCOPED_TRACE(bill.toStdString());
        const auto f = std::find_if(corpus.begin(), corpus.end(), [&](const testsupport::QrBillFixture& c) {
            return QFileInfo(c.file).completeBaseName() == bill;
        });
        ASSERT_NE(f, corpus.end());
        const QImage original(f->file);
        const QString path = noisyFile(original, bill + QStringLiteral("-noisy.png"));

        record->recognized.clear();
        EXPECT_TRUE(reader->loadFromFile(path));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), f->payload);
        EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
        EXPECT_EQ(record->recognized[0].image.size(), original.size());
    }

    QRcode* code = qrsamples::encodeBytes(qrsamples::billPayload());
    QRect codeRect;
    const ByteImage page = qrsamples::a4Page(code, 200, &codeRect);
    QRcode_free(code);
    QImage blanked = page.toImage(false, false);
    QPainter(&blanked).fillRect(codeRect.adjusted(-20, -20, 20, 20), QColor(230, 230, 230));
    record->recognized.clear();
    EXPECT_FALSE(reader->loadFromFile(noisyFile(blanked, QStringLiteral("no-code-noisy.png"))));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_TRUE(record->recognized[0].text.isNull());
    EXPECT_EQ(record->recognized[0].type, DeviceManager::NoCode);
    EXPECT_TRUE(record->messages.isEmpty());
}

// An invoice page with another code beside its bill, as an image file at 200 and at 300 dpi: the bill is
// reported wherever the two stand, a parameter code only when the page holds no bill, and the other code
// only when the page holds neither; a bill in the payment part is still found in the window.
TEST_F(FileReading, AnotherCodeOnThePageDoesNotHideTheBill)
{
    for (const qrsamples::CodesOnAPage& c : qrsamples::billBesideAnotherCode()) {
        for (const int dpi : {200, 300}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << dpi << " dpi");
            const ByteImage page = qrsamples::pageWithCodes(210, 297, dpi, c.codes);
            const QString path = savePage(page, QStringLiteral("invoice.png"));
            record->recognized.clear();

            qrsamples::LogCapture log;
            EXPECT_TRUE(reader->loadFromFile(path));
            ASSERT_EQ(record->recognized.size(), 1);
            EXPECT_EQ(record->recognized[0].text.toUtf8(), c.read);
            EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
            EXPECT_EQ(record->recognized[0].image.size(), QSize(page.width(), page.height()));
            // Only a bill in the window ends the search there.
            EXPECT_EQ(log.contains(QStringLiteral("Found QR code in cropped image")),
                      c.inPaymentPart && c.read == qrsamples::billPayload());
        }
    }
    EXPECT_TRUE(record->messages.isEmpty());
}

// Two bills on one page: the one in the payment part is reported, else the one the decoders meet first, as
// on a page that holds nothing else.
TEST_F(FileReading, TwoBillsOnOnePageKeepTheirOrder)
{
    const QByteArray first = qrsamples::billPayload();
    const QByteArray second = QByteArray(first).replace("1949.75", "12.50");
    const struct
    {
        QList<qrsamples::PlacedCode> codes;
        QByteArray read;
    } cases[] = {
        {{{first, 20, 20, 46}, {second, 67, 297 - 105 + 17, 46}}, second},
        {{{first, 20, 20, 46}, {second, 80, 110, 46}}, first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        record->recognized.clear();
        EXPECT_TRUE(reader->readImage(qrsamples::pageWithCodes(210, 297, 200, c.codes), true, false, false, true, 200));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), c.read);
    }
}

// A zero byte ends the text: nothing behind it may reach the payment software.
TEST_F(FileReading, PayloadEndsAtAZeroByte)
{
    QByteArray bytes("SPC\n0200\n1");
    bytes.append('\0');
    bytes.append("CH4431999123000889012");
    QRcode* code = qrsamples::encodeBytes(bytes);
    const ByteImage page = qrsamples::render(code, 6);
    QRcode_free(code);

    EXPECT_TRUE(reader->readImage(page, true, false, false, true, 200));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].text, QStringLiteral("SPC\n0200\n1"));
}

struct WindowCase
{
    int width, height, dpi;
    int left, top, right, bottom;
};

TEST(QrWindowTest, MarginsOfThePaymentPartsQrSection)
{
    const WindowCase cases[] = {
        {1654, 2339, 200, 487, 1592, 725, 235},  // A4 at 200 dpi: a 442 × 512 window
        {2480, 3508, 300, 730, 2387, 1087, 353}, // A4 at 300 dpi: W − 1750, H − 1121; 663 × 768
        {1000, 2339, 200, 0, 1592, 725, 235},    // narrower than the payment part
        {1654, 600, 200, 487, 0, 725, 235},      // lower than the payment part
        {1654, 825, 200, 487, 78, 725, 235},     // exactly a payment part high
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "@" << c.dpi);
        const QrWindow w = QrWindow::forPage(c.width, c.height, c.dpi);
        EXPECT_EQ(w.left, c.left);
        EXPECT_EQ(w.top, c.top);
        EXPECT_EQ(w.right, c.right);
        EXPECT_EQ(w.bottom, c.bottom);
    }
    ByteImage a4(1654, 2339);
    const QrWindow w = QrWindow::forPage(1654, 2339, 200);
    a4.crop(w.left, w.top, w.right, w.bottom);
    EXPECT_EQ(a4.width(), 442);
    EXPECT_EQ(a4.height(), 512);
}

TEST(QrWindowTest, ResolutionOfAPictureFile)
{
    const struct
    {
        int width, height, stated, dpi;
    } cases[] = {
        {2480, 3508, 300, 300}, // stated and plausible
        {1000, 1000, 150, 150}, // stated: the size does not matter
        {2480, 3508, 72, 300},  // an implausible statement: an A4 page at 300 dpi
        {2480, 3508, 0, 300},   // nothing stated
        {3508, 2480, 0, 300},   // A4 turned
        {1654, 2339, 0, 200},   // A4 at 200 dpi
        {2480, 1240, 0, 300},   // a payment slip 210 × 105 mm at 300 dpi
        {4961, 7016, 0, 600},   // A4 at 600 dpi
        {9921, 14032, 0, 200},  // A4 above 600 dpi: the default
        {800, 600, 0, 200},     // neither A4 nor a slip
        {2480, 3508, 1200, 300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QrWindow::resolutionOf(c.width, c.height, c.stated), c.dpi)
            << c.width << "x" << c.height << " stated " << c.stated;
}

} // namespace

// The page picture goes out as toImage draws it, read after read, and a picture a receiver still holds
// stays as it was while later pages are read, and after the reader is gone.
TEST_F(FileReading, ReportedPicturesStayThePagesTheyShow)
{
    QRcode* code = qrsamples::encodeBytes(qrsamples::billPayload());
    const ByteImage large = qrsamples::a4Page(code, 300);
    const ByteImage small = qrsamples::a4Page(code, 200);
    QRcode_free(code);
    const ByteImage blank(640, 480, QByteArray(640 * 480, char(200)));
    const QImage largePicture = large.toImage(false, false);
    const QImage smallPicture = small.toImage(false, false);

    struct Step
    {
        const ByteImage* page;
        int dpi;
        bool found;
    };
    const Step steps[] = {{&large, 300, true}, {&small, 200, true}, {&large, 300, true}, {&blank, 200, false},
                          {&small, 200, true}};
    QList<QImage> held;
    for (const Step& step : steps) {
        record->recognized.clear();
        EXPECT_EQ(reader->readImage(*step.page, true, false, false, true, step.dpi), step.found);
        if (!step.found)
            continue;
        ASSERT_EQ(record->recognized.size(), 1);
        held.append(record->recognized[0].image);
        EXPECT_EQ(held.last().format(), QImage::Format_RGB16);
        EXPECT_TRUE(held.last() == step.page->toImage(false, false));
        // The oldest picture let go, so the reader has memory to draw into again.
        if (held.size() == 3)
            held.removeFirst();
    }
    record->recognized.clear();
    reader.reset();
    ASSERT_EQ(held.size(), 2);
    EXPECT_TRUE(held[0] == largePicture);
    EXPECT_TRUE(held[1] == smallPicture);
}
