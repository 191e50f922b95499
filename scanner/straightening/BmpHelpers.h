#pragma once
// The bitmap helpers of the straightening (blocks in the library's bitmap format: info header, palette,
// bottom-up rows padded to 4 bytes) and its small image object with three bytes per pixel.
#include <cstddef>
#include <cstdint>

// Row length in bytes for the bit count; any other bit count: the width. Negative or overflowing widths
// give -1.
int64_t BMPAlignedWidth(int bits, int64_t width);
// Header plus palette: 48 (1 bit), 104 (4), 1064 (8), 40 (24, 32), -1 otherwise.
int BMPGetHeaderSize(int bits);
uint8_t* BMPGetPointer2Pixel(uint8_t* bitmap);
const uint8_t* BMPGetPointer2Pixel(const uint8_t* bitmap);
// A new zero-filled bitmap with header and palette; null for other bit counts than 1, 4, 8, 24 and 32, for
// a width or height of 0 or less, when the size does not fit, or when memory runs out.
uint8_t* BMPCreate_globalAlloc(int64_t width, int64_t height, int bits, int32_t xPelsPerMeter, int32_t yPelsPerMeter);
void BMPSetInfo256GR(uint8_t* block, int32_t width, int32_t height, int32_t xPelsPerMeter, int32_t yPelsPerMeter);
void BMPFree_globalAlloc(uint8_t* bitmap);
inline uint8_t BMPGetPixel256GR(const uint8_t* pixels, int64_t rowLength, int64_t x, int64_t y)
{
    return pixels[y * rowLength + x];
}
// Header plus palette plus pixel rows of a bitmap, from its header; 0 when the header is not usable (an
// unknown bit count, a width or height of 0 or less, or a biSizeImage smaller than its rows need).
size_t BMPGetTotalSize(const uint8_t* bitmap);

// The image object: info header, palette, three bytes per pixel, and the largest value of its depth.
struct IMGImage
{
    uint8_t info[40];
    uint8_t palette[256 * 4];
    uint8_t* pixels;
    uint8_t maxValue;
    int32_t width;
    int32_t height;
};

struct IMGHistogram
{
    uint32_t counts[256];
    int lowest;
    int highest;
    int levels;
    int64_t pixelCount;
};

struct IMGStatistics
{
    float mean;
    float deviation;
};

IMGImage* IMGCreate(int32_t width, int32_t height, int bits, int32_t xPelsPerMeter, int32_t yPelsPerMeter);
void IMGFree(IMGImage* image);
int IMGGetPixel(const IMGImage* image, int32_t x, int32_t y);
void IMGSetPixel(IMGImage* image, int32_t x, int32_t y, uint8_t value);
void IMGColorHistogram(const IMGImage* image, int32_t x0, int32_t x1, int32_t y0, int32_t y1, IMGHistogram* out);
// Mean and deviation over the histogram's levels; the pixel count.
int64_t IMGStatisticsInfo(const IMGHistogram* histogram, IMGStatistics* out);
