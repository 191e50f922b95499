/*
 * Renders OCR-B code lines into 8-bit grey images for the recognition tests, either alone on a
 * strip or near the bottom of a page under a line of other text. Both public functions fill a
 * white image, let drawLine right-align the text at a baseline using the font from ocrBFont, and
 * finish with withNoise, which turns the QImage into a ByteImage.
 */
#include "CodelineSamples.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <random>

namespace {

// Debian's OCR-B font, installed with the build's dependencies.
const char* const kOcrBFont = "/usr/share/fonts/opentype/ocr-b/OCRB.otf";

QFont ocrBFont(int pixelSize)
{
    // The font file is registered once per process; if it yields no family, the empty name leaves
    // the choice of face to Qt.
    static const QString family = [] {
        const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(kOcrBFont));
        return families.isEmpty() ? QString() : families.first();
    }();
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void drawLine(QImage& image, const QByteArray& line, int pixelSize, int right, int baseline)
{
    QPainter painter(&image);
    const QFont font = ocrBFont(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The text starts its advance width left of right, so its last glyph ends there.
    const int width = QFontMetrics(font).horizontalAdvance(QString::fromLatin1(line));
    painter.drawText(right - width, baseline, QString::fromLatin1(line));
}

ByteImage withNoise(QImage image, int noise)
{
    if (noise > 0) {
        // A new generator per call restarts the same sequence, and the clipping below means white
        // pixels can only darken.
        std::mt19937 random(4711);
        std::uniform_int_distribution<int> spread(-noise, noise);
        for (int y = 0; y < image.height(); ++y) {
            uchar* p = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                p[x] = static_cast<uchar>(qBound(0, p[x] + spread(random), 255));
        }
    }
    return ByteImage(image);
}

} // namespace

namespace codelinesamples {

ByteImage drawCodeline(const QByteArray& line, int pixelSize, int noise)
{
    const QFontMetrics metrics(ocrBFont(pixelSize));
    const int margin = pixelSize;
    // Example: pixelSize 30 gives a strip 90 high with the baseline at 60, leaving a third below
    // for descenders, and 30 pixels on either side of the text.
    QImage image(metrics.horizontalAdvance(QString::fromLatin1(line)) + 2 * margin, 3 * pixelSize,
                 QImage::Format_Grayscale8);
    image.fill(Qt::white);
    drawLine(image, line, pixelSize, image.width() - margin, 2 * pixelSize);
    return withNoise(image, noise);
}

ByteImage drawSlipPage(const QByteArray& line, int width, int height, int pixelSize, int noise)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    // A line of other text above, as on a slip.
    drawLine(image, "Einzahlung Giro", pixelSize, width / 2, height / 3);
    drawLine(image, line, pixelSize, width - 2 * pixelSize, height - 9 * pixelSize / 2);
    return withNoise(image, noise);
}

} // namespace codelinesamples
