/*
 * Builds and saves the grey bitmaps the scanner library hands out, each one contiguous block of a
 * 40-byte info header, a palette and the pixel rows. Little-endian readers and writers put each
 * header field at its byte offset. writeHeader fills the info header, and NSetInfoBmap_GR16 or
 * NSetInfoBmap_GR256 then add a 16- or 256-entry grey palette. SalvaDIBBitmap prepends the 14-byte
 * file header and writes the block to disk, and WmSaveBMP turns its result into a reply code.
 */
#include "Bitmap.h"

#include "Trace.h"

#include <cstdio>
#include <cstring>

namespace bmp {

int32_t get32(const uint8_t* b, int o)
{
    return static_cast<int32_t>(static_cast<uint32_t>(b[o]) | static_cast<uint32_t>(b[o + 1]) << 8 |
                                static_cast<uint32_t>(b[o + 2]) << 16 | static_cast<uint32_t>(b[o + 3]) << 24);
}

uint16_t get16(const uint8_t* b, int o)
{
    return static_cast<uint16_t>(b[o] | b[o + 1] << 8);
}

void put32(uint8_t* b, int o, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    b[o] = static_cast<uint8_t>(v);
    b[o + 1] = static_cast<uint8_t>(v >> 8);
    b[o + 2] = static_cast<uint8_t>(v >> 16);
    b[o + 3] = static_cast<uint8_t>(v >> 24);
}

void put16(uint8_t* b, int o, uint16_t v)
{
    b[o] = static_cast<uint8_t>(v);
    b[o + 1] = static_cast<uint8_t>(v >> 8);
}

int headerSize(int bits)
{
    switch (bits) {
    case 1:
        return kInfoHeaderSize + 2 * 4;
    case 4:
        return kPixels16;
    case 8:
        return kPixels256;
    case 24:
    case 32:
        return kInfoHeaderSize;
    default:
        return -1;
    }
}

// Rows are padded to whole 4-byte words: width 10 takes 8 bytes at 4 bits, 12 at 8 bits and 32 at
// 24 bits.
int64_t rowLength(int bits, int64_t width)
{
    switch (bits) {
    case 1:
        return (width + 31) / 32 * 4;
    case 4:
        return (width + 7) / 8 * 4;
    case 8:
        return (width + 3) / 4 * 4;
    case 24:
        return (3 * width + 3) / 4 * 4;
    case 32:
        return 4 * width;
    default:
        return width;
    }
}

void writeGrey16Palette(uint8_t* block)
{
    uint8_t grey = 0;
    // Sixteen steps of 17 run from 0 to 255; each entry is blue, green, red and a zero byte.
    for (int k = 0; k < 16; ++k, grey = static_cast<uint8_t>(grey + 17)) {
        uint8_t* entry = block + kInfoHeaderSize + 4 * k;
        entry[0] = entry[1] = entry[2] = grey;
        entry[3] = 0;
    }
}

void setResolution(uint8_t* block, int dpi)
{
    // Pixels per metre are dpi / 0.0254, rounded; any other dpi leaves bytes 24 to 31 as they
    // were.
    int32_t ppm = 0;
    if (dpi == 100)
        ppm = 3937;
    else if (dpi == 200)
        ppm = 7874;
    else if (dpi == 300)
        ppm = 11811;
    else
        return;
    put32(block, 24, ppm);
    put32(block, 28, ppm);
}

namespace {

void writeHeader(uint8_t* block, int64_t width, int64_t height, int bits, int64_t rowLength, int dpi)
{
    put32(block, 0, kInfoHeaderSize);
    put32(block, 4, static_cast<int32_t>(width));
    // A positive height marks the rows as stored bottom-up; compression 0 means uncompressed.
    put32(block, 8, static_cast<int32_t>(height));
    put16(block, 12, 1);
    put16(block, 14, static_cast<uint16_t>(bits));
    put32(block, 16, 0);
    put32(block, 20, static_cast<int32_t>(static_cast<uint32_t>(height) * static_cast<uint32_t>(rowLength)));
    setResolution(block, dpi);
    put32(block, 32, 0);
    put32(block, 36, 0);
}

} // namespace
} // namespace bmp

void NSetInfoBmap_GR16(uint8_t* block, int64_t width, int64_t height, int dpi)
{
    bmp::writeHeader(block, width, height, 4, bmp::rowLength4(width), dpi);
    bmp::writeGrey16Palette(block);
}

void NSetInfoBmap_GR256(uint8_t* block, int64_t width, int64_t height, int16_t dpi)
{
    bmp::writeHeader(block, width, height, 8, bmp::rowLength8(width), dpi);
    for (int k = 0; k < 256; ++k) {
        uint8_t* entry = block + bmp::kInfoHeaderSize + 4 * k;
        entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(k);
        entry[3] = 0;
    }
}

int SalvaDIBBitmap(const uint8_t* block, const char* fileName)
{
    TraceText("SalvaDIBBitmap( ini - file = %s)", fileName);
    int bits = bmp::bitCount(block);
    uint32_t palette = bits <= 8 ? (1u << bits) : 0;
    // The file holds 14 bytes of file header and 40 of info header, then palette and pixels: 8
    // bits with 24 pixel bytes gives 54 + 1024 + 24 = 1102.
    uint32_t fileSize = 54 + 4 * palette + bmp::sizeImage(block);
    uint8_t header[14] = {'B', 'M'};
    bmp::put32(header, 2, static_cast<int32_t>(fileSize));
    bmp::put32(header, 10, static_cast<int32_t>(54 + 4 * palette));

    FILE* file = fopen(fileName, "wb");
    if (!file)
        return 0;
    int result = 0;
    // Everything after the file header comes straight from the block, so header, palette and
    // pixels must lie in it back to back.
    if (fwrite(header, sizeof header, 1, file) == 1 && fwrite(block, 1, fileSize - 14, file) == fileSize - 14)
        result = 1;
    // A write that only fails when the buffered rest is flushed must not count as written.
    if (fclose(file) != 0)
        result = 0;
    TraceText("SalvaDIBBitmap( end )");
    return result;
}

int WmSaveBMP(const SaveBmpParams* params)
{
    int result =
        SalvaDIBBitmap(reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(params->hImage)), params->fileName);
    int reply = result == 1 ? DV_OK : DV_ERR_FILE;
    TraceText("WmSaveBMP( Reply = %d )", reply);
    return reply;
}
