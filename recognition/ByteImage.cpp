#include "ByteImage.h"

#include "SvBinarizer.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QString>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxSide = 65535;

inline unsigned char greyOf(QRgb c)
{
    return static_cast<unsigned char>((11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) >> 5);
}

} // namespace

bool ByteImage::fits(qint64 width, qint64 height)
{
    return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

ByteImage::ByteImage(unsigned short width, unsigned short height)
{
    resize(width, height);
}

ByteImage::ByteImage(unsigned short width, unsigned short height, const QByteArray& bytes)
{
    const qint64 needed = qint64(width) * height;
    if (bytes.size() < needed) {
        qCritical().noquote() << "%%% ByteImage: a buffer of" << bytes.size() << "bytes cannot hold" << width << "x"
                              << height << "pixels";
        return;
    }
    d_width = width;
    d_height = height;
    d_data = bytes.size() == needed ? bytes : bytes.left(int(needed));
}

ByteImage::ByteImage(const QImage& image)
{
    fromImg(image);
}

void ByteImage::resize(unsigned short width, unsigned short height)
{
    if (!fits(width, height)) {
        qCritical().noquote() << "%%% ByteImage: an image of" << width << "x" << height << "pixels is too large";
        clear();
        return;
    }
    d_width = width;
    d_height = height;
    d_data = QByteArray(int(pixelCount()), '\0');
}

void ByteImage::clear()
{
    d_width = 0;
    d_height = 0;
    d_data = QByteArray();
}

void ByteImage::fromImg(const QImage& image)
{
    if (!fits(image.width(), image.height())) {
        qCritical().noquote() << "%%% ByteImage: an image of" << image.width() << "x" << image.height()
                              << "pixels is too large";
        clear();
        return;
    }
    const int w = image.width();
    const int h = image.height();
    resize(static_cast<unsigned short>(w), static_cast<unsigned short>(h));
    if (isEmpty())
        return;
    unsigned char* out = writable();

    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // pixel() hands back the stored word of these formats as it is.
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                *out++ = greyOf(line[x]);
        }
        return;
    case QImage::Format_Grayscale8:
        for (int y = 0; y < h; ++y) {
            std::memcpy(out, image.constScanLine(y), size_t(w));
            out += w;
        }
        return;
    case QImage::Format_Indexed8: {
        const QVector<QRgb> table = image.colorTable();
        for (int y = 0; y < h; ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < w; ++x)
                *out++ = line[x] < table.size() ? greyOf(table[line[x]]) : greyOf(image.pixel(x, y));
        }
        return;
    }
    default:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *out++ = greyOf(image.pixel(x, y));
        return;
    }
}

bool ByteImage::loadFromFile(const char* path, int* dotsPerInch)
{
    QImageReader reader(QString::fromUtf8(path));
    return loadFrom(reader, dotsPerInch);
}

bool ByteImage::loadFromData(const QByteArray& encoded, int* dotsPerInch)
{
    QBuffer buffer;
    buffer.setData(encoded);
    QImageReader reader(&buffer);
    return loadFrom(reader, dotsPerInch);
}

// The picture's format comes from its content, whatever the file is called.
bool ByteImage::loadFrom(QImageReader& reader, int* dotsPerInch)
{
    reader.setDecideFormatFromContent(true);
    // A few hundred bytes of header can announce a picture of gigabytes: refuse it before decoding.
    const QSize announced = reader.size();
    if (announced.width() > kMaxFileSide || announced.height() > kMaxFileSide)
        return false;
    const QImage image = reader.read();
    if (image.isNull() || image.width() > kMaxFileSide || image.height() > kMaxFileSide ||
        !fits(image.width(), image.height()))
        return false;
    fromImg(image);
    if (dotsPerInch) {
        // A picture that states no resolution gets Qt's default one: that counts as none.
        const int stated = image.dotsPerMeterX();
        const bool none = stated <= 0 || stated == QImage(1, 1, QImage::Format_Mono).dotsPerMeterX();
        *dotsPerInch = none ? 0 : int(stated * 0.0254 + 0.5);
    }
    return true;
}

QImage ByteImage::toImage(bool binary, bool invert) const
{
    if (isEmpty())
        return QImage();
    const int w = d_width;
    const int h = d_height;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(d_data.constData());

    if (binary) {
        QImage image(w, h, QImage::Format_Mono);
        image.setColorTable({qRgba(0, 0, 0, 255), qRgba(255, 255, 255, 255)});
        for (int y = 0; y < h; ++y) {
            uchar* line = image.scanLine(y);
            std::memset(line, 0, size_t(image.bytesPerLine()));
            for (int x = 0; x < w; ++x, ++in) {
                if ((*in != 0) != invert)
                    line[x >> 3] |= uchar(0x80 >> (x & 7));
            }
        }
        return image;
    }

    // 5-6-5 bits of the grey value, cut as QImage::setPixel cuts them.
    QImage image(w, h, QImage::Format_RGB16);
    for (int y = 0; y < h; ++y) {
        quint16* line = reinterpret_cast<quint16*>(image.scanLine(y));
        for (int x = 0; x < w; ++x, ++in)
            line[x] = quint16(((*in >> 3) << 11) | ((*in >> 2) << 5) | (*in >> 3));
    }
    return image;
}

bool ByteImage::saveToFile(const char* path) const
{
    return toImage(false, false).save(QString::fromUtf8(path));
}

unsigned char ByteImage::autoThreshold(double factor, bool invert)
{
    const unsigned char t = autoThresholdValue(factor);
    fixThreshold(t, invert);
    return t;
}

unsigned char ByteImage::autoThresholdValue(double factor) const
{
    if (isEmpty())
        return 0;
    const qint64 n = pixelCount();
    const unsigned char* in = reinterpret_cast<const unsigned char*>(d_data.constData());
    quint64 sum = 0;
    for (qint64 i = 0; i < n; ++i)
        sum += in[i];
    const double mean = double(sum) / double(n);
    // Kept within the byte's range: a large factor means "everything is dark", not a wrapped threshold.
    const double v = std::floor(mean * factor + 0.5);
    return !(v > 0) ? 0 : (v >= 255 ? 255 : static_cast<unsigned char>(v));
}

void ByteImage::fixThreshold(unsigned char threshold, bool invert)
{
    if (isEmpty())
        return;
    const qint64 n = pixelCount();
    unsigned char* p = writable();
    for (qint64 i = 0; i < n; ++i)
        p[i] = ((p[i] > threshold) != invert) ? 255 : 0;
}

unsigned char ByteImage::binarize(bool invert, bool)
{
    if (isEmpty())
        return 0;
    return SvBinarizer::otsu(writable(), d_width, d_height, invert);
}

void ByteImage::binarizeAdaptive(bool darkIsWhite)
{
    if (isEmpty())
        return;
    QByteArray out(d_data.size(), '\0');
    SvBinarizer::binarize(reinterpret_cast<const unsigned char*>(d_data.constData()),
                          reinterpret_cast<unsigned char*>(out.data()), d_width, d_height);
    d_data = out;
    if (!darkIsWhite)
        invert();
}

void ByteImage::invert()
{
    const qint64 n = pixelCount();
    if (n == 0)
        return;
    unsigned char* p = writable();
    for (qint64 i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(255 - p[i]);
}

bool ByteImage::isBinary() const
{
    for (const char c : d_data) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b != 0 && b != 255)
            return false;
    }
    return true;
}

void ByteImage::crop(unsigned short left, unsigned short top, unsigned short right, unsigned short bottom)
{
    if (isEmpty())
        return;
    if (int(left) + right >= d_width || int(top) + bottom >= d_height) {
        qCritical().noquote() << "%%% ByteImage::crop: region out of range" << left << top << right << bottom;
        return;
    }
    const int w = d_width - left - right;
    const int h = d_height - top - bottom;
    QByteArray out(w * h, '\0');
    const char* in = d_data.constData();
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + qint64(y) * w, in + qint64(top + y) * d_width + left, size_t(w));
    d_data = out;
    d_width = static_cast<unsigned short>(w);
    d_height = static_cast<unsigned short>(h);
}

ByteImage ByteImage::subset(const QRect& rect) const
{
    ByteImage copy(*this);
    if (rect.right() < rect.left() || rect.bottom() < rect.top())
        return copy;
    const qint64 margins[4] = {rect.left(), rect.top(), qint64(d_width) - rect.right(),
                               qint64(d_height) - rect.bottom()};
    // A margin outside 0..65535 would wrap into some other, possibly valid, margin.
    for (const qint64 m : margins) {
        if (m < 0 || m > kMaxSide) {
            qCritical().noquote() << "%%% ByteImage::crop: region out of range" << margins[0] << margins[1]
                                  << margins[2] << margins[3];
            return copy;
        }
    }
    copy.crop(static_cast<unsigned short>(margins[0]), static_cast<unsigned short>(margins[1]),
              static_cast<unsigned short>(margins[2]), static_cast<unsigned short>(margins[3]));
    return copy;
}

void ByteImage::rotate90(bool noRotation)
{
    if (noRotation || isEmpty())
        return;
    const int w = d_width;
    const int h = d_height;
    QByteArray out(d_data.size(), '\0');
    const char* in = d_data.constData();
    char* o = out.data();
    // Pixel (x, y) goes to column h - 1 - y of row x in an image h wide.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            o[qint64(x) * h + (h - 1 - y)] = in[qint64(y) * w + x];
    d_data = out;
    d_width = static_cast<unsigned short>(h);
    d_height = static_cast<unsigned short>(w);
}

void ByteImage::scaleToHalf()
{
    const int w = d_width / 2;
    const int h = d_height / 2;
    if (w == 0 || h == 0) {
        d_width = static_cast<unsigned short>(w);
        d_height = static_cast<unsigned short>(h);
        d_data = QByteArray();
        return;
    }
    QByteArray out(w * h, '\0');
    const unsigned char* in = reinterpret_cast<const unsigned char*>(d_data.constData());
    unsigned char* o = reinterpret_cast<unsigned char*>(out.data());
    const qint64 stride = d_width;
    for (int y = 0; y < h; ++y) {
        const unsigned char* upper = in + 2 * y * stride;
        const unsigned char* lower = upper + stride;
        for (int x = 0; x < w; ++x) {
            const int top = (upper[2 * x] + upper[2 * x + 1]) / 2;
            const int bottom = (lower[2 * x] + lower[2 * x + 1]) / 2;
            *o++ = static_cast<unsigned char>((top + bottom) / 2);
        }
    }
    d_data = out;
    d_width = static_cast<unsigned short>(w);
    d_height = static_cast<unsigned short>(h);
}

void ByteImage::setFrame(unsigned char value)
{
    if (isEmpty())
        return;
    const int w = d_width;
    const int h = d_height;
    unsigned char* p = writable();
    std::memset(p, value, size_t(w));
    std::memset(p + qint64(h - 1) * w, value, size_t(w));
    for (int y = 1; y < h - 1; ++y) {
        p[qint64(y) * w] = value;
        p[qint64(y) * w + w - 1] = value;
    }
}

void ByteImage::appendDownward(ByteImage other)
{
    if (!isEmpty() || !d_data.isEmpty())
        return;
    *this = other;
}
