#pragma once
// What the ZO40 image building must give, computed straight from its rules, independently of the
// library's code: calibration, scan lines into columns, and the three conversions.
#include "tests/scanner/usbsim/Zo40Model.h"

#include <cstdint>
#include <vector>

struct Grey
{
    int width = 0;
    int height = 0;
    std::vector<int> px; // row y from the bottom, then x
    int at(int x, int y) const
    {
        return px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    int& at(int x, int y) { return px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

struct Calibration
{
    std::vector<int> gain, dark; // per sensor pixel
};

// The 8-bit 300-dpi bitmap of one side: sample k of line t and pixel p, calibrated and clamped, goes to
// column n - 1 - t (front) or t (rear), row p.
Grey expectedSide(const usbsim::ScanLines& scan, const Calibration& cal, bool rear);

// The result of each conversion on an 8-bit 300-dpi bitmap whose padding bytes are zero; 4-bit results
// hold nibble values 0..15.
Grey expectedMode5(const Grey& source);
Grey expectedMode3(const Grey& source);
Grey expectedMode20(const Grey& source);

// A side of the library's image block, read through its header.
struct Block
{
    int bits = 0, width = 0, height = 0, ppm = 0;
    uint32_t sizeImage = 0;
    Grey grey;
};
Block readBlock(uint64_t handle);
