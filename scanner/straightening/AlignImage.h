#pragma once
// The straightening of a scanned document: finds the slip's four edges in a grey bitmap and replaces the
// bitmap by the slip alone, cut out and turned so that its bottom edge runs along the rows.
#include <cstddef>
#include <cstdint>

// The thresholds that the image builders straighten with.
extern uint8_t minimumThreshold;
extern uint8_t convolutionThreshold;
// Numbers the before-and-after debug images; grows by one on every straightening.
extern int trace_NrImage;

// Straightens the document in the bitmap of the image block in place (and cuts a second bitmap of the
// same bit count, when given, with the same window); card flag 1 asks for at least a card's size. The
// blocks hold blockSize and secondBlockSize bytes: the straightened bitmaps are written back only when
// each fits its block, spare room included; otherwise both stay as they were. The result of
// RTAdjustBitmap: 1 straightened or nothing to do, 0 left as it was.
int AlignImage(uint8_t* bitmap, uint8_t* secondBitmap, int cardFlag, size_t blockSize, size_t secondBlockSize);

// Replaces *first (and *second, when it is given) by the straightened window, freeing the old block.
// 1: straightened or nothing to do; 0: the first bitmap is unchanged.
int RTAdjustBitmap(uint8_t** first, uint8_t** second, uint8_t minimumThreshold, uint8_t convolutionThreshold,
                   int minimumWidthMm, int minimumHeightMm);
