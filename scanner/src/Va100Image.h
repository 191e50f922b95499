#pragma once
// Turns raw VA100 columns into grey bitmaps and removes the black margins around the document. The unit
// sends an image column by column (one sensor line of 848 pixels at 200 dpi per column, the first column
// received first); the builders lay the columns into bottom-up rows in reverse order.
#include "scanner/include/ravavive.h"

#include <cstddef>
#include <cstdint>

// Smazzatura's reply for raw data of length 0.
constexpr int kEmptyImage = -22;

// Side codes of Smazzatura.
constexpr int kSmazzaturaFront = 10;
constexpr int kSmazzaturaRear = 12;

// Allocates the block into *image when it holds 0 and builds the bitmap of the scan mode; 0, -22 when the
// raw length is 0, -1 when the block cannot be allocated.
int Smazzatura(uint32_t rawLength, uint32_t columnLength, const uint8_t* raw, DV_HIMAGE* image, DV_HIMAGE* image2,
               int scanMode, int sideCode, int ClearBlack);
// The builders lay the raw columns into the block, which holds blockSize bytes: straightening (ClearBlack
// 2) may use the room behind the bitmap.
int SmazzaturaFronte16(int ClearBlack, uint32_t rawLength, uint32_t columnLength, const uint8_t* raw, uint8_t* block,
                       size_t blockSize, uint32_t* pixelBytes, int dpi);
int SmazzaturaFronte256(int ClearBlack, uint32_t rawLength, uint32_t columnLength, const uint8_t* raw, uint8_t* block,
                        size_t blockSize, uint32_t* pixelBytes, int dpi);

// Crops black rows and columns from a finished bitmap in place (1, 4, 8 and 24 bits).
void ClearAllBlack(uint8_t* block);

// Column stride in the raw buffer by scan mode.
uint32_t Va100ColumnStride(int scanMode);
// Shortens *columnLength (bytes) to the longest useful column of the first `columns` columns, unless the
// paper's far edge still rises at the last of them (a turned slip whose highest corner is yet to come).
void ClearBlackImage(const uint8_t* raw, uint32_t columns, uint32_t* columnLength, int scanMode);
// Packs the columns to newColumnLength bytes each, one after the other.
void ShiftImage(uint8_t* raw, uint32_t newColumnLength, uint32_t columns, int scanMode);
