#pragma once
// Test images with real QR codes: encoded by libqrencode and drawn into grey ByteImages.
#include "recognition/ByteImage.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QStringList>
#include <qrencode.h>

namespace qrsamples {

// A QR-bill payload with umlauts and other non-ASCII letters, UTF-8, LF between lines.
QByteArray billPayload();

// One code of the given segments (mode, bytes), error level M, smallest version that fits.
struct Segment
{
    QRencodeMode mode;
    QByteArray data;
};
QRcode* encode(const QList<Segment>& segments, unsigned eci = 0);
QRcode* encodeBytes(const QByteArray& bytes);

// Draws code on a white image: module pixels a side, quiet zone of 4 modules.
ByteImage render(const QRcode* code, int module = 4);

// Draws code into image with its top-left corner at (x, y), modules of module pixels (may be
// fractional), black ink of the given grey.
void drawCode(ByteImage& image, const QRcode* code, double x, double y, double module, unsigned char ink = 0);

// A scanned A4 page at dpi: light paper with noise, many lines of letter-like blots above the payment
// part, and the code where a QR-bill carries it (46 mm square, 67 mm from the left, 17 mm below the top
// of the 105 mm payment part). codeRect receives where the code was drawn.
ByteImage a4Page(const QRcode* code, int dpi, QRect* codeRect = nullptr);

// A code on a page: its payload, its top-left corner and its side in millimetres (the quiet zone lies
// around it).
struct PlacedCode
{
    QByteArray payload;
    double xMm, yMm, sideMm;
};

// A page widthMm × heightMm at dpi, light paper, with the codes drawn on it in dark ink.
ByteImage pageWithCodes(double widthMm, double heightMm, int dpi, const QList<PlacedCode>& codes);

// A QR code that is neither a bill nor a parameter code, as an invoice may carry one beside its bill.
extern const QByteArray kWebAddress;

// An A4 page with a bill's code beside another code, or another code alone: the codes in millimetres, the
// payload a search of the page must give, and whether that code stands where a QR-bill carries it.
struct CodesOnAPage
{
    const char* name;
    QList<PlacedCode> codes;
    QByteArray read;
    bool inPaymentPart;
};
QList<CodesOnAPage> billBesideAnotherCode();

// The messages logged while an object of this class lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList messages() const;
    bool contains(const QString& text) const;
};

} // namespace qrsamples
