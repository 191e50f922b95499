/*
 * Runs the QR decoders in a fixed order and keeps the best code they find, and owns the zbar
 * scanner's lifetime through RecognizerImp. readQrCodeWith walks a table of decoder member
 * pointers, skips the ones not chosen, wraps each call so an exception counts as no code, and
 * offers every payload to one QrPick, stopping as soon as the pick is done. The bounds handed back
 * are those of the winning decoder alone. isUtf8 checks payload bytes for well-formed UTF-8
 * without decoding them.
 */
#include "Recognizer.h"

#include "RecognizerImp.h"

#include <QDebug>
#include <exception>

// The scanner is made once with the recogniser and handed back to zbar in the destructor;
// RecognizerImp cannot be copied, so only one object ever holds it.
RecognizerImp::RecognizerImp() : d_zbarScanner(createZbarScanner()) {}

RecognizerImp::~RecognizerImp()
{
    destroyZbarScanner(d_zbarScanner);
}

Recognizer::Recognizer(QObject* parent, const QByteArray& dataFolder, bool withOcr)
    : QObject(parent), d_imp(std::make_unique<RecognizerImp>())
{
    // The OCR engines are not part of QR reading; readQrCode works on a recogniser without them.
    if (withOcr)
        d_imp->initOcr(dataFolder);
}

Recognizer::~Recognizer() = default;

namespace {

// A decoder that throws has found nothing: its exception must not reach the event loop and end the
// program in the middle of a user's payment.
template <typename Decode> QByteArray guarded(const char* name, Decode decode)
{
    try {
        return decode();
    } catch (const std::exception& e) {
        // Both handlers fall through to the empty return, which QrPick::offer ignores, so the next
        // decoder still gets its turn.
        qCritical().noquote() << "%%%" << name << "failed:" << e.what();
    } catch (...) {
        qCritical().noquote() << "%%%" << name << "failed";
    }
    return QByteArray();
}

} // namespace

QByteArray Recognizer::readQrCode(const ByteImage& image, QRect* where, const QrPreference& preference)
{
    return readQrCodeWith(AllDecoders, image, where, preference);
}

QByteArray Recognizer::readQrCodeWith(int chosen, const ByteImage& image, QRect* where, const QrPreference& preference)
{
    // Each decoder reports its own bounds; only those of the code given back leave this call.
    QrPick pick(preference);
    // The table's order is the order of trust: among codes of equal rank the pick keeps the first
    // offered, so quirc's wins over zxing's and zbar's.
    const struct
    {
        Decoder which;
        const char* name;
        QByteArray (Recognizer::*read)(const ByteImage&, QRect*, const QrPreference&);
    } decoders[] = {{Quirc, "quirc", &Recognizer::readQrCodeQuirc},
                    {Zxing, "zxing", &Recognizer::readQrCodeZxing},
                    {Zbar, "zbar", &Recognizer::readQrCodeZbar}};
    for (const auto& decoder : decoders) {
        if (!(chosen & decoder.which))
            continue;
        QRect bounds;
        const QByteArray payload =
            guarded(decoder.name, [&] { return (this->*decoder.read)(image, &bounds, preference); });
        // Without a preference every code gets the best rank, so quirc finding "SPC..." ends the
        // loop at once; with a rank, a rank-0 link from quirc is kept only until zxing offers a
        // rank-1 bill.
        if (pick.offer(payload, bounds))
            break;
    }
    if (where)
        *where = pick.bounds();
    return pick.payload();
}

void Recognizer::setQrPrep(bool on)
{
    d_imp->d_qrPrep = on;
}

// Each step takes one whole sequence or rejects the text, so a truncated one at the end fails
// through the bounds check in the lambda.
bool Recognizer::isUtf8(const QByteArray& text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.constData());
    const unsigned char* end = p + text.size();
    auto in = [&](int offset, unsigned lo, unsigned hi) {
        return p + offset < end && p[offset] >= lo && p[offset] <= hi;
    };
    // A NUL ends the check early, so "ab\0\xFF" passes; an empty text passes too.
    while (p < end && *p != 0) {
        const unsigned c = *p;
        int length = 0;
        // The lead-byte ranges exclude overlong forms (C0, C1, E0 below A0, F0 below 90), the
        // surrogates (ED followed by A0 to BF) and anything above U+10FFFF (F4 above 8F, F5 to
        // FF); "é" as C3 A9 takes the two-byte branch.
        if (c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x7E))
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF && in(1, 0x80, 0xBF))
            length = 2;
        else if (c == 0xE0 && in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF))
            length = 3;
        else if (((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) && in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF))
            length = 3;
        else if (c == 0xED && in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF))
            length = 3;
        else if (c == 0xF0 && in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF))
            length = 4;
        else if (c >= 0xF1 && c <= 0xF3 && in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF))
            length = 4;
        else if (c == 0xF4 && in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF))
            length = 4;
        else
            return false;
        p += length;
    }
    return true;
}
