/*
 * Computes, from raw samples and calibration tables, the images the ZO40 tests compare the library
 * against. expectedSide calibrates each sample and lays the scan lines out as columns. Modes 5 and
 * 3 shrink a bitmap to two thirds, turning each 3 × 3 block into 2 × 2 pixels through twoThirds
 * and blockRow, and differ in how they read columns past the width; mode 20 only shifts. readBlock
 * turns a library image block into the same Grey form.
 */
#include "Zo40Expect.h"

#include "scanner/src/Bitmap.h"

#include <algorithm>

Grey expectedSide(const usbsim::ScanLines& scan, const Calibration& cal, bool rear)
{
    Grey g;
    g.width = scan.lines;
    g.height = usbsim::kZo40Pixels;
    g.px.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), 0);
    const std::vector<uint8_t>& samples = rear ? scan.rear : scan.front;
    for (int t = 0; t < scan.lines; ++t) {
        for (int p = 0; p < usbsim::kZo40Pixels; ++p) {
            int s = samples[static_cast<size_t>(t) * usbsim::kZo40Pixels + static_cast<size_t>(p)];
            // Example: sample 180 with dark 0 and gain 128 gives 180. Sample 10 with dark 20
            // floors at 0 before the gain, so no negative value reaches the clamp below.
            int v = std::max(0, s - cal.dark[static_cast<size_t>(p)]) * cal.gain[static_cast<size_t>(p)] / 128;
            g.at(rear ? t : scan.lines - 1 - t, p) = std::min(v, 255);
        }
    }
    return g;
}

namespace {

int rowLength8(int w)
{
    return (w + 3) / 4 * 4;
}

// The source value at (x, y) with the padding bytes of a row being 0.
int padded(const Grey& s, int x, int y)
{
    return x < s.width ? s.at(x, y) : 0;
}

int filter(float sum)
{
    // The four weights of each output pixel sum to 1 + 0.5 + 0.5 + 0.25 = 2.25, so a flat area
    // keeps its value: four 180s give 405 / 2.25 = 180. Fractions are cut toward zero.
    return static_cast<int>(static_cast<double>(sum) / 2.25);
}

// The 2 × 2 result pixels of block (j, k), given a value reader for (column, row of the block).
template <typename Value> void twoThirds(Value value, int out[2][2])
{
    float a = value(0, 0), b = value(1, 0), c = value(2, 0);
    float d = value(0, 1), e = value(1, 1), f = value(2, 1);
    float g = value(0, 2), h = value(1, 2), i = value(2, 2);
    out[0][0] = filter(a + b / 2.0f + d / 2.0f + e / 4.0f);
    out[0][1] = filter(b / 2.0f + c + e / 4.0f + f / 2.0f);
    out[1][0] = filter(d / 2.0f + e / 4.0f + g + h / 2.0f);
    out[1][1] = filter(e / 4.0f + f / 2.0f + h / 2.0f + i);
}

// Source row 3k + r, where a row at or beyond the height repeats the one below it.
int blockRow(const Grey& s, int k, int r)
{
    int y = 3 * k + r;
    // Height 10, k = 3, r = 2: y = 11 steps down to 9.
    while (y >= s.height)
        --y;
    return y;
}

} // namespace

Grey expectedMode5(const Grey& s)
{
    Grey out;
    out.width = 2 * s.width / 3;
    out.height = 2 * s.height / 3;
    out.px.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int Y = 0; Y < out.height; ++Y) {
        for (int X = 0; X < out.width; ++X) {
            int k = Y / 2, j = X / 2;
            auto value = [&](int dx, int r) {
                int x = 3 * j + dx;
                // Width 11, j = 3: columns 9, 10, 11 are read as 9, 10, 10. A first column at or
                // past the width is kept and reads 0 through padded.
                while (x >= s.width && x > 3 * j) // c from b, b from a
                    --x;
                return static_cast<float>(padded(s, x, blockRow(s, k, r)));
            };
            int q[2][2];
            twoThirds(value, q);
            out.at(X, Y) = q[Y % 2][X % 2];
        }
    }
    return out;
}

Grey expectedMode3(const Grey& s)
{
    const int Rs = rowLength8(s.width);
    Grey out;
    out.width = 2 * s.width / 3;
    out.height = 2 * s.height / 3;
    out.px.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int Y = 0; Y < out.height; ++Y) {
        for (int X = 0; X < out.width; ++X) {
            int k = Y / 2, j = X / 2;
            auto value = [&](int dx, int r) {
                // Width 11 gives Rs 12, so block j = 3 reads columns 9, 10 and 11. Column 11 is
                // padding and reads 0, not a copy of column 10 as in mode 5.
                int x = std::min(3 * j + dx, Rs - 1); // beyond the row length: the left neighbour
                return static_cast<float>(padded(s, x, blockRow(s, k, r)));
            };
            int q[2][2];
            twoThirds(value, q);
            // Shifting by 4 maps 0..255 onto 0..15.
            out.at(X, Y) = q[Y % 2][X % 2] >> 4;
        }
    }
    return out;
}

Grey expectedMode20(const Grey& s)
{
    Grey out = s;
    for (int& v : out.px)
        v >>= 4;
    return out;
}

Block readBlock(uint64_t handle)
{
    const auto* b = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(handle));
    Block r;
    r.bits = bmp::bitCount(b);
    r.width = bmp::width(b);
    r.height = bmp::height(b);
    r.ppm = bmp::xPelsPerMeter(b);
    r.sizeImage = bmp::sizeImage(b);
    r.grey.width = r.width;
    r.grey.height = r.height;
    r.grey.px.assign(static_cast<size_t>(r.width) * static_cast<size_t>(r.height), 0);
    // 4-bit rows pack two pixels per byte: width 10 needs 5 bytes, rounded up to 8.
    const int rowLength = r.bits == 4 ? (r.width + 7) / 8 * 4 : (r.width + 3) / 4 * 4;
    const uint8_t* pix = b + (r.bits == 4 ? bmp::kPixels16 : bmp::kPixels256);
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            if (r.bits == 8)
                r.grey.at(x, y) = pix[y * rowLength + x];
            else
                r.grey.at(x, y) = x % 2 == 0 ? pix[y * rowLength + x / 2] >> 4 : pix[y * rowLength + x / 2] & 0x0F;
        }
    }
    return r;
}
