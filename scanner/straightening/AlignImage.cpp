/*
 * Straightens a scanned bitmap, and an optional second image of the same depth, by finding the
 * document's corners and cutting out the rotated window. AlignImage checks the header against the
 * caller's block size, works on enlarged copies and calls RTAdjustBitmap. It writes the result
 * back into the caller's blocks only when it fits. RTAdjustBitmap searches for corners on an 8-bit
 * grey version and falls back to a fixed window when none are found but a minimum size is set. It
 * cuts both images from the same starting window record, and 4- and 24-bit images are cut through
 * 8-bit planes and rebuilt.
 */
#include "AlignImage.h"

#include "scanner/src/Bitmap.h"
#include "BmpHelpers.h"
#include "Corners.h"
#include "CutAndRotate.h"
#include "StraighteningDebug.h"
#include "scanner/src/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Default thresholds that AlignImage passes to RTAdjustBitmap on every call.
uint8_t minimumThreshold = 50;
uint8_t convolutionThreshold = 70;
// Numbers the trace image files; advanced once per AlignImage call, whatever the result.
int trace_NrImage = 0;

namespace {

// Spare bytes allocated behind each working copy.
constexpr int kWorkingSpare = 10000;
// Minimum card size in millimetres, applied only when cardFlag is 1.
constexpr int kCardWidthMm = 86;
constexpr int kCardHeightMm = 54;
constexpr int kWorkingBits = 8;
// Origin of the fallback window used when no corners are found.
constexpr int32_t kDefaultOriginX = 0;
constexpr int32_t kDefaultOriginY = 10;
// 15 * 17 = 255, so the 4-bit values 0..15 spread over the full 8-bit range.
constexpr int kGrey16Factor = 17;

bool straightenedResolution(int32_t x, int32_t y)
{
    // Square pixels are accepted, and so are these three x values whatever y is.
    return x == y || x == 3937 || x == 7874 || x == 11811;
}

int32_t yPelsPerMeter(const uint8_t* b)
{
    return bmp::get32(b, 28);
}

uint8_t* pixelsOf(uint8_t* b)
{
    return BMPGetPointer2Pixel(b);
}

// A new bitmap of the same size and resolution with `bits`, each pixel `convert`ed from the source's.
template <typename Convert>
uint8_t* convertBitmap(const uint8_t* source, int bits, Convert convert)
{
    // convert gets the source row, the column and the output row, and writes that column itself;
    // rows use each depth's aligned stride.
    const int32_t w = bmp::width(source), h = bmp::height(source);
    uint8_t* out = BMPCreate_globalAlloc(w, h, bits, bmp::xPelsPerMeter(source), yPelsPerMeter(source));
    if (!out)
        return nullptr;
    const int sourceBits = bmp::bitCount(source);
    const int64_t inRow = BMPAlignedWidth(sourceBits, w), outRow = BMPAlignedWidth(bits, w);
    const uint8_t* in = BMPGetPointer2Pixel(source);
    uint8_t* pix = pixelsOf(out);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            convert(in + y * inRow, x, pix + y * outRow);
    return out;
}

uint8_t* greyFrom4(const uint8_t* source)
{
    return convertBitmap(source, kWorkingBits, [](const uint8_t* in, int64_t x, uint8_t* out) {
        // An even column is the high nibble of its byte, an odd column the low nibble.
        const int v = x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0F;
        out[x] = static_cast<uint8_t>(v * kGrey16Factor);
    });
}

uint8_t* fourBitFrom8(const uint8_t* source)
{
    return convertBitmap(source, 4, [](const uint8_t* in, int64_t x, uint8_t* out) {
        const int v = in[x] >> 4;
        // An even column writes its byte anew with the high nibble, and the following odd column
        // ORs in the low one. Only the top four bits survive, so 0xB7 becomes 0xB.
        out[x / 2] = static_cast<uint8_t>(x % 2 == 0 ? v << 4 : out[x / 2] | v);
    });
}

uint8_t* greyFrom24(const uint8_t* source)
{
    return convertBitmap(source, kWorkingBits, [](const uint8_t* in, int64_t x, uint8_t* out) {
        const uint8_t* p = in + 3 * x;
        // A plain average of the three bytes with no weighting; (30, 60, 90) gives 60.
        out[x] = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
    });
}

uint8_t* channelOf24(const uint8_t* source, int channel)
{
    return convertBitmap(source, kWorkingBits,
                         [channel](const uint8_t* in, int64_t x, uint8_t* out) { out[x] = in[3 * x + channel]; });
}

// A 4-bit bitmap is cut through an 8-bit copy and requantised.
uint8_t* cut4(const uint8_t* bitmap, RTAdjustParams* record)
{
    uint8_t* grey = greyFrom4(bitmap);
    if (!grey)
        return nullptr;
    uint8_t* window = nullptr;
    // The grey copy is freed whether or not the cut succeeded.
    const int ok = rotateBitmap(grey, record, &window);
    BMPFree_globalAlloc(grey);
    if (!ok)
        return nullptr;
    uint8_t* result = fourBitFrom8(window);
    BMPFree_globalAlloc(window);
    return result;
}

// A 24-bit bitmap is cut channel by channel and put together again.
uint8_t* cut24(const uint8_t* bitmap, RTAdjustParams* record)
{
    uint8_t* windows[3] = {nullptr, nullptr, nullptr};
    bool ok = true;
    // Stops at the first channel that fails; each channel copy is freed right after its cut.
    for (int c = 0; c < 3 && ok; ++c) {
        uint8_t* channel = channelOf24(bitmap, c);
        ok = channel && rotateBitmap(channel, record, &windows[c]);
        BMPFree_globalAlloc(channel);
    }
    uint8_t* result = nullptr;
    if (ok) {
        // The rebuilt bitmap takes its size from the first channel's window.
        const int32_t w = bmp::width(windows[0]), h = bmp::height(windows[0]);
        result = BMPCreate_globalAlloc(w, h, 24, bmp::xPelsPerMeter(bitmap), yPelsPerMeter(bitmap));
        if (result) {
            const int64_t inRow = BMPAlignedWidth(8, w), outRow = BMPAlignedWidth(24, w);
            for (int c = 0; c < 3; ++c) {
                const uint8_t* in = pixelsOf(windows[c]);
                uint8_t* out = pixelsOf(result);
                for (int64_t y = 0; y < h; ++y)
                    for (int64_t x = 0; x < w; ++x)
                        out[y * outRow + 3 * x + c] = in[y * inRow + x];
            }
        }
    }
    for (uint8_t* window : windows)
        BMPFree_globalAlloc(window);
    return result;
}

// The window of the record cut out of a bitmap of any supported depth, as a new bitmap of that depth.
uint8_t* cutBitmap(const uint8_t* bitmap, RTAdjustParams* record)
{
    switch (bmp::bitCount(bitmap)) {
    case 4:
        return cut4(bitmap, record);
    case 24:
        return cut24(bitmap, record);
    default: {
        uint8_t* window = nullptr;
        return rotateBitmap(bitmap, record, &window) ? window : nullptr;
    }
    }
}

void replace(uint8_t** variable, uint8_t* bitmap)
{
    BMPFree_globalAlloc(*variable);
    *variable = bitmap;
}

int32_t millimetresToPixels(int32_t pelsPerMeter, int mm)
{
    // For example, 7874 pels per metre and 86 mm give 677.164, which rounds to 677 pixels.
    return roundHalfAway(static_cast<float>(pelsPerMeter) / 1000.0f * static_cast<float>(mm));
}

void saveTraceImage(const char* stage, const uint8_t* bitmap, bool second)
{
    char name[64];
    // Names such as ImageBeforeAlign_0003.bmp, with _2 added for the second image.
    snprintf(name, sizeof name, second ? "Image%sAlign_%04d_2.bmp" : "Image%sAlign_%04d.bmp", stage, trace_NrImage);
    RTDebugBitmap(kAlignTraceFolder, name, bitmap);
}

// A zero-filled working copy of header, palette and pixels with spare room behind them.
uint8_t* workingCopy(const uint8_t* bitmap, size_t total)
{
    auto* copy = static_cast<uint8_t*>(calloc(bmp::sizeImage(bitmap) + size_t{kWorkingSpare}, 1));
    if (copy)
        memcpy(copy, bitmap, total);
    return copy;
}

} // namespace

// Returns 1 when the image was cut or was deliberately left alone (1-bit depth or an unaccepted
// resolution). Returns 0 when the depth or size cannot be handled, or when no window could be
// found or cut.
int RTAdjustBitmap(uint8_t** first, uint8_t** second, uint8_t firstThreshold, uint8_t secondThreshold,
                   int minimumWidthMm, int minimumHeightMm)
{
    RTAdjustParams record;
    // Zeroing the record makes every field not set below start at 0.
    memset(&record, 0, sizeof record);
    uint16_t histogram[256] = {};
    if (!first || !*first)
        return 1;
    uint8_t* bitmap = *first;
    const int32_t xPels = bmp::xPelsPerMeter(bitmap), yPels = yPelsPerMeter(bitmap);
    if (!straightenedResolution(xPels, yPels))
        return 1;
    const int32_t minimumWidth = millimetresToPixels(xPels, minimumWidthMm);
    const int32_t minimumHeight = millimetresToPixels(yPels, minimumHeightMm);
    record.minimumThreshold = firstThreshold;
    record.convolutionThreshold = secondThreshold;
    // The histogram lives on this stack frame, so the record must not be used after the call
    // returns.
    record.histogram = histogram;
    record.xResolutionCode = RTGetResolution(xPels);
    record.yResolutionCode = RTGetResolution(yPels);
    record.bitsPerPixel = kWorkingBits;

    const int bits = bmp::bitCount(bitmap);
    if (bits == 1)
        return 1;
    if ((bits != 4 && bits != 8 && bits != 24) || BMPGetTotalSize(bitmap) == 0)
        return 0;
    // An 8-bit bitmap is searched in place; other depths get a temporary grey copy, freed after
    // the search.
    uint8_t* working = bits == 4 ? greyFrom4(bitmap) : bits == 24 ? greyFrom24(bitmap) : bitmap;
    if (!working)
        return 0;
    const int32_t width = bmp::width(bitmap), height = bmp::height(bitmap);
    int32_t bl[2], br[2], tr[2], tl[2], windowWidth, windowHeight;
    float base, side, score;
    const int found = RTGetCornersEx(pixelsOf(working), width, height, 1, &record, bl, br, tr, tl, &windowWidth,
                                     &windowHeight, &base, &side, &score);
    if (working != bitmap)
        BMPFree_globalAlloc(working);
    if (!found) {
        // With no minimum size there is no fallback window, and the image is left uncut.
        if (minimumWidth == 0 && minimumHeight == 0)
            return 0;
        record.originX = kDefaultOriginX;
        record.originY = kDefaultOriginY;
        record.baseAngle = 0.0f;
        record.sideAngle = kHalfPi;
        record.originCorner = 0;
        // The fallback width lies halfway between the image width and the minimum width, so 1000
        // and 677 give 838; the height is the minimum height.
        record.windowWidth = static_cast<int32_t>((static_cast<int64_t>(width) + minimumWidth) / 2);
        record.windowHeight = minimumHeight;
    }
    if (record.windowWidth < minimumWidth)
        record.windowWidth = minimumWidth;
    if (record.windowHeight < minimumHeight)
        record.windowHeight = minimumHeight;
    record.windowGiven = 1;

    // The second cut starts from the same record as the first, because the record is restored from
    // this copy before it.
    const RTAdjustParams window = record;
    uint8_t* cut = cutBitmap(bitmap, &record);
    if (!cut)
        return 0;
    replace(first, cut);
    if (second && *second) {
        record = window;
        uint8_t* secondCut = cutBitmap(*second, &record);
        // A failed second cut leaves the second image as it was, and the call still returns 1.
        if (secondCut)
            replace(second, secondCut);
    }
    return 1;
}

int AlignImage(uint8_t* pDIB, uint8_t* pDIB2, int cardFlag, size_t blockSize, size_t secondBlockSize)
{
    TraceText("AlignImage()  pDIB = %#lx, pDIB2 = %#lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pDIB)),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pDIB2)));
    if (!pDIB)
        return 0;
    // Without cardFlag 1 there is no minimum size, so a failed corner search leaves the image
    // uncut.
    const int minimumWidthMm = cardFlag == 1 ? kCardWidthMm : 0;
    const int minimumHeightMm = cardFlag == 1 ? kCardHeightMm : 0;

    // Nothing is copied before the header has been checked: the block's size is known only from it.
    const int bits = bmp::bitCount(pDIB);
    if (bits == 1 || !straightenedResolution(bmp::xPelsPerMeter(pDIB), yPelsPerMeter(pDIB)))
        return 1;
    // A header that claims more than its block holds is not read.
    const size_t total = BMPGetTotalSize(pDIB);
    if ((bits != 4 && bits != 8 && bits != 24) || total == 0 || total > blockSize)
        return 0;
    // A second image is cut only when it has the same depth and a usable header.
    const size_t total2 = pDIB2 && bmp::bitCount(pDIB2) == bits ? BMPGetTotalSize(pDIB2) : 0;
    // A second image that fails these checks is dropped, and the first is aligned alone.
    if (total2 == 0 || total2 > secondBlockSize)
        pDIB2 = nullptr;

    saveTraceImage("Before", pDIB, false);
    if (pDIB2)
        saveTraceImage("Before", pDIB2, true);
    uint8_t* work = workingCopy(pDIB, total);
    uint8_t* work2 = pDIB2 ? workingCopy(pDIB2, total2) : nullptr;
    int rc = 0;
    // With a second image, both copies must exist before any work is done.
    if (work && (!pDIB2 || work2)) {
        TraceText("AlignImage() - call RTAdjustBitmap");
        rc = RTAdjustBitmap(&work, &work2, minimumThreshold, convolutionThreshold, minimumWidthMm, minimumHeightMm);
        TraceText("AlignImageEx( rc = %d ) - Bitmap biWidth = %d, biHeight = %d, biSizeImage = %d", rc,
                  bmp::width(work), bmp::height(work), static_cast<int>(bmp::sizeImage(work)));
        // A straightened window can be larger than the scanned bitmap (corners beyond its edges): it uses
        // the block's spare room, and one that would not fit leaves the original where it is.
        const size_t new1 = BMPGetTotalSize(work);
        const size_t new2 = work2 ? BMPGetTotalSize(work2) : 0;
        // A result that is empty or larger than its block is discarded, and both caller images
        // stay as they were.
        if (rc == 1 && (new1 == 0 || new1 > blockSize || (pDIB2 && (new2 == 0 || new2 > secondBlockSize))))
            rc = 0;
        if (rc == 1) {
            // Results are copied back in place into the caller's blocks, which therefore end up
            // holding the straightened bitmaps.
            memcpy(pDIB, work, new1);
            if (pDIB2)
                memcpy(pDIB2, work2, new2);
        }
    }
    BMPFree_globalAlloc(work);
    BMPFree_globalAlloc(work2);

    saveTraceImage("After", pDIB, false);
    if (pDIB2)
        saveTraceImage("After", pDIB2, true);
    ++trace_NrImage;
    return rc;
}
