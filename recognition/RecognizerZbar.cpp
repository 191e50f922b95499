// The third decoder: zbar, reading the image's buffer in place. zbar only: its header must not meet
// zxing's. The zbar linked here is built with our own QR text step (ZbarQrText.c): each code is one
// symbol holding its payload bytes as they are.
#include "Recognizer.h"
#include "RecognizerImp.h"

#include <QPolygon>
#include <climits>
#include <cstring>
#include <zbar.h>

using namespace zbar;

zbar::zbar_image_scanner_s* RecognizerImp::createZbarScanner()
{
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    if (!scanner)
        return nullptr;
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_POSITION, 1);
    return scanner;
}

void RecognizerImp::destroyZbarScanner(zbar::zbar_image_scanner_s* scanner)
{
    if (scanner)
        zbar_image_scanner_destroy(scanner);
}

namespace {

// The bytes of one decoded QR code, up to the first NUL.
QByteArray symbolBytes(const zbar_symbol_t* symbol)
{
    const char* data = zbar_symbol_get_data(symbol);
    return QByteArray(data, int(strnlen(data, zbar_symbol_get_data_length(symbol))));
}

} // namespace

QByteArray Recognizer::readQrCodeZbar(const ByteImage& image, QRect* where, const QrPreference& preference)
{
    zbar_image_scanner_t* scanner = d_imp->d_zbarScanner;
    const int w = image.width();
    const int h = image.height();
    if (!scanner || w == 0 || h == 0 || qint64(w) * h > INT_MAX / 2) {
        if (where)
            *where = QPolygon().boundingRect();
        return QByteArray();
    }

    // zbar reads the buffer in place; the copy keeps it alive (and unchanged) for the scan.
    const ByteImage keep(image);
    zbar_image_t* zimage = zbar_image_create();
    if (!zimage) {
        if (where)
            *where = QPolygon().boundingRect();
        return QByteArray();
    }
    zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage, unsigned(w), unsigned(h));
    zbar_image_set_data(zimage, keep.bytes().constData(), unsigned(qint64(w) * h), nullptr);

    QrPick pick(preference);
    if (zbar_scan_image(scanner, zimage) > 0) {
        for (const zbar_symbol_t* s = zbar_image_first_symbol(zimage); s && !pick.done(); s = zbar_symbol_next(s)) {
            if (zbar_symbol_get_type(s) != ZBAR_QRCODE)
                continue;
            // A code without a byte of data counts as no code at all; a later one may still hold one.
            const QByteArray bytes = symbolBytes(s);
            if (bytes.isEmpty())
                continue;
            QPolygon corners;
            const unsigned n = zbar_symbol_get_loc_size(s);
            for (unsigned i = 0; i < n; ++i)
                corners << QPoint(zbar_symbol_get_loc_x(s, i), zbar_symbol_get_loc_y(s, i));
            pick.offer(bytes, corners.boundingRect());
        }
    }
    zbar_image_destroy(zimage);

    // No code: an empty rectangle, as the bounds of no corners.
    if (where)
        *where = pick.bounds();
    return pick.payload();
}
