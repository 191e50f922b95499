/*
 * Builds and measures blocks in the library's bitmap layout, and runs a small image object that
 * keeps three bytes per pixel for statistics. Block sizes come from BMPAlignedWidth and
 * BMPGetHeaderSize and are checked so that header plus rows fit in an int32. The block is then
 * zero-allocated and given an info header, plus a grey ramp palette below 24 bits. The image
 * object stores one grey value in all three bytes of a pixel, clamped to its depth's maximum.
 * IMGColorHistogram counts a rectangle of it, and IMGStatisticsInfo turns those counts into a mean
 * and a deviation.
 */
#include "BmpHelpers.h"

#include "scanner/src/Bitmap.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The size checks below keep every block size within int32, so it can be stored in the header's
// 32-bit size fields.
constexpr int64_t kMaxBlock = std::numeric_limits<int32_t>::max();

// The header is zeroed first, so the fields not written here stay 0, compression and colour counts
// among them; offset 12, the plane count, is always 1.
void writeInfoHeader(uint8_t* info, int32_t width, int32_t height, int bits, int32_t sizeImage, int32_t xPels,
                     int32_t yPels)
{
    memset(info, 0, bmp::kInfoHeaderSize);
    bmp::put32(info, 0, bmp::kInfoHeaderSize);
    bmp::put32(info, 4, width);
    bmp::put32(info, 8, height);
    bmp::put16(info, 12, 1);
    bmp::put16(info, 14, static_cast<uint16_t>(bits));
    bmp::put32(info, 20, sizeImage);
    bmp::put32(info, 24, xPels);
    bmp::put32(info, 28, yPels);
}

// Entry k gets blue, green and red equal to k * step and a fourth byte of 0; step 17 over 16
// entries and step 255 over 2 entries both end at 255.
void writeGreyPalette(uint8_t* palette, int entries, int step)
{
    for (int k = 0; k < entries; ++k) {
        uint8_t* e = palette + 4 * k;
        e[0] = e[1] = e[2] = static_cast<uint8_t>(k * step);
        e[3] = 0;
    }
}

} // namespace

int64_t BMPAlignedWidth(int bits, int64_t width)
{
    if (width < 0 || width > kMaxBlock)
        return -1;
    return bmp::rowLength(bits, width);
}

int BMPGetHeaderSize(int bits)
{
    return bmp::headerSize(bits);
}

uint8_t* BMPGetPointer2Pixel(uint8_t* bitmap)
{
    return bitmap + BMPGetHeaderSize(bmp::bitCount(bitmap));
}

const uint8_t* BMPGetPointer2Pixel(const uint8_t* bitmap)
{
    return bitmap + BMPGetHeaderSize(bmp::bitCount(bitmap));
}

// The size is taken from biSizeImage, so spare room declared beyond the rows is included. The row
// > kMaxBlock / h test keeps row * h from overflowing before it is compared. Example, if rows pad
// to 4 bytes: 8 bits, width 1001 and height 10 need 1004 * 10 = 10040 bytes, so a biSizeImage of
// 10000 gives 0.
size_t BMPGetTotalSize(const uint8_t* bitmap)
{
    const int bits = bmp::bitCount(bitmap);
    const int header = BMPGetHeaderSize(bits);
    const int64_t w = bmp::width(bitmap), h = bmp::height(bitmap);
    if (header < 0 || w <= 0 || h <= 0)
        return 0;
    const int64_t row = BMPAlignedWidth(bits, w);
    if (row <= 0 || row > kMaxBlock / h || bmp::sizeImage(bitmap) < static_cast<uint64_t>(row * h))
        return 0;
    return static_cast<size_t>(header) + bmp::sizeImage(bitmap);
}

void BMPSetInfo256GR(uint8_t* block, int32_t width, int32_t height, int32_t xPels, int32_t yPels)
{
    const int64_t row = BMPAlignedWidth(8, width);
    writeInfoHeader(block, width, height, 8, static_cast<int32_t>(row * height), xPels, yPels);
    writeGreyPalette(block + bmp::kInfoHeaderSize, 256, 1);
}

// The row > (kMaxBlock - header) / height test ensures header + row * height fits in int32 before
// calloc sees it. Because calloc zeroes the block, every pixel starts at level 0. 24- and 32-bit
// blocks get no palette.
uint8_t* BMPCreate_globalAlloc(int64_t width, int64_t height, int bits, int32_t xPels, int32_t yPels)
{
    const int header = BMPGetHeaderSize(bits);
    if (header < 0 || width <= 0 || height <= 0 || width > kMaxBlock || height > kMaxBlock)
        return nullptr;
    const int64_t row = BMPAlignedWidth(bits, width);
    if (row <= 0 || row > (kMaxBlock - header) / height)
        return nullptr;
    const int64_t size = row * height;
    auto* block = static_cast<uint8_t*>(calloc(static_cast<size_t>(header + size), 1));
    if (!block)
        return nullptr;
    const auto w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    if (bits == 8) {
        BMPSetInfo256GR(block, w, h, xPels, yPels);
        return block;
    }
    writeInfoHeader(block, w, h, bits, static_cast<int32_t>(size), xPels, yPels);
    uint8_t* palette = block + bmp::kInfoHeaderSize;
    if (bits == 1)
        writeGreyPalette(palette, 2, 255);
    else if (bits == 4)
        writeGreyPalette(palette, 16, 17);
    return block;
}

void BMPFree_globalAlloc(uint8_t* bitmap)
{
    free(bitmap);
}

// The pixel buffer always has three bytes per pixel, whatever bits says; bits only chooses the
// header, the palette and maxValue. Keeping width * height below kMaxBlock / 3 makes the buffer
// size fit, and calloc leaves the palette of 24- and 32-bit images zero.
IMGImage* IMGCreate(int32_t width, int32_t height, int bits, int32_t xPels, int32_t yPels)
{
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return nullptr;
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxBlock / 3)
        return nullptr;
    auto* image = static_cast<IMGImage*>(calloc(1, sizeof(IMGImage)));
    if (!image)
        return nullptr;
    image->pixels = static_cast<uint8_t*>(calloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 1));
    if (!image->pixels) {
        free(image);
        return nullptr;
    }
    image->width = width;
    image->height = height;
    const int64_t row = BMPAlignedWidth(bits, width);
    writeInfoHeader(image->info, width, height, bits, static_cast<int32_t>(row * height), xPels, yPels);
    switch (bits) {
    case 1:
        writeGreyPalette(image->palette, 2, 255);
        image->maxValue = 1;
        break;
    case 4:
        writeGreyPalette(image->palette, 16, 17);
        image->maxValue = 15;
        break;
    case 8:
        writeGreyPalette(image->palette, 256, 1);
        image->maxValue = 255;
        break;
    default:
        image->maxValue = 255;
        break;
    }
    return image;
}

void IMGFree(IMGImage* image)
{
    if (!image)
        return;
    free(image->pixels);
    free(image);
}

// Positions outside the image read as 0. Averaging the three bytes returns the stored grey, since
// IMGSetPixel writes the same byte to all three.
int IMGGetPixel(const IMGImage* image, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= image->width || y >= image->height)
        return 0;
    const uint8_t* p = image->pixels + 3 * (static_cast<size_t>(x) + static_cast<size_t>(y) * image->width);
    return (p[0] + p[1] + p[2]) / 3;
}

// Writes outside the image are ignored, and values are clamped to the depth: 200 in a 4-bit image
// is stored as 15.
void IMGSetPixel(IMGImage* image, int32_t x, int32_t y, uint8_t value)
{
    if (x < 0 || y < 0 || x >= image->width || y >= image->height)
        return;
    if (value > image->maxValue)
        value = image->maxValue;
    uint8_t* p = image->pixels + 3 * (static_cast<size_t>(x) + static_cast<size_t>(y) * image->width);
    p[0] = p[1] = p[2] = value;
}

// Bounds are inclusive, and rectangle pixels outside the image count as level 0. lowest and
// highest are the first and last non-empty levels. pixelCount is the rectangle's area, which
// equals the sum of the counts.
void IMGColorHistogram(const IMGImage* image, int32_t x0, int32_t x1, int32_t y0, int32_t y1, IMGHistogram* out)
{
    memset(out, 0, sizeof *out);
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            ++out->counts[IMGGetPixel(image, x, y)];
    const int maxValue = image->maxValue;
    int lowest = 0;
    while (lowest < maxValue && out->counts[lowest] == 0)
        ++lowest;
    int highest = maxValue;
    while (highest > lowest && out->counts[highest] == 0)
        --highest;
    out->lowest = lowest;
    out->highest = highest;
    out->levels = maxValue + 1;
    out->pixelCount = (static_cast<int64_t>(x1) - x0 + 1) * (static_cast<int64_t>(y1) - y0 + 1);
}

// Only levels lowest to highest are summed, since no other level holds counts. Example: two pixels
// at 10 and two at 20 give mean 15, variance 250 - 225 = 25 and deviation 5. A pixel count of 0 or
// below returns with both values 0.
int64_t IMGStatisticsInfo(const IMGHistogram* histogram, IMGStatistics* out)
{
    // 64-bit sums: a tall region overflows 32 bits with bright pixels. The variance can come out a little
    // below zero through rounding; it is clamped so the root is never taken of a negative number.
    int64_t sum = 0, squares = 0;
    for (int k = histogram->lowest; k <= histogram->highest; ++k) {
        sum += static_cast<int64_t>(k) * histogram->counts[k];
        squares += static_cast<int64_t>(k) * k * histogram->counts[k];
    }
    out->mean = 0.0f;
    out->deviation = 0.0f;
    if (histogram->pixelCount <= 0)
        return histogram->pixelCount;
    const auto count = static_cast<float>(histogram->pixelCount);
    out->mean = static_cast<float>(sum) / count;
    float variance = static_cast<float>(squares) / count - out->mean * out->mean;
    if (!(variance > 0.0f))
        variance = 0.0f;
    out->deviation = static_cast<float>(std::sqrt(static_cast<double>(variance)));
    return histogram->pixelCount;
}
