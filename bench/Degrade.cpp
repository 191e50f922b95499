/*
 * apply first turns any input into 8-bit grey and then picks one transform per Kind. The
 * rotations, blur and noise are done here by hand or with QPainter. write saves the result, and
 * for Jpeg30 the whole loss happens in that save at quality 30. all gives the fixed order of the
 * table rows, and name gives each row its label.
 */
#include "Degrade.h"

#include <QPainter>
#include <QTransform>
#include <cmath>
#include <random>
#include <vector>

namespace degrade {

namespace {

QImage rotated(const QImage& grey, double degrees)
{
    // The bounding box of the turned rectangle keeps the corners from being clipped. For 3 degrees
    // on a 1000x1000 page it is about 1051 pixels square, and the white fill covers the uncovered
    // corners.
    const QRect bounds = QTransform().rotate(degrees).mapRect(grey.rect());
    QImage canvas(bounds.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // To turn the page about its centre, the painter moves its origin to the canvas centre,
    // rotates there, and draws the page centred on that origin.
    p.translate(canvas.width() / 2.0, canvas.height() / 2.0);
    p.rotate(degrees);
    p.drawImage(QPointF(-grey.width() / 2.0, -grey.height() / 2.0), grey);
    p.end();
    // Painting happens in RGB32 because QPainter cannot paint onto Grayscale8; the result is
    // converted back to grey.
    return canvas.convertToFormat(QImage::Format_Grayscale8);
}

// Separable Gaussian, edges clamped.
QImage blurred(const QImage& grey, double sigma)
{
    // A radius of three sigma covers almost all of the curve. Sigma 1.5 gives ceil(4.5) = 5, so 11
    // taps.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
    // The weights are normalised to sum 1, so a flat area keeps its brightness.
    for (double& k : kernel)
        k /= sum;

    const int w = grey.width();
    const int h = grey.height();
    // The horizontal pass keeps unrounded doubles, so the vertical pass rounds only once.
    std::vector<double> tmp(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -radius; i <= radius; ++i)
                v += kernel[i + radius] * row[qBound(0, x + i, w - 1)];
            tmp[size_t(y) * w + x] = v;
        }
    }
    QImage out(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -radius; i <= radius; ++i)
                v += kernel[i + radius] * tmp[size_t(qBound(0, y + i, h - 1)) * w + x];
            // The +0.5 rounds to nearest, and the clamp keeps the result within 0 to 255.
            row[x] = uchar(qBound(0, int(v + 0.5), 255));
        }
    }
    return out;
}

QImage noisy(const QImage& grey, double sigma)
{
    // The noise follows the row-by-row pixel order, so the same image size always gets the same
    // pattern.
    std::mt19937 rng(4711); // the same noise on every run
    std::normal_distribution<double> noise(0, sigma);
    QImage out = grey.copy();
    for (int y = 0; y < out.height(); ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x)
            row[x] = uchar(qBound(0, int(row[x] + noise(rng) + 0.5), 255));
    }
    return out;
}

} // namespace

QList<Kind> all()
{
    return {Kind::Original, Kind::Rotate90, Kind::Rotate180, Kind::Rotate3,
            Kind::Blur,     Kind::Noise,    Kind::Dpi150,    Kind::Jpeg30};
}

QString name(Kind kind)
{
    switch (kind) {
    case Kind::Original:
        return QStringLiteral("as is");
    case Kind::Rotate90:
        return QStringLiteral("turned 90\u00b0");
    case Kind::Rotate180:
        return QStringLiteral("turned 180\u00b0");
    case Kind::Rotate3:
        return QStringLiteral("askew 3\u00b0");
    case Kind::Blur:
        return QStringLiteral("blurred (sigma 1.5 px)");
    case Kind::Noise:
        return QStringLiteral("noise (sigma 32 levels)");
    case Kind::Dpi150:
        return QStringLiteral("150 dpi");
    case Kind::Jpeg30:
        return QStringLiteral("JPEG quality 30");
    }
    return {};
}

QImage apply(const QImage& source, Kind kind)
{
    const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
    switch (kind) {
    case Kind::Original:
    // Jpeg30 is left unchanged here; its loss comes from the quality 30 in write.
    case Kind::Jpeg30:
        return grey;
    case Kind::Rotate90:
        // A quarter turn maps pixels one to one with no interpolation; width and height swap.
        return grey.transformed(QTransform().rotate(90));
    case Kind::Rotate180:
        return grey.transformed(QTransform().rotate(180));
    case Kind::Rotate3:
        return rotated(grey, 3);
    case Kind::Blur:
        return blurred(grey, 1.5);
    case Kind::Noise:
        return noisy(grey, 32);
    case Kind::Dpi150:
        // Integer three quarters: a 1654x2339 page becomes 1240x1754.
        return grey.scaled(grey.width() * 3 / 4, grey.height() * 3 / 4, Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    }
    return grey;
}

QString write(const QImage& grey, Kind kind, const QString& base)
{
    const QImage image = apply(grey, kind);
    const bool jpeg = kind == Kind::Jpeg30;
    const QString path = base + (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
    // Quality -1 is the PNG default. A failed save returns an empty path, so callers can tell it
    // from a written file.
    if (!image.save(path, jpeg ? "JPEG" : "PNG", jpeg ? 30 : -1))
        return {};
    return path;
}

} // namespace degrade
