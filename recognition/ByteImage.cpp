#include "ByteImage.h"

#include "SvBinarizer.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QString>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

constexpr int kMaxSide = 65535;

inline unsigned char greyOf(QRgb c)
{
    return static_cast<unsigned char>((11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) >> 5);
}

// The 5-6-5 bits of each grey value, cut as QImage::setPixel cuts them.
constexpr std::array<quint16, 256> rgb16Table()
{
    std::array<quint16, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = quint16(((v >> 3) << 11) | ((v >> 2) << 5) | (v >> 3));
    return table;
}
constexpr std::array<quint16, 256> kRgb16 = rgb16Table();

// What the red (and blue) and the green channel of the 16-bit picture read back as in 8 bits: the top
// bits repeated into the low ones, as Qt widens 5 and 6 bits.
inline int widened5(int v)
{
    const int c = v >> 3;
    return (c << 3) | (c >> 2);
}

inline int widened6(int v)
{
    const int c = v >> 2;
    return (c << 2) | (c >> 4);
}

// Area sampling along one axis, scaling s pixels down to d: output i starts at source pixel start(i),
// which weighs `first`, each further pixel weighs `step` until the weights reach kUnit, the last one takes
// the rest. All in fixed point with 14 fraction bits, rounded as Qt's smooth scaling rounds them, so the
// results match it bit for bit.
struct AreaTaps
{
    static constexpr int kUnit = 1 << 14;
    // Output i reads count(i) pixels from source pixel start[i] on, their weights in
    // weights[begin[i]] onwards.
    std::vector<int> start;
    std::vector<int> begin;
    std::vector<int> weights;
    int most = 0;

    AreaTaps(int s, int d)
    {
        const qint64 inc = (qint64(s) << 16) / d;
        const int step = int(((qint64(d) << 14) + s - 1) / s);
        start.resize(size_t(d));
        begin.resize(size_t(d) + 1);
        qint64 pos = 0;
        for (int i = 0; i < d; ++i, pos += inc) {
            start[size_t(i)] = int(pos >> 16);
            begin[size_t(i)] = int(weights.size());
            const int first = int(((0x10000 - (pos & 0xffff)) * step) >> 16);
            weights.push_back(first);
            int rest = kUnit - first;
            for (; rest > step; rest -= step)
                weights.push_back(step);
            weights.push_back(rest);
            // A pixel of weight 0 adds nothing; leaving it out keeps the reads inside the image.
            while (int(weights.size()) - begin[size_t(i)] > 1 && weights.back() == 0)
                weights.pop_back();
            most = std::max(most, int(weights.size()) - begin[size_t(i)]);
        }
        begin[size_t(d)] = int(weights.size());
    }

    int count(int i) const { return begin[size_t(i) + 1] - begin[size_t(i)]; }
};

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
    // A few hundred bytes of header can announce a picture of gigabytes, a directory a picture of another
    // size than the one inside: the plan is made from the headers of the picture itself, before decoding.
    const picturefile::Plan plan = picturefile::plan(reader);
    if (plan.verdict != picturefile::Verdict::Read)
        return false;
    if (plan.decoded != plan.size)
        reader.setScaledSize(plan.decoded);
    QImage image;
    QByteArray direct;
    if (reader.imageFormat() == QImage::Format_Grayscale8 && plan.reduce == 1 && plan.decoded == plan.size &&
        fits(plan.size.width(), plan.size.height())) {
        // A grey picture is decoded straight into the bytes of a grey image: Qt's readers fill a
        // picture handed to them when it has the size and format they decode, so the page is not
        // held twice.
        direct = QByteArray(plan.size.width() * plan.size.height(), Qt::Uninitialized);
        image = QImage(reinterpret_cast<uchar*>(direct.data()), plan.size.width(), plan.size.height(),
                       plan.size.width(), QImage::Format_Grayscale8);
        if (!reader.read(&image))
            return false;
    } else {
        image = reader.read();
    }
    // What it really decoded to, whatever a header said.
    if (image.isNull() || image.size() != plan.decoded || !fits(image.width(), image.height()))
        return false;
    if (!direct.isEmpty() && image.constBits() == reinterpret_cast<const uchar*>(direct.constData()) &&
        image.format() == QImage::Format_Grayscale8) {
        d_width = static_cast<unsigned short>(plan.size.width());
        d_height = static_cast<unsigned short>(plan.size.height());
        d_data = direct;
    } else if (plan.reduce > 1) {
        fromImgReduced(image, plan.reduce);
    } else {
        fromImg(image);
    }
    if (dotsPerInch) {
        // A picture that states no resolution gets Qt's default one: that counts as none.
        const int stated = image.dotsPerMeterX();
        const bool none = stated <= 0 || stated == QImage(1, 1, QImage::Format_Mono).dotsPerMeterX();
        // The resolution of the image read: the picture's own, scaled as the picture was.
        const double scale = double(plan.decoded.width()) / plan.size.width() / plan.reduce;
        *dotsPerInch = none ? 0 : int(stated * 0.0254 * scale + 0.5);
    }
    return !isEmpty();
}

void ByteImage::fromImgReduced(const QImage& image, int reduce)
{
    const int w = image.width();
    const int h = image.height();
    resize(static_cast<unsigned short>((w + reduce - 1) / reduce),
           static_cast<unsigned short>((h + reduce - 1) / reduce));
    if (isEmpty())
        return;
    std::vector<quint32> sums(d_width);
    std::vector<unsigned char> grey(size_t(w), 0);
    unsigned char* out = writable();
    for (int oy = 0; oy < d_height; ++oy, out += d_width) {
        std::fill(sums.begin(), sums.end(), 0);
        const int top = oy * reduce;
        const int rows = std::min(reduce, h - top);
        for (int y = top; y < top + rows; ++y) {
            // One line of the picture as fromImg takes it: its grey values.
            const ByteImage line(image.copy(0, y, w, 1));
            if (line.width() != w) {
                clear();
                return;
            }
            const unsigned char* in = reinterpret_cast<const unsigned char*>(line.d_data.constData());
            for (int x = 0; x < w; ++x)
                sums[size_t(x / reduce)] += in[x];
        }
        for (int ox = 0; ox < d_width; ++ox) {
            const quint32 count = quint32(rows * std::min(reduce, w - ox * reduce));
            out[ox] = static_cast<unsigned char>((sums[size_t(ox)] + count / 2) / count);
        }
    }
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

    QImage image(w, h, QImage::Format_RGB16);
    drawInto(image);
    return image;
}

bool ByteImage::drawInto(QImage& picture) const
{
    if (isEmpty() || picture.format() != QImage::Format_RGB16 || picture.width() != d_width ||
        picture.height() != d_height)
        return false;
    const int w = d_width;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(d_data.constData());
    // One detach check for the whole picture rather than one per line.
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    for (int y = 0; y < d_height; ++y, bits += stride, in += w) {
        quint16* line = reinterpret_cast<quint16*>(bits);
        int x = 0;
#if defined(__SSE2__)
        // Sixteen pixels at a time, the same bits as the table gives.
        const __m128i zero = _mm_setzero_si128();
        for (; x + 16 <= w; x += 16) {
            const __m128i grey = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            for (int half = 0; half < 2; ++half) {
                const __m128i v = half ? _mm_unpackhi_epi8(grey, zero) : _mm_unpacklo_epi8(grey, zero);
                const __m128i five = _mm_srli_epi16(v, 3);
                const __m128i six = _mm_srli_epi16(v, 2);
                const __m128i rgb =
                    _mm_or_si128(_mm_or_si128(_mm_slli_epi16(five, 11), _mm_slli_epi16(six, 5)), five);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x + 8 * half), rgb);
            }
        }
#endif
        for (; x < w; ++x)
            line[x] = kRgb16[in[x]];
    }
    return true;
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
    // Blocks small enough for a 32-bit sum, which the compiler adds many bytes at a time.
    constexpr qint64 kBlock = 1 << 16;
    for (qint64 start = 0; start < n; start += kBlock) {
        const qint64 end = std::min(n, start + kBlock);
        quint32 part = 0;
        qint64 i = start;
        for (; i + 16 <= end; i += 16)
            for (int k = 0; k < 16; ++k)
                part += in[i + k];
        for (; i < end; ++i)
            part += in[i];
        sum += part;
    }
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

bool ByteImage::canScaleDownTo(int width) const
{
    if (!isEmpty() && width >= 1 && width <= d_width)
        return true;
    qCritical().noquote() << "%%% ByteImage: cannot scale" << d_width << "pixels down to" << width;
    return false;
}

void ByteImage::scaleDownToWidth(int width)
{
    if (!canScaleDownTo(width) || width == d_width)
        return;
    unsigned char same[256];
    for (int v = 0; v < 256; ++v)
        same[v] = static_cast<unsigned char>(v);
    *this = reducedTo(width, same);
}

ByteImage ByteImage::thresholdedAndScaledDown(unsigned char threshold, int width) const
{
    ByteImage result(*this);
    if (!canScaleDownTo(width) || width == d_width) {
        result.fixThreshold(threshold, false);
        return result;
    }
    unsigned char thresholded[256];
    for (int v = 0; v < 256; ++v)
        thresholded[v] = v > threshold ? 255 : 0;
    return reducedTo(width, thresholded);
}

ByteImage ByteImage::reducedTo(int width, const unsigned char* value) const
{
    const int sw = d_width;
    const int sh = d_height;
    // The target size as QImage::scaledToWidth rounds it.
    const double factor = double(width) / sw;
    const int dw = int(factor * sw + 0.9999);
    const int dh = int(factor * sh + 0.9999);
    if (dh < 1 || dh >= sh || dw >= sw) {
        // Not smaller in both directions: a rare shape (a line or two), left to Qt itself.
        ByteImage mapped(d_width, d_height);
        const unsigned char* in = reinterpret_cast<const unsigned char*>(d_data.constData());
        unsigned char* o = mapped.writable();
        for (qint64 i = 0; i < pixelCount(); ++i)
            o[i] = value[in[i]];
        mapped.fromImg(mapped.toImage(false, false).scaledToWidth(width, Qt::SmoothTransformation));
        return mapped;
    }

    const AreaTaps across(sw, dw);
    const AreaTaps down(sh, dh);
    // The 16-bit picture keeps 5 bits of red and blue and 6 of green: each channel is averaged as Qt
    // averages it, and the grey weighed from the results.
    int red[256];
    int green[256];
    for (int v = 0; v < 256; ++v) {
        red[v] = widened5(value[v]);
        green[v] = widened6(value[v]);
    }

    // Grey values whose two channels differ; a picture of 0 and 255 has none, and one channel is enough.
    bool mixed[256];
    for (int v = 0; v < 256; ++v)
        mixed[v] = red[v] != green[v];

    const unsigned char* in = reinterpret_cast<const unsigned char*>(d_data.constData());
    const qint64 last = pixelCount() - 1;
    // Every output column reads `most` pixels, the ones past its own weighing 0.
    const int most = across.most;
    std::vector<quint32> dense(size_t(dw) * most, 0);
    for (int x = 0; x < dw; ++x)
        for (int k = 0; k < across.count(x); ++k)
            dense[size_t(x) * most + k] = quint32(across.weights[size_t(across.begin[size_t(x)] + k)]);

    // Source rows averaged across, kept for the next output rows that need them.
    const int kept = down.most;
    std::vector<quint32> sumRed(size_t(kept) * dw);
    std::vector<quint32> sumGreen(size_t(kept) * dw);
    std::vector<int> rowIn(size_t(kept), -1);
    std::vector<char> rowMixed(size_t(kept), 0);
    bool mixedValues = false;
    for (int v = 0; v < 256; ++v)
        mixedValues = mixedValues || mixed[v];
    // taps is the number of pixels each output reads, fixed at compile time for the usual reductions
    // (0: most, known only now).
    auto acrossWith = [&](const int* channel, qint64 base, quint32* sums, auto taps) {
        constexpr int kTaps = decltype(taps)::value;
        const int n = kTaps > 0 ? kTaps : most;
        bool anyMixed = false;
        // Like Qt, the pixels past the end of a row are those of the next row; nothing is read past the
        // image.
        if (base + sw + n <= last) {
            for (int x = 0; x < dw; ++x) {
                const unsigned char* p = in + base + across.start[size_t(x)];
                const quint32* w = dense.data() + size_t(x) * n;
                quint32 sum = 0;
                for (int k = 0; k < n; ++k)
                    sum += quint32(channel[p[k]]) * w[k];
                if (mixedValues)
                    for (int k = 0; k < n; ++k)
                        anyMixed |= mixed[p[k]];
                sums[x] = sum;
            }
        } else {
            for (int x = 0; x < dw; ++x) {
                const qint64 from = base + across.start[size_t(x)];
                const quint32* w = dense.data() + size_t(x) * n;
                quint32 sum = 0;
                for (int k = 0; k < n; ++k) {
                    const unsigned char v = in[std::min(from + k, last)];
                    sum += quint32(channel[v]) * w[k];
                    anyMixed |= mixed[v];
                }
                sums[x] = sum;
            }
        }
        return anyMixed;
    };
    auto acrossRow = [&](const int* channel, qint64 base, quint32* sums) {
        switch (most) {
        case 2:
            return acrossWith(channel, base, sums, std::integral_constant<int, 2>());
        case 3:
            return acrossWith(channel, base, sums, std::integral_constant<int, 3>());
        case 4:
            return acrossWith(channel, base, sums, std::integral_constant<int, 4>());
        default:
            return acrossWith(channel, base, sums, std::integral_constant<int, 0>());
        }
    };
    auto rowAcross = [&](int row) {
        const size_t slot = size_t(row % kept);
        if (rowIn[slot] != row) {
            rowIn[slot] = row;
            const qint64 base = qint64(row) * sw;
            rowMixed[slot] = acrossRow(red, base, sumRed.data() + slot * dw);
            if (rowMixed[slot])
                acrossRow(green, base, sumGreen.data() + slot * dw);
        }
        return slot;
    };

    QByteArray out(dw * dh, Qt::Uninitialized);
    unsigned char* o = reinterpret_cast<unsigned char*>(out.data());
    // The sums stay below 2^32: 255 << 14 across, shifted by 4, times at most 2^14 down.
    std::vector<quint32> totalRed(static_cast<size_t>(dw));
    std::vector<quint32> totalGreen(static_cast<size_t>(dw));
    std::vector<size_t> slotOf(static_cast<size_t>(kept));
    for (int y = 0; y < dh; ++y, o += dw) {
        std::fill(totalRed.begin(), totalRed.end(), 0);
        std::fill(totalGreen.begin(), totalGreen.end(), 0);
        const int* w = down.weights.data() + down.begin[size_t(y)];
        const int rows = down.count(y);
        bool anyMixed = false;
        for (int k = 0; k < rows; ++k) {
            slotOf[size_t(k)] = rowAcross(down.start[size_t(y)] + k);
            anyMixed |= rowMixed[slotOf[size_t(k)]] != 0;
        }
        for (int k = 0; k < rows; ++k) {
            const quint32 weight = quint32(w[k]);
            const quint32* r = sumRed.data() + slotOf[size_t(k)] * dw;
            quint32* total = totalRed.data();
            for (int x = 0; x < dw; ++x)
                total[x] += (r[x] >> 4) * weight;
        }
        for (int k = 0; anyMixed && k < rows; ++k) {
            // A row without mixed values has one channel for both.
            const size_t slot = slotOf[size_t(k)];
            const quint32 weight = quint32(w[k]);
            const quint32* g = (rowMixed[slot] ? sumGreen.data() : sumRed.data()) + slot * dw;
            quint32* total = totalGreen.data();
            for (int x = 0; x < dw; ++x)
                total[x] += (g[x] >> 4) * weight;
        }
        if (!anyMixed) {
            // Red, green and blue alike: the grey is the channel.
            for (int x = 0; x < dw; ++x)
                o[x] = static_cast<unsigned char>(totalRed[size_t(x)] >> 24);
            continue;
        }
        for (int x = 0; x < dw; ++x) {
            const int r = int(totalRed[size_t(x)] >> 24);
            const int g = int(totalGreen[size_t(x)] >> 24);
            o[x] = static_cast<unsigned char>((11 * r + 16 * g + 5 * r) >> 5);
        }
    }
    return ByteImage(static_cast<unsigned short>(dw), static_cast<unsigned short>(dh), out);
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
