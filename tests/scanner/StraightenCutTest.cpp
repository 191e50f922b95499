// The cut and the edge-line search of the straightening, on hand-set records and point lists.
#include "scanner/straightening/BmpHelpers.h"
#include "scanner/straightening/CutAndRotate.h"
#include "scanner/straightening/Locate.h"

#include "scanner/src/Bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A source of rowLength x height pixels with a value that differs at every position.
std::vector<uint8_t> patterned(int rowLength, int height)
{
    // Values run from 1 to 250 and are never 0, so a sampled pixel always differs from the 0 the
    // cut writes where it finds no source; e.g. (2, 1) gives 1 + (14 + 13) % 250 = 28.
    std::vector<uint8_t> px(static_cast<size_t>(rowLength) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < rowLength; ++x)
            px[static_cast<size_t>(y) * rowLength + x] = static_cast<uint8_t>(1 + (x * 7 + y * 13) % 250);
    return px;
}

// Every field not set here stays zero from value-initialisation, so convertTo16Grey is off unless
// a test turns it on.
RTAdjustParams windowRecord(int ox, int oy, int w, int h, int corner, float base, float side, uint16_t* histogram)
{
    RTAdjustParams r{};
    r.windowGiven = 1;
    r.bitsPerPixel = 8;
    r.originX = ox;
    r.originY = oy;
    r.windowWidth = w;
    r.windowHeight = h;
    r.originCorner = corner;
    r.baseAngle = base;
    r.sideAngle = side;
    r.histogram = histogram;
    return r;
}

// Pixels of a cut with their padded row length; at(c, r) reads column c of row r.
struct Cut
{
    std::vector<uint8_t> px;
    int rowLength;
    int at(int c, int r) const { return px[static_cast<size_t>(r) * rowLength + c]; }
};

// Takes the record by value, copies rowLength x windowHeight bytes out of the library's buffer and
// frees that buffer, so the returned Cut holds its own pixels. The row length is the 4-byte
// aligned width at 8 bits, e.g. 26 columns give 28.
Cut cut(const std::vector<uint8_t>& source, int rowLength, int height, RTAdjustParams record)
{
    uint8_t* buffer = RTAdjustImageEx(source.data(), rowLength, height, 1, &record);
    EXPECT_NE(buffer, nullptr);
    if (!buffer)
        return {{}, 0};
    const int outRow = static_cast<int>(BMPAlignedWidth(8, record.windowWidth));
    Cut c{std::vector<uint8_t>(buffer, buffer + static_cast<size_t>(outRow) * record.windowHeight), outRow};
    RTFreeBuffer(buffer);
    return c;
}

constexpr int kRow = 24, kHeight = 30;

TEST(StraightenCut, UprightWindowIsAnExactCopyInsideTheSource)
{
    const auto src = patterned(kRow, kHeight);
    uint16_t histogram[256] = {};
    const Cut out = cut(src, kRow, kHeight, windowRecord(0, 10, 26, 22, 0, 0.0f, kHalfPi, histogram));
    int counted = 0;
    for (int r = 0; r < 22; ++r)
        for (int c = 0; c < 26; ++c) {
            // Source column 0, the last two source columns and the last two source rows are never
            // sampled and come out 0: c = 22 is kRow - 2, and r = 18 reaches row 28, which is
            // kHeight - 2.
            const bool inside = c > 0 && c < kRow - 2 && r + 10 < kHeight - 2;
            const int expected = inside ? src[static_cast<size_t>(r + 10) * kRow + c] : 0;
            ASSERT_EQ(out.at(c, r), expected) << c << "," << r;
            counted += inside;
        }
    int histogramTotal = 0;
    for (int v = 0; v < 256; ++v)
        histogramTotal += histogram[v];
    // The histogram counts only sampled pixels, not the zeros written outside the source.
    EXPECT_EQ(histogramTotal, counted);
    EXPECT_EQ(out.rowLength, 28);
    // Columns 26 and 27 are the padding of the 28-byte rows and must stay 0.
    for (int r = 0; r < 22; ++r)
        EXPECT_EQ(out.at(26, r) + out.at(27, r), 0) << "padding";
}

TEST(StraightenCut, BottomRightOriginWalksFromTheFarEnd)
{
    const auto src = patterned(kRow, kHeight);
    const float pi = 3.14159274f; // cos -1, sine below one fixed-point step
    int64_t c1, s1, c2, s2;
    // In fixed point, half a turn gives a base of (-1, 0) and a quarter turn a side of (0, 1).
    CreateSystemBase(&c1, &s1, &c2, &s2, pi, kHalfPi);
    ASSERT_EQ(c1, -kFixedOne);
    ASSERT_EQ(s1, 0);
    ASSERT_EQ(c2, 0);
    ASSERT_EQ(s2, kFixedOne);
    // Column c samples the origin + (width - c) along the base, that is x = 23 - 12 + c.
    const Cut rt = cut(src, kRow, kHeight, windowRecord(23, 4, 12, 5, 1, pi, kHalfPi, nullptr));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 12; ++c) {
            // With origin 23 and width 12, column c lands on x = 11 + c, so the cut spans source
            // columns 11 to 22.
            const int x = 11 + c;
            const int expected = x <= kRow - 2 ? src[static_cast<size_t>(r + 4) * kRow + x] : 0;
            ASSERT_EQ(rt.at(c, r), expected) << c << "," << r;
        }
    // Column kRow - 2 is sampled walking back from the far end, but not walking out from the origin.
    EXPECT_NE(rt.at(kRow - 2 - 11, 0), 0);
    // The same columns reached from the left with corner 0: cut column 11 is source x 22, which
    // comes out 0, while x 21 is copied.
    const Cut lt = cut(src, kRow, kHeight, windowRecord(11, 4, 12, 5, 0, 0.0f, kHalfPi, nullptr));
    EXPECT_EQ(lt.at(kRow - 2 - 11, 0), 0);
    EXPECT_EQ(lt.at(kRow - 3 - 11, 0), src[4 * kRow + kRow - 3]);
}

TEST(StraightenCut, HalfwayBetweenFourPixelsIsTheirTruncatedMean)
{
    const auto src = patterned(kRow, kHeight);
    const float diagonal = 0.7853982f;
    int64_t c1, s1, c2, s2;
    CreateSystemBase(&c1, &s1, &c2, &s2, diagonal, kHalfPi);
    // 11585 / 16384 is about 0.7071, the fixed-point cosine and sine of the diagonal.
    ASSERT_EQ(c1, 11585);
    ASSERT_EQ(s1, 11585);
    // Column 5 lies at 5 x 11585 / 16384 = 3.535 on both axes: pixel 3 with fractions 8/16.
    const Cut out = cut(src, kRow, kHeight, windowRecord(0, 0, 6, 1, 0, diagonal, kHalfPi, nullptr));
    const auto p = [&](int x, int y) { return src[static_cast<size_t>(y) * kRow + x]; };
    // The integer division by 4 truncates; with both fractions at one half each of the four pixels
    // weighs a quarter.
    EXPECT_EQ(out.at(5, 0), (p(3, 3) + p(4, 3) + p(3, 4) + p(4, 4)) / 4);
}

TEST(StraightenCut, SixteenGreyValuesAndHistogram)
{
    const auto src = patterned(kRow, kHeight);
    uint16_t histogram[256] = {};
    RTAdjustParams record = windowRecord(0, 5, 20, 20, 0, 0.0f, kHalfPi, histogram);
    record.convertTo16Grey = 1;
    const Cut out = cut(src, kRow, kHeight, record);
    for (int r = 0; r < 20; ++r)
        for (int c = 1; c < 20; ++c)
            ASSERT_EQ(out.at(c, r), r + 5 < kHeight - 2 ? src[static_cast<size_t>(r + 5) * kRow + c] >> 4 : 0);
    // The histogram is counted on the converted values, so nothing lands above 15.
    for (int v = 16; v < 256; ++v)
        EXPECT_EQ(histogram[v], 0) << v;
}

TEST(StraightenCut, RefusedWindowsAndDepths)
{
    const auto src = patterned(kRow, kHeight);
    // A width or height of zero or below is refused with nullptr.
    for (const auto& size : {std::pair<int, int>{0, 5}, {5, 0}, {-3, 5}, {5, -1}}) {
        RTAdjustParams r = windowRecord(0, 0, size.first, size.second, 0, 0.0f, kHalfPi, nullptr);
        EXPECT_EQ(RTAdjustImageEx(src.data(), kRow, kHeight, 1, &r), nullptr) << size.first << "x" << size.second;
    }
    // A window whose buffer size overflows 32 bits.
    RTAdjustParams huge = windowRecord(0, 0, 70000, 70000, 0, 0.0f, kHalfPi, nullptr);
    // 70000 x 70000 is about 4.9e9 bytes, more than 32 bits hold.
    EXPECT_EQ(RTAdjustImageEx(src.data(), kRow, kHeight, 1, &huge), nullptr);

    // A 4-bit bitmap is refused: rotateBitmap returns 0 and leaves out at nullptr.
    uint8_t* four = BMPCreate_globalAlloc(16, 16, 4, 11811, 11811);
    ASSERT_NE(four, nullptr);
    RTAdjustParams r = windowRecord(0, 0, 8, 8, 0, 0.0f, kHalfPi, nullptr);
    uint8_t* out = nullptr;
    EXPECT_EQ(rotateBitmap(four, &r, &out), 0);
    EXPECT_EQ(out, nullptr);
    BMPFree_globalAlloc(four);
}

// A bitmap turned half a turn about its middle: the marker in its top-right corner comes to the
// bottom-left, and the new bitmap keeps depth, resolution and grey palette.
TEST(StraightenCut, RotatedBitmapKeepsTheMarkerWhereTheWindowPutsIt)
{
    uint8_t* bitmap = BMPCreate_globalAlloc(40, 30, 8, 7874, 7874);
    ASSERT_NE(bitmap, nullptr);
    uint8_t* px = BMPGetPointer2Pixel(bitmap);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            px[y * 40 + x] = (x >= 30 && y >= 20) ? 10 : 200;
    // Origin at the top-right, base pointing left, side pointing down.
    RTAdjustParams r = windowRecord(37, 27, 34, 25, 0, 3.14159274f, -kHalfPi, nullptr);
    uint8_t* out = nullptr;
    ASSERT_EQ(rotateBitmap(bitmap, &r, &out), 1);
    EXPECT_EQ(bmp::width(out), 34);
    EXPECT_EQ(bmp::height(out), 25);
    EXPECT_EQ(bmp::bitCount(out), 8);
    EXPECT_EQ(bmp::xPelsPerMeter(out), 7874);
    // After the 40-byte header come 4-byte palette entries; entry 255 holding 255 shows the grey
    // palette carried over.
    EXPECT_EQ(out[40 + 4 * 255], 255);
    const uint8_t* o = BMPGetPointer2Pixel(out);
    // 36 is the 4-byte aligned row of 34 pixels at 8 bits.
    const int row = 36;
    // With base (-1, 0) and side (0, -1), stored column c of row r samples source x = 37 - c, y =
    // 27 - r: (2, 2) reads (35, 25) inside the marker, and (30, 20) reads (7, 7) on the paper.
    EXPECT_EQ(o[2 * row + 2], 10);   // marker, now bottom-left
    EXPECT_EQ(o[20 * row + 30], 200); // paper, top-right
    BMPFree_globalAlloc(out);
    BMPFree_globalAlloc(bitmap);
}

TEST(StraightenBitmap, RowLengthsAndImageObject)
{
    // Rows are padded to 4 bytes: 1701 pixels at 4 bits need 851 bytes, hence 852; 33 at 1 bit
    // need 5, hence 8; 5 at 24 bits need 15, hence 16.
    EXPECT_EQ(BMPAlignedWidth(4, 1701), 852);
    EXPECT_EQ(BMPAlignedWidth(8, 1701), 1704);
    EXPECT_EQ(BMPAlignedWidth(1, 33), 8);
    EXPECT_EQ(BMPAlignedWidth(24, 5), 16);
    // A 16-bit depth and a 100000 x 100000 bitmap are both refused with nullptr.
    EXPECT_EQ(BMPCreate_globalAlloc(10, 10, 16, 0, 0), nullptr);
    EXPECT_EQ(BMPCreate_globalAlloc(100000, 100000, 8, 0, 0), nullptr);

    IMGImage* four = IMGCreate(3, 2, 4, 0, 0);
    IMGImage* eight = IMGCreate(3, 2, 8, 0, 0);
    ASSERT_TRUE(four && eight);
    IMGSetPixel(four, 1, 1, 200);
    IMGSetPixel(eight, 1, 1, 200);
    IMGSetPixel(eight, 5, 5, 200); // outside: ignored
    // A 4-bit image stores 200 as 15, its largest value.
    EXPECT_EQ(IMGGetPixel(four, 1, 1), 15);
    EXPECT_EQ(IMGGetPixel(eight, 1, 1), 200);
    // A read outside the image gives 0.
    EXPECT_EQ(IMGGetPixel(eight, -1, 0), 0);
    IMGHistogram h;
    // Both ranges are inclusive: x 0..2 by y 0..1 is 6 pixels, one at 200 and five at 0.
    IMGColorHistogram(eight, 0, 2, 0, 1, &h);
    EXPECT_EQ(h.lowest, 0);
    EXPECT_EQ(h.highest, 200);
    EXPECT_EQ(h.pixelCount, 6);
    IMGStatistics s;
    // The statistics return the histogram's pixel count.
    EXPECT_EQ(IMGStatisticsInfo(&h, &s), 6);
    EXPECT_FLOAT_EQ(s.mean, 200.0f / 6);
    // The deviation is the square root of the mean of squares less the square of the mean.
    EXPECT_NEAR(s.deviation, std::sqrt(200.0 * 200 / 6 - (200.0 / 6) * (200.0 / 6)), 0.01);
    // A flat region: the variance rounds to about zero and is never negative.
    IMGImage* flat = IMGCreate(5, 3000, 8, 0, 0);
    for (int y = 0; y < 3000; ++y)
        for (int x = 0; x < 5; ++x)
            IMGSetPixel(flat, x, y, 251);
    IMGColorHistogram(flat, 0, 4, 0, 2999, &h);
    IMGStatisticsInfo(&h, &s);
    EXPECT_EQ(s.mean, 251.0f);
    // 15000 pixels of 251 make large sums in which rounding could push the variance just below
    // zero.
    EXPECT_EQ(s.deviation, 0.0f);
    IMGFree(flat);
    IMGFree(four);
    IMGFree(eight);
    // A null image is accepted by IMGFree.
    IMGFree(nullptr);
}

// ---- edge lines and rectangle ----

LocateCriteria criteria300()
{
    // 2000 x 1296 pixels at 11811 pixels per metre, which is 300 dpi, at scale one.
    ImageProperty p{};
    p.width = 2000;
    p.height = 1296;
    p.xPelsPerMeter = p.yPelsPerMeter = 11811;
    p.xScale = p.yScale = 1.0f;
    p.pixelsPerMm = 11.811f;
    LocateCriteria c;
    getLocateCriteria(&c, &p, 1);
    return c;
}

EdgePoint pt(int x, int y)
{
    // An edge point at (x, y) with its other four fields zero.
    return EdgePoint{x, y, 0, 0, 0, 0};
}

LineSet* linesOf(std::vector<EdgePoint> points, bool vertical = false)
{
    LocateCriteria c = criteria300();
    c.vertical = vertical;
    // The vertical flag is the only change to the 300 dpi criteria.
    return LOCATE_FindLines(&c, points.data(), static_cast<int>(points.size()));
}

TEST(StraightenLines, CriteriaAt300Dpi)
{
    const LocateCriteria c = criteria300();
    EXPECT_EQ(c.pointDistance, 12);
    EXPECT_EQ(c.mergeDistance, 12);
    EXPECT_EQ(c.turnedWidth, 2000);
    EXPECT_NEAR(c.redundancyDistancePerRadian, 1691.8f, 0.1f);
    EXPECT_EQ(c.maximumAngle, 0.7330383f);
}

TEST(StraightenLines, PointTables)
{
    struct Case
    {
        const char* what;
        std::vector<EdgePoint> points;
        int lines;
        int firstPoints;
    };
    std::vector<EdgePoint> straight, outlier, gap;
    for (int i = 0; i < 12; ++i)
        straight.push_back(pt(100 + 50 * i, 200 + (50 * i) / 20));
    outlier = straight;
    // Point 5 moves 20 pixels off the edge.
    outlier[5].y += 20;
    gap = straight;
    // The two inserted points sit at y 500, far off the edge, between its sixth and seventh
    // points.
    gap.insert(gap.begin() + 6, {pt(395, 500), pt(405, 500)}); // two points of print between the edge's halves
    const Case cases[] = {
        {"straight edge", straight, 1, 12},
        {"one outlier opens a line of its own and is dropped", outlier, 1, 11},
        {"two skipped points split the edge; the pieces merge again", gap, 1, 12},
        {"two points only: no line reaches three", {pt(0, 0), pt(50, 1)}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineSet* set = linesOf(c.points);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->count, c.lines);
        if (c.lines) {
            EXPECT_EQ(set->lines[0].points, c.firstPoints);
            EXPECT_NEAR(set->lines[0].angle, std::atan(1.0 / 20), 0.005);
        }
        LOCATE_FreeLineSet(set);
    }
    // A single point gives no set at all, while two points give a set with no line.
    EXPECT_EQ(linesOf({pt(1, 1)}), nullptr);
}

TEST(StraightenLines, VerticalSidesAreTurnedAndBack)
{
    std::vector<EdgePoint> left;
    for (int i = 0; i < 10; ++i)
        left.push_back(pt(300, 100 + 60 * i));
    LineSet* set = linesOf(left, true);
    ASSERT_EQ(set->count, 1);
    EXPECT_EQ(set->lines[0].x, 300);
    // The line passes through the mean of the points: x 300 and y 100 + 270 = 370.
    EXPECT_EQ(set->lines[0].y, 100 + 60 * 9 / 2);
    EXPECT_FLOAT_EQ(set->lines[0].angle, kHalfPi);
    LOCATE_FreeLineSet(set);
}

LocateLine line(int x, int y, float angle)
{
    // Every hand-set line shares the same remaining fields, so only position and angle tell them
    // apart.
    return LocateLine{x, y, {0, 0}, angle, 5};
}

LineSet* setOf(std::vector<LocateLine> lines)
{
    // The set's capacity is the number of lines; count rises by one for each line copied in.
    LineSet* s = LOCATE_NewLineSet(static_cast<int>(lines.size()));
    for (const LocateLine& l : lines)
        s->lines[s->count++] = l;
    return s;
}

TEST(StraightenLines, ParallelPairKeepsTheOuterLine)
{
    const LocateCriteria c = criteria300();
    struct Case
    {
        int side;
        LocateLine a, b;
        int keptX, keptY;
    };
    // The kept line is the outer one for the side, whatever the order: lower y for bottom, higher
    // y for top, lower x for left, higher x for right, with each pair 59 pixels apart.
    const Case cases[] = {
        {kSideBottom, line(500, 100, 0.0f), line(500, 159, 0.0f), 500, 100},
        {kSideBottom, line(500, 159, 0.0f), line(500, 100, 0.0f), 500, 100},
        {kSideTop, line(500, 900, 0.0f), line(500, 841, 0.0f), 500, 900},
        {kSideTop, line(500, 841, 0.0f), line(500, 900, 0.0f), 500, 900},
        {kSideLeft, line(100, 500, kHalfPi), line(159, 500, kHalfPi), 100, 500},
        {kSideRight, line(1800, 500, kHalfPi), line(1741, 500, kHalfPi), 1800, 500},
        {kSideRight, line(1741, 500, kHalfPi), line(1800, 500, kHalfPi), 1800, 500},
    };
    for (const Case& k : cases) {
        LineSet* set = setOf({k.a, k.b});
        LOCATE_RemoveRedundantPLines(k.side, c.redundancyAngle, c.redundancyDistancePerRadian, set);
        ASSERT_EQ(set->count, 1) << k.side;
        EXPECT_EQ(set->lines[0].x, k.keptX) << k.side;
        EXPECT_EQ(set->lines[0].y, k.keptY) << k.side;
        LOCATE_FreeLineSet(set);
    }
    // Lines more than 5 degrees apart are both kept.
    LineSet* set = setOf({line(500, 100, 0.0f), line(500, 159, 0.1f)});
    LOCATE_RemoveRedundantPLines(kSideBottom, c.redundancyAngle, c.redundancyDistancePerRadian, set);
    EXPECT_EQ(set->count, 2);
    LOCATE_FreeLineSet(set);
}

TEST(StraightenLines, RectangleAndIntersections)
{
    LineSet* bottom = setOf({line(500, 100, 0.0f), line(500, 120, 0.0f)}); // equal scores: the first wins
    LineSet* top = setOf({line(500, 900, 0.0f)});
    LineSet* left = setOf({line(100, 500, kHalfPi)});
    LineSet* right = setOf({line(1800, 500, kHalfPi)});
    LocateRectangle r;
    ASSERT_TRUE(LOCATE_FindRectangle(bottom, top, left, right, &r));
    // Corners run bottom-left (100, 100), bottom-right at x 1800, then a top corner at y 900 and a
    // corner back at x 100.
    EXPECT_EQ(r.corners[0].x, 100);
    EXPECT_EQ(r.corners[0].y, 100);
    EXPECT_EQ(r.corners[1].x, 1800);
    EXPECT_EQ(r.corners[2].y, 900);
    EXPECT_EQ(r.corners[3].x, 100);
    // Four lines meeting square score 0.
    EXPECT_EQ(r.score, 0.0f);
    LineSet* empty = LOCATE_NewLineSet(1);
    // One side without lines gives no rectangle.
    EXPECT_FALSE(LOCATE_FindRectangle(bottom, top, empty, right, &r));
    for (LineSet* s : {bottom, top, left, right, empty})
        LOCATE_FreeLineSet(s);

    LocatePoint p;
    // Turned lines: the intersection of y = x tan(0.1) + 50 and the near-vertical through (300, 400).
    ASSERT_TRUE(LOCATE_InterceptPoint(line(0, 50, 0.1f), line(300, 400, 1.6f), &p));
    // Solving y = t1 x + 50 and y = t2 x + c2 gives x = (c2 - 50) / (t1 - t2).
    const double t1 = std::tan(0.1), t2 = std::tan(1.6), c2 = 400 - t2 * 300;
    const double x = (c2 - 50) / (t1 - t2);
    EXPECT_NEAR(p.x, x, 1.0);
    EXPECT_NEAR(p.y, x * t1 + 50, 1.0);
    // Lines of equal angle never meet, so no point is returned.
    EXPECT_FALSE(LOCATE_InterceptPoint(line(0, 0, 0.3f), line(10, 10, 0.3f), &p));
    // Near-parallel lines meet far beyond any scan: no corner.
    EXPECT_FALSE(LOCATE_InterceptPoint(line(0, 0, 0.3f), line(0, 5, std::nextafter(0.3f, 1.0f)), &p));
    EXPECT_FALSE(LOCATE_InterceptPoint(line(0, 0, 0.0f), line(0, 5, 1e-30f), &p));
}

TEST(StraightenLines, SortKeepsEqualKeysInOrderAndAtMostFortyPoints)
{
    std::vector<EdgePoint> points;
    for (int i = 0; i < 50; ++i)
        points.push_back(EdgePoint{(i * 37) % 50, i % 3, 0, static_cast<uint8_t>(i), 0, i == 1 ? 1 : 0});
    int count = 0;
    // Key 0 sorts by y; the result is capped at kSortScratchPoints points and the flagged point is
    // dropped.
    EXPECT_EQ(SortAndSwapValue(points.data(), 50, 0, &count), kSortScratchPoints);
    EXPECT_EQ(count, kSortScratchPoints);
    for (int i = 1; i < count; ++i) {
        ASSERT_LE(points[i - 1].y, points[i].y);
        if (points[i - 1].y == points[i].y) {
            ASSERT_LT(points[i - 1].response, points[i].response) << "stable";
        }
        ASSERT_NE(points[i].response, 1) << "flagged point kept";
    }
    // Key 2 sorts the kept points by x.
    SortAndSwapValue(points.data(), count, 2, &count);
    for (int i = 1; i < count; ++i)
        ASSERT_LE(points[i - 1].x, points[i].x);
}

TEST(StraightenLines, Regression)
{
    LinRegress r;
    LINREGRESS_Reset(&r);
    int32_t mx, my;
    float angle;
    LINREGRESS_AddPoint(10, 5, &r);
    LINREGRESS_AddPoint(10, 9, &r);
    // Two points at the same x give a vertical line through their mean (10, 7).
    LINREGRESS_Eval(&r, &mx, &my, &angle);
    EXPECT_EQ(mx, 10);
    EXPECT_EQ(my, 7);
    EXPECT_EQ(angle, kHalfPi);
    LINREGRESS_Reset(&r);
    LINREGRESS_AddPoint(10, 9, &r);
    LINREGRESS_AddPoint(11, 5, &r);
    LINREGRESS_AddPoint(12, 2, &r);
    // The x offsets -1, 0, 1 against y 9, 5, 2 give a slope of (-9 + 2) / 2 = -3.5; the y mean 16
    // / 3 comes back as 5.
    LINREGRESS_Eval(&r, &mx, &my, &angle);
    EXPECT_EQ(mx, 11);
    EXPECT_EQ(my, 5);
    EXPECT_NEAR(angle, std::atan(-3.5), 1e-6);
}

} // namespace
