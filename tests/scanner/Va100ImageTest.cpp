// The VA100 image building and border removal on raw data made in the test: sizes, the limits that make a
// row or column black, and the measure of the longest useful column.
#include "scanner/src/Va100Image.h"
#include "scanner/src/Bitmap.h"
#include "scanner/straightening/BmpHelpers.h"
#include "Zo40Expect.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct Built
{
    std::unique_ptr<uint8_t, decltype(&free)> block{nullptr, &free};
    uint64_t handle() const { return reinterpret_cast<uintptr_t>(block.get()); }
};

Built build(const std::vector<uint8_t>& raw, uint32_t columnLength, int scanMode, int clearBlack)
{
    DV_HIMAGE h = 0;
    EXPECT_EQ(
        Smazzatura(static_cast<uint32_t>(raw.size()), columnLength, raw.data(), &h, nullptr, scanMode, 10, clearBlack),
        0);
    Built b;
    b.block.reset(reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(h)));
    return b;
}

TEST(Va100Image, SizesOfTheBuiltBitmaps)
{
    const struct
    {
        int mode;
        size_t rawLength;
        uint32_t columnLength;
        int width, height, rowLength;
    } cases[] = {
        {5, 1000u * 848, 848, 1000, 848, 1000},
        {5, 1003u * 848, 848, 1000, 848, 1000}, // the last three columns do not fill a group of four
        {3, 999u * 424, 848, 999, 848, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rawLength);
        Built b = build(std::vector<uint8_t>(c.rawLength, 200), c.columnLength, c.mode, 0);
        EXPECT_EQ(bmp::width(b.block.get()), c.width);
        EXPECT_EQ(bmp::height(b.block.get()), c.height);
        EXPECT_EQ(bmp::sizeImage(b.block.get()), static_cast<uint32_t>(c.rowLength * c.height));
    }
    DV_HIMAGE h = 0;
    EXPECT_EQ(Smazzatura(0, 848, nullptr, &h, nullptr, 5, 10, 1), -22);
    EXPECT_EQ(h, 0u);
}

// An 8-bit image of 400 columns × 848 rows, bright everywhere except what `dark` blackens; built with border
// removal.
Block cleaned(const std::function<bool(int column, int row)>& dark, int scanMode = 5)
{
    const int columns = 400, rows = 848;
    std::vector<uint8_t> raw;
    for (int t = 0; t < columns; ++t) {
        const int x = columns - 1 - t;
        std::vector<uint8_t> column(rows);
        for (int y = 0; y < rows; ++y)
            column[static_cast<size_t>(y)] = dark(x, y) ? 0 : 240;
        if (scanMode == 3) {
            for (int y = 0; y < rows; y += 2)
                raw.push_back(static_cast<uint8_t>((column[static_cast<size_t>(y)] >> 4) |
                                                   (column[static_cast<size_t>(y) + 1] & 0xF0)));
        } else {
            raw.insert(raw.end(), column.begin(), column.end());
        }
    }
    Built b = build(raw, 848, scanMode, 1);
    return readBlock(b.handle());
}

// A row is black with at most 228 bright pixels at 200 dpi; 108 black rows in a row end the document.
TEST(Va100Image, BorderRemovalLimits)
{
    const struct
    {
        const char* name;
        std::function<bool(int, int)> dark;
        int width, height;
    } cases[] = {
        {"nothing black", [](int, int) { return false; }, 400, 848},
        {"108 black rows above the page end it", [](int, int y) { return y >= 600 && y < 708; }, 400, 600},
        {"107 black rows do not", [](int, int y) { return y >= 600 && y < 707; }, 400, 848},
        {"rows with 228 bright pixels are black", [](int x, int y) { return y >= 600 && x >= 228; }, 400, 600},
        {"rows with 229 bright pixels are not", [](int x, int y) { return y >= 600 && x >= 229; }, 400, 848},
        {"black bottom rows", [](int, int y) { return y < 20; }, 400, 828},
        {"black columns at both sides", [](int x, int) { return x < 16 || x >= 384; }, 368, 848},
        {"columns with 228 bright pixels are black", [](int x, int y) { return x < 8 && y >= 228; }, 392, 848},
        {"columns with 229 bright pixels are not", [](int x, int y) { return x < 8 && y >= 229; }, 400, 848},
        // The document does not end below the slip: the black rows under it go, the slip stays.
        {"108 black rows below the page", [](int, int y) { return y < 108; }, 400, 740},
    };
    for (int mode : {5, 3}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " mode " << mode);
            const Block b = cleaned(c.dark, mode);
            EXPECT_EQ(b.width, c.width);
            EXPECT_EQ(b.height, c.height);
        }
    }
}

// A bitmap of any depth the border removal takes, drawn unit by unit: a pixel, or one colour byte at 24
// bits. Bright units are a set bit, 15, or 240; dark ones 0.
struct DepthBitmap
{
    std::unique_ptr<uint8_t, decltype(&BMPFree_globalAlloc)> block{nullptr, &BMPFree_globalAlloc};

    DepthBitmap(int bits, int width, int height, int dpi)
    {
        const int32_t ppm = dpi == 100 ? 3937 : 7874;
        block.reset(BMPCreate_globalAlloc(width, height, bits, ppm, ppm));
    }
    int bits() const { return bmp::bitCount(block.get()); }
    int unitsPerPixel() const { return bits() == 24 ? 3 : 1; }
    uint8_t* row(int y) const
    {
        return BMPGetPointer2Pixel(block.get()) + y * bmp::rowLength(bits(), bmp::width(block.get()));
    }
    int unit(int64_t u, int y) const
    {
        const uint8_t* r = row(y);
        switch (bits()) {
        case 1:
            return (r[u / 8] >> (7 - u % 8)) & 1;
        case 4:
            return u % 2 == 0 ? r[u / 2] >> 4 : r[u / 2] & 0x0F;
        default:
            return r[u];
        }
    }
    void light(int64_t u, int y)
    {
        uint8_t* r = row(y);
        switch (bits()) {
        case 1:
            r[u / 8] = static_cast<uint8_t>(r[u / 8] | 0x80 >> (u % 8));
            break;
        case 4:
            r[u / 2] = static_cast<uint8_t>(r[u / 2] | (u % 2 == 0 ? 0xF0 : 0x0F));
            break;
        default:
            r[u] = 240;
        }
    }
};

// ClearAllBlack at each depth on small bitmaps at 100 dpi (a line with at most 114 bright units is black,
// 54 black rows end the document). The crop keeps whole bytes at the left (1 bit: 8 pixels, 4 bits: 2),
// and never a column of the document: a document that reaches the right edge keeps its width, padding
// or not.
TEST(Va100Image, BorderRemovalOfEveryDepth)
{
    const int W = 141, H = 140; // a row with padding at every depth
    struct Case
    {
        const char* name;
        std::function<int(int x, int y)> lit; // bright units of pixel (x, y): 0 to 3 (any > 0 below 24 bits)
        int bottom;                           // rows taken at the bottom
        int left[4];                          // columns taken at the left, at 1, 4, 8 and 24 bits
        int width[4];
        int height;
    };
    auto inside = [](int x, int y, int x0, int x1, int y0, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
    const Case cases[] = {
        {"black margins on each side", [&](int x, int y) { return inside(x, y, 13, 133, 9, 129) ? 3 : 0; }, 9,
         {8, 12, 13, 13}, {125, 121, 120, 120}, 120},
        {"a document touching the right and top edges",
         [&](int x, int y) { return inside(x, y, 20, W, 10, H) ? 3 : 0; }, 10, {16, 20, 20, 20}, {125, 121, 121, 121},
         130},
        {"a document touching the left and bottom edges",
         [&](int x, int y) { return inside(x, y, 0, 120, 0, 120) ? 3 : 0; }, 0, {0, 0, 0, 0}, {120, 121, 120, 120},
         120},
        // Rows 0-4 hold 114 bright pixels (342 bright bytes at 24 bits): black. Row 5 holds one unit more.
        {"bottom rows at the limit",
         [&](int x, int y) { return y >= 6 || x < 114 ? 3 : x == 114 && y == 5 ? 1 : 0; }, 5, {0, 0, 0, 0},
         {W, W, W, W}, H - 5},
        {"all black: the first 54 rows stay", [](int, int) { return 0; }, 0, {0, 0, 0, 0}, {W, W, W, W}, 54},
        // A document turned by 45 degrees, 131 pixels across, with a speck below and a streak above it: its
        // corners hold fewer bright pixels than the limits, yet every row and column it reaches stays.
        {"a turned document with a speck and a streak in its margin",
         [](int x, int y) {
             return std::abs(x - 70) + std::abs(y - 70) <= 65 || (x == 70 && y == 1) || (y == 138 && x >= 10 && x < 30)
                        ? 3
                        : 0;
         },
         5, {0, 4, 5, 5}, {136, 133, 131, 131}, 131},
        {"all white", [](int, int) { return 3; }, 0, {0, 0, 0, 0}, {W, W, W, W}, H},
    };
    const int depths[] = {1, 4, 8, 24};
    for (const Case& c : cases)
        for (int d = 0; d < 4; ++d) {
            const int bits = depths[d];
            SCOPED_TRACE(testing::Message() << c.name << ", " << bits << " bits");
            DepthBitmap source(bits, W, H, 100);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    for (int k = 0; k < (bits == 24 ? c.lit(x, y) : std::min(c.lit(x, y), 1)); ++k)
                        source.light(static_cast<int64_t>(x) * source.unitsPerPixel() + k, y);
            DepthBitmap cleaned(bits, W, H, 100);
            memcpy(cleaned.block.get(), source.block.get(), BMPGetTotalSize(source.block.get()));

            ClearAllBlack(cleaned.block.get());
            const uint8_t* b = cleaned.block.get();
            ASSERT_EQ(bmp::width(b), c.width[d]);
            ASSERT_EQ(bmp::height(b), c.height);
            EXPECT_EQ(bmp::bitCount(b), bits);
            EXPECT_EQ(bmp::xPelsPerMeter(b), 3937);
            const int64_t rowLength = bmp::rowLength(bits, c.width[d]);
            EXPECT_EQ(bmp::sizeImage(b), static_cast<uint32_t>(rowLength * c.height));
            const int per = source.unitsPerPixel();
            const int64_t units = rowLength * 8 / (bits == 24 ? 8 : bits);
            for (int y = 0; y < c.height; ++y)
                for (int64_t u = 0; u < units; ++u) {
                    const int expected = u < static_cast<int64_t>(c.width[d]) * per
                                             ? source.unit(u + static_cast<int64_t>(c.left[d]) * per, y + c.bottom)
                                             : 0; // padding
                    ASSERT_EQ(cleaned.unit(u, y), expected) << "unit " << u << " of row " << y;
                }
        }
}

// The measure of the first columns, each column alike: a squared sheet's level edge.
TEST(Va100Image, LongestUsefulColumn)
{
    const struct
    {
        const char* name;
        std::vector<int> bright; // indexes of bright bytes in every column
        uint32_t useful;         // 0: the length stays
    } cases[] = {
        {"a run of four ends the paper", {100, 101, 102, 103}, 104},
        {"two bright bytes alone do not count", {500, 501}, 0},
        {"a bright byte near the start ends the search", {2, 500, 501}, 3},
        {"all dark", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t columns = 474;
        std::vector<uint8_t> raw(columns * 848, 50);
        for (uint32_t k = 0; k < columns; ++k)
            for (int i : c.bright)
                raw[k * 848 + static_cast<size_t>(i)] = 200;
        uint32_t length = 848;
        ClearBlackImage(raw.data(), columns, &length, 5);
        EXPECT_EQ(length, c.useful ? c.useful : 848u);
    }
}

// A sheet laid in at an angle: its far edge in the columns measured rises, peaks or falls. While it still
// rises at the last columns measured, its highest corner lies in the columns still to come, and the
// columns are read whole; once it has peaked, or falls, the longest column measured holds it. A speck
// above the edge, a ragged edge and a column without paper do not tip the measure.
TEST(Va100Image, LongestUsefulColumnOfATurnedSheet)
{
    const uint32_t columns = 474;
    const struct
    {
        const char* name;
        std::function<int(int column)> edge; // index of the paper's last byte in the column; -1: no paper
        uint32_t useful;                     // 0: the length stays
    } cases[] = {
        {"rising to the last column", [](int c) { return 200 + c / 2; }, 0},
        {"rising slowly", [](int c) { return 300 + c / 20; }, 0},
        {"peaking before the last columns", [](int c) { return 600 - std::abs(c - 300); }, 601},
        {"falling", [](int c) { return 700 - c; }, 701},
        {"level with a ragged edge", [](int c) { return 400 + (c * 7) % 3; }, 403},
        {"level, then no paper", [](int c) { return c < 400 ? 400 : -1; }, 401},
        {"only the first columns hold paper, still rising", [](int c) { return c < 20 ? 100 + c : -1; }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> raw(columns * 848, 50);
        for (uint32_t k = 0; k < columns; ++k) {
            const int top = c.edge(static_cast<int>(k));
            for (int i = 0; i <= top; ++i)
                raw[k * 848 + static_cast<size_t>(i)] = 220;
        }
        // A speck of two bright bytes high above the edge in the last columns.
        raw[470 * 848 + 840] = raw[470 * 848 + 841] = 255;
        uint32_t length = 848;
        ClearBlackImage(raw.data(), columns, &length, 5);
        EXPECT_EQ(length, c.useful ? c.useful : 848u);
    }
}

TEST(Va100Image, ShiftPacksColumns)
{
    std::vector<uint8_t> raw(3 * 848);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<uint8_t>(i / 848 * 10 + i % 848 % 7);
    ShiftImage(raw.data(), 5, 3, 5);
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + 15),
              (std::vector<uint8_t>{0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24}));
}

} // namespace
