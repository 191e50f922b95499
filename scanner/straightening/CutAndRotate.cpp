/*
 * Cuts a rotated window out of an 8-bit grey source into a new zero-filled buffer and turns it
 * upright. RTAdjustImageExi derives the window size from the record's window and margins and hands
 * it to CutAndRotateWindow, which allocates the aligned output and picks RotateLT or RotateRT by
 * the origin corner. Both walks take their direction steps, moved origin and bounds from walkOf.
 * They advance a 14-bit fixed-point position one base step per output pixel and one side step per
 * row, and feed each in-bounds 2 x 2 neighbourhood through interpolate and store. rotateBitmap
 * wraps the cut in a new bitmap, and a file-wide counter numbers the successful cuts.
 */
#include "CutAndRotate.h"

#include "scanner/src/Bitmap.h"
#include "BmpHelpers.h"
#include "StraighteningDebug.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int kMaximumGrey = 255;
constexpr int kFractionShift = 10; // 1/16 pixel out of the 14 fraction bits
constexpr int kSubSteps = 16;

// Incremented once per successful RTAdjustImageExi; RTCutCounter and the debug image names read
// it.
int s_cutCounter = 0;

// Bilinear mean of the 2 x 2 pixels at p with weights in 1/16 pixel.
inline int interpolate(const uint8_t* p, int64_t rowOffset, int64_t fx, int64_t fy)
{
    // The four weights always sum to 16 x 16 = 256, so the shift by 8 gives a weighted mean in
    // 0..255. Example: fx = 8, fy = 0 weighs p[0] and p[1] by 128 each, giving (p[0] + p[1]) / 2
    // rounded down.
    const int64_t v = ((kSubSteps - fx) * (kSubSteps - fy) * p[0] + fx * (kSubSteps - fy) * p[1] +
                       (kSubSteps - fx) * fy * p[rowOffset] + fx * fy * p[rowOffset + 1]) >>
                      8;
    return static_cast<int>(v);
}

inline void store(const RotateArgs& a, uint8_t* out, int value)
{
    // Clamping comes before the 16-grey conversion, which keeps only the high nibble, so converted
    // values lie in 0..15 and the histogram is indexed by that range.
    if (value > a.maximumGrey)
        value = a.maximumGrey;
    if (a.convertTo16Grey)
        value = (value & 0xF0) >> 4;
    *out = static_cast<uint8_t>(value);
    if (a.histogram)
        ++a.histogram[value];
}

struct Origin
{
    int64_t x, y;
};

// The origin moved by the margins along the side and the base direction.
Origin movedOrigin(const RotateArgs& a, int64_t c1, int64_t s1, int64_t c2, int64_t s2)
{
    int64_t ox = a.originX, oy = a.originY;
    // Each move adds the margin times a fixed-point direction and shifts back, flooring to whole
    // pixels: marginBottom along the side direction first, then marginLeft along the base.
    // Example: origin (100, 50) with a quarter-turn side angle gives c2 = 0 and s2 = 16384, so
    // marginBottom 10 moves it to (100, 60).
    ox = (ox * kFixedOne + a.marginBottom * c2) >> kFixedShift;
    oy = (oy * kFixedOne + a.marginBottom * s2) >> kFixedShift;
    ox = (ox * kFixedOne + a.marginLeft * c1) >> kFixedShift;
    oy = (oy * kFixedOne + a.marginLeft * s1) >> kFixedShift;
    return {ox, oy};
}

// What both walks share: the direction steps, the moved origin, the source and output strides, and
// the limits of the 2 x 2 neighbourhood inside the source.
struct Walk
{
    int64_t c1, s1, c2, s2;
    Origin origin;
    int64_t rowOffset, outRow, xLimit, yLimit;
};

Walk walkOf(const RotateArgs& a)
{
    Walk k{};
    CreateSystemBase(&k.c1, &k.s1, &k.c2, &k.s2, a.baseAngle, a.sideAngle);
    k.origin = movedOrigin(a, k.c1, k.s1, k.c2, k.s2);
    // rowOffset reaches the lower row of the 2 x 2 neighbourhood; xLimit and yLimit keep the
    // neighbourhood's right and lower pixels inside the source.
    k.rowOffset = a.sourceRowLength * a.yStep;
    // The output stride is the aligned 8-bit width, the same one CutAndRotateWindow allocates
    // with.
    k.outRow = BMPAlignedWidth(8, a.windowWidth);
    k.xLimit = a.sourceRowLength - 2 * a.xStep;
    k.yLimit = a.sourceHeight - 2 * a.yStep;
    return k;
}

void traceCut(const RotateArgs& a, const char* name)
{
    if (!RTDebugEnabled())
        return;
    RTDebugText("RotateTrace.txt",
                "\n%s parameters:\n\torigin = (%d, %d)\n\twindow = %d x %d\n\tmargins left %d bottom %d\n"
                "\tsteps = %d, %d\n\tangles base %f side %f\n\tsource row length %lld height %lld\n",
                name, a.originX, a.originY, a.windowWidth, a.windowHeight, a.marginLeft, a.marginBottom, a.xStep,
                a.yStep, static_cast<double>(a.baseAngle), static_cast<double>(a.sideAngle),
                static_cast<long long>(a.sourceRowLength), static_cast<long long>(a.sourceHeight));
}

} // namespace

void CreateSystemBase(int64_t* c1, int64_t* s1, int64_t* c2, int64_t* s2, float baseAngle, float sideAngle)
{
    // Truncated toward zero in 14 fraction bits: angle 0 gives c = 16384 and s = 0, so one base
    // step moves one pixel right.
    const float one = static_cast<float>(kFixedOne);
    *c1 = static_cast<int64_t>(static_cast<float>(std::cos(static_cast<double>(baseAngle))) * one);
    *s1 = static_cast<int64_t>(static_cast<float>(std::sin(static_cast<double>(baseAngle))) * one);
    *c2 = static_cast<int64_t>(static_cast<float>(std::cos(static_cast<double>(sideAngle))) * one);
    *s2 = static_cast<int64_t>(static_cast<float>(std::sin(static_cast<double>(sideAngle))) * one);
}

void RotateLT(const RotateArgs& a)
{
    traceCut(a, "RotateLT");
    const Walk k = walkOf(a);
    const int64_t c1 = k.c1, s1 = k.s1, c2 = k.c2, s2 = k.s2, rowOffset = k.rowOffset, outRow = k.outRow;
    const int64_t xLimit = k.xLimit, yLimit = k.yLimit;
    int64_t X0 = (k.origin.x * a.xStep) * kFixedOne;
    int64_t Y0 = k.origin.y * kFixedOne;
    for (int64_t r = 0; r < a.windowHeight; ++r) {
        uint8_t* out = a.destination + r * outRow;
        int64_t X = X0, Y = Y0;
        for (int64_t c = 0; c < a.windowWidth; ++c) {
            const int64_t xi = X >> kFixedShift, yi = Y >> kFixedShift;
            // Samples whose neighbourhood would leave the source, including row and column 0, are
            // skipped and keep the destination's prior content, which after CutAndRotateWindow's
            // allocation is zero.
            if (xi > 0 && yi > 0 && xi < xLimit && yi < yLimit) {
                // X >> 10 keeps 4 fraction bits, so fx is the 1/16 pixel offset in 0..15. Example:
                // X = 5.5 pixels = 90112 gives 88 - 5 x 16 = 8.
                const int64_t fx = (X >> kFractionShift) - kSubSteps * xi;
                const int64_t fy = (Y >> kFractionShift) - kSubSteps * yi;
                store(a, out + c, interpolate(a.source + yi * a.sourceRowLength + xi, rowOffset, fx, fy));
                // Only in-bounds steps are scaled by xStep; out of bounds the position moves one
                // unscaled base step.
                X += c1 * a.xStep;
            } else {
                X += c1;
            }
            Y += s1;
        }
        // Row starts move one side step, with only the Y part scaled by yStep.
        X0 += c2;
        Y0 += s2 * a.yStep;
    }
}

void RotateRT(const RotateArgs& a)
{
    traceCut(a, "RotateRT");
    const Walk k = walkOf(a);
    const int64_t c1 = k.c1, s1 = k.s1, c2 = k.c2, s2 = k.s2, rowOffset = k.rowOffset, outRow = k.outRow;
    const int64_t xLimit = k.xLimit, yLimit = k.yLimit;
    // The row start is the far end, windowWidth base steps from the moved origin, and each row is
    // walked back toward it.
    int64_t X0 = static_cast<int64_t>(a.windowWidth) * a.xStep * c1 + k.origin.x * kFixedOne;
    int64_t Y0 = static_cast<int64_t>(a.windowWidth) * s1 + k.origin.y * kFixedOne;
    for (int64_t r = 0; r < a.windowHeight; ++r) {
        uint8_t* out = a.destination + r * outRow;
        int64_t X = X0, Y = Y0;
        // j counts down, so output column 0 takes the far-end sample and columns fill left to
        // right as the walk returns toward the origin.
        for (int64_t j = a.windowWidth - 1; j >= 0; --j) {
            const int64_t xi = X >> kFixedShift, yi = Y >> kFixedShift;
            if (xi > 0 && yi > 0 && xi <= xLimit && yi <= yLimit) {
                const int64_t fx = (X >> kFractionShift) - kSubSteps * xi;
                const int64_t fy = (Y >> kFractionShift) - kSubSteps * yi;
                store(a, out + (a.windowWidth - 1 - j),
                      interpolate(a.source + yi * a.sourceRowLength + xi, rowOffset, fx, fy));
                X -= c1 * a.xStep;
            } else {
                X -= c1;
            }
            Y -= s1;
        }
        X0 += c2;
        Y0 += s2 * a.yStep;
    }
}

uint8_t* RTAllocateBuffer(int64_t rowLength, int64_t rows)
{
    if (RTDebugEnabled())
        RTDebugText("RotateTrace.txt", "\nRTAllocateBuffer( %lld, %lld )", static_cast<long long>(rowLength),
                    static_cast<long long>(rows));
    // Dividing rather than multiplying checks that rowLength x rows fits in int32 without the
    // check itself overflowing.
    if (rowLength <= 0 || rows <= 0 || rowLength > std::numeric_limits<int32_t>::max() / rows)
        return nullptr;
    return static_cast<uint8_t*>(calloc(static_cast<size_t>(rowLength * rows), 1));
}

void RTFreeBuffer(uint8_t* block)
{
    free(block);
}

uint8_t* CutAndRotateWindow(const uint8_t* source, int64_t sourceRowLength, int64_t sourceHeight, int32_t originX,
                            int32_t originY, int32_t windowWidth, int32_t windowHeight, int32_t originCorner,
                            int32_t marginLeft, int32_t marginBottom, int32_t xStep, int32_t yStep,
                            int32_t convertTo16Grey, int32_t /*secondOutput*/, uint8_t** /*secondBuffer*/,
                            uint16_t* histogram, float baseAngle, float sideAngle)
{
    // The interpolating twins of a second output are not part of this library: a second output is never
    // asked for, and the second buffer stays as the caller left it.
    uint8_t* buffer = RTAllocateBuffer(BMPAlignedWidth(8, windowWidth), windowHeight);
    if (!buffer)
        return nullptr;
    const RotateArgs args{source,     sourceRowLength, sourceHeight, kMaximumGrey,    originX,
                          originY,    windowWidth,     windowHeight, marginLeft,      marginBottom,
                          xStep,      yStep,           convertTo16Grey, histogram,   buffer,
                          baseAngle,  sideAngle};
    // Origin corner 1 selects the reverse walk; every other value takes RotateLT.
    if (originCorner == 1)
        RotateRT(args);
    else
        RotateLT(args);
    return buffer;
}

uint8_t* RTAdjustImageExi(const uint8_t* pixels, int32_t width, int32_t height, int mode, RTAdjustParams* record,
                          uint8_t** secondBuffer)
{
    // Every cut in this library has its window given by the corner location; a record without one has
    // nothing to cut.
    if (!record->windowGiven)
        return nullptr;
    const int64_t rowLength = BMPAlignedWidth(record->bitsPerPixel, width);
    // The usable width is the window less both side margins: 1000 with margins 20 and 30 gives
    // 950.
    const int64_t windowWidth =
        static_cast<int64_t>(record->windowWidth) - record->marginRight - record->marginLeft;
    int64_t windowHeight = record->windowHeight;
    // Modes 2, 4 and 6 keep the full height and rewrite the record's marginBottom to -marginBottom
    // - windowHeight + 1 (5 and 100 give -104), so the origin moves backward along the side
    // direction; modes 3, 5 and 7 keep both; every other mode subtracts marginTop.
    if (mode == 2 || mode == 4 || mode == 6)
        record->marginBottom = static_cast<int32_t>(-static_cast<int64_t>(record->marginBottom) - windowHeight + 1);
    else if (mode != 3 && mode != 5 && mode != 7)
        windowHeight -= record->marginTop;
    // The record may already hold the rewritten marginBottom when these checks reject the call.
    if (rowLength <= 0 || height <= 0 || windowWidth <= 0 || windowHeight <= 0 ||
        windowWidth > std::numeric_limits<int32_t>::max() || windowHeight > std::numeric_limits<int32_t>::max())
        return nullptr;
    // Steps of 1 sample the source at one pixel per output pixel along both directions.
    uint8_t* buffer = CutAndRotateWindow(
        pixels, rowLength, height, record->originX, record->originY, static_cast<int32_t>(windowWidth),
        static_cast<int32_t>(windowHeight), record->originCorner, record->marginLeft, record->marginBottom, 1, 1,
        record->convertTo16Grey, record->secondOutput, secondBuffer, record->histogram, record->baseAngle,
        record->sideAngle);
    if (!buffer)
        return nullptr;
    // The record now holds the cut size, so a second call with the same record would subtract the
    // margins again.
    record->windowWidth = static_cast<int32_t>(windowWidth);
    record->windowHeight = static_cast<int32_t>(windowHeight);
    // Counted only after a successful cut, so debug images are numbered from 1 in order of
    // success.
    ++s_cutCounter;
    if (RTDebugEnabled()) {
        char name[64];
        snprintf(name, sizeof name, "Cut_%04d.bmp", s_cutCounter);
        RTDebugPixels(name, buffer, record->windowWidth, record->windowHeight);
    }
    return buffer;
}

uint8_t* RTAdjustImageEx(const uint8_t* pixels, int32_t width, int32_t height, int mode, RTAdjustParams* record)
{
    // The second buffer is local and dropped; only the main cut is returned.
    uint8_t* second = nullptr;
    return RTAdjustImageExi(pixels, width, height, mode, record, &second);
}

int rotateBitmap(const uint8_t* bitmap, RTAdjustParams* record, uint8_t** newBitmap)
{
    // The cut samples bytes as grey levels: any other depth would be cut as garbage.
    if (bmp::bitCount(bitmap) != 8 || BMPGetTotalSize(bitmap) == 0)
        return 0;
    // Mode 1 subtracts marginTop from the window height.
    uint8_t* buffer = RTAdjustImageEx(BMPGetPointer2Pixel(bitmap), bmp::width(bitmap), bmp::height(bitmap), 1, record);
    if (!buffer)
        return 0;
    uint8_t* created = BMPCreate_globalAlloc(record->windowWidth, record->windowHeight, 8, bmp::xPelsPerMeter(bitmap),
                                             bmp::get32(bitmap, 28));
    if (!created) {
        RTFreeBuffer(buffer);
        return 0;
    }
    // The cut buffer is released on both paths; on success *newBitmap receives the new bitmap.
    memcpy(BMPGetPointer2Pixel(created), buffer, bmp::sizeImage(created));
    RTFreeBuffer(buffer);
    *newBitmap = created;
    return 1;
}

int RTCutCounter()
{
    return s_cutCounter;
}
