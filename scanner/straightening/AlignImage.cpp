#include "AlignImage.h"

// The straightening (corner location, cut and rotate) is not built yet. Until it is, no document is
// straightened: the bitmap stays as it is and the caller goes on with border removal.
int AlignImage(uint8_t* /*bitmap*/, uint8_t* /*secondBitmap*/, int /*cardFlag*/)
{
    return 0;
}
