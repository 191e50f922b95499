#pragma once
// Worse copies of a page, the way a page reaches the reader in real life: turned in the feeder, out of
// focus, noisy, scanned at a lower resolution, or saved as a strongly compressed JPEG.
#include <QImage>
#include <QList>
#include <QString>

namespace degrade {

enum class Kind
{
    Original,
    Rotate90,
    Rotate180,
    Rotate3, // a slip laid in slightly askew: 3 degrees
    Blur,    // Gaussian, sigma 1.5 pixels
    Noise,   // Gaussian grey noise, sigma 32 levels
    Dpi150,  // 150 instead of 200 dpi: three quarters of the size
    Jpeg30   // JPEG at quality 30
};

QList<Kind> all();
QString name(Kind kind);

// The degraded copy of an 8-bit grey image.
QImage apply(const QImage& grey, Kind kind);

// Writes the degraded copy to base + ".png" (".jpg" for Jpeg30); returns the path, empty on failure.
QString write(const QImage& grey, Kind kind, const QString& base);

} // namespace degrade
