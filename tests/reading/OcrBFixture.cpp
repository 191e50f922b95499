/*
 * Counts the scanner library's image frees and resets through the __wrap_ functions, which forward
 * to the __real_ ones, and keeps the counts in one static LibraryCalls. SetUp clears the counts,
 * plugs in a simulated ZO40 and ticks the reader once so that it reports the unit, then clears
 * that report. scan feeds a slip, has the library scan it, and reads the front back through a
 * bitmap file.
 */
#include "OcrBFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <cstring>

extern "C" {
int __real_DVFreeImage(DV_HWND, DV_HIMAGE*);
int __real_DVReset(int16_t, DV_HWND, char);

int __wrap_DVFreeImage(DV_HWND hWnd, DV_HIMAGE* image)
{
    // Counts are keyed by handle value, so freeing one handle twice shows as 2; a null pointer is
    // forwarded uncounted.
    if (image)
        ++OcrBFixture::calls().freed[*image];
    return __real_DVFreeImage(hWnd, image);
}
int __wrap_DVReset(int16_t hConnect, DV_HWND hWnd, char type)
{
    ++OcrBFixture::calls().resets;
    return __real_DVReset(hConnect, hWnd, type);
}
}

namespace {

// The ZO40's fixed connection handle.
constexpr int16_t kZo40 = 0;

// A light 148 mm × 105 mm sheet at 300 dpi with a dark bar where an older slip carries its code line.
QImage plainSlip()
{
    QImage page(1748, 1240, QImage::Format_Grayscale8);
    page.fill(230);
    for (int y = 1050; y < 1090; ++y)
        memset(page.scanLine(y) + 60, 40, 1500);
    return page;
}

} // namespace

const QString OcrBFixture::kInternalError = QStringLiteral("Ein interner Fehler ist aufgetreten.");

LibraryCalls& OcrBFixture::calls()
{
    // A function-local static, so the extern "C" wrappers, which have no fixture, reach the same
    // counts as the tests.
    static LibraryCalls counted;
    return counted;
}

void OcrBFixture::SetUp()
{
    ScannerTest::SetUp();
    calls() = LibraryCalls();
    d_unit = plugZo40();
    d_unit->powerCycled = false;
    tick();
    ASSERT_EQ(record->devices.size(), 1);
    ASSERT_TRUE(record->devices[0].available);
    // Tests then see only device reports made after setup.
    record->devices.clear();
}

void OcrBFixture::TearDown()
{
    reader.reset();
    ScannerTest::TearDown();
}

void OcrBFixture::tick()
{
    QTimerEvent event(1);
    // sendEvent runs the reader's poll at once, with no wait for a real timer.
    QCoreApplication::sendEvent(reader.get(), &event);
}

void OcrBFixture::feedSlip()
{
    const QImage page = plainSlip();
    d_unit->feedScan(usbsim::zo40ScanPage(page.constBits(), page.width(), page.height(), page.bytesPerLine()));
}

ByteImage OcrBFixture::scan(DeviceManager::Image& front, DeviceManager::Image& rear)
{
    feedSlip();
    long nrDoc = 0;
    EXPECT_EQ(DVDocHandle(kZo40, nullptr, 0, 0, 0, 'X', DV_SCAN_GREY256_200, 0, 1, 'G', 0, &nrDoc, 0, 0), DV_OK);
    EXPECT_EQ(DVReadImage(kZo40, nullptr, 1, 'X', 0, 0, front.address(), rear.address(), nullptr, nullptr), DV_OK);
    EXPECT_NE(front.handle(), 0u);
    EXPECT_NE(rear.handle(), 0u);
    ByteImage image;
    // The temporary directory and its bitmap are removed when scan returns, after loadFromFile has
    // read it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("front.bmp"));
    EXPECT_EQ(DVSaveDIB(nullptr, front.handle(), QFile::encodeName(path).constData()), DV_OK);
    EXPECT_TRUE(image.loadFromFile(path.toUtf8().constData()));
    return image;
}
