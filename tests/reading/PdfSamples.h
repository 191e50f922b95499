#pragma once
// Test PDFs drawn by Qt's PDF writer: pages with real QR codes where a QR-bill carries them, elsewhere,
// or none, and pages too large for the converter to render.
#include "tests/recognition/QrSamples.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace pdfsamples {

enum class CodeAt
{
    None,
    PaymentPart, // where a QR-bill carries it
    Top,         // a bill printed at the top of the page, outside the window
    HugePage     // no code, on a page 5 metres square: 40000 pixels wide at 200 dpi, too large to render
};

// A QR code that is neither a bill nor a parameter code, as an invoice may carry one on another page.
using qrsamples::kWebAddress;

// A document with one entry per page, A4 but for the huge pages; the code on page i carries
// pagePayloads[i] when it is given, else payload.
void writePdf(const QString& path, const QList<CodeAt>& pages, const QByteArray& payload,
              const QList<QByteArray>& pagePayloads = {});

// A one-page A4 document showing the page qrsamples::pageWithCodes draws at 200 dpi with these codes.
void writeCodesPdf(const QString& path, const QList<qrsamples::PlacedCode>& codes);

} // namespace pdfsamples
