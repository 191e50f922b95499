#include "PdfSamples.h"

#include "tests/recognition/QrSamples.h"

#include <QPainter>
#include <QPdfWriter>

namespace pdfsamples {

void writePdf(const QString& path, const QList<CodeAt>& pages, const QByteArray& payload,
              const QList<QByteArray>& pagePayloads)
{
    auto sizeOf = [](CodeAt page) {
        return page == CodeAt::HugePage ? QPageSize(QSizeF(14400, 14400), QPageSize::Point)
                                        : QPageSize(QPageSize::A4);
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
        if (pages[i] == CodeAt::None || pages[i] == CodeAt::HugePage)
            continue;
        const QImage codeImage = codeImageOf(i < pagePayloads.size() ? pagePayloads[i] : payload);
        // 46 mm with its quiet zone, 67 mm from the left; below the payment part's top or near the page top.
        const double side = mm(46) * codeImage.width() / (codeImage.width() - 8.0 * 8);
        const QPointF corner(mm(67) - (side - mm(46)) / 2,
                             (pages[i] == CodeAt::Top ? mm(40) : mm(297 - 105 + 17)) - (side - mm(46)) / 2);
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

} // namespace pdfsamples
