// Bitmap blocks and the BMP files written from them, read back by a standard reader.
#include "ScannerFixture.h"

#include "scanner/src/Bitmap.h"
#include "scanner/src/ConnectionTable.h"

#include <QFile>
#include <QImage>
#include <random>
#include <vector>

namespace {

// Checks the header each setter writes into a block: info-header size 40, one plane, bit count,
// image size from the padded row length, resolution, and the grey palette.
TEST(BitmapHeader, RowLengthsSizesAndResolution)
{
    // rowLength is the padded row in bytes: 1701 pixels at 4 bits need 851 bytes, padded to 852;
    // at 8 bits, 1701 pads to 1704. ppm is dots per metre, so 200 dpi gives 7874.
    struct Case
    {
        int bits;
        int width, height, dpi;
        int rowLength;
        int32_t ppm;
    } cases[] = {
        {4, 1701, 1000, 200, 852, 7874}, {8, 1700, 10, 300, 1700, 11811}, {8, 1701, 10, 100, 1704, 3937},
        {4, 1, 3, 200, 4, 7874},         {4, 8, 3, 200, 4, 7874},         {4, 9, 3, 200, 8, 7874},
        {8, 1, 1, 150, 4, 1234},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block(bmp::kPixels256, 0);
        // Resolution fields are pre-filled with 1234 so a case can tell whether the setter wrote
        // them; the 150 dpi case expects 1234 to remain.
        bmp::put32(block.data(), 24, 1234);
        bmp::put32(block.data(), 28, 1234);
        if (c.bits == 4)
            NSetInfoBmap_GR16(block.data(), c.width, c.height, c.dpi);
        else
            NSetInfoBmap_GR256(block.data(), c.width, c.height, static_cast<int16_t>(c.dpi));
        EXPECT_EQ(bmp::get32(block.data(), 0), 40);
        EXPECT_EQ(bmp::width(block.data()), c.width);
        EXPECT_EQ(bmp::height(block.data()), c.height);
        EXPECT_EQ(bmp::get16(block.data(), 12), 1);
        EXPECT_EQ(bmp::bitCount(block.data()), c.bits);
        EXPECT_EQ(bmp::sizeImage(block.data()), static_cast<uint32_t>(c.rowLength * c.height)) << c.width;
        EXPECT_EQ(bmp::get32(block.data(), 24), c.ppm);
        EXPECT_EQ(bmp::get32(block.data(), 28), c.ppm);
        // Palette: black first, white last.
        const int last = c.bits == 4 ? 15 : 255;
        // Palette entries of four bytes each start at offset 40, in the order blue, green, red,
        // then a zero byte.
        const uint8_t* white = block.data() + 40 + 4 * last;
        EXPECT_EQ(white[0], 255);
        EXPECT_EQ(white[1], 255);
        EXPECT_EQ(white[2], 255);
        EXPECT_EQ(white[3], 0);
        EXPECT_EQ(block[40], 0);
        if (c.bits == 4) {
            // The 16-entry palette steps by 17, so entry 7 holds 119 and entry 15 reaches 255.
            EXPECT_EQ(block[40 + 4 * 7 + 1], 7 * 17);
        }
    }
}

// Saves blocks of both depths and odd widths through DVSaveDIB and reads them back with QImage.
class SaveDibTest : public ScannerTest
{
protected:
    void SetUp() override
    {
        ScannerTest::SetUp();
        nr_open = 1; // saving needs an open connection
    }
};

TEST_F(SaveDibTest, StandardReaderSeesTheSameGreyValues)
{
    std::mt19937 random(7);
    struct Case
    {
        int bits, width, height;
    } cases[] = {{8, 1, 1}, {8, 7, 5}, {8, 33, 9}, {4, 1, 2}, {4, 9, 4}, {4, 31, 7}};
    for (const Case& c : cases) {
        const int64_t rowLength = c.bits == 4 ? bmp::rowLength4(c.width) : bmp::rowLength8(c.width);
        std::vector<uint8_t> block(static_cast<size_t>(bmp::kPixels256 + rowLength * c.height + 100), 0);
        if (c.bits == 4)
            NSetInfoBmap_GR16(block.data(), c.width, c.height, 200);
        else
            NSetInfoBmap_GR256(block.data(), c.width, c.height, 300);
        uint8_t* pix = bmp::pixels(block.data());
        // Expected grey for each pixel; 4-bit values are scaled by 17 to match the 16-entry
        // palette.
        std::vector<int> grey(static_cast<size_t>(c.width * c.height)); // [row from the bottom][x]
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                int v = static_cast<int>(random() % (c.bits == 4 ? 16 : 256));
                grey[static_cast<size_t>(y * c.width + x)] = c.bits == 4 ? v * 17 : v;
                // 8-bit pixels take one byte each. 4-bit pixels pack two to a byte, with the even
                // x in the high nibble; the block starts zeroed, so OR sets each nibble.
                if (c.bits == 8)
                    pix[y * rowLength + x] = static_cast<uint8_t>(v);
                else if (x % 2 == 0)
                    pix[y * rowLength + x / 2] |= static_cast<uint8_t>(v << 4);
                else
                    pix[y * rowLength + x / 2] |= static_cast<uint8_t>(v);
            }
        }
        const std::string file = scannerDebugRoot() + "-save.bmp";
        ASSERT_EQ(DVSaveDIB(nullptr, reinterpret_cast<uintptr_t>(block.data()), file.c_str()), 0);

        QByteArray bytes = testsupport::readFile(QString::fromStdString(file));
        const int palette = c.bits == 4 ? 16 : 256;
        // The file holds a 14-byte file header, a 40-byte info header, the palette, then the
        // pixels. A 4-bit image of width 9 and height 4 gives 54 + 64 + 8 × 4 = 150 bytes.
        ASSERT_EQ(bytes.size(), 54 + 4 * palette + rowLength * c.height);
        EXPECT_EQ(bytes.left(2), QByteArray("BM"));
        // The pixel offset at byte 10 must skip both headers and the palette.
        EXPECT_EQ(bmp::get32(reinterpret_cast<const uint8_t*>(bytes.constData()), 10), 54 + 4 * palette);

        QImage image(QString::fromStdString(file));
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.width(), c.width);
        ASSERT_EQ(image.height(), c.height);
        // BMP rows run bottom-up, so row y counted from the bottom is image row height - 1 - y.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(qGray(image.pixel(x, c.height - 1 - y)), grey[static_cast<size_t>(y * c.width + x)])
                    << c.bits << "-bit width " << c.width << " at " << x << "," << y;
        // The file is removed after each case so the next case writes a fresh one.
        remove(file.c_str());
    }
}

TEST_F(SaveDibTest, LargeFourBitFileHasTheDocumentedSize)
{
    // 852000 is 852 padded bytes per row times 1000 rows.
    std::vector<uint8_t> block(bmp::kPixels16 + 852000 + 10, 0);
    NSetInfoBmap_GR16(block.data(), 1701, 1000, 200);
    const std::string file = scannerDebugRoot() + "-size.bmp";
    ASSERT_EQ(DVSaveDIB(nullptr, reinterpret_cast<uintptr_t>(block.data()), file.c_str()), 0);
    QFile saved(QString::fromStdString(file));
    // 852118 = 54 header bytes + 64 palette bytes + 852000 pixel bytes.
    EXPECT_EQ(saved.size(), 852118);
    remove(file.c_str());
}

} // namespace
