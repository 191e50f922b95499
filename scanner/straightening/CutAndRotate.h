#pragma once
// Cuts the window that the corner location found out of a grey bitmap and turns it upright: every output
// pixel is sampled at a position stepped along the window's base and side directions, interpolated in
// 1/16 pixel, all geometry in integer fixed point with 14 fraction bits.
#include "StraighteningTypes.h"

#include <cstdint>

constexpr int kFixedShift = 14;
constexpr int64_t kFixedOne = int64_t{1} << kFixedShift;

// The window as a new bitmap of the input's bit count and resolution (8-bit only); 1, or 0 with the input
// untouched.
int rotateBitmap(const uint8_t* bitmap, RTAdjustParams* record, uint8_t** newBitmap);

uint8_t* RTAdjustImageEx(const uint8_t* pixels, int32_t width, int32_t height, int mode, RTAdjustParams* record);
uint8_t* RTAdjustImageExi(const uint8_t* pixels, int32_t width, int32_t height, int mode, RTAdjustParams* record,
                          uint8_t** secondBuffer);
uint8_t* CutAndRotateWindow(const uint8_t* source, int64_t sourceRowLength, int64_t sourceHeight, int32_t originX,
                            int32_t originY, int32_t windowWidth, int32_t windowHeight, int32_t originCorner,
                            int32_t marginLeft, int32_t marginBottom, int32_t xStep, int32_t yStep,
                            int32_t convertTo16Grey, int32_t secondOutput, uint8_t** secondBuffer,
                            uint16_t* histogram, float baseAngle, float sideAngle);

struct RotateArgs
{
    const uint8_t* source;
    int64_t sourceRowLength;
    int64_t sourceHeight;
    int maximumGrey;
    int32_t originX;
    int32_t originY;
    int32_t windowWidth;
    int32_t windowHeight;
    int32_t marginLeft;
    int32_t marginBottom;
    int32_t xStep;
    int32_t yStep;
    int32_t convertTo16Grey;
    uint16_t* histogram;
    uint8_t* destination;
    float baseAngle;
    float sideAngle;
};

// Origin corner 0: each row walked from the origin outwards.
void RotateLT(const RotateArgs& a);
// Origin corner 1: each row walked from its far end back to the origin.
void RotateRT(const RotateArgs& a);

void CreateSystemBase(int64_t* c1, int64_t* s1, int64_t* c2, int64_t* s2, float baseAngle, float sideAngle);

// Zero-filled block of rowLength x rows bytes; null when either is 0 or less or the size overflows.
uint8_t* RTAllocateBuffer(int64_t rowLength, int64_t rows);
void RTFreeBuffer(uint8_t* block);

// The number of cuts made so far (names the debug images).
int RTCutCounter();
