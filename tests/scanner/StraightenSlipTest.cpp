// The straightening of whole images: a synthetic slip turned on a dark background, the images it must
// leave alone, every small size it must get through without hanging, and a skewed QR-bill scanned by the
// simulated ZO40.
#include "scanner/straightening/AlignImage.h"
#include "scanner/straightening/BmpHelpers.h"
#include "scanner/straightening/Corners.h"

#include "scanner/src/Bitmap.h"
#include "scanner/src/BorderRemoval.h"
#include "scanner/src/Va100Image.h"
#include "scanner/src/Zo40Image.h"
#include "recognition/ByteImage.h"
#include "recognition/Recognizer.h"
#include "ScannerFixture.h"
#include "Zo40Expect.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr double kDegree = M_PI / 180.0;
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 4096;

// A light slip with a dark square marker at its bottom-left, turned by `angle` about the image's middle,
// on a dark noisy background. Sizes in millimetres; 8-bit grey, rows from the bottom.
struct Slip
{
    int dpi = 300;
    double angle = 0.0; // radians, counter-clockwise
    double widthMm = 120.0, heightMm = 70.0;
    double markerMm = 8.0, markerInsetMm = 5.0;
    int imageWidth = 0, imageHeight = 0;

    double ppmm() const { return dpi / 25.4; }
    double w() const { return widthMm * ppmm(); }
    double h() const { return heightMm * ppmm(); }
    double cx() const { return imageWidth / 2.0; }
    double cy() const { return imageHeight / 2.0; }

    // A point of the slip (u from its left edge, v from its bottom edge) in image coordinates.
    std::pair<double, double> toImage(double u, double v) const
    {
        const double du = u - w() / 2, dv = v - h() / 2;
        return {cx() + du * std::cos(angle) - dv * std::sin(angle), cy() + du * std::sin(angle) + dv * std::cos(angle)};
    }

    uint8_t valueAt(int x, int y, uint32_t* noise) const
    {
        *noise = *noise * 1664525u + 1013904223u;
        const int jitter = static_cast<int>(*noise >> 27); // 0 .. 31
        const double dx = x + 0.5 - cx(), dy = y + 0.5 - cy();
        const double u = dx * std::cos(angle) + dy * std::sin(angle) + w() / 2;
        const double v = -dx * std::sin(angle) + dy * std::cos(angle) + h() / 2;
        if (u < 0 || v < 0 || u >= w() || v >= h())
            return static_cast<uint8_t>(jitter * 3 / 4); // background up to 23
        const double m0 = markerInsetMm * ppmm(), m1 = (markerInsetMm + markerMm) * ppmm();
        if (u >= m0 && u < m1 && v >= m0 && v < m1)
            return static_cast<uint8_t>(10 + jitter / 2);
        return static_cast<uint8_t>(200 + jitter);
    }

    // An image block of `bits` (4 or 8) with the slip, followed by guard bytes.
    std::vector<uint8_t> block(int bits) const
    {
        const int64_t row = BMPAlignedWidth(bits, imageWidth);
        const int header = BMPGetHeaderSize(bits);
        std::vector<uint8_t> b(static_cast<size_t>(header + row * imageHeight) + kGuardBytes, kGuard);
        std::fill(b.begin(), b.begin() + header + row * imageHeight, 0);
        if (bits == 8)
            NSetInfoBmap_GR256(b.data(), imageWidth, imageHeight, static_cast<int16_t>(dpi));
        else
            NSetInfoBmap_GR16(b.data(), imageWidth, imageHeight, dpi);
        uint8_t* px = b.data() + header;
        uint32_t noise = 12345;
        for (int y = 0; y < imageHeight; ++y)
            for (int x = 0; x < imageWidth; ++x) {
                const uint8_t v = valueAt(x, y, &noise);
                if (bits == 8)
                    px[y * row + x] = v;
                else
                    px[y * row + x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? (v >> 4) << 4 : v >> 4);
            }
        return b;
    }
};

Slip slipAt(int dpi, double degrees)
{
    Slip s;
    s.dpi = dpi;
    s.angle = degrees * kDegree;
    s.imageWidth = static_cast<int>(150.0 * s.ppmm());
    s.imageHeight = static_cast<int>(100.0 * s.ppmm());
    return s;
}

size_t footprint(const std::vector<uint8_t>& b)
{
    return BMPGetTotalSize(b.data());
}

// Grey level 0..255 of pixel (x, y) of a 4- or 8-bit block.
int greyAt(const uint8_t* b, int x, int y)
{
    const int bits = bmp::bitCount(b);
    const uint8_t* row = BMPGetPointer2Pixel(b) + static_cast<int64_t>(y) * BMPAlignedWidth(bits, bmp::width(b));
    if (bits == 8)
        return row[x];
    return 17 * (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
}

TEST(StraightenSlip, CornersAndAngleOfATurnedSlip)
{
    for (int dpi : {200, 300})
        for (int degrees = -3; degrees <= 3; ++degrees) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, " << degrees << " degrees");
            const Slip slip = slipAt(dpi, degrees);
            std::vector<uint8_t> b = slip.block(8);
            RTAdjustParams record{};
            uint16_t histogram[256] = {};
            record.minimumThreshold = minimumThreshold;
            record.convolutionThreshold = convolutionThreshold;
            record.histogram = histogram;
            record.xResolutionCode = record.yResolutionCode = RTGetResolution(bmp::xPelsPerMeter(b.data()));
            record.bitsPerPixel = 8;
            int32_t bl[2], br[2], tr[2], tl[2], w, h;
            float base, side, score;
            ASSERT_EQ(RTGetCornersEx(BMPGetPointer2Pixel(b.data()), slip.imageWidth, slip.imageHeight, 1, &record, bl,
                                     br, tr, tl, &w, &h, &base, &side, &score),
                      1);
            const double bottom = record.originCorner == 1 ? base - 3.1415629 : base;
            EXPECT_NEAR(bottom, slip.angle, 0.1 * kDegree);
            const std::pair<double, double> expected[4] = {slip.toImage(0, 0), slip.toImage(slip.w(), 0),
                                                           slip.toImage(slip.w(), slip.h()),
                                                           slip.toImage(0, slip.h())};
            const int32_t* found[4] = {bl, br, tr, tl};
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(found[k][0], expected[k].first - 0.5, 3.0) << "corner " << k;
                EXPECT_NEAR(found[k][1], expected[k].second - 0.5, 3.0) << "corner " << k;
            }
            // The width is taken one pixel short of the corner distance, from corner pixel to corner pixel.
            EXPECT_NEAR(w, slip.w() - 2, 3.0);
            EXPECT_NEAR(h, slip.h() - 1, 3.0);
        }
}

TEST(StraightenSlip, ImageIsReplacedByTheUprightSlip)
{
    for (int bits : {8, 4})
        for (int dpi : {200, 300})
            for (int degrees = -3; degrees <= 3; ++degrees) {
                SCOPED_TRACE(testing::Message() << bits << " bit, " << dpi << " dpi, " << degrees << " degrees");
                const Slip slip = slipAt(dpi, degrees);
                std::vector<uint8_t> b = slip.block(bits);
                const size_t original = footprint(b);
                const int32_t ppm = bmp::xPelsPerMeter(b.data());
                ASSERT_EQ(AlignImage(b.data(), nullptr, 0, original, 0), 1);
                const uint8_t* out = b.data();
                EXPECT_EQ(bmp::bitCount(out), bits);
                EXPECT_EQ(bmp::xPelsPerMeter(out), ppm);
                EXPECT_EQ(bmp::get32(out, 28), ppm);
                const int w = bmp::width(out), h = bmp::height(out);
                EXPECT_NEAR(w, slip.w() - 2, 3.0);
                EXPECT_NEAR(h, slip.h() - 1, 3.0);
                ASSERT_EQ(bmp::sizeImage(out), static_cast<uint32_t>(BMPAlignedWidth(bits, w) * h));
                for (size_t i = original; i < b.size(); ++i)
                    ASSERT_EQ(b[i], kGuard) << "spare byte " << i;

                // Upright: paper everywhere inside a small inset, the marker at the bottom-left.
                const double ppmm = slip.ppmm();
                const int inset = 4;
                int dark = 0;
                for (int y = inset; y < h - inset; ++y)
                    for (int x = inset; x < w - inset; ++x) {
                        const double u = x / ppmm, v = y / ppmm;
                        const bool nearMarker = u > 4 && u < 14 && v > 4 && v < 14;
                        dark += !nearMarker && greyAt(out, x, y) < 128;
                    }
                EXPECT_EQ(dark, 0);
                const auto px = [&](double uMm, double vMm) {
                    return greyAt(out, static_cast<int>(uMm * ppmm), static_cast<int>(vMm * ppmm));
                };
                EXPECT_LT(px(9, 9), 64) << "marker";
                EXPECT_GT(px(slip.widthMm - 9, 9), 160);
                EXPECT_GT(px(9, slip.heightMm - 9), 160);
                EXPECT_GT(px(slip.widthMm - 9, slip.heightMm - 9), 160);
            }
}

// Input the straightening must not touch: the block stays byte for byte as it was, guard included.
TEST(StraightenSlip, UnsupportedInputLeavesTheBlockAsItWas)
{
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> prepare;
        int card;
        int result;
    };
    const auto black = [](std::vector<uint8_t>& b) {
        memset(BMPGetPointer2Pixel(b.data()), 3, bmp::sizeImage(b.data()));
    };
    const Case cases[] = {
        {"1-bit", [](std::vector<uint8_t>& b) { bmp::put16(b.data(), 14, 1); }, 0, 1},
        {"16-bit", [](std::vector<uint8_t>& b) { bmp::put16(b.data(), 14, 16); }, 0, 0},
        {"3000 x 4000 pixels per metre", [](std::vector<uint8_t>& b) { bmp::put32(b.data(), 24, 3000), bmp::put32(b.data(), 28, 4000); }, 0, 1},
        {"all black: no corners", black, 0, 0},
        {"image size field too small", [](std::vector<uint8_t>& b) { bmp::setSizeImage(b.data(), 100); }, 0, 0},
        {"zero height", [](std::vector<uint8_t>& b) { bmp::setHeight(b.data(), 0); }, 0, 0},
        {"negative width", [](std::vector<uint8_t>& b) { bmp::setWidth(b.data(), -40); }, 0, 0},
        // The card's default window (808 x 638) is larger than this 600 x 300 image: it would not fit.
        {"card size larger than the block",
         [black](std::vector<uint8_t>& b) {
             black(b);
             bmp::setWidth(b.data(), 600);
             bmp::setHeight(b.data(), 300);
             bmp::setSizeImage(b.data(), 600 * 300);
         },
         1, 0},
    };
    const Slip slip = slipAt(300, 2);
    const std::vector<uint8_t> original = slip.block(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = original;
        c.prepare(b);
        const std::vector<uint8_t> before = b;
        EXPECT_EQ(AlignImage(b.data(), nullptr, c.card, footprint(b), 0), c.result);
        EXPECT_TRUE(b == before);
    }
}

TEST(StraightenSlip, CardWithoutCornersGetsTheDefaultWindow)
{
    Slip slip = slipAt(300, 0);
    slip.imageWidth = 1200;
    slip.imageHeight = 700;
    slip.widthMm = slip.heightMm = 0; // nothing but background
    std::vector<uint8_t> b = slip.block(8);
    ASSERT_EQ(AlignImage(b.data(), nullptr, 1, b.size(), 0), 1);
    EXPECT_EQ(bmp::width(b.data()), (1200 + 1016) / 2);
    EXPECT_EQ(bmp::height(b.data()), 638);
}

// A slip wider and taller than the scanned area, turned 6 degrees: its corners lie beyond the bitmap's
// edges, so the straightened window takes a few kilobytes more than the bitmap. It is written back when
// the block's spare room holds it; in a block one byte too small the bitmap stays as it was scanned.
Slip slipBeyondTheScan(int dpi)
{
    Slip slip = slipAt(dpi, 6);
    slip.imageWidth = static_cast<int>(116 * slip.ppmm()) / 4 * 4;
    slip.imageHeight = static_cast<int>(70 * slip.ppmm());
    return slip;
}

TEST(StraightenSlip, WindowLargerThanTheBitmapUsesTheSpareRoom)
{
    for (int bits : {8, 4}) {
        SCOPED_TRACE(testing::Message() << bits << " bit");
        const std::vector<uint8_t> scanned = slipBeyondTheScan(300).block(bits);
        const size_t bitmap = footprint(scanned);
        std::vector<uint8_t> roomy(2 * bitmap);
        std::copy(scanned.begin(), scanned.begin() + static_cast<std::ptrdiff_t>(bitmap), roomy.begin());
        ASSERT_EQ(AlignImage(roomy.data(), nullptr, 0, roomy.size(), 0), 1);
        const size_t window = footprint(roomy);
        ASSERT_GT(window, bitmap);
        ASSERT_LT(window, bitmap + 7000) << "within the spare room of a ZO40 block";

        for (const size_t block : {window, window - 1}) {
            std::vector<uint8_t> b(block + kGuardBytes, kGuard);
            std::fill(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(block), 0);
            std::copy(scanned.begin(), scanned.begin() + static_cast<std::ptrdiff_t>(bitmap), b.begin());
            const std::vector<uint8_t> before = b;
            if (block == window) {
                EXPECT_EQ(AlignImage(b.data(), nullptr, 0, block, 0), 1);
                EXPECT_TRUE(std::equal(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(window), roomy.begin()));
            } else {
                EXPECT_EQ(AlignImage(b.data(), nullptr, 0, block, 0), 0);
                EXPECT_TRUE(b == before) << "the scanned bitmap stays";
            }
            for (size_t i = block; i < b.size(); ++i)
                ASSERT_EQ(b[i], kGuard) << "guard byte " << i - block << " behind a block of " << block;
        }
    }
}

// The builders hand their block's size to the straightening: the window larger than the bitmap above is
// written back on the ZO40 (7000 spare bytes) and on the VA100 when it straightens (10000).
TEST(StraightenSlip, BuildersStraightenIntoTheirBlocksSpareRoom)
{
    const auto straightenedWithRoom = [](const std::vector<uint8_t>& scanned) {
        std::vector<uint8_t> roomy(2 * footprint(scanned));
        std::copy(scanned.begin(), scanned.begin() + static_cast<std::ptrdiff_t>(footprint(scanned)), roomy.begin());
        EXPECT_EQ(AlignImage(roomy.data(), nullptr, 0, roomy.size(), 0), 1);
        EXPECT_GT(footprint(roomy), footprint(scanned));
        return roomy;
    };
    {
        SCOPED_TRACE("ZO40, 300 dpi");
        const std::vector<uint8_t> scanned = slipBeyondTheScan(300).block(8);
        // Then the black corners outside the scan are cropped with the ZO40's limits at 300 dpi.
        std::vector<uint8_t> expected = straightenedWithRoom(scanned);
        const BlackLimits limits{342, 342, 162};
        removeBorders(expected.data(), limits,
                      {BorderPass::BottomRows, BorderPass::LeftColumns, BorderPass::RightColumns,
                       BorderPass::DocumentEnd});
        const size_t blockSize = footprint(scanned) + 7000;
        std::vector<uint8_t> block(blockSize);
        std::copy(scanned.begin(), scanned.begin() + static_cast<std::ptrdiff_t>(footprint(scanned)), block.begin());
        ClearAllBlack_Zo40(block.data(), blockSize);
        ASSERT_EQ(footprint(block), footprint(expected));
        EXPECT_TRUE(std::equal(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(footprint(block)),
                               expected.begin()));
    }
    {
        SCOPED_TRACE("VA100, 200 dpi, ClearBlack 2");
        const std::vector<uint8_t> scanned = slipBeyondTheScan(200).block(8);
        const int width = bmp::width(scanned.data()), height = bmp::height(scanned.data());
        // The unit's raw columns: the first one received is the bitmap's rightmost, bottom row first.
        std::vector<uint8_t> raw;
        const uint8_t* pixels = scanned.data() + bmp::kPixels256;
        for (int x = width - 1; x >= 0; --x)
            for (int y = 0; y < height; ++y)
                raw.push_back(pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
        std::vector<uint8_t> expected = straightenedWithRoom(scanned);
        ClearAllBlack(expected.data());
        DV_HIMAGE image = 0;
        ASSERT_EQ(Smazzatura(static_cast<uint32_t>(raw.size()), static_cast<uint32_t>(height), raw.data(), &image,
                             nullptr, 5, kSmazzaturaFront, 2),
                  0);
        const auto* built = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(image));
        ASSERT_EQ(BMPGetTotalSize(built), footprint(expected));
        EXPECT_TRUE(std::equal(built, built + footprint(expected), expected.begin()));
        free(reinterpret_cast<void*>(static_cast<uintptr_t>(image)));
    }
}

TEST(StraightenSlip, SecondImageIsCutWithTheFirstImagesWindow)
{
    const Slip slip = slipAt(200, 2);
    std::vector<uint8_t> first = slip.block(8);
    std::vector<uint8_t> second = first;
    ASSERT_EQ(AlignImage(first.data(), second.data(), 0, footprint(first), footprint(second)), 1);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + footprint(first), second.begin()));
}

// A left or right probe weighs each pixel with the rows above and below it over the probe's whole band.
// Here the first probed row is dark; in the second, a dim edge (60) lies on a bright row below (200)
// and meets the slip's full brightness (255) ten columns further in. With the row below in the
// response the hit is the dim edge; without it, the probe would take the bright part.
TEST(StraightenSlip, SideProbeHitsWhereTheRowBelowCounts)
{
    const int width = 60, height = 40;
    const int16_t first = 50, second = 70;
    struct Case
    {
        const char* name;
        int finderSide, kernelDirection;
        ProbeWindow window;
        int edge, step; // the edge's column and the direction into the slip
        int32_t hitX;
    };
    const Case cases[] = {
        {"left", kFindLeft, kKernelLeft, {0, 10, 40, 6, first, second}, 10, 1, 10},
        {"right", kFindRight, kKernelRight, {-(width - 1), 10, 0, 6, first, second}, width - 1 - 10, -1, -(width - 1 - 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> px(static_cast<size_t>(width) * height, 0);
        auto at = [&](int x, int y) -> uint8_t& { return px[static_cast<size_t>(y) * width + static_cast<size_t>(x)]; };
        for (int k = 0; c.edge + k * c.step >= 0 && c.edge + k * c.step < width; ++k) {
            const int x = c.edge + k * c.step;
            at(x, 11) = 200;
            at(x, 12) = k < 10 ? 60 : 255;
        }
        SamplingProperty sampling{};
        sampling.height = height;
        fillKernelMatrixConvolution3x3(c.kernelDirection);
        EdgePoint hit{};
        ASSERT_EQ(GetCorner_classic(px.data(), 0, c.finderSide, width, &sampling, &hit, c.window), 1);
        EXPECT_EQ(hit.x, c.hitX);
        EXPECT_EQ(hit.y, 12);
        EXPECT_EQ(static_cast<int>(hit.response), 80) << "(8 x 60 + 8 x 200) / 26";
    }
}

// A clock track of dark and light marks 2 mm long along the first five columns.
TEST(StraightenSlip, ClockTrackRuns)
{
    struct Case
    {
        const char* what;
        std::vector<int> runs; // lengths in rows, alternately dark and light from row 0
        bool accepted;
        int blackRuns;
    };
    std::vector<int> regular(20, 24), thirty(20, 24), more(20, 24), many(250, 24);
    // 8 inner dark and 10 light runs are examined: 5 bad ones pass, 6 are more than 30 %.
    for (int i : {1, 3, 5, 7, 9})
        thirty[i] = 40;
    for (int i : {1, 3, 5, 7, 9, 11})
        more[i] = 40;
    const Case cases[] = {
        {"regular", regular, true, 10},
        {"a few runs too long", thirty, true, 10},
        {"too many runs too long", more, false, 0},
        {"more than 100 runs of each colour", many, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int height = 0;
        for (int r : c.runs)
            height += r;
        const int width = 8, row = 8;
        std::vector<uint8_t> px(static_cast<size_t>(row) * height, 0);
        int y = 0;
        for (size_t k = 0; k < c.runs.size(); ++k)
            for (int i = 0; i < c.runs[k]; ++i, ++y)
                memset(&px[static_cast<size_t>(y) * row], k % 2 == 0 ? 20 : 230, width);
        ClockTrack track;
        ASSERT_EQ(microHole_FindPattern(px.data(), width, height, 8, 11811, &track), 1);
        EXPECT_EQ(track.blackCount, c.blackRuns);
        if (c.accepted) {
            EXPECT_EQ(track.whiteCount, c.blackRuns);
        }
    }
    // Exactly 30 % bad runs pass, one more fails (in integers, no rounding at the border).
    ClockTrack t{};
    t.blackCount = 12; // 10 inner
    t.whiteCount = 10;
    for (int i = 0; i < 12; ++i)
        t.black[i] = {i * 48, i * 48 + 23};
    for (int i = 0; i < 10; ++i)
        t.white[i] = {i * 48 + 24, i * 48 + 47};
    for (int i = 0; i < 6; ++i)
        t.white[i].last += 20;
    EXPECT_TRUE(VerifyPattern(&t, 11811)) << "6 of 20";
    t.black[1].last += 20;
    EXPECT_FALSE(VerifyPattern(&t, 11811)) << "7 of 20";
    // A track in an image narrower than five columns is not searched.
    ClockTrack none;
    EXPECT_EQ(microHole_FindPattern(std::vector<uint8_t>(4 * 100, 200).data(), 4, 100, 8, 11811, &none), 1);
    EXPECT_EQ(none.blackCount + none.whiteCount, 0);
}

// Runs `work` on a thread of its own; false when it has not finished within the bound (the thread is then
// left behind and the process ends with the failure).
bool finishesWithin(std::chrono::seconds bound, std::function<void()> work)
{
    struct Shared
    {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, work] {
        work();
        std::lock_guard<std::mutex> lock(shared->m);
        shared->done = true;
        shared->cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(shared->m);
    return shared->cv.wait_for(lock, bound, [&] { return shared->done; });
}

// An 8-bit block of the size with a light rectangle over the middle 60 % (or all dark), guard bytes behind.
std::vector<uint8_t> plainBlock(int width, int height, int dpi, bool withPaper)
{
    const int64_t row = BMPAlignedWidth(8, width);
    const size_t total = static_cast<size_t>(bmp::kPixels256 + row * height);
    std::vector<uint8_t> b(total + kGuardBytes, kGuard);
    std::fill(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(total), 0);
    NSetInfoBmap_GR256(b.data(), width, height, static_cast<int16_t>(dpi));
    uint8_t* px = b.data() + bmp::kPixels256;
    for (int y = height / 5; withPaper && y < height - height / 5; ++y)
        memset(px + y * row + width / 5, 220, static_cast<size_t>(width - 2 * (width / 5)));
    return b;
}

// Widths and heights from 1 to 1296 pixels: every size around the bands where the probes could not move
// and at both ends, every fourth one between. Each straightening ends, and reads and writes stay inside
// the block.
TEST(StraightenSlip, EverySizeEnds)
{
    // A dark image is what kept the probes going round in the bands; those sizes run both ways.
    const auto inBands = [](int n) { return n >= 75 && n <= 265; };
    std::vector<std::pair<int, int>> sizes;
    for (int n = 1; n <= 1296; ++n) {
        if (!inBands(n) && n > 16 && n < 1280 && n % 4 != 0)
            continue;
        sizes.push_back({n, 300});
        sizes.push_back({300, n});
    }
    for (int dpi : {200, 300})
        for (bool paper : {true, false})
            for (const auto& size : sizes) {
                if (!paper && !inBands(size.first) && !inBands(size.second))
                    continue;
                auto block = std::make_shared<std::vector<uint8_t>>(plainBlock(size.first, size.second, dpi, paper));
                const size_t original = footprint(*block);
                const bool ended =
                    finishesWithin(std::chrono::seconds(60), [block, original] { AlignImage(block->data(), nullptr, 0, original, 0); });
                if (!ended) {
                    ADD_FAILURE() << "straightening of " << size.first << " x " << size.second << " at " << dpi
                                  << " dpi did not end";
                    std::_Exit(1);
                }
                for (size_t i = original; i < block->size(); ++i)
                    ASSERT_EQ((*block)[i], kGuard) << size.first << " x " << size.second;
            }
}

// ---- the simulated ZO40 ----

class StraightenZo40 : public ScannerTest
{
};

// A QR-bill payment part fed 2 degrees skewed comes back straight, and its code reads.
TEST_F(StraightenZo40, SkewedBillComesOutStraight)
{
    QImage bill(testsupport::fixture("/qrbills/set-b/qrbill_ex1.png"));
    ASSERT_FALSE(bill.isNull());
    const QByteArray payload = testsupport::readFile(testsupport::fixture("/qrbills/set-b/qrbill_ex1-png.payload.txt"));
    // Scaled so that the turned slip still fits the sensor's 1296 rows.
    const QSize slipSize(bill.width() * 85 / 100, bill.height() * 85 / 100);
    QImage page(slipSize.width() + 200, 1240, QImage::Format_Grayscale8);
    page.fill(0);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(page.width() / 2.0, page.height() / 2.0);
        painter.rotate(2.0);
        painter.drawImage(QRectF(-slipSize.width() / 2.0, -slipSize.height() / 2.0, slipSize.width(), slipSize.height()),
                          bill.convertToFormat(QImage::Format_Grayscale8));
    }
    auto unit = plugZo40();
    const int16_t handle = connectZo40();
    unit->feedScan(usbsim::zo40ScanPage(page.constBits(), page.width(), page.height(), page.bytesPerLine()));
    long nr = 0;
    ASSERT_EQ(DVDocHandle(handle, nullptr, 0, 0, 0, 'F', 21, 0, 1, 'G', 0, &nr, 0, 0), 0);
    DV_HIMAGE front = 0;
    ASSERT_EQ(DVReadImage(handle, nullptr, 1, 'F', 0, 0, &front, nullptr, nullptr, nullptr), 0);
    const Block f = readBlock(front);
    EXPECT_NEAR(f.width, slipSize.width(), 6);
    EXPECT_NEAR(f.height, slipSize.height(), 6);
    // Straight: the rows next to the bottom and the top edge are paper from end to end, where a slip
    // left 2 degrees skewed would show a dark wedge.
    for (int y : {2, f.height - 3}) {
        int dark = 0;
        for (int x = 3; x < f.width - 3; ++x)
            dark += f.grey.at(x, y) < 100;
        EXPECT_LT(dark, f.width / 100) << "row " << y;
    }
    QByteArray top;
    for (int y = f.height - 1; y >= 0; --y)
        for (int x = 0; x < f.width; ++x)
            top.append(static_cast<char>(f.grey.at(x, y)));
    Recognizer recognizer(nullptr, QByteArray(), false);
    EXPECT_EQ(recognizer.readQrCode(ByteImage(static_cast<unsigned short>(f.width), static_cast<unsigned short>(f.height), top), nullptr), payload);
    DVFreeImage(nullptr, &front);
}

} // namespace
