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

QByteArray ZxingAdapter::decode(QRect* where) const
{
    if (d_image.isEmpty() || qint64(d_image.width()) * d_image.height() > INT_MAX / 2)
        return QByteArray();

    const ZXing::ImageView view(reinterpret_cast<const uint8_t*>(d_image.bytes().constData()), d_image.width(),
                                d_image.height(), ZXing::ImageFormat::Lum);
    const bool hard = d_effort == Effort::Hard;
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode)
        .setBinarizer(hard ? ZXing::Binarizer::LocalAverage : ZXing::Binarizer::GlobalHistogram)
        .setTryHarder(hard)
        .setTryRotate(hard)
        .setTryDownscale(hard);

    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid() || result.format() != ZXing::BarcodeFormat::QRCode)
        return QByteArray();

    const ZXing::ByteArray& bytes = result.bytes();
    const auto nul = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    const QByteArray payload(reinterpret_cast<const char*>(bytes.data()), int(nul - bytes.begin()));
    if (where && !payload.isEmpty()) {
        const ZXing::Position& pos = result.position();
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        for (const ZXing::PointI& p : pos) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
        *where = QRect(QPoint(left, top), QPoint(right, bottom));
    }
    return payload;
}

QByteArray Recognizer::readQrCodeZxing(const ByteImage& image, QRect* where)
{
    return decodeZxing(image, where, ZxingAdapter::Effort::Plain);
}

QByteArray Recognizer::readQrCodeHard(const ByteImage& image, QRect* where)
{
    return decodeZxing(image, where, ZxingAdapter::Effort::Hard);
}

QByteArray Recognizer::decodeZxing(const ByteImage& image, QRect* where, ZxingAdapter::Effort effort)
{
    // zxing reports "no code" in its result; anything it throws (a failed allocation on a huge page)
    // means no code as well and must not travel up to the event loop.
    try {
        return ZxingAdapter(image, effort).decode(where);
    } catch (const std::exception& e) {
        qCritical().noquote() << "%%% zxing failed:" << e.what();
    } catch (...) {
        qCritical().noquote() << "%%% zxing failed";
    }
    return QByteArray();
}
