/*
 * Writes the straightening's debug output. RTDebugEnabled decides once whether the debug folder is
 * there, and the text and pixel writers return at once when it is not. Each text trace reopens the
 * folder and file and appends to it. Images become BMP files by putting a 14-byte file header in
 * front of the in-memory bitmap.
 */
#include "StraighteningDebug.h"

#include "scanner/src/Bitmap.h"
#include "BmpHelpers.h"
#include "scanner/src/DebugFolder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

bool RTDebugEnabled()
{
    // The lambda runs only at the first call, so a folder created or removed later does not change
    // the answer for the rest of the run.
    static const bool enabled = [] {
        const int fd = ravavive::openDebugFolder(kRotateDebugFolder);
        if (fd < 0)
            return false;
        close(fd);
        return true;
    }();
    return enabled;
}

void RTDebugText(const char* file, const char* format, ...)
{
    if (!RTDebugEnabled())
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Longer texts are cut to 1023 characters; a negative result means formatting failed, and the
    // trace is dropped.
    const int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return;
    const int dir = ravavive::openDebugFolder(kRotateDebugFolder);
    if (dir < 0)
        return;
    const int fd = ravavive::openDebugFile(dir, file, O_APPEND);
    close(dir);
    if (fd < 0)
        return;
    const size_t length = strnlen(text, sizeof text);
    if (write(fd, text, length) < 0) {
        // a trace that cannot be written is dropped
    }
    close(fd);
}

bool RTDebugBitmap(const char* folder, const char* file, const uint8_t* bitmap)
{
    // This does not check the switch itself; when the bitmap reports a total size of zero, nothing
    // is written and false is returned.
    const size_t total = BMPGetTotalSize(bitmap);
    if (total == 0)
        return false;
    const int bits = bmp::bitCount(bitmap);
    // An 8-bit image carries 256 palette entries of 4 bytes each, so its pixels start at 54 + 1024
    // = 1078; above 8 bits there is no palette and they start at 54.
    const uint32_t palette = bits <= 8 ? (1u << bits) : 0;
    const size_t length = 14 + total;
    std::vector<uint8_t> bytes(length);
    bytes[0] = 'B';
    bytes[1] = 'M';
    bmp::put32(bytes.data(), 2, static_cast<int32_t>(54 + 4 * palette + bmp::sizeImage(bitmap)));
    bmp::put32(bytes.data(), 10, static_cast<int32_t>(54 + 4 * palette));
    memcpy(bytes.data() + 14, bitmap, total);
    return ravavive::writeDebugFile(folder, file, bytes.data(), length);
}

void RTDebugPixels(const char* file, const uint8_t* pixels, int32_t width, int32_t height)
{
    if (!RTDebugEnabled())
        return;
    uint8_t* bitmap = BMPCreate_globalAlloc(width, height, 8, 0, 0);
    if (!bitmap)
        return;
    memcpy(BMPGetPointer2Pixel(bitmap), pixels, bmp::sizeImage(bitmap));
    RTDebugBitmap(kRotateDebugFolder, file, bitmap);
    BMPFree_globalAlloc(bitmap);
}
