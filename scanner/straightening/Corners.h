#pragma once
// Finds the four corners of a light slip on a dark background in an 8-bit grey bitmap: probes each border
// inwards for the first bright pixel with a bright weighted neighbourhood, fits lines through the hits and
// picks the best rectangle. A micro-hole clock track along the first five columns, when there is one,
// limits the probes to the rows where the track is dark.
#include "Locate.h"
#include "StraighteningTypes.h"

#include <cstdint>

constexpr int kClockTrackRuns = 100;

struct ClockRun
{
    int32_t first;
    int32_t last;
};

struct ClockTrack
{
    int32_t threshold;
    int32_t whiteCount;
    ClockRun white[kClockTrackRuns];
    int32_t blackCount;
    ClockRun black[kClockTrackRuns];
};

struct ProbeWindow
{
    int32_t x;
    int32_t y;
    int32_t bandWidth;
    int32_t bandHeight;
    int16_t firstThreshold;
    int16_t secondThreshold;
};

struct SamplingProperty;
using EdgeFinder = int (*)(const uint8_t* pixels, int scanType, int side, int64_t rowLength,
                           const SamplingProperty* sampling, EdgePoint* result, ProbeWindow window);

struct SamplingProperty
{
    int32_t scanType;
    int32_t xBandStart;
    int32_t xBandEnd;
    int32_t yBandStart;
    int32_t yBandEnd;
    int32_t missLimit;
    int32_t acceptStart;
    int32_t clockTrackFound;
    EdgeFinder finder;
    ClockTrack track;
    int32_t height; // rows of the image, bounding every read
};

// The 3 x 3 weights: row 0 is the row above the pixel (y + 1), row 2 the row below; columns x - 1 .. x + 1.
struct ConvolutionKernel
{
    float matrix[15][15];
    float bias;
    int32_t size;
    int32_t centre;
    float divisor;
    int32_t clamp;
};

enum KernelDirection
{
    kKernelRight = 0,
    kKernelLeft = 1,
    kKernelBottom = 2,
    kKernelTop = 3
};

// Finder sides.
enum FinderSide
{
    kFindRight = 0,
    kFindLeft = 1,
    kFindTop = 2,
    kFindBottom = 3
};

extern ConvolutionKernel kernel;

void fillKernelMatrixConvolution3x3(int direction);
int SinglePixelConvolutionMatrix3x3(const uint8_t* pixels, int64_t rowLength, int64_t xLow, int64_t xHigh,
                                    int64_t yLow, int64_t yHigh, int64_t x, int64_t y, const ConvolutionKernel* k);

void getImageProperty(ImageProperty* property, int32_t width, int32_t height, const RTAdjustParams* record);
void getSamplingProperty(SamplingProperty* sampling, const uint8_t* pixels, const ImageProperty* property,
                         int mode, int secondOutput);

int RTGetCornersEx(const uint8_t* pixels, int32_t width, int32_t height, int mode, RTAdjustParams* record,
                   int32_t* bl, int32_t* br, int32_t* tr, int32_t* tl, int32_t* widthOut, int32_t* heightOut,
                   float* baseAngle, float* sideAngle, float* score);

int GetCornersRegression(const uint8_t* pixels, int minimumThreshold, int convolutionThreshold,
                         const SamplingProperty* sampling, const ImageProperty* property,
                         const LocateCriteria* criteria, int32_t* bl, int32_t* br, int32_t* tr, int32_t* tl,
                         float* baseAngle, float* sideAngle, int32_t* originCorner, float* score);

int GetPoints(const uint8_t* pixels, int scanType, int stepAxisY, int side, int32_t start, int64_t rowLength,
              ProbeWindow window, int32_t bandLow, int32_t bandHigh, int maximumPoints,
              const SamplingProperty* sampling, EdgePoint* points);
int GetCornerCtrl(const uint8_t* pixels, int scanType, int side, int64_t rowLength, const SamplingProperty* sampling,
                  EdgePoint* result, ProbeWindow window);
int GetCorner_classic(const uint8_t* pixels, int scanType, int side, int64_t rowLength,
                      const SamplingProperty* sampling, EdgePoint* result, ProbeWindow window);
int GetCorner_microHole(const uint8_t* pixels, int scanType, int side, int64_t rowLength,
                        const SamplingProperty* sampling, EdgePoint* result, ProbeWindow window);
int GetIrPixel(int scanType, int value);

int microHole_FindPattern(const uint8_t* pixels, int32_t width, int32_t height, int bits, int64_t yPelsPerMeter,
                          ClockTrack* track);
bool VerifyPattern(const ClockTrack* track, int64_t yPelsPerMeter);
int microHole_getClockTrackRgn(const ClockTrack* track, int32_t row);
int microHole_getClockTrackRgnInner(const ClockTrack* track, int32_t row, bool checkEnds, int32_t startMargin,
                                    int32_t endMargin);

// Resolution codes of the record.
int RTGetResolution(int32_t pelsPerMeter);
int32_t RTGetPelsPerMeterResolution(int code);
