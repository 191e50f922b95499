// The third decoder: zbar, reading the image's buffer in place. zbar only: its header must not meet
// zxing's.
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
    // Payload bytes exactly as the code holds them: without this zbar guesses a character set and
    // hands back Latin-1 bytes re-encoded as UTF-8, which would type other characters than the bill's.
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    return scanner;
}

void RecognizerImp::destroyZbarScanner(zbar::zbar_image_scanner_s* scanner)
{
    if (scanner)
        zbar_image_scanner_destroy(scanner);
}

namespace {

// The bytes of one decoded QR code, up to the first NUL.
//
// zbar joins the codes of a structured-append group into one symbol whose members are its parts; only
// one code is read here, the group's first part, alone. zbar's own length of a member that is followed
// by another one comes out one byte short, so its end is taken from where the next member's data
// begins (both point into the group's one joined text). A group with parts missing comes as a partial
// symbol whose members do not line up with their data; it is left alone.
QByteArray symbolBytes(const zbar_symbol_t* symbol)
{
    const zbar_symbol_set_t* members = zbar_symbol_get_components(symbol);
    if (members) {
        for (const zbar_symbol_t* m = zbar_symbol_set_first_symbol(members); m; m = zbar_symbol_next(m)) {
            if (zbar_symbol_get_type(m) != ZBAR_QRCODE)
                continue;
            const char* data = zbar_symbol_get_data(m);
            size_t length = zbar_symbol_get_data_length(m);
            if (const zbar_symbol_t* next = zbar_symbol_next(m)) {
                const char* nextData = zbar_symbol_get_data(next);
                const char* joined = zbar_symbol_get_data(symbol);
                const size_t joinedLength = zbar_symbol_get_data_length(symbol);
                if (nextData > data && nextData <= joined + joinedLength)
                    length = size_t(nextData - data);
            }
            return QByteArray(data, int(strnlen(data, length)));
        }
        return QByteArray();
    }
    const char* data = zbar_symbol_get_data(symbol);
    return QByteArray(data, int(strnlen(data, zbar_symbol_get_data_length(symbol))));
}

} // namespace

QByteArray Recognizer::readQrCodeZbar(const ByteImage& image, QRect* where)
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

    QByteArray result;
    QPolygon corners;
    if (zbar_scan_image(scanner, zimage) > 0) {
        for (const zbar_symbol_t* s = zbar_image_first_symbol(zimage); s; s = zbar_symbol_next(s)) {
            if (zbar_symbol_get_type(s) != ZBAR_QRCODE)
                continue;
            // A code without a byte of data counts as no code at all; a later one may still hold one.
            result = symbolBytes(s);
            if (result.isEmpty())
                continue;
            const unsigned n = zbar_symbol_get_loc_size(s);
            for (unsigned i = 0; i < n; ++i)
                corners << QPoint(zbar_symbol_get_loc_x(s, i), zbar_symbol_get_loc_y(s, i));
            break;
        }
    }
    zbar_image_destroy(zimage);

    if (where)
        *where = corners.boundingRect();
    return result;
}
