#pragma once
#include <cstdint>

// Straightens the document in a grey bitmap in place; 1 when it was straightened, 0 when it was left as
// it is.
int AlignImage(uint8_t* bitmap, uint8_t* secondBitmap, int cardFlag);
