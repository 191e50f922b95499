#pragma once
// The packed bottom-up grey bitmap that every image handle points to: a 40-byte info header, a grey
// palette (16 or 256 entries of blue, green, red, 0) and the pixel rows, each padded to 4 bytes. Sizes are
// always taken from the header, never from the block, which has spare room behind the pixels.
#include <cstdint>

#include "scanner/include/ravavive.h"

namespace bmp {

constexpr int kInfoHeaderSize = 40;
constexpr int kPixels16 = 40 + 16 * 4;   // pixel rows of a 4-bit bitmap
constexpr int kPixels256 = 40 + 256 * 4; // pixel rows of an 8-bit bitmap

int32_t get32(const uint8_t* block, int offset);
uint16_t get16(const uint8_t* block, int offset);
void put32(uint8_t* block, int offset, int32_t value);
void put16(uint8_t* block, int offset, uint16_t value);

inline int32_t width(const uint8_t* b)
{
    return get32(b, 4);
}
inline int32_t height(const uint8_t* b)
{
    return get32(b, 8);
}
inline int bitCount(const uint8_t* b)
{
    return get16(b, 14);
}
inline uint32_t sizeImage(const uint8_t* b)
{
    return static_cast<uint32_t>(get32(b, 20));
}
inline int32_t xPelsPerMeter(const uint8_t* b)
{
    return get32(b, 24);
}
inline void setWidth(uint8_t* b, int32_t v)
{
    put32(b, 4, v);
}
inline void setHeight(uint8_t* b, int32_t v)
{
    put32(b, 8, v);
}
inline void setSizeImage(uint8_t* b, uint32_t v)
{
    put32(b, 20, static_cast<int32_t>(v));
}

// Header and palette in front of the pixel rows, by bit count: 48 (1 bit, two palette entries), 104 (4),
// 1064 (8), 40 (24 and 32, no palette); -1 for any other bit count.
int headerSize(int bits);

// Where the pixel rows start: found by the bit count alone (behind a 256-entry palette for a bit count
// without a layout of its own).
inline int pixelOffset(const uint8_t* b)
{
    const int header = headerSize(bitCount(b));
    return header < 0 ? kPixels256 : header;
}
inline uint8_t* pixels(uint8_t* b)
{
    return b + pixelOffset(b);
}

// Row length in bytes by bit count, every row padded to 4 bytes: 1 bit 32 pixels per 4 bytes, 4 bits 8,
// 8 bits 4, 24 bits three bytes a pixel, 32 bits four; any other bit count: the width.
int64_t rowLength(int bits, int64_t width);
inline int64_t rowLength8(int64_t w)
{
    return rowLength(8, w);
}
inline int64_t rowLength4(int64_t w)
{
    return rowLength(4, w);
}

// Writes the 16-level palette behind the header (entry k = 17 k).
void writeGrey16Palette(uint8_t* block);
// Both resolution fields for 100, 200 or 300 dpi; any other value leaves them as they are.
void setResolution(uint8_t* block, int dpi);

} // namespace bmp

void NSetInfoBmap_GR16(uint8_t* block, int64_t width, int64_t height, int dpi);
void NSetInfoBmap_GR256(uint8_t* block, int64_t width, int64_t height, int16_t dpi);

// Writes the bitmap of the block as a BMP file; 1 when written, 0 on any failure.
int SalvaDIBBitmap(const uint8_t* block, const char* fileName);

// What DVSaveDIB hands to the writer: the image and the file name in a field of 256 bytes.
struct SaveBmpParams
{
    DV_HIMAGE hImage;
    char fileName[256];
};

// 0 when the file was written, else -18.
int WmSaveBMP(const SaveBmpParams* params);
