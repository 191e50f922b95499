// The first decoder: quirc, on its own copy of the image.
#include "Recognizer.h"

#include <QDebug>
#include <QPoint>
#include <climits>
#include <cstring>
#include <memory>
#include <quirc.h>

QByteArray Recognizer::readQrCodeQuirc(const ByteImage& image, QRect* where, const QrPreference& preference)
{
    const int w = image.width();
    const int h = image.height();
    // quirc counts pixels in an int.
    if (w == 0 || h == 0 || qint64(w) * h > INT_MAX / 2)
        return QByteArray();

    // The decoder is released by quirc_destroy on every return path below, early ones included.
    std::unique_ptr<quirc, decltype(&quirc_destroy)> decoder(quirc_new(), &quirc_destroy);
    if (!decoder)
        return QByteArray();
    // A failed resize keeps the old (here: no) buffer; writing the frame then would overrun it.
    if (quirc_resize(decoder.get(), w, h) < 0)
        return QByteArray();

    int bw = 0;
    int bh = 0;
    uint8_t* frame = quirc_begin(decoder.get(), &bw, &bh);
    // quirc_begin reports its buffer's size; only when that equals the image's size does the copy
    // of w × h bytes below fit.
    if (!frame || bw != w || bh != h)
        return QByteArray();
    // The image's bytes are taken as w × h packed rows of one byte per pixel.
    std::memcpy(frame, image.bytes().constData(), size_t(w) * size_t(h));
    quirc_end(decoder.get());

    const int count = quirc_count(decoder.get());
    auto code = std::make_unique<quirc_code>();
    auto data = std::make_unique<quirc_data>();
    QrPick pick(preference);
    for (int i = 0; i < count && !pick.done(); ++i) {
        quirc_extract(decoder.get(), i, code.get());
        const quirc_decode_error_t err = quirc_decode(code.get(), data.get());
        // A code that fails to decode is logged and skipped; the remaining codes are still tried.
        if (err != QUIRC_SUCCESS) {
            qCritical().noquote() << "%%%" << quirc_strerror(err);
            continue;
        }
        // The bounds span corners 0 and 2, which quirc lists as opposite corners of the code.
        pick.offer(
            QByteArray(reinterpret_cast<const char*>(data->payload), data->payload_len),
            QRect(QPoint(code->corners[0].x, code->corners[0].y), QPoint(code->corners[2].x, code->corners[2].y)));
    }
    // When no code is found, where is left as the caller passed it.
    if (where && !pick.payload().isEmpty())
        *where = pick.bounds();
    return pick.payload();
}
