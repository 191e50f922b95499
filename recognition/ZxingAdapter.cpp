// zxing only: its headers must not meet zbar's.
#define ZX_USE_UTF8 1
#include "ZxingAdapter.h"

#include "Recognizer.h"

#include <QDebug>
#include <QPoint>
#include <ZXing/ReadBarcode.h>
#include <algorithm>
#include <climits>
#include <exception>
#include <vector>

namespace {

// The smaller copies of the hard read: each a third of the one before, made while the one before is at
// least this wide and high (zxing's own defaults for its downscaled scanning).
constexpr int kDownscaleFactor = 3;
constexpr int kDownscaleMinSide = 500;

// A copy of a grey picture a third as wide and high, each pixel the mean of a block of 3 x 3; the right
// and bottom rests narrower than a block are left out. The three rows of a block are read side by side:
// twice as fast as a general block loop on an A4 page at 300 dpi.
std::vector<uint8_t> thirdOf(const uint8_t* pixels, int width, int height, int* newWidth, int* newHeight)
{
    static_assert(kDownscaleFactor == 3, "thirdOf averages blocks of 3 x 3 pixels");
    const int w = width / 3;
    const int h = height / 3;
    std::vector<uint8_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* r0 = pixels + size_t(y) * 3 * size_t(width);
        const uint8_t* r1 = r0 + width;
        const uint8_t* r2 = r1 + width;
        uint8_t* line = out.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x, r0 += 3, r1 += 3, r2 += 3) {
            const int sum = r0[0] + r0[1] + r0[2] + r1[0] + r1[1] + r1[2] + r2[0] + r2[1] + r2[2];
            line[x] = uint8_t((sum + 4) / 9);
        }
    }
    *newWidth = w;
    *newHeight = h;
    return out;
}

// The payload bytes of a QR code zxing read, up to the first NUL; empty for anything else.
QByteArray payloadOf(const ZXing::Result& result)
{
    if (!result.isValid() || result.format() != ZXing::BarcodeFormat::QRCode)
        return QByteArray();
    const ZXing::ByteArray& bytes = result.bytes();
    const auto nul = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(nul - bytes.begin()));
}

// The bounds of a code's corner points, found in a copy scale times smaller, in the page's own pixels.
QRect boundsOf(const ZXing::Result& result, int scale)
{
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const ZXing::PointI& p : result.position()) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    return QRect(QPoint(left * scale, top * scale), QPoint(right * scale + scale - 1, bottom * scale + scale - 1));
}

} // namespace

QByteArray ZxingAdapter::decode(QRect* where, const QrPreference& preference) const
{
    if (d_image.isEmpty() || qint64(d_image.width()) * d_image.height() > INT_MAX / 2)
        return QByteArray();

    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(d_image.bytes().constData());
    int width = d_image.width();
    int height = d_image.height();
    const bool hard = d_effort == Effort::Hard;
    // zxing reads only the picture it is given, whatever tryDownscale says: the hard read makes its
    // smaller copies itself, below.
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode)
        .setBinarizer(hard ? ZXing::Binarizer::LocalAverage : ZXing::Binarizer::GlobalHistogram)
        .setTryHarder(hard)
        .setTryRotate(hard)
        .setTryDownscale(false);

    QrPick pick(preference);
    auto read = [&](int scale) {
        const ZXing::ImageView view(pixels, width, height, ZXing::ImageFormat::Lum);
        // Without a preference the first code will do, and zxing stops at it.
        if (!preference) {
            const ZXing::Result result = ZXing::ReadBarcode(view, hints);
            pick.offer(payloadOf(result), boundsOf(result, scale));
            return;
        }
        for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
            if (pick.offer(payloadOf(result), boundsOf(result, scale)))
                return;
        }
    };
    read(1);
    // The grain of a noisy scan breaks the modules apart at full size; a copy a third as large averages it
    // away (each pixel the mean of nine) while a QR-bill's modules still span a few pixels. Only a page the
    // full-size read found no code in (none of the best rank, with a preference) goes on to the smaller
    // copies.
    int scale = 1;
    std::vector<uint8_t> layer;
    while (hard && !pick.done() && std::min(width, height) >= kDownscaleMinSide) {
        layer = thirdOf(pixels, width, height, &width, &height);
        pixels = layer.data();
        scale *= kDownscaleFactor;
        read(scale);
    }
    if (where && !pick.payload().isEmpty())
        *where = pick.bounds();
    return pick.payload();
}

QByteArray Recognizer::readQrCodeZxing(const ByteImage& image, QRect* where, const QrPreference& preference)
{
    return decodeZxing(image, where, ZxingAdapter::Effort::Plain, preference);
}

QByteArray Recognizer::readQrCodeHard(const ByteImage& image, QRect* where, const QrPreference& preference)
{
    return decodeZxing(image, where, ZxingAdapter::Effort::Hard, preference);
}

QByteArray Recognizer::decodeZxing(const ByteImage& image, QRect* where, ZxingAdapter::Effort effort,
                                   const QrPreference& preference)
{
    // zxing reports "no code" in its result; anything it throws (a failed allocation on a huge page)
    // means no code as well and must not travel up to the event loop.
    try {
        return ZxingAdapter(image, effort).decode(where, preference);
    } catch (const std::exception& e) {
        qCritical().noquote() << "%%% zxing failed:" << e.what();
    } catch (...) {
        qCritical().noquote() << "%%% zxing failed";
    }
    return QByteArray();
}
