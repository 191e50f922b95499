/*
 * Builds grey test images that hold real QR codes. libqrencode encodes payloads through encode or
 * encodeBytes, and drawCode paints each dark module as a rectangle of ink into a ByteImage. render
 * gives a bare code with its quiet zone, a4Page gives a noisy scanned page with letter-like blots
 * and the code where a QR-bill carries it, and pageWithCodes gives a plain page with several codes
 * placed in millimetres. billBesideAnotherCode lists page layouts with the payload a search must
 * return. LogCapture installs a global Qt message handler that records every message until the
 * capture is destroyed.
 */
#include "QrSamples.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>
#include <cmath>
#include <random>

namespace qrsamples {

QByteArray billPayload()
{
    return QByteArray("SPC\n0200\n1\nCH4431999123000889012\nS\nMüller & Söhne AG\nBahnhofstrasse\n7\n8001\nZürich\nCH\n"
                      "\n\n\n\n\n\n\n1949.75\nCHF\nS\nPia-Maria Rutschmann-Schnyder\nGrosse Marktgasse\n28\n9400\n"
                      "Rorschach\nCH\nQRR\n210000000003139471430009017\nAuftrag vom 15.06.2020 für Bäckerei Ä-Ö-Ü\n"
                      "EPD\n//S1/10/10201409/11/200701/20/140.000-53\neBill/B/peter@sample.ch");
}

QRcode* encode(const QList<Segment>& segments, unsigned eci)
{
    // Version 0 lets libqrencode choose the smallest version that holds all segments at level M.
    // The ECI header is appended before any data. The caller owns the returned code and frees it
    // with QRcode_free.
    QRinput* input = QRinput_new2(0, QR_ECLEVEL_M);
    if (eci != 0)
        QRinput_appendECIheader(input, eci);
    for (const Segment& s : segments)
        QRinput_append(input, s.mode, s.data.size(), reinterpret_cast<const unsigned char*>(s.data.constData()));
    QRcode* code = QRcode_encodeInput(input);
    QRinput_free(input);
    return code;
}

QRcode* encodeBytes(const QByteArray& bytes)
{
    // Encodes all bytes as 8-bit data at level M, with libqrencode choosing the version; the
    // caller frees the result.
    return QRcode_encodeData(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M);
}

void drawCode(ByteImage& image, const QRcode* code, double x, double y, double module, unsigned char ink)
{
    // Pixels are written into this local byte array and the image is rebuilt from it at the end.
    // Every module must fall inside the image.
    QByteArray bytes = image.bytes();
    char* p = bytes.data();
    const int w = image.width();
    for (int my = 0; my < code->width; ++my) {
        for (int mx = 0; mx < code->width; ++mx) {
            // Only the lowest bit of each libqrencode module byte marks a dark module; light
            // modules keep the background.
            if (!(code->data[my * code->width + mx] & 1))
                continue;
            // Each edge is rounded on its own, so neighbouring modules share an edge at fractional
            // sizes. With x 0 and module 2.5, module 0 covers pixels 0 to 2 and module 1 covers
            // pixels 3 and 4.
            const int x0 = int(std::lround(x + mx * module));
            const int x1 = int(std::lround(x + (mx + 1) * module));
            const int y0 = int(std::lround(y + my * module));
            const int y1 = int(std::lround(y + (my + 1) * module));
            for (int py = y0; py < y1; ++py)
                for (int px = x0; px < x1; ++px)
                    p[py * w + px] = char(ink);
        }
    }
    image = ByteImage(image.width(), image.height(), bytes);
}

ByteImage render(const QRcode* code, int module)
{
    // Four modules of quiet zone on each side: a 21-module code at module 4 gives (21 + 8) × 4 =
    // 116 pixels a side.
    const int side = (code->width + 8) * module;
    ByteImage image{ushort(side), ushort(side), QByteArray(side * side, char(255))};
    drawCode(image, code, 4 * module, 4 * module, module);
    return image;
}

ByteImage a4Page(const QRcode* code, int dpi, QRect* codeRect)
{
    // Millimetres to pixels; at 300 dpi the page is 2480 × 3507 pixels after truncation.
    auto mm = [dpi](double v) { return v * dpi / 25.4; };
    const int w = int(mm(210));
    const int h = int(mm(297));
    // Seeded with dpi, so each resolution gives the same page on every run.
    std::mt19937 rng(dpi);
    std::uniform_int_distribution<int> paper(215, 250);
    QByteArray bytes(w * h, '\0');
    for (char& c : bytes)
        c = char(paper(rng));

    // Lines of text: letter-sized blots, each a region of its own for a decoder's finder.
    char* p = bytes.data();
    std::uniform_int_distribution<int> letterWidth(int(mm(1.2)), int(mm(2.2)));
    std::uniform_int_distribution<int> gap(0, 5);
    const int letterHeight = int(mm(2.5));
    // Rows every 5 mm from 20 mm to 180 mm, each 2.5 mm tall, keep the blots above the code, which
    // starts at 209 mm.
    for (int top = int(mm(20)); top + letterHeight < int(mm(180)); top += int(mm(5))) {
        for (int left = int(mm(20)); left < int(mm(190));) {
            const int lw = letterWidth(rng);
            // One draw in six gives 0 and leaves a letter-wide space, like a gap between words.
            if (gap(rng) != 0) {
                for (int y = top; y < top + letterHeight; ++y)
                    for (int x = left; x < left + lw && x < w; ++x)
                        p[y * w + x] = char(40);
            }
            left += lw + int(mm(0.6));
        }
    }
    ByteImage page{ushort(w), ushort(h), bytes};

    const double x = mm(67);
    // 297 - 105 + 17 places the code 17 mm below the top of the 105 mm payment part at the foot of
    // the page; at 300 dpi that is about 2468.5 pixels.
    const double y = mm(297 - 105 + 17);
    // The 46 mm side is divided among the code's modules, so a module is usually a fractional
    // number of pixels.
    const double module = mm(46) / code->width;
    drawCode(page, code, x, y, module, 30);
    if (codeRect)
        *codeRect = QRect(int(x), int(y), int(mm(46)), int(mm(46)));
    return page;
}

ByteImage pageWithCodes(double widthMm, double heightMm, int dpi, const QList<PlacedCode>& codes)
{
    auto px = [dpi](double mm) { return mm * dpi / 25.4; };
    const int w = int(px(widthMm));
    const int h = int(px(heightMm));
    // Flat paper of grey 235 with no noise; codes are drawn in ink 20.
    ByteImage page(ushort(w), ushort(h), QByteArray(w * h, char(235)));
    for (const PlacedCode& c : codes) {
        QRcode* code = encodeBytes(c.payload);
        drawCode(page, code, px(c.xMm), px(c.yMm), px(c.sideMm) / code->width, 20);
        // Each code is freed right after drawing, since only its pixels are needed.
        QRcode_free(code);
    }
    return page;
}

const QByteArray kWebAddress = "https://www.example.ch/rechnung/4711";

QList<CodesOnAPage> billBesideAnotherCode()
{
    const QByteArray bill = billPayload();
    const QByteArray params = "params:\nmindelay=20";
    // At the top of the page, in its middle, and where a QR-bill carries its code.
    auto top = [](const QByteArray& p, double side) { return PlacedCode{p, 20, 20, side}; };
    auto middle = [](const QByteArray& p, double side) { return PlacedCode{p, 80, 110, side}; };
    // The same spot a4Page uses: 67 mm from the left, 209 mm from the top, 46 mm a side.
    auto paymentPart = [](const QByteArray& p) { return PlacedCode{p, 67, 297 - 105 + 17, 46}; };
    // The last field is true only when the code whose payload is expected stands at the
    // payment-part spot. The expected payload is not always the one placed there, as in the third
    // entry.
    return {
        {"web address at the top, bill in the middle", {top(kWebAddress, 30), middle(bill, 46)}, bill, false},
        {"bill at the top, web address in the middle", {top(bill, 46), middle(kWebAddress, 30)}, bill, false},
        {"web address in the payment part, bill at the top", {paymentPart(kWebAddress), top(bill, 46)}, bill, false},
        {"bill in the payment part, web address at the top", {top(kWebAddress, 30), paymentPart(bill)}, bill, true},
        {"web address at the top, parameter code in the middle",
         {top(kWebAddress, 30), middle(params, 30)},
         params,
         false},
        {"web address alone", {top(kWebAddress, 30)}, kWebAddress, false},
        {"web address alone in the payment part", {paymentPart(kWebAddress)}, kWebAddress, true},
        // A parameter code must not come from a page that holds a bill, wherever the two stand.
        {"parameter code in the payment part, bill at the top", {paymentPart(params), top(bill, 46)}, bill, false},
        {"bill in the payment part, parameter code at the top", {top(params, 30), paymentPart(bill)}, bill, true},
        {"parameter code alone in the payment part", {paymentPart(params)}, params, true},
        // A bill is judged on the text that is typed, where a character that shows nothing is dropped.
        {"web address in the payment part, bill led by a zero-width space at the top",
         {paymentPart(kWebAddress), top("\xe2\x80\x8b" + bill, 46)},
         "\xe2\x80\x8b" + bill,
         false},
        // Read as UTF-8, the payload loses its leading byte-order mark.
        {"bill led by a byte-order mark in the middle, web address at the top",
         {top(kWebAddress, 30), middle("\xef\xbb\xbf" + bill, 46)},
         bill,
         false},
    };
}

namespace {
QMutex s_logMutex;
QStringList s_log;
QtMessageHandler s_previous = nullptr;

// Appends under the mutex, then passes the message to the handler installed before, outside the
// lock, so output still appears.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&s_logMutex);
        s_log << message;
    }
    if (s_previous)
        s_previous(type, context, message);
}
} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&s_logMutex);
    s_log.clear();
    // Each capture starts with an empty log; the replaced handler is kept in s_previous for
    // forwarding and for the destructor.
    s_previous = qInstallMessageHandler(collect);
}

LogCapture::~LogCapture()
{
    // Puts back the handler found at construction; the recorded messages stay in s_log until the
    // next capture clears them.
    qInstallMessageHandler(s_previous);
}

QStringList LogCapture::messages() const
{
    QMutexLocker lock(&s_logMutex);
    // Returns a copy taken under the lock, so callers can iterate over it while messages keep
    // arriving.
    return s_log;
}

bool LogCapture::contains(const QString& text) const
{
    // Substring match over a snapshot: true if any message contains text, and false for an empty
    // log.
    for (const QString& m : messages())
        if (m.contains(text))
            return true;
    return false;
}

} // namespace qrsamples
