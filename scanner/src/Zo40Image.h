#pragma once
// Turns the per-side sample buffers of a ZO40 document into grey bitmaps: calibration per sensor pixel,
// scan lines into columns, border removal, and the conversion to the resolution and depth of the scan mode.
#include "scanner/include/ravavive.h"

#include <cstddef>
#include <cstdint>

struct Zo40State;

// Allocates and builds the bitmaps of the sides asked; 0, or -1 when a block cannot be allocated (blocks
// already made stay in the caller's variables).
// The gain and dark level of every sensor pixel come from the driver's calibration tables.
int Smazzatura_Zo40(const Zo40State& calibration, const uint8_t* front, const uint8_t* rear, const uint8_t* front2,
                    uint32_t length, char Side, int scanMode, int ClearBlack, int convert, int ScanDocType,
                    DV_HIMAGE* FrontImage, DV_HIMAGE* BackImage, DV_HIMAGE* FrontImage2);

// The builders lay the samples into the image block of blockSize bytes, whose room behind the bitmap
// straightening may use.
void SmazzaturaFronte256_Zo40(int ClearBlack, uint32_t samples, const uint8_t* data, int divisor, const int16_t* dark,
                              const int16_t* gain, int ScanDocType, uint8_t* image, size_t blockSize, uint8_t* image2,
                              int dpi);
void SmazzaturaRetro256_Zo40(int ClearBlack, uint32_t samples, const uint8_t* data, const int16_t* dark,
                             const int16_t* gain, int ScanDocType, uint8_t* image, size_t blockSize, int dpi);

// Straightening and black-border removal, in place in a block of blockSize bytes. A document that could
// not be straightened keeps every row and column it reaches.
void ClearAllBlack_Zo40(uint8_t* bitmap, size_t blockSize);

// Resolution and depth of the scan mode (3, 5, 20; 21 and others leave the bitmap), in place.
void ConvertImageResolution(int scanMode, uint8_t* bitmap);
