#include "BorderRemoval.h"

#include "Bitmap.h"

#include <cstring>

uint8_t Limite16Grigi = 4;
uint8_t Limite256Grigi = 68;

namespace {

// What a unit is at each depth: how many fit in a byte, how many make a pixel, and when one is bright.
template <int Bits>
struct Depth;

template <>
struct Depth<1>
{
    static constexpr int kPerByte = 8, kPerPixel = 1;
    static bool bright(const uint8_t* row, int64_t i) { return (row[i / 8] >> (7 - i % 8)) & 1; }
};

template <>
struct Depth<4>
{
    static constexpr int kPerByte = 2, kPerPixel = 1;
    static bool bright(const uint8_t* row, int64_t i)
    {
        return (i % 2 == 0 ? row[i / 2] >> 4 : row[i / 2] & 0x0F) > Limite16Grigi;
    }
};

template <>
struct Depth<8>
{
    static constexpr int kPerByte = 1, kPerPixel = 1;
    static bool bright(const uint8_t* row, int64_t i) { return row[i] > Limite256Grigi; }
};

template <>
struct Depth<24>
{
    static constexpr int kPerByte = 1, kPerPixel = 3;
    static bool bright(const uint8_t* row, int64_t i) { return row[i] > Limite256Grigi; }
};

// One bitmap as its header describes it; store() writes the new size back.
template <int Bits>
struct Crop
{
    using D = Depth<Bits>;
    // A crop keeps whole bytes (the rows are copied bytewise) and whole pixels.
    static constexpr int kStep = D::kPerByte > D::kPerPixel ? D::kPerByte : D::kPerPixel;

    uint8_t* block;
    uint8_t* pixels;
    int64_t width, height, rowBytes;

    explicit Crop(uint8_t* b)
        : block(b), pixels(b + bmp::headerSize(Bits)), width(bmp::width(b)), height(bmp::height(b)),
          rowBytes(bmp::rowLength(Bits, width))
    {
    }

    uint8_t* row(int64_t y) const { return pixels + y * rowBytes; }
    int64_t rowUnits() const { return rowBytes * D::kPerByte; }
    int64_t widthUnits() const { return width * D::kPerPixel; }

    int64_t brightInRow(int64_t y, int64_t units) const
    {
        const uint8_t* r = row(y);
        int64_t n = 0;
        for (int64_t i = 0; i < units; ++i)
            n += D::bright(r, i);
        return n;
    }
    int64_t brightInColumn(int64_t i) const
    {
        int64_t n = 0;
        for (int64_t y = 0; y < height; ++y)
            n += D::bright(row(y), i);
        return n;
    }

    // Zeroes the units of row r behind the width, part bytes included, so that they count as black.
    void clearPadding(uint8_t* r) const
    {
        const int64_t first = widthUnits();
        int64_t byte = first / D::kPerByte;
        const int64_t inByte = first % D::kPerByte;
        if (inByte != 0) {
            const int kept = static_cast<int>(inByte) * (8 / D::kPerByte);
            r[byte] = static_cast<uint8_t>(r[byte] & (0xFF << (8 - kept)));
            ++byte;
        }
        if (byte < rowBytes)
            memset(r + byte, 0, static_cast<size_t>(rowBytes - byte));
    }

    // Rows of the new width, each taken from `skip` bytes into its old row.
    void repack(int64_t newWidth, int64_t skip)
    {
        const int64_t oldRow = rowBytes;
        width = newWidth;
        rowBytes = bmp::rowLength(Bits, width);
        const int64_t keep = oldRow - skip < rowBytes ? oldRow - skip : rowBytes;
        for (int64_t y = 0; y < height; ++y) {
            uint8_t* r = row(y);
            memmove(r, pixels + y * oldRow + skip, static_cast<size_t>(keep));
            memset(r + keep, 0, static_cast<size_t>(rowBytes - keep));
            clearPadding(r);
        }
    }

    void store() const
    {
        bmp::setWidth(block, static_cast<int32_t>(width));
        bmp::setHeight(block, static_cast<int32_t>(height));
        bmp::setSizeImage(block, static_cast<uint32_t>(rowBytes * height));
    }

    void documentEnd(const BlackLimits& limits)
    {
        int64_t run = 0, seen = 0;
        for (int64_t y = 0; y < height && run < limits.run; ++y) {
            ++seen;
            run = brightInRow(y, rowUnits()) <= limits.row ? run + 1 : 0;
        }
        if (run == 0 || run >= height)
            return;
        height = seen == run ? seen : seen - run;
        store();
    }

    void bottomRows(const BlackLimits& limits)
    {
        // A 4-bit row counts its whole pixel pairs only.
        const int64_t units = Bits == 4 ? width / 2 * 2 : rowUnits();
        int64_t black = 0;
        while (black < height && brightInRow(black, units) <= limits.row)
            ++black;
        if (black == 0 || black >= height)
            return;
        height -= black;
        memmove(pixels, row(black), static_cast<size_t>(height * rowBytes));
        store();
    }

    void leftColumns(const BlackLimits& limits)
    {
        int64_t black = 0;
        while (black < widthUnits() && brightInColumn(black) <= limits.column)
            ++black;
        const int64_t removed = black / kStep * kStep / D::kPerPixel;
        if (black >= widthUnits() || removed == 0)
            return;
        repack(width - removed, removed * D::kPerPixel / D::kPerByte);
        store();
    }

    void rightColumns(const BlackLimits& limits)
    {
        const int64_t last = widthUnits() - 1;
        int64_t black = 0;
        while (black <= last && brightInColumn(last - black) <= limits.column)
            ++black;
        if (black > last)
            return;
        // The 4-bit member takes an odd count down to an even one.
        if (Bits == 4)
            black -= black % 2;
        const int64_t removed = black / D::kPerPixel;
        if (removed == 0)
            return;
        repack(width - removed, 0);
        store();
    }
};

template <int Bits, typename Pass>
void onDepth(uint8_t* block, Pass pass)
{
    Crop<Bits> crop(block);
    // A bitmap without columns still has rows to crop; a negative size is no bitmap of ours.
    if (crop.width >= 0 && crop.height > 0)
        pass(crop);
}

template <typename Pass>
void byDepth(uint8_t* block, Pass pass)
{
    switch (bmp::bitCount(block)) {
    case 1:
        onDepth<1>(block, pass);
        break;
    case 4:
        onDepth<4>(block, pass);
        break;
    case 8:
        onDepth<8>(block, pass);
        break;
    case 24:
        onDepth<24>(block, pass);
        break;
    default:
        break;
    }
}

} // namespace

void cropDocumentEnd(uint8_t* block, const BlackLimits& limits)
{
    byDepth(block, [&](auto& crop) { crop.documentEnd(limits); });
}

void cropBottomRows(uint8_t* block, const BlackLimits& limits)
{
    byDepth(block, [&](auto& crop) { crop.bottomRows(limits); });
}

void cropLeftColumns(uint8_t* block, const BlackLimits& limits)
{
    byDepth(block, [&](auto& crop) { crop.leftColumns(limits); });
}

void cropRightColumns(uint8_t* block, const BlackLimits& limits)
{
    byDepth(block, [&](auto& crop) { crop.rightColumns(limits); });
}
