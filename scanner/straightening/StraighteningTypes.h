#pragma once
// The record and the point type that travel through the straightening: the entry point fills the
// settings, the corner location the window, and the cut reads it.
#include <cstdint>

// Angles are single-precision radians; the quarter turn is the float nearest to pi / 2.
constexpr float kHalfPi = 1.5707964f;

struct RTAdjustParams
{
    int32_t convertTo16Grey;      // the rotation stores every value shifted right by 4
    uint8_t minimumThreshold;     // first brightness threshold of the edge search
    uint8_t convolutionThreshold; // second threshold (the weighted neighbourhood)
    uint16_t* histogram;          // 256 counters; the rotation counts every value it writes
    int32_t marginLeft;
    int32_t marginRight;
    int32_t marginTop;
    int32_t marginBottom;
    int32_t xResolutionCode;
    int32_t yResolutionCode;
    int32_t windowGiven; // 1: the window below is set and the cut uses it
    int32_t originX;
    int32_t originY;
    int32_t originCorner; // 0: bottom-left, rows walked from the left; 1: bottom-right, walked from the far end
    float baseAngle;      // direction of the output rows in the source
    float sideAngle;      // direction of the output columns in the source
    int32_t windowWidth;
    int32_t windowHeight;
    int32_t secondOutput;
    int32_t corners[8]; // bottom-left, bottom-right, top-right, top-left x and y
    int32_t bitsPerPixel;
};

// One probe's result and an element of the edge point lists (16 bytes).
struct EdgePoint
{
    int32_t x;
    int32_t y;
    uint8_t lastPixel;
    uint8_t response;
    uint8_t brightest;
    int32_t found; // the finder's hit flag inside a probe; 0 in a stored point (others are skipped)
};

// Millimetres and other lengths become pixels rounded half away from zero, in single precision.
inline int32_t roundHalfAway(float v)
{
    return static_cast<int32_t>(v >= 0.0f ? v + 0.5f : v - 0.5f);
}
