/*
 * Finds a slip's four edges in a bitmap and turns them into corners, angles and a cut window
 * stored in RTAdjustParams. RTGetCornersEx first gathers resolution, locate criteria and sampling
 * setup; microHole_FindPattern may find a clock track in the first five columns, which selects
 * GetCorner_microHole over GetCorner_classic. GetCornersRegression then takes each side in turn:
 * it fills the shared 3x3 kernel, lets GetPoints step probe windows along the side through
 * GetCornerCtrl and the chosen finder, and fits lines to the points. LOCATE_FindRectangle combines
 * the four line sets. Negative window coordinates mean scanning from the far edge inward, and
 * pixels are always read at their absolute values.
 */
#include "Corners.h"

#include "BmpHelpers.h"
#include "StraighteningDebug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The single kernel that ProbeScan::test applies; fillKernelMatrixConvolution3x3 overwrites it, so
// each side's kernel must be filled before that side is probed.
ConvolutionKernel kernel;

namespace {

struct ResolutionCode
{
    int32_t pelsPerMeter;
    int code;
};

// An exact value missing from the table gives code 1, and an unknown code gives 7874, which is
// code 1's own value.
constexpr ResolutionCode kResolutionCodes[] = {{984, 8},   {1968, 4}, {2362, 9},  {3937, 2},
                                               {4724, 10}, {7874, 1}, {11811, 11}};
constexpr int kUnknownResolutionCode = 1;
constexpr int32_t kUnknownCodePelsPerMeter = 7874;

// With the bottom kernel, a slip row of 120 over a background row of 0 gives 3 * 8 * 120 / 26 =
// 110.8, truncated to 110.
constexpr float kKernelDivisor = 26.0f;
constexpr float kSlipWeight = 8.0f;       // the pixel's own line
constexpr float kBackgroundWeight = 5.0f; // the line on the background side

// The margins left unprobed at each end of a band; at 7874 pels per metre they come to about 79
// pixels across and 39 up and down.
constexpr float kXBandMm = 10.0f;
constexpr float kYBandMm = 5.0f;
constexpr int kXProbeDivisor = 25;
constexpr int kYProbeDivisor = 40; // halved for the four-sided scan
constexpr int kYProbeDivisorIr = 13;
constexpr int kSidePoints = 40;    // left and right
constexpr int kEndPoints = 25;     // bottom and top
constexpr int kLowestThreshold = 30;
constexpr int kBrightMax = 255;

// Clock-track settings: the columns read, the bounds of its grey threshold, and the run lengths in
// mm that VerifyPattern accepts.
constexpr int kClockTrackColumns = 5;
constexpr int kClockThresholdLow = 32;
constexpr int kClockThresholdHigh = 190;
constexpr float kClockRunShortest = 1.6f; // mm
constexpr float kClockRunLongest = 2.4f;  // mm
constexpr int kClockRunMargin = 2;

constexpr float kOriginCornerTurn = 3.1415629f; // a little below pi, so the base runs from right to left
constexpr double kPi = 3.1415926;

// Numbers the EdgeImage trace files and advances only after all four sides produced line sets, so
// a pass that fails part-way leaves the next pass writing to the same file.
int s_edgeTraceCounter = 0;

// The length is truncated toward zero: (3, 4) gives 5, while (1, 1) gives 1.
int32_t distance(int64_t dx, int64_t dy)
{
    return static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

// The grey level of a source pixel of the given depth (the clock track is searched before any conversion).
int sourcePixel(const uint8_t* pixels, int bits, int64_t rowLength, int32_t x, int32_t y)
{
    const uint8_t* row = pixels + static_cast<int64_t>(y) * rowLength;
    // For 4 bits the even column is the high nibble, so levels run from 0 to 15. For 24 bits the
    // three bytes are averaged. Any other depth reads one byte per column.
    if (bits == 4)
        return (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
    if (bits == 24) {
        const uint8_t* p = row + 3 * static_cast<int64_t>(x);
        return (p[0] + p[1] + p[2]) / 3;
    }
    return row[x];
}

// The hit test shared by both finders: every pixel read is the last one, and, when it counts, the
// brightest; a pixel above the first threshold whose response is above the second is the edge.
struct ProbeScan
{
    const uint8_t* pixels;
    int64_t rowLength;
    int32_t height;
    int scanType;
    // A reference to the finder's own ProbeWindow copy, so a ProbeScan must not outlive the finder
    // call.
    const ProbeWindow& window;
    EdgePoint* result;

    // Bounds use rowLength, the padded row in bytes, rather than the image width.
    bool inImage(int64_t x, int64_t y) const { return x >= 0 && x < rowLength && y >= 0 && y < height; }

    // The value passes through GetIrPixel first. With counts false, the pixel sets lastPixel
    // without raising brightest.
    uint8_t read(int64_t x, int64_t y, bool counts) const
    {
        const auto p = static_cast<uint8_t>(GetIrPixel(scanType, BMPGetPixel256GR(pixels, rowLength, x, y)));
        result->lastPixel = p;
        if (counts && p > result->brightest)
            result->brightest = p;
        return p;
    }

    // sx and sy may be negative for scans from the right or the top. The pixel tested is at their
    // absolute values, but the hit is stored with the signs kept. A hit needs the pixel strictly
    // above firstThreshold and the response strictly above secondThreshold. The response window is
    // clipped to the image, and the convolution reads raw bytes, not GetIrPixel values.
    bool test(int32_t sx, int32_t sy, int64_t xLow, int64_t xHigh, int64_t yLow, int64_t yHigh) const
    {
        const int64_t x = std::abs(static_cast<int64_t>(sx)), y = std::abs(static_cast<int64_t>(sy));
        if (!inImage(x, y))
            return false;
        const uint8_t p = read(x, y, true);
        if (p <= window.firstThreshold)
            return false;
        const int response = SinglePixelConvolutionMatrix3x3(pixels, rowLength, std::max<int64_t>(xLow, 0),
                                                             std::min<int64_t>(xHigh, rowLength - 1),
                                                             std::max<int64_t>(yLow, 0),
                                                             std::min<int64_t>(yHigh, height - 1), x, y, &kernel);
        if (response <= window.secondThreshold)
            return false;
        result->x = sx;
        result->y = sy;
        result->response = static_cast<uint8_t>(response);
        result->found = 1;
        return true;
    }
};

bool isBottomOrTop(int side)
{
    return side == kFindBottom || side == kFindTop;
}

// The response columns of a left or right probe and the end of its rows.
struct SideBand
{
    int64_t xLow, xHigh, rowsEnd;
};

// Left windows scan from w.x out to bandWidth, and right ones from -(width-1) up toward 0, so in
// both cases the response columns span the whole stretch scanned. rowsEnd is the first row past
// the probe.
SideBand sideBand(int side, const ProbeWindow& w)
{
    if (side == kFindLeft)
        return {w.x, std::abs(static_cast<int64_t>(w.bandWidth)), static_cast<int64_t>(w.y) + w.bandHeight};
    return {w.bandWidth, std::abs(static_cast<int64_t>(w.x)), static_cast<int64_t>(w.y) + w.bandHeight};
}

// The response rows of a left or right probe: the whole band from its first row, so that every probed
// row has the row below it in its response, not only the first.
int64_t responseRowsLow(const ProbeWindow& w)
{
    return std::abs(static_cast<int64_t>(w.y));
}
int64_t responseRowsHigh(const ProbeWindow& w)
{
    return responseRowsLow(w) + w.bandHeight;
}

// Writes nothing unless debug output is on; every side of a pass writes to the file numbered by
// s_edgeTraceCounter.
void traceEdgePoints(const char* side, const EdgePoint* points, int count)
{
    if (!RTDebugEnabled())
        return;
    char name[64];
    snprintf(name, sizeof name, "EdgeImage_%04dFF.txt", s_edgeTraceCounter);
    RTDebugText(name, "%s: %d points\n", side, count);
    for (int i = 0; i < count; ++i)
        RTDebugText(name, "\t(%d, %d) response %d\n", points[i].x, points[i].y, points[i].response);
}

} // namespace

int RTGetResolution(int32_t pelsPerMeter)
{
    for (const ResolutionCode& r : kResolutionCodes)
        if (r.pelsPerMeter == pelsPerMeter)
            return r.code;
    return kUnknownResolutionCode;
}

int32_t RTGetPelsPerMeterResolution(int code)
{
    for (const ResolutionCode& r : kResolutionCodes)
        if (r.code == code)
            return r.pelsPerMeter;
    return kUnknownCodePelsPerMeter;
}

// Only scan types 3 and 5 change values: even levels rise by one, so 100 becomes 101 and 254
// becomes 255.
int GetIrPixel(int scanType, int value)
{
    if ((scanType == 3 || scanType == 5) && value % 2 == 0)
        return value + 1;
    return value;
}

// Matrix row 0 is applied to image row y + 1 and row 2 to y - 1, and bitmap rows run bottom-up. So
// kKernelBottom gives the pixel's own row weight 8 and the row below it weight 5. Any other
// direction leaves an all-zero matrix, whose response is always 0.
void fillKernelMatrixConvolution3x3(int direction)
{
    memset(&kernel, 0, sizeof kernel);
    kernel.bias = 0.0f;
    kernel.size = 3;
    kernel.centre = 1;
    kernel.divisor = kKernelDivisor;
    kernel.clamp = 1;
    for (int i = 0; i < 3; ++i)
        switch (direction) {
        case kKernelBottom: // background below
            kernel.matrix[1][i] = kSlipWeight;
            kernel.matrix[2][i] = kBackgroundWeight;
            break;
        case kKernelTop: // background above
            kernel.matrix[0][i] = kBackgroundWeight;
            kernel.matrix[1][i] = kSlipWeight;
            break;
        case kKernelLeft: // background on the left
            kernel.matrix[i][0] = kBackgroundWeight;
            kernel.matrix[i][1] = kSlipWeight;
            break;
        case kKernelRight: // background on the right
            kernel.matrix[i][1] = kSlipWeight;
            kernel.matrix[i][2] = kBackgroundWeight;
            break;
        default:
            break;
        }
}

// Neighbours outside xLow..xHigh or yLow..yHigh are left out rather than replaced, so a pixel at
// the window's edge gets a smaller sum. The response is truncated toward zero and then clamped to
// 0..255.
int SinglePixelConvolutionMatrix3x3(const uint8_t* pixels, int64_t rowLength, int64_t xLow, int64_t xHigh,
                                    int64_t yLow, int64_t yHigh, int64_t x, int64_t y, const ConvolutionKernel* k)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const int64_t ny = y + 1 - i;
        if (ny < yLow || ny > yHigh)
            continue;
        for (int j = 0; j < 3; ++j) {
            const int64_t nx = x - 1 + j;
            if (nx < xLow || nx > xHigh)
                continue;
            sum += static_cast<float>(BMPGetPixel256GR(pixels, rowLength, nx, ny)) * k->matrix[i][j];
        }
    }
    const float response = k->bias + sum / k->divisor;
    const int value = static_cast<int>(response);
    return value < 0 ? 0 : value > kBrightMax ? kBrightMax : value;
}

// Bottom and top probes walk every second column of their strip and scan each column fully from
// the image edge inward. The hit returned is therefore the first one in the earliest column, not
// the lowest one overall. Left and right probes walk every second row of their band and scan each
// row inward. A miss leaves result at the window corner, holding the brightest pixel read.
int GetCorner_classic(const uint8_t* pixels, int scanType, int side, int64_t rowLength,
                      const SamplingProperty* sampling, EdgePoint* result, ProbeWindow w)
{
    const ProbeScan scan{pixels, rowLength, sampling->height, scanType, w, result};
    result->x = w.x;
    result->y = w.y;
    result->brightest = 0;
    if (isBottomOrTop(side)) {
        // Bottom scans y upward from 0, and top scans y from -(height-1) toward 0; in both cases
        // the response rows span 0 to height-1.
        const int64_t yLow = side == kFindBottom ? w.y : w.bandHeight;
        const int64_t yHigh = side == kFindBottom ? std::abs(static_cast<int64_t>(w.bandHeight))
                                                  : std::abs(static_cast<int64_t>(w.y));
        for (int64_t x = w.x; std::abs(x) < static_cast<int64_t>(w.x) + w.bandWidth; x += 2)
            for (int64_t y = w.y; y < w.bandHeight; ++y)
                if (scan.test(static_cast<int32_t>(x), static_cast<int32_t>(y), w.bandWidth,
                              static_cast<int64_t>(w.x) + w.bandWidth, yLow, yHigh))
                    return 1;
        return 0;
    }
    const SideBand band = sideBand(side, w);
    for (int64_t y = w.y; std::abs(y) < band.rowsEnd; y += 2)
        // The scan ends where |x| reaches the band width; it never leaves the row.
        for (int64_t x = w.x; std::abs(x) != w.bandWidth && std::abs(x) < rowLength; ++x)
            if (scan.test(static_cast<int32_t>(x), static_cast<int32_t>(y), band.xLow, band.xHigh,
                          responseRowsLow(w), responseRowsHigh(w)))
                return 1;
    return 0;
}

// Works like GetCorner_classic, but probes only rows inside a black run of the clock track, and
// limits each response to that run's rows. A run found is reused while later rows stay inside it,
// and looked up again otherwise.
int GetCorner_microHole(const uint8_t* pixels, int scanType, int side, int64_t rowLength,
                        const SamplingProperty* sampling, EdgePoint* result, ProbeWindow w)
{
    const ProbeScan scan{pixels, rowLength, sampling->height, scanType, w, result};
    const ClockTrack& track = sampling->track;
    result->x = w.x;
    result->y = w.y;
    result->brightest = 0;
    int run = -1;
    if (isBottomOrTop(side)) {
        for (int64_t x = w.x; std::abs(x) < static_cast<int64_t>(w.x) + w.bandWidth; x += 2)
            for (int64_t y = w.y; y < w.bandHeight; ++y) {
                const auto row = static_cast<int32_t>(std::abs(y));
                // Bottom and top probes keep kClockRunMargin rows clear of a run's ends. A row in
                // no run is still read, but only to update lastPixel.
                if (run < 0 || row < track.black[run].first + kClockRunMargin ||
                    row > track.black[run].last - kClockRunMargin)
                    run = microHole_getClockTrackRgnInner(&track, row, true, kClockRunMargin, kClockRunMargin);
                if (run < 0) {
                    if (scan.inImage(std::abs(x), row))
                        scan.read(std::abs(x), row, false);
                    continue;
                }
                if (scan.test(static_cast<int32_t>(x), static_cast<int32_t>(y), w.bandWidth,
                              static_cast<int64_t>(w.x) + w.bandWidth, track.black[run].first,
                              track.black[run].last))
                    return 1;
            }
        return 0;
    }
    const SideBand band = sideBand(side, w);
    for (int64_t y = w.y; std::abs(y) < band.rowsEnd; y += 2) {
        const auto row = static_cast<int32_t>(std::abs(y));
        // Side probes accept any row of a run, with no margins, and skip rows outside every run.
        if (run < 0 || row < track.black[run].first || row > track.black[run].last)
            run = microHole_getClockTrackRgn(&track, row);
        if (run < 0)
            continue;
        for (int64_t x = w.x; std::abs(x) != w.bandWidth && std::abs(x) < rowLength; ++x)
            if (scan.test(static_cast<int32_t>(x), static_cast<int32_t>(y), band.xLow, band.xHigh, track.black[run].first,
                          track.black[run].last))
                return 1;
    }
    return 0;
}

// result is cleared before each try, so a failure leaves only the last try's values. window is a
// copy, so lowered thresholds never carry over to the next probe. Example: thresholds fall 50, 45,
// 41, 37, 34, 31, then 28, which is below 30 and ends the search.
int GetCornerCtrl(const uint8_t* pixels, int scanType, int side, int64_t rowLength, const SamplingProperty* sampling,
                  EdgePoint* result, ProbeWindow window)
{
    for (;;) {
        memset(result, 0, sizeof *result);
        if (sampling->finder(pixels, scanType, side, rowLength, sampling, result, window))
            return 1;
        // A probe that saw nothing bright enough is dark background; one that did is tried again with
        // thresholds lowered by a tenth, down to the lowest.
        if (result->brightest < window.firstThreshold)
            return 0;
        window.firstThreshold = static_cast<int16_t>(window.firstThreshold - window.firstThreshold / 10);
        window.secondThreshold = static_cast<int16_t>(window.secondThreshold - window.secondThreshold / 10);
        if (window.firstThreshold < kLowestThreshold)
            return 0;
    }
}

// Probes spread out from start in turns: with step s they run S, S - s, S + s, S - 2s, S + 2s,
// each jump being step * probes. After a miss, stuck records the failed direction. Hits in the
// other direction then move one step at a time, and a later miss there swings back past the first
// side. points must hold maximumPoints entries.
int GetPoints(const uint8_t* pixels, int scanType, int stepAxisY, int side, int32_t start, int64_t rowLength,
              ProbeWindow window, int32_t bandLow, int32_t bandHigh, int maximumPoints,
              const SamplingProperty* sampling, EdgePoint* points)
{
    // The step is the probe's own band: its width along x, its height along y. Without one the probes
    // would never move.
    const int64_t step = stepAxisY ? window.bandHeight : window.bandWidth;
    if (step <= 0)
        return 0;
    int64_t position = start;
    int64_t probes = 0;
    int direction = 1, stuck = 0, stored = 0;
    // The test is on position + step: with bandLow 39, bandHigh 961 and step 46, position 914 is
    // probed, while 915 ends the loop.
    while (bandLow < position + step && position + step < bandHigh) {
        ++probes;
        if (stepAxisY)
            window.y = static_cast<int32_t>(position);
        else
            window.x = static_cast<int32_t>(position);
        EdgePoint hit;
        if (GetCornerCtrl(pixels, scanType, side, rowLength, sampling, &hit, window)) {
            // Each probe stores at most one point, made positive and with found cleared.
            EdgePoint& p = points[stored++];
            p = hit;
            p.x = std::abs(hit.x);
            p.y = std::abs(hit.y);
            p.found = 0;
            if (stored >= maximumPoints)
                break;
            if (stuck != 0 && stuck != direction) {
                position += step * direction;
            } else {
                direction = -direction;
                position += step * probes * direction;
            }
        } else {
            stuck = direction;
            direction = -direction;
            position += step * probes * direction;
        }
    }
    return stored;
}

// The search runs from the last run down, so the highest index containing the row wins.
int microHole_getClockTrackRgn(const ClockTrack* track, int32_t row)
{
    for (int i = track->blackCount - 1; i >= 0; --i)
        if (track->black[i].first <= row && row <= track->black[i].last)
            return i;
    return -1;
}

// With checkEnds true, the first run's start and the last run's end are not tested; any other run
// needs first + startMargin <= row <= last - endMargin. Example with runs 0..10 and 20..30 and
// margins of 2: row 1 gives 0, row 9 gives -1, and row 29 gives 1.
int microHole_getClockTrackRgnInner(const ClockTrack* track, int32_t row, bool checkEnds, int32_t startMargin,
                                    int32_t endMargin)
{
    const int count = track->blackCount;
    if (count <= 0)
        return -1;
    auto inside = [&](int i, bool checkStart, bool checkEnd) {
        return (!checkStart || row >= track->black[i].first + startMargin) &&
               (!checkEnd || row <= track->black[i].last - endMargin);
    };
    // The track's first run may begin below the image and its last one end above it.
    if (inside(0, !checkEnds, true))
        return 0;
    if (count > 1 && inside(count - 1, true, !checkEnds))
        return count - 1;
    for (int i = 1; i < count - 1; ++i)
        if (inside(i, true, true))
            return i;
    return -1;
}

// Lengths are judged in pixels; at 7874 pels per metre that is about 12.6 to 18.9 rows before
// rounding. The first and last black runs are not judged, but every white run is. Example: 8 inner
// black and 7 white runs make 15; 4 bad runs pass (40 <= 45), but 5 fail (50 > 45).
bool VerifyPattern(const ClockTrack* track, int64_t yPelsPerMeter)
{
    const float mm = static_cast<float>(yPelsPerMeter);
    const int32_t low = roundHalfAway(mm * kClockRunShortest / 1000.0f);
    const int32_t high = roundHalfAway(mm * kClockRunLongest / 1000.0f);
    auto bad = [&](const ClockRun& r) {
        const int32_t length = r.last - r.first + 1;
        return length < low || length > high;
    };
    int64_t innerBlack = 0, badRuns = 0;
    for (int i = 1; i < track->blackCount - 1; ++i) {
        ++innerBlack;
        badRuns += bad(track->black[i]);
    }
    for (int i = 0; i < track->whiteCount; ++i)
        badRuns += bad(track->white[i]);
    const int64_t examined = innerBlack + track->whiteCount;
    // At most 30 % bad runs, in integers so that exactly 30 % passes.
    return innerBlack >= 1 && track->whiteCount >= 1 && badRuns * 10 <= examined * 3;
}

// Returns 0 only when the column copy cannot be allocated. Every other case returns 1, with an
// empty track for other depths, narrow images or runs that VerifyPattern rejects. The threshold is
// the mean minus half the deviation, clamped to 32..190: a mean of 120 and a deviation of 40 give
// 100.
int microHole_FindPattern(const uint8_t* pixels, int32_t width, int32_t height, int bits, int64_t yPelsPerMeter,
                          ClockTrack* track)
{
    memset(track, 0, sizeof *track);
    if (bits != 4 && bits != 8 && bits != 24)
        return 1;
    // The track lies in the first five columns: a narrower image has none.
    if (width < kClockTrackColumns || height <= 0)
        return 1;
    // The copy keeps the source depth, so IMGSetPixel clamps each value to that depth's maximum.
    IMGImage* region = IMGCreate(kClockTrackColumns, height, bits, 0, static_cast<int32_t>(yPelsPerMeter));
    if (!region)
        return 0;
    const int64_t rowLength = BMPAlignedWidth(bits, width);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < kClockTrackColumns; ++x)
            IMGSetPixel(region, x, y, static_cast<uint8_t>(sourcePixel(pixels, bits, rowLength, x, y)));
    IMGHistogram histogram;
    IMGColorHistogram(region, 0, kClockTrackColumns - 1, 0, height - 1, &histogram);
    IMGStatistics statistics;
    IMGStatisticsInfo(&histogram, &statistics);
    const int32_t threshold = std::clamp(roundHalfAway(statistics.mean - 0.5f * statistics.deviation),
                                         kClockThresholdLow, kClockThresholdHigh);
    track->threshold = threshold;

    int open = -1; // the run being extended, or -1 when the colour's runs are full
    bool previousWhite = false;
    for (int32_t y = 0; y < height; ++y) {
        int sum = 0;
        for (int32_t x = 0; x < kClockTrackColumns; ++x)
            sum += IMGGetPixel(region, x, y);
        // A row counts as white when its five pixels reach 5 * threshold: at threshold 100, a sum
        // of 500 is white and 499 is black.
        const bool white = sum >= kClockTrackColumns * threshold;
        int32_t& count = white ? track->whiteCount : track->blackCount;
        ClockRun* runs = white ? track->white : track->black;
        // Row 0 or a change of colour opens a new run. Once kClockTrackRuns runs of a colour
        // exist, open becomes -1 and later runs of that colour are neither stored nor extended;
        // the other colour goes on.
        if (y == 0 || white != previousWhite) {
            open = count < kClockTrackRuns ? count++ : -1;
            if (open >= 0)
                runs[open] = {y, y};
        } else if (open >= 0) {
            runs[open].last = y;
        }
        previousWhite = white;
    }
    IMGFree(region);
    if (RTDebugEnabled())
        RTDebugText("microHole.txt", "threshold %d, %d black and %d white runs\n", threshold, track->blackCount,
                    track->whiteCount);
    if (!VerifyPattern(track, yPelsPerMeter))
        memset(track, 0, sizeof *track);
    return 1;
}

// Both axes are scaled to the finer resolution. Example: x 7874 and y 3937 pels per metre give
// xScale 1, yScale 2, inverses 1 and 0.5, and 7.874 pixels per mm.
void getImageProperty(ImageProperty* p, int32_t width, int32_t height, const RTAdjustParams* record)
{
    memset(p, 0, sizeof *p);
    p->width = width;
    p->height = height;
    p->bitsPerPixel = record->bitsPerPixel;
    p->rowLength = BMPAlignedWidth(record->bitsPerPixel, width);
    p->xPelsPerMeter = RTGetPelsPerMeterResolution(record->xResolutionCode);
    p->yPelsPerMeter = RTGetPelsPerMeterResolution(record->yResolutionCode);
    const int64_t larger = std::max(p->xPelsPerMeter, p->yPelsPerMeter);
    p->xScale = p->yScale = p->xScaleInverse = p->yScaleInverse = 1.0f;
    if (p->xPelsPerMeter != p->yPelsPerMeter) {
        p->unequalResolution = 1;
        p->xScale = static_cast<float>(larger) / static_cast<float>(p->xPelsPerMeter);
        p->yScale = static_cast<float>(larger) / static_cast<float>(p->yPelsPerMeter);
        p->xScaleInverse = 1.0f / p->xScale;
        p->yScaleInverse = 1.0f / p->yScale;
    }
    p->pixelsPerMm = static_cast<float>(larger) / 1000.0f;
}

void getSamplingProperty(SamplingProperty* s, const uint8_t* pixels, const ImageProperty* p, int mode,
                         int secondOutput)
{
    memset(s, 0, sizeof *s);
    s->height = p->height;
    s->xBandStart = roundHalfAway(static_cast<float>(p->xPelsPerMeter) / 1000.0f * kXBandMm);
    s->xBandEnd = p->width - s->xBandStart;
    s->yBandStart = roundHalfAway(static_cast<float>(p->yPelsPerMeter) / 1000.0f * kYBandMm);
    s->yBandEnd = p->height - s->yBandStart;
    s->missLimit = -1;
    s->acceptStart = 1;
    const int found = microHole_FindPattern(pixels, p->width, p->height, p->bitsPerPixel, p->yPelsPerMeter, &s->track);
    // A track counts only if FindPattern returned 1 and kept a black and a white run. A found
    // track forces mode 0, so the scan is then never taken as infrared.
    s->clockTrackFound = found == 1 && s->track.blackCount >= 1 && s->track.whiteCount >= 1;
    if (s->clockTrackFound)
        mode = 0;
    else
        memset(&s->track, 0, sizeof s->track);
    const bool infrared = mode == 3 || mode == 5 || mode == 7;
    // Infrared scans get 2, or 5 when secondOutput is set; others get 0, or 3 when it is set. 2
    // changes the vertical probe divisor.
    s->scanType = infrared ? (secondOutput ? 5 : 2) : (secondOutput ? 3 : 0);
    s->finder = s->clockTrackFound ? GetCorner_microHole : GetCorner_classic;
}

// Probes bottom, left, right and top in that order, each from the middle of its band. It fails
// with outputs untouched as soon as a side gives fewer than minimumPoints points or no line set.
// Points are sorted on key 0 for the sides and 2 for bottom and top. When resolutions differ,
// points are stretched to the finer resolution for line fitting, and the corners are brought back
// afterwards.
int GetCornersRegression(const uint8_t* pixels, int minimumThreshold, int convolutionThreshold,
                         const SamplingProperty* sampling, const ImageProperty* property,
                         const LocateCriteria* criteria, int32_t* bl, int32_t* br, int32_t* tr, int32_t* tl,
                         float* baseAngle, float* sideAngle, int32_t* originCorner, float* score)
{
    // Example: a band of 1842 columns gives xStep 73; rows 39 to 961 give yStep 922 / 20 = 46, or
    // 922 / 13 = 70 for scan type 2.
    const int32_t xStep = (sampling->xBandEnd - sampling->xBandStart) / kXProbeDivisor;
    const int32_t yDivisor = sampling->scanType == 2 ? kYProbeDivisorIr : kYProbeDivisor / 2;
    const int32_t yStep = (sampling->yBandEnd - sampling->yBandStart) / yDivisor;
    // Bands shorter than one probe step (narrow or low images) would leave the probes standing still.
    if (xStep <= 0 || yStep <= 0)
        return 0;
    const int32_t width = property->width, height = property->height;
    const int64_t rowLength = property->rowLength;
    const int32_t yMiddle = (sampling->yBandStart + sampling->yBandEnd) / 2;
    const auto t1 = static_cast<int16_t>(minimumThreshold), t2 = static_cast<int16_t>(convolutionThreshold);

    struct SideProbe
    {
        const char* name;
        int kernel;
        int32_t start;
        ProbeWindow window;
        int stepAxisY;
        int maximumPoints;
        int finderSide;
        int locateSide;
    };
    // The left window scans from column 0 across width - 2 * xBandStart columns. The right one
    // starts at -(width-1) and scans toward column 1, and the top one scans from row height-1 down
    // to row 1.
    const SideProbe sides[4] = {
        {"bottom", kKernelBottom, width / 2, {width / 2, 0, xStep, height - 1, t1, t2}, 0, kEndPoints, kFindBottom,
         kSideBottom},
        {"left", kKernelLeft, yMiddle, {0, yMiddle, sampling->xBandEnd - sampling->xBandStart, yStep, t1, t2}, 1,
         kSidePoints, kFindLeft, kSideLeft},
        {"right", kKernelRight, yMiddle, {-(width - 1), yMiddle, 0, yStep, t1, t2}, 1, kSidePoints, kFindRight,
         kSideRight},
        {"top", kKernelTop, width / 2, {width / 2, -(height - 1), xStep, 0, t1, t2}, 0, kEndPoints, kFindTop,
         kSideTop},
    };
    LineSet* sets[4] = {nullptr, nullptr, nullptr, nullptr};
    // Passes all four slots, so sides not yet reached are passed as null.
    auto release = [&] {
        for (LineSet* set : sets)
            LOCATE_FreeLineSet(set);
    };
    // A copy, because vertical is set anew for each side.
    LocateCriteria c = *criteria;
    for (int i = 0; i < 4; ++i) {
        const SideProbe& side = sides[i];
        fillKernelMatrixConvolution3x3(side.kernel);
        EdgePoint points[kSidePoints];
        int count = GetPoints(pixels, sampling->scanType, side.stepAxisY, side.finderSide, side.start, rowLength,
                              side.window, side.stepAxisY ? sampling->yBandStart : sampling->xBandStart,
                              side.stepAxisY ? sampling->yBandEnd : sampling->xBandEnd, side.maximumPoints, sampling,
                              points);
        traceEdgePoints(side.name, points, count);
        if (count < c.minimumPoints) {
            release();
            return 0;
        }
        count = SortAndSwapValue(points, count, side.stepAxisY ? 0 : 2, nullptr);
        if (property->unequalResolution)
            for (int k = 0; k < count; ++k) {
                points[k].x = roundHalfAway(static_cast<float>(points[k].x) * property->xScale);
                points[k].y = roundHalfAway(static_cast<float>(points[k].y) * property->yScale);
            }
        c.vertical = static_cast<uint8_t>(side.stepAxisY);
        sets[i] = LOCATE_FindLines(&c, points, count);
        if (!sets[i]) {
            release();
            return 0;
        }
        LOCATE_RemoveRedundantPLines(side.locateSide, c.redundancyAngle, c.redundancyDistancePerRadian, sets[i]);
    }
    ++s_edgeTraceCounter;
    LocateRectangle rectangle;
    // The sets go in as bottom, top, left, right, while the array holds them as bottom, left,
    // right, top.
    const bool found = LOCATE_FindRectangle(sets[0], sets[3], sets[1], sets[2], &rectangle);
    release();
    if (!found)
        return 0;
    if (property->unequalResolution)
        for (LocatePoint& corner : rectangle.corners) {
            corner.x = roundHalfAway(static_cast<float>(corner.x) * property->xScaleInverse);
            corner.y = roundHalfAway(static_cast<float>(corner.y) * property->yScaleInverse);
        }
    int32_t* outs[4] = {bl, br, tr, tl};
    for (int i = 0; i < 4; ++i) {
        outs[i][0] = rectangle.corners[i].x;
        outs[i][1] = rectangle.corners[i].y;
    }
    const LocatePoint &BL = rectangle.corners[0], &BR = rectangle.corners[1], &TR = rectangle.corners[2],
                      &TL = rectangle.corners[3];
    // angles[0] is the bottom edge, [1] the right and [3] the left. A tie goes to the right
    // corner: BR (900, 100) under TR (905, 700) and BL (100, 80) under TL (95, 680) both rise 600,
    // giving origin 1.
    const float bottom = rectangle.angles[0], right = rectangle.angles[1], left = rectangle.angles[3];
    // The origin is the bottom corner whose side edge rises more: the window then starts at the bottom
    // edge's lower end and no part of the slip is cut off below it.
    if (static_cast<int64_t>(TR.y) - BR.y >= static_cast<int64_t>(TL.y) - BL.y) {
        *originCorner = 1;
        *baseAngle = bottom + kOriginCornerTurn;
        *sideAngle = left;
    } else {
        *originCorner = 0;
        *baseAngle = bottom;
        *sideAngle = right;
    }
    if (*sideAngle < 0.0f)
        *sideAngle = static_cast<float>(static_cast<double>(*sideAngle) + kPi);
    *score = rectangle.score;
    return 1;
}

// Zeroes the size, angle and score outputs first; on failure they stay 0 and the record is left
// unchanged.
int RTGetCornersEx(const uint8_t* pixels, int32_t width, int32_t height, int mode, RTAdjustParams* record,
                   int32_t* bl, int32_t* br, int32_t* tr, int32_t* tl, int32_t* widthOut, int32_t* heightOut,
                   float* baseAngle, float* sideAngle, float* score)
{
    *widthOut = *heightOut = 0;
    *baseAngle = *sideAngle = *score = 0.0f;
    if (width <= 0 || height <= 0)
        return 0;
    ImageProperty property;
    getImageProperty(&property, width, height, record);
    LocateCriteria criteria;
    getLocateCriteria(&criteria, &property, 1);
    SamplingProperty sampling;
    getSamplingProperty(&sampling, pixels, &property, mode, record->secondOutput);

    int32_t BL[2], BR[2], TR[2], TL[2];
    int32_t originCorner = 0;
    float base = 0.0f, side = 0.0f, rectangleScore = 0.0f;
    if (!GetCornersRegression(pixels, record->minimumThreshold, record->convolutionThreshold, &sampling, &property,
                              &criteria, BL, BR, TR, TL, &base, &side, &originCorner, &rectangleScore))
        return 0;

    // Modes 2, 4 and 6 swap the bottom and top corners for the window only; bl, br, tr and tl are
    // returned as found. The window height is the origin's side edge, truncated: (95, 680) over
    // (100, 80) gives 600.
    const bool fromTop = mode == 2 || mode == 4 || mode == 6;
    const int32_t* bottomLeft = fromTop ? TL : BL;
    const int32_t* bottomRight = fromTop ? TR : BR;
    const int32_t* upperLeft = fromTop ? BL : TL;
    const int32_t* upperRight = fromTop ? BR : TR;
    const int32_t* origin = originCorner == 1 ? bottomRight : bottomLeft;
    const int32_t windowHeight = originCorner == 1
                                     ? distance(static_cast<int64_t>(upperRight[0]) - bottomRight[0],
                                                static_cast<int64_t>(upperRight[1]) - bottomRight[1])
                                     : distance(static_cast<int64_t>(upperLeft[0]) - bottomLeft[0],
                                                static_cast<int64_t>(upperLeft[1]) - bottomLeft[1]);
    // The width from the bottom corners, a corner left of the image counting from column 0.
    const int32_t windowWidth = distance(static_cast<int64_t>(std::max(bottomLeft[0], 0)) -
                                             std::max(bottomRight[0], 0) + 1,
                                         static_cast<int64_t>(bottomRight[1]) - bottomLeft[1]);

    memcpy(bl, BL, sizeof BL);
    memcpy(br, BR, sizeof BR);
    memcpy(tr, TR, sizeof TR);
    memcpy(tl, TL, sizeof TL);
    *widthOut = windowWidth;
    *heightOut = windowHeight;
    *baseAngle = base;
    *sideAngle = side;
    *score = rectangleScore;
    record->windowGiven = 1;
    record->originX = origin[0];
    record->originY = origin[1];
    record->originCorner = originCorner;
    record->baseAngle = base;
    record->sideAngle = side;
    record->windowWidth = windowWidth;
    record->windowHeight = windowHeight;
    return 1;
}
