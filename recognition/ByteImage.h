#pragma once
// The 8-bit grey image that travels from the scanner or an image file to the decoders: width × height
// bytes, row by row from the top, no padding, 0 black and 255 white. Copies share the buffer until one
// of them writes (QByteArray's implicit sharing), so a crop of a copy never touches the original.
#include "PictureFile.h"

#include <QByteArray>
#include <QImage>
#include <QRect>

class QImageReader;

class ByteImage
{
public:
    // The largest number of pixels one image may hold: what a QByteArray can allocate.
    static constexpr qint64 kMaxPixels = 0x7fffffffLL - 64;
    // The largest side and the most pixels of a picture file read (picturefile::plan has every bound).
    static constexpr int kMaxFileSide = picturefile::kMaxSide;
    static constexpr qint64 kMaxFilePixels = picturefile::kMaxPixels;

    ByteImage() = default;
    // Every pixel 0; an image too large to allocate stays empty (logged).
    ByteImage(unsigned short width, unsigned short height);
    // Shares bytes, which should hold width × height pixels. A shorter buffer gives an empty image
    // (logged) rather than one whose reads run past the buffer; surplus bytes are dropped.
    ByteImage(unsigned short width, unsigned short height, const QByteArray& bytes);
    explicit ByteImage(const QImage& image);

    unsigned short width() const { return d_width; }
    unsigned short height() const { return d_height; }
    const QByteArray& bytes() const { return d_data; }
    bool isEmpty() const { return d_width == 0 || d_height == 0; }

    // The given size, every pixel 0; the old content is gone.
    void resize(unsigned short width, unsigned short height);
    void clear();

    // grey = (11·R + 16·G + 5·B) / 32 of each pixel. An image with a side above 65535 pixels cannot be
    // held: the result is an empty image and a log line.
    void fromImg(const QImage& image);
    // path in UTF-8, format from the content: a PNG, JPEG or BMP whose decoding stays within the bounds of
    // picturefile::plan, read at no more pixels than a page is read at (a larger picture at a lower
    // resolution). False (image unchanged) when it cannot be read or is refused (picturefile::verdictOf
    // tells why). dotsPerInch, when given, receives the resolution of the image read, as the picture states
    // it (PNG pHYs, JPEG density) and scaled with it; 0 when it states none.
    bool loadFromFile(const char* path, int* dotsPerInch = nullptr);
    bool loadFromData(const QByteArray& encoded, int* dotsPerInch = nullptr);
    // binary: 1-bit image, index 1 (white) for a non-zero byte, or for a zero byte with invert;
    // otherwise a 16-bit RGB image of the grey values. A null image for an empty image.
    QImage toImage(bool binary, bool invert) const;
    // Draws the 16-bit RGB picture toImage(false, false) makes into picture, which must be a
    // Format_RGB16 image of this image's size (false otherwise, picture unchanged). Lets a caller draw
    // into memory it already holds.
    bool drawInto(QImage& picture) const;
    // Writes toImage(false, false), format from the suffix; returns whether the file was written.
    bool saveToFile(const char* path) const;

    // Thresholds: afterwards every byte is 0 or 255.
    // t = mean brightness × factor, rounded and kept within 0..255; a byte brighter than t becomes 255
    // (0 with invert). Returns t; 0 for an empty image.
    unsigned char autoThreshold(double factor, bool invert);
    // The threshold autoThreshold would apply, leaving the image as it is.
    unsigned char autoThresholdValue(double factor) const;
    void fixThreshold(unsigned char threshold, bool invert);
    // Global Otsu threshold; returns it. The second flag is not used.
    unsigned char binarize(bool invert, bool unused = false);
    // Local mean threshold; dark pixels end as 0, or as 255 with darkIsWhite.
    void binarizeAdaptive(bool darkIsWhite);
    void invert();
    bool isBinary() const;

    // Cuts strips of the given widths away from the four sides; margins that leave no pixel change
    // nothing and are logged.
    void crop(unsigned short left, unsigned short top, unsigned short right, unsigned short bottom);
    // A copy cropped to rect (its last column and row are not part of the copy); a rectangle that is
    // not valid gives a copy of the whole image.
    ByteImage subset(const QRect& rect) const;
    // A quarter turn clockwise; nothing when noRotation is set.
    void rotate90(bool noRotation);
    void scaleToHalf();
    // Scaled down smoothly to width pixels (1 up to the present width), the height in proportion and
    // rounded up, each new pixel the area-weighted mean of the pixels it covers. For an image of 0 and
    // 255 only, the bytes are exactly those of QImage::scaledToWidth(width, Qt::SmoothTransformation) on
    // toImage(false, false) read back through fromImg, without the two full-size colour pictures that
    // road draws. Other widths leave the image as it is and are logged.
    void scaleDownToWidth(int width);
    // The copy that fixThreshold(threshold, false) and then scaleDownToWidth(width) would make, byte for
    // byte, without the thresholded copy at full size in between.
    ByteImage thresholdedAndScaledDown(unsigned char threshold, int width) const;
    // Sets the outermost rows and columns to value.
    void setFrame(unsigned char value);
    // An empty image becomes other; a non-empty image stays as it is.
    void appendDownward(ByteImage other);

private:
    static bool fits(qint64 width, qint64 height);
    bool loadFrom(QImageReader& reader, int* dotsPerInch);
    // fromImg of image reduced: each block of reduce × reduce pixels (narrower at the right and bottom edges)
    // becomes their mean grey, without a grey copy at full size.
    void fromImgReduced(const QImage& image, int reduce);
    // Whether width is one scaleDownToWidth can give (logged when not).
    bool canScaleDownTo(int width) const;
    // Every byte first replaced by value[byte], then scaled down as scaleDownToWidth describes.
    ByteImage reducedTo(int width, const unsigned char* value) const;
    qint64 pixelCount() const { return qint64(d_width) * d_height; }
    unsigned char* writable() { return reinterpret_cast<unsigned char*>(d_data.data()); }

    unsigned short d_width = 0;
    unsigned short d_height = 0;
    QByteArray d_data;
};
