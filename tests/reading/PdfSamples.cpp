/*
 * Writes test PDFs through Qt's PDF writer with zero margins. writePdf draws a page label on each
 * page and, on pages meant to carry one, a rendered QR code at bill positions; it then patches the
 * media boxes of NoArea pages in the written bytes. The other writers draw whole-page pictures at
 * 200 dpi, or labelled blank pages. Each later page gets its size before newPage, so the size must
 * be set before that page is begun.
 */
#include "PdfSamples.h"

#include "tests/recognition/QrSamples.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>

namespace pdfsamples {

namespace {

// Gives the NoArea pages a media box of one point, [9 9 9 9], in place of the one written, padded with
// blanks to the same length so that no offset of the file moves. The writer gives each page its box in
// page order.
void enclosingNothing(const QString& path, const QList<CodeAt>& pages)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    QByteArray pdf = file.readAll();
    const QByteArray key = "/MediaBox [";
    int at = 0;
    // Each page entry takes the next "/MediaBox [" after the previous one. If the file holds fewer
    // boxes than entries, the function returns before anything is written back.
    for (const CodeAt page : pages) {
        at = pdf.indexOf(key, at);
        if (at < 0)
            return;
        at += key.size();
        const int end = pdf.indexOf(']', at);
        if (page == CodeAt::NoArea)
            pdf.replace(at, end - at, QByteArray("9 9 9 9").leftJustified(end - at, ' '));
    }
    // The text keeps its length, so writing from the start overwrites the file in place without
    // changing its size.
    file.seek(0);
    file.write(pdf);
}

} // namespace

void writePdf(const QString& path, const QList<CodeAt>& pages, const QByteArray& payload,
              const QList<QByteArray>& pagePayloads)
{
    auto sizeOf = [](CodeAt page) {
        switch (page) {
        case CodeAt::HugePage:
            return QPageSize(QSizeF(5000, 50), QPageSize::Millimeter);
        case CodeAt::LargePage:
        case CodeAt::LargeBill:
            return QPageSize(QSizeF(1500, 1500), QPageSize::Millimeter);
        default:
            return QPageSize(QPageSize::A4);
        }
    };
    QPdfWriter writer(path);
    // An empty list yields the default CodeAt, None, so the first page is then A4.
    writer.setPageSize(sizeOf(pages.value(0)));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(200);
    auto codeImageOf = [](const QByteArray& bytes) {
        QRcode* code = qrsamples::encodeBytes(bytes);
        const QImage image = qrsamples::render(code, 8).toImage(false, false);
        QRcode_free(code);
        return image;
    };
    // Millimetres to device pixels at 200 dpi: 46 mm gives 46·200/25.4 ≈ 362.2.
    auto mm = [](double v) { return v * 200 / 25.4; };

    QPainter painter(&writer);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(sizeOf(pages[i]));
            writer.newPage();
        }
        painter.drawText(QPointF(mm(20), mm(20)), QStringLiteral("Page %1").arg(i + 1));
        if (pages[i] == CodeAt::None || pages[i] == CodeAt::HugePage || pages[i] == CodeAt::LargePage ||
            pages[i] == CodeAt::NoArea)
            continue;
        const QImage codeImage = codeImageOf(i < pagePayloads.size() ? pagePayloads[i] : payload);
        // 46 mm with its quiet zone, 67 mm from the left; below the payment part's top or near the page top;
        // all of it blown up on a large bill page.
        const double scale = pages[i] == CodeAt::LargeBill ? kLargeBillScale : 1;
        const double code = mm(46) * scale;
        // The image is stretched so that its width less 64 image pixels spans `code`. For an image
        // 264 wide, side = 1.32·code. The corner then moves back by half the excess, to keep that
        // part at its place.
        const double side = code * codeImage.width() / (codeImage.width() - 8.0 * 8);
        const QPointF corner(mm(67) * scale - (side - code) / 2,
                             (pages[i] == CodeAt::Top ? mm(40) : mm(297 - 105 + 17) * scale) - (side - code) / 2);
        painter.drawImage(QRectF(corner, QSizeF(side, side)), codeImage);
    }
    painter.end();
    // The patch reads the finished file, so it must come after painter.end().
    if (pages.contains(CodeAt::NoArea))
        enclosingNothing(path, pages);
}

void writeCodesPdf(const QString& path, const QList<qrsamples::PlacedCode>& codes)
{
    writePagesPdf(path, {qrsamples::pageWithCodes(210, 297, 200, codes).toImage(false, false)});
}

void writePagesPdf(const QString& path, const QList<QImage>& pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(200);
    QPainter painter(&writer);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        // A4 at 200 dpi is about 1653.5 by 2338.6 pixels.
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(210 * 200 / 25.4, 297 * 200 / 25.4)), pages[i]);
    }
    painter.end();
}

void writeBlankPdf(const QString& path, const QList<QSizeF>& pagesMm)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(pagesMm.value(0), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < pagesMm.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(QPageSize(pagesMm[i], QPageSize::Millimeter));
            writer.newPage();
        }
        painter.drawText(QPointF(100, 100), QStringLiteral("Page %1").arg(i + 1));
    }
    painter.end();
}

} // namespace pdfsamples
