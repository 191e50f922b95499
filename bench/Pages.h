#pragma once
// The bench's own documents: an invoice page with a Swiss QR-bill, drawn at any resolution, and PDFs of
// several pages. Everything is drawn here, so the inputs are the same on every machine.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace pages {

enum class CodePlace
{
    PaymentPart, // where a QR-bill carries it: the payment part at the bottom of the page
    Elsewhere,   // printed at the top right of the invoice, the payment part left without code
    None         // no code at all: every decoder searches the whole page in vain
};

// The payload of the bench's bill: UTF-8, LF between lines, with umlauts.
QByteArray billPayload();

// An A4 invoice page at dpi as an 8-bit grey image.
QImage a4Page(CodePlace place, int dpi);

// The bill alone, 210 mm × 105 mm (receipt and payment part), as a slip laid into a desk scanner.
QImage slip(int dpi);

// A PDF of pageCount A4 pages: invoice pages, the last one with the bill in its payment part.
bool writeInvoicePdf(const QString& path, int pageCount);

} // namespace pages
