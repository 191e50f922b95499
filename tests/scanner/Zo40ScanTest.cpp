// One ZO40 document end to end through the exported functions on the simulated unit: the bitmaps are
// compared pixel for pixel with what the building rules give.
#include "ScannerFixture.h"

#include "Zo40Expect.h"

#include <QImage>

namespace {

class Zo40ScanTest : public ScannerTest
{
protected:
    // A document with a pattern of samples and a calibration with clamping at both ends.
    void SetUp() override
    {
        ScannerTest::SetUp();
        unit = plugZo40();
        front.gain.resize(usbsim::kZo40Pixels);
        front.dark.resize(usbsim::kZo40Pixels);
        rear = front;
        for (int p = 0; p < usbsim::kZo40Pixels; ++p) {
            front.gain[p] = 64 + (p * 5) % 448;
            front.dark[p] = p % 128;
            rear.gain[p] = 511 - p % 300;
            rear.dark[p] = (p * 3) % 128;
            unit->setCalibration(p, false, front.gain[p], front.dark[p]);
            unit->setCalibration(p, true, rear.gain[p], rear.dark[p]);
        }
        scan.lines = 301;
        scan.front.resize(static_cast<size_t>(scan.lines) * usbsim::kZo40Pixels);
        scan.rear.resize(scan.front.size());
        for (int t = 0; t < scan.lines; ++t) {
            for (int p = 0; p < usbsim::kZo40Pixels; ++p) {
                size_t s = static_cast<size_t>(t) * usbsim::kZo40Pixels + static_cast<size_t>(p);
                scan.front[s] = static_cast<uint8_t>(t * 7 + p * 13 + (t * p) % 31);
                scan.rear[s] = static_cast<uint8_t>(255 - t * 3 - p);
            }
        }
        handle = connectZo40();
    }
    void TearDown() override
    {
        DVFreeImage(nullptr, &frontImage);
        DVFreeImage(nullptr, &rearImage);
        ScannerTest::TearDown();
    }

    int scanDocument(int16_t mode, int16_t clearBlack, char side = 'X')
    {
        unit->feedScan(scan);
        long nr = 0;
        int rc = DVDocHandle(handle, nullptr, 0, 0, 0, side, mode, 0, 1, 'G', 0, &nr, 0, 0);
        if (rc != 0)
            return rc;
        DVFreeImage(nullptr, &frontImage);
        DVFreeImage(nullptr, &rearImage);
        return DVReadImage(handle, nullptr, clearBlack, side, 0, 0, &frontImage, &rearImage, nullptr, nullptr);
    }

    static void expectSame(const Grey& actual, const Grey& expected, const char* what)
    {
        ASSERT_EQ(actual.width, expected.width) << what;
        ASSERT_EQ(actual.height, expected.height) << what;
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x)
                ASSERT_EQ(actual.at(x, y), expected.at(x, y)) << what << " at " << x << "," << y;
    }

    std::shared_ptr<usbsim::Zo40Model> unit;
    Calibration front, rear;
    usbsim::ScanLines scan;
    int16_t handle = -1;
    DV_HIMAGE frontImage = 0, rearImage = 0;
};

TEST_F(Zo40ScanTest, EightBitAt300DpiIsTheCalibratedSamples)
{
    ASSERT_EQ(scanDocument(21, 0), 0);
    Block f = readBlock(frontImage), r = readBlock(rearImage);
    EXPECT_EQ(f.bits, 8);
    EXPECT_EQ(f.ppm, 11811);
    EXPECT_EQ(f.sizeImage, 304u * 1296u);
    expectSame(f.grey, expectedSide(scan, front, false), "front");
    expectSame(r.grey, expectedSide(scan, rear, true), "rear");
    // The first line fed is the front's rightmost column and the rear's leftmost one.
    EXPECT_EQ(f.grey.at(300, 0), std::min(255, std::max(0, scan.front[0] - front.dark[0]) * front.gain[0] / 128));
}

TEST_F(Zo40ScanTest, ConversionsOfEachScanMode)
{
    const Grey front300 = expectedSide(scan, front, false);
    const Grey rear300 = expectedSide(scan, rear, true);
    struct Case
    {
        int16_t mode;
        int bits, ppm;
        Grey (*expected)(const Grey&);
    } cases[] = {{5, 8, 7874, expectedMode5}, {3, 4, 7874, expectedMode3}, {20, 4, 11811, expectedMode20}};
    for (const Case& c : cases) {
        ASSERT_EQ(scanDocument(c.mode, 0), 0) << c.mode;
        Block f = readBlock(frontImage), r = readBlock(rearImage);
        EXPECT_EQ(f.bits, c.bits) << c.mode;
        EXPECT_EQ(f.ppm, c.ppm) << c.mode;
        const int rowLength = c.bits == 4 ? (f.width + 7) / 8 * 4 : (f.width + 3) / 4 * 4;
        EXPECT_EQ(f.sizeImage, static_cast<uint32_t>(rowLength * f.height)) << c.mode;
        if (c.bits == 4) {
            const auto* palette = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(frontImage)) + 40;
            EXPECT_EQ(palette[4 * 15], 255);
            EXPECT_EQ(palette[4 * 1 + 2], 17);
        }
        expectSame(f.grey, c.expected(front300), "front");
        expectSame(r.grey, c.expected(rear300), "rear");
    }
}

// A data block shorter than one scan line (one packet: 254 samples per side) gives images without
// columns, in every scan mode, with and without border removal.
TEST_F(Zo40ScanTest, DocumentShorterThanOneLineGivesEmptyImages)
{
    struct Case
    {
        int16_t mode;
        int bits, height, ppm;
    } cases[] = {{3, 4, 864, 7874}, {5, 8, 864, 7874}, {20, 4, 1296, 11811}, {21, 8, 1296, 11811}};
    for (const Case& c : cases) {
        for (int16_t clearBlack : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " ClearBlack " << clearBlack);
            unit->feed({std::vector<uint8_t>(512, 200), 512});
            long nr = 0;
            ASSERT_EQ(DVDocHandle(handle, nullptr, 0, 0, 0, 'X', c.mode, 0, 1, 'G', 0, &nr, 0, 0), 0);
            DVFreeImage(nullptr, &frontImage);
            DVFreeImage(nullptr, &rearImage);
            ASSERT_EQ(DVReadImage(handle, nullptr, clearBlack, 'X', 0, 0, &frontImage, &rearImage, nullptr, nullptr),
                      0);
            for (DV_HIMAGE image : {frontImage, rearImage}) {
                Block b = readBlock(image);
                EXPECT_EQ(b.bits, c.bits);
                EXPECT_EQ(b.width, 0);
                EXPECT_EQ(b.sizeImage, 0u);
                EXPECT_EQ(b.ppm, c.ppm);
                // All rows are black, so border removal cuts the height to one run of black rows.
                EXPECT_EQ(b.height, clearBlack ? (c.height == 864 ? 108 : 162) : c.height);
            }
        }
    }
}

TEST_F(Zo40ScanTest, OneSideOnly)
{
    ASSERT_EQ(scanDocument(21, 0, 'F'), 0);
    EXPECT_NE(frontImage, 0u);
    EXPECT_EQ(rearImage, 0u);
    ASSERT_EQ(scanDocument(21, 0, 'B'), 0);
    EXPECT_EQ(frontImage, 0u);
    EXPECT_NE(rearImage, 0u);
}

// The bright limit at 300 dpi, on a straightened document and on a bitmap without document edges.
TEST_F(Zo40ScanTest, BorderRemovalLimitsAt300Dpi)
{
    // The front, 1000 × 1296, laid out by rows (from the bottom): a document whose bottom rows 11-20 hold
    // 342 bright pixels each and row 21 holds 343 just above the bright limit, then, after a dark gap wide
    // enough to be told apart as an edge of its own, white between columns 50 and 949 from row 40 to 800;
    // black around it. The rear holds only a band like that from row 0: no document edges, so it is not
    // straightened.
    for (int p = 0; p < usbsim::kZo40Pixels; ++p)
        unit->setCalibration(p, false, 128, 0), unit->setCalibration(p, true, 128, 0);
    unit->powerCycle();
    ASSERT_EQ(DVDisconnect(handle, nullptr), 0);
    handle = connectZo40();

    const int W = 1000;
    auto blank = [W] {
        Grey g;
        g.width = W;
        g.height = usbsim::kZo40Pixels;
        g.px.assign(static_cast<size_t>(W) * usbsim::kZo40Pixels, 0);
        return g;
    };
    // Rows from `bottom`: ten of 342 bright pixels, then one of 343.
    auto band = [](Grey& g, int bottom) {
        for (int y = bottom; y < bottom + 10; ++y)
            for (int x = 300; x < 642; ++x)
                g.at(x, y) = 200;
        for (int x = 300; x < 643; ++x)
            g.at(x, bottom + 10) = 69; // just above the bright limit
    };
    Grey page = blank();
    band(page, 11);
    for (int y = 40; y <= 800; ++y)
        for (int x = 50; x < 950; ++x)
            page.at(x, y) = 255 - (x + y) % 100;
    Grey back = blank();
    band(back, 0);
    scan.lines = W;
    scan.front.assign(static_cast<size_t>(W) * usbsim::kZo40Pixels, 0);
    scan.rear.assign(scan.front.size(), 0);
    for (int t = 0; t < W; ++t)
        for (int p = 0; p < usbsim::kZo40Pixels; ++p) {
            const size_t s = static_cast<size_t>(t) * usbsim::kZo40Pixels + static_cast<size_t>(p);
            scan.front[s] = static_cast<uint8_t>(page.at(W - 1 - t, p));
            scan.rear[s] = static_cast<uint8_t>(back.at(t, p));
        }

    ASSERT_EQ(scanDocument(21, 1), 0);
    Block f = readBlock(frontImage);
    // Straightening cuts out the document from its bottom edge (the band) to below its top edge, between
    // its left and right edge: page columns 51-948, rows 11-799. Border removal then takes the ten rows of
    // 342 bright pixels; the row of 343 stays, and so does every column of the document.
    ASSERT_EQ(f.width, 898);
    ASSERT_EQ(f.height, 779);
    EXPECT_EQ(f.sizeImage, 900u * 779u);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            ASSERT_EQ(f.grey.at(x, y), page.at(x + 51, y + 21)) << x << "," << y;

    // The rear, not straightened, is cropped by the same limits: a band 29 mm wide is no slip. Its 10 rows
    // of 342 bright pixels go at the bottom, the row of 343 stays; every column is black, so none goes at
    // the sides; the 162 black rows above it end the top walk after one row.
    Block r = readBlock(rearImage);
    EXPECT_EQ(r.width, W);
    ASSERT_EQ(r.height, 1);
    for (int x = 0; x < W; ++x)
        ASSERT_EQ(r.grey.at(x, 0), back.at(x, 10)) << x;
}

TEST_F(Zo40ScanTest, ReadImageBuildsFromTheLastDocumentAgain)
{
    DV_HIMAGE before = 0;
    EXPECT_EQ(DVReadImage(handle, nullptr, 0, 'X', 0, 0, &before, nullptr, nullptr, nullptr), -1)
        << "no document read yet";
    EXPECT_EQ(before, 0u);
    ASSERT_EQ(scanDocument(21, 0), 0);
    DV_HIMAGE again = 0;
    ASSERT_EQ(DVReadImage(handle, nullptr, 0, 'F', 0, 0, &again, nullptr, nullptr, nullptr), 0);
    expectSame(readBlock(again).grey, readBlock(frontImage).grey, "second read");
    EXPECT_EQ(DVFreeImage(nullptr, &again), 0);
}

// Documents one after the other, of the same length and of another: each image is built from its own data.
TEST_F(Zo40ScanTest, EachDocumentGivesItsOwnImage)
{
    ASSERT_EQ(scanDocument(21, 0), 0);
    for (uint8_t& v : scan.front)
        v = static_cast<uint8_t>(255 - v);
    ASSERT_EQ(scanDocument(21, 0), 0);
    expectSame(readBlock(frontImage).grey, expectedSide(scan, front, false), "same length");
    scan.lines = 400;
    scan.front.assign(400u * usbsim::kZo40Pixels, 100);
    scan.rear.assign(scan.front.size(), 100);
    ASSERT_EQ(scanDocument(21, 0), 0);
    expectSame(readBlock(frontImage).grey, expectedSide(scan, front, false), "other length");
}

// A real QR-bill payment part at 300 dpi laid into the feeder comes back as the same grey picture.
TEST_F(Zo40ScanTest, QrBillPaymentPartEndToEnd)
{
    QImage bill(testsupport::fixture("/qrbills/set-b/qrbill_ex1.png"));
    ASSERT_FALSE(bill.isNull());
    bill = bill.convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(bill.height(), 1240);
    for (int p = 0; p < usbsim::kZo40Pixels; ++p)
        unit->setCalibration(p, false, 128, 0), unit->setCalibration(p, true, 128, 0);
    unit->powerCycle();
    ASSERT_EQ(DVDisconnect(handle, nullptr), 0);
    handle = connectZo40();

    // Without cleaning, so the bitmap is the page on the unit's black, pixel for pixel (straightening and
    // border removal have tests of their own).
    scan = usbsim::zo40ScanPage(bill.constBits(), bill.width(), bill.height(), bill.bytesPerLine());
    const int margin = 16;
    ASSERT_EQ(scanDocument(21, 0), 0);
    Block f = readBlock(frontImage);
    ASSERT_EQ(f.width, bill.width() + 2 * margin);
    ASSERT_EQ(f.height, usbsim::kZo40Pixels);
    for (int y = 0; y < f.height; ++y) {
        const uchar* line = y < bill.height() ? bill.constScanLine(bill.height() - 1 - y) : nullptr;
        for (int x = 0; x < f.width; ++x) {
            const int px = x - margin;
            ASSERT_EQ(f.grey.at(x, y), line && px >= 0 && px < bill.width() ? line[px] : 0) << x << "," << y;
        }
    }

    // Through a BMP file, as the application reads it.
    const std::string file = scannerDebugRoot() + "-bill.bmp";
    ASSERT_EQ(DVSaveDIB(nullptr, frontImage, file.c_str()), 0);
    QImage saved(QString::fromStdString(file));
    remove(file.c_str());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_Grayscale8).copy(margin, f.height - bill.height(), bill.width(), bill.height()), bill);

    // At 200 dpi with 256 grey levels, the application's default.
    ASSERT_EQ(scanDocument(5, 0), 0);
    expectSame(readBlock(frontImage).grey, expectedMode5(f.grey), "front at 200 dpi");
}

} // namespace
