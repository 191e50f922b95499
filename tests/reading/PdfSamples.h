#pragma once
// Test PDFs drawn by Qt's PDF writer: pages with real QR codes where a QR-bill carries them, elsewhere,
// or none, pages larger than a bill page needs, and pages too large for the converter to render.
#include "tests/recognition/QrSamples.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

namespace pdfsamples {

enum class CodeAt
{
    None,
    PaymentPart, // where a QR-bill carries it
    Top,         // a bill printed at the top of the page, outside the window
    HugePage,    // no code, on a strip 5 metres by 5 centimetres: too long to render at any resolution
                 // that keeps its pixels in bounds
    LargePage,   // no code, on a page 1.5 metres square
    LargeBill,   // a page 1.5 metres square holding a bill page blown up to its height: the code 5 times as
                 // large, where a QR-bill carries it
    NoArea       // no code, on a page whose media box encloses nothing: the converter cannot render it
};

// The scale of a LargeBill page: its 1.5 m height over an A4 page's 297 mm.
constexpr double kLargeBillScale = 1500.0 / 297.0;

// A QR code that is neither a bill nor a parameter code, as an invoice may carry one on another page.
using qrsamples::kWebAddress;

// A document with one entry per page, A4 but for the huge and large pages; the code on page i carries
// pagePayloads[i] when it is given, else payload.
void writePdf(const QString& path, const QList<CodeAt>& pages, const QByteArray& payload,
              const QList<QByteArray>& pagePayloads = {});

// A one-page A4 document showing the page qrsamples::pageWithCodes draws at 200 dpi with these codes.
void writeCodesPdf(const QString& path, const QList<qrsamples::PlacedCode>& codes);

// A document of A4 pages, each showing one picture of an A4 page at 200 dpi.
void writePagesPdf(const QString& path, const QList<QImage>& pages);

// A document of pages without a code, of the given sizes in millimetres.
void writeBlankPdf(const QString& path, const QList<QSizeF>& pagesMm);

} // namespace pdfsamples
