#include "PdfSamples.h"

#include "tests/recognition/QrSamples.h"

#include <QPainter>
#include <QPdfWriter>

namespace pdfsamples {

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
    writer.setPageSize(sizeOf(pages.value(0)));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(200);
    auto codeImageOf = [](const QByteArray& bytes) {
        QRcode* code = qrsamples::encodeBytes(bytes);
        const QImage image = qrsamples::render(code, 8).toImage(false, false);
        QRcode_free(code);
        return image;
    };
    auto mm = [](double v) { return v * 200 / 25.4; };

    QPainter painter(&writer);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(sizeOf(pages[i]));
            writer.newPage();
        }
        painter.drawText(QPointF(mm(20), mm(20)), QStringLiteral("Page %1").arg(i + 1));
        if (pages[i] == CodeAt::None || pages[i] == CodeAt::HugePage || pages[i] == CodeAt::LargePage)
            continue;
        const QImage codeImage = codeImageOf(i < pagePayloads.size() ? pagePayloads[i] : payload);
        // 46 mm with its quiet zone, 67 mm from the left; below the payment part's top or near the page top;
        // all of it blown up on a large bill page.
        const double scale = pages[i] == CodeAt::LargeBill ? kLargeBillScale : 1;
        const double code = mm(46) * scale;
        const double side = code * codeImage.width() / (codeImage.width() - 8.0 * 8);
        const QPointF corner(mm(67) * scale - (side - code) / 2,
                             (pages[i] == CodeAt::Top ? mm(40) : mm(297 - 105 + 17) * scale) - (side - code) / 2);
        painter.drawImage(QRectF(corner, QSizeF(side, side)), codeImage);
    }
    painter.end();
}

void writeCodesPdf(const QString& path, const QList<qrsamples::PlacedCode>& codes)
{
    const QImage page = qrsamples::pageWithCodes(210, 297, 200, codes).toImage(false, false);
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(200);
    QPainter painter(&writer);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(210 * 200 / 25.4, 297 * 200 / 25.4)), page);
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
