#pragma once
// The two thresholding algorithms behind ByteImage, working in place on raw grey buffers of
// width × height bytes.
class SvBinarizer
{
public:
    // Global Otsu threshold t over the buffer, applied in place: a byte >= t becomes 255 and the others
    // 0 (swapped with invert). Returns t; 255 when no threshold separates anything (a buffer of one grey
    // value or none), which leaves every byte white.
    static unsigned char otsu(unsigned char* data, int width, int height, bool invert);

    // Adaptive mean threshold from src into dst: 255 where a pixel is more than 3 grey levels darker
    // than the mean of the window around it, else 0. The window grows with the image (16 to 256 pixels
    // a side); pixels beyond the border repeat the edge.
    static void binarize(const unsigned char* src, unsigned char* dst, int width, int height);
};
