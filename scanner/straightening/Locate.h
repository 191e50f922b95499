#pragma once
// Edge lines and the rectangle: turns the edge points of each side into straight lines by least squares,
// drops near-parallel duplicates, and picks the four lines that form the best rectangle.
#include "StraighteningTypes.h"

#include <cstdint>

// What the corner location knows of the image (from its header and resolution codes).
struct ImageProperty
{
    int32_t width;
    int32_t height;
    int64_t rowLength;
    int32_t bitsPerPixel;
    int64_t xPelsPerMeter;
    int64_t yPelsPerMeter;
    int32_t unequalResolution;
    float xScale;
    float yScale;
    float xScaleInverse;
    float yScaleInverse;
    float pixelsPerMm;
};

struct LocateCriteria
{
    float maximumAngle;
    int32_t pointDistance;
    int32_t maximumGap;
    int32_t minimumPoints;
    float mergeAngle;
    int32_t mergeDistance;
    int32_t turnedWidth;
    uint8_t vertical;
    uint8_t removeRedundant;
    float redundancyAngle;
    float redundancyDistancePerRadian;
};

struct LocateLine
{
    int32_t x;
    int32_t y;
    int32_t carried[2];
    float angle;
    int32_t points;
};

struct LineSet
{
    LocateLine* lines;
    int32_t count;
    int32_t capacity;
};

struct LinRegress
{
    int64_t sumXY;
    int64_t sumX;
    int64_t sumY;
    int64_t sumXX;
    int32_t n;
    int32_t lastIndex; // the last point added, while grouping
};

struct LocatePoint
{
    int32_t x;
    int32_t y;
};

struct LocateRectangle
{
    LocatePoint corners[4]; // bottom-left, bottom-right, top-right, top-left
    float angles[4];        // bottom, right, top, left
    float score;
};

enum LocateSide
{
    kSideBottom = 0,
    kSideTop = 1,
    kSideLeft = 2,
    kSideRight = 3
};

// The scratch list of the sort holds this many points.
constexpr int kSortScratchPoints = 40;

void getLocateCriteria(LocateCriteria* criteria, const ImageProperty* property, uint8_t removeRedundant);

// Keeps the points whose last field is 0 (at most 40), sorted by y (modes 0 and 1) or by x, at the front of
// the list; their number.
int SortAndSwapValue(EdgePoint* points, int count, int mode, int* countOut);
int SortValue(EdgePoint* points, int count, int mode, EdgePoint* scratch);
bool SortValue_greaterX(const EdgePoint& a, const EdgePoint& b);
bool SortValue_greaterY(const EdgePoint& a, const EdgePoint& b);
void swapValuePointCutImg(EdgePoint* a, EdgePoint* b);

LineSet* LOCATE_NewLineSet(int32_t capacity);
void LOCATE_FreeLineSet(LineSet* set);
LineSet* LOCATE_FindLines(const LocateCriteria* criteria, const EdgePoint* points, int count);
void LOCATE_RemoveRedundantPLines(int side, float redundancyAngle, float distancePerRadian, LineSet* set);
bool LOCATE_FindRectangle(const LineSet* bottom, const LineSet* top, const LineSet* left, const LineSet* right,
                          LocateRectangle* rectangle);
bool LOCATE_InterceptPoint(const LocateLine& a, const LocateLine& b, LocatePoint* point);
float LOCATE_RelativePointDistance(const LocateLine& a, const LocateLine& b);
float LOCATE_PointDistance(const LocateLine& a, const LocateLine& b);

void LINREGRESS_Reset(LinRegress* r);
void LINREGRESS_AddPoint(int32_t x, int32_t y, LinRegress* r);
void LINREGRESS_Eval(const LinRegress* r, int32_t* meanX, int32_t* meanY, float* angle);

LocatePoint PtoP(bool vertical, int32_t turnedWidth, LocatePoint point);
void InvPtoP(bool vertical, int32_t turnedWidth, LocateLine* line);

int FindBestMatchingLineL0(const LocateCriteria* criteria, const LineSet* set, const LinRegress* accumulators,
                           LocatePoint point, int index);
int FindBestMatchingLineL1(const LocateCriteria* criteria, const LineSet* set, const LocateLine& line);
int FindBestMatchingLineL2(const LineSet* set, int count, const LocateLine& line, float redundancyAngle);
