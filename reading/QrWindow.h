#pragma once
// Where the QR code of a Swiss QR-bill lies on a page: the QR section of the 148 mm × 105 mm payment part
// at the bottom right, from 148 mm to 92 mm left of the right edge and from 95 mm to 30 mm above the
// bottom edge. Reading that small window first is much faster than reading the whole page.

struct QrWindow
{
    // Strips to cut from the four sides of the page (ByteImage::crop).
    unsigned short left = 0;
    unsigned short top = 0;
    unsigned short right = 0;
    unsigned short bottom = 0;

    // The window of a page width × height pixels scanned at dpi (above 0).
    static QrWindow forPage(int width, int height, int dpi);

    // The resolution of a picture file: the one it states when plausible (100 to 600 dpi), else the one
    // its size implies when it is an A4 page or a payment slip (210 × 105 mm), else 200 dpi.
    static int resolutionOf(int width, int height, int statedDpi);
};
